/*
 * Drives an editing grid with simulated keys, mouse presses and focus moves, then checks its
 * cells, its editor and the order of its events. The fixture's handlers append each event to one
 * shared log. A test brings the editor up on a cell with StartOn, which ends by emptying that log,
 * then acts and compares the log as a whole. Some of the grid's work is posted, so its result is
 * there only after ProcessPostedMessages has run.
 */
#include "controls/StrAlignGridEdit.h"

#include "controls/StrAlignGrid.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using kovi::TControlInfo;
using kovi::TNewInplaceEdit;
using kovi::TStringAlignGrid;

namespace {

// A shown form with a grid of 4 columns and 5 rows (one fixed column and row) that edits, and
// an edit beside it to take the focus. Every cell of a data row holds "c:r".
class Editing : public testing_ui::OnForm {
protected:
    // Columns start at 0 but rows at 1, so the fixed column holds texts such as "0:3" while the
    // fixed row stays empty. OnAfterEdit is left unset because one test compares the events with
    // and without it.
    Editing() {
        grid = Add<TStringAlignGrid>(0, 0);
        grid->SetColCount(4);
        grid->SetRowCount(5);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetOptions(grid->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
        for (int c = 0; c < 4; ++c)
            for (int r = 1; r < 5; ++r)
                grid->SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
        other = Add<TEdit>(320, 0);
        form->Show();
        grid->OnBeforeEdit = [this](TObject*, int c, int r) {
            Log("before", c, r);
        };
        grid->OnCancelEdit = [this](TObject*, int c, int r) {
            Log("cancel", c, r);
        };
        // The flag is read at each call, so a test can bring up the editor normally and set refuse
        // afterwards to have the next validation fail.
        grid->OnValidateEdit = [this](TObject*, int c, int r, bool& result) {
            Log("validate", c, r);
            result = !refuse;
        };
    }
    // Runs what is still queued while the log and the base part exist; a handler called later
    // would write to a destroyed vector.
    ~Editing() override { ProcessPostedMessages(); }

    void Log(const char* step, int c, int r) {
        steps.push_back(String(step) + " " + std::to_string(c) + ":" + std::to_string(r));
    }
    void LogAfterEdit() {
        grid->OnAfterEdit = [this](TObject*, int c, int r) {
            Log("after", c, r);
        };
    }
    TNewInplaceEdit* Editor() const { return grid->Editor(); }
    // Keys reach the editor while it has the focus, else the grid.
    TWinControl* KeyTarget() const {
        // The editor may be null or hidden, or may be unable to take the focus, as on a check box
        // cell; in each case the key goes to the grid. The cast gives both branches one pointer
        // type, which the conditional operator needs.
        TNewInplaceEdit* editor = Editor();
        return editor && grid->EditorMode() && editor->CanFocus()
                   ? static_cast<TWinControl*>(editor)
                   : grid;
    }
    // The target is chosen anew for each key, so a key that hides the editor sends the following
    // one to the grid.
    void Key(Word key, TShiftState shift = {}) { KeyTarget()->HandleKeyDown(key, shift); }
    void Type(char ch) { KeyTarget()->HandleKeyPress(ch); }
    // Leaves the editor on the cell with an empty log. The queue is drained before the log is
    // cleared; the other way round, events of the previous cell or of this start could turn up in
    // the test's expected steps.
    void StartOn(int col, int row) {
        grid->SetFocus();
        grid->SetCol(col);
        grid->SetRow(row);
        grid->ShowEditor();
        ProcessPostedMessages();
        steps.clear();
    }
    void Click(TMouseButton button, int col, int row) {
        // The rectangle is taken once, before the press, so press and release hit the same point,
        // two pixels inside the cell's corner.
        const TRect r = grid->CellRect(col, row);
        grid->MouseDownAt(button, {}, r.Left + 2, r.Top + 2);
        grid->MouseUpAt(button, {}, r.Left + 2, r.Top + 2);
    }

    TStringAlignGrid* grid = nullptr;
    TEdit* other = nullptr;
    bool refuse = false;
    // Events in the order they happened, as "step col:row", for example "validate 1:1".
    std::vector<String> steps;
};

using Steps = std::vector<String>;

TEST_F(Editing, BeforeEditRunsOncePerCellWithOrWithoutAnAfterEditHandler) {
    for (const bool withAfterEdit : {false, true}) {
        SCOPED_TRACE(withAfterEdit ? "with OnAfterEdit" : "without OnAfterEdit");
        // The grid lives through both passes, so the handler is reset to keep the first case free
        // of it whatever the order of the loop.
        grid->OnAfterEdit = nullptr;
        if (withAfterEdit)
            LogAfterEdit();
        StartOn(1, 1);
        grid->SetCol(2);
        ProcessPostedMessages();
        // The editor asks again whether it may show: the cell's edit has begun already.
        grid->ShowEditor();
        ProcessPostedMessages();
        // The new cell's start is logged ahead of the old cell's validation, so a start handler
        // cannot count on the previous edit having ended.
        Steps expected{"before 2:1", "validate 1:1"};
        if (withAfterEdit)
            expected.push_back("after 1:1");
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(Editor()->OriginalText(), "2:1");
    }
}

TEST_F(Editing, EscapePutsTheOriginalTextBackAndCancels) {
    StartOn(2, 2);
    Editor()->SetText("typed");
    // Escape logs the cancel alone, without validation, and leaves the editor open with the
    // original text.
    Key(VK_ESCAPE);
    ProcessPostedMessages();
    EXPECT_EQ(Editor()->Text(), "2:2");
    EXPECT_TRUE(grid->EditorMode()) << "the editor stays on the cell";
    EXPECT_EQ(steps, (Steps{"cancel 2:2"}));
    // Moving on still ends the cell's edit.
    grid->SetCol(3);
    ProcessPostedMessages();
    EXPECT_EQ(steps, (Steps{"cancel 2:2", "before 3:2", "validate 2:2"}));
}

TEST_F(Editing, TheEditorsCellFollowsInsertedAndRemovedRows) {
    // Row 3 becomes 2 when row 1 goes and 3 again when a row is inserted. The editor must follow
    // these shifts as the same edit, or the typed text would be taken for another row's.
    StartOn(1, 3);
    Editor()->SetText("typed");
    grid->RemoveRow(1);
    ProcessPostedMessages();
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(Editor()->EditRow(), 2);
    EXPECT_TRUE(steps.empty()) << "no end edit for the row that moved up, no second start";
    grid->InsertRow(1);
    ProcessPostedMessages();
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(Editor()->EditRow(), 3);
    EXPECT_TRUE(steps.empty());

    // Escape restores the text the edited cell had, in the row it moved to.
    Key(VK_ESCAPE);
    ProcessPostedMessages();
    EXPECT_EQ(Editor()->Text(), "1:3");
    EXPECT_EQ(steps, (Steps{"cancel 1:3"}));
    // Column 1 is read once the current cell has left it. The texts slid up one row and back down,
    // so "1:2" and "1:3" are in their old rows, while "1:1" went with the removed row.
    grid->SetCol(2);
    EXPECT_EQ(grid->Cells(1, 3), "1:3");
    EXPECT_EQ(grid->Cells(1, 1), "") << "the inserted row";
    EXPECT_EQ(grid->Cells(1, 2), "1:2");
}

TEST_F(Editing, RemovingTheEditedRowEndsItsEdit) {
    StartOn(1, 2);
    grid->RemoveRow(2);
    ProcessPostedMessages();
    // The row below moved up under the editor: a new edit begins there.
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(1, 2), "1:3");
    // The removed cell gets neither validation nor cancel, since there is no cell left to report.
    // The row number is still 2, but the original text is now that of the old row 3.
    EXPECT_EQ(steps, (Steps{"before 1:2"}));
    EXPECT_EQ(Editor()->OriginalText(), "1:3");
}

TEST_F(Editing, ARefusedValueKeepsTheFocusUntilItIsCancelled) {
    StartOn(1, 1);
    Editor()->SetText("bad");
    refuse = true;
    // The move is first made and then taken back when the validation refuses, so the column is
    // checked only after the queue has run.
    grid->SetCol(2);
    ProcessPostedMessages();
    EXPECT_EQ(grid->Col(), 1) << "the current cell went back";
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "bad") << "the cell keeps the typed text";

