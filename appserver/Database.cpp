/*
 * Wraps one SQLite connection and its statements. Before a statement is prepared or stepped,
 * Running sets the deadline that SQLite's progress callback then checks, and the callback notes
 * why it stopped so that Fail can word the error. Query, Execute and QueryValue prepare a
 * statement for one call, while ExecuteCached and SchemaVersion keep theirs and reset them after
 * each use. Kept statements must be finalized before the connection closes.
 */
#include "appserver/Database.h"

#include "platform/core/StringUtils.h"
#include "platform/remote/ServedCall.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace kovi::appserver {

using platform::EDatabaseError;

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a statement waits for a lock that another connection holds, in steps that let an
// abandoned call give up early.
constexpr std::chrono::milliseconds BusyTimeout{5'000};
// The handler gives up once attempts times this step reaches the timeout: 500 attempts of 10 ms
// make 5,000 ms.
constexpr std::chrono::milliseconds BusyStep{10};
// Virtual machine steps between two looks at the clock and the served call.
constexpr int ProgressInterval = 1'000;

// Without a format argument to_chars writes the shortest text that reads back as the same double,
// at most 24 characters, so the buffer suffices. The real 5.0 becomes "5", the same text as the
// integer 5.
String FormatDouble(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? String(buffer, end) : String();
}

} // namespace

void LimitSqliteHeap(Int64 bytes) {
    sqlite3_hard_heap_limit64(bytes);
}

bool IsNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

String ValueText(const SqlValue& value) {
    if (const auto* text = std::get_if<String>(&value))
        return *text;
    if (const auto* number = std::get_if<Int64>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value))
        return FormatDouble(*real);
    return {};
}

Int64 ValueInt(const SqlValue& value) {
    if (const auto* number = std::get_if<Int64>(&value))
        return *number;
    // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<Int64>(*real);
    if (const auto* text = std::get_if<String>(&value)) {
        Int64 result = 0;
        const char* first = text->data();
        const char* last = first + text->size();
        const auto [end, ec] = std::from_chars(first, last, result);
        // The number must fill the whole text, so "12" passes, while "", "12 ", "+5" and "1.5"
        // raise.
        if (ec != std::errc() || end != last)
            throw platform::EConvertError("'" + *text + "' is not a valid integer value");
        return result;
    }
    return 0;
}

std::optional<std::size_t> SqlRows::ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (platform::SameText(Columns[i], name))
            return i;
    }
    return std::nullopt;
}

// --- Statement ---

Statement::Statement(Database& db, std::string_view sql, std::string_view* rest) : db_(&db) {
    const char* tail = nullptr;
    // Also clears the stop reason of an earlier statement, so that a failure here is not explained
    // by an old one.
    db.Running(SteadyClock::now());
    if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) !=
        SQLITE_OK) {
        // The destructor does not run for a constructor that throws, so the handle is released
        // here. For a null handle this does nothing and leaves the connection's error in place for
        // Fail.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        db.Fail("prepare");
    }
    // SQLite accepts blank or comment-only text without an error but yields no statement.
    if (stmt_ == nullptr)
        throw EDatabaseError("prepare: the statement text is empty");
    // The remainder is a view into the caller's text and lives only as long as that text.
    if (rest != nullptr)
        *rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // The source keeps a null handle, which its destructor can finalize without effect.
    other.stmt_ = nullptr;
}

Statement& Statement::Bind(int index, const SqlValue& value) {
    Bind(index, value, true);
    return *this;
}

// With copyText SQLite takes its own copy of a text; without it SQLite keeps only the pointer, so
// the value must outlive the binding. Numbers and null are stored by value either way.
void Statement::Bind(int index, const SqlValue& value, bool copyText) {
    int rc = SQLITE_OK;
    if (const auto* text = std::get_if<String>(&value))
        rc = sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()),
                               copyText ? SQLITE_TRANSIENT : SQLITE_STATIC);
    else if (const auto* number = std::get_if<Int64>(&value))
        rc = sqlite3_bind_int64(stmt_, index, *number);
    else if (const auto* real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(stmt_, index, *real);
    else
        rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        db_->Fail("bind parameter " + std::to_string(index));
}

