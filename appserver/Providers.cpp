/*
 * Reads the tables a program defines into rows or packets and writes the clients' changes back. A
 * level describes one table with its keys, select and columns, and the reading, the rights check
 * and the change statements all work from it. A document has a head level and perhaps a body
 * level, whose lines are nested in their head's row. Open runs the head query and prepares the
 * body query, then Next or WriteNext delivers one head at a time until it returns false. Changes
 * run through StartTransaction, Apply for each change, and Commit or Rollback. Saved schemes are
 * served by a simpler source that refuses changes.
 */
#include "appserver/Providers.h"

#include "appserver/ConditionRunner.h"
#include "appserver/SqlText.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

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
    // The order of these tests decides the type. INT is found anywhere in the name and comes
    // first, so BIGINT and INT(8) are integers whatever their size.
    if (type.find("INT") != String::npos) {
        def.DataType = TFieldType::ftInteger;
    } else if (type.find("REAL") != String::npos || type.find("FLOA") != String::npos ||
               type.find("DOUB") != String::npos) {
        def.DataType = TFieldType::ftFloat;
    } else if (size > 0) {
        // A declared length is tested before TEXT and CLOB, so a text type with a length becomes a
        // string field of that length and not a memo.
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

// SQLite may hold a value of another type than the column declares, so the value is converted to
// the field type that the client was told. Null stays null for each type.
FieldValue ToFieldValue(const SqlValue& value, TFieldType type) {
    if (IsNull(value))
        return std::monostate{};
    switch (type) {
    case TFieldType::ftInteger:
        // The fraction is cut off, not rounded: 2.9 becomes 2.
        if (const auto* real = std::get_if<double>(&value))
            return static_cast<Int64>(*real);
        return ValueInt(value);
    case TFieldType::ftFloat:
        if (const auto* number = std::get_if<Int64>(&value))
            return static_cast<double>(*number);
        if (const auto* real = std::get_if<double>(&value))
            return *real;
        // An empty text in a float column counts as null, as there is no number in it to convert.
        return ValueText(value).empty() ? FieldValue(std::monostate{})
                                        : FieldValue(platform::StrToFloat(ValueText(value)));
    default:
        return ValueText(value);
    }
}

// A stored value as the column's field type delivers it, straight into the packet.
void WriteValue(platform::TRowsPacketWriter& packet, const SqlValue& value, TFieldType type) {
    // A text for a column that is not numeric skips the detour through a FieldValue, which would
    // copy it and lead to the same packet text.
    if (const auto* text = std::get_if<String>(&value);
        text && type != TFieldType::ftInteger && type != TFieldType::ftFloat) {
        packet.Text(*text);
        return;
    }
    // From here the converted value picks the packet call, not the column type, so a null in a
    // numeric column is written as null and not as 0.
    const FieldValue field = ToFieldValue(value, type);
    if (const auto* number = std::get_if<Int64>(&field))
        packet.Integer(*number);
    else if (const auto* real = std::get_if<double>(&field))
        packet.Float(*real);
    else if (const auto* text = std::get_if<String>(&field))
        packet.Text(*text);
    else
        packet.Null();
}

bool SameValue(const FieldValue& a, const FieldValue& b) {
    // Most values of a changed row are the very values it was read with.
    if (a == b)
        return true;
    // A null equals only another null, so a change from null to a real value counts as a change.
    // CompareValues is left with two real values, which may be equal though they are held as
    // different types.
    if (platform::IsNullValue(a) || platform::IsNullValue(b))
        return platform::IsNullValue(a) == platform::IsNullValue(b);
    return platform::CompareValues(a, b) == 0;
}

// A row's values as they stand: a deleted row has only those it was read with.
const TRow& CurrentValues(const platform::TDeltaRow& row) {
    return row.Status == platform::TUpdateStatus::usDeleted ? row.Original : row.Values;
}

// The text of the reconcile error for a row that no longer holds what it was read with.
constexpr const char* ChangedMeanwhile = "记录已被其他用户修改或删除，请重新查询后再保存";

// Joins the key values for error texts and for the table of known owners: the keys A and 12 give
// A||12. Each key must be a column of the level, which DescribeLevel has checked, so the index is
// used without a test.
String KeyText(const ProviderLevel& level, const TRow& row) {
    String text;
    for (const String& key : level.Keys) {
        const int index = ColumnIndex(level, key);
        text += (text.empty() ? "" : "||") +
                platform::ValueToText(row[static_cast<std::size_t>(index)]);
    }
    return text;
}

bool Contains(const std::vector<std::size_t>& columns, std::size_t column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// Whether a change of these columns advances FLAG itself.
bool AdvancesFlag(const ProviderLevel& level, const std::vector<std::size_t>& changed) {
    // FlagColumn is -1 when the level has no FLAG. That must be tested before the cast, which
    // would turn -1 into a huge column number.
    return level.FlagColumn >= 0 && Contains(changed, static_cast<std::size_t>(level.FlagColumn));
}

// The columns a change or deletion must find as the row was read (the rule in Providers.h): for
// a change that advances FLAG the key, then the changed columns; else every column but FLAG.
std::vector<std::size_t> ComparedColumns(const ProviderLevel& level,
                                         const std::vector<std::size_t>& changed) {
    std::vector<std::size_t> compared;
    // With key columns 0 and 1, FLAG at 5 and changes in 3 and 5, the result is 0, 1, 3, 5. The
    // old FLAG is among them, so the row is missed if another save has moved FLAG since.
    if (AdvancesFlag(level, changed)) {
        compared = level.KeyColumns;
        for (const std::size_t column : changed) {
            // A changed column may be a key too and must not be listed twice.
            if (!Contains(compared, column))
                compared.push_back(column);
        }
        return compared;
    }
    for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
        // Columns that do not come from the table have no name to compare by. With four columns,
        // column 1 an expression and FLAG at 2, the result is 0 and 3.
        if (!level.WritableColumn[i].empty() && static_cast<int>(i) != level.FlagColumn)
            compared.push_back(i);
    }
    return compared;
}

} // namespace

