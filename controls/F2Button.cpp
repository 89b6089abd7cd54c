/*
 * Binds a square button to one edit control, sets it at the control's right edge and requests a
 * lookup for the control on a click. The binding is a plain pointer kept valid by a free
 * notification: SetF2Control registers it, the destructor withdraws it, and Notification clears
 * the pointer when the control is removed.
 */
#include "controls/F2Button.h"

#include "controls/GlyphLibrary.h"
#include "controls/LookupRequest.h"
#include "controls/ParentSearch.h"
#include "platform/ui/Dialogs.h"

namespace kovi {

KOVI_REGISTER_CLASS(TF2Button);

void TF2Button::DescribeClass(platform::TClassBuilder<TF2Button>& c) {
    c.Property("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign).Default(true);
    c.Property("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control);
    c.Property("Gap", &TF2Button::Gap, &TF2Button::SetGap).Default(2);
}

TF2Button::TF2Button(platform::TComponent* owner) : TGSpeedButton(owner) {
    SetFlat(true);
    SetGlyphIndex(GlyphNumber::Lookup);
}

TF2Button::~TF2Button() {
    if (f2Control_ != nullptr)
        f2Control_->RemoveFreeNotification(this);
}

TF2Button* TF2Button::ButtonBoundTo(const platform::TWinControl& control) const {
    return FindOnParent<TF2Button>(
        Parent(), [&control](const TF2Button& other) { return other.F2Control() == &control; });
}

void TF2Button::SetF2Control(platform::TWinControl* control) {
    if (control != nullptr) {
        // The search can return this button itself; the control is then already bound, and the
        // call ends without a message or a new alignment.
        if (const TF2Button* bound = ButtonBoundTo(*control)) {
            if (bound != this)
                platform::MessageDlg("不能同时有两个 F2Button 指到同一个 Edit.",
                                     platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK});
            return;
        }
    }
    if (f2Control_ != nullptr)
        f2Control_->RemoveFreeNotification(this);
    f2Control_ = control;
    if (f2Control_ != nullptr)
        f2Control_->FreeNotification(this);
    AlignToControl();
}

void TF2Button::SetGap(platform::Byte gap) {
    if (gap == gap_)
        return;
    gap_ = gap;
    AlignToControl();
}

void TF2Button::SetAutoAlign(bool v) {
    autoAlign_ = v;
    AlignToControl();
}

void TF2Button::AlignToControl() {
    if (f2Control_ == nullptr || !autoAlign_)
        return;
    // A control at Left 10, Top 5, 100 wide and 21 high with a gap of 2 puts a 21 by 21 button at
    // 112, 5.
    const int side = f2Control_->Height();
    SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), side, side);
}

void TF2Button::Click() {
    TGSpeedButton::Click();
    // Checked after the base click, so that a binding or enabled state changed during it counts.
    if (Parent() == nullptr || f2Control_ == nullptr || !f2Control_->Enabled())
        return;
    RequestLookupFor(*f2Control_);
}

void TF2Button::Notification(platform::TComponent* component, platform::TOperation operation) {
    TGSpeedButton::Notification(component, operation);
    // Without this, AlignToControl, Click and the destructor would go on using a freed control.
    if (operation == platform::opRemove && component == f2Control_)
        f2Control_ = nullptr;
}

} // namespace kovi
