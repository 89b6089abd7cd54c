#include "appserver/ChangeRunner.h"

#include "platform/core/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace kovi::appserver {

namespace {

// Installs the change authorizer on a connection for its lifetime.
class ChangeGuard {
public:
    ChangeGuard(Database& db, const TableSet& changeable) : db_(db), changeable_(changeable) {
        sqlite3_set_authorizer(db_.Handle(), &ChangeGuard::Authorize, this);
    }
    ~ChangeGuard() { sqlite3_set_authorizer(db_.Handle(), nullptr, nullptr); }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

    const String& Refusal() const { return refusal_; }

private:
    static int Authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* /*trigger*/) {
        return static_cast<ChangeGuard*>(self)->Decide(action, first, second, database);
    }

    int Decide(int action, const char* first, const char* second, const char* database) {
        const String table = first ? first : "";
        const bool inMain = database == nullptr || std::strcmp(database, "main") == 0;
        switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (inMain && changeable_.count(table) != 0)
                return SQLITE_OK;
            return Deny("the table \"" + table + "\" may not be changed");
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            return inMain ? SQLITE_OK : Deny("reading \"" + table + "\" is not allowed");
        case SQLITE_FUNCTION: {
            const String name = second ? second : "";
            return IsConditionFunction(name) ? SQLITE_OK
                                             : Deny("the function \"" + name + "\" is not allowed");
        }
        default:
            return Deny("only rows may be inserted, changed or deleted");
        }
    }

    int Deny(String why) {
        if (refusal_.empty())
            refusal_ = std::move(why);
        return SQLITE_DENY;
    }

    Database& db_;
    const TableSet& changeable_;
    String refusal_;
};

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return platform::IsAsciiSpace(c) || c == ';'; });
}

// Prepares one change statement under the guard: a refused action, a text of more than one
// statement, a text that changes nothing or one that carries parameters raise EQueryRefused.
Statement PrepareChange(Database& db, std::string_view sql, const ChangeGuard& guard) {
    std::string_view rest;
    std::optional<Statement> statement;
    try {
        statement.emplace(db, sql, &rest);
    } catch (const platform::EDatabaseError&) {
        if (!guard.Refusal().empty())
            throw EQueryRefused("refused: " + guard.Refusal() + ": " + String(sql));
        throw;
    }
    if (!IsBlank(rest))
        throw EQueryRefused("refused: one statement per text: " + String(sql));
    if (statement->IsReadOnly())
        throw EQueryRefused("refused: the text changes no rows: " + String(sql));
    if (sqlite3_bind_parameter_count(statement->Handle()) != 0)
        throw EQueryRefused("refused: the text may not carry parameters: " + String(sql));
    return std::move(*statement);
}

} // namespace

Int64 RunClientChanges(Database& db, const std::vector<String>& texts, const TableSet& changeable) {
    Transaction transaction(db);
    Int64 changed = 0;
    {
        // Kept while the statements run too, so that a statement prepared again on the way is
        // checked again; gone before the commit, which it would refuse.
        const ChangeGuard guard(db, changeable);
        for (const String& text : texts) {
            Statement statement = PrepareChange(db, text, guard);
            statement.Run();
            changed += sqlite3_changes64(db.Handle());
        }
    }
    transaction.Commit();
    return changed;
}

} // namespace kovi::appserver