    // The refusal leaves SetFocus as an exception, so code after such a call does not run while a
    // bad value is in the editor.
    EXPECT_THROW(other->SetFocus(), EAbort);
    EXPECT_FALSE(other->Focused());

    // Escape cancels; then the focus may go.
    Key(VK_ESCAPE);
    ProcessPostedMessages();
    refuse = false;
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
}

TEST_F(Editing, CancelAndClosingStillWorkWhileAValueIsRefused) {
    auto* cancel = Add<TButton>(320, 40);
    // The modal result is what the button gives the form, and the cancel mark is what makes Escape
    // press it.
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    StartOn(1, 1);
    Editor()->SetText("bad");
    refuse = true;
    grid->SetCol(2);
    ProcessPostedMessages();
    // Makes sure the refusal is in force; without it the closing below would prove nothing. The
    // flag stays set to the end, so Close has to succeed in spite of it.
    ASSERT_THROW(other->SetFocus(), EAbort);

    // Escape offered to the form reaches the cancel button, and the form closes.
    EXPECT_TRUE(form->DialogKey(VK_ESCAPE, {}));
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->Close();
    EXPECT_FALSE(form->Visible());
}

TEST_F(Editing, CheckBoxCellsToggleOnTheLeftButtonAndSpace) {
    // Row -1 gives the control to the column instead of one cell, which is why it appears in row 1
    // here. The values are the checked and the unchecked text, in that order.
    kovi::SetCellControl(*grid, 2, -1, false, "Y;N", TControlInfo::ckCheckBox);
    // An empty cell is neither of the two values; the first toggle makes it "Y" and the next one
    // "N".
    grid->SetCells(2, 1, "");
    StartOn(2, 1);
    EXPECT_TRUE(Editor()->BoundsRect().IsEmpty()) << "the grid draws the box";
    // As the editor cannot take the focus, the space and the other keys below go to the grid
    // itself.
    EXPECT_FALSE(Editor()->CanFocus());

    Click(mbRight, 2, 1);
    EXPECT_EQ(grid->Cells(2, 1), "") << "the right button opens the menu, it flips nothing";
    Click(mbLeft, 2, 1);
    EXPECT_EQ(grid->Cells(2, 1), "Y");
    Type(' ');
    EXPECT_EQ(grid->Cells(2, 1), "N");
    Type('x');
    Key(VK_DELETE);
    EXPECT_EQ(grid->Cells(2, 1), "N");
}

