/*
 * Implements the page control, status bar, tool bar, date picker, up-down and progress bar
 * controls. The page control, status bar, tool bar, tool buttons and up-down paint themselves on a
 * canvas, while the date picker and progress bar hold their value here and mirror it into a Qt
 * widget. Pages and tool buttons sit in a list kept by their container, and both sides must stay
 * in step: pages join and leave through InsertPage and RemovePage, buttons through SetParent. Menu
 * items and associated controls are held as plain pointers that a free notification clears.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtText.h"

#include <QDateTimeEdit>
#include <QProgressBar>
#include <algorithm>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TTabSheet);
KOVI_REGISTER_CLASS(TPageControl);
KOVI_REGISTER_CLASS(TStatusPanel);
KOVI_REGISTER_CLASS(TStatusBar);
KOVI_REGISTER_CLASS(TToolButton);
KOVI_REGISTER_CLASS(TToolBar);
KOVI_REGISTER_CLASS(TDateTimePicker);
KOVI_REGISTER_CLASS(TUpDown);
KOVI_REGISTER_CLASS(TProgressBar);

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // A sheet starts hidden because only the active page may show; SetActivePage makes it visible
    // when its turn comes.
    SetVisible(false);
    SetAlign(alClient);
}

// Leaving through RemovePage lets the page control choose another active page and keeps a dangling
// pointer out of its page list.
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

// The order matters. RemovePage first clears the link to the old control, then SetParent moves the
// sheet, and only then may InsertPage show it and bring it to the front among its new siblings. A
// null page control leaves the sheet detached, with no parent.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_)
        return;
    if (pageControl_)
        pageControl_->RemovePage(this);
    SetParent(pageControl);
    if (pageControl)
        pageControl->InsertPage(this);
}

// Position among all pages, counting those whose tab is hidden, unlike TabIndex. A sheet without a
// page control gives -1.
int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Moves the sheet within the page order without changing which page is active. The index is
// clamped after the sheet is taken out, so it means the final position: with pages A, B, C, moving
// A to 5 leaves two pages, clamps to 2 and gives B, C, A.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_)
        return;
    auto& pages = pageControl_->pages_;
    std::erase(pages, this);
    index = std::clamp(index, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + index, this);
    pageControl_->Invalidate();
}

// Position among the visible tabs only, found by counting the visible pages ahead of this one.
// With A, B, C and B hidden, C has page index 2 but tab index 1. A hidden tab or a detached sheet
// gives -1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_)
        return -1;
    int index = 0;
    for (const TTabSheet* page : pageControl_->pages_) {
        if (page == this)
            return index;
        if (page->tabVisible_)
            ++index;
    }
    return -1;
}

// The page control has to hear of this, since hiding the tab of the active page makes it move on
// to another page.
void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_)
        return;
    tabVisible_ = v;
    if (pageControl_)
        pageControl_->PageTabChanged(this);
}

void TTabSheet::TextChanged() {
    inherited::TextChanged();
    if (pageControl_)
        pageControl_->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

// Pages may be destroyed after the control. Clearing their back pointers keeps ~TTabSheet from
// calling RemovePage on a control that is gone.
TPageControl::~TPageControl() {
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

// The page must not belong to another page control any more, because nothing here unlinks it. The
// first page to arrive while none is active becomes the active one; later pages are hidden so that
// two pages do not show at once.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    page->SetAlign(alClient);
    if (!activePage_)
        SetActivePage(page);
    else
        page->SetVisible(false);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
    // The successor must be found before the page is erased, since FindNextPage starts from its
    // position. With A, B, C, removing B activates C, and removing C wraps round to A. The search
    // comes back to the page itself when no other tab is visible, which is treated below as no
    // successor.
    TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : activePage_;
    std::erase(pages_, page);
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Clearing activePage_ first makes SetActivePage see no old page, so the departing sheet
        // is neither hidden nor sent OnHide.
        activePage_ = nullptr;
        SetActivePage(next == page ? nullptr : next);
    }
    Invalidate();
}

// Called after the sheet has stored its new TabVisible. If the active page just lost its tab, the
// next page with a visible tab takes over, or none if there is no such page. Showing a tab only
// needs a repaint.
void TPageControl::PageTabChanged(TTabSheet* page) {
    if (page == activePage_ && !page->TabVisible()) {
        TTabSheet* next = FindNextPage(page, true, true);
        SetActivePage(next == page ? nullptr : next);
    }
    Invalidate();
}

// Switches pages without asking OnChanging or calling Change; ChangeActivePage adds those for user
// actions. A page of another control is ignored, and null leaves no page active. A page with a
// hidden tab is accepted.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this)
        return;
    if (page == activePage_)
        return;
    TTabSheet* old = activePage_;
    // Stored before any handler runs, so OnShow and OnHide already see the new active page. The
    // new page is shown before the old one is hidden, so the area is not left without a page in
    // between.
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

// An index out of range clears the active page, whereas SetTabIndex ignores an index that matches
// no tab.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

// The inverse of TTabSheet::TabIndex. The && makes the countdown run only on visible tabs: for tab
// 1 of A, B, C with B hidden, A lowers the count to 0, B is skipped and C is returned. Negative or
// too large indexes give null.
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

// Walks round the pages in a circle, starting beside the current one and ending with the current
// one itself, so it can return the page it was given. Null means there are no pages, or no visible
// tab when checkTabVisible is set.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward,
                                      bool checkTabVisible) const {
    if (pages_.empty())
        return nullptr;
    const auto n = static_cast<int>(pages_.size());
    int start = static_cast<int>(std::find(pages_.begin(), pages_.end(), current) - pages_.begin());
    // A current page that is null or not in the list starts at the far end, so that the first step
    // lands on the first page going forward and on the last page going backward.
    if (start == n)
        start = forward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the second + n and % n.
        // Going backward from 0 with three pages: -1 % 3 is -1, plus 3 is 2, so the last page
        // comes next.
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

// Without a handler the change is allowed; a handler refuses it by setting the flag, which it gets
// by reference, to false.
bool TPageControl::CanChange() {
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

// The path for mouse and keyboard. Null and the page already active are dropped before CanChange,
// so OnChanging is not raised for a click that would change nothing.
void TPageControl::ChangeActivePage(TTabSheet* page) {
    if (!page || page == activePage_ || !CanChange())
        return;
    SetActivePage(page);
    Change();
}

void TPageControl::SetTabHeight(int v) {
    // A height below 1 is raised to 1. The page area starts below the strip, so the children need
    // realigning as well as a repaint.
    strip_.TabHeight = std::max(1, v);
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

// Paint and MouseDown both take their rectangles from here, so a click is tested against the same
// layout that is drawn. The order is that of the visible tabs, so an index into the result is a
// tab index, not a page index.
std::vector<TRect> TPageControl::TabRects() {
    return strip_.LayOut(CurrentCanvas(), TabCaptions());
}

// The area inside the frame below the tabs. At 289 by 193 with a tab height of 20 it is (2, 22,
// 287, 191). When the control is too small the right and bottom edges are held at the left and
// top, giving an empty rectangle instead of an inverted one.
TRect TPageControl::DisplayRect() const {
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
        // Whatever a tab, or an OnDrawTab handler, does to the canvas state is undone before the
        // next tab is drawn.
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
    // A click on no tab ends harmlessly as long as TabAt reports it with a negative index:
    // PageOfTab turns that into null, which ChangeActivePage ignores.
    if (button == mbLeft)
        ChangeActivePage(PageOfTab(TTabStrip::TabAt(TabRects(), {x, y})));
}

// Tab normally moves the focus, so the control has to claim Ctrl+Tab here for KeyDown to receive
// it.
bool TPageControl::WantsKey(Word key, TShiftState shift) const {
    return (key == VK_TAB && shift.Contains(ssCtrl)) || inherited::WantsKey(key, shift);
}

void TPageControl::KeyDown(Word& key, TShiftState shift) {
    inherited::KeyDown(key, shift);
    // The key is tested after the inherited call, so a handler that sets it to 0 there prevents
    // the page switch. Setting it to 0 below marks it as used. Shift reverses the direction.
    if (key == VK_TAB && shift.Contains(ssCtrl)) {
        SelectNextPage(!shift.Contains(ssShift));
        key = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Status bar

void TStatusPanel::DescribeClass(TClassBuilder<TStatusPanel>& c) {
    c.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
        .Default(taLeftJustify);
    c.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
    c.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    c.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    c.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

// Copies the fields directly so that Changed is called once, after all of them are in place. Any
// other source, null included, is left to the inherited method.
void TStatusPanel::Assign(const TPersistent* source) {
    if (const auto* panel = dynamic_cast<const TStatusPanel*>(source)) {
        text_ = panel->text_;
        width_ = panel->width_;
        alignment_ = panel->alignment_;
        style_ = panel->style_;
        bevel_ = panel->bevel_;
        Changed(true);
        return;
    }
    inherited::Assign(source);
}

// The collection gets a callback that repaints the bar. The callback holds a plain this, so the
// collection must not outlive the bar.
TStatusBar::TStatusBar(TComponent* owner)
    : TCustomControl(owner), panels_(MakeObject<TControlCollection>(
                                 TStatusPanel::StaticClass(), this, [this] { Invalidate(); })) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::DescribeClass(TClassBuilder<TStatusBar>& c) {
    c.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    c.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    c.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    c.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    c.Property("OnDrawPanel", &TStatusBar::OnDrawPanel);
}

// Lays the panels out from left to right with a gap of 2 pixels; the last one runs to the bar's
// edge whatever its own Width. Three panels of 50 in a bar 200 wide span 0 to 48, 50 to 98 and 100
// to 198. The inner max keeps a panel narrower than 2 from getting an inverted rectangle.
std::vector<TRect> TStatusBar::PanelRects() const {
    std::vector<TRect> rects;
    int x = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        const bool last = i == panels_->Count() - 1;
        const int right = last ? std::max(x, Width()) : x + Panel(i)->Width();
        rects.push_back(Rect(x, 2, std::max(x, right - 2), Height()));
        x = right;
    }
    return rects;
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
}

void TStatusBar::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    // Takes the rectangle by value, so the inset of 2 pixels stays local. The clear brush lets the
    // background show behind the text, and the guard restores the brush afterwards.
    const auto text = [&](const String& s, TRect r, TAlignment alignment) {
        TCanvasStateGuard state(canvas);
        canvas.Brush().SetStyle(bsClear);
        r = r.Inflate(-2, 0);
        unsigned flags = DT_SINGLELINE | DT_VCENTER;
        if (alignment == taCenter)
            flags |= DT_CENTER;
        else if (alignment == taRightJustify)
            flags |= DT_RIGHT;
        canvas.DrawText(s, r, flags);
    };
    // In simple mode the one text takes the whole bar, and the panels are neither measured nor
    // drawn.
    if (simplePanel_) {
        text(simpleText_, Rect(0, 2, Width(), Height()), taLeftJustify);
        return;
    }
    const std::vector<TRect> rects = PanelRects();
    for (int i = 0; i < panels_->Count(); ++i) {
        TStatusPanel* panel = Panel(i);
        TRect r = rects[static_cast<std::size_t>(i)];
        if (panel->Bevel() == pbLowered)
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        else if (panel->Bevel() == pbRaised)
            Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        if (panel->Style() == psOwnerDraw) {
            TCanvasStateGuard state(canvas);
            DrawPanel(panel, r);
        } else {
            text(panel->Text(), r, panel->Alignment());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
}

// Both links are undone here: the tool bar drops the button from its list, and the menu item no
// longer has it to notify.
TToolButton::~TToolButton() {
    if (TToolBar* bar = ToolBar())
        bar->ButtonRemoved(this);
    if (menuItem_)
        menuItem_->RemoveFreeNotification(this);
}

void TToolButton::DescribeClass(TClassBuilder<TToolButton>& c) {
    c.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    c.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    c.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    c.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    c.Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
    c.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    c.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
}

TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

// ToolBar() is derived from Parent(), so the old bar must be told before the inherited call and
// the new one after it. Whether the button joins is also worked out beforehand; setting the same
// parent again therefore does not add it to the list twice.
void TToolButton::SetParent(TWinControl* parent) {
    if (TToolBar* bar = ToolBar(); bar && bar != parent)
        bar->ButtonRemoved(this);
    const bool joins = parent && parent != Parent();
    inherited::SetParent(parent);
    if (TToolBar* bar = ToolBar(); bar && joins)
        bar->ButtonAdded(this);
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    const bool wasSeparator = IsSeparator();
    style_ = v;
    // A tool bar keeps a separator's own width when it arranges, so the width is set once on the
    // change into a separator. A width assigned later survives further style changes between
    // separator kinds.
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

// The group is the unbroken run of grouped check buttons around this one, itself included;
// anything else between two buttons splits them. With A, B, a separator and C, where A, B and C
// are grouped check buttons, A's group is A and B. The result is empty if this button is not in a
// group.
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

// Only check buttons can be down; for other styles the request turns into up. Pressing one button
// of a group releases the others.
void TToolButton::SetDown(bool v) {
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
                // The field is cleared directly because SetDown(false) on the other button would
                // refuse when its group must keep one button down.
                other->down_ = false;
                other->Invalidate();
            }
    Invalidate();
}

// Caption, hint, enabled state and image index are copied at this moment. Passing null drops the
// link but leaves the copied values on the button. The free notification is what lets Notification
// clear the pointer when the item is destroyed.
void TToolButton::SetMenuItem(TMenuItem* item) {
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

void TToolButton::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == opRemove && component == menuItem_)
        menuItem_ = nullptr;
}

// The down state changes first, so the menu item's and the button's own handlers see the new
// value. Clicking the down button of a group that must keep one down leaves it down, yet the
// handlers still run.
void TToolButton::Click() {
    if (style_ == tbsCheck)
        SetDown(!down_);
    if (menuItem_)
        menuItem_->Click();
    inherited::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button == mbLeft && !IsSeparator()) {
        pressed_ = true;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Cleared before the inherited call, so code run from there finds the button released.
    pressed_ = false;
    Invalidate();
    inherited::MouseUp(button, shift, x, y);
}

// The caption affects the button's width only while the bar shows captions; otherwise a repaint is
// enough.
void TToolButton::TextChanged() {
    Invalidate();
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions())
        bar->ArrangeButtons();
}

void TToolButton::VisibleChanged() {
    inherited::VisibleChanged();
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
        // The groove is a dark line with a light one right beside it: at a width of 8 they fall on
        // x = 3 and x = 4.
        const int x = Width() / 2 - 1;
        canvas.Pen().SetColor(clBtnShadow);
        canvas.MoveTo(x, 1);
        canvas.LineTo(x, Height() - 1);
        canvas.Pen().SetColor(clBtnHighlight);
        canvas.MoveTo(x + 1, 1);
        canvas.LineTo(x + 1, Height() - 1);
        return;
    }
    const bool sunk = down_ || pressed_;
    if (sunk)
        Frame3D(canvas, face, clBtnShadow, clBtnHighlight, 1);
    else if (!bar || !bar->Flat())
        Frame3D(canvas, face, clBtnHighlight, clBtnShadow, 1);
    const TImageList* images = bar ? bar->Images() : nullptr;
    const bool showCaption = bar && bar->ShowCaptions() && !Caption().empty();
    int imageBottom = face.Top;
    if (images && imageIndex_ >= 0 && imageIndex_ < images->Count()) {
        // A sunk button shifts its image by one pixel right and down. With a caption the image
        // sits near the top and the text gets the space below it: an image 16 high starts at 3, so
        // the caption area starts at 19.
        const int x = (Width() - images->Width()) / 2 + (sunk ? 1 : 0);
        const int y = (showCaption ? 3 : (Height() - images->Height()) / 2) + (sunk ? 1 : 0);
        images->Draw(canvas, x, y, imageIndex_, IsEnabled());
        imageBottom = y + images->Height();
    }
    if (showCaption) {
        TCanvasStateGuard state(canvas);
        canvas.Brush().SetStyle(bsClear);
        if (!IsEnabled())
            canvas.Font().SetColor(clGrayText);
        TRect text = Rect(face.Left, imageBottom, face.Right, face.Bottom);
        canvas.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// ---------------------------------------------------------------------------------------------
// TToolBar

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

// The comparison is strict, so a button with the same Left as an existing one goes after it. With
// buttons at 0, 23 and 46, one arriving at 30 becomes the third. ArrangeButtons then overwrites
// Left with the real position.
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

// Places the visible buttons in list order, starting a new row when one does not fit or when a
// button has Wrap set. With a client width of 150, no indent and buttons 23 wide, six fill up to
// 138 and the seventh would reach 161, so it goes to the next row.
void TToolBar::ArrangeButtons() {
    // Moving the buttons can lead back here; a nested call returns at once instead of restarting
    // the layout halfway through.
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
        if (!button->Visible())
            continue;
        // Separators keep their own width. Other buttons get the common width, widened when
        // captions show to fit the text plus 8 pixels.
        int width = button->IsSeparator() ? button->Width() : buttonWidth_;
        if (showCaptions_ && !button->IsSeparator())
            width = std::max(width, CurrentCanvas().TextWidth(button->Caption()) + 8);
        // The test on x keeps a button wider than the bar on the row it starts, so no empty row
        // appears before it. A separator does not start a new row even when it crosses the edge.
        if (wrapable_ && x > indent_ && x + width > right && !button->IsSeparator())
            newRow();
        button->SetBounds(x, y, width, buttonHeight_);
        x += width;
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
    // Rows are broken by width alone, so a change of height needs no new layout.
    if (oldWidth != Width())
        ArrangeButtons();
}

void TToolBar::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
}

// ---------------------------------------------------------------------------------------------
// TDateTimePicker

namespace {

QDateTime ToQDateTime(TDateTime value) {
    Word y, m, d, h, mi, s, ms;
    DecodeDateTime(value, y, m, d, h, mi, s, ms);
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

TDateTime FromQDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return EncodeDateTime(static_cast<Word>(date.year()), static_cast<Word>(date.month()),
                          static_cast<Word>(date.day()), static_cast<Word>(time.hour()),
                          static_cast<Word>(time.minute()), static_cast<Word>(time.second()),
                          static_cast<Word>(time.msec()));
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner), dateTime_(Now()) {
    SetBounds(0, 0, 186, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

void TDateTimePicker::DescribeClass(TClassBuilder<TDateTimePicker>& c) {
    c.Property("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true);
    c.Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate).TypeName("TDate");
    c.Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat)
        .Default(dfShort);
    c.Property("DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime)
        .TypeName("TDateTime");
    c.Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
    c.Property("MaxDate", &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate)
        .TypeName("TDate");
    c.Property("MinDate", &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate)
        .TypeName("TDate");
    c.Property("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox)
        .Default(false);
    c.Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime).TypeName("TTime");
    c.Property("OnChange", &TDateTimePicker::OnChange);
}

QWidget* TDateTimePicker::CreateWidget() {
    auto* editor = new QDateTimeEdit;
    QObject::connect(editor, &QDateTimeEdit::dateTimeChanged, editor,
                     [this](const QDateTime& value) {
                         // TSyncGuard marks changes the program itself makes to the editor.
                         // Without this test, ShowValue would set the editor and the signal would
                         // come back as if the user had edited it.
                         if (WidgetSyncing())
                             return;
                         // Exceptions must not pass through Qt's signal delivery, so they are
                         // caught here and reported as errors of a user action.
                         try {
                             // The widget changes only the part it shows.
                             const TDateTime shown = FromQDateTime(value);
                             SetDateTime(kind_ == dtkDate ? DateOf(shown) + TimeOf(dateTime_)
                                                          : DateOf(dateTime_) + TimeOf(shown));
                         } catch (...) {
                             HandleUserActionException(this);
                         }
                     });
    return editor;
}

// Null until the widget exists; callers other than SyncWidget check for that. The cast relies on
// CreateWidget making a QDateTimeEdit.
QDateTimeEdit* TDateTimePicker::Editor() const {
    return static_cast<QDateTimeEdit*>(Widget());
}

// Once the widget exists, the setters call this under a TSyncGuard, because changing the range can
// make the editor alter its value and signal it.
void TDateTimePicker::SyncWidget() {
    inherited::SyncWidget();
    QDateTimeEdit* editor = Editor();
    editor->setCalendarPopup(kind_ == dtkDate);
    // Quoted parts of the long format are literal text, and M and d carry no leading zero, so 5
    // March 2024 reads 2024年3月5日.
    editor->setDisplayFormat(kind_ == dtkTime        ? "HH:mm:ss"
                             : dateFormat_ == dfLong ? QString::fromUtf8("yyyy'年'M'月'd'日'")
                                                     : "yyyy-MM-dd");
    // A limit of 0 means none, and the editor goes back to 14 September 1752, its own default
    // minimum.
    editor->setMinimumDateTime(minDate_ > 0 ? ToQDateTime(DateOf(minDate_))
                                            : QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
    // The fraction 0.99999 of a day is 23:59:59, so the whole last day can be chosen.
    editor->setMaximumDateTime(maxDate_ > 0 ? ToQDateTime(DateOf(maxDate_) + TimeOf(0.99999))
                                            : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // The value goes in last, so that the editor checks it against the new limits and not the old
    // ones.
    ShowValue();
}

void TDateTimePicker::ShowValue() {
    if (QDateTimeEdit* editor = Editor()) {
        TSyncGuard guard(*this);
        editor->setDateTime(ToQDateTime(dateTime_));
    }
}

// Moves only the date into the limits and keeps the time of day: with a minimum of 10 March, 8
// March 09:00 becomes 10 March 09:00. The maximum is compared by date, so any time on the last day
// passes.
TDateTime TDateTimePicker::Clamped(TDateTime v) const {
    if (minDate_ > 0 && v < DateOf(minDate_))
        v = DateOf(minDate_) + TimeOf(v);
    if (maxDate_ > 0 && DateOf(v) > DateOf(maxDate_))
        v = DateOf(maxDate_) + TimeOf(v);
    return v;
}

// User edits and program code both end here, so Change is called for either, but not when the
// clamped value equals the current one.
void TDateTimePicker::SetDateTime(TDateTime v) {
    v = Clamped(v);
    if (v == dateTime_)
        return;
    dateTime_ = v;
    ShowValue();
    Change();
}

void TDateTimePicker::SetKind(TDateTimeKind v) {
    kind_ = v;
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetDateFormat(TDTDateFormat v) {
    dateFormat_ = v;
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetMinDate(TDateTime v) {
    // Checked before anything is stored, so a refused limit leaves the old one in force. A limit
    // of 0 on either side switches the check off.
    if (v > 0 && maxDate_ > 0 && v > maxDate_)
        throw EInvalidOperation("The minimum date is after the maximum date");
    minDate_ = v;
    // Setting the current value again pulls it inside the new limit and calls Change if that moved
    // it.
    SetDateTime(dateTime_);
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetMaxDate(TDateTime v) {
    if (v > 0 && minDate_ > 0 && v < minDate_)
        throw EInvalidOperation("The maximum date is before the minimum date");
    maxDate_ = v;
    SetDateTime(dateTime_);
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

// ---------------------------------------------------------------------------------------------
// TUpDown

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 17, 21);
}

void TUpDown::DescribeClass(TClassBuilder<TUpDown>& c) {
    c.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    c.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    c.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    c.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    c.Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
    c.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    c.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    c.Property("OnChanging", &TUpDown::OnChanging);
    c.Property("OnClick", &TUpDown::OnClick);
}

void TUpDown::SetMin(int v) {
    min_ = v;
    SetPosition(position_);
}

void TUpDown::SetMax(int v) {
    max_ = v;
    SetPosition(position_);
}

// The limits are ordered before the clamp because std::clamp needs low <= high, and setting Min
// and Max one at a time can cross them for a while: Min 200 with Max still 100 gives a range of
// 100 to 200. The associate's text is rewritten even if the position stays the same.
void TUpDown::SetPosition(int v) {
    position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    ShowInAssociate();
}

// OnChanging can veto the step before anything moves; OnClick follows once the new position is
// set. From 90 with an increment of 30 and a maximum of 100, the step goes to Min when wrapping,
// without carrying the remainder, and to 100 otherwise.
void TUpDown::Step(TUDBtnType button) {
    bool allow = true;
    OnChanging(this, allow);
    if (!allow)
        return;
    int next = position_ + (button == btNext ? increment_ : -increment_);
    if (next > max_)
        next = wrap_ ? min_ : max_;
    else if (next < min_)
        next = wrap_ ? max_ : min_;
    SetPosition(next);
    OnClick(this, button);
}

void TUpDown::SetAssociate(TWinControl* control) {
    if (associate_)
        associate_->RemoveFreeNotification(this);
    associate_ = control;
    if (!control)
        return;
    control->FreeNotification(this);
    // Left and Top are relative to the parent, so the up-down docks only to a sibling. A control
    // at Left 10 and 80 wide puts it at 90, with the control's height.
    if (control->Parent() == Parent())
        SetBounds(control->Left() + control->Width(), control->Top(), Width(), control->Height());
    ShowInAssociate();
}

void TUpDown::ShowInAssociate() {
    if (associate_)
        associate_->SetText(std::to_string(position_));
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // The component is going away, so the pointer is only cleared, with no further call on it.
    if (operation == opRemove && component == associate_)
        associate_ = nullptr;
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // The upper half, or the right half when horizontal, steps forward. This must match the halves
    // drawn in Paint.
    const bool next = orientation_ == udVertical ? y < Height() / 2 : x >= Width() / 2;
    Step(next ? btNext : btPrev);
}

void TUpDown::Paint() {
    TCanvas& canvas = Canvas();
    const bool vertical = orientation_ == udVertical;
    // Entry 0 is the btNext half with its arrow pointing up or right, entry 1 the btPrev half. At
    // an odd height the extra pixel goes to the second half: 21 splits into 10 and 11.
    const TRect halves[2] = {
        vertical ? Rect(0, 0, Width(), Height() / 2) : Rect(Width() / 2, 0, Width(), Height()),
        vertical ? Rect(0, Height() / 2, Width(), Height()) : Rect(0, 0, Width() / 2, Height()),
    };
    for (int i = 0; i < 2; ++i) {
        TRect r = halves[i];
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        canvas.Brush().SetColor(IsEnabled() ? clBtnText : clGrayText);
        canvas.Pen().SetColor(IsEnabled() ? clBtnText : clGrayText);
        if (vertical)
            canvas.Polygon(
                i == 0 ? std::vector<TPoint>{{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}}
                       : std::vector<TPoint>{{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        else
            canvas.Polygon(
                i == 0 ? std::vector<TPoint>{{cx - 1, cy - 3}, {cx - 1, cy + 3}, {cx + 2, cy}}
                       : std::vector<TPoint>{{cx + 1, cy - 3}, {cx + 1, cy + 3}, {cx - 2, cy}});
    }
}

// ---------------------------------------------------------------------------------------------
// TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::DescribeClass(TClassBuilder<TProgressBar>& c) {
    c.Property("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    c.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    c.Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    c.Property("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

QWidget* TProgressBar::CreateWidget() {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    return bar;
}

void TProgressBar::SyncWidget() {
    inherited::SyncWidget();
    ShowProgress();
}

// Clamped between the ordered limits, so 120 in a range of 0 to 100 is stored as 100. The value is
// kept even before the widget exists; SyncWidget shows it later.
void TProgressBar::SetPosition(int v) {
    position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    ShowProgress();
}

void TProgressBar::ShowProgress() {
    if (auto* bar = static_cast<QProgressBar*>(Widget())) {
        // The range goes first, because QProgressBar ignores a value outside its current range.
        // The position is clamped again for the limits as they stand now.
        bar->setRange(min_, max_);
        bar->setValue(std::clamp(position_, std::min(min_, max_), std::max(min_, max_)));
    }
}

} // namespace platform
