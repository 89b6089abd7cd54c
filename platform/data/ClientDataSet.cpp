#include "platform/data/ClientDataSet.h"

#include "platform/core/EditMask.h"
#include "platform/data/AppServerDispatch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace {

void FillDefs(TFieldDefs& defs, const TTableSchema& schema) {
    defs.Clear();
    for (const TColumnDef& column : schema.Columns) {
        TFieldDef& def = defs.Add(column.Name, column.DataType, column.Size, column.Required);
        if (column.Nested) {
            FillDefs(def.ChildDefs, *column.Nested);
        }
    }
}

std::shared_ptr<TTableSchema> SchemaOfDefs(const TFieldDefs& defs) {
    auto schema = std::make_shared<TTableSchema>();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& def = defs[i];
        TColumnDef column{def.Name, def.DataType, def.Size, def.Required, nullptr};
        if (def.DataType == TFieldType::ftDataSet) {
            column.Nested = SchemaOfDefs(def.ChildDefs);
        }
        schema->Columns.push_back(std::move(column));
    }
    return schema;
}

bool Contains(const std::vector<String>& names, const String& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const String& n) { return SameFieldName(n, name); });
}

TUpdateKind KindOf(TUpdateStatus status) {
    switch (status) {
    case TUpdateStatus::usInserted:
        return TUpdateKind::ukInsert;
    case TUpdateStatus::usDeleted:
        return TUpdateKind::ukDelete;
    default:
        return TUpdateKind::ukModify;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TIndexDefs

TIndexDef& TIndexDefs::Add(const String& name, const String& fields, TIndexOptions options) {
    if (IndexOf(name) >= 0) {
        DatabaseError("Duplicate index name '" + name + "'", &Owner_);
    }
    Items_.push_back(TIndexDef{name, fields, {}, {}, options});
    return Items_.back();
}

TIndexDef& TIndexDefs::Find(const String& name) {
    const int index = IndexOf(name);
    if (index < 0) {
        DatabaseError("Index '" + name + "' not found", &Owner_);
    }
    return Items_[static_cast<size_t>(index)];
}

int TIndexDefs::IndexOf(const String& name) const {
    for (size_t i = 0; i < Items_.size(); ++i) {
        if (SameFieldName(Items_[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TIndexDefs::Delete(int index) {
    Items_.erase(Items_.begin() + index);
}

// ---------------------------------------------------------------------------------------------
// Life

KOVI_REGISTER_CLASS(TClientDataSet);

void TClientDataSet::DescribeClass(TClassBuilder<TClientDataSet>& c) {
    c.Property("ProviderName", &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName);
    c.Property("PacketRecords", &TClientDataSet::PacketRecords, &TClientDataSet::SetPacketRecords)
        .Default(-1);
    c.Property("FetchOnDemand", &TClientDataSet::FetchOnDemand, &TClientDataSet::SetFetchOnDemand)
        .Default(true);
    c.Property("IndexName", &TClientDataSet::IndexName, &TClientDataSet::SetIndexName);
    c.Property("IndexFieldNames", &TClientDataSet::IndexFieldNames,
               &TClientDataSet::SetIndexFieldNames);
    c.Property("LogChanges", &TClientDataSet::LogChanges, &TClientDataSet::SetLogChanges)
        .Default(true);
    c.Property("ValidateWithMask", &TClientDataSet::ValidateWithMask,
               &TClientDataSet::SetValidateWithMask)
        .Default(false);
    c.Property("OnReconcileError", &TClientDataSet::OnReconcileError);
}

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner), IndexDefs_(*this) {
}

TClientDataSet::~TClientDataSet() {
    if (Active()) {
        // Closing while destroyed tells no handlers: they may belong to objects already gone.
        BeforeClose = nullptr;
        AfterClose = nullptr;
        try {
            Close();
        } catch (...) {
        }
    }
}

void TClientDataSet::SetProviderName(String name) {
    CheckInactive();
    ProviderName_ = std::move(name);
}

void TClientDataSet::SetAppServer(IAppServer* server) {
    AppServer_ = server;
}

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* server) {
    if (RemoteServer_ == server) {
        return;
    }
    CheckInactive();
    if (RemoteServer_) {
        RemoteServer_->RemoveFreeNotification(this);
    }
    RemoteServer_ = server;
    RemoteCalls_.reset();
    if (RemoteServer_) {
        RemoteServer_->FreeNotification(this);
    }
}

void TClientDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == RemoteServer_) {
        RemoteServer_ = nullptr;
        RemoteCalls_.reset();
    }
}

void TClientDataSet::SetPacketRecords(int count) {
    if (count < -1) {
        Error("Invalid value for PacketRecords");
    }
    PacketRecords_ = count;
}

void TClientDataSet::EnableConstraints() {
    if (ConstraintsDisabled_ > 0) {
        --ConstraintsDisabled_;
    }
}

IAppServer& TClientDataSet::Server() const {
    if (ProviderName_.empty()) {
        Error("Missing data provider or data packet");
    }
    if (RemoteServer_) {
        // Asked anew each time: the connection may have been closed and opened again.
        RemoteCalls_ =
            std::make_unique<TDispatchAppServer>(RemoteServer_->AppServer().AsDispatch());
        return *RemoteCalls_;
    }
    if (!AppServer_) {
        Error("Remote server is not connected");
    }
    return *AppServer_;
}

Variant TClientDataSet::DataRequest(const Variant& data) {
    return Server().AS_DataRequest(ProviderName_, data);
}

// ---------------------------------------------------------------------------------------------
// The cursor over the records

void TClientDataSet::OpenCursor() {
    if (TDataSetField* field = DataSetField()) {
        TDataSet* master = field->DataSet();
        if (!master || !master->Active()) {
            Error("The master of a nested data set must be open");
        }
        const int index = master->FieldDefs().IndexOf(field->FieldName());
        if (index < 0) {
            Error("Field '" + field->FieldName() + "' not found");
        }
        Table_ = field->NestedTable();
        Schema_ = Table_ ? Table_->Schema() : SchemaOfDefs(master->FieldDefs()[index].ChildDefs);
        AllFetched_ = true;
    } else if (PendingTable_) {
        Table_ = std::move(PendingTable_);
        PendingTable_.reset();
        Schema_ = Table_->Schema();
        AllFetched_ = true;
    } else {
        FetchPacket(grMetaData | grReset);
    }
    FillDefs(FieldDefs(), *Schema_);
    ViewDirty_ = true;
    CursorSync();
}

void TClientDataSet::CloseCursor() {
    Table_.reset();
    PendingTable_.reset();
    View_.clear();
    ViewIndex_.clear();
    ViewTable_ = nullptr;
    ViewDirty_ = true;
    AllFetched_ = true;
}

int TClientDataSet::FetchPacket(int options) {
    int recordsOut = 0;
    const AnsiBytes packet =
        Server().AS_GetRecords(ProviderName_, PacketRecords_, recordsOut, options);
    std::shared_ptr<TRecordTable> fetched = DecodeDataPacket(packet);
    const int count = static_cast<int>(fetched->Records().size());
    if ((options & grReset) || !Table_) {
        Table_ = std::move(fetched);
        Schema_ = Table_->Schema();
    } else {
        const TTableSchema& now = *Schema_;
        const TTableSchema& next = *fetched->Schema();
        bool same = now.Columns.size() == next.Columns.size();
        for (size_t i = 0; same && i < now.Columns.size(); ++i) {
            same = SameFieldName(now.Columns[i].Name, next.Columns[i].Name) &&
                   now.Columns[i].DataType == next.Columns[i].DataType;
        }
        if (!same) {
            Error("The provider's packet does not match the open data set");
        }
        for (const auto& record : fetched->Records()) {
            Table_->AddFetched(record->Values);
        }
    }
    AllFetched_ = PacketRecords_ < 0 || count < PacketRecords_ || PacketRecords_ == 0;
    return count;
}

int TClientDataSet::GetNextPacket() {
    CheckActive();
    if (AllFetched_ || ProviderName_.empty() || DataSetField()) {
        return 0;
    }
    const int count = FetchPacket(0);
    if (count > 0) {
        ViewChanged();
    }
    return count;
}

bool TClientDataSet::CursorFetchMore() {
    if (!FetchOnDemand_ || AllFetched_ || ProviderName_.empty() || DataSetField()) {
        return false;
    }
    const bool fetched = FetchPacket(0) > 0;
    ViewDirty_ = true;
    return fetched;
}

const TIndexDef* TClientDataSet::ActiveIndex() const {
    if (IndexName_.empty() || !IndexFieldNames_.empty()) {
        return nullptr;
    }
    const int index = IndexDefs_.IndexOf(IndexName_);
    return index < 0 ? nullptr : &const_cast<TIndexDefs&>(IndexDefs_)[index];
}

std::vector<TClientDataSet::SortKey> TClientDataSet::ActiveSortKeys() const {
    std::vector<SortKey> keys;
    if (!Schema_) {
        return keys;
    }
    auto column = [this](const String& name) {
        const int index = Schema_->IndexOf(name);
        if (index < 0) {
            Error("Field '" + name + "' not found");
        }
        return index;
    };
    if (!IndexFieldNames_.empty()) {
        for (const String& name : SplitFieldNames(IndexFieldNames_)) {
            keys.push_back({column(name), false, false});
        }
        return keys;
    }
    if (const TIndexDef* def = ActiveIndex()) {
        const std::vector<String> descending = SplitFieldNames(def->DescFields);
        const std::vector<String> caseless = SplitFieldNames(def->CaseInsFields);
        const bool allDescending = (def->Options & ixDescending) && descending.empty();
        const bool allCaseless = (def->Options & ixCaseInsensitive) && caseless.empty();
        for (const String& name : SplitFieldNames(def->Fields)) {
            keys.push_back({column(name), allDescending || Contains(descending, name),
                            allCaseless || Contains(caseless, name)});
        }
    }
    return keys;
}

void TClientDataSet::RebuildView() const {
    View_.clear();
    ViewIndex_.clear();
    ViewTable_ = Table_.get();
    ViewDirty_ = false;
    if (!Table_) {
        Ordered_ = false;
        return;
    }
    const std::vector<SortKey> keys = ActiveSortKeys();
    Ordered_ = !keys.empty();
    auto* self = const_cast<TClientDataSet*>(this);
    View_.reserve(Table_->Records().size());
    for (const auto& record : Table_->Records()) {
        if (record->Status != TUpdateStatus::usDeleted && self->RecordAccepted(record->Values)) {
            View_.push_back(record.get());
        }
    }
    if (Ordered_) {
        std::stable_sort(
            View_.begin(), View_.end(), [&keys](const TStoredRecord* a, const TStoredRecord* b) {
                for (const SortKey& key : keys) {
                    const auto column = static_cast<size_t>(key.Column);
                    int c =
                        CompareValues(a->Values[column], b->Values[column], key.CaseInsensitive);
                    if (c != 0) {
                        return key.Descending ? c > 0 : c < 0;
                    }
                }
                return false;
            });
    }
    ViewIndex_.reserve(View_.size());
    for (size_t i = 0; i < View_.size(); ++i) {
        ViewIndex_.emplace(View_[i]->Id, static_cast<int>(i));
    }
    ViewVersion_ = Table_->Version();
    ViewLayoutVersion_ = Table_->LayoutVersion();
}

bool TClientDataSet::CursorSync() const {
    if (!Table_) {
        const bool had = ViewTable_ != nullptr || !View_.empty() || ViewDirty_;
        if (had) {
            RebuildView();
        }
        return had;
    }
    const bool layoutChanged =
        ViewTable_ != Table_.get() || ViewLayoutVersion_ != Table_->LayoutVersion();
    const bool valuesChanged = ViewVersion_ != Table_->Version();
    if (ViewDirty_ || layoutChanged || (valuesChanged && (Ordered_ || Filtered()))) {
        RebuildView();
        return true;
    }
    ViewVersion_ = Table_->Version();
    return false;
}

void TClientDataSet::ViewChanged() {
    ViewDirty_ = true;
    if (Active()) {
        CursorSync();
        CursorChanged();
    }
}

void TClientDataSet::FilterChanged() {
    ViewChanged();
}

int TClientDataSet::CursorCount() const {
    return static_cast<int>(View_.size());
}

TStoredRecord& TClientDataSet::RecordAt(int position) const {
    return *View_.at(static_cast<size_t>(position));
}

const TRow& TClientDataSet::CursorRow(int position) const {
    return RecordAt(position).Values;
}

Int64 TClientDataSet::CursorRecordId(int position) const {
    return RecordAt(position).Id;
}

int TClientDataSet::CursorFind(Int64 recordId) const {
    const auto found = ViewIndex_.find(recordId);
    return found == ViewIndex_.end() ? -1 : found->second;
}

void TClientDataSet::CursorPrepareInsert() {
    MakeDetailTable();
}

void TClientDataSet::MakeDetailTable() {
    if (!Table_ && DataSetField()) {
        Table_ = DataSetField()->MakeNestedTable();
        if (Table_) {
            Schema_ = Table_->Schema();
            ViewDirty_ = true;
        }
    }
}

TNestedTable TClientDataSet::CursorNestedTable(int position, int column) {
    return Table_ ? Table_->NestedTableOf(RecordAt(position), static_cast<size_t>(column))
                  : nullptr;
}

TRow TClientDataSet::CursorNewRow() const {
    if (!Table_) {
        Error("The master has no record to add detail records to");
    }
    return Table_->NewRow();
}

bool TClientDataSet::CanModify() const {
    // A detail can add rows to any master record: one without nested rows makes them on insert.
    const TDataSetField* field = DataSetField();
    return TDataSet::CanModify() &&
           (Table_ != nullptr || !field || (field->DataSet() && !field->DataSet()->IsEmpty()));
}

void TClientDataSet::CheckUniqueKey(const TRow& row, Int64 ownId) const {
    const TIndexDef* def = ActiveIndex();
    if (!def || !(def->Options & (ixUnique | ixPrimary))) {
        return;
    }
    const std::vector<SortKey> keys = ActiveSortKeys();
    for (const TStoredRecord* record : View_) {
        if (record->Id == ownId) {
            continue;
        }
        const bool same = std::all_of(keys.begin(), keys.end(), [&](const SortKey& key) {
            const auto column = static_cast<size_t>(key.Column);
            return CompareValues(record->Values[column], row[column], key.CaseInsensitive) == 0;
        });
        if (same) {
            Error("Key violation");
        }
    }
}

void TClientDataSet::CheckMasks() const {
    for (int i = 0; i < Fields().Count(); ++i) {
        const TField* field = Fields()[i];
        if (field->EditMask().empty() || field->Calculated() || field->IsNull()) {
            continue;
        }
        const TEditMask mask(field->EditMask());
        if (mask.FirstInvalidPosition(mask.FormatText(field->AsString(), mask.Blank())) >= 0) {
            Error("Field '" + field->DisplayLabel() + "': the value does not match its edit mask");
        }
    }
}

int TClientDataSet::CursorPost(int position, bool inserting, TRow row) {
    if (!Table_) {
        Error("The master has no record to add detail records to");
    }
    if (ValidateWithMask_) {
        CheckMasks();
    }
    CursorSync();
    Int64 id = 0;
    if (inserting) {
        CheckUniqueKey(row, 0);
        const Int64 before = position >= 0 && position < CursorCount() ? RecordAt(position).Id : 0;
        // A record added at the end of a view in arrival order goes at its end: rebuilding the
        // view for it would make appending many rows quadratic.
        const bool atViewEnd =
            before == 0 && !Ordered_ && !Filtered() && !ViewDirty_ && ViewTable_ == Table_.get();
        TStoredRecord& record = Table_->Insert(std::move(row), LogChanges_, before);
        id = record.Id;
        if (atViewEnd) {
            View_.push_back(&record);
            ViewIndex_.emplace(id, static_cast<int>(View_.size()) - 1);
            ViewVersion_ = Table_->Version();
            ViewLayoutVersion_ = Table_->LayoutVersion();
        }
    } else {
        TStoredRecord& record = RecordAt(position);
        CheckUniqueKey(row, record.Id);
        id = record.Id;
        Table_->Modify(record, std::move(row), LogChanges_);
    }
    CursorSync();
    return CursorFind(id);
}

void TClientDataSet::CursorDelete(int position) {
    Table_->Remove(RecordAt(position), LogChanges_);
    CursorSync();
}

void TClientDataSet::MasterRecordChanged() {
    std::shared_ptr<TRecordTable> table = DataSetField() ? DataSetField()->NestedTable() : nullptr;
    if (table == Table_) {
        if (CursorSync()) {
            CursorChanged();
        }
        return;
    }
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) {
        CheckBrowseMode();
    }
    Table_ = std::move(table);
    ViewDirty_ = true;
    CursorSync();
    CursorReset();
}

// ---------------------------------------------------------------------------------------------
// Indexes

void TClientDataSet::SetIndexName(const String& name) {
    if (!name.empty() && IndexDefs_.IndexOf(name) < 0 && !SameFieldName(name, "DEFAULT_ORDER")) {
        Error("Index '" + name + "' not found");
    }
    if (Active()) {
        CheckBrowseMode();
    }
    IndexName_ = name;
    IndexFieldNames_.clear();
    ViewChanged();
}

void TClientDataSet::SetIndexFieldNames(const String& names) {
    if (Active()) {
        CheckBrowseMode();
        for (const String& name : SplitFieldNames(names)) {
            if (!Schema_ || Schema_->IndexOf(name) < 0) {
                Error("Field '" + name + "' not found");
            }
        }
    }
    IndexFieldNames_ = names;
    IndexName_.clear();
    ViewChanged();
}

void TClientDataSet::AddIndex(const String& name, const String& fields, TIndexOptions options,
                              const String& descFields, const String& caseInsFields) {
    TIndexDef& def = IndexDefs_.Add(name, fields, options);
    def.DescFields = descFields;
    def.CaseInsFields = caseInsFields;
}

void TClientDataSet::DeleteIndex(const String& name) {
    const int index = IndexDefs_.IndexOf(name);
    if (index < 0) {
        Error("Index '" + name + "' not found");
    }
    if (SameFieldName(IndexName_, name)) {
        SetIndexName({});
    }
    IndexDefs_.Delete(index);
}

// ---------------------------------------------------------------------------------------------
// Data, files, creation and clones

Variant TClientDataSet::Data() const {
    return Table_ ? PacketToVariant(EncodeDataPacket(*Table_)) : Variant::Null();
}

void TClientDataSet::SetData(const Variant& packet) {
    OpenOnPacket(PacketFromVariant(packet));
}

void TClientDataSet::OpenOnPacket(const AnsiBytes& packet) {
    if (packet.empty()) {
        Close();
        return;
    }
    // Decoded first, so that a bad packet leaves the data set as it was.
    std::shared_ptr<TRecordTable> table = DecodeDataPacket(packet);
    Close();
    PendingTable_ = std::move(table);
    Open();
}

Variant TClientDataSet::Delta() const {
    return Table_ ? PacketToVariant(EncodeDeltaPacket(*Table_, nullptr)) : Variant::Null();
}

void TClientDataSet::SaveToFile(const String& fileName) const {
    CheckActive();
    const AnsiBytes packet =
        Table_ ? EncodeDataPacket(*Table_) : EncodeDataPacket(TRecordTable(Schema_));
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw EInOutError("Cannot create file \"" + fileName + "\"");
    }
    out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
    out.close();
    if (!out) {
        throw EInOutError("Cannot write file \"" + fileName + "\"");
    }
}

void TClientDataSet::LoadFromFile(const String& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        throw EInOutError("Cannot open file \"" + fileName + "\"");
    }
    std::ostringstream content;
    content << in.rdbuf();
    const AnsiBytes packet = content.str();
    if (packet.empty()) {
        Error("Invalid data packet: the file \"" + fileName + "\" is empty");
    }
    OpenOnPacket(packet);
}

