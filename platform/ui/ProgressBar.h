// The progress bar, shown by a Qt progress bar.
#pragma once

#include "platform/ui/Controls.h"

class QProgressBar;

namespace platform {

class TProgressBar : public TWinControl {
    KOVI_CLASS(TProgressBar, TWinControl)

public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
    // The bound setters leave position_ alone and clamp only what is shown: with position 80,
    // setting Max to 50 shows 50 while Position still returns 80.
    void SetMin(int v) {
        min_ = v;
        ShowProgress();
    }
    int Max() const { return max_; }
    void SetMax(int v) {
        max_ = v;
        ShowProgress();
    }
    int Position() const { return position_; }
    void SetPosition(int v);
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    // Stepping stops at the bounds and does not wrap: from 95 with step 10 and Max 100, the
    // position becomes 100.
    void StepIt() { SetPosition(position_ + step_); }
    void StepBy(int delta) { SetPosition(position_ + delta); }

    static void DescribeClass(TClassBuilder<TProgressBar>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;

private:
    // Does nothing while there is no widget.
    void ShowProgress();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};

} // namespace platform
