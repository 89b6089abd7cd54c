/*
 * Shows the records of a data set as rows and its fields as columns, and lets the user move, edit
 * and select in them. TGridLink passes data set events to LinkActive, DataChanged and
 * LayoutChanged, which rebuild columns, row count and focus. Input mostly goes the other way:
 * mouse and keys move the data set, and the focused row follows through SyncCurrentRow, with
 * syncing_ stopping the two from calling each other in a loop. Pending editor input has to be
 * committed before the record moves. Painting steps the link's active record from row to row, so
 * Paint restores it afterwards.
 */
#include "platform/grids/DBGrid.h"

#include "platform/core/StringUtils.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

namespace platform {

namespace {

// Width in pixels; the arrow that DrawCell paints for the current record is measured to fit it.
constexpr int IndicatorWidth = 11;
// The tick in DrawCheckBox uses fixed offsets inside a box of this size, so changing one means
// changing the other.
constexpr int CheckBoxSize = 13;

// "Y;N": the checked and the unchecked value.
std::pair<String, String> CheckValues(const TwwControlType& type) {
    // Only the first semicolon separates: "1;0" gives "1" and "0", while "a;b;c" gives "a" and
    // "b;c".
    const size_t sep = type.Parameters.find(';');
    // With no separator the whole text is the checked value and clearing the box writes an empty
    // string.
    if (sep == String::npos)
        return {type.Parameters, String()};
    return {type.Parameters.substr(0, sep), type.Parameters.substr(sep + 1)};
}

bool IsCheckBox(const TwwControlType& type) {
    return SameText(type.Kind, "CheckBox");
}

// Draws text in a cell just filled with the canvas's solid brush. The text's own background
// would be the same colour over the same pixels, so it is left out, and with it the measuring
// of the text that it needs.
void DrawTextOnFilledCell(TCanvas& canvas, const String& text, TRect& rect, unsigned flags) {
    TBrush& brush = canvas.Brush();
    // A brush of another style is left as it is, because the shortcut below ends by setting the
    // style to solid.
    if (brush.Style() != TBrushStyle::bsSolid) {
        canvas.DrawText(text, rect, flags);
        return;
    }
    brush.SetStyle(TBrushStyle::bsClear);
    canvas.DrawText(text, rect, flags);
    // The brush must be solid again for whatever is filled next with this canvas.
    brush.SetStyle(TBrushStyle::bsSolid);
}

} // namespace

// The grid's binding to its data source.
class TwwDBGrid::TGridLink : public TDataLink {
public:
    explicit TGridLink(TwwDBGrid& grid) : grid_(grid) {}

protected:
    // Opening or closing the data goes through LinkActive rather than LayoutChanged, since closing
    // must also drop the selected bookmarks.
    void ActiveChanged() override { grid_.LinkActive(); }
    void DataSetChanged() override { grid_.DataChanged(); }
    void DataSetScrolled(int) override { grid_.DataChanged(); }
    void LayoutChanged() override { grid_.LayoutChanged(); }
    void RecordChanged(TField*) override { grid_.DataChanged(); }
    // A change of edit state alters only what is painted, such as the indicator's sign, so no rows
    // or columns are recounted.
    void EditingChanged() override { grid_.Invalidate(); }
    // Brings input still held in an editor into the fields when the link asks for it. A custom
    // editor stays active here, so its EndGridEdit can run again when HideCustomEditor closes it.
    void UpdateData() override {
        grid_.CommitEditorText();
        if (grid_.activeCustom_)
            dynamic_cast<TwwGridEditor&>(*grid_.activeCustom_).EndGridEdit(true);
    }

private:
    TwwDBGrid& grid_;
};

// Puts the link's active record back on the current record after drawing.
struct TwwDBGrid::TActiveRecordGuard {
    explicit TActiveRecordGuard(TDataLink& link) : Link(link), Saved(link.ActiveRecord()) {}
    ~TActiveRecordGuard() {
        // The saved index is put back only while it still lies inside the loaded records. Index 0
        // is accepted even when there are none, which is what the max with 1 allows.
        if (Link.Active() && Saved < std::max(1, Link.RecordCount()))
            Link.SetActiveRecord(Saved);
    }
    // A copy would restore the active record a second time, at a moment nobody chose.
    TActiveRecordGuard(const TActiveRecordGuard&) = delete;
    TActiveRecordGuard& operator=(const TActiveRecordGuard&) = delete;
    TDataLink& Link;
    int Saved;
};

KOVI_REGISTER_CLASS(TwwDBGrid);

// Most properties are given their setter, so a value assigned by property name gets the same
// clamping and relayout as one assigned in code.
void TwwDBGrid::DescribeClass(TClassBuilder<TwwDBGrid>& c) {
    c.Property("DataSource", &TwwDBGrid::DataSource, &TwwDBGrid::SetDataSource);
    c.Property("Selected", &TwwDBGrid::Selected, &TwwDBGrid::SetSelected);
    c.Property("Options", &TwwDBGrid::Options, &TwwDBGrid::SetOptions);
    c.Property("KeyOptions", &TwwDBGrid::KeyOptions, &TwwDBGrid::SetKeyOptions);
    c.Property("FixedCols", &TwwDBGrid::FixedCols, &TwwDBGrid::SetFixedCols).Default(0);
    c.Property("TitleColor", &TwwDBGrid::TitleColor, &TwwDBGrid::SetTitleColor);
    c.Property("FooterHeight", &TwwDBGrid::FooterHeight, &TwwDBGrid::SetFooterHeight).Default(0);
    c.Property("TitleButtons", &TwwDBGrid::TitleButtons, &TwwDBGrid::SetTitleButtons)
        .Default(false);
    c.Property("ReadOnly", &TwwDBGrid::ReadOnly, &TwwDBGrid::SetReadOnly).Default(false);
    c.Property("OnCalcCellColors", &TwwDBGrid::OnCalcCellColors);
    c.Property("OnCalcTitleAttributes", &TwwDBGrid::OnCalcTitleAttributes);
    c.Property("OnTitleButtonClick", &TwwDBGrid::OnTitleButtonClick);
    c.Property("OnCalcTitleImage", &TwwDBGrid::OnCalcTitleImage);
    c.Property("OnDrawDataCell", &TwwDBGrid::OnDrawDataCell);
    c.Property("OnColEnter", &TwwDBGrid::OnColEnter);
    c.Property("OnColExit", &TwwDBGrid::OnColExit);
}

TwwDBGrid::TwwDBGrid(TComponent* owner)
    : TCustomGrid(owner), link_(std::make_unique<TGridLink>(*this)),
      selected_(std::make_unique<TStringList>()) {
    // Editing the column list in place, line by line, relayouts the grid just as replacing it
    // would. ColumnMoved switches this handler off for its own change.
    selected_->OnChange = [this](TObject*) {
        LayoutChanged();
    };
    // Needs link_ and selected_ to exist already, because a change of titles or indicator runs
    // LayoutChanged, which reads both.
    SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit});
    LayoutChanged();
}

