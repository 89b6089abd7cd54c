// The common controls: page control with tab sheets, status bar with panels, tool bar with tool
// buttons, date-time picker, up-down and progress bar. Page control, status bar and tool bar
// paint through the canvas, so their owner drawing is the same on the screen and in tests.
#pragma once

#include "platform/core/Collection.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Tabs.h"

#include <functional>
#include <vector>

class QDateTimeEdit;
class QProgressBar;

namespace platform {

class TPageControl;
class TMenuItem;

// A collection that tells its control when an item changes.
class TControlCollection : public TCollection {
    KOVI_CLASS(TControlCollection, TCollection)

public:
    TControlCollection(const TClass* itemClass, TPersistent* owner, std::function<void()> changed)
        : TCollection(itemClass, owner), changed_(std::move(changed)) {}

protected:
    void Update(TCollectionItem*) override {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

// ---------------------------------------------------------------------------------------------
// Page control

class TTabSheet : public TWinControl {
    KOVI_CLASS(TTabSheet, TWinControl)

public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Joins the page control's pages (at the end) and takes its page area.
    void SetPageControl(TPageControl* pageControl);
    // The position among all pages; -1 outside a page control.
    int PageIndex() const;
    void SetPageIndex(int index);
    // The position among the tabs that show; -1 when the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

    static void DescribeClass(TClassBuilder<TTabSheet>& c);

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

using TDrawTabEvent = TEvent<void(TObject* Control, int TabIndex, TRect Rect, bool Active)>;
template <> struct TEventTypeName<void(TObject*, int, TRect, bool)> {
    static constexpr const char* Value = "TDrawTabEvent";
};
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TCustomControl {
    KOVI_CLASS(TPageControl, TCustomControl)

public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    TTabSheet* ActivePage() const { return activePage_; }
    // Shows the page (one of ours, or null), hiding the others; no events.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    void SetActivePageIndex(int index);
    // The active page's position among the tabs that show.
    int TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }
    void SetTabIndex(int index);
    // The page whose tab shows at a tab index, or null.
    TTabSheet* PageOfTab(int tabIndex) const;
    int VisibleTabCount() const;
    // The next page with a visible tab after (before) Current, wrapping round.
    TTabSheet* FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const;
    // As the user's Ctrl+Tab: runs OnChanging and OnChange.
    void SelectNextPage(bool forward);

    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) {
        ownerDraw_ = v;
        Invalidate();
    }
    int TabHeight() const { return strip_.TabHeight; }
    void SetTabHeight(int v);
    int TabWidth() const { return strip_.TabWidth; }
    void SetTabWidth(int v) {
        strip_.TabWidth = std::max(0, v);
        Invalidate();
    }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) {
        images_ = images;
        Invalidate();
    }

    // The rectangles of the visible tabs, in tab order.
    std::vector<TRect> TabRects();
    // The area the pages take: below the tabs, inside the frame.
    TRect DisplayRect() const;
    TRect ClientRect() const override { return DisplayRect(); }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

    static void DescribeClass(TClassBuilder<TPageControl>& c);

protected:
    // Draws one tab when OwnerDraw: OnDrawTab, if assigned, on the canvas the control paints on.
    virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
    virtual bool CanChange();
    virtual void Change() { OnChange(this); }
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word& key, TShiftState shift) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PageTabChanged(TTabSheet* page);
    // The user's choice of page: OnChanging may refuse it.
    void ChangeActivePage(TTabSheet* page);
    std::vector<String> TabCaptions() const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    TTabStrip strip_;
    bool ownerDraw_ = false;
    TImageList* images_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Status bar

KOVI_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
KOVI_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel : public TCollectionItem {
    KOVI_CLASS(TStatusPanel, TCollectionItem)

public:
    explicit TStatusPanel(TCollection* collection = nullptr) : TCollectionItem(collection) {}

    const String& Text() const { return text_; }
    void SetText(const String& v) {
        text_ = v;
        Changed(false);
    }
    int Width() const { return width_; }
    void SetWidth(int v) {
        width_ = std::max(0, v);
        Changed(true);
    }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed(false);
    }
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle v) {
        style_ = v;
        Changed(false);
    }
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel v) {
        bevel_ = v;
        Changed(false);
    }
    String DisplayName() const override { return text_.empty() ? inherited::DisplayName() : text_; }

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TStatusPanel>& c);

