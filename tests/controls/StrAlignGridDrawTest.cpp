/*
 * Paints a small grid and checks what reaches the canvas. Most tests paint to a recording canvas
 * and search its calls by cell rectangle for fills, texts and bitmap copies; one paints to a real
 * bitmap, because calls alone do not show the pixels of a picture. Changing the grid does not
 * update the recording, so each test has to call Paint again before it looks.
 */
#include "controls/StrAlignGrid.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

using namespace platform;
using kovi::TControlInfo;
using kovi::TStringAlignGrid;

namespace {

// A grid of 4 columns of 60 pixels and 4 rows of 20, one fixed column and row, no scroll bars.
class Drawing : public testing_ui::OnForm {
protected:
    // The cells take up 240 by 80 pixels plus their lines, which fits into 300 by 100. All of them
    // are painted, without scrolling.
    Drawing() {
        grid = Add<TStringAlignGrid>(0, 0);
        grid->SetScrollBars(ssNone);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(20);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->SetBounds(0, 0, 300, 100);
    }
    TRecordingCanvas& Paint() {
        // Cleared on every call, so counts cover the latest painting only. The result refers to
        // the one shared canvas and changes with the next call.
        canvas.Clear();
        grid->PaintTo(canvas);
        return canvas;
    }
    // The colour the cell's background was filled with.
    TColor FillOf(int col, int row) {
        // Keeps the last matching fill, since a later one covers an earlier one. clNone means that
        // no fill had exactly the cell's rectangle.
        TColor color = clNone;
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
            if (call.Rect == grid->CellRect(col, row))
                color = call.BrushColor;
        return color;
    }
    std::vector<TCanvasCall> DrawTextsIn(int col, int row) {
        std::vector<TCanvasCall> found;
        // Matches by the top left corner only, because texts are drawn in a rectangle smaller than
        // the cell.
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::DrawText))
            if (grid->CellRect(col, row).Contains({call.Rect.Left, call.Rect.Top}))
                found.push_back(call);
        return found;
    }
    TStringAlignGrid* grid = nullptr;
    TRecordingCanvas canvas{Rect(0, 0, 300, 100)};
};

TEST_F(Drawing, CheckBoxCellsShowTheirPictureAndFixedCellsTheirText) {
    kovi::SetCellControl(*grid, 2, -1, false, "Y;N", TControlInfo::ckCheckBox);
    grid->SetCells(2, 0, "Flag");
    grid->SetCells(2, 1, "Y");
    grid->SetCells(2, 2, "N");
    TBitmap surface(300, 100);
    grid->PaintTo(surface.Canvas());
    // The tick's pixel of the picture, placed centred in the cell.
    const auto tick = [&](int row) {
        const TRect r = grid->CellRect(2, row);
        return surface.Pixel(r.Left + (r.Width() - 19) / 2 + 2 + 12,
                             r.Top + (r.Height() - 14) / 2 + 1 + 4);
    };
    EXPECT_EQ(tick(1), clBlack);
    EXPECT_EQ(tick(2), clWhite);

    Paint();
    EXPECT_EQ(DrawTextsIn(2, 0).size(), 1u);
    EXPECT_TRUE(DrawTextsIn(2, 1).empty());
    // Row 3 has no text but still gets a picture, as an empty check-box cell counts as unchecked.
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::CopyBitmap).size(), 3u) << "rows 1 to 3";
}

TEST_F(Drawing, TextsFollowAlignmentWrapAndMask) {
    grid->SetCells(1, 1, "right");
    grid->AlignCell(1, 1, kovi::alRight);
    grid->SetCells(2, 1, "a long text that does not fit");
    grid->WordwrapCell(2, 1, kovi::ww_ellipsis);
    grid->SetCells(3, 1, "a long text that wraps");
    grid->WordwrapCol(3, kovi::ww_wordwrap);
    // The 0 in the mask's second part means that the slashes are not stored, so the cell holds
    // digits only and drawing adds them.
    grid->EditMaskCell(1, 2, "9999/99/99;0;_");
    grid->SetCells(1, 2, "20261219");
    grid->EditMaskCell(1, 3, "9999/99/99;0;_");
    Paint();
    const auto flagsOf = [&](int col, int row) {
        // Uses at(0), so a cell without any text call fails with an exception instead of reading
        // past the end.
        return DrawTextsIn(col, row).at(0).Flags;
    };
    EXPECT_TRUE(flagsOf(1, 1) & DT_RIGHT);
    EXPECT_TRUE(flagsOf(2, 1) & DT_END_ELLIPSIS);
    EXPECT_FALSE(flagsOf(2, 1) & DT_WORDBREAK);
    EXPECT_TRUE(flagsOf(3, 1) & DT_WORDBREAK);
    EXPECT_EQ(DrawTextsIn(1, 1).at(0).Rect, grid->CellRect(1, 1).Inflate(-2, -2));
    EXPECT_EQ(DrawTextsIn(1, 2).at(0).Text, "2026/12/19");
    // A text call is still expected here. Without the special case, the mask's slashes and blanks
    // would show in an empty cell.
    EXPECT_EQ(DrawTextsIn(1, 3).at(0).Text, "") << "an empty date shows nothing";
}

