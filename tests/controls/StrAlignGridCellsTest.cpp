/*
 * Checks the settings a string grid keeps for cells, columns and rows, and which of them wins when
 * several apply. The same method name reads with a column and row and writes when a value follows,
 * so most tests write at one level and read back at the cell. Settings live in records apart from
 * the texts, so inserting, removing and moving lines has to shift both together. The later tests
 * do this in sequence on one grid, where each step builds on the layout left by the step before.
 * Free functions such as SetCellControl and GetCellValue work on top of the same grid.
 */
#include "controls/StrAlignGrid.h"
#include "platform/core/Rtti.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using kovi::TControlInfo;
using kovi::TGridStrings;
using kovi::TStringAlignGrid;

namespace {

// A grid of 4 columns and 5 rows, one fixed column and row.
class CellProperties : public testing_ui::OnForm {
protected:
    CellProperties() {
        grid = Add<TStringAlignGrid>(0, 0);
        grid->SetColCount(4);
        grid->SetRowCount(5);
    }
    // The cell texts of a row, joined by "|".
    String RowText(int row) const {
        // Separators come only between cells, so an empty row of four columns reads as "|||".
        String text;
        for (int col = 0; col < grid->ColCount(); ++col)
            text += (col ? "|" : "") + grid->Cells(col, row);
        return text;
    }
    TStringAlignGrid* grid = nullptr;
};

TEST_F(CellProperties, LookupRunsFromCellToColumnToRowToTheGrid) {
    EXPECT_EQ(grid->AlignCell(2, 2), kovi::alLeft);
    grid->AlignRow(2, kovi::alCenter);
    EXPECT_EQ(grid->AlignCell(2, 2), kovi::alCenter);
    // The row record from above still exists, so the change from centre to right shows that a
    // column record outranks it.
    grid->AlignCol(2, kovi::alRight);
    EXPECT_EQ(grid->AlignCell(2, 2), kovi::alRight);
    grid->AlignCell(2, 2, kovi::alCenter);
    EXPECT_EQ(grid->AlignCell(2, 2), kovi::alCenter);
    // The cell record covers (2, 2) alone; the cell below still takes its value from the column.
    EXPECT_EQ(grid->AlignCell(2, 3), kovi::alRight);

    // Fixed cells look at the fixed lists: a fixed-row record centres its whole row, also
    // where columns have records of their own.
    grid->FixedAlignRow(0, kovi::alCenter);
    // Column 2 has its own right alignment, but that is a record for scrolling cells, and (2, 0)
    // lies in the fixed row.
    EXPECT_EQ(grid->AlignCell(2, 0), kovi::alCenter);
    EXPECT_EQ(grid->AlignCell(0, 0), kovi::alCenter);
    // Row 2 still has its centre record from the start of the test, and the fixed cell (0, 2) does
    // not see it.
    EXPECT_EQ(grid->AlignCell(0, 2), kovi::alLeft) << "a fixed column skips the row records";

    // The grid's "default" values read as left and no wrapping.
    grid->SetAlignment(kovi::alDefault);
    grid->SetWordwrap(kovi::ww_default);
    EXPECT_EQ(grid->AlignCell(1, 1), kovi::alLeft);
    EXPECT_EQ(grid->WordwrapCell(1, 1), kovi::ww_none);

    // Editability: a cell of an editable column made read-only; the reset lets the column
    // rule apply again.
    grid->EditCol(1, true);
    grid->SetEditable(false);
    grid->EditCell(1, 2, false);
    EXPECT_TRUE(grid->EditCell(1, 1));
    EXPECT_FALSE(grid->EditCell(1, 2));
    EXPECT_FALSE(grid->EditCell(2, 1));
    grid->ResetCellProperties(1, 2);
    EXPECT_TRUE(grid->EditCell(1, 2));
}

TEST_F(CellProperties, FontsAndBrushesOfFixedCellsStartFromTheirOwnDefaults) {
    grid->Font()->SetName("Grid Face");
    grid->FixedFont()->SetName("Fixed Face");
    EXPECT_EQ(grid->EffectiveFont(1, 0).Name(), "Fixed Face");
    EXPECT_EQ(grid->EffectiveFont(1, 1).Name(), "Grid Face");

    // A record's font starts as a copy of the grid's font and is changed in place.
    grid->FontCol(2)->SetColor(clRed);
    EXPECT_EQ(grid->EffectiveFont(2, 1).Color(), clRed);
    EXPECT_EQ(grid->EffectiveFont(2, 1).Name(), "Grid Face");
    EXPECT_EQ(grid->EffectiveFont(2, 0).Name(), "Fixed Face") << "fixed cells skip column records";

    grid->SetColor(clWhite);
    grid->SetFixedColor(clYellow);
    EXPECT_EQ(grid->ColorCell(1, 1), clWhite);
    EXPECT_EQ(grid->ColorCell(1, 0), clYellow);
    grid->BrushRow(3)->SetColor(clAqua);
    EXPECT_EQ(grid->ColorCell(1, 3), clAqua);

    // Selection colours use the scrolling lists, fixed cells included.
    EXPECT_EQ(grid->SelectedColorCell(1, 1), clActiveCaption);
    // Unlike the brush and font lookups above, this column record also reaches the fixed cell (1,
    // 0).
    grid->SelectedColorCol(1, clNavy);
    EXPECT_EQ(grid->SelectedColorCell(1, 0), clNavy);
    EXPECT_EQ(grid->SelectedFontColorCell(1, 1), clWhite);
}

TEST_F(CellProperties, SettingsByNameReachTheGridsOwnSetters) {
    // Settings documents set properties by name: the grid's redeclared ones take effect.
    SetOrdProp(*grid, "FixedColor", clYellow);
    EXPECT_EQ(grid->FixedBrush()->Color(), clYellow);
    // The enumeration value is passed by its name as text and converted on the way to the setter.
    SetPropValue(*grid, "Alignment", Variant("alCenter"));
    EXPECT_EQ(grid->AlignCell(1, 1), kovi::alCenter);
    SetPropValue(*grid, "AfterLastCellEdit", Variant("lc_first"));
    EXPECT_EQ(grid->AfterLastCellEdit(), kovi::lc_first);
}

TEST_F(CellProperties, HintsFallBackToTheGridsHintUnlessTheCellHasOne) {
    grid->SetHint("grid hint");
    grid->HintCell(1, 1, "own hint");
    // Storing an empty hint is not the same as storing none: (2, 1) has a record that is empty,
    // while (3, 1) has no record and falls back to the grid.
    grid->HintCell(2, 1, "");
    EXPECT_EQ(grid->HintCell(1, 1), "own hint");
    EXPECT_EQ(grid->HintCell(2, 1), "") << "an empty hint hides the grid's";
    EXPECT_EQ(grid->HintCell(3, 1), "grid hint");
}

TEST_F(CellProperties, NegativeNumbersReadNothingAndWriteNothing) {
    grid->SetCells(1, 1, "kept");
    grid->AlignCell(-1, 1, kovi::alRight);
    grid->AlignCol(-1, kovi::alRight);
    grid->FixedAlignRow(-3, kovi::alRight);
    grid->EditCell(1, -1, false);
    grid->HintCell(-1, -1, "x");
    grid->EditMaskCell(-2, 0, "!99;1;_");
    grid->SelectedColorRow(-1, clRed);
    // Calls that return a pointer give nullptr for a negative number instead of making a record,
    // so callers with computed indexes must test the result.
    EXPECT_EQ(grid->FontCell(-1, 2), nullptr);
    EXPECT_EQ(grid->BrushFixedCol(-1), nullptr);
    EXPECT_EQ(grid->ControlRow(-1), nullptr);
    kovi::SetCellText(*grid, -1, 1, "lost");
    // A row of -1 elsewhere means the whole column, but here the column is negative as well, so
    // there is nothing to set.
    kovi::SetCellControl(*grid, -1, -1, false, "Y;N", TControlInfo::ckCheckBox);

    // Reading outside the grid gives defaults, and the cells inside must be unchanged: (1, 1)
    // keeps its alignment, editability, control and text. The row 99 check covers the far end.
    EXPECT_EQ(grid->AlignCell(-1, 1), kovi::alLeft);
    EXPECT_EQ(grid->AlignCell(1, 1), kovi::alLeft);
    EXPECT_TRUE(grid->EditCell(1, 1));
    EXPECT_EQ(grid->HintCell(-1, -1), "");
    EXPECT_EQ(grid->EditMaskCell(-2, 0), "");
    EXPECT_EQ(kovi::GetCellValue(*grid, -1, 1), "");
    EXPECT_EQ(kovi::GetCellValue(*grid, 1, 99), "");
    EXPECT_EQ(grid->CellControl(1, 1).Kind(), TControlInfo::ckNone);
    EXPECT_EQ(grid->Cells(1, 1), "kept");
}

TEST_F(CellProperties, CheckBoxCellsReadAsTheirTwoValues) {
    // Row -1 applies the control to the whole of column 2. "Y;N" is split at the semicolon into
    // the checked and then the unchecked value.
    kovi::SetCellControl(*grid, 2, -1, false, "Y;N", TControlInfo::ckCheckBox);
    grid->SetCells(2, 0, "Header");
    struct Case {
        String Text, Value;
    };
    // Only a text equal to the checked value counts as checked; the empty text and the stray "x"
    // both read as "N".
    for (const Case& c : {Case{"", "N"}, Case{"x", "N"}, Case{"N", "N"}, Case{"Y", "Y"}}) {
        grid->SetCells(2, 1, c.Text);
        EXPECT_EQ(kovi::GetCellValue(*grid, 2, 1), c.Value) << c.Text;
    }
    EXPECT_EQ(kovi::GetCellValue(*grid, 2, 0), "Header") << "fixed cells read as their text";

    // Without ";" both values are empty.
    kovi::SetCellControl(*grid, 3, 1, false, "Y", TControlInfo::ckCheckBox);
    EXPECT_EQ(grid->CellControl(3, 1).CheckedValue(), "");
    EXPECT_EQ(grid->CellControl(3, 1).UncheckedValue(), "");

    // A control of kind none on a cell leaves the column's control in force.
    grid->ControlCell(2, 3);
    EXPECT_EQ(grid->CellControl(2, 3).Kind(), TControlInfo::ckCheckBox);
}

TEST_F(CellProperties, ControlKindsKeepOnlyTheirOwnFields) {
    TControlInfo info;
    int changes = 0;
    info.OnChange = [&] {
        ++changes;
    };
    info.SetKind(TControlInfo::ckComboBox);
    ASSERT_NE(info.Items(), nullptr);
    info.Items()->Add("AND");
    // A combo box has no text of its own, so this is dropped without an error.
    info.SetText("ignored");
    EXPECT_EQ(info.Text(), "");
    info.SetKind(TControlInfo::ckCheckBox);
    EXPECT_EQ(info.Items(), nullptr);
    info.SetCheckedValue("Y");
    info.SetKind(TControlInfo::ckComboBox);
    EXPECT_EQ(info.CheckedValue(), "");
    EXPECT_EQ(info.Items()->Count(), 0) << "a new kind 3 starts with an empty list";
    info.SetKind(TControlInfo::ckText);
    info.SetText("stored");
    EXPECT_EQ(info.Text(), "stored");
    // The six are four changes of kind, the checked value and the stored text. Adding to Items and
    // the ignored text are not among them.
    EXPECT_EQ(changes, 6);

    // Items assigned from a plain list get the default settings; from items, theirs.
    TGridStrings items;
    items.SetListOnly(true);
    items.SetDropDownCount(3);
    TStringList plain;
    plain.Add("a\tA");
    // Assigning the plain list resets both settings made above: ListOnly goes back to false and
    // the drop-down count from 3 to 8.
    items.Assign(&plain);
    EXPECT_FALSE(items.ListOnly());
    EXPECT_EQ(items.DropDownCount(), 8);
    // The shown part of an item ends at the tab, so "a\tA" displays as "a".
    EXPECT_EQ(items.DisplayText(0), "a");
    TGridStrings copy;
    items.SetListOnly(true);
    copy.Assign(&items);
    EXPECT_TRUE(copy.ListOnly());
}

TEST_F(CellProperties, SetCellControlMakesListOnlyComboColumns) {
    // The line break separates the items, and the flag set to true becomes ListOnly. Row -1 again
    // means the whole column.
    kovi::SetCellControl(*grid, 3, -1, true, "AND\nOR", TControlInfo::ckComboBox);
    const TControlInfo& control = grid->CellControl(3, 2);
    ASSERT_EQ(control.Kind(), TControlInfo::ckComboBox);
    ASSERT_EQ(control.Items()->Count(), 2);
    EXPECT_EQ(control.Items()->Get(1), "OR");
    EXPECT_TRUE(control.Items()->ListOnly());
}

TEST_F(CellProperties, RemovingAndInsertingRowsMovesRecordsHintsAndTexts) {
    for (int row = 1; row < 5; ++row) {
        grid->SetCells(1, row, "r" + std::to_string(row));
        grid->HintCell(1, row, "h" + std::to_string(row));
    }
    grid->AlignCell(1, 3, kovi::alRight);
    grid->AlignRow(2, kovi::alCenter);

    // Rows 3 and 4 move up to 2 and 3. Texts, hints and cell records have to move by the same
    // step, or a cell would show another row's settings.
    grid->RemoveRow(2);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 2), "r3");
    EXPECT_EQ(grid->HintCell(1, 2), "h3");
    EXPECT_EQ(grid->AlignCell(1, 2), kovi::alRight) << "row 3's cell record moved up";
    // Had the row record stayed behind, column 2 would read as centred here.
    EXPECT_EQ(grid->AlignCell(2, 2), kovi::alLeft) << "row 2's record went with it";

    // Everything from row 2 on moves down again, and the new row starts without texts or records.
    grid->InsertRow(2);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(RowText(2), "|||");
    EXPECT_EQ(grid->Cells(1, 3), "r3");
    EXPECT_EQ(grid->HintCell(1, 3), "h3");
    EXPECT_EQ(grid->AlignCell(1, 3), kovi::alRight);
    EXPECT_EQ(grid->AlignCell(1, 2), kovi::alLeft);

    // Inserting at a fixed row inserts below the fixed rows; at RowCount appends.
    grid->InsertRow(0);
    EXPECT_EQ(RowText(1), "|||");
    EXPECT_EQ(grid->Cells(1, 2), "r1");
    grid->InsertRow(grid->RowCount());
    EXPECT_EQ(RowText(grid->RowCount() - 1), "|||");

    // Outside the data rows nothing happens.
    const int rows = grid->RowCount();
    grid->RemoveRow(0);
    grid->RemoveRow(rows);
    EXPECT_EQ(grid->RowCount(), rows);
}

