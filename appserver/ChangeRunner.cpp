#include "appserver/ChangeRunner.h"

#include "appserver/SqlText.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <utility>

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
    // Starts a text: the tables whose FLAG it assigns are noted while it is prepared.
    void StartText() { flagAssigned_.clear(); }
    const TableSet& FlagAssigned() const { return flagAssigned_; }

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
            if (inMain && changeable_.count(table) != 0) {
                if (action == SQLITE_UPDATE && second && platform::SameText(second, "FLAG"))
                    flagAssigned_.insert(table);
                return SQLITE_OK;
            }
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
    TableSet flagAssigned_;
};

// FLAG counts the saves of a row, and the providers rely on every write advancing it: a row a
// text changes without assigning its FLAG gets it advanced, as the server's own saves do. SQLite's
// update hook notes the rows while a text runs; they are advanced once it has run.
class FlagAdvancer {
public:
    explicit FlagAdvancer(Database& db) : db_(db) {
        sqlite3_update_hook(db_.Handle(), &FlagAdvancer::Noted, this);
    }
    ~FlagAdvancer() { sqlite3_update_hook(db_.Handle(), nullptr, nullptr); }
    FlagAdvancer(const FlagAdvancer&) = delete;
    FlagAdvancer& operator=(const FlagAdvancer&) = delete;

    // Advances FLAG of the rows changed since the last call, in tables whose FLAG no text has
    // assigned.
    void AdvanceChangedRows(const TableSet& flagAssigned) {
        std::vector<std::pair<String, sqlite3_int64>> rows;
        rows.swap(changed_);
        const bool noting = std::exchange(noting_, false);
        for (const auto& [table, rowid] : rows) {
            if (flagAssigned.count(table) == 0 && HasFlag(table))
                db_.ExecuteCached("UPDATE " + QuoteIdentifier(table) +
                                      " SET FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000 "
                                      "WHERE rowid = ?1",
                                  {Int64{rowid}});
        }
        noting_ = noting;
    }

private:
    static void Noted(void* self, int action, const char* database, const char* table,
                      sqlite3_int64 rowid) {
        auto& advancer = *static_cast<FlagAdvancer*>(self);
        if (advancer.noting_ && action == SQLITE_UPDATE && std::strcmp(database, "main") == 0)
            advancer.changed_.emplace_back(table, rowid);
    }

    bool HasFlag(const String& table) {
        const auto known = hasFlag_.find(table);
        if (known != hasFlag_.end())
            return known->second;
        return hasFlag_.emplace(table, db_.HasColumn(table, "FLAG")).first->second;
    }

    Database& db_;
    bool noting_ = true;
    std::vector<std::pair<String, sqlite3_int64>> changed_;
    std::map<String, bool> hasFlag_;
};

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return platform::IsAsciiSpace(c) || c == ';'; });
}

// Prepares one change statement under the guard: a refused action, a text of more than one
// statement, a text that changes nothing or one that carries parameters raise EQueryRefused.
Statement PrepareChange(Database& db, std::string_view sql, ChangeGuard& guard) {
    guard.StartText();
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
        ChangeGuard guard(db, changeable);
        FlagAdvancer flags(db);
        for (const String& text : texts) {
            Statement statement = PrepareChange(db, text, guard);
            const TableSet flagAssigned = guard.FlagAssigned();
            statement.Run();
            changed += sqlite3_changes64(db.Handle());
            flags.AdvanceChangedRows(flagAssigned);
        }
    }
    transaction.Commit();
    return changed;
}

} // namespace kovi::appserver