// Booleans become 1 or 0, because SQLite has no boolean type. Whatever is not a plain value, such
// as a nested table, ends up as null.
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

// Values and columns are paired by position. There may be fewer values than columns but not more,
// because the column is looked up without a check.
TRow ToRow(const SqlRow& values, const TTableSchema& schema) {
    TRow row;
    row.reserve(schema.Columns.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        row.push_back(ToFieldValue(values[i], schema.Columns[i].DataType));
    return row;
}

// The defaults of a table's columns by upper-case name; only plain literals (a number or a
// quoted text), which a change text may carry as they stand.
std::map<String, String> ColumnDefaults(Database& db, const String& table) {
    const auto isLiteral = [](const String& text) {
        if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
            const String inner = text.substr(1, text.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                // A quote inside the text must be doubled; the increment steps over the second
                // one. So 'it''s' passes, while 'a' || 'b', which also starts and ends with a
                // quote, fails at the quote after a.
                if (inner[i] == '\'' && (i + 1 == inner.size() || inner[++i] != '\''))
                    return false;
            }
            return true;
        }
        // Defaults such as CURRENT_TIMESTAMP contain other characters and are dropped, so their
        // columns count as having no default.
        return !text.empty() && text.find_first_not_of("0123456789.-") == String::npos;
    };
    std::map<String, String> defaults;
    // The pragma itself rather than its table-valued form, which prepares it once more inside a
    // select; the name is an identifier (DescribeLevel checks it), quoted.
    // Its columns: cid, name, type, notnull, dflt_value, pk; only two of them are read.
    Statement columns(db, "PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    while (columns.Step()) {
        const String text = ValueText(columns.Column(4));
        if (isLiteral(text))
            defaults.emplace(platform::UpperCase(ValueText(columns.Column(1))), text);
    }
    return defaults;
}

