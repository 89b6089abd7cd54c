/*
 * Draws a data grid with alternating record stripes, a highlighted current record and ledger-style
 * amounts, and continues that look into the empty space below the records. Colouring the data
 * cells leaves the latest stripe in lastStripeColor_; Paint therefore runs the base painting
 * first, and PaintBlankArea carries the alternation on from there. A mouse press in the empty
 * space selects a column or appends a record. Painting and hit testing both take the upper edge of
 * that space from BlankTop, so what is drawn and what reacts start at the same height.
 */
#include "controls/FDBGrid.h"

#include "controls/ModuleBitmaps.h"
#include "platform/core/StringUtils.h"

#include <algorithm>

namespace kovi {

using platform::TCanvas;
using platform::TColor;
using platform::TRect;

KOVI_REGISTER_CLASS(TFDBGridColors);
KOVI_REGISTER_CLASS(TFDBGrid);

namespace {

// Whether an inserted record stands after the last one.
bool InsertingAtEnd(const platform::TDataSet& dataSet) {
    // Past the end also shows in the numbers: record 6 of a data set that counts 5.
    return dataSet.Eof() || dataSet.RecNo() > dataSet.RecordCount();
}

} // namespace

// --- Colours ----------------------------------------------------------------------------------

void TFDBGridColors::DescribeClass(platform::TClassBuilder<TFDBGridColors>& c) {
    c.Property("OddRecColor", &TFDBGridColors::OddRecColor, &TFDBGridColors::SetOddRecColor)
        .Default(TColor(0xECFFFB));
    c.Property("EvenRecColor", &TFDBGridColors::EvenRecColor, &TFDBGridColors::SetEvenRecColor)
        .Default(TColor(0xE7F9CE));
    c.Property("FocusRecColor", &TFDBGridColors::FocusRecColor, &TFDBGridColors::SetFocusRecColor)
        .Default(TColor(0xF2DCB7));
}

// An unchanged colour returns before the grid is told and so causes no new layout. Without a grid
// the colour is only stored.
void TFDBGridColors::Store(TColor& member, TColor color) {
    if (member == color)
        return;
    member = color;
    if (grid_ != nullptr)
        grid_->ColorsChanged();
}

void TFDBGridColors::Assign(const platform::TPersistent* source) {
    const auto* colors = dynamic_cast<const TFDBGridColors*>(source);
    if (colors == nullptr) {
        inherited::Assign(source);
        return;
    }
    SetOddRecColor(colors->OddRecColor());
    SetEvenRecColor(colors->EvenRecColor());
    SetFocusRecColor(colors->FocusRecColor());
}

// --- Grid -------------------------------------------------------------------------------------

void TFDBGrid::DescribeClass(platform::TClassBuilder<TFDBGrid>& c) {
    c.Property("GridColors", &TFDBGrid::GridColors, &TFDBGrid::SetGridColors);
    c.Property("CHNCurrencyFields", &TFDBGrid::CHNCurrencyFields);
    c.Property("GrawGridInBlank", &TFDBGrid::GrawGridInBlank, &TFDBGrid::SetGrawGridInBlank)
        .Default(true);
    c.Property("Selected", &TFDBGrid::Selected);
}

TFDBGrid::TFDBGrid(platform::TComponent* owner)
    : platform::TwwDBGrid(owner), gridColors_(std::make_unique<TFDBGridColors>(this)),
      currencyStyle_(std::make_unique<TCurrencyStyle>(this)),
      checkedBitmap_(std::make_unique<platform::TBitmap>()),
      uncheckedBitmap_(std::make_unique<platform::TBitmap>()) {
    checkedBitmap_->LoadFromResourceName(CheckedBitmapName);
    uncheckedBitmap_->LoadFromResourceName(UncheckedBitmapName);
    for (platform::TBitmap* bitmap : {checkedBitmap_.get(), uncheckedBitmap_.get()})
        bitmap->SetTransparent(true);
}

TFDBGrid::~TFDBGrid() = default;

void TFDBGrid::SetGrawGridInBlank(bool v) {
    if (v == grawGridInBlank_)
        return;
    grawGridInBlank_ = v;
    LayoutChanged();
}

void TFDBGrid::ColorsChanged() {
    LayoutChanged();
}

// What one grid line adds to a row or column when sizes are summed: nothing while its option is
// off.
int TFDBGrid::LineWidthIf(platform::TwwDBGridOption option) const {
    return Options().Contains(option) ? GridLineWidth() : 0;
}

// --- Cells ------------------------------------------------------------------------------------

void TFDBGrid::DoCalcCellColors(platform::TField* field, platform::TGridDrawState state,
                                bool highlight, platform::TFont* font, platform::TBrush* brush) {
    platform::TDataSet* const dataSet = DataSet();
    // Without a data set there is no record number to choose a stripe by, so the base decides
    // alone.
    if (dataSet == nullptr) {
        TwwDBGrid::DoCalcCellColors(field, state, highlight, font, brush);
        return;
    }
    // Fixed cells keep the grid's own colours, without the form's handler.
    if (state == platform::TGridDrawState{platform::gdFixed})
        return;
    // Record 7 takes the odd colour, record 8 the even one. Only the stripe is remembered, not the
    // focus colour set below, so a current record in the last row does not disturb the alternation
    // in the blank area.
    lastStripeColor_ =
        dataSet->RecNo() % 2 != 0 ? gridColors_->OddRecColor() : gridColors_->EvenRecColor();
    brush->SetColor(lastStripeColor_);
    // Row counts the title line and ActiveRecord does not: under one title line, Row 3 is active
    // record 2.
    if (DataLink().ActiveRecord() == Row() - TitleOffset())
        brush->SetColor(gridColors_->FocusRecColor());
    font->SetColor(Font()->Color());
    // The base comes last so that it, and the form's handler with it, starts from these colours
    // and can replace them.
    TwwDBGrid::DoCalcCellColors(field, state, highlight, font, brush);
}

void TFDBGrid::DrawDataCell(const TRect& rect, platform::TField* field,
                            platform::TGridDrawState state) {
    // The ledger drawing goes over what the base has drawn, so it has to come second. Text that
    // does not parse as a number is passed on as 0.
    TwwDBGrid::DrawDataCell(rect, field, state);
    if (field == nullptr)
        return;
    currencyStyle_->DrawCell(Canvas(), rect, false, GridLineWidth(), field->FieldName(),
                             platform::StrToFloatDef(field->Text(), 0));
}

void TFDBGrid::DrawCheckBox(const TRect& rect, bool checked) {
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    const platform::TBitmap& box = checked ? *checkedBitmap_ : *uncheckedBitmap_;
    // Both states are centred by the size of the checked bitmap, so the position does not depend
    // on the state. In a cell 40 wide at Left 100, a bitmap 13 wide lands at 100 + 13 + 2 = 115.
    const int left = rect.Left + (rect.Width() - checkedBitmap_->Width()) / 2 + 2;
    const int top = rect.Top + (rect.Height() - checkedBitmap_->Height()) / 2 + 1;
    canvas.Draw(left, top, box);
}

// --- The blank area ---------------------------------------------------------------------------

int TFDBGrid::BlankTop() const {
    const int line = LineWidthIf(platform::dgRowLines);
    int top = 0;
    for (int row = 0; row < FixedRows(); ++row)
        top += RowHeights(row) + line;
    // Without records the data rows are not counted, and the blank area begins right below the
    // title. Otherwise, with one title row, five rows in all, heights of 20 and lines of 1, the
    // sum is 105 and the result 104, on the line under the last row.
    if (DataLink().Active() && DataLink().RecordCount() > 0)
        for (int row = std::max(TopRow(), FixedRows()); row < RowCount(); ++row)
            top += RowHeights(row) + line;
    return top - GridLineWidth();
}

// The left edge lies after the indicator and the fixed columns and the bottom edge above the
// footer, so presses on those, or to the right of the last column, fall outside.
TRect TFDBGrid::BlankArea() const {
    const int columnLine = LineWidthIf(platform::dgColLines);
    int left = 0;
    for (int col = 0; col < FixedCols() + IndicatorOffset() && col < ColCount(); ++col)
        left += ColWidths(col) + columnLine;
    int right = left;
    for (int col = std::max(LeftCol(), FixedCols() + IndicatorOffset()); col < ColCount(); ++col)
        right += ColWidths(col) + columnLine;
    return platform::Rect(left, BlankTop(), right,
                          ClientHeight() - FooterHeight() - GridLineWidth());
}

void TFDBGrid::Paint() {
    TwwDBGrid::Paint();
    if (grawGridInBlank_)
        PaintBlankArea(Canvas());
}

// Fills with the brush the caller has set and changes only the pen. Light lines at the left and
// top and dark ones at the right and bottom make the cell look raised; the dark ones sit one pixel
// inside because the right and bottom edges are not part of the rectangle.
void TFDBGrid::PaintBlankCell(TCanvas& canvas, const TRect& cell, bool fixed,
                              bool horizontalEdges) {
    canvas.FillRect(cell);
    const bool verticalEdges = Options().Contains(platform::dgColLines);
    const TColor light = platform::clWhite;
    const TColor dark = fixed ? platform::clBlack : platform::clBtnShadow;
    const auto line = [&canvas](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen().SetColor(color);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    if (horizontalEdges) {
        line(light, cell.Left, cell.Top, cell.Right, cell.Top);
        line(dark, cell.Left, cell.Bottom - 1, cell.Right, cell.Bottom - 1);
    }
    if (verticalEdges) {
        line(light, cell.Left, cell.Top, cell.Left, cell.Bottom);
        line(dark, cell.Right - 1, cell.Top, cell.Right - 1, cell.Bottom);
    }
}

void TFDBGrid::PaintBlankArea(TCanvas& canvas) {
    const platform::TCanvasStateGuard saved(canvas);
    const int lineWidth = GridLineWidth();
    const bool rowLines = Options().Contains(platform::dgRowLines);
    const int columnLine = LineWidthIf(platform::dgColLines);
    const int rowLine = LineWidthIf(platform::dgRowLines);
    const int limit = ClientHeight() - FooterHeight() - lineWidth;
    const int y0 = BlankTop();
    const int rowHeight = RowCount() > 1 ? RowHeights(1) : DefaultRowHeight();
    // The added 1 is for a row that fits only in part. With a client height of 300, y0 at 104,
    // rows of 20, lines of 1 and no footer, 195 / 21 + 1 gives 10 rows.
    const int count =
        (ClientHeight() - y0 - lineWidth - FooterHeight()) / (rowHeight + lineWidth) + 1;
    const bool reportsRows = DataLink().Active() && DataLink().RecordCount() > 0;
    // With records, the blank rows follow the grid's own rows. Without them, painting starts at
    // the top row, over the empty rows the grid still has, and uses their heights.
    const int firstRow = reportsRows ? RowCount() : TopRow();
    const int indicator = IndicatorOffset();
    const int fixedData = ColumnCount() < FixedCols() ? 0 : FixedCols();
    const int firstScrolling = std::max(LeftCol(), indicator + FixedCols());

    int y = y0;
    for (int k = 0; k < count; ++k) {
        const int row = firstRow + k;
        const int height = row < RowCount() ? RowHeights(row) : DefaultRowHeight();
        // The row is cut off at the footer and then loses its horizontal edges. In the example
        // above, the tenth row starts at 293 and would end at 313, so it stops at 299.
        const int bottom = std::min(y + height, limit);
        const bool cut = y + height > limit;
        const bool horizontalEdges = rowLines && !cut;
        int x = 0;
        // Set again for each row, because the striped cells below leave their own colour in the
        // brush.
        canvas.Brush().SetColor(TitleColor());
        for (int col = 0; col < indicator + fixedData && col < ColCount(); ++col) {
            PaintBlankCell(canvas, platform::Rect(x, y, x + ColWidths(col), bottom), true,
                           horizontalEdges);
            x += ColWidths(col) + columnLine;
        }
        // Anything other than the odd colour is followed by the odd one, so the alternation also
        // gets going from a colour that is neither of the two.
        const TColor stripe = lastStripeColor_ == gridColors_->OddRecColor()
                                  ? gridColors_->EvenRecColor()
                                  : gridColors_->OddRecColor();
        lastStripeColor_ = stripe;
        for (int col = firstScrolling; col < ColCount(); ++col) {
            const TRect cell = platform::Rect(x, y, x + ColWidths(col), bottom);
            // Set for each cell, since DrawCell below works on the same canvas and may change the
            // brush.
            canvas.Brush().SetColor(stripe);
            PaintBlankCell(canvas, cell, false, horizontalEdges);
            // Grid columns count the indicator and Columns does not. The cell is passed as empty,
            // so an amount field gets its ruled columns but no digits.
            const int index = col - indicator;
            if (index >= 0 && index < ColumnCount())
                currencyStyle_->DrawCell(canvas, cell, true, lineWidth, Columns(index).FieldName,
                                         0);
            x += ColWidths(col) + columnLine;
        }
        y += DefaultRowHeight() + rowLine;
    }
}

// --- Pressing the blank area ------------------------------------------------------------------

int TFDBGrid::ColumnAt(int x) const {
    const int columnLine = LineWidthIf(platform::dgColLines);
    int left = 0;
    // Each call also moves left past the column it tested, so columns must be tried once each, in
    // the order they appear on screen.
    const auto hit = [&](int col) {
        const bool inside = x >= left && x < left + ColWidths(col) + columnLine;
        left += ColWidths(col) + columnLine;
        return inside;
    };
    const int fixedEnd = std::min(ColCount(), IndicatorOffset() + FixedCols());
    for (int col = 0; col < fixedEnd; ++col)
        if (hit(col))
            return col;
    // Columns scrolled out of view are skipped. With a 12-pixel indicator, lines of 1, columns 60
    // wide and LeftCol 5, column 5 covers 13 to 73, and x = 80 returns column 6.
    for (int col = std::max(LeftCol(), fixedEnd); col < ColCount(); ++col)
        if (hit(col))
            return col;
    return -1;
}

void TFDBGrid::SelectColumnAt(int x) {
    if (Options().Contains(platform::dgRowSelect))
        return;
    // The -1 for no column also fails the test below.
    const int col = ColumnAt(x);
    // Columns that stay in place (the indicator, fixed data columns) are not selected.
    if (col >= IndicatorOffset() + FixedCols())
        SetSelectedIndex(col - IndicatorOffset());
}

// Relies on MouseDown having checked that there is a data set. An untouched new record already at
// the end is reused, so repeated presses do not pile up empty records.
void TFDBGrid::PressInBlankArea(int x) {
    platform::TDataSet* const dataSet = DataSet();
    const bool freshInsert = dataSet->State() == platform::TDataSetState::dsInsert &&
                             !dataSet->Modified() && !HasUnpostedEdit();
    if (freshInsert && InsertingAtEnd(*dataSet)) {
        SelectColumnAt(x);
        return;
    }
    // Whether the grid may append is asked before an insertion is given up, so that a grid
    // that cannot append never undoes a record its form has just begun.
    if (!dataSet->CanModify() || !Options().Contains(platform::dgEditing) ||
        !KeyOptions().Contains(platform::dgAllowInsert))
        return;
    // An untouched record begun elsewhere is dropped in favour of the one at the end; one with
    // changes is not cancelled here.
    if (freshInsert)
        dataSet->Cancel();
    HideEditor();
    dataSet->Append();
    // The column is chosen after Append, so the selection applies to the new record.
    SelectColumnAt(x);
}

void TFDBGrid::MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) {
    TwwDBGrid::MouseDown(button, shift, x, y);
    // Looked up after the base has handled the press, which may have changed the data set's state.
    if (DataSet() == nullptr || !DataLink().Active())
        return;
    const TRect area = BlankArea();
    // The borders are excluded: an area from 13 to 200 accepts x from 14 to 199.
    if (x > area.Left && x < area.Right && y > area.Top && y < area.Bottom)
        PressInBlankArea(x);
}

} // namespace kovi