TEST_F(Editing, ListOnlyCombosTakeTheirTextByIncrementalSearch) {
    // With a fixed clock no time passes between the typed characters, so a slow run cannot reset
    // the search.
    auto clock = std::make_shared<TFixedClock>(46000.0);
    ScopedClock scoped(clock);
    // The true argument makes the combo list-only: text can come from an item but not from free
    // typing.
    kovi::SetCellControl(*grid, 3, -1, true, "AND\nOR\nORDER", TControlInfo::ckComboBox);
    int clicks = 0;
    grid->OnComboBoxClick = [&](TObject*) {
        ++clicks;
    };
    StartOn(3, 1);
    EXPECT_EQ(Editor()->EditStyle(), TNewInplaceEdit::esPickList);

    // The search text grows as "o", "or", "ord" and ignores case. The first two find OR and the
    // third only ORDER.
    Type('o');
    EXPECT_EQ(grid->Cells(3, 1), "OR");
    Type('r');
    Type('d');
    EXPECT_EQ(grid->Cells(3, 1), "ORDER");
    Type('z');
    EXPECT_EQ(grid->Cells(3, 1), "ORDER") << "a character that starts no item is dropped";
    // The count fits one report for each of o, r and d, even though r picks OR a second time, and
    // none for the dropped z.
    EXPECT_EQ(clicks, 3);
    Type('a');
    EXPECT_EQ(grid->Cells(3, 1), "AND") << "the character alone is tried";
    // The clock counts in days, so 2.5 seconds are divided by the 86400 seconds of a day.
    clock->Advance(2.5 / 86400.0);
    Type('o');
    EXPECT_EQ(grid->Cells(3, 1), "OR") << "after two seconds the search starts afresh";

    // Neither deleting nor inserting text directly may change a list-only cell.
    Key(VK_DELETE);
    Editor()->TypeText("typed");
    EXPECT_EQ(grid->Cells(3, 1), "OR");
}

