// A label that places itself beside another control (its FocusControl) and takes its caption
// from the display label of the field that control is bound to.
#pragma once

#include "platform/ui/StdCtrls.h"

namespace kovi {

KOVI_ENUM(TPos, psTop, psLeft, psRight, psBottom)

class TDBLabel : public platform::TLabel {
    KOVI_CLASS(TDBLabel, platform::TLabel)

public:
    explicit TDBLabel(platform::TComponent* owner);

    // Anchoring a control that another label beside this one is anchored to is refused with a
    // message.
    platform::TWinControl* FocusControl() const { return platform::TLabel::FocusControl(); }
    void SetFocusControl(platform::TWinControl* control);
    TPos Pos() const { return pos_; }
    void SetPos(TPos pos);
    platform::Byte Gap() const { return gap_; }
    void SetGap(platform::Byte gap);
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool v);
    bool AutoCaption() const { return autoCaption_; }
    void SetAutoCaption(bool v);

    // The caption from the anchored control's field, when it has one; then the placement.
    void Refresh();

    static void DescribeClass(platform::TClassBuilder<TDBLabel>& c);

private:
    TDBLabel* LabelAnchoredTo(const platform::TWinControl& control) const;
    void TakeCaption();
    void AlignToControl();

    TPos pos_ = psLeft;
    platform::Byte gap_ = 4;
    bool autoAlign_ = true;
    bool autoCaption_ = true;
};

} // namespace kovi
