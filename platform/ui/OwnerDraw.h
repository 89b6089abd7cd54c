// Owner drawing of list items: the state an item is drawn in and the events that draw and
// measure it.
#pragma once

#include "platform/ui/Controls.h"

namespace platform {

KOVI_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
          odComboBoxEdit)
KOVI_SET(TOwnerDrawState, TOwnerDrawStateItem)

using TDrawItemEvent =
    TEvent<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State),
           "TDrawItemEvent">;
using TMeasureItemEvent =
    TEvent<void(TWinControl* Control, int Index, int& Height), "TMeasureItemEvent">;

// A control whose items may be drawn by their owner.
class TOwnerDrawItems {
public:
    // Draws item Index on the canvas, whose origin is the list's client origin.
    virtual void DrawItemOn(TCanvas& canvas, int index, const TRect& rect,
                            TOwnerDrawState state) = 0;
    virtual int MeasureItem(int index) = 0;
    virtual bool IsOwnerDrawn() const = 0;

protected:
    ~TOwnerDrawItems() = default;
};

// Lets a change the control reports (a new state, a new selection) raise OnClick, while the
// raw mouse click of its widget does not.
class TClickGate {
public:
    bool IsOpen() const { return open_; }
    template <class Click> void Through(Click&& click) {
        open_ = true;
        struct TClose {
            bool& open;
            ~TClose() { open = false; }
        } close{open_};
        click();
    }

private:
    bool open_ = false;
};

} // namespace platform