TwwDBGrid::~TwwDBGrid() {
    // Both connections are cut in the destructor's body, while the members are still alive, so a
    // notification set off by the detaching still finds a whole grid.
    selected_->OnChange = nullptr;
    link_->SetDataSource(nullptr);
}

TDataSource* TwwDBGrid::DataSource() const {
    return link_->DataSource();
}
void TwwDBGrid::SetDataSource(TDataSource* source) {
    link_->SetDataSource(source);
}
TDataLink& TwwDBGrid::DataLink() {
    return *link_;
}
const TDataLink& TwwDBGrid::DataLink() const {
    return *link_;
}
TDataSet* TwwDBGrid::DataSet() const {
    return link_->DataSet();
}

void TwwDBGrid::SetOptions(TwwDBGridOptions options) {
    // Compared before options_ is overwritten. Only the indicator and the titles shift the offsets
    // between grid cells and data cells, so only they call for a new layout.
    const bool layout = options.Contains(dgIndicator) != options_.Contains(dgIndicator) ||
                        options.Contains(dgTitles) != options_.Contains(dgTitles);
    options_ = options;
    // The base grid's options are built afresh from the data grid's, so a flag set directly on the
    // base does not survive this call.
    TGridOptions grid{goFixedVertLine, goFixedHorzLine};
    if (options.Contains(dgColLines))
        grid.Include(goVertLine);
    if (options.Contains(dgRowLines))
        grid.Include(goHorzLine);
    if (options.Contains(dgColumnResize))
        grid += TGridOptions{goColSizing, goColMoving};
    if (options.Contains(dgEditing))
        grid.Include(goEditing);
    if (options.Contains(dgAlwaysShowEditor))
        grid.Include(goAlwaysShowEditor);
    if (options.Contains(dgTabs))
        grid.Include(goTabs);
    if (options.Contains(dgRowSelect))
        grid += TGridOptions{goRowSelect, goDrawFocusSelected};
    if (options.Contains(dgAlwaysShowSelection))
        grid.Include(goDrawFocusSelected);
    // Has to come before LayoutChanged, because UpdateRowCount reads goHorzLine from the base
    // options to work out the height of a row.
    TCustomGrid::SetOptions(grid);
    if (layout)
        LayoutChanged();
}

void TwwDBGrid::SetFixedCols(int count) {
    // Counts data columns only, without the indicator. The requested number is kept even if there
    // are fewer columns, and LayoutChanged limits it each time it runs.
    fixedDataCols_ = std::max(0, count);
    LayoutChanged();
}

void TwwDBGrid::SetFooterHeight(int height) {
    footerHeight_ = std::max(0, height);
    // The footer takes its height from the records, so the number of rows that fit must be worked
    // out again.
    UpdateRowCount();
    Invalidate();
}

// --- Columns and rows -------------------------------------------------------------------------

void TwwDBGrid::BuildColumns() {
    columns_.clear();
    // Without an active link the Field pointers stay null, yet columns listed in Selected are
    // still built and keep their titles.
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    if (selected_->Count() > 0) {
        for (int i = 0; i < selected_->Count(); ++i) {
            // A line reads name;width;title, so "City;20;Town" shows the field City 20 characters
            // wide under the title Town. Lines without a name are skipped.
            const std::vector<String> parts = SplitText(selected_->Strings(i), ';');
            if (parts.empty() || Trim(parts[0]).empty())
                continue;
            TwwColumn column;
            column.FieldName = Trim(parts[0]);
            column.Field = dataSet ? dataSet->FindField(column.FieldName) : nullptr;
            if (dataSet && !column.Field)
                continue; // a field the data set does not have is not shown
            // A width that is not a number becomes 10 and a negative one 0; a line without a width
            // keeps the default of TwwColumn.
            if (parts.size() > 1)
                column.DisplayWidth = std::max(0, StrToIntDef(Trim(parts[1]), 10));
            // A title that is present but empty is used as it stands. Only a missing third part
            // falls back to the field's label, or to the field name when no field is bound.
            column.Title = parts.size() > 2 ? parts[2]
                           : column.Field   ? column.Field->DisplayLabel()
                                            : column.FieldName;
            columns_.push_back(std::move(column));
        }
    } else if (dataSet) {
        // With no list given, the visible fields are shown in the data set's own order.
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields()[i];
            if (!field->Visible())
                continue;
            columns_.push_back(
                {field->FieldName(), field->DisplayWidth(), field->DisplayLabel(), field});
        }
    }
}

