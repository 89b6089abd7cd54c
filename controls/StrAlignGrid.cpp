/*
 * Takes the settings of a string grid from records attached to its cells, columns and rows, and
 * runs an edit cycle with events around the in-place editor. A setting is looked up in the cell's
 * record, then the column's, then the row's, and last in the grid's own field. Inserting, removing
 * and moving lines shifts records, hints and the editor's cell along with the texts. Showing the
 * editor starts an edit; the end and commit steps pass through Validate, which can send the user
 * back. keepFocus_ and the editor's BeforeEditDone carry the state of the edit between the steps.
 */
#include "controls/StrAlignGrid.h"

#include "controls/StrAlignGridEdit.h"
#include "controls/StrAlignGridPictures.h"
#include "platform/core/EditMask.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <numeric>

namespace kovi {

using namespace platform;

namespace {

constexpr int CellButtonWidth = TNewInplaceEdit::ButtonWidth;

// Where an index ends up when the line at From moves to To.
int MovedIndex(int index, int from, int to) {
    // The lines between From and To close the gap by one. Moving 1 to 3 gives 1 -> 3, 2 -> 1 and 3
    // -> 2, while 0 and 4 stay; moving 3 to 1 gives 3 -> 1, 1 -> 2 and 2 -> 3.
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (from > to && index >= to && index < from)
        return index + 1;
    return index;
}

// Takes the entry at From out and puts it in at To, extending the list as needed.
template <class T> void MoveEntry(std::vector<T>& list, int from, int to) {
    // Both indexes must be zero or more. The list is first made long enough for the larger one, so
    // that To is still a valid insert position after the erase has shortened it: [a, b, c, d] with
    // 1 moved to 3 becomes [a, c, d, b].
    const auto needed = static_cast<std::size_t>(std::max(from, to)) + 1;
    if (list.size() < needed)
        list.resize(needed);
    T moved = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
}

// Sets a flag for the lifetime of the object.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag ends as false, not as the value it had before, so two of these must not be nested
    // on the same flag. The destructor also clears it when an exception leaves the block.
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// Removes the entry at Index when the list reaches it.
template <class T> void EraseEntry(std::vector<T>& list, int index) {
    // The lists are only as long as the highest index ever written. An index behind the end stands
    // for a line without an entry, so there is nothing to remove.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.erase(list.begin() + index);
}

// Inserts an empty entry at Index when the list reaches it.
template <class T> void InsertEntry(std::vector<T>& list, int index) {
    // At or behind the end no entry is needed: the new line has none simply because the list does
    // not reach it, and no later entries have to shift.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.insert(list.begin() + index, T{});
}

// The pointer leads into the vector's storage, so it holds only until the list next grows, shrinks
// or moves an entry.
template <class T> T* At(std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}
template <class T> const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace

KOVI_REGISTER_CLASS(TStringAlignGrid);

// Alignment, Wordwrap and Editable name here the same defaults that Initialize assigns; the two
// places have to change together.
void TStringAlignGrid::DescribeClass(TClassBuilder<TStringAlignGrid>& c) {
    using G = TStringAlignGrid;
    c.Property("EditMask", &G::EditMask, &G::SetEditMask);
    c.Property("Alignment", &G::Alignment, &G::SetAlignment).Default(alLeft);
    c.Property("Wordwrap", &G::Wordwrap, &G::SetWordwrap).Default(ww_none);
    c.Property("Editable", &G::Editable, &G::SetEditable).Default(true);
    c.Property("SelectedCellColor", &G::SelectedCellColor, &G::SetSelectedCellColor);
    c.Property("SelectedFontColor", &G::SelectedFontColor, &G::SetSelectedFontColor);
    c.Property("FixedColor", &G::FixedColor, &G::SetFixedColor);
    c.Property("ShowCellHints", &G::ShowCellHints, &G::SetShowCellHints).Default(true);
    c.Property("SelectEditText", &G::SelectEditText, &G::SetSelectEditText).Default(true);
    c.Property("EditMultiline", &G::EditMultiline, &G::SetEditMultiline).Default(false);
    c.Property("ImeMode", &G::ImeMode, &G::SetImeMode).Default(imDontCare);
    c.Property("ImeName", &G::ImeName, &G::SetImeName);
    c.Property("AutoEditNextCell", &G::AutoEditNextCell, &G::SetAutoEditNextCell).Default(false);
    c.Property("NextCellEdit", &G::NextCellEdit, &G::SetNextCellEdit).Default(nc_rightdown);
    c.Property("NextCellTab", &G::NextCellTab, &G::SetNextCellTab).Default(nc_rightdown);
    c.Property("AfterLastCellEdit", &G::AfterLastCellEdit, &G::SetAfterLastCellEdit)
        .Default(lc_newcolrow);
    c.Property("AfterLastCellTab", &G::AfterLastCellTab, &G::SetAfterLastCellTab).Default(lc_first);
    c.Property("DrawSelection", &G::DrawSelection, &G::SetDrawSelection).Default(true);
    c.Property("AutoAdjustLastCol", &G::AutoAdjustLastCol, &G::SetAutoAdjustLastCol).Default(false);
    c.Property("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).Default(1);
    c.Property("RedrawWhileScroll", &G::RedrawWhileScroll, &G::SetRedrawWhileScroll).Default(false);
    c.Property("GridLineColor", &G::GridLineColor, &G::SetGridLineColor);
    c.Property("OnShowHintCell", &G::OnShowHintCell);
    c.Property("OnBeforeEdit", &G::OnBeforeEdit);
    c.Property("OnAfterEdit", &G::OnAfterEdit);
    c.Property("OnCancelEdit", &G::OnCancelEdit);
    c.Property("OnValidateEdit", &G::OnValidateEdit);
    c.Property("OnColWidthsChanged", &G::OnColWidthsChanged);
    c.Property("OnRowHeightsChanged", &G::OnRowHeightsChanged);
    c.Property("OnFixedColClick", &G::OnFixedColClick);
    c.Property("OnFixedRowClick", &G::OnFixedRowClick);
    c.Property("OnEditButtonClick", &G::OnEditButtonClick);
    c.Property("OnComboBoxClick", &G::OnComboBoxClick);
    c.Property("OnCalcCellColors", &G::OnCalcCellColors);
}

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {
    // Each edit step takes the column from WParam and the row from LParam. A -1 survives the casts
    // in both directions and means "no cell", which the steps test for before they raise an event.
    SetMessageHandler(WM_GRID_CANCELEDIT, [this](TMessage& m) {
        CancelStep(static_cast<int>(m.WParam), static_cast<int>(m.LParam));
    });
    SetMessageHandler(WM_GRID_COMMITEDIT, [this](TMessage& m) {
        CommitStep(static_cast<int>(m.WParam), static_cast<int>(m.LParam));
    });
    SetMessageHandler(WM_GRID_ENDEDIT, [this](TMessage& m) {
        EndEditStep(static_cast<int>(m.WParam), static_cast<int>(m.LParam));
    });
    SetMessageHandler(WM_GRID_BEFOREEDIT, [this](TMessage& m) {
        BeforeEditStep(static_cast<int>(m.WParam), static_cast<int>(m.LParam));
    });
    SetMessageHandler(WM_GRID_RESTOREEDITOR, [this](TMessage&) { RestoreEditorStep(); });
    // MayShowEditor and TopLeftChanged post this message. Its handler is empty, so it changes
    // nothing in the grid.
    SetMessageHandler(WM_GRID_NOEFFECT, [](TMessage&) {});
    // Runs here, not through the virtual call of a derived grid: derived grids extend it.
    TStringAlignGrid::Initialize();
}

TStringAlignGrid::~TStringAlignGrid() = default;

void TStringAlignGrid::Initialize() {
    alignment_ = alLeft;
    wordwrap_ = ww_none;
    editable_ = true;
    selectedCellColor_ = clActiveCaption;
    selectedFontColor_ = clWhite;
    gridLineColor_ = clSilver;
    fixedFont_ = std::make_unique<TMyFont>([this] { RepaintGrid(); });
    fixedBrush_ = std::make_unique<TMyBrush>([this] { RepaintGrid(); });
    // Fixed cells are painted from this brush, so it has to start with the colour the base grid
    // already holds. SetFixedColor keeps the two equal afterwards.
    fixedBrush_->SetColor(FixedColor());
    gridBrush_ = std::make_unique<TBrush>();
    // CellControl hands out this object when no record has a control, so its kind has to stay
    // ckNone for plain cells to be plain.
    defaultControl_.SetKind(TControlInfo::ckNone);
    checkPicture_ = std::make_unique<TBitmap>();
    uncheckPicture_ = std::make_unique<TBitmap>();
    LoadCheckPictures(*checkPicture_, *uncheckPicture_);
}

// Null until an editor has been created, and also when the base grid holds an editor of another
// class; callers test for it.
TNewInplaceEdit* TStringAlignGrid::Editor() const {
    return dynamic_cast<TNewInplaceEdit*>(InplaceEditor());
}

// --- Grid-level settings
// --------------------------------------------------------------------------

void TStringAlignGrid::SetAlignment(TMyAlign align) {
    if (align == alignment_)
        return;
    alignment_ = align;
    RepaintGrid();
}

void TStringAlignGrid::SetWordwrap(T_Wordwrap wrap) {
    if (wrap == wordwrap_)
        return;
    wordwrap_ = wrap;
    RepaintGrid();
}

void TStringAlignGrid::SetEditMask(const String& mask) {
    if (mask == editMask_)
        return;
    editMask_ = mask;
    RepaintGrid();
}

void TStringAlignGrid::SetSelectedCellColor(TColor color) {
    selectedCellColor_ = color;
    RepaintGrid();
}

void TStringAlignGrid::SetSelectedFontColor(TColor color) {
    selectedFontColor_ = color;
    RepaintGrid();
}

void TStringAlignGrid::SetFixedColor(TColor color) {
    TStringGrid::SetFixedColor(color);
    // The base class keeps its own copy of the colour, while EffectiveBrush reads fixedBrush_;
    // setting just one of them would leave the other with the old colour.
    if (fixedBrush_)
        fixedBrush_->SetColor(color);
    RepaintGrid();
}

void TStringAlignGrid::SetDrawSelection(bool v) {
    drawSelection_ = v;
    RepaintGrid();
}

void TStringAlignGrid::SetGridLineColor(TColor color) {
    gridLineColor_ = color;
    RepaintGrid();
}

// Switching it off leaves the last column at its present width, because AdjustLastCol then returns
// at once.
void TStringAlignGrid::SetAutoAdjustLastCol(bool v) {
    autoAdjustLastCol_ = v;
    AdjustLastCol();
}

void TStringAlignGrid::SetGridLineWidth(int width) {
    TStringGrid::SetGridLineWidth(width);
    AdjustLastCol();
}

void TStringAlignGrid::SetRedrawWhileScroll(bool v) {
    redrawWhileScroll_ = v;
    TGridOptions options = Options();
    if (v)
        options.Include(goThumbTracking);
    else
        options.Exclude(goThumbTracking);
    SetOptions(options);
}

// --- Records
// --------------------------------------------------------------------------------------

std::unique_ptr<TCellProperties> TStringAlignGrid::NewRecord() const {
    // The record keeps a plain pointer to the grid for its repaint callback, so it must not
    // outlive the grid. The cast is needed because the callback repaints while this method is
    // const.
    auto* self = const_cast<TStringAlignGrid*>(this);
    return std::make_unique<TCellProperties>([self] { self->RepaintGrid(); });
}

bool TStringAlignGrid::IsFixedCell(int col, int row) const {
    return col < FixedCols() || row < FixedRows();
}

// Null stands for both a list that is too short and an entry that was never filled, so callers
// need not tell the two apart.
const TCellProperties* TStringAlignGrid::Find(const RecordList& list, int index) {
    const Record* record = At(list, index);
    return record ? record->get() : nullptr;
}

const TCellProperties* TStringAlignGrid::FindCellRecord(int col, int row) const {
    // The cell records are a list of columns, each with its own list of rows, and every column
    // list may have a different length.
    const RecordList* column = At(cellRecords_, col);
    return column ? Find(*column, row) : nullptr;
}

TCellProperties* TStringAlignGrid::FindCellRecord(int col, int row) {
    return const_cast<TCellProperties*>(std::as_const(*this).FindCellRecord(col, row));
}

TStringAlignGrid::Levels TStringAlignGrid::LevelsOf(int col, int row, bool fixedLists) const {
    // With one fixed row, cell (3, 0) reads entry 3 of fixedColRecords_ and entry 0 of
    // fixedRowRecords_, so what is set for body column 3 does not reach its title. With fixedLists
    // false the title uses colRecords_ and rowRecords_ like any other cell.
    const bool fixed = fixedLists && IsFixedCell(col, row);
    return {FindCellRecord(col, row), Find(fixed ? fixedColRecords_ : colRecords_, col),
            Find(fixed ? fixedRowRecords_ : rowRecords_, row)};
}

// Returns the record at Index and makes it if needed; null only for a negative index. The list
// holds pointers, so a record handed out earlier stays where it is when the list grows.
TCellProperties* TStringAlignGrid::Ensure(RecordList& list, int index) {
    if (index < 0)
        return nullptr;
    if (list.size() <= static_cast<std::size_t>(index))
        list.resize(static_cast<std::size_t>(index) + 1);
    Record& record = list[static_cast<std::size_t>(index)];
    if (!record)
        record = NewRecord();
    return record.get();
}

// Nothing is checked against ColCount or RowCount, so a record can be prepared for a line the grid
// does not have yet. Negative indexes give null, which WriteField and the Ensure methods below
// pass over.
TCellProperties* TStringAlignGrid::EnsureCell(int col, int row) {
    if (col < 0 || row < 0)
        return nullptr;
    if (cellRecords_.size() <= static_cast<std::size_t>(col))
        cellRecords_.resize(static_cast<std::size_t>(col) + 1);
    return Ensure(cellRecords_[static_cast<std::size_t>(col)], row);
}

TFont* TStringAlignGrid::EnsureFont(TCellProperties* record) {
    if (!record)
        return nullptr;
    // Once the record has a font, EffectiveFont finds it there and no longer falls back to the
    // grid's font, even if the caller changes nothing in it.
    if (!record->Font)
        record->Font = record->NewFont(Font());
    return record->Font.get();
}

TBrush* TStringAlignGrid::EnsureBrush(TCellProperties* record) {
    if (!record)
        return nullptr;
    if (!record->Brush) {
        record->Brush = record->NewBrush(nullptr);
        // The new brush starts with the grid's present colour. Later changes of the grid's Color
        // do not reach it.
        record->Brush->SetColor(Color());
    }
    return record->Brush.get();
}

TControlInfo* TStringAlignGrid::EnsureControl(TCellProperties* record) {
    if (!record)
        return nullptr;
    // A control whose kind is ckNone is passed over by CellControl, so the record gains an effect
    // only when a real kind is set on it.
    if (!record->ControlInfo)
        record->ControlInfo = record->NewControlInfo(&defaultControl_);
    return record->ControlInfo.get();
}

// --- Effective values
// ------------------------------------------------------------------------------

namespace {

// The first of the three levels that holds a value for the property.
template <class Levels, class Pick>
auto FirstOf(const Levels& levels, Pick pick) -> decltype(pick(levels.Cell)) {
    // Pick answers with an optional or a pointer, and an empty answer means the level has no
    // opinion. If the cell's record says alDefault and the column's says alLeft, the answer is
    // alLeft and the row is not asked.
    for (const TCellProperties* record : {levels.Cell, levels.Column, levels.Row})
        if (record)
            if (auto value = pick(record))
                return value;
    return {};
}

} // namespace

TMyAlign TStringAlignGrid::AlignCell(int ACol, int ARow) const {
    const auto found = FirstOf(LevelsOf(ACol, ARow, true), [](const TCellProperties* r) {
        return r->Align != alDefault ? std::optional(r->Align) : std::nullopt;
    });
    if (found)
        return *found;
    // alDefault is not handed on to the callers: when even the grid's field holds it, the cell is
    // aligned left.
    return alignment_ == alDefault ? alLeft : alignment_;
}

T_Wordwrap TStringAlignGrid::WordwrapCell(int ACol, int ARow) const {
    const auto found = FirstOf(LevelsOf(ACol, ARow, true), [](const TCellProperties* r) {
        return r->Wordwrap != ww_default ? std::optional(r->Wordwrap) : std::nullopt;
    });
    if (found)
        return *found;
    return wordwrap_ == ww_default ? ww_none : wordwrap_;
}

bool TStringAlignGrid::EditCell(int ACol, int ARow) const {
    const auto found = FirstOf(LevelsOf(ACol, ARow, true), [](const TCellProperties* r) {
        // Editable is 0 for not set, 1 for no and 2 for yes. The optional is what FirstOf tests,
        // not the bool in it, so a 1 yields a present "false" and ends the search instead of
        // falling through to the column.
        return r->Editable != 0 ? std::optional(r->Editable == 2) : std::nullopt;
    });
    return found ? *found : editable_;
}

// The reference leads into a record or into the grid itself. Resetting the record's font ends its
// life, so it should be used at once and not stored.
const TFont& TStringAlignGrid::EffectiveFont(int ACol, int ARow) const {
    const TFont* found =
        FirstOf(LevelsOf(ACol, ARow, true),
                [](const TCellProperties* r) -> const TFont* { return r->Font.get(); });
    if (found)
        return *found;
    return IsFixedCell(ACol, ARow) ? *fixedFont_ : *Font();
}

const TBrush& TStringAlignGrid::EffectiveBrush(int ACol, int ARow) const {
    const TBrush* found =
        FirstOf(LevelsOf(ACol, ARow, true),
                [](const TCellProperties* r) -> const TBrush* { return r->Brush.get(); });
    if (found)
        return *found;
    if (IsFixedCell(ACol, ARow))
        return *fixedBrush_;
    // One brush serves all body cells without a brush of their own. It takes the grid's colour
    // again on every call, so a change of Color needs no further step.
    gridBrush_->SetColor(Color());
    return *gridBrush_;
}

TColor TStringAlignGrid::ColorCell(int ACol, int ARow) const {
    return EffectiveBrush(ACol, ARow).Color();
}

TColor TStringAlignGrid::SelectedColorCell(int ACol, int ARow) const {
    // Selection colours are looked up without the separate lists for fixed lines; hence there is
    // no fixed variant of the selection writers.
    const TBrush* found =
        FirstOf(LevelsOf(ACol, ARow, false),
                [](const TCellProperties* r) -> const TBrush* { return r->SelectedBrush.get(); });
    return found ? found->Color() : selectedCellColor_;
}

TColor TStringAlignGrid::SelectedFontColorCell(int ACol, int ARow) const {
    const TFont* found =
        FirstOf(LevelsOf(ACol, ARow, false),
                [](const TCellProperties* r) -> const TFont* { return r->SelectedFont.get(); });
    return found ? found->Color() : selectedFontColor_;
}

String TStringAlignGrid::EditMaskCell(int ACol, int ARow) const {
    const auto found = FirstOf(LevelsOf(ACol, ARow, false), [](const TCellProperties* r) {
        // An empty mask counts as not set. A cell therefore cannot switch off its column's mask by
        // storing an empty one; the column's mask applies again.
        return r->EditMask.empty() ? std::nullopt : std::optional(r->EditMask);
    });
    return found ? *found : editMask_;
}

const std::optional<String>* TStringAlignGrid::FindHint(int col, int row) const {
    const auto* column = At(hints_, col);
    const auto* hint = column ? At(*column, row) : nullptr;
    // A hint that was set to an empty text still has a value and is returned. HintCell then gives
    // that empty text and not the grid's Hint.
    return hint && hint->has_value() ? hint : nullptr;
}

String TStringAlignGrid::HintCell(int ACol, int ARow) const {
    const auto* hint = FindHint(ACol, ARow);
    return hint ? **hint : Hint();
}

const TControlInfo& TStringAlignGrid::CellControl(int ACol, int ARow) const {
    const TControlInfo* found =
        FirstOf(LevelsOf(ACol, ARow, false), [](const TCellProperties* r) -> const TControlInfo* {
            // A record with kind ckNone does not end the search, so a cell set to ckNone still
            // shows the control of its column or row.
            return r->ControlInfo && r->ControlInfo->Kind() != TControlInfo::ckNone
                       ? r->ControlInfo.get()
                       : nullptr;
        });
    return found ? *found : defaultControl_;
}

bool TStringAlignGrid::IsCheckCell(int col, int row) const {
    return CellControl(col, row).Kind() == TControlInfo::ckCheckBox;
}

bool TStringAlignGrid::IsListOnlyCell(int col, int row) const {
    const TControlInfo& control = CellControl(col, row);
    // A combo cell may have no item list yet, so Items() is tested before it is asked.
    return control.Kind() == TControlInfo::ckComboBox && control.Items() &&
           control.Items()->ListOnly();
}

// --- Writers
// ---------------------------------------------------------------------------------------

template <class T>
void TStringAlignGrid::WriteField(TCellProperties* record, T TCellProperties::*field, T value,
                                  bool repaint) {
    // The record is null when the caller passed a negative index; the write is then dropped
    // without a message.
    if (!record)
        return;
    record->*field = value;
    if (repaint)
        RepaintGrid();
}

void TStringAlignGrid::AlignCell(int ACol, int ARow, TMyAlign align) {
    WriteField(EnsureCell(ACol, ARow), &TCellProperties::Align, align);
}
void TStringAlignGrid::AlignCol(int ACol, TMyAlign align) {
    WriteField(Ensure(colRecords_, ACol), &TCellProperties::Align, align);
}
// Written to a list that LevelsOf reads for fixed cells alone, so that a column's title can be
// aligned differently from its body.
void TStringAlignGrid::FixedAlignCol(int ACol, TMyAlign align) {
    WriteField(Ensure(fixedColRecords_, ACol), &TCellProperties::Align, align);
}
void TStringAlignGrid::AlignRow(int ARow, TMyAlign align) {
    WriteField(Ensure(rowRecords_, ARow), &TCellProperties::Align, align);
}
void TStringAlignGrid::FixedAlignRow(int ARow, TMyAlign align) {
    WriteField(Ensure(fixedRowRecords_, ARow), &TCellProperties::Align, align);
}
void TStringAlignGrid::WordwrapCell(int ACol, int ARow, T_Wordwrap wrap) {
    WriteField(EnsureCell(ACol, ARow), &TCellProperties::Wordwrap, wrap);
}
void TStringAlignGrid::WordwrapCol(int ACol, T_Wordwrap wrap) {
    WriteField(Ensure(colRecords_, ACol), &TCellProperties::Wordwrap, wrap);
}
void TStringAlignGrid::WordwrapRow(int ARow, T_Wordwrap wrap) {
    WriteField(Ensure(rowRecords_, ARow), &TCellProperties::Wordwrap, wrap);
}
// Editability needs no repaint: the editor asks for it.
void TStringAlignGrid::EditCell(int ACol, int ARow, bool editable) {
    // The value is stored as 2 or 1 because 0 is kept for "not set"; storing the bool itself would
    // make a "no" look like no setting.
    WriteField(EnsureCell(ACol, ARow), &TCellProperties::Editable, Byte(editable ? 2 : 1), false);
}
void TStringAlignGrid::EditCol(int ACol, bool editable) {
    WriteField(Ensure(colRecords_, ACol), &TCellProperties::Editable, Byte(editable ? 2 : 1),
               false);
}
void TStringAlignGrid::EditRow(int ARow, bool editable) {
    WriteField(Ensure(rowRecords_, ARow), &TCellProperties::Editable, Byte(editable ? 2 : 1),
               false);
}

// Asking for the font is already a write: it makes the record and the font when they are missing.
// To read the font a cell is shown in, use EffectiveFont.
TFont* TStringAlignGrid::FontCell(int ACol, int ARow) {
    return EnsureFont(EnsureCell(ACol, ARow));
}
TFont* TStringAlignGrid::FontCol(int ACol) {
    return EnsureFont(Ensure(colRecords_, ACol));
}
TFont* TStringAlignGrid::FontFixedCol(int ACol) {
    return EnsureFont(Ensure(fixedColRecords_, ACol));
}
TFont* TStringAlignGrid::FontRow(int ARow) {
    return EnsureFont(Ensure(rowRecords_, ARow));
}
TFont* TStringAlignGrid::FontFixedRow(int ARow) {
    return EnsureFont(Ensure(fixedRowRecords_, ARow));
}
TBrush* TStringAlignGrid::BrushCell(int ACol, int ARow) {
    return EnsureBrush(EnsureCell(ACol, ARow));
}
TBrush* TStringAlignGrid::BrushCol(int ACol) {
    return EnsureBrush(Ensure(colRecords_, ACol));
}
TBrush* TStringAlignGrid::BrushFixedCol(int ACol) {
    return EnsureBrush(Ensure(fixedColRecords_, ACol));
}
TBrush* TStringAlignGrid::BrushRow(int ARow) {
    return EnsureBrush(Ensure(rowRecords_, ARow));
}
TBrush* TStringAlignGrid::BrushFixedRow(int ARow) {
    return EnsureBrush(Ensure(fixedRowRecords_, ARow));
}

void TStringAlignGrid::SetSelectedBrush(TCellProperties* record, TColor color) {
    if (!record)
        return;
    // The old brush is replaced as a whole, so a pointer to it does not survive this call. The new
    // one gets its colour and style before the record takes it over.
    auto brush = record->NewBrush(nullptr);
    brush->SetColor(color);
    brush->SetStyle(bsSolid);
    record->SelectedBrush = std::move(brush);
    RepaintGrid();
}

void TStringAlignGrid::SelectedColorCell(int ACol, int ARow, TColor color) {
    SetSelectedBrush(EnsureCell(ACol, ARow), color);
}
void TStringAlignGrid::SelectedColorCol(int ACol, TColor color) {
    SetSelectedBrush(Ensure(colRecords_, ACol), color);
}
void TStringAlignGrid::SelectedColorRow(int ARow, TColor color) {
    SetSelectedBrush(Ensure(rowRecords_, ARow), color);
}

void TStringAlignGrid::EditMaskCell(int ACol, int ARow, const String& mask) {
    WriteField(EnsureCell(ACol, ARow), &TCellProperties::EditMask, mask);
}

// Hints are kept apart from the records, by column and then row. Setting (2, 5) makes hints_ at
// least three columns long and column 2 at least six rows long; the entries in between stay
// without a value. No repaint is needed, since a hint is no part of the cell's picture.
void TStringAlignGrid::HintCell(int ACol, int ARow, const String& hint) {
    if (ACol < 0 || ARow < 0)
        return;
    if (hints_.size() <= static_cast<std::size_t>(ACol))
        hints_.resize(static_cast<std::size_t>(ACol) + 1);
    auto& column = hints_[static_cast<std::size_t>(ACol)];
    if (column.size() <= static_cast<std::size_t>(ARow))
        column.resize(static_cast<std::size_t>(ARow) + 1);
    column[static_cast<std::size_t>(ARow)] = hint;
    hintsSet_ = true;
}

TControlInfo* TStringAlignGrid::ControlCell(int ACol, int ARow) {
    return EnsureControl(EnsureCell(ACol, ARow));
}
TControlInfo* TStringAlignGrid::ControlCol(int ACol) {
    return EnsureControl(Ensure(colRecords_, ACol));
}
TControlInfo* TStringAlignGrid::ControlRow(int ARow) {
    return EnsureControl(Ensure(rowRecords_, ARow));
}

// --- Resets
// ----------------------------------------------------------------------------------------

template <class Reset> void TStringAlignGrid::ResetCell(int col, int row, Reset reset) {
    // A reset looks for a record but makes none, and it clears just the cell's own value. The cell
    // then takes the value of its column, its row or the grid again, in that order.
    if (TCellProperties* r = FindCellRecord(col, row)) {
        reset(*r);
        RepaintGrid();
    }
}

void TStringAlignGrid::ResetAlignCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.Align = alDefault; });
}
void TStringAlignGrid::ResetWordwrapCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.Wordwrap = ww_default; });
}
void TStringAlignGrid::ResetEditCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.Editable = 0; });
}
void TStringAlignGrid::ResetFontCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.Font.reset(); });
}
void TStringAlignGrid::ResetBrushCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.Brush.reset(); });
}
void TStringAlignGrid::ResetSelectedColorCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.SelectedBrush.reset(); });
}
void TStringAlignGrid::ResetSelectedFontCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.SelectedFont.reset(); });
}
void TStringAlignGrid::ResetEditMaskCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.EditMask.clear(); });
}
void TStringAlignGrid::ResetControlCell(int ACol, int ARow) {
    ResetCell(ACol, ARow, [](TCellProperties& r) { r.ControlInfo.reset(); });
}