std::shared_ptr<TTableSchema> TClientDataSet::SchemaFromDefinitions() const {
    if (FieldDefs().Count() > 0) {
        return SchemaOfDefs(FieldDefs());
    }
    auto schema = std::make_shared<TTableSchema>();
    for (int i = 0; i < Fields().Count(); ++i) {
        const TField* field = Fields()[i];
        if (field->Calculated()) {
            continue;
        }
        TColumnDef column{field->FieldName(), field->DataType(), field->Size(), field->Required(),
                          nullptr};
        if (const auto* nested = dynamic_cast<const TDataSetField*>(field)) {
            const auto* detail = dynamic_cast<const TClientDataSet*>(nested->NestedDataSet());
            column.Nested =
                detail ? detail->SchemaFromDefinitions() : std::make_shared<TTableSchema>();
        }
        schema->Columns.push_back(std::move(column));
    }
    return schema;
}

void TClientDataSet::CreateDataSet() {
    CheckInactive();
    auto schema = SchemaFromDefinitions();
    if (schema->Columns.empty()) {
        Error("Missing field definitions");
    }
    PendingTable_ = std::make_shared<TRecordTable>(std::move(schema));
    Open();
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    if (DataSetField()) {
        DisableControls();
        try {
            while (!IsEmpty()) {
                Last();
                Delete();
            }
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
        return;
    }
    Table_ = std::make_shared<TRecordTable>(Schema_);
    ViewChanged();
}

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings) {
    if (!source || !source->Active()) {
        Error("Cannot clone a closed data set");
    }
    Close();
    if (reset) {
        IndexName_.clear();
        IndexFieldNames_.clear();
        SetFiltered(false);
        SetFilter({});
    } else if (!keepSettings) {
        IndexDefs_.Assign(source->IndexDefs_);
        IndexName_ = source->IndexName_;
        IndexFieldNames_ = source->IndexFieldNames_;
        SetFilter(source->Filter());
        SetFilterOptions(source->FilterOptions());
        SetFiltered(source->Filtered());
    }
    ProviderName_ = source->ProviderName_;
    AppServer_ = source->AppServer_;
    // A clone of a detail shares its master record's nested rows; a clone of a detail whose
    // master has no record starts with records of its own.
    source->MakeDetailTable();
    PendingTable_ =
        source->Table_ ? source->Table_ : std::make_shared<TRecordTable>(source->Schema_);
    Open();
}

