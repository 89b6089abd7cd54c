#include "appserver/Providers.h"

#include "appserver/ConditionRunner.h"
#include "appserver/SqlText.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kovi::appserver {

using platform::EUpdateError;
using platform::FieldValue;
using platform::TColumnDef;
using platform::TFieldType;
using platform::TRow;
using platform::TTableSchema;

namespace {

// The field type and size of a result column from its declared type.
TColumnDef ColumnOf(const Statement& statement, int column) {
    TColumnDef def;
    def.Name = statement.ColumnName(column);
    const String type = platform::UpperCase(statement.DeclaredType(column));
    const std::size_t size = DeclaredSize(type);
    if (type.find("INT") != String::npos) {
        def.DataType = TFieldType::ftInteger;
    } else if (type.find("REAL") != String::npos || type.find("FLOA") != String::npos ||
               type.find("DOUB") != String::npos) {
        def.DataType = TFieldType::ftFloat;
    } else if (size > 0) {
        def.DataType = TFieldType::ftString;
        def.Size = static_cast<int>(size);
    } else if (type.find("TEXT") != String::npos || type.find("CLOB") != String::npos) {
        def.DataType = TFieldType::ftMemo;
    } else {
        // An expression: served as text.
        def.DataType = TFieldType::ftString;
        def.Size = 255;
    }
    return def;
}

FieldValue ToFieldValue(const SqlValue& value, TFieldType type) {
    if (IsNull(value))
        return std::monostate{};
    switch (type) {
    case TFieldType::ftInteger:
        if (const auto* real = std::get_if<double>(&value))
            return static_cast<Int64>(*real);
        return ValueInt(value);
    case TFieldType::ftFloat:
        if (const auto* number = std::get_if<Int64>(&value))
            return static_cast<double>(*number);
        if (const auto* real = std::get_if<double>(&value))
            return *real;
        return ValueText(value).empty() ? FieldValue(std::monostate{})
                                        : FieldValue(platform::StrToFloat(ValueText(value)));
    default:
        return ValueText(value);
    }
}

bool SameValue(const FieldValue& a, const FieldValue& b) {
    if (platform::IsNullValue(a) || platform::IsNullValue(b))
        return platform::IsNullValue(a) == platform::IsNullValue(b);
    return platform::CompareValues(a, b) == 0;
}

String KeyText(const ProviderLevel& level, const TRow& row) {
    String text;
    for (const String& key : level.Keys) {
        const int index = ColumnIndex(level, key);
        text += (text.empty() ? "" : "||") +
                platform::ValueToText(row[static_cast<std::size_t>(index)]);
    }
    return text;
}

} // namespace

SqlValue ToSqlValue(const FieldValue& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        return Int64{*flag ? 1 : 0};
    if (const auto* number = std::get_if<Int64>(&value))
        return *number;
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* text = std::get_if<String>(&value))
        return *text;
    return std::monostate{};
}

TRow ToRow(const SqlRow& values, const TTableSchema& schema) {
    TRow row;
    row.reserve(schema.Columns.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        row.push_back(ToFieldValue(values[i], schema.Columns[i].DataType));
    return row;
}

// The level's columns as the select text delivers them, and which of them are the table's.
ProviderLevel DescribeLevel(Database& db, const String& table, const String& keys,
                            const String& select, const char* prefix) {
    if (!IsIdentifier(table))
        throw platform::EDatabaseError(String("the program defines no table ") + prefix + "TABLE");
    ProviderLevel level;
    level.Table = table;
    level.Keys = KeyColumns(keys, String("the program's ") + prefix + "KEY");
    if (level.Keys.empty())
        throw platform::EDatabaseError(String("the program defines no key fields ") + prefix +
                                       "KEY");
    level.Select = select.find_first_not_of(' ') == String::npos
                       ? "SELECT * FROM " + QuoteIdentifier(table)
                       : select;
    Statement shape = PrepareClientQuery(db, {level.Select, "", "", "0", {}, 0});
    level.Schema = std::make_shared<TTableSchema>();
    for (int i = 0; i < shape.ColumnCount(); ++i) {
        level.Schema->Columns.push_back(ColumnOf(shape, i));
        level.WritableColumn.push_back(SameText(shape.OriginTable(i), table) ? shape.OriginColumn(i)
                                                                             : String());
    }
    for (const String& key : level.Keys) {
        if (std::find_if(level.WritableColumn.begin(), level.WritableColumn.end(),
                         [&](const String& c) { return SameText(c, key); }) ==
            level.WritableColumn.end())
            throw platform::EDatabaseError("the key field \"" + key + "\" is not a column of " +
                                           table + " in the program's select");
    }
    return level;
}

int ColumnIndex(const ProviderLevel& level, const String& column) {
    for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
        if (SameText(level.WritableColumn[i], column))
            return static_cast<int>(i);
    }
    return -1;
}