// The hint is not touched, as it lives in hints_. The records of the column and row also stay, so
// the cell may still look different from the grid's defaults.
void TStringAlignGrid::ResetCellProperties(int ACol, int ARow) {
    ResetAlignCell(ACol, ARow);
    ResetWordwrapCell(ACol, ARow);
    ResetEditCell(ACol, ARow);
    ResetFontCell(ACol, ARow);
    ResetBrushCell(ACol, ARow);
    ResetSelectedColorCell(ACol, ARow);
    ResetSelectedFontCell(ACol, ARow);
    ResetEditMaskCell(ACol, ARow);
    ResetControlCell(ACol, ARow);
}

// --- Lines
// -----------------------------------------------------------------------------------------

void TStringAlignGrid::MoveTextsOnly(bool columns, int from, int to) {
    // RemoveRow has already shifted the records when it calls this. The flag makes ColumnMoved and
    // RowMoved leave them alone; without it they would be shifted twice and end up at the wrong
    // lines.
    const ScopedFlag moving(movingTextsOnly_);
    if (columns)
        MoveColumn(from, to);
    else
        MoveRow(from, to);
}

// The row's records go first, then its texts move to the end and the count shrinks. With one fixed
// row and five rows, removing row 2 brings the texts of rows 3 and 4 to rows 2 and 3, empties row
// 4 and leaves four rows. Fixed rows and indexes outside the grid are ignored.
void TStringAlignGrid::RemoveRow(int ARow) {
    if (ARow < FixedRows() || ARow >= RowCount())
        return;
    const bool wasEditing = EditorMode();
    if (wasEditing)
        HideEditor();
    if (TNewInplaceEdit* editor = Editor()) {
        if (editor->EditRow() == ARow) {
            // The edited row is gone: so is its edit.
            editor->SetEditCell(-1, -1);
            editor->SetBeforeEditDone(false);
            editor->SetOriginalText({});
            // If this stayed set, DoExit could keep the focus in the grid for the sake of a cell
            // that no longer exists.
            keepFocus_ = false;
        } else if (editor->EditRow() > ARow) {
            editor->SetEditCell(editor->EditCol(), editor->EditRow() - 1);
        }
    }
    EraseEntry(rowRecords_, ARow);
    for (RecordList& column : cellRecords_)
        EraseEntry(column, ARow);
    for (auto& column : hints_)
        EraseEntry(column, ARow);
    // Read before the texts move and the count shrinks, so that the new selection is worked out
    // from the old position.
    const int current = Row();
    const int last = RowCount() - 1;
    MoveTextsOnly(false, ARow, last);
    for (int col = 0; col < ColCount(); ++col)
        SetCells(col, last, {});
    // The only body row is emptied but kept, so the grid does not end up with fixed rows alone.
    if (RowCount() != FixedRows() + 1)
        SetRowCount(RowCount() - 1);
    // A selection below the removed row goes up by one to stay on the same texts. If the selected
    // row itself was removed, the index stays and now shows the row that followed.
    if (ARow < current)
        SetRow(std::max(FixedRows(), current - 1));
    if (wasEditing && !addingLine_)
        ShowEditor();
    RepaintGrid();
}

