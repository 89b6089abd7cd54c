// The custom grid: a window of cells in columns and rows that paints itself through its canvas.
// Fixed columns and rows stay in place while the others scroll; the current cell moves with the
// keyboard and the mouse; a range of cells can be selected; columns and rows can be sized and
// moved with the mouse; and an in-place editor edits the current cell.
//
// Deriving a grid:
// - Override DrawCell to paint a cell (the canvas's brush and font are set up for its state, the
//   background is filled when DefaultDrawing is on), SelectCell to refuse a cell, CanEditShow to
//   keep the editor away from a cell, GetEditText/SetEditText to load and store the editor's
//   text, and the ...Moved/...Changed notifications to follow the grid's changes.
// - Replace the editor by overriding CreateEditor; the grid owns it and reuses it for every cell.
// - The editor's text reaches the cell (SetEditText) only when the editor hides or moves to
//   another cell, and only when it differs from the text it was loaded with; Escape puts the
//   loaded text back.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Memo.h" // TScrollStyle

#include <vector>

class QScrollBar;

namespace platform {

KOVI_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
          goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing,
          goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking)
KOVI_SET(TGridOptions, TGridOption)
KOVI_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
KOVI_SET(TGridDrawState, TGridDrawStateItem)

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A block of cells, both ends included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class TCustomGrid;

// A hint a grid shows for a point: whether one shows, its text, its screen position and the
// client area it belongs to (leaving the area hides it).
struct GridHintRequest {
    String Text;
    TPoint ScreenPos;
    TRect Area;
    bool Show = false;
};

using TDrawCellEvent =
    TEvent<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State),
           "TDrawCellEvent">;
using TSelectCellEvent =
    TEvent<void(TObject* Sender, int ACol, int ARow, bool& CanSelect), "TSelectCellEvent">;
using TMovedEvent = TEvent<void(TObject* Sender, int FromIndex, int ToIndex), "TMovedEvent">;
using TGetEditEvent =
    TEvent<void(TObject* Sender, int ACol, int ARow, String& Value), "TGetEditEvent">;
using TSetEditEvent =
    TEvent<void(TObject* Sender, int ACol, int ARow, const String& Value), "TSetEditEvent">;

// The grid's in-place editor: an edit laid over the current cell, with the cell's edit mask.
// Navigation keys go to the grid; characters pass the grid's OnKeyPress first, so a handler can
// filter what is typed.
class TInplaceEdit : public TCustomMaskEdit {
    KOVI_CLASS(TInplaceEdit, TCustomMaskEdit)

public:
    explicit TInplaceEdit(TComponent* owner);

    TCustomGrid* Grid() const { return grid_; }
    // The text the editor was loaded with for its cell.
    const String& LoadedText() const { return loadedText_; }
    // The text differs from the one it was loaded with.
    bool TextChangedSinceLoad() const { return Text() != loadedText_; }
    // Loads a text for a new cell.
    void Load(const String& text);
    // Puts the loaded text back.
    void Reset() {
        SetText(loadedText_);
        SelectAll();
    }

protected:
    friend class TCustomGrid;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Change() override;
    bool WantsKey(Word key, TShiftState shift) const override;
    // Keys the grid handles even while the editor has the focus.
    virtual bool IsGridKey(Word key, TShiftState shift) const;

private:
    TCustomGrid* grid_ = nullptr;
    String loadedText_;
};

class TCustomGrid : public TCustomControl {
    KOVI_CLASS(TCustomGrid, TCustomControl)

public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int count);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int ColWidths(int col) const { return colWidths_.at(static_cast<size_t>(col)); }
    void SetColWidths(int col, int width);
    int RowHeights(int row) const { return rowHeights_.at(static_cast<size_t>(row)); }
    void SetRowHeights(int row, int height);
    // Setting a default size resets every column (row) to it.
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int width);
    // Whether a column takes the current cell on Tab (goTabs).
    bool TabStops(int col) const { return tabStops_.at(static_cast<size_t>(col)); }
    void SetTabStops(int col, bool stop);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v) {
        defaultDrawing_ = v;
        Invalidate();
    }
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);

    // The first scrolling column and row shown.
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    // Scrolling columns (rows) shown whole, from LeftCol (TopRow); at least 1 when there are any.
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // The current cell.
    int Col() const { return current_.X; }
    void SetCol(int col) { FocusCell(col, current_.Y, true); }
    int Row() const { return current_.Y; }
    void SetRow(int row) { FocusCell(current_.X, row, true); }
    // The selected cells: the current cell, a range with goRangeSelect, the row with goRowSelect.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& selection);

    // The cell at a client point; (-1, -1) outside every cell.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& col, int& row) const;
    // The rectangle of a shown cell in client coordinates, without its grid lines; empty for a
    // cell that is scrolled out of view.
    TRect CellRect(int col, int row) const;
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);

    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool on);
    // The editor, once it was created (on first need).
    TInplaceEdit* InplaceEditor() const { return editor_; }
    virtual void ShowEditor();
    // Hides the editor; its text goes to the cell when it was changed.
    virtual void HideEditor();

    void SetBounds(int left, int top, int width, int height) override;
    TRect ClientRect() const override;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;

    static void DescribeClass(TClassBuilder<TCustomGrid>& c);

