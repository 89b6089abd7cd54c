#include "appserver/ConditionRunner.h"

#include "appserver/SqlText.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace kovi::appserver {

bool IsConditionFunction(std::string_view name) {
    // printf and format are left out: a width can make a text of any size.
    static constexpr std::array<std::string_view, 34> allowed = {
        "abs",       "avg",          "char",    "coalesce", "count", "date",     "datetime",
        "glob",      "group_concat", "hex",     "ifnull",   "iif",   "instr",    "julianday",
        "length",    "like",         "likely",  "lower",    "ltrim", "max",      "min",
        "nullif",    "quote",        "replace", "round",    "rtrim", "strftime", "substr",
        "substring", "sum",          "time",    "total",    "trim",  "upper"};
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](std::string_view entry) { return SameText(entry, name); });
}

namespace {

const char* ActionName(int action) {
    switch (action) {
    case SQLITE_INSERT:
        return "inserting rows";
    case SQLITE_UPDATE:
        return "changing rows";
    case SQLITE_DELETE:
        return "deleting rows";
    case SQLITE_ATTACH:
        return "ATTACH";
    case SQLITE_DETACH:
        return "DETACH";
    case SQLITE_PRAGMA:
        return "PRAGMA";
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return "transaction control";
    case SQLITE_RECURSIVE:
        return "recursive queries";
    default:
        return "changing the database";
    }
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), platform::IsAsciiSpace);
}

// A client's text must keep to its own parentheses: every ")" closes a "(" of the text itself,
// quotes are closed, and there are no comments, which could hide the rest of the statement.
void CheckClientText(std::string_view text, const char* what) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const std::size_t end = QuotedEnd(text, i); end != i) {
            if (end == std::string_view::npos)
                throw EQueryRefused(String("refused: the ") + what + " has an unclosed quote");
            i = end;
        } else if ((c == '-' && i + 1 < text.size() && text[i + 1] == '-') ||
                   (c == '/' && i + 1 < text.size() && text[i + 1] == '*')) {
            throw EQueryRefused(String("refused: the ") + what + " may not hold comments");
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            throw EQueryRefused(String("refused: the ") + what +
                                " closes a parenthesis it did not open");
        }
    }
    if (depth != 0)
        throw EQueryRefused(String("refused: the ") + what + " leaves a parenthesis open");
}

} // namespace

bool CaseInsensitiveLess::operator()(const String& a, const String& b) const {
    return platform::CompareText(a, b) < 0;
}

// --- ReadOnlyGuard ---

ReadOnlyGuard::ReadOnlyGuard(Database& db, ReadPolicy policy)
    : db_(db), policy_(std::move(policy)) {
    sqlite3_set_authorizer(db_.Handle(), &ReadOnlyGuard::Authorize, this);
}

ReadOnlyGuard::~ReadOnlyGuard() {
    sqlite3_set_authorizer(db_.Handle(), nullptr, nullptr);
}

int ReadOnlyGuard::Authorize(void* self, int action, const char* first, const char* second,
                             const char* database, const char* /*trigger*/) {
    return static_cast<ReadOnlyGuard*>(self)->Decide(action, first, second, database);
}

int ReadOnlyGuard::Decide(int action, const char* first, const char* second, const char* database) {
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ: {
        const String table = first ? first : "";
        // SQLite names no database for the table a count(*) scans; every other read names
        // one, and only the main database may be read (ATTACH is refused anyway).
        if (database != nullptr && std::strcmp(database, "main") != 0) {
            refusal_ = "reading \"" + table + "\" is not allowed";
            return SQLITE_DENY;
        }
        if (policy_.ReadableTables && policy_.ReadableTables->count(table) == 0) {
            refusal_ = "the condition may not read the table \"" + table + "\"";
            return SQLITE_DENY;
        }
        tablesRead_.insert(table);
        return SQLITE_OK;
    }
    case SQLITE_FUNCTION: {
        const String name = second ? second : "";
        if (IsConditionFunction(name))
            return SQLITE_OK;
        refusal_ = "the function \"" + name + "\" is not allowed";
        return SQLITE_DENY;
    }
    case SQLITE_UPDATE:
        // SQLite asks to write the schema table while it sets up a table-valued function
        // (json_each, pragma_table_info, ...) of a select.
        if (first != nullptr &&
            (SameText(first, "sqlite_master") || SameText(first, "sqlite_schema"))) {
            refusal_ = "table-valued functions (json_each, pragma_table_info, ...) are not allowed";
            return SQLITE_DENY;
        }
        [[fallthrough]];
    default:
        refusal_ = String(ActionName(action)) + " is not allowed here";
        return SQLITE_DENY;
    }
}