void TwwDBGrid::LayoutChanged() {
    // The editor is closed first, while the columns and the cell it belongs to still exist; this
    // also commits what a custom editor holds.
    HideEditor();
    BuildColumns();
    const int offset = IndicatorOffset();
    // The grid keeps one blank column when there is nothing to show, so there is always a cell
    // outside the indicator.
    SetColCount(offset + std::max(1, ColumnCount()));
    TCanvas& canvas = CurrentCanvas();
    canvas.Font().Assign(Font());
    // Widths are given in characters and measured by the digit 0. With a 7 pixel digit, a width of
    // 10 becomes 10 * 7 + 4 = 74 pixels.
    const int charWidth = std::max(1, canvas.TextWidth("0"));
    if (offset > 0)
        SetColWidths(0, IndicatorWidth);
    for (int i = 0; i < ColumnCount(); ++i)
        SetColWidths(offset + i, Columns(i).DisplayWidth * charWidth + 4);
    // At least one column stays unfixed. With an indicator, 3 data columns and 5 requested as
    // fixed, this is min(1 + 3, 4 - 1) = 3, which leaves the last column free.
    TCustomGrid::SetFixedCols(
        std::min(offset + std::min(fixedDataCols_, ColumnCount()), ColCount() - 1));
    UpdateRowCount();
    Invalidate();
}

void TwwDBGrid::LinkActive() {
    // The bookmarks were taken from data that is now closed, so the selection and the range anchor
    // go with it.
    if (!link_->Active())
        UnselectAll();
    LayoutChanged();
}

int TwwDBGrid::DataRowCount() const {
    return link_->Active() ? link_->RecordCount() : 0;
}

// Fits the link's record buffer to the height of the grid. With rows of 20 pixels, lines of 1, a
// title row, a footer of 20 and a client height of 200, room is 200 - 20 - 21 = 159, and 159 / 21
// gives 7 records.
void TwwDBGrid::UpdateRowCount() {
    const int titles = TitleOffset();
    const int line = TCustomGrid::Options().Contains(goHorzLine) ? GridLineWidth() : 0;
    const int titleHeight = titles * (DefaultRowHeight() + line);
    const int room = ClientHeight() - footerHeight_ - titleHeight;
    const int rows = std::max(1, room / std::max(1, DefaultRowHeight() + line));
    if (link_->BufferCount() != rows)
        link_->SetBufferCount(rows); // tells DataChanged when active
    // An empty or closed data set still gets one blank row below the titles. Code that treats a
    // row as a record must therefore check it against DataRowCount.
    SetRowCount(titles + std::max(1, DataRowCount()));
    TCustomGrid::SetFixedRows(titles);
    SyncCurrentRow();
    UpdateScrollBars();
}

void TwwDBGrid::DataChanged() {
    // The change comes from the grid's own focus move in SyncCurrentRow, which is already bringing
    // things into line.
    if (syncing_)
        return;
    // The number of loaded records can change without a resize, for instance when a record is
    // added to a short table, so it is compared on each change.
    const int rows = TitleOffset() + std::max(1, DataRowCount());
    if (rows != RowCount())
        SetRowCount(rows);
    SyncCurrentRow();
    UpdateScrollBars();
    // The editor shows the current record's value unless the user is changing it.
    if (EditorMode() && InplaceEditor() && !InplaceEditor()->TextChangedSinceLoad())
        UpdateEditor();
    Invalidate();
}

// Puts the grid's focus on the row of the link's active record. The data set decides which row is
// current, and the grid only follows.
void TwwDBGrid::SyncCurrentRow() {
    if (syncing_)
        return;
    const int row = TitleOffset() + (link_->Active() ? link_->ActiveRecord() : 0);
    // While this is set, FocusCell passes straight to the base grid. Without it the focus move
    // would be taken for a user's move and would move the data set again.
    syncing_ = true;
    try {
        // The record moved under the editor: what it holds belongs to the record it left,
        // which the link has written already when it was being edited.
        if (row != Row() && InplaceEditor() && EditorMode())
            InplaceEditor()->Load(InplaceEditor()->Text());
        // The row is limited to the existing ones, since the active record may lie beyond the
        // present row count.
        TCustomGrid::FocusCell(Col(), std::min(row, RowCount() - 1), true);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

// Finds the field and text under a point. On false, field may still be set, as over a title, but
// displayText is left untouched.
bool TwwDBGrid::DataCellAt(int x, int y, TField*& field, String& displayText) {
    const TGridCoord cell = MouseCoord(x, y);
    const int record = cell.Y - TitleOffset();
    field = FieldOfCol(cell.X);
    if (field == nullptr || record < 0 || record >= DataRowCount())
        return false;
    // The text can only be read from the active record, so the link is moved to the row under the
    // point and the guard moves it back on return.
    TActiveRecordGuard guard(*link_);
    link_->SetActiveRecord(record);
    displayText = field->DisplayText();
    return true;
}

// Turns a grid column into its field. The result is null for the indicator, for the blank filler
// column and for columns built while no data was active, so callers must test it.
TField* TwwDBGrid::FieldOfCol(int col) const {
    const int index = col - IndicatorOffset();
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return columns_[static_cast<size_t>(index)].Field;
}

int TwwDBGrid::SelectedIndex() const {
    const int index = Col() - IndicatorOffset();
    // -1 means that the focus is not on a data column.
    return index >= 0 && index < ColumnCount() ? index : -1;
}

void TwwDBGrid::SetSelectedIndex(int index) {
    if (index >= 0 && index < ColumnCount())
        FocusCell(index + IndicatorOffset(), Row(), true);
}

TField* TwwDBGrid::SelectedField() const {
    return FieldOfCol(Col());
}

void TwwDBGrid::SetSelectedField(TField* field) {
    // The first column showing the field wins, as a field may be listed twice. A field without a
    // column leaves the focus where it is.
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i).Field == field) {
            SetSelectedIndex(i);
            return;
        }
}

void TwwDBGrid::ColumnMoved(int from, int to) {
    const int offset = IndicatorOffset();
    const int a = from - offset;
    const int b = to - offset;
    if (a >= 0 && b >= 0 && a < ColumnCount() && b < ColumnCount()) {
        // Removing first and inserting afterwards makes b the final position: moving 0 to 2 turns
        // A, B, C into B, C, A.
        TwwColumn moved = columns_[static_cast<size_t>(a)];
        columns_.erase(columns_.begin() + a);
        columns_.insert(columns_.begin() + b, std::move(moved));
        if (a < selected_->Count() && b < selected_->Count()) {
            // The list's handler is taken off during the move, because it would run LayoutChanged,
            // rebuild the columns and reset the widths the user has set.
            auto handler = std::move(selected_->OnChange);
            selected_->OnChange = nullptr;
            selected_->Move(a, b);
            selected_->OnChange = std::move(handler);
        }
    }
    TCustomGrid::ColumnMoved(from, to);
}

void TwwDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
}

void TwwDBGrid::BoundsChanged(int oldWidth, int oldHeight) {
    TCustomGrid::BoundsChanged(oldWidth, oldHeight);
    UpdateRowCount();
}

void TwwDBGrid::UpdateScrollBars() {
    TCustomGrid::UpdateScrollBars();
    TDataSet* dataSet = link_ && link_->Active() ? DataSet() : nullptr;
    const int count = dataSet ? dataSet->RecordCount() : 0;
    // Scroll positions count from 0 and record numbers from 1. With 100 records and RecNo 25 the
    // bar runs to 99 and stands at 24, and VerticalScrolled(24) leads back to record 25.
    SetVerticalScrollBar(count > 0, count - 1, dataSet ? std::max(0, dataSet->RecNo() - 1) : 0,
                         std::max(1, DataRowCount()));
}

void TwwDBGrid::VerticalScrolled(int position) {
    if (TDataSet* dataSet = link_->Active() ? DataSet() : nullptr) {
        // Typed text belongs to the record being left, so it is written before the record number
        // changes.
        CommitEditorText();
        dataSet->SetRecNo(position + 1);
    }
}

void TwwDBGrid::MouseWheel(int steps) {
    if (TDataSet* dataSet = link_->Active() ? DataSet() : nullptr) {
        CommitEditorText();
        // The sign is turned round: positive steps go towards the first record.
        dataSet->MoveBy(-steps);
    }
}

// --- Moving -----------------------------------------------------------------------------------

void TwwDBGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (syncing_ || !link_->Active()) {
        TCustomGrid::FocusCell(col, row, moveAnchor);
        return;
    }
    const int oldIndex = SelectedIndex();
    // Noted before the custom editor is closed, so that editing can resume in the new cell at the
    // end.
    const bool custom = activeCustom_ != nullptr;
    const bool moves = row != Row() || col != Col();
    if (moves)
        HideCustomEditor(true);
    if (row != Row() && row >= TitleOffset()) {
        CommitEditorText();
        // Rows and records lie side by side, so the difference is the distance to move: from row 3
        // to row 5 is MoveBy(2).
        DataSet()->MoveBy(row - Row());
        // The data set's notification has placed the focus by now. It may have scrolled or stopped
        // early, so the row it settled on replaces the one asked for.
        row = Row();
    }
    TCustomGrid::FocusCell(col, row, moveAnchor);
    // Moving to another record within the same column raises neither event.
    if (SelectedIndex() != oldIndex) {
        OnColExit(this);
        OnColEnter(this);
    }
    if (custom && moves)
        ShowEditor();
}

void TwwDBGrid::EditOrAppend(bool append) {
    TDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    if (append)
        dataSet->Append();
    else if (dataSet->State() == TDataSetState::dsBrowse)
        dataSet->Edit();
}

// Vertical keys move the data set and leave the focused row to follow. The others go to the base
// grid, unless whole rows are selected, where moving between columns has no meaning.
void TwwDBGrid::MoveByKey(Word key, TShiftState shift) {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
                          ((key == VK_HOME || key == VK_END) && ctrl);
    if (!dataSet || !vertical) {
        if (!options_.Contains(dgRowSelect))
            TCustomGrid::MoveByKey(key, shift);
        return;
    }
    // Both kinds of editor are emptied into the current record before any of the moves below
    // leaves it.
    HideCustomEditor(true);
    CommitEditorText();
    switch (key) {
    case VK_UP:
        dataSet->Prior();
        break;
    case VK_DOWN:
        // Down adds a record only when it could not move and the data set is at its end. The
        // option, editing and the selected field must all permit it.
        if (dataSet->MoveBy(1) == 0 && dataSet->Eof() && keyOptions_.Contains(dgAllowInsert) &&
            options_.Contains(dgEditing) && CanModifyField(SelectedField()))
            EditOrAppend(true);
        break;
    case VK_PRIOR:
        // A page is as many records as there are visible rows.
        dataSet->MoveBy(-VisibleRowCount());
        break;
    case VK_NEXT:
        dataSet->MoveBy(VisibleRowCount());
        break;
    case VK_HOME:
        dataSet->First();
        break;
    case VK_END:
        dataSet->Last();
        break;
    default:
        break;
    }
}

void TwwDBGrid::MoveToColumn(int col, bool) {
    FocusCell(col, Row(), true);
}

// Goes one cell on or back and wraps at the ends of a record. With an indicator and 3 columns,
// going forward from column 3 leads to column 1 of the next record.
void TwwDBGrid::Advance(bool forward) {
    // The base grid's count includes the indicator and the fixed data columns, so tabbing passes
    // over all of them.
    const int first = TCustomGrid::FixedCols();
    const int last = ColCount() - 1;
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    if (forward && Col() < last) {
        MoveToColumn(Col() + 1, true);
        return;
    }
    if (!forward && Col() > first) {
        MoveToColumn(Col() - 1, false);
        return;
    }
    if (!dataSet)
        return;
    HideCustomEditor(true);
    CommitEditorText();
    if (forward) {
        // No movement means this was the last record. A new one is then appended if allowed;
        // otherwise the focus stays in the last column.
        if (dataSet->MoveBy(1) == 0) {
            if (!(keyOptions_.Contains(dgAllowInsert) && options_.Contains(dgEditing) &&
                  dataSet->CanModify() && !readOnly_))
                return;
            EditOrAppend(true);
        }
        MoveToColumn(first, true);
    } else if (dataSet->MoveBy(-1) != 0) {
        MoveToColumn(last, false);
    }
}