protected:
    friend class TInplaceEdit;

    // --- Hooks of derived grids. ---
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    // Sets the canvas up for a cell: the brush by its state, the grid's font.
    virtual void PrepareCanvas(int col, int row, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual bool CanEditShow() const;
    // Asked whenever the editor is about to show on, or move to, the current cell; a grid that
    // runs steps of its own when editing begins does so here. The default is CanEditShow.
    virtual bool MayShowEditor() { return CanEditShow(); }
    // Where the editor lies for a cell, in client coordinates; the default is the cell.
    virtual TRect EditorBounds(int col, int row) const { return CellRect(col, row); }
    virtual bool CanEditModify() const { return true; }
    // Whether a typed character may enter the editor.
    virtual bool CanEditAcceptKey(char /*key*/) const { return true; }
    virtual String GetEditText(int col, int row);
    // The mask the editor edits a cell through; none by default.
    virtual String GetEditMask(int /*col*/, int /*row*/) { return {}; }
    virtual void SetEditText(int col, int row, const String& value);
    virtual TInplaceEdit* CreateEditor();
    virtual void ColumnMoved(int from, int to) { OnColumnMoved(this, from, to); }
    virtual void RowMoved(int from, int to) { OnRowMoved(this, from, to); }
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    // The editor was shown on, or moved to, the current cell.
    virtual void EditorShown() {}
    // The user changed the editor's text.
    virtual void EditorTextChanged() {}
    // Escape in the editor: the loaded text is back; the default hides the editor unless it
    // is always shown.
    virtual void CancelEdit();
    // The scroll bars show the grid's position; a data grid shows its records instead.
    virtual void UpdateScrollBars();
    virtual void VerticalScrolled(int position) { SetTopRow(position + fixedRows_); }
    // Shows the vertical scroll bar with a range of its own (a data grid's records).
    void SetVerticalScrollBar(bool visible, int maximum, int position, int page);
    // Moves the current cell (and the anchor unless a range grows), scrolling it into view.
    virtual void FocusCell(int col, int row, bool moveAnchor);
    // The row and column keys move through; a data grid moves its records on rows instead.
    virtual void MoveByKey(Word key, TShiftState shift);

    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    void DeleteColumn(int col);
    void DeleteRow(int row);
    // Inserts a line of default size before index, shifting the later ones.
    void InsertColumnAt(int col);
    void InsertRowAt(int row);
    // Shows the cell whole by scrolling.
    void ScrollIntoView(int col, int row);
    // The editor with the character typed into it.
    void ShowEditorChar(char ch);
    // Reloads the editor from the current cell.
    void UpdateEditor();
    // Writes the editor's text to the cell it was loaded for, when it changed.
    void CommitEditorText();
    // The editor, made on first need.
    TInplaceEdit* EnsureEditor();
    // Hides the editor while the focus leaves the grid: the focus is not pulled back.
    void HideEditorOnExit();
    // The cell the editor was loaded for; (-1, -1) when none.
    TGridCoord EditorCell() const { return editorCell_; }
    // The left edge of the scrolling area and its top.
    int FixedWidth() const;
    int FixedHeight() const;
    // Paints the cells; row by row, fixed ones first in each row.
    void Paint() override;
    void PaintCell(int col, int row, const TRect& rect);
    // Whether a cell is shown selected, and whether a cell of a state shows the highlight.
    virtual bool IsCellSelected(int col, int row) const;
    bool DrawsHighlighted(TGridDrawState state) const;
    // The focus rectangle of the current cell; the default draws it over the whole cell.
    virtual void DrawCellFocus(int col, int row, const TRect& rect);
    // The colour of the grid lines of fixed and of scrolling cells.
    virtual TColor GridLinesColor(bool fixed) const { return fixed ? clBlack : clSilver; }
    // What a press does to the cells (focus, selection, sizing, moving, editor); MouseDown
    // runs it and then raises OnMouseDown.
    void MouseDownOnCells(TMouseButton button, TShiftState shift, int x, int y);

    // Raises OnKeyDown, then GridKeyDown handles what the handlers left.
    void KeyDown(Word& key, TShiftState shift) override;
    virtual void GridKeyDown(Word& key, TShiftState shift);
    void KeyPress(char& key) override;
    bool WantsKey(Word key, TShiftState shift) const override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    QWidget* CreateWidget() override;
    void BoundsChanged(int oldWidth, int oldHeight) override;
    // The wheel moves by rows: positive away from the user.
    virtual void MouseWheel(int steps);
    // The hint for a client point, asked when a hint is about to show: false leaves it to the
    // control's own hint.
    virtual bool HintAt(TPoint point, GridHintRequest& request);

private:
    enum class TGridState { Normal, Selecting, ColSizing, RowSizing, ColMoving, RowMoving };
    struct TAxis;
    // The columns or the rows as one axis: sizes, fixed count, first shown, line width.
    TAxis Axis(bool columns) const;
    void SetLineCount(bool columns, int count);
    void SetFixedLines(bool columns, int count);

    int ScrollBarExtent(bool vertical) const;
    void ClampTopLeft();
    int MaxLeftCol() const;
    int MaxTopRow() const;
    // The line (column or row) whose trailing grid line is near a point on the fixed band.
    int SizingLine(bool columns, int pos) const;
    void PlaceEditor();
    void ResizeLines(std::vector<int>& lines, int count, int size);
    void DrawGridLines(const TRect& cellRect, bool fixed, int col, int row);

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<bool> tabStops_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    bool defaultDrawing_ = true;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    int leftCol_ = 1;
    int topRow_ = 1;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    bool editorMode_ = false;
    TInplaceEdit* editor_ = nullptr; // owned as a component
    TGridCoord editorCell_{-1, -1};
    TGridState state_ = TGridState::Normal;
    int sizingIndex_ = -1;
    int sizingOrigin_ = 0;
    int moveFrom_ = -1;
    QScrollBar* hScroll_ = nullptr; // children of the widget
    QScrollBar* vScroll_ = nullptr;
    bool updatingScrollBars_ = false;
};

} // namespace platform
