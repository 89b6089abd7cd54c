// The page control: tab sheets under a row of tabs painted through the canvas, so its owner
// drawing is the same on the screen and in tests.
#pragma once

#include "platform/ui/Bitmap.h"
#include "platform/ui/Tabs.h"

#include <vector>

namespace platform {

class TPageControl;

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

using TDrawTabEvent =
    TEvent<void(TObject* Control, int TabIndex, TRect Rect, bool Active), "TDrawTabEvent">;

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

} // namespace platform