// Handles the keys that act on records and passes the rest to the base grid. Setting key to 0
// marks it as used up.
void TwwDBGrid::GridKeyDown(Word& key, TShiftState shift) {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    const bool plain = !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if (key == VK_RETURN && keyOptions_.Contains(dgEnterToTab) && plain) {
        Advance(!shift.Contains(ssShift));
        key = 0;
        return;
    }
    if (key == VK_TAB && options_.Contains(dgTabs) && plain) {
        Advance(!shift.Contains(ssShift));
        key = 0;
        return;
    }
    if (dataSet && key == VK_INSERT && shift.Empty() && keyOptions_.Contains(dgAllowInsert) &&
        options_.Contains(dgEditing) && dataSet->CanModify() && !readOnly_) {
        // The editor closes before Insert, while the record it was opened on is still the current
        // one.
        HideEditor();
        dataSet->Insert();
        key = 0;
        return;
    }
    if (dataSet && key == VK_DELETE && shift.Contains(ssCtrl) &&
        keyOptions_.Contains(dgAllowDelete) && dataSet->CanModify() && !readOnly_ &&
        !dataSet->IsEmpty()) {
        // Cleared before the question is asked, so the key counts as handled even when the user
        // declines.
        key = 0;
        if (options_.Contains(dgConfirmDelete) &&
            MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}) != mrOk)
            return;
        HideEditor();
        dataSet->Delete();
        return;
    }
    // Reverts the whole record, but only with no editor open. While one is open, Escape goes on to
    // the base grid and concerns the cell first.
    if (key == VK_ESCAPE && dataSet && !EditorMode() && !activeCustom_ &&
        (dataSet->State() == TDataSetState::dsEdit ||
         dataSet->State() == TDataSetState::dsInsert)) {
        dataSet->Cancel();
        key = 0;
        return;
    }
    TCustomGrid::GridKeyDown(key, shift);
}

void TwwDBGrid::KeyPress(char& key) {
    if (key == ' ' && !EditorMode()) {
        TwwControlType type;
        TField* field = SelectedField();
        if (field && FieldControlType(*field, type) && IsCheckBox(type)) {
            // Calls TWinControl directly, so the base grid does not treat the space as typed text.
            // The key is tested again afterwards because a key handler may have changed it.
            TWinControl::KeyPress(key);
            if (key == ' ' && options_.Contains(dgEditing) && CanModifyField(field))
                ToggleCheckBox(*field, type);
            key = 0;
            return;
        }
    }
    TCustomGrid::KeyPress(key);
}

void TwwDBGrid::DoExit() {
    HideCustomEditor(true);
    TCustomGrid::DoExit();
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    // A new record is dropped only if nothing was entered. One with changes stays in the insert
    // state when the focus leaves.
    if (dataSet && options_.Contains(dgCancelOnExit) &&
        dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified())
        dataSet->Cancel();
}

// --- Mouse ------------------------------------------------------------------------------------

void TwwDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Taken before the click is carried out, since that can scroll the records and put another one
    // under the same point.
    const TGridCoord cell = MouseCoord(x, y);
    pressedTitle_ = -1;
    if (button == mbLeft && cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset())
        pressedTitle_ = cell.X;
    // The current record before the click serves as the start of a Shift range when no anchor has
    // been set yet.
    const TBookmark before = link_->Active() && DataSet() ? DataSet()->GetBookmark() : TBookmark{};
    MouseDownOnCells(button, shift, x, y);
    // The last test requires that the focus really reached the clicked row; if the move ended
    // elsewhere, neither selection nor check box is touched.
    const bool onData = cell.Y >= TitleOffset() && cell.X >= IndicatorOffset() &&
                        cell.Y - TitleOffset() < DataRowCount() && cell.Y == Row();
    if (button == mbLeft && onData && options_.Contains(dgMultiSelect)) {
        // Ctrl toggles the clicked record, Shift adds the range up to it, and a plain click clears
        // the selection. Ctrl wins when both are held.
        if (shift.Contains(ssCtrl)) {
            if (IsSelectedRecord())
                UnselectRecord();
            else
                SelectRecord();
        } else if (shift.Contains(ssShift)) {
            SelectRecordRange(rangeAnchor_ ? rangeAnchor_ : before, DataSet()->GetBookmark());
        } else {
            UnselectAll();
        }
        // Shift keeps the anchor, so repeated Shift clicks all measure from the same record. This
        // follows UnselectAll, which clears the anchor.
        if (!shift.Contains(ssShift))
            rangeAnchor_ = DataSet()->GetBookmark();
    }
    // The second press of a double click does not toggle, so a double click changes the box once
    // rather than there and back.
    if (button == mbLeft && onData && cell.X == Col() && !shift.Contains(ssDouble)) {
        TwwControlType type;
        TField* field = SelectedField();
        if (field && FieldControlType(*field, type) && IsCheckBox(type) &&
            options_.Contains(dgEditing) && CanModifyField(field))
            ToggleCheckBox(*field, type);
    }
    // MouseDownOnCells has dealt with the cells already, so the call goes to TCustomControl and
    // passes over TCustomGrid.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TwwDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const int pressed = pressedTitle_;
    // Reset before anything else runs, so an early return or a handler cannot leave an old title
    // marked as pressed.
    pressedTitle_ = -1;
    TCustomGrid::MouseUp(button, shift, x, y);
    if (button != mbLeft || pressed < 0 || !titleButtons_)
        return;
    const TGridCoord cell = MouseCoord(x, y);
    const int index = pressed - IndicatorOffset();
    // A click counts only if the button is released over the title where it went down, so dragging
    // to another title raises no event.
    if (cell.X == pressed && cell.Y >= 0 && cell.Y < TitleOffset() && index < ColumnCount())
        OnTitleButtonClick(this, Columns(index).FieldName);
}

// --- Multi-selection --------------------------------------------------------------------------

bool TwwDBGrid::IsSelectedRecord() const {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    if (!dataSet || selectedList_.empty())
        return false;
    const TBookmark mark = dataSet->GetBookmark();
    return mark && std::any_of(selectedList_.begin(), selectedList_.end(),
                               [&](const TBookmark& b) { return b.Id == mark.Id; });
}