// --- preparing ---

namespace {

// Prepares the first statement of sql under the guard, turning a refusal into EQueryRefused.
Statement PrepareGuarded(Database& db, std::string_view sql, const ReadOnlyGuard& guard,
                         std::string_view* rest) {
    try {
        return Statement(db, sql, rest);
    } catch (const platform::EDatabaseError&) {
        if (!guard.Refusal().empty())
            throw EQueryRefused("refused: " + guard.Refusal());
        throw;
    }
}

} // namespace

namespace {

// Only the first statement of a text is prepared; anything after it is refused rather than
// silently dropped. The rest of what a read-only query must be is checked with it.
void RequireOneQuery(const Statement& statement, std::string_view rest, int expectedParameters) {
    if (!IsBlank(rest))
        throw EQueryRefused("refused: the text holds more than one statement");
    if (!statement.IsReadOnly())
        throw EQueryRefused("refused: the statement would change the database");
    if (statement.ColumnCount() == 0)
        throw EQueryRefused("refused: the statement is not a query");
    if (expectedParameters >= 0 &&
        sqlite3_bind_parameter_count(statement.Handle()) != expectedParameters)
        throw EQueryRefused("refused: the condition may not carry parameters");
}

// A condition is joined to a program's select after its WHERE; nothing may follow that.
void RequireConditionable(std::string_view base) {
    for (const std::string_view clause : {"ORDER", "GROUP", "LIMIT"}) {
        if (FindTopLevelKeyword(base, clause) != std::string_view::npos)
            throw platform::EDatabaseError("the program's select text may not carry " +
                                           String(clause) + ": " + String(base));
    }
}

String TablesReadKey(std::string_view select) {
    return "tables read by\n" + String(select);
}

} // namespace

Statement PrepareReadOnly(Database& db, std::string_view sql, const ReadPolicy& policy,
                          int expectedParameters) {
    ReadOnlyGuard guard(db, policy);
    std::string_view rest;
    Statement statement = PrepareGuarded(db, sql, guard, &rest);
    RequireOneQuery(statement, rest, expectedParameters);
    return statement;
}

TableSet TablesReadBy(Database& db, std::string_view select) {
    const String key = TablesReadKey(select);
    if (const TableSet* learned = db.Learned<TableSet>(key))
        return *learned;
    TableSet tables;
    {
        ReadOnlyGuard guard(db, ReadPolicy{});
        PrepareGuarded(db, select, guard, nullptr);
        tables = guard.TablesRead();
    }
    db.Learn(key, tables);
    return tables;
}

Statement PrepareProgramSelect(Database& db, std::string_view select) {
    RequireConditionable(select);
    const String key = TablesReadKey(select);
    const bool known = db.Learned<TableSet>(key) != nullptr;
    ReadOnlyGuard guard(db, ReadPolicy{});
    std::string_view rest;
    Statement statement = PrepareGuarded(db, select, guard, &rest);
    RequireOneQuery(statement, rest, 0);
    if (!known)
        db.Learn(key, guard.TablesRead());
    return statement;
}

Statement PrepareClientQuery(Database& db, const ClientQuery& query) {
    const std::string_view base = query.BaseSelect;
    RequireConditionable(base);

    CheckClientText(query.Where, "condition");
    CheckClientText(query.OrderBy, "order");

    // Conditions of the base select, the client and the server, each in parentheses of its own
    // and on lines of their own, so that no part can reach into another.
    String sql;
    std::vector<String> conditions;
    const std::size_t where = FindTopLevelKeyword(base, "WHERE");
    if (where == std::string_view::npos) {
        sql = String(base);
    } else {
        sql = String(base.substr(0, where));
        conditions.push_back(String(base.substr(where + 5)));
    }
    if (!IsBlank(query.Where))
        conditions.push_back(query.Where);
    if (!IsBlank(query.ServerWhere))
        conditions.push_back(query.ServerWhere);
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? "\nWHERE (\n" : "\n) AND (\n") + conditions[i];
    if (!conditions.empty())
        sql += "\n)";
    if (!IsBlank(query.OrderBy))
        sql += "\nORDER BY\n" + query.OrderBy + "\n";

    std::vector<SqlValue> values = query.ServerValues;
    if (query.RowLimit > 0) {
        values.emplace_back(query.RowLimit);
        sql += "\nLIMIT ?" + std::to_string(values.size());
    }

    ReadPolicy policy{query.ReadableTables ? *query.ReadableTables
                                           : TablesReadBy(db, query.BaseSelect)};
    Statement statement = PrepareReadOnly(db, sql, policy, static_cast<int>(values.size()));
    statement.BindAll(values);
    return statement;
}

} // namespace kovi::appserver
