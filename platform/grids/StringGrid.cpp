/*
 * Stores the text and object of grid cells in rows that grow as cells are written. Reads go
 * through FindCell, which leaves the storage alone, and writes through CellAt, which extends it;
 * both first check the indices against the grid's current size. Column and row lists hold no cell
 * data and call back into the grid. The base grid's move and size notifications rearrange or trim
 * the stored cells before they are passed on.
 */
#include "platform/grids/StringGrid.h"

#include <algorithm>

namespace platform {

// One column or row of a string grid seen as a list.
class TStringGrid::TLineStrings : public TStrings {
public:
    TLineStrings(TStringGrid& grid, bool column, int index)
        : grid_(grid), column_(column), index_(index) {}

    int Count() const override { return column_ ? grid_.RowCount() : grid_.ColCount(); }
    String Get(int i) const override { return grid_.Cells(Col(i), Row(i)); }
    void Put(int i, const String& text) override { grid_.SetCells(Col(i), Row(i), text); }
    TObject* GetObject(int i) const override { return grid_.Objects(Col(i), Row(i)); }
    void PutObject(int i, TObject* object) override { grid_.SetObjects(Col(i), Row(i), object); }
    // Within the line this overwrites cell i and shifts nothing; an index equal to Count() would
    // need a new cell, so it raises.
    void Insert(int i, const String& text) override {
        if (i < 0 || i >= Count())
            throw EInvalidOperation("A grid line cannot grow by inserting");
        Put(i, text);
    }
    void Delete(int) override { throw EInvalidOperation("Cells of a grid line cannot be deleted"); }
    void Clear() override {
        for (int i = 0; i < Count(); ++i) {
            Put(i, {});
            PutObject(i, nullptr);
        }
    }

private:
    // Col and Row turn a list position into cell coordinates: in the list of column 2, position 5
    // is column 2, row 5; in the list of row 2 it is column 5, row 2.
    int Col(int i) const { return column_ ? index_ : i; }
    int Row(int i) const { return column_ ? i : index_; }

    TStringGrid& grid_;
    bool column_;
    int index_;
};

KOVI_REGISTER_CLASS(TStringGrid);

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::CheckCell(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw EInvalidOperation("Grid index out of range: " + std::to_string(col) + ", " +
                                std::to_string(row));
}

// Null means the cell is inside the grid but not stored yet, which the callers read as empty text
// and no object.
const TStringGrid::TCell* TStringGrid::FindCell(int col, int row) const {
    CheckCell(col, row);
    if (static_cast<size_t>(row) >= cells_.size())
        return nullptr;
    const auto& line = cells_[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < line.size() ? &line[static_cast<size_t>(col)] : nullptr;
}

// Storage grows only as far as needed: writing column 3 of an empty row gives it four cells. A
// later call may reallocate the vectors, so the reference must not be kept.
TStringGrid::TCell& TStringGrid::CellAt(int col, int row) {
    CheckCell(col, row);
    if (static_cast<size_t>(row) >= cells_.size())
        cells_.resize(static_cast<size_t>(row) + 1);
    auto& line = cells_[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= line.size())
        line.resize(static_cast<size_t>(col) + 1);
    return line[static_cast<size_t>(col)];
}

String TStringGrid::Cells(int col, int row) const {
    const TCell* cell = FindCell(col, row);
    return cell ? cell->Text : String();
}

void TStringGrid::SetCells(int col, int row, const String& text) {
    TCell& cell = CellAt(col, row);
    if (cell.Text == text)
        return;
    cell.Text = text;
    InvalidateTextCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
    const TCell* cell = FindCell(col, row);
    return cell ? cell->Object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TObject* object) {
    CellAt(col, row).Object = object;
}

void TStringGrid::InvalidateTextCell(int col, int row) {
    InvalidateCell(col, row);
    // The editor shows a cell written behind its back.
    const TGridCoord editing = EditorCell();
    // Only an editor whose text is unchanged since its load is reloaded, so typing in progress is
    // not overwritten.
    if (editing.X == col && editing.Y == row && InplaceEditor() &&
        !InplaceEditor()->TextChangedSinceLoad())
        InplaceEditor()->Load(Cells(col, row));
}

TStrings* TStringGrid::Cols(int col) {
    // Row 0 completes the check, so a grid without rows raises even for a valid column.
    CheckCell(col, 0);
    auto& slot = cols_[col];
    if (!slot)
        slot = std::make_unique<TLineStrings>(*this, true, col);
    return slot.get();
}

TStrings* TStringGrid::Rows(int row) {
    CheckCell(0, row);
    auto& slot = rows_[row];
    if (!slot)
        slot = std::make_unique<TLineStrings>(*this, false, row);
    return slot.get();
}

void TStringGrid::SetCols(int col, const TStrings& lines) {
    CheckCell(col, 0);
    for (int row = 0; row < RowCount(); ++row) {
        // Missing lines blank their cells: with five rows and three lines, rows 3 and 4 lose text
        // and object. Lines beyond the last row are ignored.
        const bool has = row < lines.Count();
        SetCells(col, row, has ? lines.Strings(row) : String());
        SetObjects(col, row, has ? lines.Objects(row) : nullptr);
    }
}

void TStringGrid::SetRows(int row, const TStrings& lines) {
    CheckCell(0, row);
    for (int col = 0; col < ColCount(); ++col) {
        const bool has = col < lines.Count();
        SetCells(col, row, has ? lines.Strings(col) : String());
        SetObjects(col, row, has ? lines.Objects(col) : nullptr);
    }
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing())
        Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    TCustomGrid::DrawCell(col, row, rect, state);
}

String TStringGrid::GetEditText(int col, int row) {
    String value = Cells(col, row);
    OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const String& value) {
    SetCells(col, row, value);
    TCustomGrid::SetEditText(col, row, value);
}

void TStringGrid::ColumnMoved(int from, int to) {
    for (auto& line : cells_) {
        // A short row is padded first, since both positions must exist for the erase and insert.
        // Moving 0 to 2 turns A, B, C into B, C, A, so the target counts after the removal.
        if (line.size() <= static_cast<size_t>(std::max(from, to)))
            line.resize(static_cast<size_t>(std::max(from, to)) + 1);
        TCell moved = std::move(line[static_cast<size_t>(from)]);
        line.erase(line.begin() + from);
        line.insert(line.begin() + to, std::move(moved));
    }
    TCustomGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
    // Rows not written yet may be absent from storage, so it is extended to cover both positions;
    // the row's vector is then moved without copying its cells.
    if (cells_.size() <= static_cast<size_t>(std::max(from, to)))
        cells_.resize(static_cast<size_t>(std::max(from, to)) + 1);
    std::vector<TCell> moved = std::move(cells_[static_cast<size_t>(from)]);
    cells_.erase(cells_.begin() + from);
    cells_.insert(cells_.begin() + to, std::move(moved));
    TCustomGrid::RowMoved(from, to);
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
    // Cells beyond the new size go; the line lists of removed lines go with them.
    if (cells_.size() > static_cast<size_t>(RowCount()))
        cells_.resize(static_cast<size_t>(RowCount()));
    for (auto& line : cells_)
        if (line.size() > static_cast<size_t>(ColCount()))
            line.resize(static_cast<size_t>(ColCount()));
    // The keys are line indices, so with three columns left the lists from 3 up are freed, while
    // those for 0 to 2 and pointers to them stay valid.
    cols_.erase(cols_.lower_bound(ColCount()), cols_.end());
    rows_.erase(rows_.lower_bound(RowCount()), rows_.end());
    TCustomGrid::SizeChanged(oldColCount, oldRowCount);
}

} // namespace platform