void TStringAlignGrid::InsertRow(int ARow) {
    // An index equal to RowCount is allowed and appends a row; one inside the fixed rows becomes
    // the first body row.
    ARow = std::clamp(ARow, FixedRows(), RowCount());
    const bool wasEditing = EditorMode();
    if (wasEditing)
        HideEditor();
    // An editor without a cell has row -1, which is below any valid ARow, so it is not shifted.
    if (TNewInplaceEdit* editor = Editor(); editor && editor->EditRow() >= ARow)
        editor->SetEditCell(editor->EditCol(), editor->EditRow() + 1);
    InsertEntry(rowRecords_, ARow);
    for (RecordList& column : cellRecords_)
        InsertEntry(column, ARow);
    for (auto& column : hints_)
        InsertEntry(column, ARow);
    const int current = Row();
    {
        // The records above have made room already. The flag keeps RowMoved from shifting them
        // again if the base class moves rows to insert the new one.
        const ScopedFlag moving(movingTextsOnly_);
        InsertRowAt(ARow);
    }
    // The selection stays on its texts: with row 4 selected, a row inserted at 2 makes it row 5.
    if (current >= ARow)
        SetRow(current + 1);
    // While NextCell adds a line the editor stays hidden, because its caller has yet to choose the
    // cell and show the editor there.
    if (wasEditing && !addingLine_)
        ShowEditor();
    RepaintGrid();
}

