#include "platform/data/DataSet.h"

#include "platform/core/StringUtils.h"
#include "platform/data/DataSource.h"

#include <algorithm>

namespace platform {

std::vector<String> SplitFieldNames(const String& names) {
    std::vector<String> result = SplitAndTrim(names, ';');
    std::erase_if(result, [](const String& name) { return name.empty(); });
    return result;
}

// ---------------------------------------------------------------------------------------------
// TFieldDefs

TFieldDef& TFieldDefs::Add(const String& name, TFieldType type, int size, bool required) {
    if (IndexOf(name) >= 0) {
        throw EDatabaseError("Duplicate field name '" + name + "'");
    }
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    Items_.push_back(std::move(def));
    return Items_.back();
}

int TFieldDefs::IndexOf(const String& name) const {
    for (size_t i = 0; i < Items_.size(); ++i) {
        if (SameFieldName(Items_[i].Name, name)) {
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
    Fields_.Owner_ = this;
}

TDataSet::~TDataSet() {
    for (TDataSource* source : DataSources_) {
        source->DataSet_ = nullptr;
    }
    if (DataSetField_ && DataSetField_->NestedDataSet_ == this) {
        DataSetField_->NestedDataSet_ = nullptr;
    }
    for (TDataSetField* field : DataSetFields()) {
        if (field->NestedDataSet_ && field->NestedDataSet_->DataSetField_ == field) {
            field->NestedDataSet_->DataSetField_ = nullptr;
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
    CheckInactive();
    if (FindField(name)) {
        Error("Duplicate field name '" + name + "'");
    }
    field->FieldName_ = name;
    field->FieldKind_ = kind;
    field->DataSet_ = this;
    return Fields_.Add(std::move(field));
}

std::vector<TDataSetField*> TDataSet::DataSetFields() const {
    if (Active()) {
        return NestedFields_;
    }
    std::vector<TDataSetField*> result;
    for (int i = 0; i < Fields_.Count(); ++i) {
        if (auto* field = dynamic_cast<TDataSetField*>(Fields_[i])) {
            result.push_back(field);
        }
    }
    return result;
}

void TDataSet::BindFields() {
    // Persistent calculated fields alone leave the stored columns to the packet: its fields
    // come after them.
    DefaultFields_ = std::ranges::none_of(
        Fields_.Items_, [](const auto& field) { return field->FieldKind() == TFieldKind::fkData; });
    if (DefaultFields_) {
        for (int i = 0; i < FieldDefs_.Count(); ++i) {
            const TFieldDef& def = FieldDefs_[i];
            TField* field = AddField(CreateFieldForType(def.DataType, def.Size), def.Name);
            field->SetRequired(def.Required);
        }
    }
    int slots = 0;
    for (int i = 0; i < Fields_.Count(); ++i) {
        TField* field = Fields_[i];
        field->Column_ = -1;
        field->CalcSlot_ = -1;
        if (field->Calculated()) {
            field->CalcSlot_ = slots++;
            continue;
        }
        field->Column_ = FieldDefs_.IndexOf(field->FieldName());
        if (field->Column_ < 0) {
            Error("Field '" + field->FieldName() + "' not found");
        }
    }
    CalcSlots_ = slots;
    NestedFields_.clear();
    for (int i = 0; i < Fields_.Count(); ++i) {
        if (auto* field = dynamic_cast<TDataSetField*>(Fields_[i])) {
            NestedFields_.push_back(field);
        }
    }
    for (const auto& [name, detail] : DetailsToRebind_) {
        auto* field = dynamic_cast<TDataSetField*>(FindField(name));
        if (field && !field->NestedDataSet_ && !detail->DataSetField_ && !detail->Active()) {
            field->NestedDataSet_ = detail;
            detail->DataSetField_ = field;
        }
        RemoveFreeNotification(detail);
    }
    DetailsToRebind_.clear();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove) {
        std::erase_if(DetailsToRebind_,
                      [component](const auto& entry) { return entry.second == component; });
    }
}

void TDataSet::UnbindFields() {
    NestedFields_.clear();
    if (DefaultFields_) {
        for (TDataSetField* field : DataSetFields()) {
            if (TDataSet* detail = field->NestedDataSet_) {
                detail->DataSetField_ = nullptr;
                field->NestedDataSet_ = nullptr;
                DetailsToRebind_.emplace_back(field->FieldName(), detail);
                FreeNotification(detail);
            }
        }
        std::erase_if(Fields_.Items_,
                      [](const auto& field) { return field->FieldKind() == TFieldKind::fkData; });
        DefaultFields_ = false;
        return;
    }
    for (int i = 0; i < Fields_.Count(); ++i) {
        Fields_[i]->Column_ = -1;
        Fields_[i]->CalcSlot_ = -1;
    }
}

void TDataSet::SetDataSetField(TDataSetField* field) {
    CheckInactive();
    if (DataSetField_ == field) {
        return;
    }
    if (DataSetField_ && DataSetField_->NestedDataSet_ == this) {
        DataSetField_->NestedDataSet_ = nullptr;
    }
    DataSetField_ = field;
    if (field) {
        if (field->NestedDataSet_ && field->NestedDataSet_ != this) {
            field->NestedDataSet_->DataSetField_ = nullptr;
        }
        field->NestedDataSet_ = this;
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
        try {
            OpenCursor();
            BindFields();
        } catch (...) {
            CloseCursor();
            UnbindFields();
            throw;
        }
        State_ = TDataSetState::dsBrowse;
        SetCurrent(CursorCount() > 0 ? 0 : -1);
        Bof_ = true;
        Eof_ = CursorCount() == 0;
        Modified_ = false;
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
    for (TDataSetField* field : DataSetFields()) {
        if (field->NestedDataSet_) {
            field->NestedDataSet_->Close();
        }
    }
    State_ = TDataSetState::dsInactive;
    HasEditRow_ = false;
    EditRow_.clear();
    OtherRow_ = nullptr;
    DrawPosition_ = -1;
    CalcValues_.clear();
    CloseCursor();
    UnbindFields();
    SetCurrent(-1);
    Bof_ = Eof_ = true;
    Modified_ = false;
    DataEvent(TDataEventKind::deUpdateState);
    if (AfterClose) {
        AfterClose(this);
    }
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TDataSet::SetCurrent(int position) const {
    Current_ = position;
    CurrentId_ = position >= 0 && position < CursorCount() ? CursorRecordId(position) : 0;
}

void TDataSet::EnsureSynced() const {
    if (!Active() || !CursorSync()) {
        return;
    }
    int position = CurrentId_ ? CursorFind(CurrentId_) : -1;
    if (position < 0) {
        position = std::min(std::max(Current_, 0), CursorCount() - 1);
    }
    SetCurrent(position);
}

int TDataSet::CurrentPosition() const {
    EnsureSynced();
    return Current_;
}

const TRow* TDataSet::ActiveRow() const {
    if (OtherRow_) {
        return OtherRow_;
    }
    if (!Active()) {
        return nullptr;
    }
    EnsureSynced();
    if (DrawPosition_ >= 0 && DrawPosition_ < CursorCount()) {
        return &CursorRow(DrawPosition_);
    }
    if (HasEditRow_) {
        return &EditRow_;
    }
    if (Current_ >= 0 && Current_ < CursorCount()) {
        return &CursorRow(Current_);
    }
    return nullptr;
}

TNestedTable TDataSet::MakeActiveNestedTable(int column) {
    if (!Active() || column < 0) {
        return nullptr;
    }
    EnsureSynced();
    const auto cell = static_cast<size_t>(column);
    if (HasEditRow_ && cell < EditRow_.size()) {
        if (const auto* table = std::get_if<TNestedTable>(&EditRow_[cell]); table && *table) {
            return *table;
        }
    }
    // A record being inserted is not stored yet: its row made its own tables.
    if (State_ == TDataSetState::dsInsert || Current_ < 0 || Current_ >= CursorCount()) {
        return nullptr;
    }
    TNestedTable table = CursorNestedTable(Current_, column);
    if (table && HasEditRow_ && cell < EditRow_.size()) {
        // The row being edited shares the record's nested rows.
        EditRow_[cell] = table;
    }
    return table;
}

bool TDataSet::IsEmpty() const {
    return !Active() || (CursorCount() == 0 && State_ != TDataSetState::dsInsert);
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
    if (DrawPosition_ >= 0) {
        return DrawnShownRow() + 1;
    }
    if (State_ == TDataSetState::dsInsert) {
        return InsertPosition_ + 1;
    }
    return CurrentPosition() + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    MoveBy(recNo - RecNo());
}

void TDataSet::AfterMove(bool bof, bool eof) {
    Bof_ = bof;
    Eof_ = eof;
    ActiveRecordChanged();
}

bool TDataSet::FetchMore() {
    if (!CursorFetchMore()) {
        return false;
    }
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
    if (scrollEvents) {
        CheckBrowseMode();
        EnsureSynced();
        if (BeforeScroll) {
            BeforeScroll(this);
        }
    }
    const int count = CursorCount();
    SetCurrent(last ? count - 1 : (count > 0 ? 0 : -1));
    AfterMove(!last || count == 0, last || count == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterScroll) {
        AfterScroll(this);
    }
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    EnsureSynced();
    if (distance > 0 && Eof_ && CursorCount() > 0) {
        // At the end of what has been fetched: more may come.
        if (!FetchMore()) {
            return 0;
        }
        Eof_ = false;
    }
    if (distance == 0 || (distance > 0 && Eof_) || (distance < 0 && Bof_)) {
        return 0;
    }
    if (BeforeScroll) {
        BeforeScroll(this);
    }
    Int64 target = static_cast<Int64>(Current_) + distance;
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
    int moved = static_cast<int>(target) - Current_;
    SetCurrent(static_cast<int>(target));
    AfterMove(bof || count == 0, eof || count == 0);
    DataEvent(TDataEventKind::deDataSetScroll, &moved);
    if (AfterScroll) {
        AfterScroll(this);
    }
    return moved;
}

void TDataSet::ScrollTo(int position) {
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
    if (!Active()) {
        return;
    }
    int position = CurrentId_ ? CursorFind(CurrentId_) : -1;
    if (position < 0) {
        position = std::min(std::max(Current_, 0), CursorCount() - 1);
    }
    SetCurrent(position);
    AfterMove(CursorCount() == 0 || Bof_, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
}

void TDataSet::CursorReset() {
    if (Active()) {
        MoveToEdge(false, false);
    }
}

void TDataSet::ActiveRecordChanged() {
    CalculateFields();
    for (TDataSetField* field : NestedFields_) {
        if (field->NestedDataSet_ && field->NestedDataSet_->Active()) {
            field->NestedDataSet_->MasterRecordChanged();
        }
    }
}

int TDataSet::ShownRowCount() const {
    return RecordCount() + (State_ == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSet::ActiveShownRow() const {
    return State_ == TDataSetState::dsInsert ? InsertPosition_ : std::max(0, CurrentPosition());
}

int TDataSet::DrawnShownRow() const {
    if (DrawPosition_ < 0) {
        return ActiveShownRow();
    }
    const bool inserting = State_ == TDataSetState::dsInsert;
    return DrawPosition_ + (inserting && DrawPosition_ >= InsertPosition_ ? 1 : 0);
}

void TDataSet::DrawShownRow(int row) {
    int draw = -1;
    if (row != ActiveShownRow()) {
        const bool inserting = State_ == TDataSetState::dsInsert;
        draw = inserting && row > InsertPosition_ ? row - 1 : row;
    }
    if (draw == DrawPosition_) {
        return;
    }
    DrawPosition_ = draw;
    CalculateFields();
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TDataSet::CanModify() const {
    return Active();
}

void TDataSet::SetState(TDataSetState state) {
    if (State_ != state) {
        State_ = state;
        DataEvent(TDataEventKind::deUpdateState);
    }
}

void TDataSet::RunChecked(const std::function<void()>& operation,
                          const TDataSetErrorEvent& onError) {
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
    if (State_ == TDataSetState::dsEdit || State_ == TDataSetState::dsInsert) {
        UpdateRecord();
        if (Modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::UpdateRecord() {
    if (State_ != TDataSetState::dsEdit && State_ != TDataSetState::dsInsert &&
        State_ != TDataSetState::dsSetKey) {
        Error("Dataset not in edit or insert mode");
    }
    DataEvent(TDataEventKind::deUpdateRecord);
}

void TDataSet::Edit() {
    CheckActive();
    if (State_ == TDataSetState::dsEdit || State_ == TDataSetState::dsInsert) {
        return;
    }
    EnsureSynced();
    if (CursorCount() == 0) {
        Insert();
        return;
    }
    if (!CanModify()) {
        Error("Cannot modify a read-only dataset");
    }
    if (BeforeEdit) {
        BeforeEdit(this);
    }
    RunChecked([this] { EditRow_ = CursorRow(Current_); }, OnEditError);
    HasEditRow_ = true;
    Modified_ = false;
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
    EditRow_ = CursorNewRow();
    HasEditRow_ = true;
    Appending_ = append;
    InsertPosition_ = append ? CursorCount() : std::max(Current_, 0);
    SetState(TDataSetState::dsInsert);
    try {
        CalculateFields();
        if (OnNewRecord) {
            OnNewRecord(this);
        }
    } catch (...) {
        HasEditRow_ = false;
        EditRow_.clear();
        SetState(TDataSetState::dsBrowse);
        CalculateFields();
        DataEvent(TDataEventKind::deDataSetChange);
        throw;
    }
    if (State_ != TDataSetState::dsInsert) {
        // The handler cancelled (or posted) the new record itself.
        return;
    }
    Modified_ = false;
    Bof_ = Eof_ = false;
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
    for (int i = 0; i < Fields_.Count(); ++i) {
        TField* field = Fields_[i];
        if (field->Required() && !field->ReadOnly() && !field->Calculated() &&
            field->DataType() != TFieldType::ftDataSet && field->IsNull()) {
            field->FocusControl();
            Error("Field '" + field->DisplayLabel() + "' must have a value");
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    if (State_ != TDataSetState::dsEdit && State_ != TDataSetState::dsInsert) {
        return;
    }
    UpdateRecord();
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (BeforePost) {
        BeforePost(this);
    }
    const bool inserting = State_ == TDataSetState::dsInsert;
    int position = -1;
    RunChecked(
        [&] {
            if (CheckConstraints()) {
                CheckRequiredFields();
            }
            EnsureSynced();
            position = CursorPost(inserting ? InsertPosition_ : Current_, inserting, EditRow_);
        },
        OnPostError);
    HasEditRow_ = false;
    EditRow_.clear();
    if (position < 0) {
        // The posted record is not shown (a filter hides it): stay near where it was.
        position = std::min(inserting ? InsertPosition_ : Current_, CursorCount() - 1);
    }
    SetCurrent(position);
    Modified_ = false;
    SetState(TDataSetState::dsBrowse);
    AfterMove(CursorCount() == 0, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterPost) {
        AfterPost(this);
    }
}

void TDataSet::Cancel() {
    CheckActive();
    if (State_ != TDataSetState::dsEdit && State_ != TDataSetState::dsInsert) {
        return;
    }
    DataEvent(TDataEventKind::deCheckBrowseMode);
    if (BeforeCancel) {
        BeforeCancel(this);
    }
    HasEditRow_ = false;
    EditRow_.clear();
    Modified_ = false;
    SetState(TDataSetState::dsBrowse);
    EnsureSynced();
    SetCurrent(std::min(std::max(Current_, 0), CursorCount() - 1));
    AfterMove(CursorCount() == 0, CursorCount() == 0);
    DataEvent(TDataEventKind::deDataSetChange);
    if (AfterCancel) {
        AfterCancel(this);
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (State_ == TDataSetState::dsInsert) {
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
    RunChecked([this] { CursorDelete(Current_); }, OnDeleteError);
    HasEditRow_ = false;
    EditRow_.clear();
    Modified_ = false;
    SetCurrent(std::min(std::max(Current_, 0), CursorCount() - 1));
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
    static const FieldValue null;
    if (field.Calculated()) {
        const auto slot = static_cast<size_t>(field.CalcSlot_);
        return field.CalcSlot_ >= 0 && slot < CalcValues_.size() ? CalcValues_[slot] : null;
    }
    const TRow* row = ActiveRow();
    if (!row || field.Column_ < 0 || static_cast<size_t>(field.Column_) >= row->size() ||
        field.DataType() == TFieldType::ftDataSet) {
        return null;
    }
    return (*row)[static_cast<size_t>(field.Column_)];
}

void TDataSet::SetFieldValue(TField& field, FieldValue value) {
    CheckActive();
    const bool editing = State_ == TDataSetState::dsEdit || State_ == TDataSetState::dsInsert;
    FieldValue* slot = nullptr;
    if (field.Calculated()) {
        // Calculated values (internal ones too) are kept for the active record only and are
        // written by OnCalcFields.
        if (State_ != TDataSetState::dsCalcFields || field.CalcSlot_ < 0) {
            Error("Field '" + field.FieldName() + "' cannot be modified");
        }
        CalcValues_[static_cast<size_t>(field.CalcSlot_)] = std::move(value);
        return;
    } else {
        if (!editing && State_ != TDataSetState::dsSetKey) {
            Error("Dataset not in edit or insert mode");
        }
        if (field.ReadOnly() || field.DataType() == TFieldType::ftDataSet) {
            Error("Field '" + field.FieldName() + "' cannot be modified");
        }
        slot = &EditRow_[static_cast<size_t>(field.Column_)];
    }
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
    Modified_ = true;
    CalculateFields();
    DataEvent(TDataEventKind::deFieldChange, &field);
    if (field.OnChange) {
        field.OnChange(&field);
    }
}

void TDataSet::CalculateFields() {
    CalcValues_.assign(static_cast<size_t>(CalcSlots_), FieldValue{});
    if (!OnCalcFields || !Active() || CalcSlots_ == 0) {
        return;
    }
    const TDataSetState saved = State_;
    State_ = TDataSetState::dsCalcFields;
    try {
        OnCalcFields(this);
    } catch (...) {
        State_ = saved;
        throw;
    }
    State_ = saved;
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
    if (!Active()) {
        return {};
    }
    // While a control draws another row, the bookmark is that row's, as the fields are.
    if (DrawPosition_ >= 0) {
        EnsureSynced();
        return {CursorRecordId(DrawPosition_)};
    }
    if (State_ == TDataSetState::dsInsert) {
        return {};
    }
    EnsureSynced();
    return {CurrentId_};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    EnsureSynced();
    const int position = bookmark ? CursorFind(bookmark.Id) : -1;
    if (position < 0) {
        Error("Record not found");
    }
    ScrollTo(position);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return Active() && bookmark && (EnsureSynced(), CursorFind(bookmark.Id) >= 0);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    const int pa = BookmarkValid(a) ? CursorFind(a.Id) : -1;
    const int pb = BookmarkValid(b) ? CursorFind(b.Id) : -1;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls() {
    if (DisableCount_++ == 0) {
        StateWhenDisabled_ = State_;
    }
}

void TDataSet::EnableControls() {
    if (DisableCount_ == 0 || --DisableCount_ > 0) {
        return;
    }
    if (State_ != StateWhenDisabled_) {
        DataEvent(TDataEventKind::deUpdateState);
    }
    if (StateWhenDisabled_ != TDataSetState::dsInactive && Active()) {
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
    const std::vector<TDataSource*> sources = DataSources_;
    for (TDataSource* source : sources) {
        if (std::find(DataSources_.begin(), DataSources_.end(), source) != DataSources_.end()) {
            source->DataEvent(kind, info);
        }
    }
}

void TDataSet::AddDataSource(TDataSource* source) {
    DataSources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    std::erase(DataSources_, source);
}

// ---------------------------------------------------------------------------------------------
// Locate and filters

bool TDataSet::RowMatches(const TRow& row, const std::vector<TField*>& fields,
                          const std::vector<FieldValue>& values, TLocateOptions options) {
    const bool caseInsensitive = (options & loCaseInsensitive) != 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& field = *fields[i];
        const FieldValue& actual =
            field.Column_ >= 0 ? row[static_cast<size_t>(field.Column_)] : FieldValue{};
        const FieldValue& key = values[i];
        if (IsNullValue(key) || IsNullValue(actual)) {
            if (IsNullValue(key) != IsNullValue(actual)) {
                return false;
            }
            continue;
        }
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
        if (!FetchMore()) {
            return false;
        }
    }
}

void TDataSet::SetFilter(const String& filter) {
    std::optional<TFilterExpression> expression;
    if (filter.find_first_not_of(' ') != String::npos) {
        expression = TFilterExpression::Parse(filter);
    }
    FilterText_ = filter;
    FilterExpr_ = std::move(expression);
    if (Filtered_ && Active()) {
        CheckBrowseMode();
        FilterChanged();
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (Filtered_ == filtered) {
        return;
    }
    if (Active()) {
        CheckBrowseMode();
    }
    Filtered_ = filtered;
    if (Active()) {
        FilterChanged();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    FilterOptions_ = options;
    if (Filtered_ && Active()) {
        CheckBrowseMode();
        FilterChanged();
    }
}

bool TDataSet::RecordAccepted(const TRow& row) {
    if (!Filtered_ || (!FilterExpr_ && !OnFilterRecord)) {
        return true;
    }
    const TRow* savedRow = OtherRow_;
    const TDataSetState savedState = State_;
    OtherRow_ = &row;
    State_ = TDataSetState::dsFilter;
    bool accept = true;
    try {
        if (FilterExpr_) {
            accept = FilterExpr_->Evaluate(
                [this](const String& name) { return FieldByName(name)->StoredValue(); },
                FilterOptions_);
        }
        if (accept && OnFilterRecord) {
            OnFilterRecord(this, accept);
        }
    } catch (...) {
        OtherRow_ = savedRow;
        State_ = savedState;
        throw;
    }
    OtherRow_ = savedRow;
    State_ = savedState;
    return accept;
}

} // namespace platform