TEST_F(Editing, AcceptingFromAnEmptyListKeepsTheCellsValue) {
    kovi::SetCellControl(*grid, 3, 1, false, "one\ttwo", TControlInfo::ckComboBox);
    int clicks = 0;
    grid->OnComboBoxClick = [&](TObject*) {
        ++clicks;
    };
    StartOn(3, 1);
    ASSERT_EQ(Editor()->EditStyle(), TNewInplaceEdit::esPickList);
    // The items are emptied after the editor has come up, so the list opens with nothing to
    // select. Enter must then close it without writing an empty text or reporting a pick.
    grid->ControlCell(3, 1)->Items()->Clear();
    Key(VK_DOWN, {ssAlt});
    ASSERT_TRUE(Editor()->ListVisible());
    Key(VK_RETURN);
    EXPECT_FALSE(Editor()->ListVisible());
    EXPECT_EQ(grid->Cells(3, 1), "3:1");
    EXPECT_EQ(clicks, 0);

    // With items the selected display text (never the code) goes into the cell.
    grid->ControlCell(3, 1)->Items()->Add("one\t1");
    grid->ControlCell(3, 1)->Items()->Add("two\t2");
    Key(VK_DOWN, {ssAlt});
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(grid->Cells(3, 1), "two");
    EXPECT_EQ(clicks, 1);
}

