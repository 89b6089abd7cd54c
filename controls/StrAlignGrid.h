// The string grid with cell properties: every cell, column, row, fixed column and fixed row can
// carry its own alignment, word wrap, editability, edit mask, font, brush, selection colours and
// cell control (ellipsis button, check box, combo box), and every cell its own hint. A cell's
// value of a property is the first level that holds one: the cell, then its column, then its
// row (the fixed-column and fixed-row records for fixed cells), then the grid.
//
// The grid runs its own editing cycle around its in-place editor: a before-edit step when the
// editor comes to a cell, validation and an after-edit step when it leaves (posted to itself),
// commit and advance on Enter, cancel on Escape. While a value is refused the grid keeps the
// focus. It draws its cells itself, with their fonts, colours, masks, check boxes and buttons.
#pragma once

#include "controls/StrAlignGridCells.h"
#include "foundation/CodeConverter.h"
#include "platform/core/IndexedItems.h"
#include "platform/grids/StringGrid.h"

#include <optional>
#include <vector>

namespace platform {
class TBitmap;
}

namespace kovi {

class TNewInplaceEdit;

// Where Enter and Tab go next: the first word the step, the second the way to the next line.
KOVI_ENUM(T_nextcell, nc_rightdown, nc_downright, nc_leftdown, nc_downleft, nc_leftup, nc_upleft,
          nc_rightup, nc_upright)
// After the last cell: add a line, no cell, the first cell, leave the grid.
KOVI_ENUM(T_lastcell, lc_newcolrow, lc_stop, lc_first, lc_exit)
KOVI_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata,
          imKata, imChinese, imSHanguel, imHanguel)

// Where the hint of a cell shows, in screen coordinates.
struct THintInfo {
    platform::TPoint HintPos;
};

using TCellNotifyEvent =
    platform::TEvent<void(platform::TObject* Sender, int ACol, int ARow), "TCellNotifyEvent">;
using TValidateEditEvent =
    platform::TEvent<void(platform::TObject* Sender, int ACol, int ARow, bool& Result),
                     "TValidateEditEvent">;
using TShowHintCellEvent =
    platform::TEvent<void(platform::TObject* Sender, int ACol, int ARow, String& HintStr,
                          bool& CanShow, THintInfo& HintInfo),
                     "TShowHintCellEvent">;
using TLineClickEvent =
    platform::TEvent<void(platform::TObject* Sender, int Index), "TLineClickEvent">;
using TCalcCellColorsEvent =
    platform::TEvent<void(platform::TObject* Sender, int ACol, int ARow, platform::TRect ARect,
                          platform::TGridDrawState AState, platform::TFont* AFont,
                          platform::TBrush* ABrush),
                     "TCalcCellColorsEvent">;

// The grid's own messages: cancel (posted by Escape), commit and advance (sent by Enter), end
// edit (posted when the editor leaves a cell), before edit, restore the editor after the focus
// came back, and the no-effect message posted after the editor shows and after scrolling.
constexpr platform::Cardinal WM_GRID_CANCELEDIT = platform::WM_USER + 2000;
constexpr platform::Cardinal WM_GRID_COMMITEDIT = platform::WM_USER + 2001;
constexpr platform::Cardinal WM_GRID_ENDEDIT = platform::WM_USER + 2002;
constexpr platform::Cardinal WM_GRID_BEFOREEDIT = platform::WM_USER + 2003;
constexpr platform::Cardinal WM_GRID_RESTOREEDITOR = platform::WM_USER + 2004;
constexpr platform::Cardinal WM_GRID_NOEFFECT = platform::WM_USER + 2005;

