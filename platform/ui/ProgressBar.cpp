/*
 * Keeps a position between two bounds and mirrors it in a Qt progress bar. The setters for
 * position and bounds store their value first and then call ShowProgress; SyncWidget does the same
 * for values set before the widget existed.
 */
#include "platform/ui/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TProgressBar);

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::DescribeClass(TClassBuilder<TProgressBar>& c) {
    c.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    c.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    c.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    c.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

QWidget* TProgressBar::CreateWidget() {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    return bar;
}

void TProgressBar::SyncWidget() {
    inherited::SyncWidget();
    ShowProgress();
}

void TProgressBar::SetPosition(int v) {
    // std::clamp needs its low bound first, so the bounds are sorted in case Min is above Max.
    position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    ShowProgress();
}

void TProgressBar::ShowProgress() {
    if (auto* bar = static_cast<QProgressBar*>(Widget())) {
        // The range goes first, since QProgressBar ignores a value outside its current range.
        bar->setRange(min_, max_);
        bar->setValue(std::clamp(position_, std::min(min_, max_), std::max(min_, max_)));
    }
}

} // namespace platform
