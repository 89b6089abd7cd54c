/*
 * Runs a list box as a top-level tool window that DropDown sizes, places and preselects before
 * showing. HandleListKey and a left mouse release both end in CloseUp, which hides the window and
 * reports through OnCloseUp. The droppedDown_ flag guards both ends: a second DropDown or CloseUp
 * returns at once, so one opening gives one OnCloseUp.
 */
#include "platform/grids/DropDownList.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TDropDownList);

TDropDownList::TDropDownList(TComponent* owner) : TCustomListBox(owner) {
    SetVisible(false);
    SetItemHeight(14);
}

QWidget* TDropDownList::CreateWidget() {
    QWidget* widget = TCustomListBox::CreateWidget();
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void TDropDownList::ApplyVisibility() {
    // A floating window: it shows whenever it is visible, though it has no parent.
    if (QWidget* w = Widget())
        w->setVisible(Visible());
}

TRect TDropDownList::ScreenArea() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // QRect's right() and bottom() name the last pixel inside, so 1 is added for exclusive
        // edges: a 1920-pixel-wide area at 0 has right() 1919 and gives Right 1920.
        const QRect r = screen->availableGeometry();
        return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    return Rect(0, 0, 1024, 768);
}

void TDropDownList::DropDown(const TRect& anchor, const String& text) {
    if (droppedDown_)
        return;
    const int count = Items()->Count();
    // An empty list still gets one row. Twenty items with a DropDownCount of 8 give 8 rows, 8 * 14
    // + 4 = 116 pixels at the constructor's item height.
    const int rows = std::clamp(count, 1, dropDownCount_);
    const int height = rows * ItemHeight() + 4;
    int width = anchor.Width();
    TCanvas& canvas = CurrentCanvas();
    canvas.Font().Assign(Font());
    for (int i = 0; i < count; ++i)
        width = std::max(width, canvas.TextWidth(Items()->Get(i)) + 8);
    const TRect screen = ScreenArea();
    int top = anchor.Bottom;
    if (top + height > screen.Bottom)
        top = anchor.Top - height;
    // The inner max keeps std::clamp's upper bound from falling below its lower one when the list
    // is wider than the screen.
    const int left =
        std::clamp(anchor.Left, screen.Left, std::max(screen.Left, screen.Right - width));
    SetBounds(left, top, width, height);
    const int found = Items()->IndexOf(text);
    SetItemIndex(found >= 0 && Items()->Get(found) == text ? found : (count > 0 ? 0 : -1));
    droppedDown_ = true;
    Show();
}

void TDropDownList::CloseUp(bool accept) {
    if (!droppedDown_)
        return;
    // Cleared before the event, so a handler may call CloseUp harmlessly or drop the list again.
    droppedDown_ = false;
    Hide();
    OnCloseUp(this, accept);
}

String TDropDownList::SelectedText() const {
    const int index = ItemIndex();
    return index >= 0 ? Items()->Get(index) : String();
}

bool TDropDownList::HandleListKey(Word key, TShiftState shift) {
    if (!droppedDown_)
        return false;
    const int count = Items()->Count();
    const int last = count - 1;
    const int page = std::max(1, dropDownCount_ - 1);
    // This is -1 when nothing is selected; Up and Down then both select item 0.
    int index = ItemIndex();
    switch (key) {
    case VK_RETURN:
        CloseUp(!shift.Contains(ssAlt));
        return true;
    case VK_ESCAPE:
        CloseUp(false);
        return true;
    case VK_UP:
        index = std::max(0, index - 1);
        break;
    case VK_DOWN:
        index = std::min(last, index + 1);
        break;
    case VK_PRIOR:
        index = std::max(0, index - page);
        break;
    case VK_NEXT:
        index = std::min(last, index + page);
        break;
    case VK_HOME:
        index = 0;
        break;
    case VK_END:
        index = last;
        break;
    default:
        return false;
    }
    if (count > 0)
        SetItemIndex(index);
    return true;
}

void TDropDownList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListBox::MouseUp(button, shift, x, y);
    if (button == mbLeft && droppedDown_)
        CloseUp(ClientRect().Contains({x, y}));
}

} // namespace platform
