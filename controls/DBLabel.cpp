/*
 * Keeps a label next to the control it is anchored to and captions it with the display label of
 * that control's data field. A setter that takes effect ends in Refresh, which fetches the caption
 * first and places the label second, because the placement reads the label's own width and height
 * and a new caption may change them. Both steps do nothing without an anchored control, and each
 * has its own switch.
 */
#include "controls/DBLabel.h"

#include "controls/ParentSearch.h"
#include "platform/core/Rtti.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

namespace kovi {

KOVI_REGISTER_CLASS(TDBLabel);

void TDBLabel::DescribeClass(platform::TClassBuilder<TDBLabel>& c) {
    c.Property("FocusControl", &TDBLabel::FocusControl, &TDBLabel::SetFocusControl);
    c.Property("Pos", &TDBLabel::Pos, &TDBLabel::SetPos).Default(psLeft);
    c.Property("Gap", &TDBLabel::Gap, &TDBLabel::SetGap).Default(4);
    c.Property("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign).Default(true);
    c.Property("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption).Default(true);
}

TDBLabel::TDBLabel(platform::TComponent* owner) : platform::TLabel(owner) {
    SetCaption("挂靠标签");
}

// The search does not leave out this label, so the caller has to compare the result with this.
TDBLabel* TDBLabel::LabelAnchoredTo(const platform::TWinControl& control) const {
    return FindOnParent<TDBLabel>(
        Parent(), [&control](const TDBLabel& other) { return other.FocusControl() == &control; });
}

void TDBLabel::SetFocusControl(platform::TWinControl* control) {
    if (control != nullptr) {
        // Finding this label itself means the control is already its anchor: no message, but no
        // refresh either.
        if (const TDBLabel* anchored = LabelAnchoredTo(*control)) {
            if (anchored != this)
                platform::MessageDlg("不能同时有两个 DBLabel 指到同一个 Control.",
                                     platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK});
            return;
        }
    }
    platform::TLabel::SetFocusControl(control);
    Refresh();
}

void TDBLabel::SetPos(TPos pos) {
    if (pos == pos_)
        return;
    pos_ = pos;
    Refresh();
}

void TDBLabel::SetGap(platform::Byte gap) {
    if (gap == gap_)
        return;
    gap_ = gap;
    Refresh();
}

void TDBLabel::SetAutoAlign(bool v) {
    autoAlign_ = v;
    Refresh();
}

void TDBLabel::SetAutoCaption(bool v) {
    autoCaption_ = v;
    Refresh();
}

void TDBLabel::Refresh() {
    TakeCaption();
    AlignToControl();
}

void TDBLabel::TakeCaption() {
    platform::TWinControl* const control = FocusControl();
    if (!autoCaption_ || control == nullptr)
        return;
    // The properties are looked up by their published names, so a control of any class that
    // publishes both can supply the caption. The kind is checked before the value is read as an
    // object.
    const platform::TPropInfo* const sourceProp = platform::GetPropInfo(control, "DataSource");
    if (sourceProp == nullptr || sourceProp->Kind() != platform::tkClass)
        return;
    // Only a data source has a data set to take the field from.
    const auto* const source =
        dynamic_cast<const platform::TDataSource*>(platform::GetObjectProp(*control, "DataSource"));
    if (source == nullptr || source->DataSet() == nullptr ||
        !platform::IsPublishedProp(control, "DataField"))
        return;
    // A field name the data set does not know leaves the caption as it was.
    if (const platform::TField* field =
            source->DataSet()->FindField(platform::GetStrProp(*control, "DataField")))
        SetCaption(field->DisplayLabel());
}

void TDBLabel::AlignToControl() {
    const platform::TWinControl* const control = FocusControl();
    if (!autoAlign_ || control == nullptr)
        return;
    // Each half is rounded down by itself: a control at Top 100, 21 high, with a label 13 high
    // gives 100 + 10 - 6 = 104.
    const int centred = control->Height() == Height()
                            ? control->Top()
                            : control->Top() + control->Height() / 2 - Height() / 2;
    int left = control->Left();
    int top = centred;
    switch (pos_) {
    case psTop:
        top = control->Top() - Height() - gap_;
        break;
    case psLeft:
        left = control->Left() - Width() - gap_;
        break;
    case psRight:
        left = control->Left() + control->Width() + gap_;
        break;
    case psBottom:
        top = control->Top() + control->Height() + gap_;
        break;
    }
    // A label that would start outside the parent is moved to its edge, even over the control:
    // Left 30, a label 50 wide and a gap of 4 give -24, which becomes 0.
    SetBounds(std::max(0, left), std::max(0, top), Width(), Height());
}

} // namespace kovi
