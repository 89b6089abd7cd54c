/*
 * Keeps each record and its log entry in one object, so an undo needs nothing but the record
 * itself. Every new record enters through Restore, which gives it an id, counts its status and
 * lists it in both records_ and byId_; taking one out must undo the count and both listings, as
 * Erase and MergeChangeLog do. Status changes go through SetStatus so that ownChanges_ stays
 * right. The original and current rows of a record share their nested tables, so nested edits are
 * undone or merged by recursing into those tables, not by swapping rows.
 */
#include "platform/data/RecordTable.h"

#include <algorithm>
#include <atomic>

namespace platform {

// A linear search; if two columns share a name, the first one wins.
int TTableSchema::IndexOf(const String& name) const {
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (SameFieldName(Columns[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<TRecordTable*> NestedTablesOf(const TTableSchema& schema, const TRow& row) {
    std::vector<TRecordTable*> tables;
    for (size_t i = 0; i < schema.Columns.size() && i < row.size(); ++i) {
        // Goes by the kind of value held, not by the column's type, so it works on a bare row that
        // belongs to no table.
        if (const auto* nested = std::get_if<TNestedTable>(&row[i]); nested && *nested) {
            tables.push_back(nested->get());
        }
    }
    return tables;
}

namespace {
std::atomic<Int64> NextRecordId{1};
} // namespace

TRecordTable::TRecordTable(std::shared_ptr<const TTableSchema> schema)
    : schema_(std::move(schema)) {
    // Collected once, so tables without data-set columns skip the nested walks altogether.
    for (size_t i = 0; i < schema_->Columns.size(); ++i) {
        if (schema_->Columns[i].DataType == TFieldType::ftDataSet) {
            nestedColumns_.push_back(i);
        }
    }
}

std::vector<TRecordTable*> TRecordTable::NestedTables(const TStoredRecord& record) const {
    std::vector<TRecordTable*> tables;
    for (const size_t column : nestedColumns_) {
        if (column < record.Values.size()) {
            if (const auto* nested = std::get_if<TNestedTable>(&record.Values[column]);
                nested && *nested) {
                tables.push_back(nested->get());
            }
        }
    }
    return tables;
}

void TRecordTable::SetStatus(TStoredRecord& record, TUpdateStatus status) {
    const bool was = record.Status != TUpdateStatus::usUnmodified;
    const bool is = status != TUpdateStatus::usUnmodified;
    // Only crossing into or out of unmodified moves the count: modified to deleted adds 1 - 1 = 0,
    // so a record counts once however often it changes.
    ownChanges_ += (is ? 1 : 0) - (was ? 1 : 0);
    record.Status = status;
}

TRow TRecordTable::NewRow() const {
    TRow row(schema_->Columns.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const TColumnDef& column = schema_->Columns[i];
        if (column.DataType == TFieldType::ftDataSet && column.Nested) {
            row[i] = std::make_shared<TRecordTable>(column.Nested);
        }
    }
    return row;
}

TStoredRecord* TRecordTable::FindById(Int64 id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

TNestedTable TRecordTable::NestedTableOf(TStoredRecord& record, size_t column) {
    if (column >= schema_->Columns.size() || column >= record.Values.size()) {
        return nullptr;
    }
    const TColumnDef& def = schema_->Columns[column];
    auto* table = std::get_if<TNestedTable>(&record.Values[column]);
    if (def.DataType != TFieldType::ftDataSet || !def.Nested || !table) {
        return nullptr;
    }
    if (!*table) {
        *table = std::make_shared<TRecordTable>(def.Nested);
        // The original row must get the same table: otherwise RevertRecord would bring back the
        // null one and drop the nested rows added since.
        if (record.Original && column < record.Original->size()) {
            (*record.Original)[column] = *table;
        }
    }
    return *table;
}

void TRecordTable::Reserve(size_t records) {
    records_.reserve(records_.size() + records);
    byId_.reserve(byId_.size() + records);
}

TStoredRecord& TRecordTable::AddFetched(TRow values) {
    return Restore(std::move(values), std::nullopt, TUpdateStatus::usUnmodified);
}

// A modified or deleted record must come with its original values, because RevertRecord reads them
// without checking.
TStoredRecord& TRecordTable::Restore(TRow values, std::optional<TRow> original,
                                     TUpdateStatus status) {
    auto record = std::make_unique<TStoredRecord>();
    // Relaxed order is enough: the ids only have to differ, and nothing else is published through
    // the counter.
    record->Id = NextRecordId.fetch_add(1, std::memory_order_relaxed);
    record->Values = std::move(values);
    record->Original = std::move(original);
    SetStatus(*record, status);
    if (status != TUpdateStatus::usUnmodified) {
        record->ChangeOrder = NextChangeOrder();
    }
    // The raw pointer stays valid while records_ grows or is reordered, because the vector moves
    // the owning pointers and not the records.
    byId_.emplace(record->Id, record.get());
    records_.push_back(std::move(record));
    Changed(true);
    return *records_.back();
}

Int64 TRecordTable::NextChangeOrder() {
    return nextChange_++;
}

TStoredRecord& TRecordTable::Insert(TRow values, bool logChanges, Int64 beforeId) {
    TStoredRecord& record =
        Restore(std::move(values), std::nullopt,
                logChanges ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified);
    if (beforeId != 0) {
        const auto before = std::find_if(records_.begin(), records_.end(),
                                         [beforeId](const auto& r) { return r->Id == beforeId; });
        if (before != records_.end()) {
            // Moves the new last record into place and shifts the rest by one: A B C N with B as
            // the target becomes A N B C. An unknown id leaves it at the end.
            std::rotate(before, records_.end() - 1, records_.end());
        }
    }
    return record;
}

void TRecordTable::Modify(TStoredRecord& record, TRow values, bool logChanges) {
    // Only the first logged change saves the originals and takes an order number; later ones
    // replace the values alone. An inserted record stays inserted, so it is still sent as a single
    // insert.
    if (logChanges && record.Status == TUpdateStatus::usUnmodified) {
        record.Original = record.Values;
        SetStatus(record, TUpdateStatus::usModified);
        record.ChangeOrder = NextChangeOrder();
    }
    record.Values = std::move(values);
    Changed(false);
}

void TRecordTable::Remove(TStoredRecord& record, bool logChanges) {
    if (!logChanges || record.Status == TUpdateStatus::usInserted) {
        // Never known to the server: nothing to tell it.
        Erase(record);
        return;
    }
    // A record already modified keeps its first originals and its place in the log, since the
    // server knows nothing of the values in between.
    if (record.Status == TUpdateStatus::usUnmodified) {
        record.Original = record.Values;
        record.ChangeOrder = NextChangeOrder();
    }
    SetStatus(record, TUpdateStatus::usDeleted);
    Changed(true);
}

void TRecordTable::Erase(const TStoredRecord& record) {
    // The count and the index go first, as both read the record, which is destroyed when its owner
    // leaves records_.
    ownChanges_ -= record.Status != TUpdateStatus::usUnmodified ? 1 : 0;
    byId_.erase(record.Id);
    std::erase_if(records_, [&record](const auto& r) { return r.get() == &record; });
    Changed(true);
}

bool TRecordTable::RecordHasChanges(const TStoredRecord& record) const {
    if (record.Status != TUpdateStatus::usUnmodified) {
        return true;
    }
    for (const TRecordTable* nested : NestedTables(record)) {
        if (nested->ChangeCount() > 0) {
            return true;
        }
    }
    return false;
}

int TRecordTable::ChangeCount() const {
    // Nested changes add to the master's own: a modified master with two inserted detail rows
    // counts 3.
    int count = ownChanges_;
    if (!nestedColumns_.empty()) {
        for (const auto& record : records_) {
            for (const TRecordTable* nested : NestedTables(*record)) {
                count += nested->ChangeCount();
            }
        }
    }
    return count;
}

bool TRecordTable::RevertRecord(TStoredRecord& record) {
    // Asked before anything is undone, because the steps below clear the very state it looks at.
    const bool changed = RecordHasChanges(record);
    switch (record.Status) {
    case TUpdateStatus::usInserted:
        // The record is gone after this, so the caller must not use its reference again.
        Erase(record);
        return true;
    case TUpdateStatus::usModified:
    case TUpdateStatus::usDeleted:
        record.Values = std::move(*record.Original);
        record.Original.reset();
        SetStatus(record, TUpdateStatus::usUnmodified);
        record.ChangeOrder = 0;
        break;
    case TUpdateStatus::usUnmodified:
        break;
    }
    // Runs after the original row is back, so it reaches the tables the record keeps. An
    // unmodified master comes here too, as only its details may have changed.
    for (TRecordTable* nested : NestedTables(record)) {
        nested->CancelUpdates();
    }
    Changed(true);
    return changed;
}

void TRecordTable::CancelUpdates() {
    // Walk a snapshot: reverting an inserted record erases it.
    std::vector<TStoredRecord*> records;
    for (const auto& record : records_) {
        records.push_back(record.get());
    }
    for (TStoredRecord* record : records) {
        RevertRecord(*record);
    }
    Changed(true);
}

void TRecordTable::MergeRecord(TStoredRecord& record) {
    if (record.Status == TUpdateStatus::usDeleted) {
        Erase(record);
        return;
    }
    record.Original.reset();
    SetStatus(record, TUpdateStatus::usUnmodified);
    record.ChangeOrder = 0;
    // The record stays where it is and as it is: views need no new layout.
    Changed(false);
}

void TRecordTable::MergeChangeLog() {
    // Deleted records go in a single pass, with the bookkeeping of Erase done by hand. It also
    // means MergeRecord below never meets a deleted one, which would erase from records_ while the
    // loop walks it.
    std::erase_if(records_, [this](const auto& r) {
        if (r->Status != TUpdateStatus::usDeleted) {
            return false;
        }
        --ownChanges_;
        byId_.erase(r->Id);
        return true;
    });
    for (const auto& record : records_) {
        MergeRecord(*record);
        for (TRecordTable* nested : NestedTables(*record)) {
            nested->MergeChangeLog();
        }
    }
    Changed(true);
}

} // namespace platform