void TStringAlignGrid::InsertColumn(int ACol) {
    ACol = std::clamp(ACol, FixedCols(), ColCount());
    const bool wasEditing = EditorMode();
    if (wasEditing)
        HideEditor();
    if (TNewInplaceEdit* editor = Editor(); editor && editor->EditCol() >= ACol)
        editor->SetEditCell(editor->EditCol() + 1, editor->EditRow());
    InsertEntry(colRecords_, ACol);
    // The outer list is by column, so one empty column list put in here shifts the records of all
    // the cells to its right. InsertRow has to go through every column instead.
    InsertEntry(cellRecords_, ACol);
    InsertEntry(hints_, ACol);
    const int current = Col();
    {
        const ScopedFlag moving(movingTextsOnly_);
        InsertColumnAt(ACol);
    }
    if (current >= ACol)
        SetCol(current + 1);
    if (wasEditing && !addingLine_)
        ShowEditor();
    RepaintGrid();
}

void TStringAlignGrid::ColumnMoved(int from, int to) {
    // Reached when a column really changes its place, so records, hints and the editor's cell have
    // to go with it. The editor's cell must follow too, or the next MayShowEditor would take the
    // moved cell for a different one and end its edit.
    if (!movingTextsOnly_ && from != to) {
        MoveEntry(colRecords_, from, to);
        MoveEntry(cellRecords_, from, to);
        MoveEntry(hints_, from, to);
        if (TNewInplaceEdit* editor = Editor(); editor && editor->HasEditCell())
            editor->SetEditCell(MovedIndex(editor->EditCol(), from, to), editor->EditRow());
    }
    TStringGrid::ColumnMoved(from, to);
}

