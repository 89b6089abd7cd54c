// The tool bar and its tool buttons, painted through the canvas.
#pragma once

#include "platform/ui/Bitmap.h"
#include "platform/ui/Controls.h"

#include <vector>

namespace platform {

class TMenuItem;

KOVI_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

class TToolBar;

class TToolButton : public TGraphicControl {
    KOVI_CLASS(TToolButton, TGraphicControl)

public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) {
        imageIndex_ = v;
        Invalidate();
    }
    // A check button stays down; Grouped ones of a run of neighbours are down one at a time.
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool v) { grouped_ = v; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v);
    // The menu a drop-down button opens below itself from its arrow (the whole button when it
    // has no click of its own); not owned.
    TCustomPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TCustomPopupMenu* menu);
    // The width of the arrow part of a drop-down button.
    static constexpr int DropDownArrowWidth = 13;
    TMenuItem* MenuItem() const { return menuItem_; }
    // Takes the item's caption, hint, enabled state and image, and clicks it when clicked.
    void SetMenuItem(TMenuItem* item);
    TToolBar* ToolBar() const;
    bool IsSeparator() const { return style_ == tbsSeparator || style_ == tbsDivider; }

    void SetParent(TWinControl* parent) override;
    void Click() override;

    static void DescribeClass(TClassBuilder<TToolButton>& c);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;
    void TextChanged() override;
    void VisibleChanged() override;

private:
    std::vector<TToolButton*> GroupOf() const;

    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    bool down_ = false;
    bool pressed_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool wrap_ = false;
    TMenuItem* menuItem_ = nullptr;
    TCustomPopupMenu* dropdownMenu_ = nullptr;
    bool droppedDown_ = false;
};

// Lays its tool buttons out left to right in the order of their Left, wrapping to a new row
// when Wrapable and the row is full (or after a button with Wrap). Separators are as wide as
// they are set (8 unless changed); buttons take ButtonWidth and ButtonHeight.
class TToolBar : public TCustomControl {
    KOVI_CLASS(TToolBar, TCustomControl)

public:
    explicit TToolBar(TComponent* owner);

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v) {
        buttonWidth_ = std::max(1, v);
        ArrangeButtons();
    }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v) {
        buttonHeight_ = std::max(1, v);
        ArrangeButtons();
    }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v) {
        images_ = v;
        Invalidate();
    }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v) {
        showCaptions_ = v;
        ArrangeButtons();
    }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) {
        flat_ = v;
        Invalidate();
    }
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool v) {
        wrapable_ = v;
        ArrangeButtons();
    }
    int Indent() const { return indent_; }
    void SetIndent(int v) {
        indent_ = std::max(0, v);
        ArrangeButtons();
    }
    // The tool buttons in layout order.
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    int RowCount() const { return rows_; }
    void ArrangeButtons();

    static void DescribeClass(TClassBuilder<TToolBar>& c);

protected:
    void Paint() override;
    void BoundsChanged(int oldWidth, int oldHeight) override;

private:
    friend class TToolButton;
    void ButtonAdded(TToolButton* button);
    void ButtonRemoved(TToolButton* button);

    std::vector<TToolButton*> buttons_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    TImageList* images_ = nullptr;
    bool showCaptions_ = false;
    bool flat_ = false;
    bool wrapable_ = true;
    int indent_ = 0;
    int rows_ = 1;
    bool arranging_ = false;
};

} // namespace platform