private:
    String text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusBar;
using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, TRect Rect)>;
template <> struct TEventTypeName<void(TStatusBar*, TStatusPanel*, TRect)> {
    static constexpr const char* Value = "TDrawPanelEvent";
};

class TStatusBar : public TCustomControl {
    KOVI_CLASS(TStatusBar, TCustomControl)

public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TCollection* Panels() const { return panels_.get(); }
    void SetPanels(TCollection* panels) { panels_->Assign(panels); }
    TStatusPanel* Panel(int index) const { return panels_->ItemAs<TStatusPanel>(index); }
    TStatusPanel* AddPanel() { return panels_->AddItem<TStatusPanel>(); }
    // One panel across the bar showing SimpleText, instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v) {
        simplePanel_ = v;
        Invalidate();
    }
    const String& SimpleText() const { return simpleText_; }
    void SetSimpleText(const String& v) {
        simpleText_ = v;
        Invalidate();
    }
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v) {
        sizeGrip_ = v;
        Invalidate();
    }
    // Where each panel shows; the last one reaches the right edge.
    std::vector<TRect> PanelRects() const;

    TDrawPanelEvent OnDrawPanel;

    static void DescribeClass(TClassBuilder<TStatusBar>& c);

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);

private:
    std::unique_ptr<TControlCollection> panels_;
    bool simplePanel_ = false;
    String simpleText_;
    bool sizeGrip_ = true;
};

// ---------------------------------------------------------------------------------------------
// Tool bar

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

// ---------------------------------------------------------------------------------------------
// Date-time picker, up-down, progress bar

KOVI_ENUM(TDateTimeKind, dtkDate, dtkTime)
KOVI_ENUM(TDTDateFormat, dfShort, dfLong)

class TDateTimePicker : public TWinControl {
    KOVI_CLASS(TDateTimePicker, TWinControl)

public:
    explicit TDateTimePicker(TComponent* owner);

    TDateTime DateTime() const { return dateTime_; }
    // Kept inside MinDate and MaxDate (when set); raises OnChange when it changes.
    void SetDateTime(TDateTime v);
    TDateTime Date() const { return DateOf(dateTime_); }
    void SetDate(TDateTime v) { SetDateTime(DateOf(v) + TimeOf(dateTime_)); }
    TDateTime Time() const { return TimeOf(dateTime_); }
    void SetTime(TDateTime v) { SetDateTime(DateOf(dateTime_) + TimeOf(v)); }
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind v);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat v);
    // 0: no limit.
    TDateTime MinDate() const { return minDate_; }
    void SetMinDate(TDateTime v);
    TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(TDateTime v);
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool v) { showCheckbox_ = v; }
    // With ShowCheckbox: whether a date is chosen at all.
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }

    TNotifyEvent OnChange;

    static void DescribeClass(TClassBuilder<TDateTimePicker>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    virtual void Change() { OnChange(this); }

private:
    QDateTimeEdit* Editor() const;
    void ShowValue();
    TDateTime Clamped(TDateTime v) const;

    TDateTime dateTime_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    TDateTime minDate_ = 0;
    TDateTime maxDate_ = 0;
    bool showCheckbox_ = false;
    bool checked_ = true;
};

KOVI_ENUM(TUDBtnType, btNext, btPrev)
KOVI_ENUM(TUDOrientation, udVertical, udHorizontal)
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
template <> struct TEventTypeName<void(TObject*, TUDBtnType)> {
    static constexpr const char* Value = "TUDClickEvent";
};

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

class TProgressBar : public TWinControl {
    KOVI_CLASS(TProgressBar, TWinControl)

public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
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
    void StepIt() { SetPosition(position_ + step_); }
    void StepBy(int delta) { SetPosition(position_ + delta); }

    static void DescribeClass(TClassBuilder<TProgressBar>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;

private:
    void ShowProgress();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};

} // namespace platform
