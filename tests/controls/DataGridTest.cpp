/*
 * Checks how TFDBGrid paints and reacts to presses, and how TCurrencyStyle lays out amounts digit
 * by digit. A TRecordingCanvas keeps the drawing calls, and the tests search them by rectangle,
 * size or operation. FrameworkGrids puts a data set behind a data source and a grid, so a press on
 * the grid shows up in the data set's state and record number. CurrencyCells drives the style
 * alone on a fixed cell, and the last test joins both by painting a grid whose style is switched
 * on through its properties.
 */
#include "controls/CurrencyStyle.h"
#include "controls/FDBGrid.h"
#include "platform/core/Rtti.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

#include <algorithm>

using namespace platform;
using namespace kovi;
using platform::testing_ui::OnForm;

namespace {

// Three records (ID, NAME, FLAG, AMOUNT) in a grid with titles and an indicator, rows of 20
// pixels, with room for blank rows below them.
class FrameworkGrids : public OnForm {
protected:
    // The field definitions must be there before CreateDataSet, which builds the fields from them.
    // In grid coordinates column 0 is the indicator and row 0 the titles, so NAME is column 2,
    // FLAG column 3, and row n shows record n. Record 2 alone has the FLAG Y.
    FrameworkGrids() {
        form->SetBounds(0, 0, 600, 400);
        data = NewComponent<TwwClientDataSet>(form.get());
        data->FieldDefs().Add("ID", TFieldType::ftInteger);
        data->FieldDefs().Add("NAME", TFieldType::ftString, 10);
        data->FieldDefs().Add("FLAG", TFieldType::ftString, 1);
        data->FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
        data->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            data->Append();
            data->FieldByName("ID")->SetAsInteger(i);
            data->FieldByName("NAME")->SetAsString("n" + std::to_string(i));
            data->FieldByName("FLAG")->SetAsString(i == 2 ? "Y" : "N");
            data->FieldByName("AMOUNT")->SetAsFloat(i * 10.5);
            data->Post();
        }
        data->First();
        source = NewComponent<TwwDataSource>(form.get());
        source->SetDataSet(data);
        grid = Add<TFDBGrid>(0, 0);
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetDataSource(source);
    }
    // The colour a cell was filled with, last; clNone when it was not filled.
    static TColor FillOf(const TRecordingCanvas& canvas, const TRect& rect) {
        // A cell may be filled more than once in a paint, and the last fill is the one left
        // visible. Only a fill of exactly this rectangle counts.
        TColor color = clNone;
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
            if (call.Rect == rect)
                color = call.BrushColor;
        return color;
    }
    // The stripe colours of the blank rows, top down, as the first data column shows them.
    std::vector<TColor> BlankRowColors(const TRecordingCanvas& canvas) const {
        const int left = grid->CellRect(1, 1).Left;
        std::vector<std::pair<int, TColor>> rows;
        // The left edge picks one column, so a blank row is not counted once per column. Fills no
        // taller than a grid line are the lines themselves, not rows.
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
            if (call.Rect.Left == left && call.Rect.Top >= grid->BlankArea().Top &&
                call.Rect.Height() > grid->GridLineWidth())
                rows.emplace_back(call.Rect.Top, call.BrushColor);
        std::sort(rows.begin(), rows.end());
        std::vector<TColor> colors;
        for (const auto& row : rows)
            colors.push_back(row.second);
        return colors;
    }
    void PressAt(int x, int y) {
        grid->MouseDownAt(mbLeft, {}, x, y);
        grid->MouseUpAt(mbLeft, {}, x, y);
    }
    // A point in the blank area below the given grid column.
    TPoint BelowColumn(int col) const {
        // With rows 21 pixels apart (20 and a line), 30 below the top of the blank area is inside
        // its second row. The column's left edge comes from row 1, which has a record.
        const TRect cell = grid->CellRect(col, 1);
        return {cell.Left + 3, grid->BlankArea().Top + 30};
    }
    TwwClientDataSet* data = nullptr;
    TwwDataSource* source = nullptr;
    TFDBGrid* grid = nullptr;
};

