// Containers and decorations: panel, bevel, image, splitter, radio group, scroll box; and the
// three-dimensional frame every raised or sunken edge is drawn with.
#pragma once

#include "platform/ui/CheckCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ItemStrings.h"

#include <memory>
#include <vector>

class QScrollBar;

namespace platform {

// Draws a frame Width pixels wide, TopColor on the top and left edges and BottomColor on the
// others, and shrinks Rect to the inside of it.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

KOVI_ENUM(TPanelBevel, bvNone, bvLowered, bvRaised, bvSpace)
KOVI_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
KOVI_ENUM(TBevelStyle, bsLowered, bsRaised)

class TCustomPanel : public TCustomControl {
    KOVI_CLASS(TCustomPanel, TCustomControl)

public:
    explicit TCustomPanel(TComponent* owner);

    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel v) {
        bevelInner_ = v;
        Changed();
    }
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel v) {
        bevelOuter_ = v;
        Changed();
    }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v) {
        bevelWidth_ = std::max(1, v);
        Changed();
    }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) {
        borderWidth_ = std::max(0, v);
        Changed();
    }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v) {
        borderStyle_ = v;
        Changed();
    }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Invalidate();
    }

    // Inside the bevels and the border.
    TRect ClientRect() const override;

    static void DescribeClass(TClassBuilder<TCustomPanel>& c);

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }

private:
    void Changed();

    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsNone;
    TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
    KOVI_CLASS(TPanel, TCustomPanel)

public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TBevel : public TGraphicControl {
    KOVI_CLASS(TBevel, TGraphicControl)

public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v) {
        shape_ = v;
        Invalidate();
    }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v) {
        style_ = v;
        Invalidate();
    }

    static void DescribeClass(TClassBuilder<TBevel>& c);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Shows a picture at its top left (or centred, or stretched to its size); a transparent image
// lets its parent show through the pixels of the picture's transparent colour.
class TImage : public TGraphicControl {
    KOVI_CLASS(TImage, TGraphicControl)

public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TBitmap* Picture() const { return picture_.get(); }
    // A copy of Source; null clears the picture.
    void SetPicture(const TBitmap* source);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v) {
        center_ = v;
        Invalidate();
    }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) {
        stretch_ = v;
        Invalidate();
    }

    static void DescribeClass(TClassBuilder<TImage>& c);

protected:
    void Paint() override;

private:
    std::unique_ptr<TBitmap> picture_;
    bool transparent_ = false;
    bool center_ = false;
    bool stretch_ = false;
};

// Dragging the splitter resizes the control aligned beside it (on its left for alLeft, ...).
class TSplitter : public TGraphicControl {
    KOVI_CLASS(TSplitter, TGraphicControl)

public:
    explicit TSplitter(TComponent* owner);

    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = std::max(1, v); }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v) {
        beveled_ = v;
        Invalidate();
    }
    // The control the splitter resizes, or null.
    TControl* FindControl() const;

    TNotifyEvent OnMoved;

    static void DescribeClass(TClassBuilder<TSplitter>& c);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Horizontal() const { return Align() == alTop || Align() == alBottom; }

    int minSize_ = 30;
    bool beveled_ = false;
    TControl* dragged_ = nullptr;
    TPoint dragOrigin_;
    int startSize_ = 0;
};

// A group box of radio buttons made from its items; ItemIndex is the checked one.
class TCustomRadioGroup : public TCustomGroupBox, protected TItemListOwner {
    KOVI_CLASS(TCustomRadioGroup, TCustomGroupBox)

public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const { return itemIndex_; }
    // Checks that button (-1: none); raises OnClick when it changes.
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int v);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TRadioButton* Buttons(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

    static void DescribeClass(TClassBuilder<TCustomRadioGroup>& c);

protected:
    // Whether the user may change the choice (a data-aware group asks its data set).
    virtual bool CanModify() { return true; }
    void BoundsChanged(int oldWidth, int oldHeight) override;
    void FontChanged() override;

    void ItemInserted(int) override { RebuildButtons(); }
    void ItemDeleted(int index) override;
    void ItemChanged(int index) override;
    void ItemsCleared() override;
    void ItemsReset() override { RebuildButtons(); }

private:
    void RebuildButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* button);
    void ShowItemIndex();

    std::unique_ptr<TItemStrings> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updatingButtons_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
    KOVI_CLASS(TRadioGroup, TCustomRadioGroup)

public:
    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// A container that scrolls its children: when they reach beyond the client area scroll bars
// show, and scrolling moves the children, as the classic scroll box does.
class TScrollBox : public TWinControl {
    KOVI_CLASS(TScrollBox, TWinControl)

public:
    explicit TScrollBox(TComponent* owner);

    TRect ClientRect() const override;
    int HorzPosition() const { return horz_; }
    int VertPosition() const { return vert_; }
    void ScrollBy(int dx, int dy);
    // Scrolls so that the control shows.
    void ScrollInView(TControl* control);
    // Shows or hides the scroll bars from the extent of the children.
    void UpdateScrollBars();

    static void DescribeClass(TClassBuilder<TScrollBox>& c);

protected:
    QWidget* CreateWidget() override;
    void BoundsChanged(int oldWidth, int oldHeight) override;

private:
    TPoint ChildExtent() const;
    void ScrollTo(int horz, int vert);

    QScrollBar* horzBar_ = nullptr;
    QScrollBar* vertBar_ = nullptr;
    int horz_ = 0;
    int vert_ = 0;
};

} // namespace platform