TEST_F(Drawing, SelectionColoursAndTheColourHook) {
    grid->SetOptions(grid->Options() + TGridOptions{goRangeSelect});
    grid->SetSelection({1, 1, 2, 1});
    grid->SetSelectedCellColor(clNavy);
    grid->SetColor(clWhite);
    Paint();
    // Reads the focused cell from the grid instead of assuming which end of the selection has the
    // focus; the other selected cell follows from it.
    const TGridCoord focused{grid->Col(), grid->Row()};
    const TGridCoord other{focused.X == 1 ? 2 : 1, 1};
    EXPECT_EQ(FillOf(other.X, other.Y), clNavy);
    EXPECT_EQ(FillOf(focused.X, focused.Y), clWhite) << "the focused cell keeps its colours";
    grid->SetOptions(grid->Options() + TGridOptions{goDrawFocusSelected});
    Paint();
    EXPECT_EQ(FillOf(focused.X, focused.Y), clNavy);
    // Switching this off outranks the selection option set just before, so the plain grid colour
    // returns.
    grid->SetDrawSelection(false);
    Paint();
    EXPECT_EQ(FillOf(other.X, other.Y), clWhite);

    // Alternating rows, fixed cells included.
    grid->OnCalcCellColors = [](TObject*, int, int row, TRect, TGridDrawState, TFont*,
                                TBrush* brush) {
        brush->SetColor(row % 2 ? clYellow : clAqua);
    };
    Paint();
    EXPECT_EQ(FillOf(1, 1), clYellow);
    EXPECT_EQ(FillOf(1, 2), clAqua);
    EXPECT_EQ(FillOf(0, 0), clAqua);
}

TEST_F(Drawing, SelectedComboCellsShowTheirButton) {
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    kovi::SetCellControl(*grid, 2, -1, true, "AND\nOR", TControlInfo::ckComboBox);
    grid->SetCol(2);
    grid->SetRow(1);
    const auto buttonFaces = [&] {
        const TRect cell = grid->CellRect(2, 1);
        // The button takes the rightmost 16 pixels over the full height of the cell.
        const TRect button = Rect(cell.Right - 16, cell.Top, cell.Right, cell.Bottom);
        std::vector<TCanvasCall> faces;
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
            if (call.Rect == button && call.BrushColor == clBtnFace)
                faces.push_back(call);
        return faces.size();
    };
    const auto arrowColours = [&] {
        std::vector<TColor> colours;
        for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::Polygon))
            colours.push_back(call.BrushColor);
        return colours;
    };
    Paint();
    EXPECT_EQ(buttonFaces(), 1u);
    EXPECT_EQ(arrowColours(), std::vector<TColor>{clBtnText});
    grid->EditCol(2, false);
    Paint();
    // A read-only column draws the arrow twice, highlight first and shadow over it, which gives
    // the disabled look. The order is part of the check.
    EXPECT_EQ(arrowColours(), (std::vector<TColor>{clBtnHighlight, clBtnShadow}));
    grid->SetRow(2);
    grid->SetCol(1);
    Paint();
    EXPECT_EQ(buttonFaces(), 0u) << "only the selected cell shows it";
}

TEST_F(Drawing, GridLinesTakeTheirOwnColour) {
    grid->SetGridLineColor(clRed);
    Paint();
    const TRect cell = grid->CellRect(1, 1);
    bool red = false;
    // The cell rectangle leaves out the grid line, so the line on its right starts exactly at
    // cell.Right.
    for (const TCanvasCall& call : canvas.CallsOf(TCanvasOp::FillRect))
        red = red || (call.BrushColor == clRed && call.Rect.Left == cell.Right);
    EXPECT_TRUE(red);
}

TEST_F(Drawing, TheLastColumnFillsTheClientWidthButNeverShrinksBelowAPixel) {
    grid->SetBounds(0, 0, 447, 100);
    struct Case {
        std::vector<int> Widths;
        int Last;
    };
    // What remains is 447 minus the first three columns and 4 pixels of lines. Widths of 131 + 88
    // + 187 leave 37. With 226 the rest is -2 and with 224 it is 0, so the column keeps its 50;
    // with 223 it is 1, the smallest width that is applied.
    for (const Case& c : {Case{{131, 88, 187, 32}, 447 - 406 - 4}, Case{{131, 88, 226, 50}, 50},
                          Case{{131, 88, 224, 50}, 50}, Case{{131, 88, 223, 50}, 1}}) {
        // Switched off while the widths are set, so that no half-finished layout is adjusted.
        // Switching it on again does the adjustment that is checked.
        grid->SetAutoAdjustLastCol(false);
        for (int i = 0; i < 4; ++i)
            grid->SetColWidths(i, c.Widths[static_cast<std::size_t>(i)]);
        grid->SetAutoAdjustLastCol(true);
        EXPECT_EQ(grid->ColWidths(3), c.Last) << c.Widths[2];
    }
}

} // namespace