void TStringAlignGrid::RowMoved(int from, int to) {
    if (!movingTextsOnly_ && from != to) {
        MoveEntry(rowRecords_, from, to);
        for (RecordList& column : cellRecords_)
            MoveEntry(column, from, to);
        for (auto& column : hints_)
            MoveEntry(column, from, to);
        if (TNewInplaceEdit* editor = Editor(); editor && editor->HasEditCell())
            editor->SetEditCell(editor->EditCol(), MovedIndex(editor->EditRow(), from, to));
    }
    TStringGrid::RowMoved(from, to);
}

void TStringAlignGrid::ColWidthsChanged() {
    TStringGrid::ColWidthsChanged();
    OnColWidthsChanged(this);
}

void TStringAlignGrid::RowHeightsChanged() {
    TStringGrid::RowHeightsChanged();
    OnRowHeightsChanged(this);
}

// Gives the last column what the others leave free. With a client width of 300, other columns of
// 80 and 90 and three lines of 1, it gets 300 - 170 - 3 = 127. When nothing is left, its width
// stays as it is.
void TStringAlignGrid::AdjustLastCol() {
    if (!autoAdjustLastCol_ || ColCount() == 0)
        return;
    const int last = ColCount() - 1;
    int others = 0;
    for (int col = 0; col < last; ++col)
        others += ColWidths(col);
    const bool lines = Options().Contains(goVertLine) || Options().Contains(goFixedVertLine);
    const int lineWidths = lines ? ColCount() * GridLineWidth() : 0;
    // The lines count in the guard too, so the last column never gets a width below one pixel.
    const int width = ClientWidth() - others - lineWidths;
    if (width > 0)
        SetColWidths(last, width);
}

void TStringAlignGrid::BoundsChanged(int oldWidth, int oldHeight) {
    TStringGrid::BoundsChanged(oldWidth, oldHeight);
    AdjustLastCol();
}

void TStringAlignGrid::TopLeftChanged() {
    TStringGrid::TopLeftChanged();
    if (EditorMode() && HandleAllocated())
        PostMessage(Handle(), WM_GRID_NOEFFECT);
}

void TStringAlignGrid::FontChanged() {
    TStringGrid::FontChanged();
    // The current cell may have a font of its own or from its column or row, so the editor gets
    // the effective font and not simply the grid's new one.
    if (TNewInplaceEdit* editor = Editor(); editor && EditorMode())
        editor->SetFont(const_cast<TFont*>(&EffectiveFont(Col(), Row())));
}

// --- Code conversion
// ------------------------------------------------------------------------------

void TStringAlignGrid::TransformItemTexts(const TTextTransform& transform) {
    // Rewrites the item texts of one record's list, and just those that change, so unchanged items
    // cause no write.
    const auto transformItems = [&](const TCellProperties* record) {
        if (!record || !record->ControlInfo || !record->ControlInfo->Items())
            return;
        TGridStrings& items = *record->ControlInfo->Items();
        for (int i = 0; i < items.Count(); ++i)
            if (String text = transform(items.Get(i)); text != items.Get(i))
                items.Put(i, text);
    };
    for (int col = 0; col < ColCount(); ++col) {
        for (int row = 0; row < RowCount(); ++row) {
            const String value = GetCellValue(*this, col, row);
            if (String text = transform(value); text != value)
                SetCellText(*this, col, row, text);
            if (const auto* hint = FindHint(col, row))
                if (String text = transform(**hint); text != **hint)
                    HintCell(col, row, text);
            transformItems(FindCellRecord(col, row));
        }
        // The lists for fixed lines are not visited, because CellControl does not look for
        // controls there.
        transformItems(Find(colRecords_, col));
    }
    // Row records have their own loop. Inside the column loop each would be transformed once per
    // column, and a text that changes again on a second pass would be spoiled.
    for (int row = 0; row < RowCount(); ++row)
        transformItems(Find(rowRecords_, row));
}

void TStringAlignGrid::ConvertCells(const std::function<String(const String&)>& convertText,
                                    const std::function<void(TFont&)>& convertFont) {
    TransformItemTexts(convertText);
    // Only the fonts that records already have: converting makes no record and no font.
    const auto convert = [&](const TCellProperties* record) {
        if (record && record->Font)
            convertFont(*record->Font);
    };
    for (int col = 0; col < ColCount(); ++col) {
        for (int row = 0; row < RowCount(); ++row)
            convert(FindCellRecord(col, row));
        // Fonts do count in the lists for fixed lines, unlike item lists, because EffectiveFont
        // reads them for fixed cells. Each record is reached once, so no font is converted twice.
        convert(Find(colRecords_, col));
        convert(Find(fixedColRecords_, col));
    }
    for (int row = 0; row < RowCount(); ++row) {
        convert(Find(rowRecords_, row));
        convert(Find(fixedRowRecords_, row));
    }
}

// --- Editing cycle
// ---------------------------------------------------------------------------------

TInplaceEdit* TStringAlignGrid::CreateEditor() {
    auto* editor = NewComponent<TNewInplaceEdit>(this);
    // -1, -1 marks an editor that is on no cell; HasEditCell and the comparisons in MayShowEditor
    // rely on it.
    editor->SetEditCell(-1, -1);
    return editor;
}