void TwwDBGrid::SelectRecord() {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    // Records already selected are left out here, which keeps the list free of duplicates when
    // ranges overlap.
    if (!dataSet || IsSelectedRecord())
        return;
    if (const TBookmark mark = dataSet->GetBookmark())
        selectedList_.push_back(mark);
    Invalidate();
}

void TwwDBGrid::UnselectRecord() {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    if (!dataSet)
        return;
    const TBookmark mark = dataSet->GetBookmark();
    std::erase_if(selectedList_, [&](const TBookmark& b) { return b.Id == mark.Id; });
    Invalidate();
}

void TwwDBGrid::UnselectAll() {
    selectedList_.clear();
    rangeAnchor_ = {};
    Invalidate();
}

void TwwDBGrid::SelectAll() {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    if (!dataSet)
        return;
    CommitEditorText();
    // Settles a pending edit or insert before the bookmark is taken and the records are walked
    // through.
    dataSet->CheckBrowseMode();
    const TBookmark current = dataSet->GetBookmark();
    selectedList_.clear();
    // Keeps attached controls from following each step of the walk. The call must be matched by
    // EnableControls, which is why the failure path makes it too.
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            selectedList_.push_back(dataSet->GetBookmark());
        // The walk ends after the last record, so the user's record is restored before the
        // controls wake up.
        if (current)
            dataSet->GotoBookmark(current);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    Invalidate();
}

