// The framework's data grid: the grid pack's data grid with rows striped in two colours and the
// current record in a third, striped empty rows below the last record, a press below the last
// record that appends one, check-box cells drawn with the module's box bitmaps, and the
// ledger-style amount drawing of TCurrencyStyle (off until a form or a setting switches it on).
// The form's OnCalcCellColors handler runs after the striping, so colour rules have the last
// word.
#pragma once

#include "controls/CurrencyStyle.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Bitmap.h"

#include <memory>

namespace kovi {

class TFDBGrid;

// The stripe and focus colours of a data grid; a change lays the grid out and repaints it.
class TFDBGridColors : public platform::TPersistent {
    KOVI_CLASS(TFDBGridColors, platform::TPersistent)

public:
    explicit TFDBGridColors(TFDBGrid* grid = nullptr) : grid_(grid) {}

    platform::TColor OddRecColor() const { return oddRecColor_; }
    void SetOddRecColor(platform::TColor color) { Store(oddRecColor_, color); }
    platform::TColor EvenRecColor() const { return evenRecColor_; }
    void SetEvenRecColor(platform::TColor color) { Store(evenRecColor_, color); }
    platform::TColor FocusRecColor() const { return focusRecColor_; }
    void SetFocusRecColor(platform::TColor color) { Store(focusRecColor_, color); }

    void Assign(const platform::TPersistent* source) override;

    static void DescribeClass(platform::TClassBuilder<TFDBGridColors>& c);

private:
    void Store(platform::TColor& member, platform::TColor color);

    TFDBGrid* grid_;
    platform::TColor oddRecColor_ = platform::TColor(0xECFFFB);
    platform::TColor evenRecColor_ = platform::TColor(0xE7F9CE);
    platform::TColor focusRecColor_ = platform::TColor(0xF2DCB7);
};

class TFDBGrid : public platform::TwwDBGrid {
    KOVI_CLASS(TFDBGrid, platform::TwwDBGrid)

public:
    explicit TFDBGrid(platform::TComponent* owner);
    ~TFDBGrid() override;

    TFDBGridColors* GridColors() const { return gridColors_.get(); }
    void SetGridColors(TFDBGridColors* colors) { gridColors_->Assign(colors); }
    TCurrencyStyle* CHNCurrencyFields() const { return currencyStyle_.get(); }
    // Striped empty rows fill the area below the last record.
    bool GrawGridInBlank() const { return grawGridInBlank_; }
    void SetGrawGridInBlank(bool v);
    // The stripe colour of the cell painted last; the blank rows go on from it.
    platform::TColor LastStripeColor() const { return lastStripeColor_; }

    // The area below the last record's row in client coordinates, without the footer.
    platform::TRect BlankArea() const;

    static void DescribeClass(platform::TClassBuilder<TFDBGrid>& c);

protected:
    friend class TFDBGridColors;

    void DoCalcCellColors(platform::TField* field, platform::TGridDrawState state, bool highlight,
                          platform::TFont* font, platform::TBrush* brush) override;
    void DrawDataCell(const platform::TRect& rect, platform::TField* field,
                      platform::TGridDrawState state) override;
    void DrawCheckBox(const platform::TRect& rect, bool checked) override;
    void Paint() override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;

private:
    void ColorsChanged();
    // The top of the blank area: below the title rows and the shown records.
    int BlankTop() const;
    int LineWidthIf(platform::TwwDBGridOption option) const;
    void PaintBlankArea(platform::TCanvas& canvas);
    void PaintBlankCell(platform::TCanvas& canvas, const platform::TRect& cell, bool fixed,
                        bool horizontalEdges);
    // The grid column under a client x; -1 left of the data columns or right of the last one.
    int ColumnAt(int x) const;
    void SelectColumnAt(int x);
    void PressInBlankArea(int x);

    std::unique_ptr<TFDBGridColors> gridColors_;
    std::unique_ptr<TCurrencyStyle> currencyStyle_;
    std::unique_ptr<platform::TBitmap> checkedBitmap_;
    std::unique_ptr<platform::TBitmap> uncheckedBitmap_;
    bool grawGridInBlank_ = true;
    platform::TColor lastStripeColor_ = platform::TColor(0);
};

} // namespace kovi