RequestTexts ReadDataRequest(const platform::TDataRequest& request) {
    if (request.IsEmpty() || request.IsNull())
        return {};
    if (!request.IsArray())
        return {platform::VarToStr(request), {}};
    if (request.DimCount() != 1 || request.IsByteArray())
        throw platform::EDatabaseError("a data request is [condition, order]");
    const platform::VarArrayBound bound = request.Bound(1);
    const auto text = [&](int offset) {
        const int index = bound.LowBound + offset;
        if (index > bound.HighBound)
            return String();
        const platform::Variant& item = request[index];
        if (item.IsArray())
            throw platform::EDatabaseError("a data request is [condition, order]");
        return platform::VarToStr(item);
    };
    return {text(0), text(1)};
}

// --- TDocumentSource ---

TDocumentSource::TDocumentSource(KoviServerSession& session) : session_(session) {
}

TDocumentSource::~TDocumentSource() = default;

void TDocumentSource::Prepare() {
    if (preparedFor_ == session_.Login().ProgramID)
        return;
    preparedFor_.reset();
    body_.reset();
    links_.clear();
    Database& db = session_.Connection();
    head_ = DescribeLevel(db, session_.Definition("M11_TABLE"), session_.Definition("M11_KEY"),
                          session_.Definition("M11_SELECT"), "M11_");
    schema_ = std::make_shared<TTableSchema>(*head_.Schema);
    if (!session_.Definition("D11_TABLE").empty()) {
        body_ = DescribeLevel(db, session_.Definition("D11_TABLE"), session_.Definition("D11_KEY"),
                              session_.Definition("D11_SELECT"), "D11_");
        // The body's first keys are the head's keys, in order.
        if (body_->Keys.size() < head_.Keys.size())
            throw platform::EDatabaseError("D11_KEY must begin with the head's key fields");
        for (std::size_t i = 0; i < head_.Keys.size(); ++i)
            links_.emplace_back(ColumnIndex(head_, head_.Keys[i]),
                                ColumnIndex(*body_, body_->Keys[i]));
        TColumnDef nested;
        nested.Name = BodyFieldName;
        nested.DataType = TFieldType::ftDataSet;
        nested.Nested = body_->Schema;
        schema_->Columns.push_back(nested);
    }
    preparedFor_ = session_.Login().ProgramID;
}

std::shared_ptr<const TTableSchema> TDocumentSource::Schema() {
    Prepare();
    return schema_;
}

void TDocumentSource::Open(const platform::TDataRequest& request) {
    Prepare();
    bodyRows_.reset();
    rows_ = {};
    next_ = 0;
    if (!session_.LoggedIn())
        return;
    const RequestTexts texts = ReadDataRequest(request);
    rows_ = session_.QueryHead(texts.Where, texts.OrderBy);
    if (!body_)
        return;
    String link;
    std::vector<SqlValue> placeholders;
    String bodyOrder;
    for (std::size_t i = 0; i < body_->Keys.size(); ++i) {
        const String column = QuoteIdentifier(body_->Table) + "." + QuoteIdentifier(body_->Keys[i]);
        if (i < links_.size()) {
            link += (link.empty() ? "" : " AND ") + column + " = ?" + std::to_string(i + 1);
            placeholders.emplace_back(std::monostate{});
        }
        bodyOrder += (bodyOrder.empty() ? "" : ", ") + column;
    }
    bodyRows_.emplace(PrepareClientQuery(session_.Connection(),
                                         {body_->Select, "", bodyOrder, link, placeholders, 0}));
}

