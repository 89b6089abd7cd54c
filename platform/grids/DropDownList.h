// A list that floats above the form, under (or over) the control it drops from: the drop-down
// list of a grid's combo cells. It never takes the focus; the control it belongs to passes it
// the list keys (HandleListKey), and releasing the mouse over it closes it.
#pragma once

#include "platform/ui/ListCtrls.h"

namespace platform {

using TCloseUpEvent = TEvent<void(TObject* Sender, bool Accept), "TCloseUpEvent">;

class TDropDownList : public TCustomListBox {
    KOVI_CLASS(TDropDownList, TCustomListBox)

public:
    explicit TDropDownList(TComponent* owner);

    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = std::max(1, count); }
    bool DroppedDown() const { return droppedDown_; }
    // Opens under the rectangle (screen coordinates), over it when below would pass the bottom
    // of the screen; as wide as the rectangle or the widest item, at most DropDownCount items
    // high. The selected item is the one with the text, else the first.
    void DropDown(const TRect& anchor, const String& text);
    // Closes; OnCloseUp says whether the selected item is taken.
    void CloseUp(bool accept);
    // The selected item's text; empty when none.
    String SelectedText() const;
    // Up, Down, Page keys, Home and End move the selection; Enter closes accepting, Escape
    // without. True when the key was the list's.
    bool HandleListKey(Word key, TShiftState shift);

    TCloseUpEvent OnCloseUp;

    static void DescribeClass(TClassBuilder<TDropDownList>&) {}

protected:
    QWidget* CreateWidget() override;
    void ApplyVisibility() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The part of the screen the list must stay in.
    virtual TRect ScreenArea() const;

private:
    int dropDownCount_ = 8;
    bool droppedDown_ = false;
};

} // namespace platform
