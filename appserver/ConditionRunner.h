// Runs SQL whose text comes from outside the server read-only.
//
// The clients send WHERE and ORDER BY texts (query by example builds them), and the host's
// services run query texts. Such text is prepared under SQLite's authorizer: reading is
// allowed, and for client conditions only of the tables that the program's own select reads,
// with the functions a condition needs; writing, ATTACH, PRAGMA, transactions and every other
// action refuse the statement while it is prepared, so it never runs.
#pragma once

#include "appserver/AppServerPrelude.h"
#include "appserver/Database.h"

#include <optional>
#include <set>

namespace kovi::appserver {

// A statement text was refused by the read-only rule; the message says why.
KOVI_DECLARE_EXCEPTION(EQueryRefused, EDatabaseError);

struct CaseInsensitiveLess {
    bool operator()(const String& a, const String& b) const;
};
using TableSet = std::set<String, CaseInsensitiveLess>;

// The functions a text from outside may call: the core scalar, aggregate and date functions.
// Nothing that reads files, loads code or makes large values.
bool IsConditionFunction(std::string_view name);

// What a statement prepared under ReadOnlyGuard may do.
struct ReadPolicy {
    // Tables that may be read; none means every table of the main database.
    std::optional<TableSet> ReadableTables;
};

// Installs the read-only authorizer on a connection for its lifetime. Every statement
// prepared meanwhile is checked; a refused action makes the prepare fail.
class ReadOnlyGuard {
public:
    ReadOnlyGuard(Database& db, ReadPolicy policy);
    ~ReadOnlyGuard();
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

    // Why the last refused prepare was refused; empty when nothing was refused.
    const String& Refusal() const { return refusal_; }
    // The tables read by the statements prepared so far.
    const TableSet& TablesRead() const { return tablesRead_; }

private:
    static int Authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    int Decide(int action, const char* first, const char* second, const char* database);

    Database& db_;
    ReadPolicy policy_;
    String refusal_;
    TableSet tablesRead_;
};

// Prepares one read-only statement under the policy. Refused actions, a second statement in
// the text, or parameters other than the expected count raise EQueryRefused.
Statement PrepareReadOnly(Database& db, std::string_view sql, const ReadPolicy& policy,
                          int expectedParameters = -1);

// The tables a trusted select text (a program definition) reads. The connection keeps what it
// learned until the schema changes.
TableSet TablesReadBy(Database& db, std::string_view select);

// Prepares a trusted program select to learn its result columns, never to run: it is checked as
// PrepareClientQuery checks it, and the connection learns the tables it reads on the way, as
// TablesReadBy would.
Statement PrepareProgramSelect(Database& db, std::string_view select);

// A query of a program's rows narrowed by a client's condition.
struct ClientQuery {
    // The program's select text ("SELECT ACTTE.* FROM ACTTE ..."), trusted: it comes from the
    // program definitions. It may carry a WHERE clause but no ORDER BY.
    String BaseSelect;
    // The client's WHERE text without the keyword; empty for every row.
    String Where;
    // The client's ORDER BY text without the keyword; empty for the database's order.
    String OrderBy;
    // A condition the server adds, with ?1, ?2, ... bound to ServerValues.
    String ServerWhere;
    std::vector<SqlValue> ServerValues;
    // At most this many rows; 0 for all.
    Int64 RowLimit = 0;
    // The tables the client's texts may read; by default those the base select reads. Given
    // when the base select itself carries text from outside the program definitions.
    std::optional<TableSet> ReadableTables;
};

// Composes and prepares the query. The client's texts may read only the tables that the base
// select reads; they are refused as a whole otherwise.
Statement PrepareClientQuery(Database& db, const ClientQuery& query);

} // namespace kovi::appserver
