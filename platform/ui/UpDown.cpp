/*
 * Steps a bounded number by clicks on two painted halves and writes it into an associated
 * control's text. A left press picks a half and calls Step, which asks OnChanging, moves the
 * position and then raises OnClick. Position changes go through SetPosition, which keeps the value
 * in range and refreshes the text.
 */
#include "platform/ui/UpDown.h"

#include "platform/ui/ExtCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

KOVI_REGISTER_CLASS(TUpDown);

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 17, 21);
}

void TUpDown::DescribeClass(TClassBuilder<TUpDown>& c) {
    // The defaults repeat the initial values of the fields, so the two have to be changed
    // together.
    c.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    c.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    c.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    c.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    c.Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
    c.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    c.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    c.Property("OnChanging", &TUpDown::OnChanging);
    c.Property("OnClick", &TUpDown::OnClick);
}

void TUpDown::SetMin(int v) {
    min_ = v;
    // Setting the position again pulls it into the new range and refreshes the associated text.
    SetPosition(position_);
}

void TUpDown::SetMax(int v) {
    max_ = v;
    SetPosition(position_);
}

void TUpDown::SetPosition(int v) {
    // The limits are sorted first because std::clamp is undefined when the low bound exceeds the
    // high one, as when Min is set to 200 while Max is still 100.
    position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    ShowInAssociate();
}

void TUpDown::Step(TUDBtnType button) {
    bool allow = true;
    OnChanging(this, allow);
    if (!allow)
        return;
    // Read after OnChanging, so a position set by its handler counts.
    int next = position_ + (button == btNext ? increment_ : -increment_);
    // Overshoot isn't carried over: from 98 with step 7 and limits 0 to 100, 105 becomes 0 when
    // wrapping and 100 otherwise.
    if (next > max_)
        next = wrap_ ? min_ : max_;
    else if (next < min_)
        next = wrap_ ? max_ : min_;
    SetPosition(next);
    // Raised after the move, even if the position was already at its limit and stayed there.
    OnClick(this, button);
}

void TUpDown::SetAssociate(TWinControl* control) {
    // End the old control's notification before the pointer is replaced.
    if (associate_)
        associate_->RemoveFreeNotification(this);
    associate_ = control;
    if (!control)
        return;
    control->FreeNotification(this);
    // Left and Top are relative to the parent, so the up-down is placed only beside a control with
    // the same parent. It keeps its width and takes the control's height.
    if (control->Parent() == Parent())
        SetBounds(control->Left() + control->Width(), control->Top(), Width(), control->Height());
    ShowInAssociate();
}

void TUpDown::ShowInAssociate() {
    if (associate_)
        associate_->SetText(std::to_string(position_));
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // Without this, the next position change would write to a freed control.
    if (operation == opRemove && component == associate_)
        associate_ = nullptr;
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The upper or right half means next. At height 21 the split is 10: y from 0 to 9 steps up, 10
    // and below steps down.
    const bool next = orientation_ == udVertical ? y < Height() / 2 : x >= Width() / 2;
    Step(next ? btNext : btPrev);
}

void TUpDown::Paint() {
    TCanvas& canvas = Canvas();
    const bool vertical = orientation_ == udVertical;
    // The first half is the next button, and the split must match the one in MouseDown.
    const TRect halves[2] = {
        vertical ? Rect(0, 0, Width(), Height() / 2) : Rect(Width() / 2, 0, Width(), Height()),
        vertical ? Rect(0, Height() / 2, Width(), Height()) : Rect(0, 0, Width() / 2, Height()),
    };
    for (int i = 0; i < 2; ++i) {
        TRect r = halves[i];
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        canvas.Brush().SetColor(IsEnabled() ? clBtnText : clGrayText);
        canvas.Pen().SetColor(IsEnabled() ? clBtnText : clGrayText);
        // Small triangles around the centre: with centre 8, 5 the first vertical one is 5,6 to
        // 11,6 to 8,3, pointing up.
        if (vertical)
            canvas.Polygon(
                i == 0 ? std::vector<TPoint>{{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}}
                       : std::vector<TPoint>{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        else
            canvas.Polygon(
                i == 0 ? std::vector<TPoint>{{cx - 1, cy - 3}, {cx - 1, cy + 3}, {cx + 2, cy}}
                       : std::vector<TPoint>{{cx + 1, cy - 3}, {cx + 1, cy + 3}, {cx - 2, cy}});
    }
}

} // namespace platform
