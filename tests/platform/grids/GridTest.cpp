/*
 * Drives a string grid through its calls, keys, mouse and painting and compares the outcome with
 * pixel and cell numbers worked out by hand. One fixture builds the grid, and many expectations
 * rest on its geometry: a cell of 40 x 20 is followed by a line one pixel wide, so columns start
 * 41 apart and rows 21 apart. Within a test the steps build on one another: scrolling, selection
 * and moved cells carry over to the next expectation, so they cannot be reordered freely.
 */
#include "platform/grids/StringGrid.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// A grid whose hints name the cell under the point, and show for the cells of column 1 only.
class CellHintGrid : public TStringGrid {
public:
    explicit CellHintGrid(TComponent* owner) : TStringGrid(owner) {}

protected:
    bool HintAt(TPoint point, GridHintRequest& request) override {
        const TGridCoord cell = MouseCoord(point.X, point.Y);
        request.Text = "cell " + std::to_string(cell.X) + ":" + std::to_string(cell.Y);
        request.Area = CellRect(cell.X, cell.Y);
        request.ScreenPos = ClientToScreen({request.Area.Left, request.Area.Top});
        // The request is filled in for a refused cell too. Show alone refuses it, since the return
        // value stays true.
        request.Show = cell.X == 1;
        return true;
    }
};

// A 6 x 10 grid of 40 x 20 cells with one fixed column and row, 200 x 100 pixels: both scroll
// bars show, leaving a client area of 183 x 83.
class Grids : public OnForm {
protected:
    Grids() {
        grid = Add<TStringGrid>(0, 0);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        grid->SetColCount(6);
        grid->SetRowCount(10);
        grid->SetBounds(0, 0, 200, 100);
        // The text names the column and row a cell started in, so after a move it tells where the
        // content came from.
        for (int c = 0; c < grid->ColCount(); ++c)
            for (int r = 0; r < grid->RowCount(); ++r)
                grid->SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
    }
    void Key(Word key, TShiftState shift = {}) {
        // With the editor open, keys go to it as they would with the focus there, so a test of
        // Down or Return also covers the way from the editor to the grid.
        TWinControl* target =
            grid->EditorMode() ? static_cast<TWinControl*>(grid->InplaceEditor()) : grid;
        target->HandleKeyDown(key, shift);
    }
    void Type(char ch) {
        TWinControl* target =
            grid->EditorMode() ? static_cast<TWinControl*>(grid->InplaceEditor()) : grid;
        target->HandleKeyPress(ch);
    }
    TStringGrid* grid = nullptr;
};

TEST_F(Grids, CellRectanglesAndMouseToCellFollowFixedCellsAndScrolling) {
    ASSERT_EQ(grid->ClientWidth(), 183);
    ASSERT_EQ(grid->ClientHeight(), 83);
    EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 40, 20));
    EXPECT_EQ(grid->CellRect(2, 1), Rect(82, 21, 122, 41));
    // Behind the fixed column three columns end at x = 163, and a fourth would need 204 of the 183
    // pixels. Three rows end exactly at 83, the client height.
    EXPECT_EQ(grid->VisibleColCount(), 3);
    EXPECT_EQ(grid->VisibleRowCount(), 3);

    grid->SetLeftCol(10); // clamps to the last column that still shows the last one whole
    EXPECT_EQ(grid->LeftCol(), 3);
    grid->SetTopRow(2);
    EXPECT_TRUE(grid->CellRect(1, 1).IsEmpty());
    EXPECT_TRUE(grid->CellRect(3, 1).IsEmpty());
    EXPECT_EQ(grid->CellRect(3, 2), Rect(41, 21, 81, 41));
    EXPECT_EQ(grid->CellRect(0, 2), Rect(0, 21, 40, 41));

    struct Case {
        int X, Y, Col, Row;
    };
    // With LeftCol 3 and TopRow 2, the point (150, 70) is (150 - 41) / 41 = 2 columns and (70 -
    // 21) / 21 = 2 rows further on, giving 5 and 4. The line at x = 40 still belongs to column 0.
    // At x = 170 the quotient is 3, a column 6 that does not exist, and then both results are -1.
    for (const Case& c : {Case{10, 5, 0, 0}, Case{45, 25, 3, 2}, Case{40, 25, 0, 2},
                          Case{41, 25, 3, 2}, Case{10, 25, 0, 2}, Case{150, 70, 5, 4},
                          Case{170, 70, -1, -1}, Case{190, 10, -1, -1}, Case{-1, 5, -1, -1}}) {
        int col = 0, row = 0;
        grid->MouseToCell(c.X, c.Y, col, row);
        EXPECT_EQ(col, c.Col) << c.X << "," << c.Y;
        EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
    }
}