TEST_F(CellProperties, RemovingTheOnlyDataRowEmptiesIt) {
    // Leaves one fixed row and one data row. That data row cannot go, so removing it clears its
    // text, hint and record and keeps the row count at 2.
    grid->SetRowCount(2);
    grid->SetCells(1, 1, "only");
    grid->HintCell(1, 1, "hint");
    grid->AlignCell(1, 1, kovi::alRight);
    grid->RemoveRow(1);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "");
    EXPECT_EQ(grid->HintCell(1, 1), "");
    EXPECT_EQ(grid->AlignCell(1, 1), kovi::alLeft);
}

TEST_F(CellProperties, InsertingColumnsAndMovingLinesCarryTheRecords) {
    grid->SetCells(1, 1, "a");
    grid->AlignCol(1, kovi::alRight);
    grid->FixedAlignCol(1, kovi::alCenter);
    // The scrolling record of column 1 moves to column 2 with its text, while the record for the
    // fixed cells keeps its number. That is why (1, 1) reads left and (1, 0) reads centre.
    grid->InsertColumn(1);
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->Cells(2, 1), "a");
    EXPECT_EQ(grid->AlignCell(2, 1), kovi::alRight);
    EXPECT_EQ(grid->AlignCell(1, 1), kovi::alLeft);
    EXPECT_EQ(grid->AlignCell(1, 0), kovi::alCenter) << "fixed-column records stay";

    grid->HintCell(2, 3, "moving");
    // Row 3 goes to row 1 and the rows between move down by one, which takes the text "a" from row
    // 1 to row 2.
    grid->MoveRow(3, 1);
    EXPECT_EQ(grid->HintCell(2, 1), "moving");
    EXPECT_EQ(grid->Cells(2, 2), "a");
    // The column record moves along with the hint and the text, so the right alignment is now
    // found in column 3.
    grid->MoveColumn(2, 3);
    EXPECT_EQ(grid->HintCell(3, 1), "moving");
    EXPECT_EQ(grid->AlignCell(3, 2), kovi::alRight);
}

