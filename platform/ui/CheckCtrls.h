// Buttons that hold a state: check boxes and radio buttons over Qt's, and the group box that
// frames them.
#pragma once

#include "platform/ui/StdCtrls.h"

class QAbstractButton;
class QGroupBox;

namespace platform {

KOVI_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// A windowed button with a checked state. Derived classes that keep the state elsewhere
// override Checked and SetChecked.
class TButtonControl : public TWinControl {
    KOVI_CLASS(TButtonControl, TWinControl)

public:
    explicit TButtonControl(TComponent* owner) : TWinControl(owner) {}

    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) {}
    // The caption on the right of the box (the default) or on its left.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    static void DescribeClass(TClassBuilder<TButtonControl>& c);

protected:
    // OnClick reports a change of state (by the user or by code), never the raw mouse: the
    // widget turns a click or Space into a change of state, which then clicks.
    void Click() override;
    void ClickForStateChange();

    QAbstractButton* Button() const;
    void SyncWidget() override;
    void TextChanged() override;
    // The user toggled the widget.
    virtual void WidgetToggled() = 0;
    // Pushes the checked state into the widget without echo.
    void ShowChecked(bool checked, bool grayed = false);
    void ConnectToggle(QAbstractButton& button);

private:
    TAlignment alignment_ = taRightJustify;
    bool stateClicking_ = false;
};

class TCustomCheckBox : public TButtonControl {
    KOVI_CLASS(TCustomCheckBox, TButtonControl)

public:
    explicit TCustomCheckBox(TComponent* owner);

    bool Checked() const override { return state_ == cbChecked; }
    void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    // A change, by code or by the user, raises OnClick.
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    // The next state a click gives: unchecked to grayed (when allowed) or checked, grayed to
    // checked, checked to unchecked.
    void Toggle();

    static void DescribeClass(TClassBuilder<TCustomCheckBox>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void WidgetToggled() override { Toggle(); }

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
    KOVI_CLASS(TCheckBox, TCustomCheckBox)

public:
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Checking a radio button unchecks the other radio buttons of its parent. Only a checked radio
// button is a tab stop.
class TRadioButton : public TButtonControl {
    KOVI_CLASS(TRadioButton, TButtonControl)

public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const override { return checked_; }
    // Checking raises OnClick; unchecking does not.
    void SetChecked(bool v) override;

    static void DescribeClass(TClassBuilder<TRadioButton>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void WidgetToggled() override { SetChecked(true); }

private:
    bool checked_ = false;
};

// A frame with a caption around related controls.
class TCustomGroupBox : public TWinControl {
    KOVI_CLASS(TCustomGroupBox, TWinControl)

public:
    explicit TCustomGroupBox(TComponent* owner);

    // Inside the frame, below the caption.
    TRect ClientRect() const override;

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void TextChanged() override;

private:
    QGroupBox* Box() const;
};

class TGroupBox : public TCustomGroupBox {
    KOVI_CLASS(TGroupBox, TCustomGroupBox)

public:
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

} // namespace platform