class TStringAlignGrid : public platform::TStringGrid,
                         public platform::IIndexedItems,
                         public IConvertibleCells {
    KOVI_CLASS(TStringAlignGrid, platform::TStringGrid)

public:
    explicit TStringAlignGrid(platform::TComponent* owner);
    ~TStringAlignGrid() override;

    // --- Grid-level defaults ---
    TMyAlign Alignment() const { return alignment_; }
    void SetAlignment(TMyAlign align);
    T_Wordwrap Wordwrap() const { return wordwrap_; }
    void SetWordwrap(T_Wordwrap wrap);
    bool Editable() const { return editable_; }
    void SetEditable(bool v) { editable_ = v; }
    const String& EditMask() const { return editMask_; }
    void SetEditMask(const String& mask);
    platform::TColor SelectedCellColor() const { return selectedCellColor_; }
    void SetSelectedCellColor(platform::TColor color);
    platform::TColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(platform::TColor color);
    // Also recolours FixedBrush.
    void SetFixedColor(platform::TColor color);
    platform::TFont* FixedFont() const { return fixedFont_.get(); }
    platform::TBrush* FixedBrush() const { return fixedBrush_.get(); }
    bool ShowCellHints() const { return showCellHints_; }
    void SetShowCellHints(bool v) { showCellHints_ = v; }
    bool SelectEditText() const { return selectEditText_; }
    void SetSelectEditText(bool v) { selectEditText_ = v; }
    bool EditMultiline() const { return editMultiline_; }
    void SetEditMultiline(bool v) { editMultiline_ = v; }
    // Kept for the editor; input methods take no settings here.
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode mode) { imeMode_ = mode; }
    const String& ImeName() const { return imeName_; }
    void SetImeName(const String& name) { imeName_ = name; }
    bool AutoEditNextCell() const { return autoEditNextCell_; }
    void SetAutoEditNextCell(bool v) { autoEditNextCell_ = v; }
    T_nextcell NextCellEdit() const { return nextCellEdit_; }
    void SetNextCellEdit(T_nextcell v) { nextCellEdit_ = v; }
    T_nextcell NextCellTab() const { return nextCellTab_; }
    void SetNextCellTab(T_nextcell v) { nextCellTab_ = v; }
    T_lastcell AfterLastCellEdit() const { return afterLastCellEdit_; }
    void SetAfterLastCellEdit(T_lastcell v) { afterLastCellEdit_ = v; }
    T_lastcell AfterLastCellTab() const { return afterLastCellTab_; }
    void SetAfterLastCellTab(T_lastcell v) { afterLastCellTab_ = v; }
    bool DrawSelection() const { return drawSelection_; }
    void SetDrawSelection(bool v);
    bool AutoAdjustLastCol() const { return autoAdjustLastCol_; }
    void SetAutoAdjustLastCol(bool v);
    // A change runs the last-column adjustment again.
    void SetGridLineWidth(int width);
    bool RedrawWhileScroll() const { return redrawWhileScroll_; }
    void SetRedrawWhileScroll(bool v);
    platform::TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(platform::TColor color);

    // --- Effective values (reads with negative or unknown numbers fall through) ---
    TMyAlign AlignCell(int ACol, int ARow) const;
    T_Wordwrap WordwrapCell(int ACol, int ARow) const;
    bool EditCell(int ACol, int ARow) const;
    platform::TColor ColorCell(int ACol, int ARow) const;
    platform::TColor SelectedColorCell(int ACol, int ARow) const;
    platform::TColor SelectedFontColorCell(int ACol, int ARow) const;
    String EditMaskCell(int ACol, int ARow) const;
    String HintCell(int ACol, int ARow) const;
    // The font and brush a cell is drawn and edited with.
    const platform::TFont& EffectiveFont(int ACol, int ARow) const;
    const platform::TBrush& EffectiveBrush(int ACol, int ARow) const;
    // The cell's control: the first level with a control of a kind, else one of kind none.
    const TControlInfo& CellControl(int ACol, int ARow) const;

    // --- Writers (negative numbers write nothing) ---
    void AlignCell(int ACol, int ARow, TMyAlign align);
    void AlignCol(int ACol, TMyAlign align);
    void FixedAlignCol(int ACol, TMyAlign align);
    void AlignRow(int ARow, TMyAlign align);
    void FixedAlignRow(int ARow, TMyAlign align);
    void WordwrapCell(int ACol, int ARow, T_Wordwrap wrap);
    void WordwrapCol(int ACol, T_Wordwrap wrap);
    void WordwrapRow(int ARow, T_Wordwrap wrap);
    void EditCell(int ACol, int ARow, bool editable);
    void EditCol(int ACol, bool editable);
    void EditRow(int ARow, bool editable);
    // The record's font or brush to change in place, made as a copy of the grid's when
    // missing; null for a negative number.
    platform::TFont* FontCell(int ACol, int ARow);
    platform::TFont* FontCol(int ACol);
    platform::TFont* FontFixedCol(int ACol);
    platform::TFont* FontRow(int ARow);
    platform::TFont* FontFixedRow(int ARow);
    platform::TBrush* BrushCell(int ACol, int ARow);
    platform::TBrush* BrushCol(int ACol);
    platform::TBrush* BrushFixedCol(int ACol);
    platform::TBrush* BrushRow(int ARow);
    platform::TBrush* BrushFixedRow(int ARow);
    void SelectedColorCell(int ACol, int ARow, platform::TColor color);
    void SelectedColorCol(int ACol, platform::TColor color);
    void SelectedColorRow(int ARow, platform::TColor color);
    void EditMaskCell(int ACol, int ARow, const String& mask);
    void HintCell(int ACol, int ARow, const String& hint);
    // The control info of the cell, column or row record, made (kind none) when missing; null
    // for a negative number.
    TControlInfo* ControlCell(int ACol, int ARow);
    TControlInfo* ControlCol(int ACol);
    TControlInfo* ControlRow(int ARow);

    // --- Resets of one cell's record (nothing without one) ---
    void ResetAlignCell(int ACol, int ARow);
    void ResetWordwrapCell(int ACol, int ARow);
    void ResetEditCell(int ACol, int ARow);
    void ResetFontCell(int ACol, int ARow);
    void ResetBrushCell(int ACol, int ARow);
    void ResetSelectedColorCell(int ACol, int ARow);
    void ResetSelectedFontCell(int ACol, int ARow);
    void ResetEditMaskCell(int ACol, int ARow);
    void ResetControlCell(int ACol, int ARow);
    // All of the above; the record and the hint stay.
    void ResetCellProperties(int ACol, int ARow);

    // --- Lines: records, hints and the editor's cell move with the texts ---
    // Outside the data rows nothing happens; the only data row is emptied instead.
    void RemoveRow(int ARow);
    void InsertRow(int ARow);
    void InsertColumn(int ACol);

    // --- Editing ---
    TNewInplaceEdit* Editor() const;
    // One step from a cell in a direction; (-1, -1) when there is none.
    void NextCell(T_nextcell direction, T_lastcell afterLast, int& column, int& row);
    // The next editable cell for Enter.
    void NextEditCell(int& column, int& row);
    // The hint request for a client point (the editor's stands for the current cell): the
    // cell's hint, placed at the cell, as OnShowHintCell leaves it. False when no hint shows.
    bool CellHintAt(platform::TPoint point, String& hint, platform::TPoint& screenPos);
    // The last column fills the client width (with AutoAdjustLastCol).
    void AdjustLastCol();

    // IIndexedItems: the cells, which are no objects; their values, hints and items transform.
    int IndexedItemCount() const override { return ColCount() * RowCount(); }
    platform::TPersistent* IndexedItem(int) const override { return nullptr; }
    void TransformItemTexts(const platform::TTextTransform& transform) override;
    // IConvertibleCells: the texts as above, and the fonts that records have.
    void ConvertCells(const std::function<String(const String&)>& convertText,
                      const std::function<void(platform::TFont&)>& convertFont) override;

    TShowHintCellEvent OnShowHintCell;
    TCellNotifyEvent OnBeforeEdit;
    TCellNotifyEvent OnAfterEdit;
    TCellNotifyEvent OnCancelEdit;
    TValidateEditEvent OnValidateEdit;
    platform::TNotifyEvent OnColWidthsChanged;
    platform::TNotifyEvent OnRowHeightsChanged;
    TLineClickEvent OnFixedColClick;
    TLineClickEvent OnFixedRowClick;
    platform::TNotifyEvent OnEditButtonClick;
    platform::TNotifyEvent OnComboBoxClick;
    TCalcCellColorsEvent OnCalcCellColors;

    static void DescribeClass(platform::TClassBuilder<TStringAlignGrid>& c);

