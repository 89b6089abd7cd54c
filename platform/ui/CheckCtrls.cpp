/*
 * Check boxes, radio buttons and group boxes hold their own state and mirror it into Qt widgets. A
 * user's click travels from Qt's clicked signal through ConnectToggle to WidgetToggled, where the
 * control decides its next state instead of taking the one Qt shows. The setter stores that state,
 * pushes it back with ShowChecked and reports it through ClickForStateChange. Code that sets a
 * state joins the same path at the setter. SyncWidget brings the widget into line with the stored
 * fields.
 */
#include "platform/ui/CheckCtrls.h"

#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TButtonControl);
KOVI_REGISTER_CLASS(TCustomCheckBox);
KOVI_REGISTER_CLASS(TCheckBox);
KOVI_REGISTER_CLASS(TRadioButton);
KOVI_REGISTER_CLASS(TCustomGroupBox);
KOVI_REGISTER_CLASS(TGroupBox);

// ---------------------------------------------------------------------------------------------
// TButtonControl

void TButtonControl::DescribeClass(TClassBuilder<TButtonControl>& c) {
    c.Property("Alignment", &TButtonControl::Alignment, &TButtonControl::SetAlignment)
        .Default(taRightJustify);
    c.Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked).Default(false);
}

QAbstractButton* TButtonControl::Button() const {
    return static_cast<QAbstractButton*>(Widget());
}

// Passes a click on only while ClickForStateChange is running; a call from anywhere else ends here
// without an event.
void TButtonControl::Click() {
    if (stateClicking_)
        inherited::Click();
}

void TButtonControl::ClickForStateChange() {
    stateClicking_ = true;
    try {
        Click();
    } catch (...) {
        // Cleared before the exception leaves, or later plain clicks would pass as changes of
        // state.
        stateClicking_ = false;
        throw;
    }
    stateClicking_ = false;
}

void TButtonControl::ConnectToggle(QAbstractButton& button) {
    ui_detail::ConnectGuarded(&button, &QAbstractButton::clicked, this, [this] {
        if (!WidgetSyncing())
            WidgetToggled();
    });
}

void TButtonControl::SyncWidget() {
    inherited::SyncWidget();
    Button()->setText(ToQString(Caption()));
    // A right-to-left layout puts the box on the right, and so the caption on its left.
    Button()->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TButtonControl::TextChanged() {
    if (QAbstractButton* b = Button())
        b->setText(ToQString(Caption()));
}

void TButtonControl::SetAlignment(TAlignment v) {
    // Any value other than taLeftJustify is stored as taRightJustify.
    alignment_ = v == taLeftJustify ? taLeftJustify : taRightJustify;
    if (QAbstractButton* b = Button())
        b->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TButtonControl::ShowChecked(bool checked, bool grayed) {
    QAbstractButton* b = Button();
    if (!b)
        return;
    TSyncGuard guard(*this);
    // Only a QCheckBox has a third state, and there grayed wins over checked; other buttons ignore
    // grayed.
    if (auto* box = dynamic_cast<QCheckBox*>(b))
        box->setCheckState(grayed ? Qt::PartiallyChecked : checked ? Qt::Checked : Qt::Unchecked);
    else
        b->setChecked(checked);
}

// ---------------------------------------------------------------------------------------------
// TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
}

void TCustomCheckBox::DescribeClass(TClassBuilder<TCustomCheckBox>& c) {
    c.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
        .Default(false);
    c.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
}

QWidget* TCustomCheckBox::CreateWidget() {
    auto* box = new QCheckBox;
    box->setTristate(false);
    ConnectToggle(*box);
    return box;
}

void TCustomCheckBox::SyncWidget() {
    inherited::SyncWidget();
    ShowChecked(Checked(), state_ == cbGrayed);
}

void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) {
        ShowChecked(Checked(), state_ == cbGrayed); // the widget may have moved on its own
        return;
    }
    state_ = state;
    ShowChecked(Checked(), state_ == cbGrayed);
    // Comes last, so that a handler finds the new state in both the control and the widget.
    ClickForStateChange();
}

// Works from state_, so the state Qt gave the box on the click does not matter. SetState takes
// cbGrayed whatever allowGrayed_ says, and a box grayed that way moves on to checked.
void TCustomCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked:
        SetState(allowGrayed_ ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    default:
        SetState(cbChecked);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::DescribeClass(TClassBuilder<TRadioButton>&) {
}

QWidget* TRadioButton::CreateWidget() {
    auto* radio = new QRadioButton;
    radio->setAutoExclusive(false); // the group is ours: the radio buttons of one parent
    ConnectToggle(*radio);
    return radio;
}

void TRadioButton::SyncWidget() {
    inherited::SyncWidget();
    ShowChecked(checked_);
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) {
        // Without auto-exclusion, Qt unchecks a checked radio button that is clicked again; this
        // puts the mark back and raises no event.
        ShowChecked(checked_);
        return;
    }
    checked_ = v;
    ShowChecked(v);
    SetTabStop(v);
    if (!v)
        return;
    // The siblings are cleared before the click, so a handler does not find the old choice still
    // checked. Each nested call passes false and returns above, so it neither recurses further nor
    // clicks.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
                sibling && sibling != this)
                sibling->SetChecked(false);
    ClickForStateChange();
}

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 105);
}

QWidget* TCustomGroupBox::CreateWidget() {
    return new QGroupBox;
}

QGroupBox* TCustomGroupBox::Box() const {
    return static_cast<QGroupBox*>(Widget());
}

void TCustomGroupBox::SyncWidget() {
    inherited::SyncWidget();
    Box()->setTitle(ToQString(Caption()));
}

void TCustomGroupBox::TextChanged() {
    if (QGroupBox* box = Box())
        box->setTitle(ToQString(Caption()));
}

TRect TCustomGroupBox::ClientRect() const {
    // The absolute value makes a negative font height work too. With a height of -11 and the
    // initial size of 185 by 105, the caption takes 15 and the result is (2, 15, 183, 103). A box
    // too small for its margins gives an empty rectangle, not an inverted one.
    const int captionHeight = std::abs(Font()->Height()) + 4;
    TRect r = Rect(0, 0, Width(), Height());
    r.Left += 2;
    r.Right -= 2;
    r.Top += captionHeight;
    r.Bottom -= 2;
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

} // namespace platform
