// The string grid: a grid that keeps a text and an object for each cell. Whole columns and rows
// read and write as string lists; rows and columns can be inserted, deleted and moved, and the
// cells move with them.
#pragma once

#include "platform/core/Strings.h"
#include "platform/grids/Grids.h"

#include <map>
#include <memory>

namespace platform {

class TStringGrid : public TCustomGrid {
    KOVI_CLASS(TStringGrid, TCustomGrid)

public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    String Cells(int col, int row) const;
    void SetCells(int col, int row, const String& text);
    // Objects are not owned.
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* object);
    // A column (row) as a list of its cells, one line per row (column); it lives as long as
    // the grid. Inserting past the last cell or deleting lines raises EInvalidOperation.
    TStrings* Cols(int col);
    TStrings* Rows(int row);
    void SetCols(int col, const TStrings& lines);
    void SetRows(int row, const TStrings& lines);

    void InsertColumn(int col) { InsertColumnAt(col); }
    void InsertRow(int row) { InsertRowAt(row); }
    void RemoveColumn(int col) { DeleteColumn(col); }
    void RemoveRow(int row) { DeleteRow(row); }
    using TCustomGrid::MoveColumn;
    using TCustomGrid::MoveRow;

    static void DescribeClass(TClassBuilder<TStringGrid>&) {}

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    String GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const String& value) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    class TLineStrings;
    struct TCell {
        String Text;
        TObject* Object = nullptr;
    };
    const TCell* FindCell(int col, int row) const;
    TCell& CellAt(int col, int row);
    void CheckCell(int col, int row) const;
    void InvalidateTextCell(int col, int row);

    // Rows of cells, each as long as it was written to.
    std::vector<std::vector<TCell>> cells_;
    std::map<int, std::unique_ptr<TLineStrings>> cols_;
    std::map<int, std::unique_ptr<TLineStrings>> rows_;
};

} // namespace platform