// The level's columns as the select text delivers them, and which of them are the table's.
ProviderLevel DescribeLevel(Database& db, const String& table, const String& keys,
                            const String& select, const char* prefix) {
    // The name becomes part of SQL texts, so it is checked before any of them is built.
    if (!IsIdentifier(table))
        throw platform::EDatabaseError(String("the program defines no table ") + prefix + "TABLE");
    ProviderLevel level;
    level.Table = table;
    level.Keys = KeyColumns(keys, String("the program's ") + prefix + "KEY");
    if (level.Keys.empty())
        throw platform::EDatabaseError(String("the program defines no key fields ") + prefix +
                                       "KEY");
    // An empty or blank select stands for the whole table.
    level.Select = select.find_first_not_of(' ') == String::npos
                       ? "SELECT * FROM " + QuoteIdentifier(table)
                       : select;
    // The document and its colours describe the same levels, and every opening of the colours
    // again: the connection keeps the description while the schema stays.
    const String learnedAs = "level\n" + table + "\n" + keys + "\n" + level.Select;
    // Returns a copy, but its Schema pointer is shared with the kept description, so a caller must
    // not alter that schema in place.
    if (const ProviderLevel* learned = db.Learned<ProviderLevel>(learnedAs))
        return *learned;
    // The select is prepared only for the names, types and origins of its columns; it is never
    // stepped.
    const Statement shape = PrepareProgramSelect(db, level.Select);
    const std::map<String, String> defaults = ColumnDefaults(db, table);
    level.Schema = std::make_shared<TTableSchema>();
    for (int i = 0; i < shape.ColumnCount(); ++i) {
        level.Schema->Columns.push_back(ColumnOf(shape, i));
        // Holds the table's own column name, or an empty text for an expression or a column of a
        // joined table. Such columns are delivered but neither written nor compared. For T.X AS Y
        // the field is named Y and the writable column is X.
        level.WritableColumn.push_back(SameText(shape.OriginTable(i), table) ? shape.OriginColumn(i)
                                                                             : String());
        const auto found = defaults.find(platform::UpperCase(level.WritableColumn.back()));
        level.ColumnDefault.push_back(found != defaults.end() ? found->second : String());
    }
    for (const String& key : level.Keys) {
        // This has to follow the loop above, as ColumnIndex searches the list filled there. A key
        // missing from the select is an error, because a changed row could not be found again
        // without it.
        const int column = ColumnIndex(level, key);
        if (column < 0)
            throw platform::EDatabaseError("the key field \"" + key + "\" is not a column of " +
                                           table + " in the program's select");
        level.KeyColumns.push_back(static_cast<std::size_t>(column));
    }
    level.FlagColumn = ColumnIndex(level, "FLAG");
    // Kept only after the checks have passed, so a faulty definition throws each time it is used.
    db.Learn(learnedAs, level);
    return level;
}

// Searches by the table's column name, ignoring the name the field has in the result. The first
// match counts; -1 means none and must be ruled out before the result is used as an index.
int ColumnIndex(const ProviderLevel& level, const String& column) {
    for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
        if (SameText(level.WritableColumn[i], column))
            return static_cast<int>(i);
    }
    return -1;
}

// --- TDocumentSource ---

TDocumentSource::TDocumentSource(KoviServerSession& session) : session_(session) {
}

TDocumentSource::~TDocumentSource() = default;