TEST_F(Grids, ScrollBarsShowAndMoveTheFirstScrollingLines) {
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* bar : grid->Widget()->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Vertical ? vertical : horizontal) = bar;
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_FALSE(vertical->isHidden());
    // The bar counts from the first scrolling row, so its value is TopRow - 1. The maximum 10 - 3
    // - 1 = 6 stands for TopRow 7, where rows 7 to 9 show whole.
    EXPECT_EQ(vertical->maximum(), grid->RowCount() - grid->VisibleRowCount() - 1);
    grid->SetTopRow(4);
    EXPECT_EQ(vertical->value(), 3);
    vertical->setValue(1);
    EXPECT_EQ(grid->TopRow(), 2);
    horizontal->setValue(2);
    EXPECT_EQ(grid->LeftCol(), 3);

    // Everything fits: no scroll bars, the whole control is client area.
    grid->SetBounds(0, 0, 400, 300);
    // The cells need 6 * 41 = 246 by 10 * 21 = 210 pixels. isHidden looks at the bar's own state,
    // while isVisible would also depend on the form being shown.
    EXPECT_TRUE(vertical->isHidden());
    EXPECT_TRUE(horizontal->isHidden());
    EXPECT_EQ(grid->ClientRect(), Rect(0, 0, 400, 300));
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(Grids, KeysMoveTheCurrentCellAndScrollItIntoView) {
    for (int i = 0; i < 4; ++i)
        Key(VK_RIGHT);
    EXPECT_EQ(grid->Col(), 5);
    EXPECT_EQ(grid->LeftCol(), 3);
    Key(VK_HOME);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->LeftCol(), 1);
    Key(VK_END, {ssCtrl});
    EXPECT_EQ(grid->Row(), 9);
    EXPECT_EQ(grid->TopRow(), 9 - grid->VisibleRowCount() + 1);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT); // stops at the first scrolling column
    EXPECT_EQ(grid->Col(), 1);

    // A range grows with Shift; a refused cell keeps the current one.
    Key(VK_RIGHT, {ssShift});
    Key(VK_UP, {ssShift});
    // The range stays anchored at column 1, row 9, while the current cell has gone to column 2,
    // row 8. The rectangle lists left, top, right, bottom.
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 8, 2, 9}));
    grid->OnSelectCell = [](TObject*, int col, int, bool& can) {
        can = col != 3;
    };
    // Both presses aim at column 3: a refusal neither moves the current cell nor skips ahead to
    // column 4.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(Grids, EditorTextReachesTheCellOnlyWhenItHidesOrMoves) {
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    grid->SetCol(2);
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* editor = grid->InplaceEditor();
    EXPECT_EQ(editor->Text(), "2:1");
    EXPECT_EQ(editor->BoundsRect(), grid->CellRect(2, 1));

    editor->SetText("typed");
    // Text in the editor is a draft. Escape drops it and puts the cell's text back into the
    // editor.
    EXPECT_EQ(grid->Cells(2, 1), "2:1");
    Key(VK_ESCAPE);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(editor->Text(), "2:1");
    EXPECT_EQ(grid->Cells(2, 1), "2:1");

    // Typing on the grid opens the editor with the character; moving commits and follows.
    Type('x');
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(editor->Text(), "x");
    Key(VK_DOWN);
    EXPECT_EQ(grid->Cells(2, 1), "x");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(editor->Text(), "2:2");
    EXPECT_EQ(editor->BoundsRect(), grid->CellRect(2, 2));

    // An unchanged text is not written back.
    int writes = 0;
    grid->OnSetEditText = [&](TObject*, int, int, const String&) {
        ++writes;
    };
    Key(VK_RETURN);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(writes, 0);

    // The grid's key handler sees what is typed into the editor and may drop it.
    grid->OnKeyPress = [](TObject*, char& key) {
        if (key >= '0' && key <= '9')
            key = 0;
    };
    // Return closed the editor above, so here it goes to the grid and opens the editor again.
    Key(VK_RETURN);
    char digit = '5';
    // The character is passed by reference: a handler that sets it to 0 drops it, and the call
    // still reports it as handled.
    EXPECT_TRUE(editor->HandleKeyPress(digit));
    EXPECT_EQ(digit, 0);
}

TEST_F(Grids, RowSelectAndMissingEditingKeepTheEditorAway) {
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    // This replaces the whole option set. goEditing is on now, so it is goRowSelect that keeps the
    // editor away.
    grid->SetOptions({goEditing, goRowSelect});
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    grid->SetRow(3);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 3, 5, 3}));
}

