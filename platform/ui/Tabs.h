// Tabs painted through the canvas: the row of tabs that page controls and tab sets share, and
// the tab set (a row of tabs over a list of texts).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/ItemStrings.h"

#include <memory>
#include <vector>

namespace platform {

// Lays out a row of tabs from their captions and paints the classic tab shape.
class TTabStrip {
public:
    // Fixed tab width (0: from the caption) and the height of the row.
    int TabWidth = 0;
    int TabHeight = 20;
    static constexpr int Indent = 2;
    static constexpr int Padding = 6;

    // The rectangles of the tabs, left to right, in the control's client coordinates.
    std::vector<TRect> LayOut(TCanvas& canvas, const std::vector<String>& captions) const;
    // The index of the tab at a point, or -1.
    static int TabAt(const std::vector<TRect>& tabs, TPoint p);
    // The default look: a raised frame, the active tab two pixels taller, the caption centred.
    static void PaintTab(TCanvas& canvas, TRect rect, const String& caption, bool active,
                         TColor face);
};

using TTabChangeEvent =
    TEvent<void(TObject* Sender, int NewTab, bool& AllowChange), "TTabChangeEvent">;

class TTabSet : public TCustomControl, protected TItemListOwner {
    KOVI_CLASS(TTabSet, TCustomControl)

public:
    explicit TTabSet(TComponent* owner);
    ~TTabSet() override;

    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* tabs) { tabs_->Assign(tabs); }
    int TabIndex() const { return tabIndex_; }
    // By code: OnChange may refuse the change too.
    void SetTabIndex(int index);
    int TabHeight() const { return strip_.TabHeight; }
    void SetTabHeight(int v) {
        strip_.TabHeight = std::max(1, v);
        Invalidate();
    }
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor v) {
        selectedColor_ = v;
        Invalidate();
    }
    std::vector<TRect> TabRects();

    TTabChangeEvent OnChange;

    static void DescribeClass(TClassBuilder<TTabSet>& c);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool CanChange(int newTab);

    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemChanged(int) override { Invalidate(); }
    void ItemsCleared() override;
    void ItemsReset() override;

private:
    std::unique_ptr<TItemStrings> tabs_;
    TTabStrip strip_;
    int tabIndex_ = -1;
    TColor selectedColor_ = clBtnFace;
};

} // namespace platform
