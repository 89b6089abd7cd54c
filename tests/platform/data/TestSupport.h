// Small fixtures for the data set tests: tables made in memory and a provider over them.
#pragma once

#include "platform/data/AppServer.h"
#include "platform/data/ClientDataSet.h"

#include <functional>
#include <gtest/gtest.h>

namespace platform::testing {

// Appends one record with the values in field order and posts it.
inline void AppendRow(TDataSet& ds, const std::vector<FieldValue>& values) {
    ds.Append();
    for (size_t i = 0; i < values.size(); ++i) {
        ds.Fields()[static_cast<int>(i)]->SetStoredValue(values[i]);
    }
    ds.Post();
}

// Locate's key values: the one value, or an array of them.
inline Variant KeyValues(const std::vector<FieldValue>& values) {
    if (values.size() == 1) {
        return FieldValueToVariant(values[0], TFieldType::ftVariant);
    }
    std::vector<Variant> items;
    for (const FieldValue& value : values) {
        items.push_back(FieldValueToVariant(value, TFieldType::ftVariant));
    }
    return VarArrayOf(std::move(items));
}

// A client data set of people: ID integer, NAME string(20), CITY string(10), AMOUNT float.
inline void CreatePeople(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
    ds.FieldDefs().Add("CITY", TFieldType::ftString, 10);
    ds.FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    ds.CreateDataSet();
    AppendRow(ds, {Int64{1}, String("Li"), String("Beijing"), 10.5});
    AppendRow(ds, {Int64{2}, String("Wang"), String("Shanghai"), 20.0});
    AppendRow(ds, {Int64{3}, String("Zhang"), String("Beijing"), 5.25});
    AppendRow(ds, {Int64{4}, String("liu"), String("Xian"), FieldValue{}});
    ds.MergeChangeLog();
    ds.First();
}

// The values of one field over all records, in the data set's order (the cursor is kept).
inline std::vector<String> Column(TDataSet& ds, const String& field) {
    std::vector<String> values;
    const TBookmark mark = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        values.push_back(ds.FieldByName(field)->AsString());
    }
    if (mark) {
        ds.GotoBookmark(mark);
    }
    ds.EnableControls();
    return values;
}

// Rows served by a provider and the changes it was asked to store.
class MemorySource : public TProviderSource {
public:
    explicit MemorySource(std::shared_ptr<TTableSchema> schema) : schema_(std::move(schema)) {}

    std::shared_ptr<const TTableSchema> Schema() override { return schema_; }
    void Open(const TDataRequest& request) override {
        LastRequest = request;
        next_ = 0;
        ++Opens;
    }
    bool Next(TRow& row) override {
        if (next_ >= Rows.size()) {
            return false;
        }
        row = Rows[next_++];
        return true;
    }
    void StartTransaction() override { Pending.clear(); }
    void Commit() override {
        Stored.insert(Stored.end(), Pending.begin(), Pending.end());
        Pending.clear();
    }
    void Rollback() override {
        Pending.clear();
        ++Rollbacks;
    }
    void Apply(const TApplyChange& change) override {
        if (Refuse) {
            Refuse(change);
        }
        Pending.push_back(Describe(change));
    }
    // The served row of a refused head change, found by its first column.
    std::optional<TRow> CurrentRow(const TApplyChange& change) override {
        if (!change.Masters.empty()) {
            return {};
        }
        for (const TRow& row : Rows) {
            if (ValueToText(row[0]) == ValueToText(change.Row->Original[0])) {
                return row;
            }
        }
        return {};
    }

    // "I:key" / "M:key" / "D:key", with the master keys before it for nested rows.
    static String Describe(const TApplyChange& change) {
        // Heads are known by their first column, nested rows by their second (the line).
        auto key = [](const TDeltaRow& row, size_t column) {
            const TRow& values = row.Status == TUpdateStatus::usDeleted ? row.Original : row.Values;
            return ValueToText(values[column]);
        };
        String text;
        for (const TDeltaRow* master : change.Masters) {
            text += key(*master, 0) + "/";
        }
        const char kind = change.Kind == TUpdateKind::ukInsert   ? 'I'
                          : change.Kind == TUpdateKind::ukDelete ? 'D'
                                                                 : 'M';
        return String(1, kind) + ":" + text + key(*change.Row, change.Masters.empty() ? 0 : 1);
    }

    std::vector<TRow> Rows;
    std::vector<String> Pending;
    std::vector<String> Stored;
    std::function<void(const TApplyChange&)> Refuse;
    TDataRequest LastRequest;
    int Opens = 0;
    int Rollbacks = 0;

private:
    std::shared_ptr<TTableSchema> schema_;
    size_t next_ = 0;
};

// A head with nested body rows: TE001 key, TE002 text, FLAG, qryBody (TF001 key, TF002 line,
// TF003 text, FLAG).
inline std::shared_ptr<TTableSchema> HeadBodySchema() {
    auto body = std::make_shared<TTableSchema>();
    body->Columns = {{"TF001", TFieldType::ftString, 10, false, nullptr},
                     {"TF002", TFieldType::ftInteger, 0, false, nullptr},
                     {"TF003", TFieldType::ftString, 20, false, nullptr},
                     {"FLAG", TFieldType::ftInteger, 0, false, nullptr}};
    auto head = std::make_shared<TTableSchema>();
    head->Columns = {{"TE001", TFieldType::ftString, 10, true, nullptr},
                     {"TE002", TFieldType::ftString, 20, false, nullptr},
                     {"FLAG", TFieldType::ftInteger, 0, false, nullptr},
                     {"qryBody", TFieldType::ftDataSet, 0, false, body}};
    return head;
}

// A head row with body rows given as (line, text) pairs.
inline TRow HeadRow(const String& key, const String& text,
                    const std::vector<std::pair<int, String>>& lines,
                    const std::shared_ptr<TTableSchema>& schema) {
    auto body = std::make_shared<TRecordTable>(schema->Columns[3].Nested);
    for (const auto& [line, lineText] : lines) {
        body->AddFetched({key, Int64{line}, lineText, Int64{1}});
    }
    return {key, text, Int64{1}, body};
}

} // namespace platform::testing
