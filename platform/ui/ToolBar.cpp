/*
 * Keeps the buttons of a tool bar in an ordered list, places them in rows, and handles their
 * clicks, groups and drop-down menus. A button enters or leaves the list of its bar when its
 * parent changes, and each such change lays out the bar again through ArrangeButtons. Setters that
 * affect size or place go the same way, while the others only repaint. The bar stores plain
 * pointers to its buttons, and a button stores plain pointers to its menu item and menu, so
 * destruction and Notification must clear these links.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

#include <algorithm>
#include <utility>

namespace platform {

KOVI_REGISTER_CLASS(TToolButton);
KOVI_REGISTER_CLASS(TToolBar);

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() {
    // The bar would otherwise keep a dangling pointer, which the next ArrangeButtons would follow.
    if (TToolBar* bar = ToolBar())
        bar->ButtonRemoved(this);
    if (menuItem_)
        menuItem_->RemoveFreeNotification(this);
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
}

// The defaults repeat the initial values of the fields, so keep both in step.
void TToolButton::DescribeClass(TClassBuilder<TToolButton>& c) {
    c.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    c.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    c.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    c.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    c.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    c.Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
    c.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    c.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
}

// Gives null when the button has no parent or sits on another kind of control, so callers test the
// result.
TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetParent(TWinControl* parent) {
    // The old bar must be told before the inherited call, because ToolBar() reads the current
    // parent. The new bar is told after it for the same reason.
    if (TToolBar* bar = ToolBar(); bar && bar != parent)
        bar->ButtonRemoved(this);
    // Worked out before the parent changes. Setting the same parent again is no join, so the
    // button is not listed twice.
    const bool joins = parent && parent != Parent();
    inherited::SetParent(parent);
    if (TToolBar* bar = ToolBar(); bar && joins)
        bar->ButtonAdded(this);
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    const bool wasSeparator = IsSeparator();
    style_ = v;
    // Only a change from a button to a separator sets the width. Switching between tbsSeparator
    // and tbsDivider keeps a width set earlier.
    if (IsSeparator() && !wasSeparator)
        SetWidth(8);
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetWrap(bool v) {
    wrap_ = v;
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

// Walks back from this button to the start of its run, then collects forward to the end, this
// button included. Any neighbour that is not a grouped check button ends the run: with check
// buttons A and B, a separator, then C, the group of B is A and B. The result is empty for a
// button that is not grouped, not a check button or not on a bar.
std::vector<TToolButton*> TToolButton::GroupOf() const {
    std::vector<TToolButton*> group;
    const TToolBar* bar = ToolBar();
    if (!bar || !grouped_ || style_ != tbsCheck)
        return group;
    const auto& buttons = bar->buttons_;
    const auto self = std::find(buttons.begin(), buttons.end(), this);
    const auto inGroup = [](const TToolButton* b) {
        return b->grouped_ && b->style_ == tbsCheck;
    };
    auto first = self;
    while (first != buttons.begin() && inGroup(*(first - 1)))
        --first;
    for (auto it = first; it != buttons.end() && inGroup(*it); ++it)
        group.push_back(*it);
    return group;
}

void TToolButton::SetDown(bool v) {
    // Only a check button can be down; for other styles a request to go down becomes a request to
    // go up.
    if (style_ != tbsCheck)
        v = false;
    if (v == down_)
        return;
    const std::vector<TToolButton*> group = GroupOf();
    if (!v && !group.empty() && !allowAllUp_)
        return; // a group that does not allow all up keeps one button down
    down_ = v;
    if (v)
        for (TToolButton* other : group)
            if (other != this && other->down_) {
                // The field is set directly because SetDown(false) would be refused for a button
                // whose group must keep one down. When A is down and B is pressed, B goes down
                // first and A is then released here.
                other->down_ = false;
                other->Invalidate();
            }
    Invalidate();
}

void TToolButton::SetMenuItem(TMenuItem* item) {
    // The old item must stop reporting to this button before the pointer is replaced. Passing null
    // only detaches: the caption, hint, enabled state and image already taken stay.
    if (menuItem_)
        menuItem_->RemoveFreeNotification(this);
    menuItem_ = item;
    if (!item)
        return;
    item->FreeNotification(this);
    SetCaption(item->Caption());
    SetHint(item->Hint());
    SetEnabled(item->Enabled());
    SetImageIndex(item->ImageIndex());
}

void TToolButton::SetDropdownMenu(TCustomPopupMenu* menu) {
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
    Invalidate();
}

// Drops the pointer to a component that is being removed, so that later clicks and the destructor
// do not reach it.
void TToolButton::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == opRemove && component == menuItem_)
        menuItem_ = nullptr;
    if (operation == opRemove && component == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

void TToolButton::Click() {
    // The release after the arrow opened the menu is no click of the button.
    if (std::exchange(droppedDown_, false))
        return;
    // The state toggles before the menu item and the inherited click run, so their handlers see
    // the new Down. A grouped button that may not go up stays down, yet its click still goes
    // through.
    if (style_ == tbsCheck)
        SetDown(!down_);
    if (menuItem_)
        menuItem_->Click();
    inherited::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // On a button 36 wide the arrow part starts at x = 23. Without OnClick and a menu item, a
    // press anywhere counts as on the arrow.
    const bool onArrow = x >= Width() - DropDownArrowWidth || (!OnClick && !menuItem_);
    // Assigned on every press, so a flag left from an earlier press cannot swallow a later click.
    droppedDown_ =
        button == mbLeft && style_ == tbsDropDown && dropdownMenu_ && onArrow && IsEnabled();
    if (droppedDown_) {
        // Set before Popup, so the menu already knows which button opened it.
        dropdownMenu_->PopupComponent = this;
        const TPoint below = ClientToScreen({0, Height()});
        dropdownMenu_->Popup(below.X, below.Y);
        return;
    }
    inherited::MouseDown(button, shift, x, y);
    if (button == mbLeft && !IsSeparator()) {
        pressed_ = true;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Release of any mouse button ends the pressed look, before the inherited handling runs.
    pressed_ = false;
    Invalidate();
    inherited::MouseUp(button, shift, x, y);
}

void TToolButton::TextChanged() {
    Invalidate();
    // The caption affects the width only while the bar shows captions; otherwise repainting is
    // enough.
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions())
        bar->ArrangeButtons();
}

void TToolButton::VisibleChanged() {
    inherited::VisibleChanged();
    // Hidden buttons take no room, so the ones after them have to move.
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::Paint() {
    TCanvas& canvas = Canvas();
    const TToolBar* bar = ToolBar();
    TRect face = ClientRect();
    if (style_ == tbsSeparator)
        return;
    if (style_ == tbsDivider) {
        // Two lines side by side form a groove in the middle: at width 8 the shadow is at x = 3
        // and the highlight at x = 4.
        const int x = Width() / 2 - 1;
        canvas.Pen().SetColor(clBtnShadow);
        canvas.MoveTo(x, 1);
        canvas.LineTo(x, Height() - 1);
        canvas.Pen().SetColor(clBtnHighlight);
        canvas.MoveTo(x + 1, 1);
        canvas.LineTo(x + 1, Height() - 1);
        return;
    }
    // A sunk button swaps the two frame colours. On a flat bar a raised button gets no frame, but
    // a sunk one still does.
    const bool sunk = down_ || pressed_;
    if (sunk)
        Frame3D(canvas, face, clBtnShadow, clBtnHighlight, 1);
    else if (!bar || !bar->Flat())
        Frame3D(canvas, face, clBtnHighlight, clBtnShadow, 1);
    const TImageList* images = bar ? bar->Images() : nullptr;
    const bool showCaption = bar && bar->ShowCaptions() && !Caption().empty();
    int imageBottom = face.Top;
    if (images && imageIndex_ >= 0 && imageIndex_ < images->Count()) {
        // Centres the image, one pixel further right and down when sunk: a 16 pixel image on a 23
        // pixel button starts at x = 3, or 4 when sunk. With a caption it starts near the top to
        // leave room for the text below.
        const int x = (Width() - images->Width()) / 2 + (sunk ? 1 : 0);
        const int y = (showCaption ? 3 : (Height() - images->Height()) / 2) + (sunk ? 1 : 0);
        images->Draw(canvas, x, y, imageIndex_, IsEnabled());
        imageBottom = y + images->Height();
    }
    if (style_ == tbsDropDown) {
        // At width 36 the centre is x = 29, so the triangle spans 27 to 31, inside the arrow part.
        const int cx = Width() - DropDownArrowWidth / 2 - 1;
        const int cy = Height() / 2;
        canvas.Pen().SetColor(IsEnabled() ? clBlack : clGrayText);
        canvas.Brush().SetColor(IsEnabled() ? clBlack : clGrayText);
        canvas.Polygon({{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}});
    }
    if (showCaption) {
        TCanvasStateGuard state(canvas);
        canvas.Brush().SetStyle(bsClear);
        if (!IsEnabled())
            canvas.Font().SetColor(clGrayText);
        // The caption gets the space below the image, or the whole face when no image was drawn.
        TRect text = Rect(face.Left, imageBottom, face.Right, face.Bottom);
        canvas.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

void TToolBar::DescribeClass(TClassBuilder<TToolBar>& c) {
    c.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    c.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    c.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
    c.Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent).Default(0);
    c.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
    c.Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
}

// Left counts only at this moment, as the layout then overwrites it. Among buttons at 0, 23 and
// 46, a new one at 23 goes in before the one at 46, so equal positions keep the order of arrival.
void TToolBar::ButtonAdded(TToolButton* button) {
    // A button goes where its Left puts it among the others.
    const auto at = std::find_if(buttons_.begin(), buttons_.end(),
                                 [&](const TToolButton* b) { return b->Left() > button->Left(); });
    buttons_.insert(at, button);
    ArrangeButtons();
}

void TToolBar::ButtonRemoved(TToolButton* button) {
    std::erase(buttons_, button);
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    // Moving the buttons may lead back here, and such a nested call must not restart the layout
    // halfway.
    if (arranging_)
        return;
    arranging_ = true;
    const int right = ClientWidth();
    int x = indent_, y = 0;
    rows_ = 1;
    const auto newRow = [&] {
        x = indent_;
        y += buttonHeight_;
        ++rows_;
    };
    for (TToolButton* button : buttons_) {
        // A hidden button keeps its place in the list and returns to it when shown.
        if (!button->Visible())
            continue;
        // Separators keep their own width, while a drop-down button gets 23 + 13 = 36 at the
        // default width. With captions shown, a text 40 pixels wide makes a plain button 48 wide.
        int width = button->IsSeparator() ? button->Width() : buttonWidth_;
        if (button->Style() == tbsDropDown)
            width += TToolButton::DropDownArrowWidth;
        if (showCaptions_ && !button->IsSeparator())
            width = std::max(width, CurrentCanvas().TextWidth(button->Caption()) + 8);
        // In a client width of 60 with no indent, buttons 23 wide stand at 0 and 23; the third
        // would end at 69 and starts the next row. The test against the indent keeps a button
        // wider than the bar from leaving an empty row before it. A separator never starts a row
        // by itself.
        if (wrapable_ && x > indent_ && x + width > right && !button->IsSeparator())
            newRow();
        button->SetBounds(x, y, width, buttonHeight_);
        x += width;
        // A break asked for by the button applies even when Wrapable is off.
        if (button->Wrap())
            newRow();
    }
    if (!buttons_.empty() && buttons_.back()->Wrap())
        --rows_;
    arranging_ = false;
    Invalidate();
}

void TToolBar::BoundsChanged(int oldWidth, int oldHeight) {
    inherited::BoundsChanged(oldWidth, oldHeight);
    // Rows depend on the width alone, so a change of height needs no new layout.
    if (oldWidth != Width())
        ArrangeButtons();
}

void TToolBar::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    // Only the background is filled here, as the buttons paint themselves.
    canvas.FillRect(Rect(0, 0, Width(), Height()));
}

} // namespace platform