TEST_F(FrameworkGrids, RowsAreStripedAndTheBlankRowsGoOnWithTheStripe) {
    // The current record takes the focus colour instead of its stripe. With record 2 current, rows
    // 1 and 3 show the odd colour, and the blank rows start at row 4, which is even.
    data->SetRecNo(2);
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    const TFDBGridColors& colors = *grid->GridColors();
    EXPECT_EQ(FillOf(canvas, grid->CellRect(2, 1)), colors.OddRecColor());
    EXPECT_EQ(FillOf(canvas, grid->CellRect(2, 2)), colors.FocusRecColor());
    EXPECT_EQ(FillOf(canvas, grid->CellRect(2, 3)), colors.OddRecColor());
    const std::vector<TColor> blank = BlankRowColors(canvas);
    ASSERT_GE(blank.size(), 3u);
    EXPECT_EQ(blank[0], colors.EvenRecColor());
    EXPECT_EQ(blank[1], colors.OddRecColor());
    EXPECT_EQ(blank[2], colors.EvenRecColor());
    // 21 is a row of 20 and its line.
    EXPECT_GE(blank.size() * 21, static_cast<size_t>(grid->BlankArea().Height()))
        << "the blank rows reach the bottom";

    grid->SetGrawGridInBlank(false);
    TRecordingCanvas plain(grid->ClientRect());
    grid->PaintTo(plain);
    EXPECT_TRUE(BlankRowColors(plain).empty());
}

TEST_F(FrameworkGrids, FormHandlerColoursAfterTheStripesAndFixedCellsKeepTheirs) {
    std::vector<TGridDrawState> states;
    // The handler runs after the stripe has set brush and font, so the colour it sets is the fill
    // that stays. While a row is painted, RecNo is that row's record, which is how the handler
    // picks row 3.
    grid->OnCalcCellColors = [&](TObject*, TField*, TGridDrawState state, bool, TFont* font,
                                 TBrush* brush) {
        states.push_back(state);
        EXPECT_EQ(font->Color(), grid->Font()->Color()) << "the stripe resets the font colour";
        if (data->RecNo() == 3)
            brush->SetColor(clYellow);
    };
    grid->SetFixedCols(1);
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    EXPECT_EQ(FillOf(canvas, grid->CellRect(2, 3)), clYellow);
    // none_of is also true for an empty list, so the check below that some event arrived gives
    // this one its meaning.
    EXPECT_TRUE(std::none_of(states.begin(), states.end(), [](TGridDrawState s) {
        return s == TGridDrawState{gdFixed};
    })) << "fixed cells raise no colour event";
    EXPECT_FALSE(states.empty());
}

TEST_F(FrameworkGrids, CheckBoxCellsShowTheModuleBitmapsCentred) {
    data->ControlType().Add("FLAG;CheckBox;Y;N");
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    std::vector<TCanvasCall> boxes;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::CopyBitmap))
        if (call.Rect.Width() == 19 && call.Rect.Height() == 14)
            boxes.push_back(call);
    ASSERT_EQ(boxes.size(), 3u);
    const TRect cell = grid->CellRect(3, 1);
    // The box sits 2 right of and 1 below the exact centre: in a cell 20 high, (20 - 14) / 2 + 1
    // is 4 pixels from the top.
    EXPECT_EQ(boxes[0].Rect.Left, cell.Left + (cell.Width() - 19) / 2 + 2);
    EXPECT_EQ(boxes[0].Rect.Top, cell.Top + (cell.Height() - 14) / 2 + 1);
    EXPECT_NE(boxes[0].Key, clNone) << "copied with its transparent colour";
}

TEST_F(FrameworkGrids, PressBelowTheLastRecordAppends) {
    grid->SetKeyOptions({dgAllowInsert});
    const TPoint below = BelowColumn(2);
    PressAt(below.X, below.Y);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(data->RecNo(), 4);
    // SelectedIndex counts data columns from 0 and leaves out the indicator, so grid column 2 is
    // index 1.
    EXPECT_EQ(grid->SelectedIndex(), 1);

    // Again while the new record is untouched: no second record, only the column moves.
    const TPoint other = BelowColumn(3);
    PressAt(other.X, other.Y);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    data->Cancel();
    EXPECT_EQ(data->RecordCount(), 3);
}

TEST_F(FrameworkGrids, PressBelowRecordsNeedsEditingAndTheInsertingOption) {
    struct TCase {
        const char* Name;
        TwwDBGridKeyOptions Keys;
        bool Editing;
    };
    // Each case takes away one of the two conditions and keeps the other; dgAllowDelete shows that
    // a different key option does not replace dgAllowInsert.
    for (const TCase& c : std::vector<TCase>{{"no inserting option", {dgAllowDelete}, true},
                                             {"no editing", {dgAllowInsert}, false}}) {
        SCOPED_TRACE(c.Name);
        grid->SetKeyOptions(c.Keys);
        grid->SetOptions(c.Editing ? grid->Options() + TwwDBGridOptions{dgEditing}
                                   : grid->Options() - TwwDBGridOptions{dgEditing});
        const TPoint below = BelowColumn(2);
        PressAt(below.X, below.Y);
        EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(data->RecordCount(), 3);
    }
}

