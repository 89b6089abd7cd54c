/*
 * Keeps tab sheets in an ordered list and shows the active one below a row of painted tabs. A
 * sheet joins through SetPageControl, which calls InsertPage, and leaves through RemovePage; its
 * back pointer and its entry in the list have to change together. Page indexes count all sheets,
 * tab indexes only those whose tab shows, and painting, hit testing and captions all use the
 * latter. Mouse and Ctrl+Tab go through ChangeActivePage, which raises OnChanging and OnChange,
 * whereas SetActivePage raises only the sheets' OnShow and OnHide.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/ExtCtrls.h"

#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TTabSheet);
KOVI_REGISTER_CLASS(TPageControl);

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // Hidden until a page control makes it the active page.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet() {
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTabSheet::DescribeClass(TClassBuilder<TTabSheet>& c) {
    c.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
    c.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
    c.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
    c.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    c.Property("OnHide", &TTabSheet::OnHide);
    c.Property("OnShow", &TTabSheet::OnShow);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_)
        return;
    // The old control lets go first, while the sheet still has its old parent; the new parent is
    // set before InsertPage, which may show the sheet at once. With null the sheet ends up without
    // page control and parent.
    if (pageControl_)
        pageControl_->RemovePage(this);
    SetParent(pageControl);
    if (pageControl)
        pageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    // The index applies to the list without this sheet: in A, B, C, moving A to 1 leaves B, C and
    // then gives B, A, C. Clamping sends too large an index to the end. The active page is held by
    // pointer, so it stays the same.
    std::erase(pages, this);
    index = std::clamp(index, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + index, this);
    pageControl_->Invalidate();
}

int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_)
        return -1;
    // Counts the showing tabs before this one: with A, a hidden B and C, the tab index of C is 1
    // while its page index is 2.
    int index = 0;
    for (const TTabSheet* page : pageControl_->pages_) {
        if (page == this)
            return index;
        if (page->tabVisible_)
            ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_)
        return;
    // Stored before the call, since PageTabChanged reads it to decide whether the active page must
    // give way.
    tabVisible_ = v;
    if (pageControl_)
        pageControl_->PageTabChanged(this);
}

void TTabSheet::TextChanged() {
    inherited::TextChanged();
    // The caption is painted by the page control, not by the sheet, so it is the page control that
    // needs repainting.
    if (pageControl_)
        pageControl_->Invalidate();
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    // Sheets that outlive the control must forget it, or their destructors would call RemovePage
    // on a destroyed object.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
}

void TPageControl::DescribeClass(TClassBuilder<TPageControl>& c) {
    c.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    c.Property("OwnerDraw", &TPageControl::OwnerDraw, &TPageControl::SetOwnerDraw).Default(false);
    c.Property("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight).Default(20);
    c.Property("TabIndex", &TPageControl::TabIndex, &TPageControl::SetTabIndex);
    c.Property("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth).Default(0);
    c.Property("OnChange", &TPageControl::OnChange);
    c.Property("OnChanging", &TPageControl::OnChanging);
    c.Property("OnDrawTab", &TPageControl::OnDrawTab);
}

void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    // Must precede SetActivePage, which turns away sheets that belong to another control. The
    // first sheet becomes active even when its tab is hidden.
    page->pageControl_ = this;
    page->SetAlign(alClient);
    if (!activePage_)
        SetActivePage(page);
    else
        page->SetVisible(false);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
    // Found before the erase, because the search starts from the leaving page's position. In A, B,
    // C with C active it wraps round to A; if no other tab shows, it can come back to the page
    // itself, which becomes null below.
    TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : activePage_;
    std::erase(pages_, page);
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Cleared first, so that SetActivePage sees no old page and neither hides the leaving
        // sheet nor raises its OnHide; the sheet may be in its destructor.
        activePage_ = nullptr;
        SetActivePage(next == page ? nullptr : next);
    }
    Invalidate();
}

void TPageControl::PageTabChanged(TTabSheet* page) {
    // Hiding the active page's tab moves on to the next showing tab, or to no page if there is
    // none. Showing a tab does not activate its page.
    if (page == activePage_ && !page->TabVisible()) {
        TTabSheet* next = FindNextPage(page, true, true);
        SetActivePage(next == page ? nullptr : next);
    }
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this)
        return;
    if (page == activePage_)
        return;
    TTabSheet* old = activePage_;
    // Changed before the events, so that OnShow and OnHide handlers already see the new active
    // page. The new sheet is shown before the old one is hidden.
    activePage_ = page;
    if (page) {
        page->SetVisible(true);
        page->BringToFront();
        page->OnShow(page);
    }
    if (old) {
        old->SetVisible(false);
        old->OnHide(old);
    }
    Invalidate();
}

void TPageControl::SetActivePageIndex(int index) {
    // An index out of range leaves no page active, unlike SetTabIndex, which ignores an index
    // without a tab.
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
    if (tabIndex < 0)
        return nullptr;
    for (TTabSheet* page : pages_)
        if (page->TabVisible() && tabIndex-- == 0)
            return page;
    return nullptr;
}

void TPageControl::SetTabIndex(int index) {
    if (TTabSheet* page = PageOfTab(index))
        SetActivePage(page);
}

int TPageControl::VisibleTabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(),
                                          [](const TTabSheet* p) { return p->TabVisible(); }));
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward,
                                      bool checkTabVisible) const {
    if (pages_.empty())
        return nullptr;
    const auto n = static_cast<int>(pages_.size());
    int start = static_cast<int>(std::find(pages_.begin(), pages_.end(), current) - pages_.begin());
    // For a null or foreign current page, the first step then lands on the first page going
    // forward or on the last going back.
    if (start == n)
        start = forward ? n - 1 : 0;
    // Step n comes back to the start, so the current page itself is returned when it is the only
    // candidate.
    for (int step = 1; step <= n; ++step) {
        // The second modulo handles negative values: going back from 0 among 3 pages, -1 % 3 is
        // -1, and adding 3 gives 2.
        const int i = ((forward ? start + step : start - step) % n + n) % n;
        TTabSheet* page = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || page->TabVisible())
            return page;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool forward) {
    TTabSheet* next = FindNextPage(activePage_, forward, true);
    if (next)
        ChangeActivePage(next);
}

bool TPageControl::CanChange() {
    // Stays true unless an OnChanging handler clears it.
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TPageControl::ChangeActivePage(TTabSheet* page) {
    // CanChange is asked last, so a click beside the tabs or on the active one does not raise
    // OnChanging.
    if (!page || page == activePage_ || !CanChange())
        return;
    SetActivePage(page);
    Change();
}

void TPageControl::SetTabHeight(int v) {
    strip_.TabHeight = std::max(1, v);
    // The page area starts below the tabs, so a new height moves the pages as well; SetTabWidth
    // only repaints.
    Realign();
    Invalidate();
}

std::vector<String> TPageControl::TabCaptions() const {
    std::vector<String> captions;
    for (const TTabSheet* page : pages_)
        if (page->TabVisible())
            captions.push_back(page->Caption());
    return captions;
}

std::vector<TRect> TPageControl::TabRects() {
    return strip_.LayOut(CurrentCanvas(), TabCaptions());
}

TRect TPageControl::DisplayRect() const {
    // With a tab height of 20, a control of 289 by 193 gives 2, 22, 287, 191. The two maximums
    // keep a very small control from yielding a negative width or height.
    TRect r = Rect(0, strip_.TabHeight, Width(), Height()).Inflate(-2, -2);
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    return r;
}

void TPageControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    if (OnDrawTab)
        OnDrawTab(this, tabIndex, rect, active);
    else
        Canvas().FillRect(rect);
}

void TPageControl::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    TRect frame = Rect(0, strip_.TabHeight, Width(), Height());
    Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);
    const std::vector<TRect> tabs = TabRects();
    const int active = TabIndex();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const int index = static_cast<int>(i);
        TCanvasStateGuard state(canvas);
        if (ownerDraw_) {
            DrawTab(index, tabs[i], index == active);
        } else {
            TTabStrip::PaintTab(canvas, tabs[i], PageOfTab(index)->Caption(), index == active,
                                Color());
        }
    }
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    // A position without a tab gives a null page, which ChangeActivePage ignores.
    if (button == mbLeft)
        ChangeActivePage(PageOfTab(TTabStrip::TabAt(TabRects(), {x, y})));
}

bool TPageControl::WantsKey(Word key, TShiftState shift) const {
    // Has to accept the same keys that KeyDown handles. Shift is not tested, so Ctrl+Shift+Tab is
    // included.
    return (key == VK_TAB && shift.Contains(ssCtrl)) || inherited::WantsKey(key, shift);
}

void TPageControl::KeyDown(Word& key, TShiftState shift) {
    inherited::KeyDown(key, shift);
    // Tested after the inherited call, which takes the key by reference and may have cleared it.
    // Zeroing it here marks the key as used.
    if (key == VK_TAB && shift.Contains(ssCtrl)) {
        SelectNextPage(!shift.Contains(ssShift));
        key = 0;
    }
}

} // namespace platform
