/*
 * Measures, paints and hit-tests a row of tabs, and keeps one of them selected. TTabStrip turns
 * captions into rectangles, which Paint draws and MouseDown searches, so both work from the same
 * layout. A change through SetTabIndex first asks OnChange and may be refused. Edits of the list
 * move the selected index directly, without asking.
 */
#include "platform/ui/Tabs.h"

#include "platform/ui/ExtCtrls.h"

namespace platform {

KOVI_REGISTER_CLASS(TTabSet);

// ---------------------------------------------------------------------------------------------
// TTabStrip

std::vector<TRect> TTabStrip::LayOut(TCanvas& canvas, const std::vector<String>& captions) const {
    // Tabs touch without a gap: with TabWidth 0, captions 30 and 40 pixels wide give tabs from 2
    // to 44 and from 44 to 96.
    std::vector<TRect> tabs;
    int x = Indent;
    for (const String& caption : captions) {
        const int width = TabWidth > 0 ? TabWidth : canvas.TextWidth(caption) + 2 * Padding;
        tabs.push_back(Rect(x, 0, x + width, TabHeight));
        x += width;
    }
    return tabs;
}

int TTabStrip::TabAt(const std::vector<TRect>& tabs, TPoint p) {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].Contains(p))
            return static_cast<int>(i);
    return -1;
}

void TTabStrip::PaintTab(TCanvas& canvas, TRect rect, const String& caption, bool active,
                         TColor face) {
    // The inactive tab starts two pixels lower and keeps its bottom, so the fill, the frame and
    // the centring of the caption all follow the shorter rectangle.
    if (!active)
        rect.Top += 2;
    canvas.Brush().SetColor(face);
    canvas.FillRect(rect);
    TCanvasStateGuard state(canvas);
    canvas.Pen().SetColor(clBtnHighlight);
    canvas.Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right - 1, rect.Top}});
    canvas.Pen().SetColor(clBtnShadow);
    // The shadow starts one pixel below the top, so the highlight keeps the corner. The bottom
    // edge gets no line.
    canvas.Polyline({{rect.Right - 1, rect.Top + 1}, {rect.Right - 1, rect.Bottom}});
    canvas.Brush().SetStyle(bsClear);
    canvas.DrawText(caption, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---------------------------------------------------------------------------------------------
// TTabSet

TTabSet::TTabSet(TComponent* owner)
    : TCustomControl(owner), tabs_(MakeObject<TItemStrings>(static_cast<TItemListOwner*>(this))) {
    SetBounds(0, 0, 185, 21);
    SetTabStop(true);
}

TTabSet::~TTabSet() = default;

// Each default repeats the initial value of its field, so change the two together.
void TTabSet::DescribeClass(TClassBuilder<TTabSet>& c) {
    c.Property("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor)
        .Default(clBtnFace);
    c.Property("TabHeight", &TTabSet::TabHeight, &TTabSet::SetTabHeight).Default(20);
    c.Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1);
    c.Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
    c.Property("OnChange", &TTabSet::OnChange);
}

// Nothing is cached: the rectangles are measured again on each call, so they follow the current
// captions and TabHeight.
std::vector<TRect> TTabSet::TabRects() {
    return strip_.LayOut(CurrentCanvas(), tabs_->ToVector());
}

bool TTabSet::CanChange(int newTab) {
    // A change stands unless the handler clears the flag. tabIndex_ still holds the old index
    // while the handler runs.
    bool allow = true;
    OnChange(this, newTab, allow);
    return allow;
}

void TTabSet::SetTabIndex(int index) {
    // With three tabs, -1 to 2 are accepted, and -1 selects none. An index out of range or already
    // selected is ignored without raising OnChange.
    if (index < -1 || index >= tabs_->Count() || index == tabIndex_)
        return;
    if (!CanChange(index))
        return;
    tabIndex_ = index;
    Invalidate();
}

void TTabSet::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    const std::vector<TRect> tabs = TabRects();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const bool active = static_cast<int>(i) == tabIndex_;
        TTabStrip::PaintTab(canvas, tabs[i], tabs_->Get(static_cast<int>(i)), active,
                            active ? selectedColor_ : Color());
    }
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    inherited::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // A press beside the tabs gives -1 and leaves the selection as it is, rather than clearing it.
    const int tab = TTabStrip::TabAt(TabRects(), {x, y});
    if (tab >= 0)
        SetTabIndex(tab);
}

void TTabSet::ItemInserted(int index) {
    tabIndex_ = ItemIndexAfterInsert(tabIndex_, index);
    Invalidate();
}

void TTabSet::ItemDeleted(int index) {
    tabIndex_ = ItemIndexAfterDelete(tabIndex_, index);
    Invalidate();
}

void TTabSet::ItemsCleared() {
    tabIndex_ = -1;
    Invalidate();
}

// With index 4, a new list of three items leaves index 2, and an empty list leaves -1, the value
// for no selection.
void TTabSet::ItemsReset() {
    // A new list keeps the selected position when it still has one, as a translated list does.
    if (tabIndex_ >= tabs_->Count())
        tabIndex_ = tabs_->Count() - 1;
    Invalidate();
}

} // namespace platform