TEST_F(CellProperties, ConversionRewritesTextsAndTheFontsRecordsHave) {
    grid->SetCells(1, 1, "国");
    grid->SetCells(2, 0, "国家");
    grid->HintCell(1, 2, "国");
    kovi::SetCellControl(*grid, 3, -1, true, "国\tG", TControlInfo::ckComboBox);
    kovi::SetCellControl(*grid, 2, -1, false, "Y;N", TControlInfo::ckCheckBox);
    grid->FontCell(1, 1)->SetName("Cell");
    grid->FontFixedRow(0)->SetName("Fixed");
    int fonts = 0;
    grid->ConvertCells(
        [](const String& text) {
            String out = text;
            // The loop ends because the replacement does not contain the searched character. The
            // length is taken from the string itself, as one character may take up several units.
            for (auto at = out.find("国"); at != String::npos; at = out.find("国"))
                out.replace(at, String("国").size(), "國");
            return out;
        },
        [&](TFont& font) {
            ++fonts;
            font.SetStyle({fsBold});
        });
    EXPECT_EQ(grid->Cells(1, 1), "國");
    EXPECT_EQ(grid->Cells(2, 0), "國家");
    EXPECT_EQ(grid->HintCell(1, 2), "國");
    EXPECT_EQ(grid->CellControl(3, 1).Items()->Get(0), "國\tG");
    // Two fonts were made above, one for a cell and one for a fixed row; asking the other records
    // for a font would create it and raise the count.
    EXPECT_EQ(fonts, 2) << "only fonts that exist are converted; none is made";
    // GetCellValue would read this cell as "N". Conversion has to work on the stored text, or it
    // would write that value into empty cells.
    EXPECT_EQ(grid->Cells(2, 1), "") << "an empty check-box cell keeps its text";

    // As an indexed list the cells are no objects, but their texts transform alike.
    IIndexedItems& cells = *grid;
    EXPECT_EQ(cells.IndexedItemCount(), 4 * 5);
    EXPECT_EQ(cells.IndexedItem(0), nullptr);
    cells.TransformItemTexts([](const String& text) { return text == "國" ? "国" : text; });
    EXPECT_EQ(grid->Cells(1, 1), "国");
    EXPECT_EQ(grid->HintCell(1, 2), "国");
}

} // namespace