namespace {

// SQLite runs unbound parameters as NULL, so a missing value would otherwise go unnoticed. The
// count is the highest parameter number: a statement that uses only ?1 and ?3 takes three values.
void CheckParameterCount(sqlite3_stmt* stmt, std::size_t given) {
    if (static_cast<int>(given) != sqlite3_bind_parameter_count(stmt))
        throw EDatabaseError("bind: the statement takes " +
                             std::to_string(sqlite3_bind_parameter_count(stmt)) + " parameters, " +
                             std::to_string(given) + " were given");
}

} // namespace

Statement& Statement::BindAll(const std::vector<SqlValue>& values) {
    CheckParameterCount(stmt_, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        Bind(static_cast<int>(i) + 1, values[i], true);
    return *this;
}

Statement& Statement::BindAllInPlace(const std::vector<SqlValue>& values) {
    CheckParameterCount(stmt_, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        Bind(static_cast<int>(i) + 1, values[i], false);
    return *this;
}

bool Statement::Step() {
    // A statement is busy between its first step and its end or reset, so the clock starts once
    // per run, not per row. Time the caller spends between rows counts too: under a 30 s limit, a
    // step made after 29 s has 1 s left.
    if (sqlite3_stmt_busy(stmt_) == 0)
        started_ = SteadyClock::now();
    // Set again for every step, because other statements of the connection may have replaced the
    // shared deadline since the last one.
    db_->Running(started_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_->Fail("step");
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    // The result is ignored because it only repeats the error of the last step, which Step has
    // already raised.
    sqlite3_reset(stmt_);
    // A reset alone keeps the bindings, and those of BindAllInPlace would go on pointing at the
    // caller's texts.
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

String Statement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? String(name) : String();
}

// A column's value is read through its sqlite3_value: one call that takes the connection's lock
// instead of one per question. The statement's thread is the only one that steps it, and a text of
// the UTF-8 database is read where it is, without a conversion that would allocate.
SqlValue Statement::Column(int column) const {
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return Int64{sqlite3_value_int64(value)};
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        return std::monostate{};
    // Covers text and blobs. The text is fetched before its size, so the size is that of the UTF-8
    // form, and passing it explicitly keeps embedded zero bytes.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return String(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
    }
}

std::optional<std::string_view> Statement::ColumnTextView(int column) const {
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    // The type is checked before the text is read, so a number yields none instead of being
    // converted.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

SqlRow Statement::CurrentRow() const {
    SqlRow row;
    row.reserve(static_cast<std::size_t>(ColumnCount()));
    for (int i = 0; i < ColumnCount(); ++i)
        row.push_back(Column(i));
    return row;
}

SqlRows Statement::ReadAll() {
    SqlRows result;
    // The names are known before the first step, so a result without rows still lists its columns.
    for (int i = 0; i < ColumnCount(); ++i)
        result.Columns.push_back(ColumnName(i));
    while (Step())
        result.Rows.push_back(CurrentRow());
    return result;
}

bool Statement::IsReadOnly() const {
    return sqlite3_stmt_readonly(stmt_) != 0;
}

String Statement::DeclaredType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type ? String(type) : String();
}

String Statement::OriginTable(int column) const {
    // Gives the real name, not the alias: for "SELECT MA002 AS X FROM ACTMA" the origin is ACTMA
    // and MA002, while ColumnName returns X.
    const char* name = sqlite3_column_table_name(stmt_, column);
    return name ? String(name) : String();
}

String Statement::OriginColumn(int column) const {
    const char* name = sqlite3_column_origin_name(stmt_, column);
    return name ? String(name) : String();
}

// --- Database ---

Database::Database(const String& fileName, OpenMode mode) : fileName_(fileName) {
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    if (sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. Its message must be
        // copied before the close, and the close must happen here because the destructor will not
        // run.
        const String message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw EDatabaseError("open database \"" + fileName + "\": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Both callbacks are set up with this object's address, so it must stay where it is while the
    // connection is open.
    sqlite3_busy_handler(db_, &Database::Busy, this);
    sqlite3_progress_handler(db_, ProgressInterval, &Database::Progress, this);
    SetLimits(limits_);
    // SQLite keeps this setting per connection, not in the file, so each open has to turn it on.
    ExecuteScript("PRAGMA foreign_keys = ON;");
}

void Database::SetLimits(const StatementLimits& limits) {
    limits_ = limits;
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limits_.MaxValueBytes);
}

void Database::Running(SteadyClock::time_point started) {
    stopReason_ = StopReason::None;
    // Without a limit the deadline is the largest time point, which the clock never passes.
    deadline_ = limits_.TimeLimit.count() > 0 ? started + limits_.TimeLimit
                                              : SteadyClock::time_point::max();
}

// The reason is recorded because SQLite reports the same interrupt code for both causes; Fail
// reads it to choose the message.
bool Database::ShouldStop() {
    if (SteadyClock::now() > deadline_)
        stopReason_ = StopReason::TimeLimit;
    else if (platform::ServedCall::Abandoned())
        stopReason_ = StopReason::Abandoned;
    return stopReason_ != StopReason::None;
}

int Database::Progress(void* self) {
    return static_cast<Database*>(self)->ShouldStop() ? 1 : 0;
}

int Database::Busy(void* /*self*/, int attempts) {
    // Returning 0 makes the waiting call fail with SQLite's busy error. The call is looked at
    // before each sleep, so an abandoned one waits about one step more, not the full timeout.
    if (attempts * BusyStep >= BusyTimeout || platform::ServedCall::Abandoned())
        return 0;
    std::this_thread::sleep_for(BusyStep);
    return 1;
}

Database::~Database() {
    // Members are destroyed only after this body has run, so the kept statements are released by
    // hand before the close.
    cache_.clear();
    schemaCheck_.reset();
    schemaVersion_.reset();
    sqlite3_close_v2(db_);
}

void Database::Fail(std::string_view action) const {
    // The bounds of a statement are the server's own: say which one it reached.
    String message;
    // Extended codes are on, and the low byte holds the primary code: 517 (SQLITE_BUSY_SNAPSHOT)
    // becomes 5 (SQLITE_BUSY). The code belongs to the latest SQLite call, so Fail must come
    // before any other call on the connection.
    switch (sqlite3_errcode(db_) & 0xff) {
    case SQLITE_INTERRUPT:
        message = stopReason_ == StopReason::TimeLimit
                      ? "the statement ran longer than its time limit of " +
                            std::to_string(limits_.TimeLimit.count()) + " ms and was stopped"
                      : "the statement was stopped: its caller has gone or the server is stopping";
        break;
    case SQLITE_TOOBIG:
        message = "a text or blob of the statement grew beyond the limit of " +
                  std::to_string(limits_.MaxValueBytes) + " bytes";
        break;
    case SQLITE_NOMEM:
        message = "the statement needs more memory than the server allows";
        break;
    default:
        message = sqlite3_errmsg(db_);
    }
    throw EDatabaseError(String(action) + ": " + message);
}

void Database::ExecuteScript(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const String text(sql);
    // Called once for the script, so its statements share one time limit.
    Running(SteadyClock::now());
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("execute");
}

namespace {

// A text meant as one statement must hold nothing else: SQLite prepares only the first one, and
// anything after it would otherwise be dropped without a word.
Statement PrepareSingle(Database& db, std::string_view sql) {
    std::string_view rest;
    Statement statement(db, sql, &rest);
    // "SELECT 1; " passes and "SELECT 1; SELECT 2" is refused. A comment after the semicolon is
    // refused as well, since only blanks and semicolons may follow.
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos)
        throw EDatabaseError("prepare: the text holds more than one statement");
    return statement;
}

// Resets a kept statement however its run ends, so that no binding or open read outlives the call.
struct ResetAfterwards {
    Statement& Used;
    ~ResetAfterwards() { Used.Reset(); }
};

} // namespace

SqlRows Database::Query(std::string_view sql, const std::vector<SqlValue>& params) {
    Statement statement = PrepareSingle(*this, sql);
    statement.BindAll(params);
    return statement.ReadAll();
}

Int64 Database::Execute(std::string_view sql, const std::vector<SqlValue>& params) {
    Statement statement = PrepareSingle(*this, sql);
    statement.BindAll(params);
    statement.Run();
    // Counts the rows the statement changed itself, not those changed by triggers or foreign key
    // actions.
    return sqlite3_changes64(db_);
}

SqlValue Database::QueryValue(std::string_view sql, const std::vector<SqlValue>& params) {
    Statement statement = PrepareSingle(*this, sql);
    statement.BindAll(params);
    // Later rows and columns are ignored, and a stored NULL looks the same to the caller as no
    // row.
    if (!statement.Step() || statement.ColumnCount() == 0)
        return std::monostate{};
    return statement.Column(0);
}

Int64 Database::ExecuteCached(const String& sql, const std::vector<SqlValue>& params) {
    auto found = cache_.find(sql);
    if (found == cache_.end()) {
        // A full cache is emptied as a whole: with 64 texts kept, the 65th clears them and starts
        // again. Statements are reset when each call ends, so none is in the middle of a run here.
        if (cache_.size() >= MaxCachedStatements)
            cache_.clear();
        // The statement is prepared before anything is inserted, so a text that fails leaves no
        // entry behind.
        found = cache_.emplace(sql, std::make_unique<Statement>(PrepareSingle(*this, sql))).first;
    }
    // Created before the binding, so a failed bind or step resets the statement too. That is what
    // permits binding in place: params outlives this call, and the bindings do not.
    const ResetAfterwards statement{*found->second};
    statement.Used.BindAllInPlace(params);
    statement.Used.Run();
    return sqlite3_changes64(db_);
}

bool Database::InTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

bool Database::TableExists(std::string_view table) {
    return !IsNull(QueryValue("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                              "COLLATE NOCASE",
                              {String(table)}));
}

Int64 Database::SchemaVersion() {
    // Reading the schema table makes SQLite compare its copy of the schema with the file's and
    // reload it when another connection changed it; the pragma then gives the version of that copy.
    const auto run = [this](std::unique_ptr<Statement>& statement, const char* sql) {
        if (!statement)
            statement = std::make_unique<Statement>(PrepareSingle(*this, sql));
        const ResetAfterwards reset{*statement};
        return statement->Step() ? ValueInt(statement->Column(0)) : Int64{0};
    };
    run(schemaCheck_, "SELECT 1 FROM sqlite_schema WHERE 0");
    return run(schemaVersion_, "PRAGMA schema_version");
}

void Database::ForgetWhenTheSchemaChanged() {
    // learnedVersion_ moves only here and Learn does not look at the version, so a caller must ask
    // Learned before it works out and stores a fact.
    if (const Int64 version = SchemaVersion(); version != learnedVersion_) {
        learned_.clear();
        learnedVersion_ = version;
    }
}

bool Database::HasColumn(const String& table, const String& column) const {
    // Every failure counts as "no such column", including a missing table or the name of a view.
    return sqlite3_table_column_metadata(db_, "main", table.c_str(), column.c_str(), nullptr,
                                         nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// --- Transaction ---

Transaction::Transaction(Database& db) : db_(db) {
    if (db_.InTransaction())
        throw EDatabaseError("begin transaction: a transaction is already open");
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway, when a transaction that has already read may be unable to become a writer.
    db_.ExecuteScript("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // SQLite ends a transaction by itself after some errors, and then there is nothing left to
    // roll back. The C function is called directly because ExecuteScript can throw, and an
    // exception leaving a destructor ends the process.
    if (!done_ && db_.InTransaction())
        sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    db_.ExecuteScript("COMMIT");
    // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back a
    // transaction left open.
    done_ = true;
}

} // namespace kovi::appserver