protected:
    friend class TNewInplaceEdit;

    // Creates the stores, the grid-level objects and the check pictures.
    virtual void Initialize();
    // Drawing steps of one cell; steps that narrow the rectangle pass it on.
    virtual void PrepareCell(int col, int row, platform::TGridDrawState state,
                             platform::TRect& rect);
    virtual void DrawCellText(int col, int row, platform::TGridDrawState state,
                              platform::TRect& rect);
    virtual void DrawCellButtons(int col, int row, platform::TGridDrawState state,
                                 platform::TRect& rect);
    virtual void DrawCheckBox(int col, int row, platform::TRect& rect);
    virtual void DrawComboButton(int col, int row, platform::TGridDrawState state,
                                 platform::TRect& rect);
    virtual void DrawEllipsisButton(int col, int row, platform::TGridDrawState state,
                                    platform::TRect& rect);
    virtual void CalcCellColors(int col, int row, const platform::TRect& rect,
                                platform::TGridDrawState state);

    // TCustomGrid hooks.
    void PrepareCanvas(int col, int row, platform::TGridDrawState state) override;
    void DrawCell(int col, int row, const platform::TRect& rect,
                  platform::TGridDrawState state) override;
    void DrawCellFocus(int col, int row, const platform::TRect& rect) override;
    platform::TColor GridLinesColor(bool fixed) const override;
    bool MayShowEditor() override;
    bool CanEditModify() const override;
    String GetEditMask(int col, int row) override;
    platform::TRect EditorBounds(int col, int row) const override;
    platform::TInplaceEdit* CreateEditor() override;
    void EditorShown() override;
    void CancelEdit() override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void TopLeftChanged() override;
    void GridKeyDown(platform::Word& key, platform::TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void MouseMove(platform::TShiftState shift, int x, int y) override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;
    void BoundsChanged(int oldWidth, int oldHeight) override;
    void FontChanged() override;
    bool HintAt(platform::TPoint point, platform::GridHintRequest& request) override;

private:
    using Record = std::unique_ptr<TCellProperties>;
    using RecordList = std::vector<Record>;

    std::unique_ptr<TCellProperties> NewRecord() const;
    bool IsFixedCell(int col, int row) const;
    // The records of a cell: its own, its column level and its row level, null when missing.
    struct Levels {
        const TCellProperties* Cell;
        const TCellProperties* Column;
        const TCellProperties* Row;
    };
    Levels LevelsOf(int col, int row, bool fixedLists) const;
    static const TCellProperties* Find(const RecordList& list, int index);
    const TCellProperties* FindCellRecord(int col, int row) const;
    TCellProperties* FindCellRecord(int col, int row);
    // The record at Index, made when missing; null for a negative index.
    TCellProperties* Ensure(RecordList& list, int index);
    TCellProperties* EnsureCell(int col, int row);
    platform::TFont* EnsureFont(TCellProperties* record);
    platform::TBrush* EnsureBrush(TCellProperties* record);
    TControlInfo* EnsureControl(TCellProperties* record);
    void SetSelectedBrush(TCellProperties* record, platform::TColor color);
    // Sets a field of a record (none for a negative number) and repaints when asked.
    template <class T>
    void WriteField(TCellProperties* record, T TCellProperties::*field, T value,
                    bool repaint = true);
    // Draws a cell button's face in the rectangle's last 16 pixels and narrows the rectangle;
    // returns the face's left edge.
    int DrawButtonFrame(int col, int row, platform::TRect& rect);
    template <class Reset> void ResetCell(int col, int row, Reset reset);
    const std::optional<String>* FindHint(int col, int row) const;
    // Moves the texts of a line without moving the records (they were shifted already).
    void MoveTextsOnly(bool columns, int from, int to);
    void RepaintGrid() { Invalidate(); }

    // Editing cycle.
    void BeforeEditStep(int col, int row);
    void CancelStep(int col, int row);
    void EndEditStep(int col, int row);
    void CommitStep(int col, int row);
    void RestoreEditorStep();
    // Fires OnValidateEdit; a refused value brings the editor back to its cell and keeps the
    // focus in the grid.
    bool Validate(int col, int row);
    void TabToNextCell(bool back);
    static T_nextcell Reversed(T_nextcell direction);
    void ToggleCheckCell(int col, int row);
    bool IsCheckCell(int col, int row) const;
    bool IsListOnlyCell(int col, int row) const;
    // The 16-pixel button of the current cell when it has one, in client coordinates.
    bool ButtonRect(int col, int row, platform::TRect& rect) const;

    // Stores.
    RecordList colRecords_;
    RecordList rowRecords_;
    RecordList fixedColRecords_;
    RecordList fixedRowRecords_;
    std::vector<RecordList> cellRecords_;                   // by column, then row
    std::vector<std::vector<std::optional<String>>> hints_; // by column, then row
    bool hintsSet_ = false;

    // Grid-level defaults.
    TMyAlign alignment_ = alLeft;
    T_Wordwrap wordwrap_ = ww_none;
    bool editable_ = true;
    String editMask_;
    platform::TColor selectedCellColor_ = platform::clActiveCaption;
    platform::TColor selectedFontColor_ = platform::clWhite;
    std::unique_ptr<TMyFont> fixedFont_;
    std::unique_ptr<TMyBrush> fixedBrush_;
    // The grid's own colour as a brush, for cells without one of their own.
    std::unique_ptr<platform::TBrush> gridBrush_;
    TControlInfo defaultControl_;
    bool showCellHints_ = true;
    bool selectEditText_ = true;
    bool editMultiline_ = false;
    TImeMode imeMode_ = imDontCare;
    String imeName_;
    bool autoEditNextCell_ = false;
    T_nextcell nextCellEdit_ = nc_rightdown;
    T_nextcell nextCellTab_ = nc_rightdown;
    T_lastcell afterLastCellEdit_ = lc_newcolrow;
    T_lastcell afterLastCellTab_ = lc_first;
    bool drawSelection_ = true;
    bool autoAdjustLastCol_ = false;
    bool redrawWhileScroll_ = false;
    platform::TColor gridLineColor_ = platform::clSilver;
    std::unique_ptr<platform::TBitmap> checkPicture_;
    std::unique_ptr<platform::TBitmap> uncheckPicture_;

    // Editing state.
    bool keepFocus_ = false;
    bool editorWasActive_ = false;
    int rememberedSelStart_ = 0;
    int rememberedSelLength_ = 0;
    bool movingTextsOnly_ = false;
    // A line is being added by the next-cell search, which places the editor itself.
    bool addingLine_ = false;
    platform::TGridCoord hintCell_{-1, -1};
};

// The value of a cell as the program sees it: a check-box cell reads as its checked value when
// its text is that value, else as its unchecked value; other cells read as their text.
String GetCellValue(const TStringAlignGrid& grid, int ACol, int ARow);
// Writes the text unchanged; nothing for numbers outside the grid.
void SetCellText(TStringAlignGrid& grid, int ACol, int ARow, const String& text);
// A value as a masked edit with the mask shows it.
String FormatMaskText(const String& mask, const String& value);
// Gives a cell (both numbers set), a column (row below 0) or a row (column below 0) a control:
// kind 2 takes "checked;unchecked" from Text, kind 3 its item lines, with ListOnly.
void SetCellControl(TStringAlignGrid& grid, int ACol, int ARow, bool listOnly, const String& text,
                    platform::Byte kind);

} // namespace kovi