TEST_F(Grids, LinesMoveInsertAndDeleteWithTheirCells) {
    std::vector<std::pair<int, int>> moved;
    grid->OnRowMoved = [&](TObject*, int from, int to) {
        moved.emplace_back(from, to);
    };
    // Row 2 is taken out and put back at index 5, so rows 3 to 5 each move up by one.
    grid->MoveRow(2, 5);
    EXPECT_EQ(grid->Cells(1, 5), "1:2");
    EXPECT_EQ(grid->Cells(1, 2), "1:3");
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{2, 5}}));

    grid->InsertColumn(1);
    EXPECT_EQ(grid->ColCount(), 7);
    EXPECT_EQ(grid->Cells(1, 1), "");
    EXPECT_EQ(grid->Cells(2, 1), "1:1");
    grid->RemoveRow(1);
    EXPECT_EQ(grid->RowCount(), 9);
    // Removing row 1 brings up row 2, which holds 1:3 since the move, and the former column 1 sits
    // at index 2 since the insertion.
    EXPECT_EQ(grid->Cells(2, 1), "1:3");

    TStrings* col = grid->Cols(2);
    EXPECT_EQ(col->Count(), 9);
    EXPECT_EQ(col->Strings(0), "1:0");
    col->SetStrings(0, "head");
    EXPECT_EQ(grid->Cells(2, 0), "head");
    // The list is a view of one grid column: writes reach the cells, but its length is the row
    // count, which Add may not change.
    EXPECT_THROW(col->Add("more"), EInvalidOperation);
    EXPECT_THROW(grid->Cells(9, 0), EInvalidOperation);
}

TEST_F(Grids, ColumnsSizeAndMoveWithTheMouse) {
    grid->SetOptions(grid->Options() + TGridOptions{goColSizing, goColMoving});
    std::vector<std::pair<int, int>> moved;
    grid->OnColumnMoved = [&](TObject*, int from, int to) {
        moved.emplace_back(from, to);
    };
    grid->MouseDownAt(mbLeft, {}, 81, 5); // the right edge of column 1
    grid->MouseMoveAt({ssLeft}, 101, 5);
    grid->MouseUpAt(mbLeft, {}, 101, 5);
    EXPECT_EQ(grid->ColWidths(1), 60);

    grid->MouseDownAt(mbLeft, {}, 60, 5); // the title of column 1
    // Column 1 now spans 41 to 101, so column 2 starts at 102 and x = 120 lies in it. The new
    // width of 60 travels with the column.
    grid->MouseUpAt(mbLeft, {}, 120, 5);  // dropped on column 2
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(grid->Cells(2, 3), "1:3");
    EXPECT_EQ(grid->ColWidths(2), 60);
}

TEST_F(Grids, PaintingDrawsTheShownCellsWithTheirStates) {
    grid->SetCol(2);
    std::vector<std::pair<int, int>> drawn;
    grid->OnDrawCell = [&](TObject*, int col, int row, TRect, TGridDrawState state) {
        if (state.Contains(gdSelected))
            drawn.emplace_back(col, row);
    };
    TRecordingCanvas canvas(Rect(0, 0, 183, 83));
    grid->PaintTo(canvas);
    const std::vector<String> texts = canvas.Texts();
    // Rows 0 to 3 (the last one partly) and columns 0 to 4 (the last one partly) show.
    EXPECT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts.front(), "0:0");
    EXPECT_EQ(texts.back(), "4:3");
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{2, 1}}));
    bool highlighted = false;
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
        if (call.Rect == grid->CellRect(2, 1))
            highlighted = highlighted || call.BrushColor == clHighlight;
    EXPECT_FALSE(highlighted) << "the focused cell is not highlighted without goDrawFocusSelected";
}

TEST_F(Grids, TooltipsOfTheGridAndItsEditorAskTheGrid) {
    auto* hinted = Add<CellHintGrid>(0, 0);
    hinted->SetBounds(0, 0, 200, 100);
    form->Show();
    const TRect cell = hinted->CellRect(1, 1);
    QHelpEvent onCell(QEvent::ToolTip, QPoint(cell.Left + 2, cell.Top + 2), QPoint());
    QApplication::sendEvent(hinted->Widget(), &onCell);
    EXPECT_EQ(QToolTip::text().toStdString(), "cell 1:1");
    const TRect other = hinted->CellRect(2, 1);
    QHelpEvent offCell(QEvent::ToolTip, QPoint(other.Left + 2, other.Top + 2), QPoint());
    QApplication::sendEvent(hinted->Widget(), &offCell);
    EXPECT_NE(QToolTip::text().toStdString(), "cell 2:1") << "a refused hint does not show";

    // Over the editor the point is the grid's.
    hinted->SetOptions(hinted->Options() + TGridOptions{goEditing});
    hinted->SetCol(1);
    hinted->ShowEditor();
    ASSERT_TRUE(hinted->EditorMode());
    // The point is in the editor's own coordinates. Taken as a grid point, (2, 2) would be cell
    // 0:0, so the hint for cell 1:1 shows that it was translated.
    QHelpEvent onEditor(QEvent::ToolTip, QPoint(2, 2), QPoint());
    QApplication::sendEvent(hinted->InplaceEditor()->Widget(), &onEditor);
    EXPECT_EQ(QToolTip::text().toStdString(), "cell 1:1");
}

} // namespace
