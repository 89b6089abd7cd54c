// TClientDataSet: records in memory, fetched from a provider in packets, with a change log that
// is applied back as a delta; indexes, clone cursors and nested detail sets.
#pragma once

#include "platform/data/AppServer.h"
#include "platform/data/DataSet.h"
#include "platform/data/RecordTable.h"
#include "platform/data/RemoteServer.h"

#include <unordered_map>

namespace platform {

class TClientDataSet;

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
};
using TIndexOptions = unsigned;

struct TIndexDef {
    String Name;
    // Names separated by ";".
    String Fields;
    // Fields sorted in descending order; with ixDescending and no names here, all are.
    String DescFields;
    // Fields compared without letter case; with ixCaseInsensitive and none here, all are.
    String CaseInsFields;
    TIndexOptions Options = 0;
};

class TIndexDefs {
public:
    explicit TIndexDefs(TClientDataSet& owner) : owner_(owner) {}
    TIndexDef& Add(const String& name, const String& fields, TIndexOptions options = 0);
    // Raises when there is no index of that name.
    TIndexDef& Find(const String& name);
    int IndexOf(const String& name) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TIndexDef& operator[](int index) { return items_.at(static_cast<size_t>(index)); }
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Assign(const TIndexDefs& source) { items_ = source.items_; }

private:
    TClientDataSet& owner_;
    std::vector<TIndexDef> items_;
};

enum class TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// A row the provider refused. Context, ErrorCode and PreviousError come from the server.
class EReconcileError : public EUpdateError {
public:
    using EUpdateError::EUpdateError;
    const char* ClassName() const noexcept override { return "EReconcileError"; }
};

using TReconcileErrorEvent = TDataEvent<void(TClientDataSet* DataSet, EReconcileError& E,
                                             TUpdateKind UpdateKind, TReconcileAction& Action)>;

class TClientDataSet : public TDataSet {
    KOVI_CLASS(TClientDataSet, TDataSet)

public:
    explicit TClientDataSet(TComponent* owner = nullptr);
    ~TClientDataSet() override;

    // --- Provider ---
    const String& ProviderName() const { return providerName_; }
    void SetProviderName(String name);
    // The connection whose application server has the provider; the data set forgets it when
    // the connection is freed.
    TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer* server);
    // An application server in process used directly (not owned); RemoteServer wins when both
    // are set.
    IAppServer* AppServer() const { return appServer_; }
    void SetAppServer(IAppServer* server);
    // Hands Data to the provider (AS_DataRequest) and answers its reply.
    Variant DataRequest(const Variant& data);
    // Hands the condition and order the next opening reads with to the provider.
    void DataRequest(const TDataRequest& request) { DataRequest(request.ToVariant()); }
    // Rows fetched per packet; -1 fetches all at once.
    int PacketRecords() const { return packetRecords_; }
    void SetPacketRecords(int count);
    // Whether moving past the last fetched row (Next at Eof too) fetches the next packet, and
    // Locate searches the remaining packets when the fetched rows hold no match. Last, like a
    // grid's end key, moves to the last row fetched so far and never fetches.
    bool FetchOnDemand() const { return fetchOnDemand_; }
    void SetFetchOnDemand(bool fetch) { fetchOnDemand_ = fetch; }
    // Fetches the next packet; answers the number of rows it brought.
    int GetNextPacket();
    bool AllRecordsFetched() const { return allFetched_; }

    // --- Data and the change log ---
    // All records with their change log, as a packet (a Variant byte array); assigning one
    // opens the data set on it, assigning an empty one closes it.
    Variant Data() const;
    void SetData(const Variant& packet);
    // The logged changes as a change packet.
    Variant Delta() const;
    int ChangeCount() const;
    // Applies the changes through the provider and answers the number of refused rows. Every
    // refused row is offered to the reconcile handler of the data set it belongs to (a nested
    // detail's own handler for detail rows) with the proposed action raSkip, which keeps the
    // change in the log. When the provider committed, the rows it accepted leave the log;
    // when it rolled back (more errors than MaxErrors), every change stays.
    int ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    // Undoes the changes of the current record; false when it had none.
    bool RevertRecord();
    TUpdateStatus UpdateStatus() const;
    void MergeChangeLog();
    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool log) { logChanges_ = log; }
    TReconcileErrorEvent OnReconcileError;

    // --- Indexes ---
    TIndexDefs& IndexDefs() { return indexDefs_; }
    const String& IndexName() const { return indexName_; }
    void SetIndexName(const String& name);
    const String& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const String& names);
    void AddIndex(const String& name, const String& fields, TIndexOptions options = 0,
                  const String& descFields = {}, const String& caseInsFields = {});
    void DeleteIndex(const String& name);

    // --- Cursors and creation ---
    // Shares Source's records with an own position. Reset: default order and no filter;
    // otherwise, unless KeepSettings, Source's order and filter are copied. A clone of a nested
    // detail (or of such a clone) follows the detail: when the detail's master moves to another
    // record, the clone shows that record's rows from its first one. Bookmarks name the same
    // rows in the clone and in its source, whatever order each shows them in.
    void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);
    // The nested detail this clone follows; null for other data sets.
    TClientDataSet* CloneSource() const { return cloneSource_; }
    // Creates empty records from FieldDefs (or from the persistent fields) and opens.
    void CreateDataSet();
    void EmptyDataSet();
    void SaveToFile(const String& fileName) const;
    void LoadFromFile(const String& fileName);

    // Whether posting checks every field with an edit mask against it.
    bool ValidateWithMask() const { return validateWithMask_; }
    void SetValidateWithMask(bool validate) { validateWithMask_ = validate; }
    void DisableConstraints() { ++constraintsDisabled_; }
    void EnableConstraints();
    bool ConstraintsDisabled() const { return constraintsDisabled_ > 0; }

    bool CanModify() const override;

    static void DescribeClass(TClassBuilder<TClientDataSet>& c);