void TDocumentSource::Prepare() {
    // The work is done once for each program and repeated when the login names another one.
    if (preparedFor_ == session_.Login().ProgramID)
        return;
    // Cleared first and set again as the last step, so a definition that throws halfway leaves the
    // source unprepared and the next call starts afresh. The change texts must go too, as their
    // keys are column numbers of the old levels.
    preparedFor_.reset();
    body_.reset();
    links_.clear();
    changes_.clear();
    Database& db = session_.Connection();
    head_ = DescribeLevel(db, session_.Definition("M11_TABLE"), session_.Definition("M11_KEY"),
                          session_.Definition("M11_SELECT"), "M11_");
    // A copy, because head_.Schema is shared with the description the connection keeps. The nested
    // column added below must not appear there, nor in the schema by which plain head rows are
    // converted.
    schema_ = std::make_shared<TTableSchema>(*head_.Schema);
    if (!session_.Definition("D11_TABLE").empty()) {
        body_ = DescribeLevel(db, session_.Definition("D11_TABLE"), session_.Definition("D11_KEY"),
                              session_.Definition("D11_SELECT"), "D11_");
        // The body's first keys are the head's keys, in order.
        if (body_->Keys.size() < head_.Keys.size())
            throw platform::EDatabaseError("D11_KEY must begin with the head's key fields");
        // Keys are paired by position. With head keys K1, K2 and body keys K1, K2, LINE, the first
        // two pairs link a line to its head and LINE tells the lines of one head apart.
        for (std::size_t i = 0; i < head_.Keys.size(); ++i)
            links_.emplace_back(ColumnIndex(head_, head_.Keys[i]),
                                ColumnIndex(*body_, body_->Keys[i]));
        TColumnDef nested;
        nested.Name = BodyFieldName;
        nested.DataType = TFieldType::ftDataSet;
        nested.Nested = body_->Schema;
        // The nested column comes last, so a row is the head's own values followed by its body.
        // ReadBody and CurrentRow append in the same place.
        schema_->Columns.push_back(nested);
    }
    // Both columns must exist in the table itself; whether the select delivers them does not
    // matter here.
    headHasOwner_ = db.HasColumn(head_.Table, "CREATOR") && db.HasColumn(head_.Table, "USR_GROUP");
    preparedFor_ = session_.Login().ProgramID;
}

std::shared_ptr<const TTableSchema> TDocumentSource::Schema() {
    Prepare();
    return schema_;
}

void TDocumentSource::Open(const platform::TDataRequest& request) {
    Prepare();
    // The results of the last opening go first, so neither an opening that fails nor one without a
    // login can deliver old rows.
    bodyRows_.reset();
    rows_ = {};
    next_ = 0;
    // Without a login the result is empty and no error is raised; the schema can still be asked
    // for.
    if (!session_.LoggedIn())
        return;
    rows_ = session_.QueryHead(request.Where, request.OrderBy);
    if (!body_)
        return;
    String link;
    std::vector<SqlValue> placeholders;
    String bodyOrder;
    for (std::size_t i = 0; i < body_->Keys.size(); ++i) {
        const String column = QuoteIdentifier(body_->Table) + "." + QuoteIdentifier(body_->Keys[i]);
        if (i < links_.size()) {
            link += (link.empty() ? "" : " AND ") + column + " = ?" + std::to_string(i + 1);
            // Only holds the place of the marker. The real key values are bound for each head when
            // its lines are read, so one prepared statement serves all heads.
            placeholders.emplace_back(std::monostate{});
        }
        // All body keys take part in the order, not just the linked ones, so the lines of a head
        // come in key order.
        bodyOrder += (bodyOrder.empty() ? "" : ", ") + column;
    }
    bodyRows_.emplace(PrepareClientQuery(session_.Connection(),
                                         {body_->Select, "", bodyOrder, link, placeholders, 0}));
}