void TDocumentSource::ReadBody(TRow& row) {
    Statement& body = *bodyRows_;
    body.Reset();
    for (std::size_t i = 0; i < links_.size(); ++i)
        body.Bind(static_cast<int>(i) + 1,
                  ToSqlValue(row[static_cast<std::size_t>(links_[i].first)]));
    auto lines = std::make_shared<platform::TRecordTable>(body_->Schema);
    while (body.Step())
        lines->AddFetched(ToRow(body.CurrentRow(), *body_->Schema));
    row.push_back(std::move(lines));
}

bool TDocumentSource::Next(TRow& row) {
    if (next_ >= rows_.Rows.size())
        return false;
    row = ToRow(rows_.Rows[next_++], *head_.Schema);
    if (body_)
        ReadBody(row);
    return true;
}

void TDocumentSource::StartTransaction() {
    transaction_ = std::make_unique<Transaction>(session_.Connection());
}

void TDocumentSource::Commit() {
    if (transaction_)
        transaction_->Commit();
    transaction_.reset();
}

void TDocumentSource::Rollback() {
    transaction_.reset();
}

void TDocumentSource::CheckRight(const platform::TApplyChange& change) const {
    using platform::TUpdateKind;
    using platform::TUpdateStatus;
    FunctionRight right = FunctionRight::Edit;
    // The head decides whose document it is: its values as they were read.
    const platform::TDeltaRow& head =
        change.Masters.empty() ? *change.Row : *change.Masters.front();
    if (change.Masters.empty()) {
        right = change.Kind == TUpdateKind::ukInsert   ? FunctionRight::Add
                : change.Kind == TUpdateKind::ukDelete ? FunctionRight::Delete
                                                       : FunctionRight::Edit;
    } else if (head.Status == TUpdateStatus::usInserted) {
        right = FunctionRight::Add;
    }
    const TRow& read = head.Original.empty() ? head.Values : head.Original;
    const auto text = [&](const char* column) {
        const int index = ColumnIndex(head_, column);
        return index < 0 ? String() : platform::ValueToText(read[static_cast<std::size_t>(index)]);
    };
    const RecordOwner owner{text("CREATOR"), text("USR_GROUP")};
    if (!session_.HasFunctionRight(right, &owner)) {
        const char* what = right == FunctionRight::Add      ? "新增"
                           : right == FunctionRight::Delete ? "删除"
                                                            : "修改";
        throw EUpdateError(String("没有") + what + "的权限");
    }
}