// Decides whether the editor may open on the current cell, and on the way closes the edit of the
// cell it comes from and begins the new one. When the answer is no, the editor is left without a
// cell, so no later call ends an edit that was not begun.
bool TStringAlignGrid::MayShowEditor() {
    bool answer = TStringGrid::MayShowEditor();
    TNewInplaceEdit* editor = Editor();
    if (editor && editor->HasEditCell() &&
        (editor->EditCol() != Col() || editor->EditRow() != Row())) {
        // The editor was on another cell, say (2, 3), while the grid is now on (3, 3). The end
        // step for (2, 3) is posted, so it runs after this switch is complete; EndEditStep allows
        // for the editor having moved on.
        PostMessage(Handle(), WM_GRID_ENDEDIT, static_cast<WPARAM>(editor->EditCol()),
                    static_cast<LPARAM>(editor->EditRow()));
        editor->SetBeforeEditDone(false);
    }
    // At design time the cell's own setting is not applied, so just the base grid's answer counts
    // there.
    if (answer && !ComponentState().Contains(csDesigning) && !EditCell(Col(), Row()))
        answer = false;
    if (!answer) {
        if (editor)
            editor->SetEditCell(-1, -1);
        return false;
    }
    editor = dynamic_cast<TNewInplaceEdit*>(EnsureEditor());
    if (!editor->BeforeEditDone()) {
        // Set before the event runs: if a handler causes the editor to be shown again, this block
        // is not entered a second time for the same edit.
        editor->SetBeforeEditDone(true);
        Perform(WM_GRID_BEFOREEDIT, static_cast<WPARAM>(Col()), static_cast<LPARAM>(Row()));
        // Perform has run the before-edit step by now, so a text that OnBeforeEdit put into the
        // cell is what CancelEdit later restores.
        editor->SetOriginalText(GetCellValue(*this, Col(), Row()));
    }
    PostMessage(Handle(), WM_GRID_NOEFFECT);
    return true;
}

void TStringAlignGrid::EditorShown() {
    TStringGrid::EditorShown();
    TNewInplaceEdit* editor = Editor();
    if (!editor)
        return;
    editor->SetUpForCell();
    // Without SelectEditText the caret goes behind the last character, so typing adds to the text
    // instead of replacing it.
    if (!selectEditText_)
        editor->SetSelStart(static_cast<int>(editor->Text().size()));
}

bool TStringAlignGrid::CanEditModify() const {
    // Typing cannot change a list-only cell: only its list can.
    return TStringGrid::CanEditModify() && !IsListOnlyCell(Col(), Row());
}

String TStringAlignGrid::GetEditMask(int col, int row) {
    return IsCheckCell(col, row) ? String() : EditMaskCell(col, row);
}

TRect TStringAlignGrid::EditorBounds(int col, int row) const {
    // A check-box cell is toggled through the grid and shows no editor; the buttons of
    // ellipsis and combo cells lie beside it.
    if (IsCheckCell(col, row))
        return {};
    TRect rect = TStringGrid::EditorBounds(col, row);
    TRect button;
    if (ButtonRect(col, row, button))
        rect.Right = button.Left;
    return rect;
}

// False means that there is no button, and Rect is then left as it was. That is so for other kinds
// of control, for a grid that cannot be edited or selects whole rows, and for a cell that has no
// visible area.
bool TStringAlignGrid::ButtonRect(int col, int row, TRect& rect) const {
    const Byte kind = CellControl(col, row).Kind();
    if (kind != TControlInfo::ckEllipsis && kind != TControlInfo::ckComboBox)
        return false;
    if (!Options().Contains(goEditing) || Options().Contains(goRowSelect))
        return false;
    const TRect cell = CellRect(col, row);
    if (cell.IsEmpty())
        return false;
    // In a cell narrower than the button, the left edge stops at the cell's own, so the button
    // fills the cell and does not cover its neighbour.
    rect =
        Rect(std::max(cell.Left, cell.Right - CellButtonWidth), cell.Top, cell.Right, cell.Bottom);
    return true;
}

void TStringAlignGrid::BeforeEditStep(int col, int row) {
    if (col >= 0 && row >= 0)
        OnBeforeEdit(this, col, row);
    // From here on an edit counts as open. CancelStep, CommitStep or EndEditStep clear the flag
    // again.
    keepFocus_ = true;
}

void TStringAlignGrid::CancelStep(int col, int row) {
    keepFocus_ = false;
    // The next time the editor is shown, even on the same cell, the before-edit step runs again
    // and the original text is taken anew.
    if (TNewInplaceEdit* editor = Editor())
        editor->SetBeforeEditDone(false);
    if (col >= 0 && row >= 0)
        OnCancelEdit(this, col, row);
}

bool TStringAlignGrid::Validate(int col, int row) {
    // A value is accepted unless a handler says otherwise. After a refusal, for example of (2, 3)
    // when the user is already on (3, 3), the grid returns to (2, 3), shows the editor there and
    // answers false, so the callers leave out OnAfterEdit.
    bool result = true;
    OnValidateEdit(this, col, row, result);
    if (result)
        return true;
    // The editor comes back from a cell it has only just reached: that cell's edit ends
    // without a check, or two refusing cells would pass the editor back and forth for ever.
    if (TNewInplaceEdit* editor = Editor())
        editor->SetEditCell(-1, -1);
    FocusCell(col, row, true);
    ShowEditor();
    keepFocus_ = true;
    return false;
}

void TStringAlignGrid::EndEditStep(int col, int row) {
    TNewInplaceEdit* editor = Editor();
    // The step arrives after the editor moved on: the flags then belong to the new cell's
    // edit and stay, so its before-edit step runs once.
    const bool editorOnCell =
        !editor || !editor->HasEditCell() || (editor->EditCol() == col && editor->EditRow() == row);
    // For a step about (2, 3) while the editor is on (3, 3) this is false, and the flags are left
    // to the edit of (3, 3). The value of (2, 3) is checked below in either case.
    if (editorOnCell) {
        keepFocus_ = false;
        if (editor)
            editor->SetBeforeEditDone(false);
    }
    if (col < 0 || row < 0)
        return;
    if (Validate(col, row))
        OnAfterEdit(this, col, row);
}

void TStringAlignGrid::CommitStep(int col, int row) {
    // Cleared first, so that a set flag further down shows that Validate refused the value.
    keepFocus_ = false;
    TNewInplaceEdit* editor = Editor();
    if (editor)
        editor->SetBeforeEditDone(false);
    if (col >= 0 && row >= 0) {
        // The editor's text goes into the cell before the check, so that OnValidateEdit finds the
        // new value there. An unchanged text is not written.
        if (editor && editor->HasEditCell() && editor->Text() != GetCellValue(*this, col, row))
            SetEditText(col, row, editor->Text());
        if (Validate(col, row))
            OnAfterEdit(this, col, row);
    }
    // After a refusal the editor has to stay on the cell, so the search for the next one is left
    // out.
    if (!autoEditNextCell_ || keepFocus_ || col < 0 || row < 0)
        return;
    // The search starts at the grid's current cell and not at col, row, since an event handler may
    // have moved the selection.
    int nextCol = Col();
    int nextRow = Row();
    NextEditCell(nextCol, nextRow);
    if (nextCol < 0 || nextRow < 0)
        return;
    // The edit of the old cell is already complete. If the editor still named that cell,
    // MayShowEditor would post an end step for it and the value would be checked a second time.
    if (editor)
        editor->SetEditCell(-1, -1);
    FocusCell(nextCol, nextRow, true);
    ShowEditor();
    keepFocus_ = true;
}

void TStringAlignGrid::CancelEdit() {
    // The editor stays on the cell with the text it had when editing began.
    TNewInplaceEdit* editor = Editor();
    if (!editor)
        return;
    if (editor->ListVisible())
        editor->CloseUp(false);
    // This is the text MayShowEditor stored after the before-edit step. CancelStep follows through
    // the message queue, so OnCancelEdit is raised after the text is back.
    editor->SetText(editor->OriginalText());
    editor->SelectAll();
    PostMessage(Handle(), WM_GRID_CANCELEDIT, static_cast<WPARAM>(editor->EditCol()),
                static_cast<LPARAM>(editor->EditRow()));
}

void TStringAlignGrid::RestoreEditorStep() {
    ShowEditor();
    TNewInplaceEdit* editor = Editor();
    // ShowEditor can be turned down by MayShowEditor, for instance on a cell that is not editable;
    // there is no selection to restore then.
    if (!editor || !EditorMode())
        return;
    if (rememberedSelLength_ < 0) {
        editor->SelectAll();
    } else {
        // The start is set before the length, because setting the start of an edit control's
        // selection drops the length it had.
        editor->SetSelStart(rememberedSelStart_);
        editor->SetSelLength(rememberedSelLength_);
    }
}

void TStringAlignGrid::DoEnter() {
    TStringGrid::DoEnter();
    // Posted and not called, so that the change of focus is finished before the editor appears.
    // editorWasActive_ is set by DoExit when the grid was left while editing.
    if (editorWasActive_ && Options().Contains(goAlwaysShowEditor) && HandleAllocated())
        PostMessage(Handle(), WM_GRID_RESTOREEDITOR);
}