void TDocumentSource::ReadBody(TRow& row) {
    Statement& body = *bodyRows_;
    // SQLite takes no new values while a statement is still running, so the reset must come before
    // the binds.
    body.Reset();
    for (std::size_t i = 0; i < links_.size(); ++i)
        body.Bind(static_cast<int>(i) + 1,
                  ToSqlValue(row[static_cast<std::size_t>(links_[i].first)]));
    auto lines = std::make_shared<platform::TRecordTable>(body_->Schema);
    while (body.Step())
        lines->AddFetched(ToRow(body.CurrentRow(), *body_->Schema));
    // Appended even when there are no lines, so the row always has a value for the nested column.
    // The links above count on the head's values being in the row already.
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

// Does the work of Next without building a row. Both move the same position, so a row delivered by
// one is not delivered by the other.
bool TDocumentSource::WriteNext(platform::TRowsPacketWriter& packet) {
    if (next_ >= rows_.Rows.size())
        return false;
    const SqlRow& head = rows_.Rows[next_++];
    packet.BeginRow();
    for (std::size_t i = 0; i < head.size(); ++i)
        WriteValue(packet, head[i], head_.Schema->Columns[i].DataType);
    if (!body_)
        return true;
    Statement& body = *bodyRows_;
    body.Reset();
    for (std::size_t i = 0; i < links_.size(); ++i) {
        const std::size_t column = static_cast<std::size_t>(links_[i].first);
        // The key passes through its field type first, so the value bound is the one ReadBody
        // would bind: a real 5.0 in an integer column is bound as 5.
        body.Bind(static_cast<int>(i) + 1,
                  ToSqlValue(ToFieldValue(head[column], head_.Schema->Columns[column].DataType)));
    }
    const std::vector<TColumnDef>& columns = body_->Schema->Columns;
    packet.BeginNested();
    while (body.Step()) {
        packet.BeginRow();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const TFieldType type = columns[i].DataType;
            // Texts of text columns go from SQLite's buffer to the packet without a copy.
            if (type != TFieldType::ftInteger && type != TFieldType::ftFloat) {
                // If there is no text view of the value, it takes the general way through
                // WriteValue below.
                if (const auto text = body.ColumnTextView(static_cast<int>(i))) {
                    packet.Text(*text);
                    continue;
                }
            }
            WriteValue(packet, body.Column(static_cast<int>(i)), type);
        }
    }
    packet.EndNested();
    return true;
}

void TDocumentSource::StartTransaction() {
    // What is known of owners holds for one transaction only. lastMaster_ is compared by address,
    // and a later change set could have another head at the same address.
    owners_.clear();
    lastMaster_ = nullptr;
    transaction_ = std::make_unique<Transaction>(session_.Connection());
}

void TDocumentSource::Commit() {
    owners_.clear();
    lastMaster_ = nullptr;
    if (transaction_)
        transaction_->Commit();
    // Reached only if the commit did not throw; otherwise the transaction stays open for Rollback.
    transaction_.reset();
}

void TDocumentSource::Rollback() {
    owners_.clear();
    lastMaster_ = nullptr;
    // There is no explicit call to undo the changes; this is left to the destructor of
    // Transaction.
    transaction_.reset();
}

// Takes the owner from the database and not from the row the client sent, so rights are judged by
// what is stored. Each key is looked up once in a transaction.
RecordOwner TDocumentSource::StoredOwner(const TRow& head) {
    const String key = KeyText(head_, head);
    if (const auto known = owners_.find(key); known != owners_.end())
        return known->second;
    String condition;
    std::vector<SqlValue> values;
    for (const String& column : head_.Keys) {
        values.push_back(ToSqlValue(head[static_cast<std::size_t>(ColumnIndex(head_, column))]));
        condition += (condition.empty() ? "" : " AND ") + QuoteIdentifier(column) + " = ?" +
                     std::to_string(values.size());
    }
    // Without the owner columns the query still returns two columns, both null, and still shows
    // whether the row exists.
    const SqlRows stored = session_.Connection().Query(
        String("SELECT ") + (headHasOwner_ ? "CREATOR, USR_GROUP" : "NULL, NULL") + " FROM " +
            QuoteIdentifier(head_.Table) + " WHERE " + condition,
        values);
    if (stored.Rows.empty())
        throw EUpdateError(ChangedMeanwhile, head_.Table + ": " + key);
    const RecordOwner owner{ValueText(stored.Rows[0][0]), ValueText(stored.Rows[0][1])};
    owners_.emplace(key, owner);
    return owner;
}

