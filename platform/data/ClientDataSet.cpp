/*
 * Holds a data set's rows in an in-memory table and shows them through a sorted and filtered view
 * of record pointers. Opening takes the rows from the master's current record, from a table
 * prepared beforehand, or from a provider's packet. Edits go to the table, which keeps a change
 * log; ApplyUpdates sends that log as a delta and Reconcile works the answer back into it. A dirty
 * flag and the table's version counters tell CursorSync when the view must be rebuilt. Clones
 * share the table itself, and clones of a detail also follow it from one master record to the
 * next.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/core/EditMask.h"
#include "platform/data/AppServerDispatch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {

namespace {

// Replaces the old definitions and recurses into nested columns, so the whole tree of child
// definitions follows the schema.
void FillDefs(TFieldDefs& defs, const TTableSchema& schema) {
    defs.Clear();
    for (const TColumnDef& column : schema.Columns) {
        TFieldDef& def = defs.Add(column.Name, column.DataType, column.Size, column.Required);
        if (column.Nested) {
            FillDefs(def.ChildDefs, *column.Nested);
        }
    }
}

// The reverse of FillDefs. The data type decides whether a column is nested, so a data set field
// without child definitions gets an empty schema, not a null one.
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

// Statuses other than inserted and deleted, unmodified included, are reported as a modification.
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
    // Names that SameFieldName finds equal count as duplicates. The returned reference points into
    // the list, so it must not be kept across a later Add or Delete.
    if (IndexOf(name) >= 0) {
        DatabaseError("Duplicate index name '" + name + "'", &owner_);
    }
    items_.push_back(TIndexDef{name, fields, {}, {}, options});
    return items_.back();
}

TIndexDef& TIndexDefs::Find(const String& name) {
    const int index = IndexOf(name);
    if (index < 0) {
        DatabaseError("Index '" + name + "' not found", &owner_);
    }
    return items_[static_cast<size_t>(index)];
}

// Returns -1 when no index has the name; callers test for that before they use the result as a
// position.
int TIndexDefs::IndexOf(const String& name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (SameFieldName(items_[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index is not checked: it must be a valid position, such as a non-negative result of IndexOf.
void TIndexDefs::Delete(int index) {
    items_.erase(items_.begin() + index);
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

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner), indexDefs_(*this) {
}

TClientDataSet::~TClientDataSet() {
    if (Active()) {
        // Closing while destroyed tells no handlers: they may belong to objects already gone.
        BeforeClose = nullptr;
        AfterClose = nullptr;
        // An exception leaving a destructor would end the program, so a failing Close is
        // swallowed. Close has to be called here because the base destructor could no longer reach
        // this class's CloseCursor.
        try {
            Close();
        } catch (...) {
        }
    }
}

void TClientDataSet::SetProviderName(String name) {
    CheckInactive();
    providerName_ = std::move(name);
}

void TClientDataSet::SetAppServer(IAppServer* server) {
    appServer_ = server;
}

void TClientDataSet::SetRemoteServer(TCustomRemoteServer* server) {
    // Assigning the same server again is allowed while the data set is open; a real change needs
    // it closed.
    if (remoteServer_ == server) {
        return;
    }
    CheckInactive();
    if (remoteServer_) {
        remoteServer_->RemoveFreeNotification(this);
    }
    remoteServer_ = server;
    // The wrapper holds the old server's automation object, so it is dropped together with that
    // server.
    remoteCalls_.reset();
    if (remoteServer_) {
        remoteServer_->FreeNotification(this);
    }
}

// Clears the pointers to a component that is being removed, so that none of them is left dangling.
void TClientDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation != opRemove) {
        return;
    }
    if (component == remoteServer_) {
        remoteServer_ = nullptr;
        remoteCalls_.reset();
    }
    if (component == cloneSource_) {
        cloneSource_ = nullptr;
    }
    // A removed clone leaves the list, or ShareRowsWithClones would call an object that is gone.
    std::erase(clones_, component);
}

void TClientDataSet::SetPacketRecords(int count) {
    // -1 is the one negative value allowed; it asks for all records, and FetchPacket then regards
    // the set as complete after one packet.
    if (count < -1) {
        Error("Invalid value for PacketRecords");
    }
    packetRecords_ = count;
}

void TClientDataSet::EnableConstraints() {
    // The count stops at zero, so a surplus call does not upset later pairs of disabling and
    // enabling.
    if (constraintsDisabled_ > 0) {
        --constraintsDisabled_;
    }
}

// Picks who answers the calls: a remote server comes before an application server set directly.
// With a remote server the wrapper is replaced on each call, so the returned reference is good
// only until the next call of Server.
IAppServer& TClientDataSet::Server() const {
    if (providerName_.empty()) {
        Error("Missing data provider or data packet");
    }
    if (remoteServer_) {
        // Asked anew each time: the connection may have been closed and opened again.
        remoteCalls_ =
            std::make_unique<TDispatchAppServer>(remoteServer_->AppServer().AsDispatch());
        return *remoteCalls_;
    }
    if (!appServer_) {
        Error("Remote server is not connected");
    }
    return *appServer_;
}

Variant TClientDataSet::DataRequest(const Variant& data) {
    return Server().AS_DataRequest(providerName_, data);
}

// ---------------------------------------------------------------------------------------------
// The cursor over the records

void TClientDataSet::OpenCursor() {
    // A nested set takes its rows from the master's current record and does not fetch for itself,
    // so this case is tested before the other two sources.
    if (TDataSetField* field = DataSetField()) {
        TDataSet* master = field->DataSet();
        if (!master || !master->Active()) {
            Error("The master of a nested data set must be open");
        }
        const int index = master->FieldDefs().IndexOf(field->FieldName());
        if (index < 0) {
            Error("Field '" + field->FieldName() + "' not found");
        }
        table_ = field->NestedTable();
        // A master record without nested rows gives no table. The schema then comes from the
        // master's child definitions, so the fields can be built, and MakeDetailTable supplies the
        // table at the first insert.
        schema_ = table_ ? table_->Schema() : SchemaOfDefs(master->FieldDefs()[index].ChildDefs);
        allFetched_ = true;
        // Clones made during an earlier opening may still be listed; they switch to the new rows.
        ShareRowsWithClones();
    } else if (pendingTable_) {
        // Used up by this opening, so a later plain Open goes to the provider again. The table
        // counts as complete, and no further packets are requested.
        table_ = std::move(pendingTable_);
        pendingTable_.reset();
        schema_ = table_->Schema();
        allFetched_ = true;
    } else {
        // The reset flag makes FetchPacket replace the table and schema instead of appending to
        // them.
        FetchPacket(grMetaData | grReset);
    }
    // The definitions are rewritten from the schema actually opened, whichever source it came
    // from.
    FillDefs(FieldDefs(), *schema_);
    viewDirty_ = true;
    CursorSync();
}

void TClientDataSet::CloseCursor() {
    // Unlinks a clone from its detail, so the detail no longer pushes rows into a closed set.
    DetachFromSource();
    table_.reset();
    // Closing discards a prepared table, so code that prepares one must call Close first and set
    // it afterwards.
    pendingTable_.reset();
    // The view holds raw pointers to the table's records and has to be emptied along with it.
    view_.clear();
    viewIndex_.clear();
    viewTable_ = nullptr;
    viewDirty_ = true;
    allFetched_ = true;
}

// Requests one packet and either starts a new table from it or appends its rows to the present
// one. Returns the number of rows decoded from the packet. The caller has to refresh the view.
int TClientDataSet::FetchPacket(int options) {
    int recordsOut = 0;
    const AnsiBytes packet =
        Server().AS_GetRecords(providerName_, packetRecords_, recordsOut, options);
    std::shared_ptr<TRecordTable> fetched = DecodeDataPacket(packet);
    const int count = static_cast<int>(fetched->Records().size());
    if ((options & grReset) || !table_) {
        table_ = std::move(fetched);
        schema_ = table_->Schema();
    } else {
        // Appended rows are matched to columns by position, so count, order, names and types must
        // agree. Sizes and required flags are not compared.
        const TTableSchema& now = *schema_;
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
            table_->AddFetched(record->Values);
        }
    }
    // A full packet means there may be more. With 50 records per packet, 50 rows leave the set
    // open for another request, while 20 rows complete it. If exactly 100 records exist, a third
    // and empty packet ends the fetching. A setting of -1 or 0 completes after one packet.
    allFetched_ = packetRecords_ < 0 || count < packetRecords_ || packetRecords_ == 0;
    return count;
}

int TClientDataSet::GetNextPacket() {
    CheckActive();
    // Nothing is left to fetch, or the rows never came from a provider: both give 0 without a
    // server call.
    if (allFetched_ || providerName_.empty() || DataSetField()) {
        return 0;
    }
    const int count = FetchPacket(0);
    if (count > 0) {
        ViewChanged();
    }
    return count;
}

bool TClientDataSet::CursorFetchMore() {
    // FetchOnDemand limits this automatic path alone; GetNextPacket fetches even when it is off.
    if (!fetchOnDemand_ || allFetched_ || providerName_.empty() || DataSetField()) {
        return false;
    }
    const bool fetched = FetchPacket(0) > 0;
    // Marks the view for the next CursorSync but does not announce a change, unlike GetNextPacket,
    // which goes through ViewChanged.
    viewDirty_ = true;
    return fetched;
}

const TIndexDef* TClientDataSet::ActiveIndex() const {
    // IndexFieldNames takes precedence over a named index. A name without a definition also gives
    // null, which leaves the records in table order.
    if (indexName_.empty() || !indexFieldNames_.empty()) {
        return nullptr;
    }
    const int index = indexDefs_.IndexOf(indexName_);
    return index < 0 ? nullptr : &const_cast<TIndexDefs&>(indexDefs_)[index];
}

// Turns the current order into column positions, the most significant key first. An empty result
// means table order. An unknown field name raises an error here.
std::vector<TClientDataSet::SortKey> TClientDataSet::ActiveSortKeys() const {
    std::vector<SortKey> keys;
    if (!schema_) {
        return keys;
    }
    auto column = [this](const String& name) {
        const int index = schema_->IndexOf(name);
        if (index < 0) {
            Error("Field '" + name + "' not found");
        }
        return index;
    };
    if (!indexFieldNames_.empty()) {
        for (const String& name : SplitFieldNames(indexFieldNames_)) {
            // Plain field names sort ascending and with regard to case.
            keys.push_back({column(name), false, false});
        }
        return keys;
    }
    if (const TIndexDef* def = ActiveIndex()) {
        const std::vector<String> descending = SplitFieldNames(def->DescFields);
        const std::vector<String> caseless = SplitFieldNames(def->CaseInsFields);
        // The option covers the whole index only when no separate list is given. For fields A and
        // B with the descending option and DescFields naming B, B alone descends and A ascends.
        // The case option works in the same way.
        const bool allDescending = (def->Options & ixDescending) && descending.empty();
        const bool allCaseless = (def->Options & ixCaseInsensitive) && caseless.empty();
        for (const String& name : SplitFieldNames(def->Fields)) {
            keys.push_back({column(name), allDescending || Contains(descending, name),
                            allCaseless || Contains(caseless, name)});
        }
    }
    return keys;
}

// Builds the view afresh: collect the visible records, sort them if there are keys, then map
// record ids to positions. It also notes the table and versions it was built from, which
// CursorSync later compares.
void TClientDataSet::RebuildView() const {
    view_.clear();
    viewIndex_.clear();
    viewTable_ = table_.get();
    viewDirty_ = false;
    if (!table_) {
        ordered_ = false;
        return;
    }
    const std::vector<SortKey> keys = ActiveSortKeys();
    ordered_ = !keys.empty();
    auto* self = const_cast<TClientDataSet*>(this);
    view_.reserve(table_->Records().size());
    for (const auto& record : table_->Records()) {
        // Deleted records stay in the table while the change log needs them, so they are left out
        // here; RecordAccepted then applies the filter.
        if (record->Status != TUpdateStatus::usDeleted && self->RecordAccepted(record->Values)) {
            view_.push_back(record.get());
        }
    }
    if (ordered_) {
        // The sort is stable, so records with equal keys stay in table order.
        std::stable_sort(
            view_.begin(), view_.end(), [&keys](const TStoredRecord* a, const TStoredRecord* b) {
                for (const SortKey& key : keys) {
                    const auto column = static_cast<size_t>(key.Column);
                    int c =
                        CompareValues(a->Values[column], b->Values[column], key.CaseInsensitive);
                    // The first key that differs decides; later keys matter only when the earlier
                    // ones are equal.
                    if (c != 0) {
                        return key.Descending ? c > 0 : c < 0;
                    }
                }
                return false;
            });
    }
    viewIndex_.reserve(view_.size());
    // Lets CursorFind get from a record id to its position without searching the view.
    for (size_t i = 0; i < view_.size(); ++i) {
        viewIndex_.emplace(view_[i]->Id, static_cast<int>(i));
    }
    viewVersion_ = table_->Version();
    viewLayoutVersion_ = table_->LayoutVersion();
}

// Brings the view up to date with the table and returns true if it was rebuilt, which tells
// callers that positions may have moved.
bool TClientDataSet::CursorSync() const {
    if (!table_) {
        // Without a table the old view is emptied once. After that nothing is left to clear, and
        // the next call returns false.
        const bool had = viewTable_ != nullptr || !view_.empty() || viewDirty_;
        if (had) {
            RebuildView();
        }
        return had;
    }
    const bool layoutChanged =
        viewTable_ != table_.get() || viewLayoutVersion_ != table_->LayoutVersion();
    const bool valuesChanged = viewVersion_ != table_->Version();
    // Changed values matter only if the order or the filter can depend on them. A plain view in
    // table order keeps its positions, so noting the new version is enough.
    if (viewDirty_ || layoutChanged || (valuesChanged && (ordered_ || Filtered()))) {
        RebuildView();
        return true;
    }
    viewVersion_ = table_->Version();
    return false;
}

void TClientDataSet::ViewChanged() {
    // On a closed data set the mark is all that happens; the new order or filter takes effect when
    // the set opens.
    viewDirty_ = true;
    if (Active()) {
        CursorSync();
        CursorChanged();
    }
}

void TClientDataSet::FilterChanged() {
    ViewChanged();
}

int TClientDataSet::CursorCount() const {
    return static_cast<int>(view_.size());
}

TStoredRecord& TClientDataSet::RecordAt(int position) const {
    // The at call throws for a position outside the view, -1 included, instead of reading past it.
    return *view_.at(static_cast<size_t>(position));
}

const TRow& TClientDataSet::CursorRow(int position) const {
    return RecordAt(position).Values;
}

Int64 TClientDataSet::CursorRecordId(int position) const {
    return RecordAt(position).Id;
}

int TClientDataSet::CursorFind(Int64 recordId) const {
    const auto found = viewIndex_.find(recordId);
    // -1 means the record is not in the view: deleted, hidden by the filter or unknown.
    return found == viewIndex_.end() ? -1 : found->second;
}

void TClientDataSet::CursorPrepareInsert() {
    // A detail whose master record has no nested rows gets its table now, and its clones must move
    // to that same table to see the new row.
    if (!table_) {
        MakeDetailTable();
        ShareRowsWithClones();
    }
}

void TClientDataSet::MakeDetailTable() {
    // Does nothing for a set that is not nested or already has rows, so it can be called
    // repeatedly. If the field supplies no table, table and schema stay as they were.
    if (!table_ && DataSetField()) {
        table_ = DataSetField()->MakeNestedTable();
        if (table_) {
            schema_ = table_->Schema();
            viewDirty_ = true;
        }
    }
}

// Gives null when there is no table, which a detail of this set treats as a record without nested
// rows.
TNestedTable TClientDataSet::CursorNestedTable(int position, int column) {
    return table_ ? table_->NestedTableOf(RecordAt(position), static_cast<size_t>(column))
                  : nullptr;
}

TRow TClientDataSet::CursorNewRow() const {
    // The table can be missing here for a detail whose master has no current record.
    if (!table_) {
        Error("The master has no record to add detail records to");
    }
    return table_->NewRow();
}

bool TClientDataSet::CanModify() const {
    // A detail can add rows to any master record: one without nested rows makes them on insert.
    const TDataSetField* field = DataSetField();
    // A missing table blocks changes only for a detail, and only while its master is missing or
    // empty.
    return TDataSet::CanModify() &&
           (table_ != nullptr || !field || (field->DataSet() && !field->DataSet()->IsEmpty()));
}

// Raises an error if another record in the view has the same key as the row. It applies only to an
// active named index marked unique or primary; an order set through IndexFieldNames is not
// checked.
void TClientDataSet::CheckUniqueKey(const TRow& row, Int64 ownId) const {
    const TIndexDef* def = ActiveIndex();
    if (!def || !(def->Options & (ixUnique | ixPrimary))) {
        return;
    }
    const std::vector<SortKey> keys = ActiveSortKeys();
    for (const TStoredRecord* record : view_) {
        // A modified record must not collide with itself. An insert passes 0, the value CursorPost
        // also uses for no record.
        if (record->Id == ownId) {
            continue;
        }
        const bool same = std::all_of(keys.begin(), keys.end(), [&](const SortKey& key) {
            const auto column = static_cast<size_t>(key.Column);
            // Case follows each key's setting: under a case-insensitive key, abc and ABC are the
            // same.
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
        // Null passes, so a mask does not make a field required; calculated fields are skipped
        // too.
        if (field->EditMask().empty() || field->Calculated() || field->IsNull()) {
            continue;
        }
        const TEditMask mask(field->EditMask());
        // The text is laid out in the mask with its blank character, and a result of 0 or more is
        // the first position that does not fit.
        if (mask.FirstInvalidPosition(mask.FormatText(field->AsString(), mask.Blank())) >= 0) {
            Error("Field '" + field->DisplayLabel() + "': the value does not match its edit mask");
        }
    }
}

// Stores an inserted or edited row and returns its position in the view afterwards. That can
// differ from the given position when the view is ordered, and is -1 when the filter hides the
// row. The checks come before the table is changed, so a refused row leaves it as it was.
int TClientDataSet::CursorPost(int position, bool inserting, TRow row) {
    if (!table_) {
        Error("The master has no record to add detail records to");
    }
    if (validateWithMask_) {
        CheckMasks();
    }
    CursorSync();
    Int64 id = 0;
    if (inserting) {
        CheckUniqueKey(row, 0);
        // The new record goes before the one at this position; 0 means there is none and the
        // record goes to the end.
        const Int64 before = position >= 0 && position < CursorCount() ? RecordAt(position).Id : 0;
        // A record added at the end of a view in arrival order goes at its end: rebuilding the
        // view for it would make appending many rows quadratic.
        const bool atViewEnd =
            before == 0 && !ordered_ && !Filtered() && !viewDirty_ && viewTable_ == table_.get();
        TStoredRecord& record = table_->Insert(std::move(row), logChanges_, before);
        id = record.Id;
        if (atViewEnd) {
            // The view is extended by hand and the table's new versions are noted, so the
            // CursorSync below finds nothing to rebuild.
            view_.push_back(&record);
            viewIndex_.emplace(id, static_cast<int>(view_.size()) - 1);
            viewVersion_ = table_->Version();
            viewLayoutVersion_ = table_->LayoutVersion();
        }
    } else {
        TStoredRecord& record = RecordAt(position);
        // Passing the record's own id lets an edit that leaves the key unchanged through.
        CheckUniqueKey(row, record.Id);
        id = record.Id;
        table_->Modify(record, std::move(row), logChanges_);
    }
    // An edited key or filter field can move or hide the row, so its position is looked up again
    // by id.
    CursorSync();
    return CursorFind(id);
}

void TClientDataSet::CursorDelete(int position) {
    // With logging on, a record can remain in the table marked as deleted; RebuildView leaves such
    // records out.
    table_->Remove(RecordAt(position), logChanges_);
    CursorSync();
}

void TClientDataSet::MasterRecordChanged() {
    std::shared_ptr<TRecordTable> table = DataSetField() ? DataSetField()->NestedTable() : nullptr;
    // The same table means the master still shows the same nested rows, so a notice is due only if
    // the view was rebuilt.
    if (table == table_) {
        if (CursorSync()) {
            CursorChanged();
        }
        return;
    }
    // The table may be null here, when the new master record has no nested rows. Clones are
    // switched after the detail itself has moved.
    ShowRows(std::move(table));
    ShareRowsWithClones();
}

void TClientDataSet::ShareRowsWithClones() {
    if (clones_.empty()) {
        return;
    }
    // A clone adds its rows to the master record it shows, as the detail itself does.
    MakeDetailTable();
    // The loop runs over a copy because FollowSource can end in handlers that change the list.
    const std::vector<TClientDataSet*> clones = clones_;
    for (TClientDataSet* clone : clones) {
        // A clone's handlers may close or free another clone on the way.
        if (std::find(clones_.begin(), clones_.end(), clone) != clones_.end()) {
            // A clone has no data set field to make a table from, so it gets an empty one in place
            // of null.
            clone->FollowSource(table_ ? table_ : std::make_shared<TRecordTable>(schema_));
        }
    }
}

void TClientDataSet::FollowSource(std::shared_ptr<TRecordTable> table) {
    // Closed clones and clones already on this table are left alone, so no needless cursor reset
    // occurs.
    if (Active() && table != table_) {
        ShowRows(std::move(table));
    }
}

void TClientDataSet::ShowRows(std::shared_ptr<TRecordTable> table) {
    // A pending edit belongs to a record of the old table, so it has to be finished before the
    // table is exchanged. If that fails with an exception, the old rows stay in place.
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) {
        CheckBrowseMode();
    }
    table_ = std::move(table);
    viewDirty_ = true;
    CursorSync();
    CursorReset();
}

void TClientDataSet::DetachFromSource() {
    if (!cloneSource_) {
        return;
    }
    // Undoes both halves of the link made by CloneCursor: the entry in the detail's list and the
    // free notification.
    std::erase(cloneSource_->clones_, this);
    RemoveFreeNotification(cloneSource_);
    cloneSource_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Indexes

void TClientDataSet::SetIndexName(const String& name) {
    // An empty name and DEFAULT_ORDER pass without a definition; ActiveIndex then finds none and
    // the records stay in table order.
    if (!name.empty() && indexDefs_.IndexOf(name) < 0 && !SameFieldName(name, "DEFAULT_ORDER")) {
        Error("Index '" + name + "' not found");
    }
    if (Active()) {
        CheckBrowseMode();
    }
    indexName_ = name;
    // IndexName and IndexFieldNames exclude each other. Since field names win in ActiveIndex,
    // leaving them set would hide the new index.
    indexFieldNames_.clear();
    ViewChanged();
}

void TClientDataSet::SetIndexFieldNames(const String& names) {
    // An open set rejects unknown names before anything is assigned and so keeps its old order. On
    // a closed set the names are checked later, when ActiveSortKeys builds the view.
    if (Active()) {
        CheckBrowseMode();
        for (const String& name : SplitFieldNames(names)) {
            if (!schema_ || schema_->IndexOf(name) < 0) {
                Error("Field '" + name + "' not found");
            }
        }
    }
    indexFieldNames_ = names;
    indexName_.clear();
    ViewChanged();
}

// The field lists are stored unchecked; an unknown name in Fields raises an error when the index
// is first used for sorting.
void TClientDataSet::AddIndex(const String& name, const String& fields, TIndexOptions options,
                              const String& descFields, const String& caseInsFields) {
    TIndexDef& def = indexDefs_.Add(name, fields, options);
    def.DescFields = descFields;
    def.CaseInsFields = caseInsFields;
}

void TClientDataSet::DeleteIndex(const String& name) {
    const int index = indexDefs_.IndexOf(name);
    if (index < 0) {
        Error("Index '" + name + "' not found");
    }
    // The index in use is switched off first, so the view returns to table order before the
    // definition disappears.
    if (SameFieldName(indexName_, name)) {
        SetIndexName({});
    }
    indexDefs_.Delete(index);
}

// ---------------------------------------------------------------------------------------------
// Data, files, creation and clones

Variant TClientDataSet::Data() const {
    // Encodes the whole table, not the view, so filter and order do not limit the packet. Without
    // a table the result is null.
    return table_ ? PacketToVariant(EncodeDataPacket(*table_)) : Variant::Null();
}

void TClientDataSet::SetData(const Variant& packet) {
    OpenOnPacket(PacketFromVariant(packet));
}

void TClientDataSet::OpenOnPacket(const AnsiBytes& packet) {
    // An empty packet means no data, so it closes the set and is not an error.
    if (packet.empty()) {
        Close();
        return;
    }
    // Decoded first, so that a bad packet leaves the data set as it was.
    std::shared_ptr<TRecordTable> table = DecodeDataPacket(packet);
    Close();
    // Set after Close, because CloseCursor clears a pending table; Open then takes it over.
    pendingTable_ = std::move(table);
    Open();
}

Variant TClientDataSet::Delta() const {
    // No source list is requested here: just ApplyUpdates has to trace delta rows back to their
    // records.
    return table_ ? PacketToVariant(EncodeDeltaPacket(*table_, nullptr)) : Variant::Null();
}

void TClientDataSet::SaveToFile(const String& fileName) const {
    CheckActive();
    // An open detail whose master record has no nested rows has no table, and is saved as an empty
    // table of its schema.
    const AnsiBytes packet =
        table_ ? EncodeDataPacket(*table_) : EncodeDataPacket(TRecordTable(schema_));
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw EInOutError("Cannot create file \"" + fileName + "\"");
    }
    out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
    // Closing flushes the buffer, so a write that fails late still shows in the test that follows.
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
    // Reported here because OpenOnPacket would take an empty packet as a request to close.
    if (packet.empty()) {
        Error("Invalid data packet: the file \"" + fileName + "\" is empty");
    }
    OpenOnPacket(packet);
}

// Field definitions win over field objects if there are any. Otherwise the columns come from the
// fields, and nested ones recurse into the data set attached to the field.
std::shared_ptr<TTableSchema> TClientDataSet::SchemaFromDefinitions() const {
    if (FieldDefs().Count() > 0) {
        return SchemaOfDefs(FieldDefs());
    }
    auto schema = std::make_shared<TTableSchema>();
    for (int i = 0; i < Fields().Count(); ++i) {
        const TField* field = Fields()[i];
        // Calculated fields have no stored value and so get no column.
        if (field->Calculated()) {
            continue;
        }
        TColumnDef column{field->FieldName(), field->DataType(), field->Size(), field->Required(),
                          nullptr};
        if (const auto* nested = dynamic_cast<const TDataSetField*>(field)) {
            const auto* detail = dynamic_cast<const TClientDataSet*>(nested->NestedDataSet());
            // A field with no client data set attached still gets a schema, although an empty one.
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
    // A table without columns is refused before anything is prepared, so the set stays closed and
    // unchanged.
    if (schema->Columns.empty()) {
        Error("Missing field definitions");
    }
    // OpenCursor finds this table before it would turn to the provider, so no server is needed.
    pendingTable_ = std::make_shared<TRecordTable>(std::move(schema));
    Open();
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    // A detail's table belongs to its master's record, so it cannot simply be exchanged. The rows
    // are deleted one by one instead, which also lets the change log record them.
    if (DataSetField()) {
        DisableControls();
        try {
            while (!IsEmpty()) {
                Last();
                Delete();
            }
        } catch (...) {
            // The controls must be enabled again on failure too, or they would stay disabled.
            EnableControls();
            throw;
        }
        EnableControls();
        return;
    }
    // A new table replaces the old one along with its change log, so the removed rows are not sent
    // as deletions.
    table_ = std::make_shared<TRecordTable>(schema_);
    ViewChanged();
}

// Opens this set on the source's own table, so edits in one show in the other. With reset it drops
// its order and filter, with keepSettings it keeps its own, and with neither it copies the
// source's. If both are given, reset wins.
void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings) {
    if (!source || !source->Active()) {
        Error("Cannot clone a closed data set");
    }
    Close();
    if (reset) {
        indexName_.clear();
        indexFieldNames_.clear();
        SetFiltered(false);
        SetFilter({});
    } else if (!keepSettings) {
        indexDefs_.Assign(source->indexDefs_);
        indexName_ = source->indexName_;
        indexFieldNames_ = source->indexFieldNames_;
        SetFilter(source->Filter());
        SetFilterOptions(source->FilterOptions());
        SetFiltered(source->Filtered());
    }
    providerName_ = source->providerName_;
    appServer_ = source->appServer_;
    // A clone of a detail shares its master record's nested rows; a clone of a detail whose
    // master has no record starts with records of its own.
    source->MakeDetailTable();
    pendingTable_ =
        source->table_ ? source->table_ : std::make_shared<TRecordTable>(source->schema_);
    Open();
    // A clone of a clone registers with the original detail, the one that follows the master. The
    // link is made after Open, so a failed opening leaves none behind.
    if (TClientDataSet* detail = source->DataSetField() ? source : source->cloneSource_) {
        cloneSource_ = detail;
        detail->clones_.push_back(this);
        FreeNotification(detail);
    }
}

// ---------------------------------------------------------------------------------------------
// The change log

int TClientDataSet::ChangeCount() const {
    return table_ ? table_->ChangeCount() : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    // A row being inserted is not in the table yet, so its status comes from the editing state.
    if (State() == TDataSetState::dsInsert) {
        return TUpdateStatus::usInserted;
    }
    const int position = Active() ? CurrentPosition() : -1;
    // With no current record, or on a closed set, the answer is unmodified.
    return position < 0 ? TUpdateStatus::usUnmodified : RecordAt(position).Status;
}

void TClientDataSet::CancelUpdates() {
    CheckActive();
    // A pending edit is dropped first, as it may belong to a record that the table is about to
    // remove.
    Cancel();
    if (table_) {
        table_->CancelUpdates();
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
    const bool changed = table_->RevertRecord(RecordAt(position));
    // Reverting can remove a record from the table, so the view's raw pointers must be rebuilt.
    ViewChanged();
    return changed;
}

void TClientDataSet::MergeChangeLog() {
    // Unlike CancelUpdates, this finishes a pending edit instead of dropping it, so the edit is
    // part of what is merged.
    CheckBrowseMode();
    if (table_) {
        table_->MergeChangeLog();
    }
    ViewChanged();
}

void TClientDataSet::PostDetails() {
    for (TDataSetField* field : DataSetFields()) {
        if (auto* detail = dynamic_cast<TClientDataSet*>(field->NestedDataSet());
            detail && detail->Active()) {
            // The deepest level goes first: a detail's own details are posted before the detail
            // itself.
            detail->PostDetails();
            detail->CheckBrowseMode();
        }
    }
}

// Sends the change log to the provider and returns the number of errors in its answer, 0 if there
// was nothing to send. A detail hands the call to its master, which repeats this up to the top
// level.
int TClientDataSet::ApplyUpdates(int MaxErrors) {
    CheckActive();
    if (TDataSetField* field = DataSetField()) {
        // Details travel in their master's changes.
        if (auto* master = dynamic_cast<TClientDataSet*>(field->DataSet())) {
            return master->ApplyUpdates(MaxErrors);
        }
        Error("A nested data set applies its changes through its master");
    }
    // Details come before this set's own pending edit, as their rows are part of its records.
    PostDetails();
    CheckBrowseMode();
    if (ChangeCount() == 0) {
        return 0;
    }
    // Entry n tells which table and record delta row n came from; error row numbers are resolved
    // through it.
    std::vector<TDeltaSource> sources;
    const AnsiBytes delta = EncodeDeltaPacket(*table_, &sources);
    int errorCount = 0;
    const AnsiBytes answer = Server().AS_ApplyUpdates(providerName_, delta, MaxErrors, errorCount);
    const TApplyResult result = DecodeApplyResult(answer);
    // The whole answer is checked before Reconcile touches a record, so an invalid one leaves the
    // log intact. With 3 rows sent, row numbers 0 to 2 are accepted and 3 is refused.
    for (const TApplyError& error : result.Errors) {
        if (error.RowNumber < 0 || static_cast<size_t>(error.RowNumber) >= sources.size()) {
            Error("Invalid data packet: the apply result names row " +
                  std::to_string(error.RowNumber) + ", which was not sent");
        }
        // RefreshRecord copies these values by column position, so the row has to fit the schema
        // of its table.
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
    // Read before the revert, which can change the status or remove an inserted record altogether.
    // For an inserted record the method returns without using the reference again.
    const bool known = record.Status != TUpdateStatus::usInserted;
    table.RevertRecord(record);
    if (!known || !current) {
        return;
    }
    TRow values = record.Values;
    for (size_t i = 0; i < values.size(); ++i) {
        // Nested tables keep the local rows; just the plain values are taken from the server.
        if (!std::holds_alternative<TNestedTable>(values[i])) {
            values[i] = (*current)[i];
        }
    }
    // Stored without logging, so the server's values become the record's starting point and not a
    // new change to send.
    table.Modify(record, std::move(values), false);
}

// Works in three steps: decide which rows the server kept and which data set owns each, merge the
// kept rows out of the log, then ask the handlers about the refused ones. Records are looked up by
// id each time, since an earlier step may have removed them.
void TClientDataSet::Reconcile(const TApplyResult& result,
                               const std::vector<TDeltaSource>& sources) {
    std::vector<const TApplyError*> errorOf(sources.size(), nullptr);
    for (const TApplyError& error : result.Errors) {
        // If a row has several errors, the first one is used.
        if (!errorOf[static_cast<size_t>(error.RowNumber)]) {
            errorOf[static_cast<size_t>(error.RowNumber)] = &error;
        }
    }
    // The data set whose handler hears of each row: a detail row goes to the detail set bound
    // to its master's data-set field (or to the nearest data set above that has one).
    std::vector<TClientDataSet*> owners(sources.size(), this);
    // A master must come before its detail rows in sources, because its result is read here while
    // theirs is worked out. If row 0 is refused and row 1 has it as parent, row 1 is not applied
    // either and stays in the log.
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
        // Without a commit no row counts as applied, so the whole log is kept for another attempt.
        applied[r] = result.Committed && !errorOf[r] && parentApplied;
        if (r > 0 && source.ParentRow >= 0 && source.ParentRow == sources[r - 1].ParentRow &&
            source.ParentColumn == sources[r - 1].ParentColumn) {
            // The lines of one master come one after another and go to the same set.
            owners[r] = owners[r - 1];
        } else if (source.ParentRow >= 0) {
            TClientDataSet* parent = owners[static_cast<size_t>(source.ParentRow)];
            // The parent's owner is the fallback if no client data set is bound to the nested
            // column.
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
            // Skips rows without an error and rows whose record has gone from the table, for
            // instance through an earlier handler.
            if (!record) {
                continue;
            }
            TClientDataSet* owner = owners[r];
            EReconcileError e(error->Message, error->Context, error->ErrorCode,
                              error->PreviousError);
            // The default when no handler is set or it makes no choice: the change stays in the
            // log and is sent again next time.
            TReconcileAction action = TReconcileAction::raSkip;
            // The owner's handler comes first, then that of the set whose updates are applied.
            // Both receive the owner as the sender.
            if (owner->OnReconcileError) {
                owner->OnReconcileError(owner, e, KindOf(record->Status), action);
            } else if (OnReconcileError) {
                OnReconcileError(owner, e, KindOf(record->Status), action);
            }
            switch (action) {
            case TReconcileAction::raAbort:
                // Ends the loop, not what is already done: merged rows stay merged, and the
                // remaining refused rows stay in the log.
                aborted = true;
                break;
            case TReconcileAction::raMerge:
                // Handles the refused change like one the server kept, so it is no longer pending.
                sources[r].Table->MergeRecord(*record);
                break;
            case TReconcileAction::raCancel:
                sources[r].Table->RevertRecord(*record);
                break;
            case TReconcileAction::raRefresh:
                RefreshRecord(*sources[r].Table, *record, error->Current);
                break;
            case TReconcileAction::raSkip:
            // Nothing to do here: the record stays in the log with the values it has now,
            // including those a handler has just set.
            case TReconcileAction::raCorrect:
                break;
            }
        }
    } catch (...) {
        // Some rows are already merged or reverted when a handler throws, so the view is rebuilt
        // before the exception goes on.
        ViewChanged();
        throw;
    }
    ViewChanged();
}

} // namespace platform