void TStringAlignGrid::DoExit() {
    TNewInplaceEdit* editor = Editor();
    if (editor && EditorMode()) {
        editorWasActive_ = true;
        // Taken before the editor is hidden, for RestoreEditorStep to use when the focus returns.
        rememberedSelStart_ = editor->SelStart();
        rememberedSelLength_ = editor->SelLength();
        // Cleared so that, when the editor is visible, just a refusal inside EndEditStep can set
        // it again and stop the exit below.
        keepFocus_ = false;
        if (editor->Visible()) {
            HideEditorOnExit();
            // Called directly and not posted, because the result of the check must be known before
            // the focus leaves.
            EndEditStep(Col(), Row());
        }
    }
    if (keepFocus_) {
        // A refused value keeps the focus here; the form puts it back.
        Abort();
    }
    TStringGrid::DoExit();
}

void TStringAlignGrid::ToggleCheckCell(int col, int row) {
    const TControlInfo& control = CellControl(col, row);
    if (control.Kind() != TControlInfo::ckCheckBox)
        return;
    // Any text other than the checked value reads as unchecked. With the values "1" and "0", a
    // cell holding "x" reads as "0", becomes "1" at the first toggle and "0" at the second.
    const String value = GetCellValue(*this, col, row);
    SetCells(col, row,
             value != control.CheckedValue() ? control.CheckedValue() : control.UncheckedValue());
}

// --- Navigation
// ------------------------------------------------------------------------------------

T_nextcell TStringAlignGrid::Reversed(T_nextcell direction) {
    // Turns both steps round, the one along the line and the one to the next line, so that Shift
    // with Enter or Tab walks the same path backwards.
    switch (direction) {
    case nc_rightdown:
        return nc_leftup;
    case nc_leftup:
        return nc_rightdown;
    case nc_downright:
        return nc_upleft;
    case nc_upleft:
        return nc_downright;
    case nc_leftdown:
        return nc_rightup;
    case nc_rightup:
        return nc_leftdown;
    case nc_downleft:
        return nc_upright;
    case nc_upright:
        return nc_downleft;
    }
    return direction;
}

// Column and row go in as the present cell and come out as the next. Take five columns and four
// rows, one of each fixed, and nc_rightdown: (4, 2) leads to (1, 3). From (4, 3) lc_first leads to
// (1, 1), lc_stop to (-1, -1), and lc_newcolrow adds row 4 and leads to (1, 4).
void TStringAlignGrid::NextCell(T_nextcell direction, T_lastcell afterLast, int& column, int& row) {
    // The step along the line, the step to the next line, and whether the first moves columns.
    struct Way {
        int Along;
        int Across;
        bool Columns;
    };
    // Indexed by the direction itself, so the entries must stay in the order of the T_nextcell
    // values.
    static constexpr Way ways[] = {
        {+1, +1, true}, {+1, +1, false}, {-1, +1, true}, {+1, -1, false},
        {-1, -1, true}, {-1, -1, false}, {+1, -1, true}, {-1, +1, false},
    };
    const Way way = ways[direction];
    int& along = way.Columns ? column : row;
    int& across = way.Columns ? row : column;
    const int alongFirst = way.Columns ? FixedCols() : FixedRows();
    const int alongLast = (way.Columns ? ColCount() : RowCount()) - 1;
    const int acrossFirst = way.Columns ? FixedRows() : FixedCols();
    const int acrossLast = (way.Columns ? RowCount() : ColCount()) - 1;
    along += way.Along;
    if (along >= alongFirst && along <= alongLast)
        return;
    // Past the end of a line the position starts again at the side the step comes from, and the
    // other index moves to the next line.
    along = way.Along > 0 ? alongFirst : alongLast;
    across += way.Across;
    if (across >= acrossFirst && across <= acrossLast)
        return;
    switch (afterLast) {
    case lc_stop:
    // Both give "no cell" here. The difference is made by TabToNextCell, which passes the focus on
    // for lc_exit.
    case lc_exit:
        column = -1;
        row = -1;
        return;
    case lc_first:
        along = way.Along > 0 ? alongFirst : alongLast;
        across = way.Across > 0 ? acrossFirst : acrossLast;
        return;
    case lc_newcolrow: {
        // The new line lies where the search went past the end.
        const ScopedFlag adding(addingLine_);
        const bool atEnd = way.Across > 0;
        if (way.Columns)
            InsertRow(atEnd ? RowCount() : FixedRows());
        else
            InsertColumn(atEnd ? ColCount() : FixedCols());
        // The counts are read again, since the insertion has changed one of them. A line added at
        // the front is always the first one after the fixed lines.
        const int newAcross = atEnd ? (way.Columns ? RowCount() : ColCount()) - 1 : acrossFirst;
        along = way.Along > 0 ? alongFirst : (way.Columns ? ColCount() : RowCount()) - 1;
        across = newAcross;
        return;
    }
    }
}

void TStringAlignGrid::NextEditCell(int& column, int& row) {
    const int startCol = column;
    const int startRow = row;
    const int cols = ColCount();
    const int rows = RowCount();
    // Each cell once, and one added line at most.
    for (int guard = cols * rows + 1; guard > 0; --guard) {
        NextCell(nextCellEdit_, afterLastCellEdit_, column, row);
        // The result may be the start cell, when no other can be edited, or -1, -1 when the search
        // ran off the grid. An added line ends the search even if its cell is not editable, or
        // line after line would be added.
        if ((column == startCol && row == startRow) || column < 0 || row < 0 ||
            EditCell(column, row) || ColCount() != cols || RowCount() != rows)
            return;
    }
}

void TStringAlignGrid::TabToNextCell(bool back) {
    const T_nextcell direction = back ? Reversed(nextCellTab_) : nextCellTab_;
    T_lastcell afterLast = afterLastCellTab_;
    // Noted before the search, because adding a line hides the editor and leaves it hidden.
    const bool wasEditing = EditorMode();
    const int startCol = Col();
    const int startRow = Row();
    int col = startCol;
    int row = startRow;
    bool found = false;
    // An upper limit with room for an added line and a second pass; the search normally ends at
    // one of the breaks. Reaching the start cell again counts as not found.
    for (int guard = (ColCount() + 1) * (RowCount() + 1) * 2; guard > 0; --guard) {
        const int cols = ColCount();
        const int rows = RowCount();
        NextCell(direction, afterLast, col, row);
        if (col < 0 || row < 0 || (col == startCol && row == startRow))
            break;
        if (TabStops(col)) {
            found = true;
            break;
        }
        // Once a line was added the search goes no further than its end: on a grid without
        // tab stops it would add lines without end.
        if (ColCount() != cols || RowCount() != rows)
            afterLast = lc_stop;
    }
    if (!found) {
        // The setting is tested here and not the local afterLast, which becomes lc_stop once a
        // line was added. So the focus leaves the grid just when lc_exit was chosen, and in the
        // direction of the Tab.
        if (col < 0 && afterLastCellTab_ == lc_exit)
            if (TCustomForm* form = ParentForm())
                form->SelectNext(this, !back, true);
        if (wasEditing && !EditorMode())
            ShowEditor();
        return;
    }
    FocusCell(col, row, true);
    if (wasEditing && !EditorMode())
        ShowEditor();
}

void TStringAlignGrid::GridKeyDown(Word& key, TShiftState shift) {
    if (key == VK_RETURN && autoEditNextCell_ && !editMultiline_) {
        const T_nextcell saved = nextCellEdit_;
        if (shift.Contains(ssShift))
            nextCellEdit_ = Reversed(saved);
        // The destructor puts the direction back even when an event handler leaves the commit by
        // an exception.
        const struct Restore {
            T_nextcell& direction;
            T_nextcell saved;
            ~Restore() { direction = saved; }
        } restore{nextCellEdit_, saved};
        // Sent and not posted: CommitStep reads nextCellEdit_, and a posted message would arrive
        // after the direction had been put back.
        Perform(WM_GRID_COMMITEDIT, static_cast<WPARAM>(Col()), static_cast<LPARAM>(Row()));
        key = 0;
        return;
    }
    // Tab with Alt or Ctrl is left to the base class.
    if (key == VK_TAB && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        TabToNextCell(shift.Contains(ssShift));
        key = 0;
        return;
    }
    // In a multi-line grid Enter belongs to the text: it does not toggle the editor.
    if (key == VK_RETURN && editMultiline_)
        return;
    TStringGrid::GridKeyDown(key, shift);
}