void TDocumentSource::CheckRight(const platform::TApplyChange& change) {
    using platform::TUpdateKind;
    using platform::TUpdateStatus;
    // Also the right for a line of a head that is already stored: adding, changing or deleting
    // such a line counts as editing the document.
    FunctionRight right = FunctionRight::Edit;
    std::optional<RecordOwner> owner;
    // Without masters the change is to a head, otherwise to a line below one.
    if (change.Masters.empty()) {
        const platform::TDeltaRow& head = *change.Row;
        right = change.Kind == TUpdateKind::ukInsert   ? FunctionRight::Add
                : change.Kind == TUpdateKind::ukDelete ? FunctionRight::Delete
                                                       : FunctionRight::Edit;
        if (right != FunctionRight::Add) {
            // Looked up by the original values, because an edit may change the key and the stored
            // row still has the old one.
            owner = StoredOwner(head.Original);
            // Who made a document is recorded once; an edit that rewrote it would hand the
            // document the rights of another owner.
            if (change.Kind == TUpdateKind::ukModify && headHasOwner_) {
                for (const char* column : {"CREATOR", "USR_GROUP"}) {
                    const int index = ColumnIndex(head_, column);
                    // The index is -1 when the select does not deliver the column; then the client
                    // cannot have changed it.
                    if (index >= 0 && !SameValue(head.Values[static_cast<std::size_t>(index)],
                                                 head.Original[static_cast<std::size_t>(index)]))
                        throw EUpdateError("录入者和组编号不能更改",
                                           head_.Table + ": " + KeyText(head_, head.Original));
                }
            }
        }
    } else {
        // A line belongs to the head it is saved under, which is stored by now: a changed or
        // new head was saved before its lines, a deleted one goes after them.
        const platform::TDeltaRow& head = *change.Masters.front();
        // Asks for the owner again only when the head differs from that of the line before. The
        // pointer is set after the lookup, so a lookup that throws is not taken for an answer
        // later.
        if (&head != lastMaster_) {
            lastMasterOwner_ = StoredOwner(CurrentValues(head));
            lastMaster_ = &head;
        }
        owner = lastMasterOwner_;
        // The lines of a new document are part of adding it, so a user who may add but not edit
        // can still save them.
        if (head.Status == TUpdateStatus::usInserted)
            right = FunctionRight::Add;
    }
    // A new head has no stored owner yet, so the right is asked for without one.
    if (!session_.HasFunctionRight(right, owner ? &*owner : nullptr)) {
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
    // The number of masters is the depth of the change: 0 for a head, 1 for a line. A program
    // without a body accepts only 0.
    if (change.Masters.size() > (body_ ? 1u : 0u))
        throw EUpdateError("the program has no such detail level");
    const bool isBody = !change.Masters.empty();
    const ProviderLevel& level = isBody ? *body_ : head_;
    CheckRight(change);

    const platform::TDeltaRow& row = *change.Row;
    // A body row belongs to its head: its link columns are the head's current key values.
    std::vector<std::pair<int, const FieldValue*>> linked;
    if (isBody) {
        // A head deleted with its body rows carries only the values it was read with.
        const platform::TRow& masterValues = CurrentValues(*change.Masters.front());
        for (const auto& [headColumn, bodyColumn] : links_)
            linked.emplace_back(bodyColumn, &masterValues[static_cast<std::size_t>(headColumn)]);
    }
    // For a link column this gives the head's current key and not the line's own original value,
    // so the line is looked for under the key its head has now.
    const auto originalOf = [&](std::size_t i) -> const FieldValue& {
        for (const auto& [column, value] : linked) {
            if (static_cast<std::size_t>(column) == i)
                return *value;
        }
        return row.Original[i];
    };

    try {
        if (change.Kind == TUpdateKind::ukInsert) {
            for (const auto& [column, value] : linked) {
                // A line whose key differs from its head's is refused, not corrected.
                if (!SameValue(row.Values[static_cast<std::size_t>(column)], *value))
                    throw EUpdateError("单身的键值与单头不符", level.Table);
            }
            std::vector<SqlValue> values;
            String columns;
            String markers;
            for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
                // Nulls are left out so that the table's defaults apply. With values in A and D, a
                // null in C and an expression between them, the text names A and D with the
                // markers ?1 and ?2.
                if (level.WritableColumn[i].empty() || platform::IsNullValue(row.Values[i]))
                    continue;
                values.push_back(ToSqlValue(row.Values[i]));
                columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(level.WritableColumn[i]);
                markers += (markers.empty() ? "" : ", ") + ("?" + std::to_string(values.size()));
            }
            session_.Connection().ExecuteCached("INSERT INTO " + QuoteIdentifier(level.Table) +
                                                    " (" + columns + ") VALUES (" + markers + ")",
                                                values);
            return;
        }
        const bool modify = change.Kind == TUpdateKind::ukModify;
        std::vector<std::size_t> changed;
        if (modify) {
            const std::size_t marked = row.Kept.size();
            for (std::size_t i = 0; i < level.WritableColumn.size(); ++i) {
                // Kept may be shorter than the column list. A column beyond its end has no mark,
                // so its two values are compared.
                const bool kept = i < marked && row.Kept[i];
                if (!level.WritableColumn[i].empty() && !kept &&
                    !SameValue(row.Values[i], row.Original[i]))
                    changed.push_back(i);
            }
            // Nothing of the table has changed, perhaps only an expression column, so the change
            // succeeds without a statement. ChangeOf relies on this: its SET list is never empty.
            if (changed.empty())
                return;
        }
        const ChangeStatement& statement = ChangeOf(isBody, level, change.Kind, changed);
        // The values in the order of the text: the new ones, then the ones the row was read with.
        std::vector<SqlValue> values;
        values.reserve(changed.size() + statement.Compared.size());
        for (const std::size_t column : changed)
            values.push_back(ToSqlValue(row.Values[column]));
        for (const std::size_t column : statement.Compared)
            values.push_back(ToSqlValue(originalOf(column)));
        // No row still matched the compared values, so it was changed or deleted after the client
        // read it.
        if (session_.Connection().ExecuteCached(statement.Text, values) == 0)
            throw EUpdateError(ChangedMeanwhile, level.Table + ": " + KeyText(level, row.Original));
    } catch (const EUpdateError&) {
        // The errors raised above pass on with their own text; other database errors get the
        // table's name added below.
        throw;
    } catch (const platform::EDatabaseError& e) {
        throw EUpdateError(e.Message, level.Table);
    }
}

