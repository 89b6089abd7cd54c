// A small layer over the SQLite C API: one connection, prepared statements that finalize
// themselves, values always bound as parameters, and transactions as scopes that roll back
// unless committed. Every failure is an EDatabaseError carrying SQLite's own message.
#pragma once

#include "appserver/AppServerPrelude.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <any>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovi::appserver {

// One value as SQLite stores it: null, integer, real or text (UTF-8).
using SqlValue = std::variant<std::monostate, Int64, double, String>;
using SqlRow = std::vector<SqlValue>;

bool IsNull(const SqlValue& value);
// The value as text: null gives "", numbers their shortest decimal form.
String ValueText(const SqlValue& value);
// The value as an integer: null gives 0; text must hold a whole number.
Int64 ValueInt(const SqlValue& value);

// Rows of a query with the names of their columns.
struct SqlRows {
    std::vector<String> Columns;
    std::vector<SqlRow> Rows;

    // Index of a column by name, ignoring letter case; none when absent.
    std::optional<std::size_t> ColumnIndex(std::string_view name) const;
};

class Database;

// What one statement may use. Texts from outside can make statements of any cost; these bounds
// keep one of them from taking the server from everyone else.
struct StatementLimits {
    // The longest text or blob a statement may make (SQLite's length limit).
    int MaxValueBytes = 16 * 1024 * 1024;
    // How long one statement may run before it is stopped; zero for no limit.
    std::chrono::milliseconds TimeLimit{30'000};
};

// Bounds the heap SQLite may take in this process, over every connection; 0 for no bound. A
// statement that needs more fails with an error instead of taking the machine's memory.
void LimitSqliteHeap(Int64 bytes);

// A prepared statement. Parameters are numbered from 1, as in SQLite.
class Statement {
public:
    // Prepares the first statement of sql; rest, when given, receives the text after it.
    Statement(Database& db, std::string_view sql, std::string_view* rest = nullptr);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const SqlValue& value);
    Statement& BindAll(const std::vector<SqlValue>& values);
    // Like BindAll, but SQLite reads the texts where they are: the values must stay unchanged
    // until the statement is reset.
    Statement& BindAllInPlace(const std::vector<SqlValue>& values);

    // Advances to the next row; false when the statement is done.
    bool Step();
    // Runs a statement that returns no rows (or whose rows do not matter) to its end.
    void Run();
    // Clears the bindings and rewinds, so the statement can run again.
    void Reset();

    int ColumnCount() const;
    String ColumnName(int column) const;
    SqlValue Column(int column) const;
    // The text of a text column of the current row, where SQLite keeps it (valid until the
    // next step or reset); none for a column of another kind.
    std::optional<std::string_view> ColumnTextView(int column) const;
    SqlRow CurrentRow() const;
    // Steps through every remaining row.
    SqlRows ReadAll();

    // True when the statement cannot change the database.
    bool IsReadOnly() const;
    // Declared type of a result column ("VARCHAR(6)"), empty for expressions.
    String DeclaredType(int column) const;
    // The table and column a result column is read from; empty for expressions.
    String OriginTable(int column) const;
    String OriginColumn(int column) const;

    sqlite3_stmt* Handle() const { return stmt_; }

private:
    void Bind(int index, const SqlValue& value, bool copyText);

    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // When the current run of the statement began: its time limit counts from here.
    std::chrono::steady_clock::time_point started_;
};

enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

// One SQLite connection. Foreign keys are on and a busy timeout lets two processes share the
// file. Statements keep to the connection's limits, and stop when the call they serve has been
// abandoned (platform::ServedCall).
class Database {
public:
    explicit Database(const String& fileName, OpenMode mode = OpenMode::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements without parameters (schema scripts).
    void ExecuteScript(std::string_view sql);
    // Prepares, binds and runs one statement; returns its rows.
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Prepares, binds and runs one statement that returns no rows; returns the changed rows.
    Int64 Execute(std::string_view sql, const std::vector<SqlValue>& params = {});
    // The single value of a query, or null when it returns no row.
    SqlValue QueryValue(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Like Execute, but keeps the prepared statement for the next call with the same text:
    // for statements the server runs once per row.
    Int64 ExecuteCached(const String& sql, const std::vector<SqlValue>& params);

    void SetLimits(const StatementLimits& limits);
    const StatementLimits& Limits() const { return limits_; }

    bool InTransaction() const;
    bool TableExists(std::string_view table);
    // The schema version of the main database as the connection sees it (it changes with every
    // change of the schema, by any connection); the connection's copy of the schema is brought up
    // to date first.
    Int64 SchemaVersion();

    // What the connection's users learned from its schema (the tables a select reads, the columns
    // a select delivers), by key, while the schema is the one it was learned under; null otherwise.
    // Learning it again would find the same, so the connection keeps it. The fact stays valid
    // until the next Learn.
    template <class Fact> const Fact* Learned(const String& key) {
        ForgetWhenTheSchemaChanged();
        const auto found = learned_.find(key);
        return found == learned_.end() ? nullptr : std::any_cast<Fact>(&found->second);
    }
    // Keeps a fact learned under the schema version that the last Learned saw.
    template <class Fact> void Learn(const String& key, Fact fact) {
        if (learned_.size() >= MaxLearnedFacts)
            learned_.clear();
        learned_.insert_or_assign(key, std::any(std::move(fact)));
    }
    // Whether a table of the main database has the column (names ignore case).
    bool HasColumn(const String& table, const String& column) const;
    const String& FileName() const { return fileName_; }

    sqlite3* Handle() const { return db_; }
    // Raises the connection's last error, prefixed by what was being done.
    [[noreturn]] void Fail(std::string_view action) const;

private:
    friend class Statement;
    // Statements of ExecuteCached by text; bounded, as the texts vary with the changed columns.
    static constexpr std::size_t MaxCachedStatements = 64;
    // Facts kept; their keys are the program definitions, a few per program.
    static constexpr std::size_t MaxLearnedFacts = 64;
    enum class StopReason { None, TimeLimit, Abandoned };

    // A statement that began at `started` is about to run.
    void Running(std::chrono::steady_clock::time_point started);
    // SQLite's progress and busy callbacks: whether to stop the running statement, and whether
    // to wait again for a lock another connection holds.
    static int Progress(void* self);
    static int Busy(void* self, int attempts);
    bool ShouldStop();
    void ForgetWhenTheSchemaChanged();

    sqlite3* db_ = nullptr;
    StatementLimits limits_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    StopReason stopReason_ = StopReason::None;
    String fileName_;
    std::unordered_map<String, std::unique_ptr<Statement>> cache_;
    // Statements of SchemaVersion, prepared on first use.
    std::unique_ptr<Statement> schemaCheck_;
    std::unique_ptr<Statement> schemaVersion_;
    // Facts of Learn, all learned under this schema version.
    Int64 learnedVersion_ = -1;
    std::unordered_map<String, std::any> learned_;
};

// A transaction scope: rolls back on destruction unless Commit() ran. Scopes do not nest;
// the connection must not be in a transaction already.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace kovi::appserver