void TStringAlignGrid::KeyPress(char& key) {
    // The cast matters where char is signed: characters from 0x80 up would be negative and would
    // not count as typed. Control characters other than backspace go on to the base class.
    const bool typed = static_cast<unsigned char>(key) >= 0x20 || key == '\b';
    if (typed && IsCheckCell(Col(), Row()) && Options().Contains(goEditing)) {
        // A check-box cell takes no text: Space toggles it once the editor is on it.
        TNewInplaceEdit* editor = Editor();
        const bool editorOnCell =
            EditorMode() && editor && editor->EditCol() == Col() && editor->EditRow() == Row();
        // The first key on a check-box cell just brings the editor there; a Space after that
        // toggles. If the editor could not be shown, the key goes on to the base class.
        if (!editorOnCell) {
            ShowEditor();
        } else if (key == ' ') {
            ToggleCheckCell(Col(), Row());
        }
        if (EditorMode()) {
            key = 0;
            return;
        }
    }
    TStringGrid::KeyPress(key);
}

// --- Mouse
// -----------------------------------------------------------------------------------------

void TStringAlignGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const TGridCoord cell = MouseCoord(x, y);
    TNewInplaceEdit* editor = Editor();
    // Worked out before the base class handles the click, which may move the selection and show
    // the editor. So the first click on a check-box cell just selects it, and a click on the cell
    // already being edited toggles it.
    const bool editorOnCell = EditorMode() && editor && cell.X >= 0 &&
                              editor->EditCol() == cell.X && editor->EditRow() == cell.Y;
    if (button == mbLeft) {
        TRect button16;
        if (cell.X == Col() && cell.Y == Row() && ButtonRect(cell.X, cell.Y, button16) &&
            button16.Contains({x, y})) {
            if (!editorOnCell && Options().Contains(goEditing))
                ShowEditor();
            // Asked for again, because ShowEditor may have created the editor just now.
            if (TNewInplaceEdit* shown = Editor(); shown && EditorMode())
                shown->ButtonDown(true);
            // TStringGrid's own handling is passed over, so a click on the button does not also
            // count as a click on the cell.
            TCustomControl::MouseDown(button, shift, x, y);
            return;
        }
        // Column titles lie in the fixed rows, so the row decides about the column event and the
        // other way round. A click on a corner cell raises both.
        if (cell.Y >= 0 && cell.Y < FixedRows())
            OnFixedColClick(this, cell.X);
        if (cell.X >= 0 && cell.X < FixedCols())
            OnFixedRowClick(this, cell.Y);
    }
    TStringGrid::MouseDown(button, shift, x, y);
    // Only the left button toggles: the right one opens the menu.
    if (button == mbLeft && editorOnCell && IsCheckCell(cell.X, cell.Y))
        ToggleCheckCell(cell.X, cell.Y);
}

void TStringAlignGrid::MouseMove(TShiftState shift, int x, int y) {
    if (TNewInplaceEdit* editor = Editor(); editor && EditorMode()) {
        TRect button;
        // When the cell has no button, ButtonRect is false and the editor is told that the pointer
        // is not over it.
        editor->ButtonMove(ButtonRect(Col(), Row(), button) && button.Contains({x, y}));
    }
    const TGridCoord cell = MouseCoord(x, y);
    // Forgets the cell of the last hint as soon as the pointer is over another one.
    if (cell != hintCell_)
        hintCell_ = {-1, -1};
    TStringGrid::MouseMove(shift, x, y);
}

void TStringAlignGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (TNewInplaceEdit* editor = Editor(); editor && EditorMode())
        editor->ButtonUp(button);
    TStringGrid::MouseUp(button, shift, x, y);
    // A column may have been resized with the mouse, so the last one is fitted to the remaining
    // width again.
    AdjustLastCol();
}

// --- Hints
// -----------------------------------------------------------------------------------------

bool TStringAlignGrid::CellHintAt(TPoint point, String& hint, TPoint& screenPos) {
    if (!showCellHints_)
        return false;
    TNewInplaceEdit* editor = Editor();
    const bool overEditor =
        editor && EditorMode() && editor->Visible() && editor->BoundsRect().Contains(point);
    // Over the editor the cell is the current one, whatever lies under the pointer in the grid.
    const TGridCoord cell = overEditor ? TGridCoord{Col(), Row()} : MouseCoord(point.X, point.Y);
    if (cell.X < 0 || cell.Y < 0)
        return false;
    hintCell_ = cell;
    const TRect rect = CellRect(cell.X, cell.Y);
    THintInfo info{ClientToScreen({rect.Left, rect.Top})};
    hint = HintCell(cell.X, cell.Y);
    bool canShow = true;
    // The handler may change the text, the position and whether the hint appears. Unless it does,
    // the cell's hint or else the grid's is placed at the top left corner of the cell.
    OnShowHintCell(this, cell.X, cell.Y, hint, canShow, info);
    screenPos = info.HintPos;
    return canShow;
}

bool TStringAlignGrid::HintAt(TPoint point, GridHintRequest& request) {
    if (!showCellHints_)
        return false;
    request.Show = CellHintAt(point, request.Text, request.ScreenPos);
    request.Area = hintCell_.X >= 0 ? CellRect(hintCell_.X, hintCell_.Y) : TRect{};
    // True means that the grid has answered the request, not that there is a hint to show; that is
    // in request.Show.
    return true;
}

// --- Procedures
// ------------------------------------------------------------------------------------

String GetCellValue(const TStringAlignGrid& grid, int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= grid.ColCount() || ARow >= grid.RowCount())
        return {};
    const String text = grid.Cells(ACol, ARow);
    if (ACol < grid.FixedCols() || ARow < grid.FixedRows())
        return text;
    const TControlInfo& control = grid.CellControl(ACol, ARow);
    if (control.Kind() != TControlInfo::ckCheckBox)
        return text;
    // A check-box cell yields one of its two values whatever text it holds, so an empty or foreign
    // text reads as unchecked. Fixed cells return their text unchanged, and indexes outside the
    // grid give an empty text.
    return text == control.CheckedValue() ? control.CheckedValue() : control.UncheckedValue();
}

void SetCellText(TStringAlignGrid& grid, int ACol, int ARow, const String& text) {
    if (ACol < 0 || ARow < 0 || ACol >= grid.ColCount() || ARow >= grid.RowCount())
        return;
    grid.SetCells(ACol, ARow, text);
}

String FormatMaskText(const String& mask, const String& value) {
    // The qualifier is needed: the bare name would find this function first and call it without
    // end.
    return platform::FormatMaskText(mask, value);
}

// A negative index chooses the level: (2, 5) is a cell, (2, -1) the whole column 2 and (-1, 5) the
// whole row 5. With both negative nothing happens.
void SetCellControl(TStringAlignGrid& grid, int ACol, int ARow, bool listOnly, const String& text,
                    Byte kind) {
    TControlInfo* control = nullptr;
    if (ACol >= 0 && ARow >= 0)
        control = grid.ControlCell(ACol, ARow);
    else if (ACol >= 0)
        control = grid.ControlCol(ACol);
    else if (ARow >= 0)
        control = grid.ControlRow(ARow);
    if (!control)
        return;
    control->SetKind(kind);
    switch (kind) {
    case TControlInfo::ckEllipsis:
    case TControlInfo::ckText:
        control->SetText(text);
        break;
    case TControlInfo::ckCheckBox: {
        // The text holds both values, split at the first semicolon: "Y;N" gives "Y" for checked
        // and "N" for unchecked. Without a semicolon both become empty.
        const auto semicolon = text.find(';');
        control->SetCheckedValue(semicolon == String::npos ? String() : text.substr(0, semicolon));
        control->SetUncheckedValue(semicolon == String::npos ? String()
                                                             : text.substr(semicolon + 1));
        break;
    }
    case TControlInfo::ckComboBox: {
        TStringList lines;
        lines.SetText(text);
        control->SetItems(&lines);
        // Set on the control's own list after SetItems, because that is the list IsListOnlyCell
        // asks. Other kinds ignore listOnly.
        control->Items()->SetListOnly(listOnly);
        break;
    }
    default:
        break;
    }
}

} // namespace kovi