const TDocumentSource::ChangeStatement&
TDocumentSource::ChangeOf(bool isBody, const ProviderLevel& level, platform::TUpdateKind kind,
                          const std::vector<std::size_t>& changed) {
    const bool modify = kind == platform::TUpdateKind::ukModify;
    // The key is level, kind and changed columns: an update of head columns 2 and 5 is HU2,5, and
    // a deletion of a line is BD. The commas keep column 12 apart from columns 1 and 2.
    String key(1, isBody ? 'B' : 'H');
    key += modify ? 'U' : 'D';
    for (const std::size_t column : changed)
        key += std::to_string(column) + ",";
    // A new entry starts with an empty text, which is the sign that it must still be built. The
    // text is set last, so a build that throws is repeated the next time.
    ChangeStatement& statement = changes_[key];
    if (!statement.Text.empty())
        return statement;
    statement.Compared = ComparedColumns(level, changed);
    int marker = 0;
    // The markers are numbered through SET and WHERE together, in the order in which Apply lists
    // the values: two changed columns take ?1 and ?2, and the first compared one takes ?3.
    const auto next = [&] {
        return "?" + std::to_string(++marker);
    };
    String assignments;
    for (const std::size_t column : changed)
        assignments += (assignments.empty() ? "" : ", ") +
                       QuoteIdentifier(level.WritableColumn[column]) + " = " + next();
    // Moves FLAG on in the same statement, so an edit that compares FLAG notices this one. The
    // number wraps around: 41 becomes 42 and 999 becomes 0.
    if (modify && level.FlagColumn >= 0 && !AdvancesFlag(level, changed))
        assignments += ", FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000";
    // A value the row was read without matches the column's default too: the row was added
    // without it, and the server stored the default.
    String condition;
    for (const std::size_t column : statement.Compared) {
        const String name = QuoteIdentifier(level.WritableColumn[column]);
        const String marker = next();
        const String& fallback = level.ColumnDefault[column];
        condition += (condition.empty() ? "" : " AND ") +
                     (fallback.empty() ? name + " IS " + marker
                                       : "(" + name + " IS " + marker + " OR (" + marker +
                                             " IS NULL AND " + name + " IS " + fallback + "))");
    }
    statement.Text = modify ? "UPDATE " + QuoteIdentifier(level.Table) + " SET " + assignments +
                                  " WHERE " + condition
                            : "DELETE FROM " + QuoteIdentifier(level.Table) + " WHERE " + condition;
    return statement;
}