// ---------------------------------------------------------------------------------------------
// The change log

int TClientDataSet::ChangeCount() const {
    return Table_ ? Table_->ChangeCount() : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    if (State() == TDataSetState::dsInsert) {
        return TUpdateStatus::usInserted;
    }
    const int position = Active() ? CurrentPosition() : -1;
    return position < 0 ? TUpdateStatus::usUnmodified : RecordAt(position).Status;
}

void TClientDataSet::CancelUpdates() {
    CheckActive();
    Cancel();
    if (Table_) {
        Table_->CancelUpdates();
    }
    ViewChanged();
}

bool TClientDataSet::RevertRecord() {
    CheckActive();
    Cancel();
    const int position = CurrentPosition();
    if (position < 0) {
        return false;
    }
    const bool changed = Table_->RevertRecord(RecordAt(position));
    ViewChanged();
    return changed;
}

void TClientDataSet::MergeChangeLog() {
    CheckBrowseMode();
    if (Table_) {
        Table_->MergeChangeLog();
    }
    ViewChanged();
}

void TClientDataSet::PostDetails() {
    for (TDataSetField* field : DataSetFields()) {
        if (auto* detail = dynamic_cast<TClientDataSet*>(field->NestedDataSet());
            detail && detail->Active()) {
            detail->PostDetails();
            detail->CheckBrowseMode();
        }
    }
}

