// The sources of the providers "pvdMain" (the program's heads with their nested body) and
// "pvdConSave" (the saved query schemes chosen by LoadTable), served through the platform's
// local provider and the packets of the data layer.
//
// Opening takes the data request's condition and order and runs them read-only. Applying runs in
// one transaction; a changed or deleted row must still be as it was read, so a second user's save
// in between is reported as a reconcile error instead of being overwritten, and SQLite's own
// refusals come back as reconcile errors with its message.
//
// FLAG counts the saves of a row, and every write path advances it: the module with every change
// it saves, the server for any other writer. So a change that advances FLAG itself needs only the
// key, FLAG and the old values of the columns it changes to find the row unchanged; any other
// change or deletion must find every value it was read with (FLAG aside, which the server may have
// advanced for the same client's earlier save), and the server advances FLAG for it.
#pragma once

#include "appserver/Database.h"
#include "appserver/ServerSession.h"
#include "platform/data/AppServer.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kovi::appserver {

// The nested data-set column of the head that holds its body rows.
inline constexpr const char* BodyFieldName = "qryBody";

// The rows of one program level (head or body) as the provider serves them.
struct ProviderLevel {
    String Table;             // the table changes are written to
    std::vector<String> Keys; // its key columns
    String Select;            // the select text the rows are read with
    std::shared_ptr<platform::TTableSchema> Schema;
    std::vector<String> WritableColumn; // per schema column: the table's column, or ""
    // Per schema column: the literal the table's column defaults to, or "". A row added without
    // a value holds it on the server while the client still holds nothing.
    std::vector<String> ColumnDefault;
    // The schema columns of the keys, in key order, and of the table's FLAG (-1 without one).
    std::vector<std::size_t> KeyColumns;
    int FlagColumn = -1;
};

// The level's columns as its select text delivers them, and which of them are the table's.
ProviderLevel DescribeLevel(Database& db, const String& table, const String& keys,
                            const String& select, const char* prefix);
// The schema column of a table column of the level; -1 when the select does not read it.
int ColumnIndex(const ProviderLevel& level, const String& column);
// A row of the database as a packet row of the schema, and a packet value as a bound value.
platform::TRow ToRow(const SqlRow& values, const platform::TTableSchema& schema);
SqlValue ToSqlValue(const platform::FieldValue& value);

class TDocumentSource : public platform::TProviderSource {
public:
    explicit TDocumentSource(KoviServerSession& session);
    ~TDocumentSource() override;

    std::shared_ptr<const platform::TTableSchema> Schema() override;
    void Open(const platform::TDataRequest& request) override;
    bool Next(platform::TRow& row) override;
    // Streams the head's values and its lines from the statements into the packet.
    bool WriteNext(platform::TRowsPacketWriter& packet) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void Apply(const platform::TApplyChange& change) override;
    std::optional<platform::TRow> CurrentRow(const platform::TApplyChange& change) override;

private:
    void Prepare();
    // Refuses a change the login has no right to; the owner of the document is what the
    // database holds, read in the apply's transaction, never what the client sent.
    void CheckRight(const platform::TApplyChange& change);
    // The creator and group of the head with this key as stored now; a reconcile error when no
    // such head is stored (another user deleted it meanwhile).
    RecordOwner StoredOwner(const platform::TRow& head);
    // An UPDATE or DELETE of a change of some columns: its text binds the new values first, then
    // those the row was read with of the compared columns, in their order.
    struct ChangeStatement {
        String Text;
        std::vector<std::size_t> Compared;
    };
    // The statement of a change of these columns, made once per level, kind and columns.
    const ChangeStatement& ChangeOf(bool isBody, const ProviderLevel& level,
                                    platform::TUpdateKind kind,
                                    const std::vector<std::size_t>& changed);
    // Appends the body rows of the head row as its nested table.
    void ReadBody(platform::TRow& row);

    KoviServerSession& session_;
    // The program the levels were described for; a new login may name another.
    std::optional<String> preparedFor_;
    ProviderLevel head_;
    std::optional<ProviderLevel> body_;
    // Per head key, the head column and the body column it links.
    std::vector<std::pair<int, int>> links_;
    std::shared_ptr<platform::TTableSchema> schema_;
    SqlRows rows_;
    std::size_t next_ = 0;
    std::optional<Statement> bodyRows_;
    std::unique_ptr<Transaction> transaction_;
    // UPDATE and DELETE statements by level, kind and changed columns.
    std::unordered_map<String, ChangeStatement> changes_;
    // Whether the head table records who made a row (CREATOR, USR_GROUP).
    bool headHasOwner_ = false;
    // Owners read in the current apply's transaction, by head key: every line of a document
    // asks for the same head.
    std::map<String, RecordOwner> owners_;
    // The head row of the packet whose owner was asked last, and that owner: the lines of a
    // document come one after another under the same head row.
    const platform::TDeltaRow* lastMaster_ = nullptr;
    RecordOwner lastMasterOwner_;
};

// The saved query schemes of the user and program that LoadTable chose; read-only.
class TSchemeSource : public platform::TProviderSource {
public:
    explicit TSchemeSource(KoviServerSession& session) : session_(session) {}

    std::shared_ptr<const platform::TTableSchema> Schema() override;
    void Open(const platform::TDataRequest& request) override;
    bool Next(platform::TRow& row) override;
    void Apply(const platform::TApplyChange& change) override;

private:
    KoviServerSession& session_;
    std::shared_ptr<platform::TTableSchema> schema_;
    SqlRows rows_;
    std::size_t next_ = 0;
};

} // namespace kovi::appserver
