/*
 * Drives a cursor of records through opening, moving, editing, searching and filtering, while the
 * Cursor methods supply and store the rows. Opening ties each field to a stored column or to a
 * slot for calculated values; reads of stored fields then go through ActiveRow, which picks the
 * row being filtered, drawn, edited or current. Edits gather in a copy, editRow_, and reach the
 * cursor in Post. The position is kept together with the record's id, so that a changed view can
 * be matched up again before it is used.
 */
#include "platform/data/DataSet.h"

#include "platform/core/StringUtils.h"
#include "platform/data/DataSource.h"

#include <algorithm>

namespace platform {

// Empty parts are dropped, so "A;;B;" gives the two names A and B.
std::vector<String> SplitFieldNames(const String& names) {
    std::vector<String> result = SplitAndTrim(names, ';');
    std::erase_if(result, [](const String& name) { return name.empty(); });
    return result;
}

// ---------------------------------------------------------------------------------------------
// TFieldDefs

TFieldDef& TFieldDefs::Add(const String& name, TFieldType type, int size, bool required) {
    // Names are compared with SameFieldName, the same test IndexOf uses for lookups, so two
    // definitions can't answer to one name.
    if (IndexOf(name) >= 0) {
        throw EDatabaseError("Duplicate field name '" + name + "'");
    }
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    items_.push_back(std::move(def));
    return items_.back();
}

int TFieldDefs::IndexOf(const String& name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (SameFieldName(items_[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Life and fields

void TDataSet::DescribeClass(TClassBuilder<TDataSet>& c) {
    c.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    c.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
    c.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
    c.Property("BeforeOpen", &TDataSet::BeforeOpen);
    c.Property("AfterOpen", &TDataSet::AfterOpen);
    c.Property("BeforeClose", &TDataSet::BeforeClose);
    c.Property("AfterClose", &TDataSet::AfterClose);
    c.Property("BeforeInsert", &TDataSet::BeforeInsert);
    c.Property("AfterInsert", &TDataSet::AfterInsert);
    c.Property("BeforeEdit", &TDataSet::BeforeEdit);
    c.Property("AfterEdit", &TDataSet::AfterEdit);
    c.Property("BeforePost", &TDataSet::BeforePost);
    c.Property("AfterPost", &TDataSet::AfterPost);
    c.Property("BeforeCancel", &TDataSet::BeforeCancel);
    c.Property("AfterCancel", &TDataSet::AfterCancel);
    c.Property("BeforeDelete", &TDataSet::BeforeDelete);
    c.Property("AfterDelete", &TDataSet::AfterDelete);
    c.Property("BeforeScroll", &TDataSet::BeforeScroll);
    c.Property("AfterScroll", &TDataSet::AfterScroll);
    c.Property("OnNewRecord", &TDataSet::OnNewRecord);
    c.Property("OnCalcFields", &TDataSet::OnCalcFields);
    c.Property("OnPostError", &TDataSet::OnPostError);
    c.Property("OnDeleteError", &TDataSet::OnDeleteError);
    c.Property("OnEditError", &TDataSet::OnEditError);
    c.Property("OnFilterRecord", &TDataSet::OnFilterRecord);
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {
    fields_.owner_ = this;
}

TDataSet::~TDataSet() {
    // Data sources, the master's field and the detail sets hold plain pointers to this object or
    // its fields, so each link is cleared here before they dangle.
    for (TDataSource* source : dataSources_) {
        source->dataSet_ = nullptr;
    }
    if (dataSetField_ && dataSetField_->nestedDataSet_ == this) {
        dataSetField_->nestedDataSet_ = nullptr;
    }
    for (TDataSetField* field : DataSetFields()) {
        // The detail's back link is cleared only if it still names this field; it may have been
        // tied to another one since.
        if (field->nestedDataSet_ && field->nestedDataSet_->dataSetField_ == field) {
            field->nestedDataSet_->dataSetField_ = nullptr;
        }
    }
}

void TDataSet::Error(const String& message) const {
    DatabaseError(message, this);
}

void TDataSet::CheckActive() const {
    if (!Active()) {
        Error("Cannot perform this operation on a closed dataset");
    }
}

void TDataSet::CheckInactive() const {
    if (Active()) {
        Error("Cannot perform this operation on an open dataset");
    }
}

TField* TDataSet::AddField(std::unique_ptr<TField> field, const String& name, TFieldKind kind) {
    // The checks come before the field is changed or handed over, so a refused field leaves the
    // list as it was.
    CheckInactive();
    if (FindField(name)) {
        Error("Duplicate field name '" + name + "'");
    }
    field->fieldName_ = name;
    field->fieldKind_ = kind;
    field->dataSet_ = this;
    return fields_.Add(std::move(field));
}

std::vector<TDataSetField*> TDataSet::DataSetFields() const {
    // While open, the list gathered by BindFields is used; while closed that list is empty, so the
    // fields are searched instead.
    if (Active()) {
        return nestedFields_;
    }
    std::vector<TDataSetField*> result;
    for (int i = 0; i < fields_.Count(); ++i) {
        if (auto* field = dynamic_cast<TDataSetField*>(fields_[i])) {
            result.push_back(field);
        }
    }
    return result;
}

void TDataSet::BindFields() {
    // Persistent calculated fields alone leave the stored columns to the packet: its fields
    // come after them.
    defaultFields_ = std::ranges::none_of(
        fields_.items_, [](const auto& field) { return field->FieldKind() == TFieldKind::fkData; });
    // Without persistent data fields, one field is made for each definition. UnbindFields removes
    // them again when the data set closes, and defaultFields_ is what tells it to.
    if (defaultFields_) {
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            const TFieldDef& def = fieldDefs_[i];
            TField* field = AddField(CreateFieldForType(def.DataType, def.Size), def.Name);
            field->SetRequired(def.Required);
        }
    }
    // Calculated fields are numbered apart from stored ones: for A, calculated B, C and calculated
    // D, the slots of B and D are 0 and 1, while A and C get the index of their definition.
    int slots = 0;
    for (int i = 0; i < fields_.Count(); ++i) {
        TField* field = fields_[i];
        field->column_ = -1;
        field->calcSlot_ = -1;
        if (field->Calculated()) {
            field->calcSlot_ = slots++;
            continue;
        }
        field->column_ = fieldDefs_.IndexOf(field->FieldName());
        // A persistent data field must have a definition of the same name; otherwise opening fails
        // here and SetActive undoes it.
        if (field->column_ < 0) {
            Error("Field '" + field->FieldName() + "' not found");
        }
    }
    calcSlots_ = slots;
    nestedFields_.clear();
    for (int i = 0; i < fields_.Count(); ++i) {
        if (auto* field = dynamic_cast<TDataSetField*>(fields_[i])) {
            nestedFields_.push_back(field);
        }
    }
    // Details that were tied to default fields at the last close are tied to the new fields of the
    // same name. A link made in the meantime on either side wins, and an open detail is left
    // alone.
    for (const auto& [name, detail] : detailsToRebind_) {
        auto* field = dynamic_cast<TDataSetField*>(FindField(name));
        if (field && !field->nestedDataSet_ && !detail->dataSetField_ && !detail->Active()) {
            field->nestedDataSet_ = detail;
            detail->dataSetField_ = field;
        }
        // This ends the request made in UnbindFields, whether or not the detail was tied again.
        RemoveFreeNotification(detail);
    }
    detailsToRebind_.clear();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // A detail freed while this data set is closed must leave the waiting list, or the next
    // BindFields would use a dead pointer.
    if (operation == opRemove) {
        std::erase_if(detailsToRebind_,
                      [component](const auto& entry) { return entry.second == component; });
    }
}

void TDataSet::UnbindFields() {
    nestedFields_.clear();
    if (defaultFields_) {
        // The data set is inactive at this point, so DataSetFields searches the fields themselves
        // and does not depend on the list cleared above.
        for (TDataSetField* field : DataSetFields()) {
            if (TDataSet* detail = field->nestedDataSet_) {
                detail->dataSetField_ = nullptr;
                field->nestedDataSet_ = nullptr;
                // The field is about to be destroyed, so the link is remembered by field name. The
                // free notification keeps the remembered pointer valid until the next opening.
                detailsToRebind_.emplace_back(field->FieldName(), detail);
                FreeNotification(detail);
            }
        }
        // Calculated fields stay, since they were not made from the definitions.
        std::erase_if(fields_.items_,
                      [](const auto& field) { return field->FieldKind() == TFieldKind::fkData; });
        defaultFields_ = false;
        return;
    }
    // Persistent fields outlive the cursor, so just their places in the row are forgotten.
    for (int i = 0; i < fields_.Count(); ++i) {
        fields_[i]->column_ = -1;
        fields_[i]->calcSlot_ = -1;
    }
}

void TDataSet::SetDataSetField(TDataSetField* field) {
    // The link has two ends, the detail's field and the field's detail. Both old partners are
    // released before the new pair is joined, so a field has one detail at a time.
    CheckInactive();
    if (dataSetField_ == field) {
        return;
    }
    if (dataSetField_ && dataSetField_->nestedDataSet_ == this) {
        dataSetField_->nestedDataSet_ = nullptr;
    }
    dataSetField_ = field;
    if (field) {
        if (field->nestedDataSet_ && field->nestedDataSet_ != this) {
            field->nestedDataSet_->dataSetField_ = nullptr;
        }
        field->nestedDataSet_ = this;
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool active) {
    if (active == Active()) {
        return;
    }
    if (active) {
        if (BeforeOpen) {
            BeforeOpen(this);
        }
        // The state stays inactive until both steps succeed. If either fails, the cursor is
        // closed, the fields are unbound and the exception goes on to the caller, without
        // AfterOpen.
        try {
            OpenCursor();
            BindFields();
        } catch (...) {
            CloseCursor();
            UnbindFields();
            throw;
        }
        state_ = TDataSetState::dsBrowse;
        // Opening lands on the first row with bof_ set; eof_ is set as well when there are no
        // rows, and the position is then -1.
        SetCurrent(CursorCount() > 0 ? 0 : -1);
        bof_ = true;
        eof_ = CursorCount() == 0;
        modified_ = false;
        ActiveRecordChanged();
        DataEvent(TDataEventKind::deUpdateState);
        if (AfterOpen) {
            AfterOpen(this);
        }
        if (AfterScroll) {
            AfterScroll(this);
        }
        return;
    }
    if (BeforeClose) {
        BeforeClose(this);
    }
    // Details close first, while their links to this data set's fields still exist; UnbindFields
    // may cut them.
    for (TDataSetField* field : DataSetFields()) {
        if (field->nestedDataSet_) {
            field->nestedDataSet_->Close();
        }
    }
    state_ = TDataSetState::dsInactive;
    // The draft row and the pointers to borrowed rows are dropped before CloseCursor lets go of
    // the records.
    hasEditRow_ = false;
    editRow_.clear();
    otherRow_ = nullptr;
    drawPosition_ = -1;
    calcValues_.clear();
    CloseCursor();
    UnbindFields();
    SetCurrent(-1);
    bof_ = eof_ = true;
    modified_ = false;
    DataEvent(TDataEventKind::deUpdateState);
    if (AfterClose) {
        AfterClose(this);
    }
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TDataSet::SetCurrent(int position) const {
    // The id is stored beside the position because a position goes stale when rows are sorted,
    // added or removed. An id of 0 stands for no record.
    current_ = position;
    currentId_ = position >= 0 && position < CursorCount() ? CursorRecordId(position) : 0;
}

void TDataSet::EnsureSynced() const {
    // When CursorSync reports a changed view, the current record is found again by its id. If it
    // is gone, the old position is clamped: position 7 with 5 rows left becomes 4, and with no
    // rows it becomes -1.
    if (!Active() || !CursorSync()) {
        return;
    }
    int position = currentId_ ? CursorFind(currentId_) : -1;
    if (position < 0) {
        position = std::min(std::max(current_, 0), CursorCount() - 1);
    }
    SetCurrent(position);
}

int TDataSet::CurrentPosition() const {
    // Reading current_ directly could give a position in an outdated view, so it is synced first.
    EnsureSynced();
    return current_;
}

const TRow* TDataSet::ActiveRow() const {
    // The order of these tests decides which row the fields read: a row under a filter test comes
    // first, then a row being drawn, then the draft of an edit or insert, and last the stored
    // current row.
    if (otherRow_) {
        return otherRow_;
    }
    if (!Active()) {
        return nullptr;
    }
    EnsureSynced();
    if (drawPosition_ >= 0 && drawPosition_ < CursorCount()) {
        return &CursorRow(drawPosition_);
    }
    if (hasEditRow_) {
        return &editRow_;
    }
    if (current_ >= 0 && current_ < CursorCount()) {
        return &CursorRow(current_);
    }
    return nullptr;
}

TNestedTable TDataSet::MakeActiveNestedTable(int column) {
    // Answers the nested rows of the active record, having the cursor provide them when the draft
    // holds none. Null means that there is no stored record to hang them on.
    if (!Active() || column < 0) {
        return nullptr;
    }
    EnsureSynced();
    const auto cell = static_cast<size_t>(column);
    if (hasEditRow_ && cell < editRow_.size()) {
        if (const auto* table = std::get_if<TNestedTable>(&editRow_[cell]); table && *table) {
            return *table;
        }
    }
    // A record being inserted is not stored yet: its row made its own tables.
    if (state_ == TDataSetState::dsInsert || current_ < 0 || current_ >= CursorCount()) {
        return nullptr;
    }
    TNestedTable table = CursorNestedTable(current_, column);
    if (table && hasEditRow_ && cell < editRow_.size()) {
        // The row being edited shares the record's nested rows.
        editRow_[cell] = table;
    }
    return table;
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts, so a set with no stored rows is not empty while dsInsert
    // lasts.
    return !Active() || (CursorCount() == 0 && state_ != TDataSetState::dsInsert);
}

int TDataSet::RecordCount() const {
    if (!Active()) {
        return 0;
    }
    EnsureSynced();
    return CursorCount();
}

int TDataSet::RecNo() const {
    if (!Active()) {
        return 0;
    }
    // Numbers start at 1. While another row is drawn the number is that row's, and during an
    // insert it is the place of the new record.
    if (drawPosition_ >= 0) {
        return DrawnShownRow() + 1;
    }
    if (state_ == TDataSetState::dsInsert) {
        return insertPosition_ + 1;
    }
    return CurrentPosition() + 1;
}

void TDataSet::SetRecNo(int recNo) {
    // Pending edits are settled before RecNo is read, as posting may move the record. The jump is
    // a relative move, so going from 3 to 10 is MoveBy(7), with its fetching and its stop at the
    // last row.
    CheckBrowseMode();
    MoveBy(recNo - RecNo());
}

void TDataSet::AfterMove(bool bof, bool eof) {
    // The flags are set before calculated fields and details are refreshed, so that handlers
    // running there see the new state.
    bof_ = bof;
    eof_ = eof;
    ActiveRecordChanged();
}

bool TDataSet::FetchMore() {
    if (!CursorFetchMore()) {
        return false;
    }
    // The packet may have changed the view, so the current record is looked up again by id.
    EnsureSynced();
    return true;
}

void TDataSet::First() {
    MoveToEdge(false, true);
}

void TDataSet::Last() {
    MoveToEdge(true, true);
}

void TDataSet::MoveToEdge(bool last, bool scrollEvents) {
    // Without scrollEvents, as CursorReset calls it, pending edits are not settled and
    // BeforeScroll is skipped; AfterScroll runs in both cases.
    if (scrollEvents) {
        CheckBrowseMode();
        EnsureSynced();
        if (BeforeScroll) {
            BeforeScroll(this);
        }
    }
    const int count = CursorCount();
    SetCurrent(last ? count - 1 : (count > 0 ? 0 : -1));
    // Going to the first row sets bof_ and going to the last sets eof_; with no rows both are set.
    AfterMove(!last || count == 0, last || count == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterScroll) {
        AfterScroll(this);
    }
}

// Answers how far the cursor really moved, which is less than asked when the rows run out and
// negative for a backward move.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    EnsureSynced();
    if (distance > 0 && eof_ && CursorCount() > 0) {
        // At the end of what has been fetched: more may come.
        if (!FetchMore()) {
            return 0;
        }
        // The flag is lowered because rows have arrived; left set, it would make the next test end
        // the move.
        eof_ = false;
    }
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) {
        return 0;
    }
    if (BeforeScroll) {
        BeforeScroll(this);
    }
    // The sum is made in 64 bits, so a very large distance can't overflow.
    Int64 target = static_cast<Int64>(current_) + distance;
    // Packets are fetched until the target exists or no more come. From position 8 of 10 rows, a
    // distance of 5 aims at 13; if nothing more arrives, the target becomes 9, eof is set and the
    // result is 1.
    while (target >= CursorCount() && FetchMore()) {
    }
    const int count = CursorCount();
    bool bof = false;
    bool eof = false;
    if (target >= count) {
        target = count - 1;
        eof = true;
    }
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        bof = true;
    }
    // Controls get the distance really covered, not the one asked for.
    int moved = static_cast<int>(target) - current_;
    SetCurrent(static_cast<int>(target));
    AfterMove(bof || count == 0, eof || count == 0);
    DataEvent(TDataEventKind::deDataSetScroll, &moved);
    if (AfterScroll) {
        AfterScroll(this);
    }
    return moved;
}

void TDataSet::ScrollTo(int position) {
    // The callers have already found a valid position. Both flags end up false, even on the first
    // or last row, because they record an attempt to pass the edge or a jump to it.
    if (BeforeScroll) {
        BeforeScroll(this);
    }
    SetCurrent(position);
    AfterMove(false, false);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterScroll) {
        AfterScroll(this);
    }
}

void TDataSet::CursorChanged() {
    // For changes of the rows underneath: the same record stays current if it is still shown,
    // otherwise the nearest valid position is taken. No scroll events are sent, since the user did
    // not move.
    if (!Active()) {
        return;
    }
    int position = currentId_ ? CursorFind(currentId_) : -1;
    if (position < 0) {
        position = std::min(std::max(current_, 0), CursorCount() - 1);
    }
    SetCurrent(position);
    // bof_ survives the change, while eof_ is dropped unless no rows are left, so that a following
    // MoveBy tries to go on.
    AfterMove(CursorCount() == 0 || bof_, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
}

void TDataSet::CursorReset() {
    if (Active()) {
        MoveToEdge(false, false);
    }
}

void TDataSet::ActiveRecordChanged() {
    // Calculated values are renewed first, then the open details switch to the new master record.
    // Anything that changes the current record has to come through here, or details would keep
    // showing the old rows.
    CalculateFields();
    for (TDataSetField* field : nestedFields_) {
        if (field->nestedDataSet_ && field->nestedDataSet_->Active()) {
            field->nestedDataSet_->MasterRecordChanged();
        }
    }
}

int TDataSet::ShownRowCount() const {
    // A record being inserted takes up a row of its own on screen although the cursor does not
    // count it yet.
    return RecordCount() + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSet::ActiveShownRow() const {
    return state_ == TDataSetState::dsInsert ? insertPosition_ : std::max(0, CurrentPosition());
}

int TDataSet::DrawnShownRow() const {
    if (drawPosition_ < 0) {
        return ActiveShownRow();
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    // Stored rows from the insert position on are shown one lower. With an insert at 2, cursor
    // rows 0 and 1 stay in place, the new record is row 2 and cursor row 2 is shown as row 3.
    return drawPosition_ + (inserting && drawPosition_ >= insertPosition_ ? 1 : 0);
}

void TDataSet::DrawShownRow(int row) {
    // This reverses DrawnShownRow: with an insert at 2, shown row 3 is cursor row 2. The active
    // row gives -1, which means that no other row is being drawn and lets the draft show through.
    int draw = -1;
    if (row != ActiveShownRow()) {
        const bool inserting = state_ == TDataSetState::dsInsert;
        draw = inserting && row > insertPosition_ ? row - 1 : row;
    }
    if (draw == drawPosition_) {
        return;
    }
    drawPosition_ = draw;
    // calcValues_ holds the values of a single row, so they are worked out again whenever the
    // drawn row changes.
    CalculateFields();
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TDataSet::CanModify() const {
    return Active();
}

void TDataSet::SetState(TDataSetState state) {
    if (state_ != state) {
        state_ = state;
        DataEvent(TDataEventKind::deUpdateState);
    }
}

void TDataSet::RunChecked(const std::function<void()>& operation,
                          const TDataSetErrorEvent& onError) {
    // Runs the operation until it succeeds or the handler gives up. daFail, also the outcome
    // without a handler, rethrows the error; daRetry falls through to another round. The operation
    // must therefore be repeatable. Exceptions other than EDatabaseError are not offered to the
    // handler.
    for (;;) {
        try {
            operation();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = TDataAction::daFail;
            if (onError) {
                onError(this, e, action);
            }
            if (action == TDataAction::daFail) {
                throw;
            }
            if (action == TDataAction::daAbort) {
                Abort();
            }
        }
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // Controls hand over what was typed first, because that may be what sets modified_. A
        // changed record is then posted and an untouched one cancelled, so an insert nobody filled
        // in vanishes.
        UpdateRecord();
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::UpdateRecord() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert &&
        state_ != TDataSetState::dsSetKey) {
        Error("Dataset not in edit or insert mode");
    }
    DataEvent(TDataEventKind::deUpdateRecord);
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return;
    }
    EnsureSynced();
    if (CursorCount() == 0) {
        // With no record to edit, a new one is started instead.
        Insert();
        return;
    }
    if (!CanModify()) {
        Error("Cannot modify a read-only dataset");
    }
    if (BeforeEdit) {
        BeforeEdit(this);
    }
    // Changes go to this copy, and the stored row stays as it was until Post. If the copy fails,
    // the state has not changed yet.
    RunChecked([this] { editRow_ = CursorRow(current_); }, OnEditError);
    hasEditRow_ = true;
    modified_ = false;
    SetState(TDataSetState::dsEdit);
    DataEvent(TDataEventKind::deRecordChange);
    if (AfterEdit) {
        AfterEdit(this);
    }
}

void TDataSet::Insert() {
    DoInsert(false);
}
void TDataSet::Append() {
    DoInsert(true);
}

void TDataSet::DoInsert(bool append) {
    // A pending edit is posted or cancelled first, since there is just one draft row.
    CheckBrowseMode();
    if (!CanModify()) {
        Error("Cannot modify a read-only dataset");
    }
    if (BeforeInsert) {
        BeforeInsert(this);
    }
    if (BeforeScroll) {
        BeforeScroll(this);
    }
    EnsureSynced();
    CursorPrepareInsert();
    editRow_ = CursorNewRow();
    hasEditRow_ = true;
    appending_ = append;
    // Append places the record behind the rows fetched so far; Insert puts it before the current
    // one. With no rows current_ is -1, which becomes 0.
    insertPosition_ = append ? CursorCount() : std::max(current_, 0);
    // The state must change before OnNewRecord runs, because SetFieldValue refuses values outside
    // the editing states.
    SetState(TDataSetState::dsInsert);
    try {
        CalculateFields();
        if (OnNewRecord) {
            OnNewRecord(this);
        }
    } catch (...) {
        // A failing handler leaves no half-made record: the draft is dropped and browsing resumes
        // on the old row, as current_ was not touched.
        hasEditRow_ = false;
        editRow_.clear();
        SetState(TDataSetState::dsBrowse);
        CalculateFields();
        DataEvent(TDataEventKind::deDataSetChange);
        throw;
    }
    if (state_ != TDataSetState::dsInsert) {
        // The handler cancelled (or posted) the new record itself.
        return;
    }
    // Values filled in by OnNewRecord do not count as changes, so leaving the record without
    // further input cancels it.
    modified_ = false;
    bof_ = eof_ = false;
    ActiveRecordChanged();
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterInsert) {
        AfterInsert(this);
    }
    if (AfterScroll) {
        AfterScroll(this);
    }
}

void TDataSet::CheckRequiredFields() const {
    for (int i = 0; i < fields_.Count(); ++i) {
        TField* field = fields_[i];
        // Fields the user can't fill in are passed over. The first empty one gets the focus before
        // the error is raised, and later ones are not reported.
        if (field->Required() && !field->ReadOnly() && !field->Calculated() &&
            field->DataType() != TFieldType::ftDataSet && field->IsNull()) {
            field->FocusControl();
            Error("Field '" + field->DisplayLabel() + "' must have a value");
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    // Text still held in controls is collected before BeforePost, so the handler and the checks
    // below see the final values.
    UpdateRecord();
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (BeforePost) {
        BeforePost(this);
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    int position = -1;
    // The checks are part of the repeated operation, so a retry tests the values again after the
    // handler has corrected them. A failure leaves the draft and the state in place for more
    // editing.
    RunChecked(
        [&] {
            if (CheckConstraints()) {
                CheckRequiredFields();
            }
            EnsureSynced();
            // The cursor gets a copy of the draft, which therefore survives a refused post. The
            // answer is the record's position in the view, or a negative number when it isn't
            // shown.
            position = CursorPost(inserting ? insertPosition_ : current_, inserting, editRow_);
        },
        OnPostError);
    hasEditRow_ = false;
    editRow_.clear();
    if (position < 0) {
        // The posted record is not shown (a filter hides it): stay near where it was.
        position = std::min(inserting ? insertPosition_ : current_, CursorCount() - 1);
    }
    SetCurrent(position);
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    AfterMove(CursorCount() == 0, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterPost) {
        AfterPost(this);
    }
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (BeforeCancel) {
        BeforeCancel(this);
    }
    // Dropping the draft is enough to undo the edit, as the stored row was not changed.
    hasEditRow_ = false;
    editRow_.clear();
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    EnsureSynced();
    // An insert did not move current_, so cancelling one returns to the record that was current
    // before. With no rows the result is -1.
    SetCurrent(std::min(std::max(current_, 0), CursorCount() - 1));
    AfterMove(CursorCount() == 0, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterCancel) {
        AfterCancel(this);
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        // A record being inserted isn't stored, so deleting it means giving up the draft.
        Cancel();
        return;
    }
    EnsureSynced();
    if (CursorCount() == 0) {
        Error("Cannot perform this operation on an empty dataset");
    }
    if (!CanModify()) {
        Error("Cannot modify a read-only dataset");
    }
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (BeforeDelete) {
        BeforeDelete(this);
    }
    if (BeforeScroll) {
        BeforeScroll(this);
    }
    RunChecked([this] { CursorDelete(current_); }, OnDeleteError);
    // Deleting while in edit mode discards the changes along with the record.
    hasEditRow_ = false;
    editRow_.clear();
    modified_ = false;
    // The following record moves into the freed position and becomes current. After the last of 5
    // rows is deleted, position 4 is clamped to 3.
    SetCurrent(std::min(std::max(current_, 0), CursorCount() - 1));
    SetState(TDataSetState::dsBrowse);
    AfterMove(CursorCount() == 0, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterDelete) {
        AfterDelete(this);
    }
    if (AfterScroll) {
        AfterScroll(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Field values

const FieldValue& TDataSet::GetFieldValue(const TField& field) const {
    // The result is a reference, so the null needs an object that outlives the call. It is given
    // for a missing row, an unbound field and a nested data set field.
    static const FieldValue null;
    if (field.Calculated()) {
        const auto slot = static_cast<size_t>(field.calcSlot_);
        return field.calcSlot_ >= 0 && slot < calcValues_.size() ? calcValues_[slot] : null;
    }
    const TRow* row = ActiveRow();
    if (!row || field.column_ < 0 || static_cast<size_t>(field.column_) >= row->size() ||
        field.DataType() == TFieldType::ftDataSet) {
        return null;
    }
    return (*row)[static_cast<size_t>(field.column_)];
}

void TDataSet::SetFieldValue(TField& field, FieldValue value) {
    CheckActive();
    const bool editing = state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
    FieldValue* slot = nullptr;
    if (field.Calculated()) {
        // Calculated values (internal ones too) are kept for the active record only and are
        // written by OnCalcFields.
        if (state_ != TDataSetState::dsCalcFields || field.calcSlot_ < 0) {
            Error("Field '" + field.FieldName() + "' cannot be modified");
        }
        calcValues_[static_cast<size_t>(field.calcSlot_)] = std::move(value);
        // Returning here skips the recalculation below, which would otherwise call OnCalcFields
        // from within itself.
        return;
    } else {
        if (!editing && state_ != TDataSetState::dsSetKey) {
            Error("Dataset not in edit or insert mode");
        }
        if (field.ReadOnly() || field.DataType() == TFieldType::ftDataSet) {
            Error("Field '" + field.FieldName() + "' cannot be modified");
        }
        slot = &editRow_[static_cast<size_t>(field.column_)];
    }
    // The new value is in place before OnValidate runs, so the handler reads it through the field.
    // If the handler raises, the old value returns and neither modified_ nor the controls learn of
    // the attempt.
    FieldValue previous = std::move(*slot);
    *slot = std::move(value);
    if (field.OnValidate) {
        try {
            field.OnValidate(&field);
        } catch (...) {
            *slot = std::move(previous);
            throw;
        }
    }
    modified_ = true;
    // Calculated fields are renewed before controls and OnChange are told, so that both see
    // results matching the new value.
    CalculateFields();
    DataEvent(TDataEventKind::deFieldChange, &field);
    if (field.OnChange) {
        field.OnChange(&field);
    }
}

void TDataSet::CalculateFields() {
    // Old values are cleared first, so a field the handler doesn't set reads as null and not as
    // the value of the previous row.
    calcValues_.assign(static_cast<size_t>(calcSlots_), FieldValue{});
    if (!OnCalcFields || !Active() || calcSlots_ == 0) {
        return;
    }
    const TDataSetState saved = state_;
    // This state is what permits SetFieldValue to write calculated fields. The previous one
    // returns on both ways out; otherwise an exception would leave the data set stuck in it.
    state_ = TDataSetState::dsCalcFields;
    try {
        OnCalcFields(this);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
    if (!Active()) {
        return {};
    }
    // While a control draws another row, the bookmark is that row's, as the fields are.
    if (drawPosition_ >= 0) {
        EnsureSynced();
        return {CursorRecordId(drawPosition_)};
    }
    // A record being inserted has no id yet, so its bookmark is empty.
    if (state_ == TDataSetState::dsInsert) {
        return {};
    }
    EnsureSynced();
    return {currentId_};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // Posting a pending edit can reorder the rows, so the bookmark is looked up afterwards. An
    // empty bookmark or one of a row no longer shown raises an error.
    CheckBrowseMode();
    EnsureSynced();
    const int position = bookmark ? CursorFind(bookmark.Id) : -1;
    if (position < 0) {
        Error("Record not found");
    }
    ScrollTo(position);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    // The comma operator syncs the view before the lookup, and does so just for an active data set
    // and a non-empty bookmark.
    return Active() && bookmark && (EnsureSynced(), CursorFind(bookmark.Id) >= 0);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // Bookmarks are ordered by position in the present view. An invalid one counts as -1, so it
    // comes before any valid one, and two invalid ones are equal.
    const int pa = BookmarkValid(a) ? CursorFind(a.Id) : -1;
    const int pb = BookmarkValid(b) ? CursorFind(b.Id) : -1;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls() {
    // Calls nest. The outermost one notes the state, so that EnableControls can tell what the
    // controls missed.
    if (disableCount_++ == 0) {
        stateWhenDisabled_ = state_;
    }
}

void TDataSet::EnableControls() {
    // A call without a matching DisableControls does nothing, and inner calls merely count down.
    // The last one makes up for the withheld events with a state event if the state differs and
    // one general refresh if the data set was and is open.
    if (disableCount_ == 0 || --disableCount_ > 0) {
        return;
    }
    if (state_ != stateWhenDisabled_) {
        DataEvent(TDataEventKind::deUpdateState);
    }
    if (stateWhenDisabled_ != TDataSetState::dsInactive && Active()) {
        DataEvent(TDataEventKind::deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEventKind kind, const void* info) {
    // Pending edits of controls are collected even while the controls are not told of changes,
    // so that nothing typed is lost.
    const bool always = kind == TDataEventKind::deUpdateRecord ||
                        kind == TDataEventKind::deCheckBrowseMode ||
                        kind == TDataEventKind::deFocusControl;
    if (ControlsDisabled() && !always) {
        return;
    }
    // The list may change while links react.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) {
        // A source removed by an earlier one's reaction is skipped without being touched, as it
        // may already be freed.
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end()) {
            source->DataEvent(kind, info);
        }
    }
}

void TDataSet::AddDataSource(TDataSource* source) {
    dataSources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    std::erase(dataSources_, source);
}

// ---------------------------------------------------------------------------------------------
// Locate and filters

bool TDataSet::RowMatches(const TRow& row, const std::vector<TField*>& fields,
                          const std::vector<FieldValue>& values, TLocateOptions options) {
    const bool caseInsensitive = (options & loCaseInsensitive) != 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& field = *fields[i];
        // A field without a stored column, such as a calculated one, counts as null here.
        const FieldValue& actual =
            field.column_ >= 0 ? row[static_cast<size_t>(field.column_)] : FieldValue{};
        const FieldValue& key = values[i];
        // Null matches null and nothing else.
        if (IsNullValue(key) || IsNullValue(actual)) {
            if (IsNullValue(key) != IsNullValue(actual)) {
                return false;
            }
            continue;
        }
        // Partial matching applies to text columns: the key "Sm" finds "Smith", and also "SMITH"
        // when case is ignored, as both sides are then put in upper case.
        if ((options & loPartialKey) && std::holds_alternative<String>(actual)) {
            String text = ValueToText(actual);
            String prefix = ValueToText(key);
            if (caseInsensitive) {
                text = UpperCase(std::move(text));
                prefix = UpperCase(std::move(prefix));
            }
            if (text.compare(0, prefix.size(), prefix) != 0) {
                return false;
            }
            continue;
        }
        FieldValue typedKey;
        // The key is turned into the field's own type before comparing, so the text "12" can be
        // matched against a number. A key that can't be converted matches no row and is not
        // reported as an error.
        try {
            typedKey = field.Coerce(key);
        } catch (const Exception&) {
            return false;
        }
        if (CompareValues(actual, typedKey, caseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const String& keyFields, const Variant& values, TLocateOptions options) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const String& name : SplitFieldNames(keyFields)) {
        fields.push_back(FieldByName(name));
    }
    std::vector<FieldValue> keyValues;
    // An array is taken apart for two or more key fields, whatever its lower bound. For a single
    // field the value is used as it is.
    if (fields.size() > 1 && values.IsArray() && values.DimCount() == 1) {
        const VarArrayBound bound = values.Bound(1);
        for (int i = bound.LowBound; i <= bound.HighBound; ++i) {
            keyValues.push_back(VariantToFieldValue(values.Element({i})));
        }
    } else {
        keyValues.push_back(VariantToFieldValue(values));
    }
    if (fields.empty() || fields.size() != keyValues.size()) {
        Error("Locate needs one value for each key field");
    }
    EnsureSynced();
    int searched = 0;
    for (;;) {
        for (int position = searched; position < CursorCount(); ++position) {
            if (RowMatches(CursorRow(position), fields, keyValues, options)) {
                ScrollTo(position);
                return true;
            }
        }
        searched = CursorCount();
        // When the fetched rows hold no match, the next packet is asked for. Once none comes the
        // answer is false, and the current record stays where it was.
        if (!FetchMore()) {
            return false;
        }
    }
}

void TDataSet::SetFilter(const String& filter) {
    // The text is parsed before anything is stored, so a faulty expression raises and leaves the
    // old filter in force. Text that is empty or made of spaces removes the expression.
    std::optional<TFilterExpression> expression;
    if (filter.find_first_not_of(' ') != String::npos) {
        expression = TFilterExpression::Parse(filter);
    }
    filterText_ = filter;
    filterExpr_ = std::move(expression);
    if (filtered_ && Active()) {
        CheckBrowseMode();
        FilterChanged();
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered_ == filtered) {
        return;
    }
    if (Active()) {
        // A pending edit is posted or cancelled while the old setting still holds, before the rows
        // shown change.
        CheckBrowseMode();
    }
    filtered_ = filtered;
    if (Active()) {
        FilterChanged();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    filterOptions_ = options;
    if (filtered_ && Active()) {
        CheckBrowseMode();
        FilterChanged();
    }
}

bool TDataSet::RecordAccepted(const TRow& row) {
    if (!filtered_ || (!filterExpr_ && !OnFilterRecord)) {
        return true;
    }
    // Pointing otherRow_ at the tested row makes ordinary field reads return its values, for the
    // expression and the handler alike. The old pointer and state are saved, so a test can run in
    // the middle of other work.
    const TRow* savedRow = otherRow_;
    const TDataSetState savedState = state_;
    otherRow_ = &row;
    state_ = TDataSetState::dsFilter;
    bool accept = true;
    try {
        if (filterExpr_) {
            accept = filterExpr_->Evaluate(
                [this](const String& name) { return FieldByName(name)->StoredValue(); },
                filterOptions_);
        }
        // The handler sees just the rows the expression let through. accept is true on entry, so a
        // handler that leaves it alone keeps the row.
        if (accept && OnFilterRecord) {
            OnFilterRecord(this, accept);
        }
    } catch (...) {
        // The pointer must be put back before the exception leaves, because the tested row belongs
        // to the caller and fields would go on reading it.
        otherRow_ = savedRow;
        state_ = savedState;
        throw;
    }
    otherRow_ = savedRow;
    state_ = savedState;
    return accept;
}

} // namespace platform