protected:
    void OpenCursor() override;
    void CloseCursor() override;
    int CursorCount() const override;
    const TRow& CursorRow(int position) const override;
    Int64 CursorRecordId(int position) const override;
    int CursorFind(Int64 recordId) const override;
    int CursorPost(int position, bool inserting, TRow row) override;
    void CursorDelete(int position) override;
    TRow CursorNewRow() const override;
    void CursorPrepareInsert() override;
    TNestedTable CursorNestedTable(int position, int column) override;
    bool CursorFetchMore() override;
    bool CursorSync() const override;
    void FilterChanged() override;
    void MasterRecordChanged() override;
    bool CheckConstraints() const override { return !ConstraintsDisabled(); }
    void Notification(TComponent* component, TOperation operation) override;

private:
    // A detail of a master record whose nested rows were left unmade (decoded without rows)
    // makes them, so that what it adds stays with that record.
    void MakeDetailTable();
    // A detail shows its clones the rows it shows now (made for them when its master record
    // has none yet).
    void ShareRowsWithClones();
    // A clone shows Table, the rows its source detail shows now, from the first one.
    void FollowSource(std::shared_ptr<TRecordTable> table);
    // Shows Table's rows from the first one, after posting a pending edit of the rows shown.
    void ShowRows(std::shared_ptr<TRecordTable> table);
    void DetachFromSource();
    struct SortKey {
        int Column = 0;
        bool Descending = false;
        bool CaseInsensitive = false;
    };

    void RebuildView() const;
    void ViewChanged();
    std::vector<SortKey> ActiveSortKeys() const;
    const TIndexDef* ActiveIndex() const;
    std::shared_ptr<TTableSchema> SchemaFromDefinitions() const;
    int FetchPacket(int options);
    TStoredRecord& RecordAt(int position) const;
    void CheckUniqueKey(const TRow& row, Int64 ownId) const;
    // The fields of the record being posted against their edit masks.
    void CheckMasks() const;
    void PostDetails();
    void Reconcile(const TApplyResult& result, const std::vector<TDeltaSource>& sources);
    // Drops a refused change and shows the row as the server holds it now (when it said).
    static void RefreshRecord(TRecordTable& table, TStoredRecord& record,
                              const std::optional<TRow>& current);
    IAppServer& Server() const;
    void OpenOnPacket(const AnsiBytes& packet);

    friend class TIndexDefs;

    String providerName_;
    IAppServer* appServer_ = nullptr;
    TCustomRemoteServer* remoteServer_ = nullptr;
    mutable std::unique_ptr<IAppServer> remoteCalls_;
    int packetRecords_ = -1;
    bool fetchOnDemand_ = true;
    bool allFetched_ = true;
    bool logChanges_ = true;
    bool validateWithMask_ = false;
    int constraintsDisabled_ = 0;
    TIndexDefs indexDefs_;
    String indexName_;
    String indexFieldNames_;

    std::shared_ptr<const TTableSchema> schema_;
    std::shared_ptr<TRecordTable> table_;
    // Set before opening: the records to open on (assigned data, a clone's source, created).
    std::shared_ptr<TRecordTable> pendingTable_;
    mutable std::vector<TStoredRecord*> view_;
    mutable std::unordered_map<Int64, int> viewIndex_;
    mutable Int64 viewVersion_ = -1;
    mutable Int64 viewLayoutVersion_ = -1;
    mutable const TRecordTable* viewTable_ = nullptr;
    mutable bool viewDirty_ = true;
    mutable bool ordered_ = false;
    // The detail a clone follows, and the clones that follow a detail (both kept current by
    // free notifications).
    TClientDataSet* cloneSource_ = nullptr;
    std::vector<TClientDataSet*> clones_;
};

} // namespace platform