TEST_F(FrameworkGrids, PressBelowRecordsMovesAnUntouchedInsertionToTheEnd) {
    grid->SetKeyOptions({dgAllowInsert});
    data->SetRecNo(2);
    // The new record stands before record 2 and has no values yet. The press gives it up, which
    // leaves three records, and appends, hence RecNo 4.
    data->Insert();
    const TPoint below = BelowColumn(2);
    PressAt(below.X, below.Y);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert);
    EXPECT_EQ(data->RecNo(), 4) << "the insertion in the middle gave way to one at the end";
    data->FieldByName("ID")->SetAsInteger(9);
    data->Post();
    data->Last();
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 9);
    EXPECT_EQ(data->RecordCount(), 4);
}

TEST_F(FrameworkGrids, GridThatCannotAppendKeepsTheFormsNewRecord) {
    // No key options are set here, so the grid may not append. It must then leave the pending
    // insertion alone instead of cancelling it first: the state and RecNo 2 stay.
    data->SetRecNo(2);
    data->Insert();
    const TPoint below = BelowColumn(2);
    PressAt(below.X, below.Y);
    EXPECT_EQ(data->State(), TDataSetState::dsInsert) << "the new record is not undone";
    EXPECT_EQ(data->RecNo(), 2);
}

TEST_F(FrameworkGrids, PressOnARecordOrTitleIsTheBaseGridsOnly) {
    grid->SetKeyOptions({dgAllowInsert});
    // The first point is in the title row, the second in row 3, the last with a record. Appending
    // is allowed, so only their position keeps these presses from adding one.
    for (const TPoint p : {TPoint{grid->CellRect(2, 0).Left + 2, 2},
                           TPoint{grid->CellRect(2, 3).Left + 2, grid->CellRect(2, 3).Top + 2}}) {
        PressAt(p.X, p.Y);
        EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
    }
    EXPECT_EQ(data->RecordCount(), 3);
}

// --- Ledger-style amounts ---------------------------------------------------------------------

class CurrencyCells : public ::testing::Test {
protected:
    // OnChange is attached last, so the setup itself is not counted in changes. AMOUNT brings its
    // own 2 decimals; QTY has no count and takes the style's.
    CurrencyCells() {
        style.SetEnabled(true);
        style.SetCurrencyNames("AMOUNT=2;QTY");
        style.SetFixColWidth(false);
        style.OnChange = [this](TObject*) {
            ++changes;
        };
    }
    // Ten columns of 9 pixels and nine lines of 1.
    static TRect Cell() { return Rect(100, 10, 100 + 10 * 9 + 9, 30); }
    // The texts drawn, each with the column it starts in.
    std::vector<std::pair<int, String>> Digits(const TRecordingCanvas& canvas) const {
        std::vector<std::pair<int, String>> digits;
        // A column and its line take 10 pixels, so the division gives the column wherever in it
        // the digit starts: a digit at 143 gives 43 / 10 = 4.
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextOut))
            digits.emplace_back((call.Points.at(0).X - Cell().Left) / 10, call.Text);
        return digits;
    }
    TCurrencyStyle style;
    int changes = 0;
};

TEST_F(CurrencyCells, DigitsTakeOneColumnEachWithColouredSeparators) {
    TRecordingCanvas canvas;
    // 1234.5 with two decimals becomes the digits 123450. Six digits set against the right edge of
    // ten columns fill columns 4 to 9; no decimal point is drawn, the red line marks its place.
    // The name matches in lower case too.
    style.DrawCell(canvas, Cell(), false, 1, "amount", 1234.5);
    const std::vector<std::pair<int, String>> expected = {{4, "1"}, {5, "2"}, {6, "3"},
                                                          {7, "4"}, {8, "5"}, {9, "0"}};
    EXPECT_EQ(Digits(canvas), expected);
    std::map<int, TColor> separators;
    // A line takes the last pixel before the next column, so adding 1 yields the number of the
    // column it precedes: the line at offset 79 gives 80 / 10 = 8, the first decimal.
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::Line))
        separators[(call.Points.at(0).X - Cell().Left + 1) / 10] = call.PenColor;
    ASSERT_EQ(separators.size(), 9u);
    EXPECT_EQ(separators[8], TColor(0xFF)) << "red before the first decimal";
    // Thousands are counted leftwards from the decimals at column 8, so green falls on 5 and 2,
    // beside empty columns as well.
    EXPECT_EQ(separators[5], TColor(0x8000)) << "green before the column holding 2";
    EXPECT_EQ(separators[6], TColor(0xC0C0C0));
    EXPECT_EQ(separators[2], TColor(0x8000));
}