// Selects from one record to the other, both included, in whichever order they lie, and ends on
// the second. It adds to the existing selection.
void TwwDBGrid::SelectRecordRange(const TBookmark& from, const TBookmark& to) {
    TDataSet* dataSet = DataSet();
    if (!from || !to || !dataSet->BookmarkValid(from) || !dataSet->BookmarkValid(to))
        return;
    // Zero or less means from comes first. Going from record 3 to 6 steps by +1 and from 6 to 3 by
    // -1.
    const bool forward = dataSet->CompareBookmarks(from, to) <= 0;
    dataSet->DisableControls();
    try {
        dataSet->GotoBookmark(from);
        while (true) {
            SelectRecord();
            if (dataSet->GetBookmark().Id == to.Id)
                break;
            // Reaching either end of the data also stops the loop, so it finishes even if the
            // target is not met on the way.
            if (dataSet->MoveBy(forward ? 1 : -1) == 0)
                break;
        }
        dataSet->GotoBookmark(to);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

// --- Editing ----------------------------------------------------------------------------------

bool TwwDBGrid::FieldControlType(const TField& field, TwwControlType& type) const {
    if (const auto* list = dynamic_cast<const TwwControlTypeList*>(DataSource()))
        if (list->FindControlType(field.FieldName(), type))
            return true;
    if (const auto* list = dynamic_cast<const TwwControlTypeList*>(DataSet()))
        if (list->FindControlType(field.FieldName(), type))
            return true;
    return false;
}

bool TwwDBGrid::IsChecked(const TField& field, const TwwControlType& type) const {
    // Anything other than the checked value, blank included, counts as unchecked.
    return SameText(field.AsString(), CheckValues(type).first);
}

void TwwDBGrid::ToggleCheckBox(TField& field, const TwwControlType& type) {
    const auto [checked, unchecked] = CheckValues(type);
    // Read before the data set enters the edit state, so the decision rests on the value the user
    // saw. With "Y;N", "Y" becomes "N", and "N" or a blank becomes "Y".
    const bool wasChecked = IsChecked(field, type);
    EditOrAppend(false);
    field.SetAsString(wasChecked ? unchecked : checked);
}

// The common test for changing a value: grid, link, data set and field must all allow it, and the
// data must be active.
bool TwwDBGrid::CanModifyField(const TField* field) const {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    return dataSet && field && !readOnly_ && !link_->ReadOnly() && dataSet->CanModify() &&
           field->CanModify();
}

void TwwDBGrid::RegisterCustomEditor(const String& fieldName, TWinControl* editor) {
    // Refused here because ShowEditor and HideCustomEditor later cast to TwwGridEditor by
    // reference, which throws when the type does not fit.
    if (editor && !dynamic_cast<TwwGridEditor*>(editor))
        throw EInvalidOperation(editor->Name() + " cannot edit grid cells");
    if (editor) {
        // Names are stored in upper case, as CustomEditorFor looks them up. The grid does not own
        // the editor, so it asks to be told when the editor is destroyed; a null editor removes
        // the entry.
        customEditors_[UpperCase(fieldName)] = editor;
        editor->FreeNotification(this);
    } else {
        customEditors_.erase(UpperCase(fieldName));
    }
}

void TwwDBGrid::Notification(TComponent* component, TOperation operation) {
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove)
        return;
    // The pointer is just dropped, without EndGridEdit or Hide, because the component is being
    // destroyed. The same editor may serve several fields, hence the sweep through the whole map.
    if (component == activeCustom_)
        activeCustom_ = nullptr;
    std::erase_if(customEditors_, [&](const auto& entry) { return entry.second == component; });
}

TWinControl* TwwDBGrid::CustomEditorFor(const TField& field) const {
    // A registered editor takes precedence over one named by the field's control type.
    if (const auto it = customEditors_.find(UpperCase(field.FieldName()));
        it != customEditors_.end())
        return it->second;
    TwwControlType type;
    if (FieldControlType(field, type) && SameText(type.Kind, "CustomEdit") && Owner()) {
        // The parameters hold the name of a component with the same owner as the grid. If it is
        // not found or is no grid editor, the result is null and the built-in editor is used.
        auto* control = dynamic_cast<TWinControl*>(Owner()->FindComponent(Trim(type.Parameters)));
        if (control && dynamic_cast<TwwGridEditor*>(control))
            return control;
    }
    return nullptr;
}

bool TwwDBGrid::CanEditShow() const {
    // The row test keeps the editor out of the blank row shown for an empty data set.
    if (!TCustomGrid::CanEditShow() || !link_->Active() || Row() - TitleOffset() >= DataRowCount())
        return false;
    TField* field = SelectedField();
    if (!CanModifyField(field))
        return false;
    TwwControlType type;
    // Check box cells have no text editor; KeyPress and MouseDown change them directly.
    return !(FieldControlType(*field, type) && IsCheckBox(type));
}

bool TwwDBGrid::CanEditModify() const {
    return CanModifyField(SelectedField());
}

String TwwDBGrid::GetEditText(int col, int) {
    TField* field = FieldOfCol(col);
    // Editing starts from Text, whereas painting uses DisplayText, so the two may differ for a
    // formatted field.
    return field ? field->Text() : String();
}

String TwwDBGrid::GetEditMask(int col, int) {
    TField* field = FieldOfCol(col);
    return field ? field->EditMask() : String();
}

void TwwDBGrid::SetEditText(int col, int row, const String& value) {
    TField* field = FieldOfCol(col);
    if (!field || !CanModifyField(field))
        return;
    // The data set must be in an edit state before the field takes a value. An edit or insert
    // already under way goes on.
    EditOrAppend(false);
    field->SetText(value);
    TCustomGrid::SetEditText(col, row, value);
}

void TwwDBGrid::EditorShown() {
    TField* field = SelectedField();
    if (field && CustomEditorFor(*field)) {
        // Replaces the built-in editor with the field's own one. The base method is called
        // directly, since only the built-in editor is to be closed here.
        TCustomGrid::HideEditor();
        ShowEditor();
    }
}

void TwwDBGrid::EditorTextChanged() {
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    // Puts the record into the edit state at the first change of text, before the text itself is
    // written to the field.
    if (dataSet && dataSet->State() == TDataSetState::dsBrowse && CanModifyField(SelectedField()))
        link_->Edit();
}

void TwwDBGrid::CancelEdit() {
    TCustomGrid::CancelEdit();
    TDataSet* dataSet = link_->Active() ? DataSet() : nullptr;
    // Leaves the edit state only if no field was changed. Earlier changes to the record survive
    // and need an Escape with no editor open, handled in GridKeyDown.
    if (dataSet && dataSet->State() == TDataSetState::dsEdit && !dataSet->Modified())
        dataSet->Cancel();
}

bool TwwDBGrid::HasUnpostedEdit() const {
    // The built-in editor counts once its text has changed; an open custom editor counts whatever
    // it holds.
    return (EditorMode() && InplaceEditor() && InplaceEditor()->TextChangedSinceLoad()) ||
           activeCustom_ != nullptr;
}

void TwwDBGrid::HideCustomEditor(bool commit) {
    TWinControl* editor = activeCustom_;
    if (!editor)
        return;
    // Cleared before EndGridEdit, because writing the value can notify the grid and lead back
    // here; the nested call then finds nothing to close.
    activeCustom_ = nullptr;
    // Must be asked before Hide, since a hidden control no longer has the focus to hand back.
    const bool hadFocus = editor->Focused();
    dynamic_cast<TwwGridEditor&>(*editor).EndGridEdit(commit);
    editor->Hide();
    if (hadFocus && CanFocus())
        SetFocus();
    Invalidate();
}

void TwwDBGrid::ShowEditor() {
    TField* field = SelectedField();
    TWinControl* custom = field ? CustomEditorFor(*field) : nullptr;
    if (!custom) {
        TCustomGrid::ShowEditor();
        return;
    }
    // Showing an editor that is already active would start its edit again and lose what was
    // entered.
    if (!CanEditShow() || activeCustom_ == custom)
        return;
    HideCustomEditor(true);
    TCustomGrid::HideEditor();
    // Set after the previous editor has been closed, because HideCustomEditor clears this field.
    activeCustom_ = custom;
    if (custom->Parent() != this)
        custom->SetParent(this);
    custom->SetBoundsRect(CellRect(Col(), Row()));
    // The editor is placed and given its value before Show, so it does not appear with the
    // contents of another cell.
    dynamic_cast<TwwGridEditor&>(*custom).BeginGridEdit(*this, *field);
    custom->Show();
    if (Focused() && custom->CanFocus())
        custom->SetFocus();
}

void TwwDBGrid::HideEditor() {
    HideCustomEditor(true);
    TCustomGrid::HideEditor();
}

// --- Painting ---------------------------------------------------------------------------------

void TwwDBGrid::Paint() {
    if (!link_->Active()) {
        TCustomGrid::Paint();
        return;
    }
    // IsCellSelected and PrepareCanvas leave the link on the row they handled last. The guard
    // spans the whole painting and puts it back even if a handler throws.
    TActiveRecordGuard guard(*link_);
    TCustomGrid::Paint();
}

bool TwwDBGrid::IsCellSelected(int col, int row) const {
    const int record = row - TitleOffset();
    if (record < 0 || record >= DataRowCount())
        return false;
    // Answered without touching the link, which also covers the common case of a grid with no
    // multi-selection.
    if (row == Row() && (col == Col() || options_.Contains(dgRowSelect)))
        return true;
    if (!options_.Contains(dgMultiSelect) || selectedList_.empty())
        return false;
    // The bookmark can only be read from the active record. The link stays on this row afterwards
    // and relies on the guard in Paint.
    link_->SetActiveRecord(record);
    const bool selected = IsSelectedRecord();
    return selected;
}

void TwwDBGrid::PrepareCanvas(int col, int row, TGridDrawState state) {
    const int record = row - TitleOffset();
    const bool dataRow = record >= 0 && record < DataRowCount();
    // DrawCell reads the field values without choosing a record itself, so it depends on this step
    // for the same cell.
    if (dataRow)
        link_->SetActiveRecord(record);
    TCustomGrid::PrepareCanvas(col, row, state);
    TCanvas& canvas = Canvas();
    if (row < TitleOffset()) {
        canvas.Brush().SetColor(titleColor_);
        return;
    }
    if (col < IndicatorOffset() || !dataRow)
        return;
    // Multi-selected records show the highlight even where the base grid would not.
    const bool highlight =
        DrawsHighlighted(state) || (options_.Contains(dgMultiSelect) && state.Contains(gdSelected));
    if (highlight) {
        canvas.Brush().SetColor(clHighlight);
        canvas.Font().SetColor(clHighlightText);
    }
    // Comes last, so a handler sees the colours already chosen, highlight included, and can
    // replace them.
    DoCalcCellColors(FieldOfCol(col), state, highlight, &canvas.Font(), &canvas.Brush());
}

void TwwDBGrid::DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font,
                                 TBrush* brush) {
    OnCalcCellColors(this, field, state, highlight, font, brush);
}

void TwwDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    const int record = row - TitleOffset();
    const int index = col - IndicatorOffset();
    if (row < TitleOffset()) {
        if (index < 0 || index >= ColumnCount())
            return;
        const TwwColumn& column = Columns(index);
        TAlignment alignment = taLeftJustify;
        // The handler may change font, brush and alignment, so it runs before the fill and the
        // text that use them.
        OnCalcTitleAttributes(this, column.FieldName, &canvas.Font(), &canvas.Brush(), alignment);
        if (DefaultDrawing()) {
            canvas.FillRect(rect);
            TRect text = rect.Inflate(-2, 0);
            // Shortens the text rectangle by the room the picture takes, so it has to come before
            // the title is drawn.
            DrawTitleImage(column, rect, text);
            const unsigned align = alignment == taCenter         ? DT_CENTER
                                   : alignment == taRightJustify ? DT_RIGHT
                                                                 : DT_LEFT;
            // DT_VCENTER works only together with DT_SINGLELINE, so wrapped titles start at the
            // top of the cell.
            const unsigned lines =
                options_.Contains(dgWordWrap) ? DT_WORDBREAK : DT_VCENTER | DT_SINGLELINE;
            DrawTextOnFilledCell(canvas, column.Title, text, align | lines | DT_NOPREFIX);
        }
        return;
    }
    if (record < 0 || record >= DataRowCount())
        return;
    if (index < 0) {
        // The indicator: the current record's state.
        if (!DefaultDrawing() || row != Row())
            return;
        const TDataSetState dsState = DataSet()->State();
        if (dsState == TDataSetState::dsInsert || dsState == TDataSetState::dsEdit) {
            TRect text = rect;
            canvas.DrawText(dsState == TDataSetState::dsInsert ? "*" : "I", text,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            // In an 11 pixel column cx is Left + 5 - 1 = Left + 4, so the arrow reaches from Left
            // + 2 to Left + 6.
            const int cx = rect.Left + rect.Width() / 2 - 1;
            const int cy = rect.Top + rect.Height() / 2;
            canvas.Brush().SetColor(clBlack);
            canvas.Polygon({{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}});
        }
        return;
    }
    TField* field = FieldOfCol(col);
    if (!field)
        return;
    TwwControlType type;
    if (FieldControlType(*field, type) && IsCheckBox(type)) {
        if (DefaultDrawing())
            DrawCheckBox(rect, IsChecked(*field, type));
    } else {
        DrawDataCell(rect, field, state);
    }
    // Raised after the default drawing, so a handler can paint over it; with default drawing off
    // it still runs and fills the cell alone.
    OnDrawDataCell(this, rect, field, state);
    TCustomGrid::DrawCell(col, row, rect, state);
}

void TwwDBGrid::DrawTitleImage(const TwwColumn& column, const TRect& rect, TRect& text) {
    if (titleImageList_ == nullptr || !OnCalcTitleImage)
        return;
    TTitleImageAttributes attributes;
    OnCalcTitleImage(this, column.Field, attributes);
    // An index outside the list, such as a negative one, means no picture, and the text keeps its
    // full width.
    if (attributes.ImageIndex < 0 || attributes.ImageIndex >= titleImageList_->Count())
        return;
    const int width = titleImageList_->Width();
    const int y = rect.Top + (rect.Height() - titleImageList_->Height()) / 2;
    if (attributes.Alignment == taLeftJustify) {
        titleImageList_->Draw(Canvas(), rect.Left + attributes.Margin, y, attributes.ImageIndex);
        // In a cell from 0 to 100 with margin 2 and a 16 pixel picture, the text starts at 20; for
        // a picture on the right it ends at 80. The limits keep the rectangle from turning inside
        // out in a narrow column.
        text.Left = std::min(text.Right, rect.Left + attributes.Margin + width + 2);
    } else {
        titleImageList_->Draw(Canvas(), rect.Right - attributes.Margin - width, y,
                              attributes.ImageIndex);
        text.Right = std::max(text.Left, rect.Right - attributes.Margin - width - 2);
    }
}

void TwwDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
    if (!DefaultDrawing() || !field)
        return;
    // The cell was filled with the brush when it was prepared (PaintCell).
    TRect text = rect.Inflate(-2, 0);
    // Numbers are set to the right so that their digits line up from row to row.
    const unsigned align = IsNumericField(*field) ? DT_RIGHT : DT_LEFT;
    DrawTextOnFilledCell(Canvas(), field->DisplayText(), text,
                         align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TwwDBGrid::DrawCheckBox(const TRect& rect, bool checked) {
    TCanvas& canvas = Canvas();
    // Must precede the change of brush below, because it paints the cell in the colour
    // PrepareCanvas chose.
    canvas.FillRect(rect);
    // Centres the box: a cell of 60 by 20 pixels leaves (60 - 13) / 2 = 23 on the left and (20 -
    // 13) / 2 = 3 above.
    const int left = rect.Left + (rect.Width() - CheckBoxSize) / 2;
    const int top = rect.Top + (rect.Height() - CheckBoxSize) / 2;
    const TRect box = Bounds(left, top, CheckBoxSize, CheckBoxSize);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Brush().SetColor(clWindow);
    canvas.Rectangle(box);
    if (checked) {
        canvas.Pen().SetColor(clWindowText);
        canvas.Polyline({{left + 3, top + 6}, {left + 5, top + 9}, {left + 10, top + 3}});
    }
}

} // namespace platform