int TClientDataSet::ApplyUpdates(int MaxErrors) {
    CheckActive();
    if (TDataSetField* field = DataSetField()) {
        // Details travel in their master's changes.
        if (auto* master = dynamic_cast<TClientDataSet*>(field->DataSet())) {
            return master->ApplyUpdates(MaxErrors);
        }
        Error("A nested data set applies its changes through its master");
    }
    PostDetails();
    CheckBrowseMode();
    if (ChangeCount() == 0) {
        return 0;
    }
    std::vector<TDeltaSource> sources;
    const AnsiBytes delta = EncodeDeltaPacket(*Table_, &sources);
    int errorCount = 0;
    const AnsiBytes answer = Server().AS_ApplyUpdates(ProviderName_, delta, MaxErrors, errorCount);
    const TApplyResult result = DecodeApplyResult(answer);
    for (const TApplyError& error : result.Errors) {
        if (error.RowNumber < 0 || static_cast<size_t>(error.RowNumber) >= sources.size()) {
            Error("Invalid data packet: the apply result names row " +
                  std::to_string(error.RowNumber) + ", which was not sent");
        }
        if (error.Current) {
            CheckRowFits(*sources[static_cast<size_t>(error.RowNumber)].Table->Schema(),
                         *error.Current);
        }
    }
    Reconcile(result, sources);
    return static_cast<int>(result.Errors.size());
}

