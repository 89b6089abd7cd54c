// The records of a client data set and their change log.
//
// A table keeps every record it ever received, in arrival order, with its update status and,
// while it is changed, its original values. Deleted records stay (hidden) until the log is merged
// or cancelled. Cursors (a data set and its clones) keep their own ordered views of one table and
// rebuild them when the table's version changes.
#pragma once

#include "platform/data/FieldValue.h"
#include "platform/data/Fields.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

struct TTableSchema;

struct TColumnDef {
    String Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
    bool Required = false;
    // The columns of the rows nested in a data-set column.
    std::shared_ptr<const TTableSchema> Nested;
};

struct TTableSchema {
    std::vector<TColumnDef> Columns;
    // -1 when there is no such column; names compare without letter case.
    int IndexOf(const String& name) const;
};

struct TStoredRecord {
    // Unique in the process, so that a bookmark of one table never finds a record of another
    // (a detail set moves between the nested tables of its master's records).
    Int64 Id = 0;
    TRow Values;
    // The values before the first change, kept while the record is modified or deleted.
    std::optional<TRow> Original;
    TUpdateStatus Status = TUpdateStatus::usUnmodified;
    // Order of the first logged change, so the log is applied in the order it was made.
    Int64 ChangeOrder = 0;
};

class TRecordTable {
public:
    explicit TRecordTable(std::shared_ptr<const TTableSchema> schema);

    const std::shared_ptr<const TTableSchema>& Schema() const { return schema_; }
    const std::vector<std::unique_ptr<TStoredRecord>>& Records() const { return records_; }
    // Changes with every insert, change, delete and log operation.
    Int64 Version() const { return version_; }
    // Changes when records come, go or move (not when only values change).
    Int64 LayoutVersion() const { return layoutVersion_; }

    // A row of nulls, with an empty nested table for each data-set column.
    TRow NewRow() const;
    TStoredRecord* FindById(Int64 id) const;
    // The nested table of a record's data-set column. Decoded records leave an empty one unmade
    // (a null table); it is made here on first use, shared by the current and original values.
    TNestedTable NestedTableOf(TStoredRecord& record, size_t column);

    // Makes room for that many more records.
    void Reserve(size_t records);
    // Records as fetched from the provider (unmodified).
    TStoredRecord& AddFetched(TRow values);
    // Changes made by the user; logged when logChanges is set. A new record goes before the
    // record beforeId (at the end for 0).
    TStoredRecord& Insert(TRow values, bool logChanges, Int64 beforeId = 0);
    void Modify(TStoredRecord& record, TRow values, bool logChanges);
    void Remove(TStoredRecord& record, bool logChanges);
    // Appends a record exactly as it was saved (status and original values).
    TStoredRecord& Restore(TRow values, std::optional<TRow> original, TUpdateStatus status);

    // Logged changes of this table and of every nested table.
    int ChangeCount() const;
    bool RecordHasChanges(const TStoredRecord& record) const;
    void CancelUpdates();
    void MergeChangeLog();
    // Undoes the changes of one record (its nested rows included); false when it had none.
    bool RevertRecord(TStoredRecord& record);
    // Accepts one record's change as applied (its nested rows are merged by their own tables).
    void MergeRecord(TStoredRecord& record);
    void Touch() { Changed(true); }

private:
    // The record's nested tables that are made, one per data-set column.
    std::vector<TRecordTable*> NestedTables(const TStoredRecord& record) const;
    // Sets a record's status, keeping the count of this table's own changed records.
    void SetStatus(TStoredRecord& record, TUpdateStatus status);
    void Erase(const TStoredRecord& record);
    Int64 NextChangeOrder();
    void Changed(bool layout) {
        ++version_;
        layoutVersion_ += layout ? 1 : 0;
    }

    std::shared_ptr<const TTableSchema> schema_;
    std::vector<std::unique_ptr<TStoredRecord>> records_;
    std::unordered_map<Int64, TStoredRecord*> byId_;
    // The data-set columns of the schema, and how many records of this table are changed.
    std::vector<size_t> nestedColumns_;
    int ownChanges_ = 0;
    Int64 nextChange_ = 1;
    Int64 version_ = 0;
    Int64 layoutVersion_ = 0;
};

// The nested tables of a row, one per data-set column (null ones skipped).
std::vector<TRecordTable*> NestedTablesOf(const TTableSchema& schema, const TRow& row);

} // namespace platform
