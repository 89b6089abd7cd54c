// The lookup button: a glyph button bound to one edit control, kept beside it, that asks the
// edit's form to run its lookup (the F2 action) for the edit when clicked.
#pragma once

#include "controls/GSpdBtn.h"

namespace kovi {

class TF2Button : public TGSpeedButton {
    KOVI_CLASS(TF2Button, TGSpeedButton)

public:
    explicit TF2Button(platform::TComponent* owner);
    ~TF2Button() override;

    // Keep the button at the right of F2Control, as high and as wide as the control is high.
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool v);
    // The control the lookup is for; referenced, and forgotten when it is freed. Binding a
    // control that another lookup button beside this one is bound to is refused with a message.
    platform::TWinControl* F2Control() const { return f2Control_; }
    void SetF2Control(platform::TWinControl* control);
    // Pixels between the control's right edge and the button.
    platform::Byte Gap() const { return gap_; }
    void SetGap(platform::Byte gap);

    // Places the button beside its control (AutoAlign only).
    void AlignToControl();

    void Click() override;

    static void DescribeClass(platform::TClassBuilder<TF2Button>& c);

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

private:
    // Another lookup button among the parent's components or controls bound to the control.
    TF2Button* ButtonBoundTo(const platform::TWinControl& control) const;

    bool autoAlign_ = true;
    platform::TWinControl* f2Control_ = nullptr;
    platform::Byte gap_ = 2;
};

} // namespace kovi
