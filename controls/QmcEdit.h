// Edit and combo boxes that carry their own caption label ("EditLabel"), placed beside them by
// LabelPosition and LabelSpacing whenever they move, and shown, enabled and parented with them;
// and the data-aware edit with a lookup button.
#pragma once

#include "controls/GSpdBtn.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace kovi {

KOVI_ENUM(TLabelPosition, lpAbove, lpBelow, lpLeft, lpRight)

// Puts Label beside Control: above or below at its left edge, or left or right of it, centred
// vertically; Spacing pixels apart. The label keeps its size.
void PlaceEditLabel(platform::TLabel& label, const platform::TControl& control,
                    TLabelPosition position, int spacing);

// A control of class Base with an attached label. The label is made with the control, owned
// by it, and forgotten when something else frees it; every operation on it is skipped then.
template <class Base> class TLabelled : public Base {
public:
    explicit TLabelled(platform::TComponent* owner) : Base(owner) {}

    void AfterConstruction() override {
        Base::AfterConstruction();
        label_ = platform::NewComponent<platform::TLabel>(this);
        label_->SetName("EditLabel");
        label_->SetCaption({});
        label_->SetFocusControl(this);
        label_->FreeNotification(this);
        label_->SetParent(this->Parent());
        PlaceLabel();
    }

    platform::TLabel* EditLabel() const { return label_; }
    // The label's caption; empty while the label is gone.
    platform::String Caption() const { return label_ ? label_->Caption() : platform::String(); }
    void SetCaption(const platform::String& caption) {
        if (!label_)
            return;
        label_->SetCaption(caption);
        PlaceLabel();
    }
    // Ignored while the label is gone.
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition position) {
        if (!label_)
            return;
        labelPosition_ = position;
        PlaceLabel();
    }
    // Negative spacings are ignored.
    int LabelSpacing() const { return labelSpacing_; }
    void SetLabelSpacing(int spacing) {
        if (spacing < 0)
            return;
        labelSpacing_ = spacing;
        PlaceLabel();
    }

    void SetBounds(int left, int top, int width, int height) override {
        Base::SetBounds(left, top, width, height);
        PlaceLabel();
    }
    void SetParent(platform::TWinControl* parent) override {
        Base::SetParent(parent);
        if (label_)
            label_->SetParent(parent);
    }

protected:
    template <class C> static void DescribeLabel(platform::TClassBuilder<C>& c) {
        c.Property("Caption", &TLabelled::Caption, &TLabelled::SetCaption).TypeName("TCaption");
        c.Property("LabelPosition", &TLabelled::LabelPosition, &TLabelled::SetLabelPosition)
            .Default(lpLeft);
        c.Property("LabelSpacing", &TLabelled::LabelSpacing, &TLabelled::SetLabelSpacing)
            .Default(4);
    }

    void PlaceLabel() {
        if (label_)
            PlaceEditLabel(*label_, *this, labelPosition_, labelSpacing_);
    }
    void VisibleChanged() override {
        Base::VisibleChanged();
        if (label_)
            label_->SetVisible(this->Visible());
    }
    void EnabledChanged() override {
        Base::EnabledChanged();
        if (label_)
            label_->SetEnabled(this->Enabled());
    }
    void Notification(platform::TComponent* component, platform::TOperation operation) override {
        Base::Notification(component, operation);
        if (operation == platform::opRemove && component == label_)
            label_ = nullptr;
    }

private:
    platform::TLabel* label_ = nullptr;
    TLabelPosition labelPosition_ = lpLeft;
    int labelSpacing_ = 4;
};

class TQmDBEdit : public TLabelled<platform::TDBEdit> {
    KOVI_CLASS(TQmDBEdit, TLabelled<platform::TDBEdit>)

public:
    explicit TQmDBEdit(platform::TComponent* owner) : TLabelled(owner) {}

    static void DescribeClass(platform::TClassBuilder<TQmDBEdit>& c);
};

// The data-aware edit with a lookup button ("F2Button") at its right. A click on the button
// runs OnDialog when it is assigned, else asks the edit's form for the lookup (F2) of the edit.
class TQmBtnDBEdit : public TQmDBEdit {
    KOVI_CLASS(TQmBtnDBEdit, TQmDBEdit)

public:
    explicit TQmBtnDBEdit(platform::TComponent* owner) : TQmDBEdit(owner) {}

    void AfterConstruction() override;

    TGSpeedButton* Button() const { return button_; }
    int ButtonSpacing() const { return buttonSpacing_; }
    void SetButtonSpacing(int spacing);
    // Kept only while the button exists.
    int GlyphIndex() const { return glyphIndex_; }
    void SetGlyphIndex(int index);
    platform::String ButtonHint() const;
    void SetButtonHint(const platform::String& hint);

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(platform::TWinControl* parent) override;

    // What a click on the button does.
    void ButtonClick();

    platform::TNotifyEvent OnDialog;

    static void DescribeClass(platform::TClassBuilder<TQmBtnDBEdit>& c);

protected:
    void VisibleChanged() override;
    void EnabledChanged() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    void PlaceButton();

    TGSpeedButton* button_ = nullptr;
    int buttonSpacing_ = 2;
    int glyphIndex_ = 8;
};

class TQmDBComboBox : public TLabelled<platform::TwwDBComboBox> {
    KOVI_CLASS(TQmDBComboBox, TLabelled<platform::TwwDBComboBox>)

public:
    explicit TQmDBComboBox(platform::TComponent* owner) : TLabelled(owner) {}

    static void DescribeClass(platform::TClassBuilder<TQmDBComboBox>& c);
};

class TQmComboBox : public TLabelled<platform::TComboBox> {
    KOVI_CLASS(TQmComboBox, TLabelled<platform::TComboBox>)

public:
    explicit TQmComboBox(platform::TComponent* owner) : TLabelled(owner) {}

    static void DescribeClass(platform::TClassBuilder<TQmComboBox>& c);
};

} // namespace kovi