TEST_F(CurrencyCells, WhatIsNotDrawn) {
    struct TCase {
        const char* Name;
        String Field;
        double Value;
        bool Empty;
        bool ZeroEmpty;
        std::vector<String> Texts;
    };
    // Too long: 123456789.5 with two decimals needs 11 digits and there are ten columns, so each
    // shows #. Zero shown is 0.00, three digits, with the style's own two decimals for QTY.
    const std::vector<TCase> cases = {
        {"too long",
         "AMOUNT",
         123456789.5,
         false,
         false,
         {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}},
        {"not listed", "NAME", 5, false, false, {}},
        {"empty cell", "AMOUNT", 5, true, false, {}},
        {"zero left empty", "AMOUNT", 0, false, true, {}},
        {"zero shown", "QTY", 0, false, false, {"0", "0", "0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        style.SetZeroEmpty(c.ZeroEmpty);
        TRecordingCanvas canvas;
        style.DrawCell(canvas, Cell(), c.Empty, 1, c.Field, c.Value);
        EXPECT_EQ(canvas.Texts(), c.Texts);
    }
}

TEST_F(CurrencyCells, DigitCountsStayInRange) {
    // A zero digit count from a setting would divide every paint by zero: it is refused.
    style.SetDecimalNumber(0);
    // With the decimals at 0 first, the refusal cannot come from decimals that do not fit the
    // columns.
    style.SetDigitalNumber(0);
    EXPECT_EQ(style.DigitalNumber(), 10);
    SetPropValue(style, "DigitalNumber", Variant(0));
    EXPECT_EQ(style.DigitalNumber(), 10);
    style.SetDigitalNumber(19);
    EXPECT_EQ(style.DigitalNumber(), 10);

    // A decimal count with the name beyond the columns keeps every digit inside the cell.
    style.SetCurrencyNames("AMOUNT=25");
    TRecordingCanvas canvas;
    style.DrawCell(canvas, Cell(), false, 1, "AMOUNT", 1.5);
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::TextOut)) {
        EXPECT_GE(call.Points.at(0).X, Cell().Left);
        EXPECT_LT(call.Points.at(0).X, Cell().Right);
    }
}

TEST_F(CurrencyCells, PaintingDerivesTheColumnsWithoutAnnouncingAChange) {
    style.SetFixColWidth(true);
    // Cleared after SetFixColWidth, which may itself report a change; only what follows is to be
    // counted.
    changes = 0;
    TRecordingCanvas canvas; // digits 6 pixels wide: columns of 7 and lines of 1
    // A column and its line take 7 + 1 = 8 pixels, and 64 / 8 gives 8 columns. The cell of 4
    // pixels would give 0, which is raised to 1.
    style.DrawCell(canvas, Rect(0, 0, 64, 20), false, 1, "AMOUNT", 1.25);
    EXPECT_EQ(style.DigitalNumber(), 8);
    style.DrawCell(canvas, Rect(0, 0, 4, 20), false, 1, "AMOUNT", 1.25);
    EXPECT_EQ(style.DigitalNumber(), 1) << "a narrow cell still has one column";
    EXPECT_EQ(changes, 0);
    // The last paint left one column, so three decimals do not fit.
    style.SetDecimalNumber(3);
    EXPECT_EQ(changes, 0) << "a decimal count the columns cannot hold is refused";
}

TEST_F(CurrencyCells, GridHandsItsAmountCellsToTheStyle) {
    auto form = std::unique_ptr<TForm>(NewComponent<TForm>(nullptr));
    auto* data = NewComponent<TwwClientDataSet>(form.get());
    data->FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    data->CreateDataSet();
    data->Append();
    data->FieldByName("AMOUNT")->SetAsFloat(42);
    data->Post();
    auto* source = NewComponent<TwwDataSource>(form.get());
    source->SetDataSet(data);
    auto* grid = NewComponent<TFDBGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 300, 100);
    grid->SetDataSource(source);
    EXPECT_FALSE(grid->CHNCurrencyFields()->IsEnabled()) << "off in a new grid";
    // With no decimals 42 becomes two texts, "4" and "2". Drawn by the grid itself it would be one
    // text, so the counts show that the style did it.
    SetStrProp(*grid->CHNCurrencyFields(), "CurrencyNames", "AMOUNT=0");
    SetPropValue(*grid->CHNCurrencyFields(), "_Enabled", Variant(true));
    TRecordingCanvas canvas(grid->ClientRect());
    grid->PaintTo(canvas);
    const std::vector<String> texts = canvas.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "4"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2"), 1);
}

} // namespace