void TDocumentSource::Apply(const platform::TApplyChange& change) {
    using platform::TUpdateKind;
    Prepare();
    if (!session_.LoggedIn())
        throw EUpdateError("no login has been accepted on this connection");
    if (change.Masters.size() > (body_ ? 1u : 0u))
        throw EUpdateError("the program has no such detail level");
    const bool isBody = !change.Masters.empty();
    const ProviderLevel& level = isBody ? *body_ : head_;
    CheckRight(change);

    const platform::TDeltaRow& row = *change.Row;
    // A body row belongs to its head: its link columns are the head's current key values.
    std::vector<std::pair<int, FieldValue>> linked;
    if (isBody) {
        for (const auto& [headColumn, bodyColumn] : links_)
            linked.emplace_back(
                bodyColumn, change.Masters.front()->Values[static_cast<std::size_t>(headColumn)]);
    }
    const auto originalOf = [&](std::size_t i) -> const FieldValue& {
        for (const auto& [column, value] : linked) {
            if (static_cast<std::size_t>(column) == i)
                return value;
        }
        return row.Original[i];
    };

    String sql;
    std::vector<SqlValue> values;
    const auto parameter = [&](const FieldValue& value) {
        values.push_back(ToSqlValue(value));
        return "?" + std::to_string(values.size());
    };
    // The row must still hold every value it was read with.
    const auto unchangedCondition = [&] {
        String condition;
        for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
            if (level.WritableColumn[i].empty())
                continue;
            condition += (condition.empty() ? "" : " AND ") +
                         QuoteIdentifier(level.WritableColumn[i]) + " IS " +
                         parameter(originalOf(i));
        }
        return condition;
    };

    try {
        if (change.Kind == TUpdateKind::ukInsert) {
            for (const auto& [column, value] : linked) {
                if (!SameValue(row.Values[static_cast<std::size_t>(column)], value))
                    throw EUpdateError("单身的键值与单头不符", level.Table);
            }
            String columns;
            String markers;
            for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
                if (level.WritableColumn[i].empty() || platform::IsNullValue(row.Values[i]))
                    continue;
                columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(level.WritableColumn[i]);
                markers += (markers.empty() ? "" : ", ") + parameter(row.Values[i]);
            }
            sql = "INSERT INTO " + QuoteIdentifier(level.Table) + " (" + columns + ") VALUES (" +
                  markers + ")";
            session_.Connection().ExecuteCached(sql, values);
            return;
        }
        if (change.Kind == TUpdateKind::ukModify) {
            String assignments;
            for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
                if (level.WritableColumn[i].empty() || SameValue(row.Values[i], row.Original[i]))
                    continue;
                assignments += (assignments.empty() ? "" : ", ") +
                               QuoteIdentifier(level.WritableColumn[i]) + " = " +
                               parameter(row.Values[i]);
            }
            if (assignments.empty())
                return;
            sql = "UPDATE " + QuoteIdentifier(level.Table) + " SET " + assignments + " WHERE " +
                  unchangedCondition();
        } else {
            sql = "DELETE FROM " + QuoteIdentifier(level.Table) + " WHERE " + unchangedCondition();
        }
        if (session_.Connection().ExecuteCached(sql, values) == 0)
            throw EUpdateError("记录已被其他用户修改或删除，请重新查询后再保存",
                               level.Table + ": " + KeyText(level, row.Original));
    } catch (const EUpdateError&) {
        throw;
    } catch (const platform::EDatabaseError& e) {
        throw EUpdateError(e.Message, level.Table);
    }
}

// --- TSchemeSource ---

std::shared_ptr<const TTableSchema> TSchemeSource::Schema() {
    if (!schema_) {
        schema_ = std::make_shared<TTableSchema>();
        const auto add = [this](const char* name, TFieldType type, int size) {
            TColumnDef column;
            column.Name = name;
            column.DataType = type;
            column.Size = size;
            schema_->Columns.push_back(column);
        };
        add("NCONDITION", TFieldType::ftString, 20);
        add("CREATOR", TFieldType::ftString, 10);
        add("PROGRAMME", TFieldType::ftString, 20);
        add("VCONDITION", TFieldType::ftMemo, 0);
        add("ActivePage", TFieldType::ftInteger, 0);
        add("CREATE_DATE", TFieldType::ftString, 17);
    }
    return schema_;
}

void TSchemeSource::Open(const platform::TDataRequest&) {
    rows_ = session_.LoggedIn() ? session_.SavedSchemes() : SqlRows{};
    next_ = 0;
}

bool TSchemeSource::Next(TRow& row) {
    if (next_ >= rows_.Rows.size())
        return false;
    row = ToRow(rows_.Rows[next_++], *Schema());
    return true;
}

void TSchemeSource::Apply(const platform::TApplyChange&) {
    throw EUpdateError("查询方案只能由InsertConTable、DeleteConTable和ChangeConName修改");
}

} // namespace kovi::appserver
