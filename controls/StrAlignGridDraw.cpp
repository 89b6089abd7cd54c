// The drawing part of TStringAlignGrid: each cell with its effective font, brush, selection
// colours, text (aligned, wrapped and through its mask), check box and button.
#include "controls/StrAlignGrid.h"
#include "controls/StrAlignGridEdit.h"
#include "platform/ui/Bitmap.h"

namespace kovi {

using namespace platform;

namespace {

// Shared with the in-place editor, so the painted button and the editor's agree in width.
constexpr int CellButtonWidth = TNewInplaceEdit::ButtonWidth;

} // namespace

TColor TStringAlignGrid::GridLinesColor(bool fixed) const {
    return fixed ? TStringGrid::GridLinesColor(true) : gridLineColor_;
}

void TStringAlignGrid::PrepareCanvas(int col, int row, TGridDrawState state) {
    // A local rectangle: what PrepareCell does to it is dropped here.
    TRect rect = CellRect(col, row);
    PrepareCell(col, row, state, rect);
}

void TStringAlignGrid::PrepareCell(int col, int row, TGridDrawState state, TRect& rect) {
    TCanvas& canvas = Canvas();
    // The order matters: the cell's own font and brush first, then the selection colours over
    // them, and last the event, which can override both.
    canvas.Font().Assign(&EffectiveFont(col, row));
    canvas.Brush().Assign(&EffectiveBrush(col, row));
    // The focused cell is left out of the selection colours unless goDrawFocusSelected or
    // goRowSelect is set; other selected cells always qualify.
    const bool highlight = !state.Contains(gdFocused) || Options().Contains(goDrawFocusSelected) ||
                           Options().Contains(goRowSelect);
    if (drawSelection_ && state.Contains(gdSelected) && highlight) {
        canvas.Brush().SetColor(SelectedColorCell(col, row));
        canvas.Font().SetColor(SelectedFontColorCell(col, row));
    }
    // The grid lines lie beside the cell, drawn by the grid in GridLineColor; the background
    // is filled by the grid after this step when DefaultDrawing is on.
    CalcCellColors(col, row, rect, state);
}

void TStringAlignGrid::CalcCellColors(int col, int row, const TRect& rect, TGridDrawState state) {
    // The handler gets the canvas's own font and brush, so its changes act directly on the drawing
    // that follows.
    OnCalcCellColors(this, col, row, rect, state, &Canvas().Font(), &Canvas().Brush());
}

void TStringAlignGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TRect r = rect;
    // Buttons come first because they narrow r; the text or check box then uses only the width
    // that is left.
    if (DefaultDrawing())
        DrawCellButtons(col, row, state, r);
    // Fixed cells show their value as text even when their control is a check box. A check box
    // cell returns here, so OnDrawCell is not raised for it.
    if (DefaultDrawing() && !state.Contains(gdFixed) && IsCheckCell(col, row)) {
        DrawCheckBox(col, row, r);
        return;
    }
    DrawCellText(col, row, state, r);
    // The string grid's own drawing would draw the text again: only its event.
    OnDrawCell(this, col, row, rect, state);
}

void TStringAlignGrid::DrawCellText(int col, int row, TGridDrawState, TRect& rect) {
    if (!DefaultDrawing())
        return;
    String text = GetCellValue(*this, col, row);
    const String mask = EditMaskCell(col, row);
    if (!mask.empty()) {
        const String shown = FormatMaskText(mask, text);
        // A value that shows like an empty one is drawn as nothing.
        text = shown != FormatMaskText(mask, String()) ? shown : String();
    }
    // Leaves a margin of two pixels on each side: a cell of 100 by 20 gives the text 96 by 16.
    // DT_NOPREFIX below makes an ampersand appear as typed.
    rect = rect.Inflate(-2, -2);
    unsigned flags = DT_TOP | DT_NOPREFIX;
    switch (AlignCell(col, row)) {
    case alRight:
        flags |= DT_RIGHT;
        break;
    case alCenter:
        flags |= DT_CENTER;
        break;
    // Covers alLeft and also alDefault, when no level sets an alignment.
    default:
        flags |= DT_LEFT;
        break;
    }
    switch (WordwrapCell(col, row)) {
    case ww_wordwrap:
        flags |= DT_WORDBREAK;
        break;
    case ww_ellipsis:
        flags |= DT_END_ELLIPSIS;
        break;
    default:
        break;
    }
    TRect textRect = rect;
    Canvas().DrawText(text, textRect, flags);
}

void TStringAlignGrid::DrawCheckBox(int col, int row, TRect& rect) {
    const TControlInfo& control = CellControl(col, row);
    // Only an exact match with the checked text shows as checked; any other value, not just the
    // unchecked text, gives the unchecked picture.
    const TBitmap& picture =
        GetCellValue(*this, col, row) == control.CheckedValue() ? *checkPicture_ : *uncheckPicture_;
    // Centred, then moved two pixels right and one down. With a picture 13 wide in a cell 64 wide,
    // x is 25 + 2 = 27. Both pictures are placed by the size of the checked one, so the box does
    // not shift when toggled.
    const int x = (rect.Width() - checkPicture_->Width()) / 2 + 2;
    const int y = (rect.Height() - checkPicture_->Height()) / 2 + 1;
    TCanvas& canvas = Canvas();
    canvas.Brush().Assign(&EffectiveBrush(col, row));
    canvas.Brush().SetStyle(bsClear);
    canvas.Draw(rect.Left + x, rect.Top + y, picture);
}