TEST_F(Editing, EllipsisCellsReportTheirButton) {
    kovi::SetCellControl(*grid, 1, -1, false, "", TControlInfo::ckEllipsis);
    int clicks = 0;
    grid->OnEditButtonClick = [&](TObject*) {
        ++clicks;
    };
    StartOn(1, 2);
    const TRect cell = grid->CellRect(1, 2);
    // The editor ends where the button begins, so a press 4 pixels from the cell's right edge goes
    // to the grid and hits the button.
    EXPECT_EQ(Editor()->BoundsRect().Right, cell.Right - TNewInplaceEdit::ButtonWidth);
    grid->MouseDownAt(mbLeft, {}, cell.Right - 4, cell.Top + 4);
    grid->MouseUpAt(mbLeft, {}, cell.Right - 4, cell.Top + 4);
    EXPECT_EQ(clicks, 1);
    // Released away from the button: no click.
    grid->MouseDownAt(mbLeft, {}, cell.Right - 4, cell.Top + 4);
    grid->MouseMoveAt({}, cell.Left + 2, cell.Top + 4);
    grid->MouseUpAt(mbLeft, {}, cell.Left + 2, cell.Top + 4);
    EXPECT_EQ(clicks, 1);
    // Alt with Enter does the same as the button, for use without the mouse.
    Key(VK_RETURN, {ssAlt});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Editing, EnterCommitsAndMovesToTheNextEditableCell) {
    grid->SetAutoEditNextCell(true);
    LogAfterEdit();
    StartOn(3, 4);
    Editor()->SetText("last");
    // Column 1 is closed to editing only now, so the new row's first cell can be taken but not
    // edited. That is why the log below has no "before" entry for it.
    grid->EditCol(1, false);
    Key(VK_RETURN);
    ProcessPostedMessages();
    // Past the last cell a row is added and taken, editable or not.
    EXPECT_EQ(grid->Cells(3, 4), "last");
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(steps, (Steps{"validate 3:4", "after 3:4"}));

    grid->EditCol(1, true);
    // With lc_first the end wraps instead of adding a row: from 3:5, the last cell after the row
    // was added, Enter goes to 1:1.
    grid->SetAfterLastCellEdit(kovi::lc_first);
    StartOn(3, 5);
    Key(VK_RETURN);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);

    // Shift reverses the direction: left, and up at the start of a row.
    StartOn(1, 3);
    // From 1:3 the step left passes the first scrolling column and lands on 3:2. Only this key
    // press is reversed; the stored direction stays nc_rightdown.
    Key(VK_RETURN, {ssShift});
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->NextCellEdit(), kovi::nc_rightdown);

    // A refused value keeps the editor on its cell.
    refuse = true;
    Key(VK_RETURN);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(Editing, TabMovesToTabStopsAndAddsOneLineAtMost) {
    // The grid handles Tab itself only with goTabs among its options.
    grid->SetOptions(grid->Options() + TGridOptions{goTabs});
    grid->SetTabStops(2, false);
    StartOn(1, 1);
    Key(VK_TAB);
    EXPECT_EQ(grid->Col(), 3) << "column 2 is no tab stop";
    Key(VK_TAB, {ssShift});
    EXPECT_EQ(grid->Col(), 1);

    grid->SetAfterLastCellTab(kovi::lc_stop);
    StartOn(3, 4);
    Key(VK_TAB);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 4);

    // Without any tab stop: the current cell stays, and at the end a single line is added.
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetTabStops(c, false);
    grid->SetAfterLastCellTab(kovi::lc_first);
    StartOn(2, 2);
    Key(VK_TAB);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    grid->SetAfterLastCellTab(kovi::lc_newcolrow);
    StartOn(3, 4);
    Key(VK_TAB);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 4);
}

TEST_F(Editing, TheEditorComesBackWithItsSelectionWhenTheFocusReturns) {
    StartOn(2, 2);
    // Selects ":2" in "2:2". Losing the focus validates and hides the editor, so the selection has
    // to be remembered across that and put back when the editor returns.
    Editor()->SetSelStart(1);
    Editor()->SetSelLength(2);
    other->SetFocus();
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(steps, (Steps{"validate 2:2"}));
    grid->SetFocus();
    ProcessPostedMessages();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(Editor()->SelStart(), 1);
    EXPECT_EQ(Editor()->SelLength(), 2);

    // The setting counts for a cell newly entered: its text then starts with nothing selected.
    grid->SetSelectEditText(false);
    grid->SetCol(3);
    EXPECT_EQ(Editor()->SelLength(), 0);
}

TEST_F(Editing, LeftPressesOnFixedCellsReportTheirLine) {
    std::vector<String> clicks;
    grid->OnFixedColClick = [&](TObject*, int col) {
        clicks.push_back("col " + std::to_string(col));
    };
    grid->OnFixedRowClick = [&](TObject*, int row) {
        clicks.push_back("row " + std::to_string(row));
    };
    // A press in the fixed row reports its column and one in the fixed column its row; the right
    // button reports neither.
    Click(mbLeft, 2, 0);
    Click(mbLeft, 0, 3);
    Click(mbRight, 2, 0);
    EXPECT_EQ(clicks, (std::vector<String>{"col 2", "row 3"}));
}