void TClientDataSet::RefreshRecord(TRecordTable& table, TStoredRecord& record,
                                   const std::optional<TRow>& current) {
    const bool known = record.Status != TUpdateStatus::usInserted;
    table.RevertRecord(record);
    if (!known || !current) {
        return;
    }
    TRow values = record.Values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!std::holds_alternative<TNestedTable>(values[i])) {
            values[i] = (*current)[i];
        }
    }
    table.Modify(record, std::move(values), false);
}

void TClientDataSet::Reconcile(const TApplyResult& result,
                               const std::vector<TDeltaSource>& sources) {
    std::vector<const TApplyError*> errorOf(sources.size(), nullptr);
    for (const TApplyError& error : result.Errors) {
        if (!errorOf[static_cast<size_t>(error.RowNumber)]) {
            errorOf[static_cast<size_t>(error.RowNumber)] = &error;
        }
    }
    // The data set whose handler hears of each row: a detail row goes to the detail set bound
    // to its master's data-set field (or to the nearest data set above that has one).
    std::vector<TClientDataSet*> owners(sources.size(), this);
    std::vector<bool> applied(sources.size(), false);
    for (size_t r = 0; r < sources.size(); ++r) {
        const TDeltaSource& source = sources[r];
        // Rows under a refused master were not applied, except under a deleted one (those go
        // first, and their master is refused when they are).
        bool parentApplied = source.ParentRow < 0 || applied[static_cast<size_t>(source.ParentRow)];
        if (!parentApplied) {
            const TDeltaSource& parent = sources[static_cast<size_t>(source.ParentRow)];
            const TStoredRecord* master = parent.Table->FindById(parent.RecordId);
            parentApplied = master && master->Status == TUpdateStatus::usDeleted;
        }
        applied[r] = result.Committed && !errorOf[r] && parentApplied;
        if (source.ParentRow >= 0) {
            TClientDataSet* parent = owners[static_cast<size_t>(source.ParentRow)];
            owners[r] = parent;
            const TRecordTable* parentTable = sources[static_cast<size_t>(source.ParentRow)].Table;
            const String& name =
                parentTable->Schema()->Columns[static_cast<size_t>(source.ParentColumn)].Name;
            if (auto* field = dynamic_cast<TDataSetField*>(parent->FindField(name))) {
                if (auto* detail = dynamic_cast<TClientDataSet*>(field->NestedDataSet())) {
                    owners[r] = detail;
                }
            }
        }
    }
    // What the server kept leaves the log first, so that a failing handler loses nothing.
    for (size_t r = sources.size(); r-- > 0;) {
        if (applied[r]) {
            if (TStoredRecord* record = sources[r].Table->FindById(sources[r].RecordId)) {
                sources[r].Table->MergeRecord(*record);
            }
        }
    }
    bool aborted = false;
    try {
        for (size_t r = 0; r < sources.size() && !aborted; ++r) {
            const TApplyError* error = errorOf[r];
            TStoredRecord* record =
                error ? sources[r].Table->FindById(sources[r].RecordId) : nullptr;
            if (!record) {
                continue;
            }
            TClientDataSet* owner = owners[r];
            EReconcileError e(error->Message, error->Context, error->ErrorCode,
                              error->PreviousError);
            TReconcileAction action = TReconcileAction::raSkip;
            if (owner->OnReconcileError) {
                owner->OnReconcileError(owner, e, KindOf(record->Status), action);
            } else if (OnReconcileError) {
                OnReconcileError(owner, e, KindOf(record->Status), action);
            }
            switch (action) {
            case TReconcileAction::raAbort:
                aborted = true;
                break;
            case TReconcileAction::raMerge:
                sources[r].Table->MergeRecord(*record);
                break;
            case TReconcileAction::raCancel:
                sources[r].Table->RevertRecord(*record);
                break;
            case TReconcileAction::raRefresh:
                RefreshRecord(*sources[r].Table, *record, error->Current);
                break;
            case TReconcileAction::raSkip:
            case TReconcileAction::raCorrect:
                break;
            }
        }
    } catch (...) {
        ViewChanged();
        throw;
    }
    ViewChanged();
}

} // namespace platform