void TStringAlignGrid::DrawCellButtons(int col, int row, TGridDrawState state, TRect& rect) {
    // Only a selected or focused cell of an editable grid without row selection gets a button;
    // elsewhere rect stays whole for the text.
    if (!(state.Contains(gdSelected) || state.Contains(gdFocused)) ||
        !Options().Contains(goEditing) || Options().Contains(goRowSelect))
        return;
    switch (CellControl(col, row).Kind()) {
    case TControlInfo::ckEllipsis:
        DrawEllipsisButton(col, row, state, rect);
        break;
    case TControlInfo::ckComboBox:
        DrawComboButton(col, row, state, rect);
        break;
    default:
        break;
    }
}

namespace {

// The face and the two frames of a cell button in the rightmost 16 pixels; narrows the rest.
int DrawButtonFace(TCanvas& canvas, TRect& rect, bool pressed) {
    // With rect.Right at 100 the face spans 84 to 100, and the rest of the cell ends at 84.
    const int left = rect.Right - CellButtonWidth;
    const TRect face = Rect(left, rect.Top, rect.Right, rect.Bottom);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(face);
    // LineTo does not paint its end point, so the last line runs one pixel past the left edge to
    // close the corner. The pen changes colour at the top right without moving, which makes that
    // corner pixel part of the second colour.
    const auto frame = [&](const TRect& r, TColor topLeft, TColor bottomRight) {
        canvas.Pen().SetColor(topLeft);
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.Pen().SetColor(bottomRight);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Left - 1, r.Bottom - 1);
    };
    // Pressed gives one flat frame in a single colour; raised gives two nested frames, light at
    // the top left and dark at the bottom right.
    if (pressed) {
        frame(face, clBtnShadow, clBtnShadow);
    } else {
        frame(face, cl3DLight, cl3DDkShadow);
        frame(face.Inflate(-1, -1), clBtnHighlight, clBtnShadow);
    }
    rect.Right = left;
    return left;
}

// Points down: x1 and x2 are the ends of the top edge, x3 the tip. Pen and brush share the colour,
// so no outline shows.
void Triangle(TCanvas& canvas, TColor color, int x1, int x2, int x3, int yTop, int yBottom) {
    canvas.Pen().SetColor(color);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.Polygon({{x1, yTop}, {x2, yTop}, {x3, yBottom}});
}

} // namespace

int TStringAlignGrid::DrawButtonFrame(int col, int row, TRect& rect) {
    const TNewInplaceEdit* editor = Editor();
    // The editor serves the current cell only, so a button in any other cell is drawn raised.
    const bool pressed = editor && editor->Pressed() && col == Col() && row == Row();
    return DrawButtonFace(Canvas(), rect, pressed);
}

void TStringAlignGrid::DrawComboButton(int col, int row, TGridDrawState, TRect& rect) {
    TCanvas& canvas = Canvas();
    const int top = rect.Top;
    const int h = rect.Height() / 2;
    const int l = DrawButtonFrame(col, row, rect);
    const bool enabled = IsEnabled() && EditCell(col, row);
    if (enabled) {
        // In a cell 20 high with top 0 and l at 84, h is 10 and the corners are (88, 8), (94, 8)
        // and (91, 11).
        Triangle(canvas, clBtnText, l + 4, l + 10, l + 7, top + h - 2, top + h + 1);
    } else {
        // The light copy, two pixels right and one down, has to come first so that the grey arrow
        // covers it and looks engraved.
        Triangle(canvas, clBtnHighlight, l + 6, l + 12, l + 9, top + h - 1, top + h + 2);
        Triangle(canvas, clBtnShadow, l + 4, l + 10, l + 7, top + h - 2, top + h + 1);
    }
}

void TStringAlignGrid::DrawEllipsisButton(int col, int row, TGridDrawState, TRect& rect) {
    TCanvas& canvas = Canvas();
    const int top = rect.Top;
    const int h = rect.Height() / 2;
    const int l = DrawButtonFrame(col, row, rect);
    if (!(IsEnabled() && EditCell(col, row)))
        Triangle(canvas, clBtnHighlight, l + 6, l + 12, l + 9, top + h - 1, top + h + 2);
    // The dots sit just above the middle: a cell 20 high puts them at top + 8. At a height of 4 or
    // 5 that would be the top edge itself, so they move down one pixel.
    const int y = h == 2 ? top + 1 : top + h - 2;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBlack);
    for (const int x : {l + 3, l + 7, l + 11})
        canvas.FillRect(Bounds(x, y, 2, 2));
}

void TStringAlignGrid::DrawCellFocus(int col, int row, const TRect& rect) {
    // When the selection is drawn in colour, no focus rectangle is added to it.
    if (!DefaultDrawing() || drawSelection_ || !Focused())
        return;
    if (Options().Contains(goEditing) && Options().Contains(goAlwaysShowEditor))
        return;
    switch (CellControl(col, row).Kind()) {
    case TControlInfo::ckCheckBox:
        return;
    case TControlInfo::ckEllipsis:
    case TControlInfo::ckComboBox:
        // Without goEditing no button is drawn, and the inherited code gets the whole cell.
        if (Options().Contains(goEditing)) {
            TRect focus = rect;
            // Keeps the focus rectangle off the button. The maximum guards narrow cells: with Left
            // 0 and Right 10 the result is 0, not -6.
            focus.Right = std::max(focus.Left, focus.Right - CellButtonWidth);
            Canvas().DrawFocusRect(focus);
            return;
        }
        break;
    default:
        break;
    }
    TStringGrid::DrawCellFocus(col, row, rect);
}

} // namespace kovi