TEST_F(Editing, NextCellStepsInEveryDirection) {
    // A start cell and the cell expected after one step. The first word of a direction is the axis
    // that moves, the second where to go at its end: nc_rightdown from 3:1 runs out of columns and
    // gives 1:2, nc_downright from 1:4 gives 2:1. Column 0 and row 0 are fixed and never a result.
    struct Case {
        kovi::T_nextcell Direction;
        int Col, Row, NextCol, NextRow;
    };
    const Case cases[] = {
        {kovi::nc_rightdown, 3, 1, 1, 2},
        {kovi::nc_downright, 1, 4, 2, 1},
        {kovi::nc_leftdown, 1, 1, 3, 2},
        {kovi::nc_downleft, 2, 4, 1, 1},
        {kovi::nc_leftup, 1, 2, 3, 1},
        {kovi::nc_upleft, 2, 1, 1, 4},
        {kovi::nc_rightup, 3, 2, 1, 1},
        {kovi::nc_upright, 1, 1, 2, 4},
        // Past the end with lc_first: the first cell of the direction.
        {kovi::nc_rightdown, 3, 4, 1, 1},
        {kovi::nc_leftdown, 1, 4, 3, 1},
        {kovi::nc_leftup, 1, 1, 3, 4},
        {kovi::nc_rightup, 3, 1, 1, 4},
    };
    for (const Case& c : cases) {
        int col = c.Col;
        int row = c.Row;
        // Moves the two variables in place, so they are copied from the case to keep its start for
        // the message.
        grid->NextCell(c.Direction, kovi::lc_first, col, row);
        EXPECT_EQ(col, c.NextCol) << c.Direction << " from " << c.Col << ":" << c.Row;
        EXPECT_EQ(row, c.NextRow) << c.Direction << " from " << c.Col << ":" << c.Row;
    }
    int col = 3;
    int row = 4;
    // With lc_stop there is no cell after the last one. Both values come back as -1, which a
    // caller must check before using them as a cell.
    grid->NextCell(kovi::nc_rightdown, kovi::lc_stop, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
    // Adding a column before the first scrolling one for nc_downleft.
    col = 1;
    row = 4;
    // From 1:4 there is neither a row below nor a scrolling column to the left, so a column is
    // inserted at 1. The old column 1 moves to 2, taking "1:1" with it.
    grid->NextCell(kovi::nc_downleft, kovi::lc_newcolrow, col, row);
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(grid->Cells(2, 1), "1:1");
}

TEST_F(Editing, CellHintsComeFromTheCellAndTheHandler) {
    grid->SetHint("grid");
    grid->HintCell(2, 2, "own");
    String hint;
    TPoint where;
    const TRect cell = grid->CellRect(2, 2);
    ASSERT_TRUE(grid->CellHintAt({cell.Left + 3, cell.Top + 3}, hint, where));
    EXPECT_EQ(hint, "own");
    // The hint is placed at the cell's top left corner in screen coordinates, not at the pointer.
    EXPECT_EQ(where, grid->ClientToScreen({cell.Left, cell.Top}));
    const TRect plain = grid->CellRect(3, 3);
    ASSERT_TRUE(grid->CellHintAt({plain.Left + 3, plain.Top + 3}, hint, where));
    EXPECT_EQ(hint, "grid");

    // The handler receives the text already chosen, here "own" or "grid", and may both change it
    // and veto it.
    grid->OnShowHintCell = [](TObject*, int col, int, String& text, bool& canShow,
                              kovi::THintInfo&) {
        text += "!";
        canShow = col != 3;
    };
    EXPECT_FALSE(grid->CellHintAt({plain.Left + 3, plain.Top + 3}, hint, where));
    ASSERT_TRUE(grid->CellHintAt({cell.Left + 3, cell.Top + 3}, hint, where));
    EXPECT_EQ(hint, "own!");
    // The switch outweighs even a hint set on the cell itself.
    grid->SetShowCellHints(false);
    EXPECT_FALSE(grid->CellHintAt({cell.Left + 3, cell.Top + 3}, hint, where));
}

} // namespace