// Reads the stored row anew through the level's select. Unlike Apply it does not throw for a
// missing login, a wrong depth or a row that is gone, but returns nothing.
std::optional<TRow> TDocumentSource::CurrentRow(const platform::TApplyChange& change) {
    Prepare();
    if (!session_.LoggedIn() || change.Masters.size() > (body_ ? 1u : 0u))
        return {};
    const bool isBody = !change.Masters.empty();
    const ProviderLevel& level = isBody ? *body_ : head_;
    String condition;
    std::vector<SqlValue> values;
    for (std::size_t i = 0; i < level.Keys.size(); ++i) {
        // A body row's link columns are its head's key values.
        const FieldValue& value =
            isBody && i < links_.size()
                ? CurrentValues(*change.Masters.front())[static_cast<std::size_t>(links_[i].first)]
                : change.Row->Original[static_cast<std::size_t>(ColumnIndex(level, level.Keys[i]))];
        // The key comes from the original values, except that a line takes the linked part from
        // its head, as in Apply. With two links and a third key LINE, ?1 and ?2 are the head's and
        // ?3 is the line's own.
        values.push_back(ToSqlValue(value));
        condition += (condition.empty() ? "" : " AND ") + QuoteIdentifier(level.Table) + "." +
                     QuoteIdentifier(level.Keys[i]) + " = ?" + std::to_string(values.size());
    }
    Statement statement =
        PrepareClientQuery(session_.Connection(), {level.Select, "", "", condition, values, 0});
    if (!statement.Step())
        return {};
    TRow row = ToRow(statement.CurrentRow(), *level.Schema);
    // The lines are not read here. The empty value only fills the nested column, so the row has as
    // many values as the document's schema.
    if (!isBody && body_)
        row.emplace_back(platform::TNestedTable());
    return row;
}

// --- TSchemeSource ---

std::shared_ptr<const TTableSchema> TSchemeSource::Schema() {
    // Built at the first call and then kept, as it does not depend on the login.
    if (!schema_) {
        schema_ = std::make_shared<TTableSchema>();
        const auto add = [this](const char* name, TFieldType type, int size) {
            TColumnDef column;
            column.Name = name;
            column.DataType = type;
            column.Size = size;
            schema_->Columns.push_back(column);
        };
        // The order must be that of the columns in SavedSchemes, because ToRow pairs values and
        // fields by position.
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
    // Without a login the list is empty and no error is raised.
    rows_ = session_.LoggedIn() ? session_.SavedSchemes() : SqlRows{};
    next_ = 0;
}

bool TSchemeSource::Next(TRow& row) {
    if (next_ >= rows_.Rows.size())
        return false;
    // Goes through Schema() and not the member, so the schema exists even if nobody has asked for
    // it yet.
    row = ToRow(rows_.Rows[next_++], *Schema());
    return true;
}

// Every change that comes in a packet is refused, whatever its kind; the text names the calls to
// use for it.
void TSchemeSource::Apply(const platform::TApplyChange&) {
    throw EUpdateError("查询方案只能由InsertConTable、DeleteConTable和ChangeConName修改");
}

} // namespace kovi::appserver
