/*
 * Gives edits and combos a caption label, and one kind of edit a lookup button, that stay beside
 * them. PlaceEditLabel works out the label's place for the labelled controls whenever their
 * bounds, caption or spacing change. The button is made in AfterConstruction and then follows the
 * edit: each override lets the base class act first, then repeats the change on the button if it
 * still exists. A click goes to OnDialog or, without one, to the form's lookup.
 */
#include "controls/QmcEdit.h"

#include "controls/LookupRequest.h"

namespace kovi {

KOVI_REGISTER_CLASS(TQmDBEdit);
KOVI_REGISTER_CLASS(TQmBtnDBEdit);
KOVI_REGISTER_CLASS(TQmDBComboBox);
KOVI_REGISTER_CLASS(TQmComboBox);

void PlaceEditLabel(platform::TLabel& label, const platform::TControl& control,
                    TLabelPosition position, int spacing) {
    // Half the difference in height goes above the label: a control at 10 that is 21 high gives a
    // label 13 high the top 10 + 8 / 2 = 14. A label taller than the control starts above it.
    const int centred = control.Top() + (control.Height() - label.Height()) / 2;
    switch (position) {
    case lpAbove:
        label.SetBounds(control.Left(), control.Top() - label.Height() - spacing, label.Width(),
                        label.Height());
        break;
    case lpBelow:
        label.SetBounds(control.Left(), control.Top() + control.Height() + spacing, label.Width(),
                        label.Height());
        break;
    case lpLeft:
        label.SetBounds(control.Left() - label.Width() - spacing, centred, label.Width(),
                        label.Height());
        break;
    case lpRight:
        label.SetBounds(control.Left() + control.Width() + spacing, centred, label.Width(),
                        label.Height());
        break;
    }
}

void TQmDBEdit::DescribeClass(platform::TClassBuilder<TQmDBEdit>& c) {
    DescribeLabel(c);
}

void TQmDBComboBox::DescribeClass(platform::TClassBuilder<TQmDBComboBox>& c) {
    DescribeLabel(c);
}

void TQmComboBox::DescribeClass(platform::TClassBuilder<TQmComboBox>& c) {
    DescribeLabel(c);
}

// --- The edit with a lookup button ------------------------------------------------------------

void TQmBtnDBEdit::DescribeClass(platform::TClassBuilder<TQmBtnDBEdit>& c) {
    c.Property("ButtonSpacing", &TQmBtnDBEdit::ButtonSpacing, &TQmBtnDBEdit::SetButtonSpacing)
        .Default(2);
    c.Property("GlyphIndex", &TQmBtnDBEdit::GlyphIndex, &TQmBtnDBEdit::SetGlyphIndex).Default(8);
    c.Property("ButtonHint", &TQmBtnDBEdit::ButtonHint, &TQmBtnDBEdit::SetButtonHint);
    c.Property("OnDialog", &TQmBtnDBEdit::OnDialog);
    // Published so that the form gives the button its disabled glyph.
    c.Property("Button", &TQmBtnDBEdit::Button);
}

void TQmBtnDBEdit::AfterConstruction() {
    // Should the base call reach the overrides below, such as SetBounds or SetParent, they find
    // button_ still null and skip it.
    TQmDBEdit::AfterConstruction();
    button_ = platform::NewComponent<TGSpeedButton>(this);
    button_->SetName("F2Button");
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = [this](platform::TObject*) {
        ButtonClick();
    };
    button_->FreeNotification(this);
    button_->SetParent(Parent());
    PlaceButton();
}

// The button is a square whose side is the edit's height: an edit at 100, 80 wide and 21 high,
// with a spacing of 2 gets a 21 x 21 button at 182.
void TQmBtnDBEdit::PlaceButton() {
    if (button_)
        button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TQmBtnDBEdit::SetButtonSpacing(int spacing) {
    buttonSpacing_ = spacing;
    PlaceButton();
}

void TQmBtnDBEdit::SetGlyphIndex(int index) {
    if (!button_)
        return;
    button_->SetGlyphIndex(index);
    glyphIndex_ = index;
}

platform::String TQmBtnDBEdit::ButtonHint() const {
    return button_ ? button_->Hint() : platform::String();
}

void TQmBtnDBEdit::SetButtonHint(const platform::String& hint) {
    if (button_)
        button_->SetHint(hint);
}

void TQmBtnDBEdit::SetBounds(int left, int top, int width, int height) {
    TQmDBEdit::SetBounds(left, top, width, height);
    PlaceButton();
}

// The button is a sibling of the edit, not its child, so it has to be taken to the new parent
// separately.
void TQmBtnDBEdit::SetParent(platform::TWinControl* parent) {
    TQmDBEdit::SetParent(parent);
    if (button_)
        button_->SetParent(parent);
}

void TQmBtnDBEdit::VisibleChanged() {
    TQmDBEdit::VisibleChanged();
    if (button_)
        button_->SetVisible(Visible());
}

void TQmBtnDBEdit::EnabledChanged() {
    TQmDBEdit::EnabledChanged();
    if (button_)
        button_->SetEnabled(Enabled());
}

void TQmBtnDBEdit::Notification(platform::TComponent* component, platform::TOperation operation) {
    TQmDBEdit::Notification(component, operation);
    if (operation == platform::opRemove && component == button_)
        button_ = nullptr;
}

void TQmBtnDBEdit::ButtonClick() {
    if (OnDialog) {
        OnDialog(this);
        return;
    }
    RequestLookupFor(*this);
}

} // namespace kovi
