// The up-down: two arrow buttons painted through the canvas that step a position.
#pragma once

#include "platform/ui/Controls.h"

namespace platform {

KOVI_ENUM(TUDBtnType, btNext, btPrev)
KOVI_ENUM(TUDOrientation, udVertical, udHorizontal)
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button), "TUDClickEvent">;

// Two arrow buttons that step Position between Min and Max and show it in the associated
// control's text.
class TUpDown : public TCustomControl {
    KOVI_CLASS(TUpDown, TCustomControl)

public:
    explicit TUpDown(TComponent* owner);

    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation v) {
        orientation_ = v;
        Invalidate();
    }
    TWinControl* Associate() const { return associate_; }
    // Places the up-down at the control's right and shows the position in its text.
    void SetAssociate(TWinControl* control);
    // A click of one arrow, as the user's.
    void Step(TUDBtnType button);

    TUDClickEvent OnClick;
    TTabChangingEvent OnChanging;

    static void DescribeClass(TClassBuilder<TUpDown>& c);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ShowInAssociate();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    TUDOrientation orientation_ = udVertical;
    TWinControl* associate_ = nullptr;
};

} // namespace platform
