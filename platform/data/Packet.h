// Data packets: how records, change logs and apply results travel between a client data set and
// its provider, in process, on the socket and in saved files.
//
// Layout (integers as LEB128 varints, signed ones zig-zag encoded, doubles as 8 bytes little
// endian, texts as a length and UTF-8 bytes):
//   header   "KDP", kind ('D' records, 'U' changes, 'E' apply result), version 1
//   schema   column count, then per column: name, type, size, flags (1 = required) and, for a
//            data-set column, the nested schema
//   rows     row count, then per row: update status (0 unmodified, 1 modified, 2 inserted,
//            3 deleted) and the values: original and current ones for a modified row, the
//            original ones for a deleted row, the current ones otherwise; nested rows travel
//            with the current values, and with the original ones of a deleted row
//   value    tag (0 null, 1 false, 2 true, 3 integer, 4 double, 5 text, 6 nested rows) and its
//            payload; nested rows are a row count and rows of the nested schema
// A change packet holds the changed rows only, and under a data-set column only the changed
// nested rows; rows are numbered depth-first from 0 in the order they appear, which is how an
// apply result names them. Among the current values of a modified row, tag 7 (no payload) stands
// for a value equal to the original one: most columns of a changed row keep their values.
//   apply result: committed flag (1 when the provider kept what it applied), error count, then
//   per error: row number, message, context, error code, previous error code, and the row as the
//   server holds it now: 0 when not given, or 1 and a value count and values
//
// Decoding checks everything: a malformed packet raises EDatabaseError and yields nothing.
#pragma once

#include "platform/core/Variant.h"
#include "platform/data/RecordTable.h"

#include <string_view>
#include <vector>

namespace platform {

enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// Packets travel as Variant byte arrays. An empty or null Variant is the empty packet; anything
// but a byte array raises EDatabaseError.
Variant PacketToVariant(const AnsiBytes& packet);
AnsiBytes PacketFromVariant(const Variant& packet);

// A table's schema and all its records with their change log.
AnsiBytes EncodeDataPacket(const TRecordTable& table);
std::shared_ptr<TRecordTable> DecodeDataPacket(std::string_view packet);

// Rows for a provider's answer: all unmodified.
AnsiBytes EncodeRowsPacket(const TTableSchema& schema, const std::vector<TRow>& rows);

// Writes a provider's answer row by row as the rows are read, without building a table: whole
// rows, or the values of a row one by one in column order, with the rows of a data-set column
// between BeginNested and EndNested. The caller gives each value a kind its column holds.
class TRowsPacketWriter {
public:
    explicit TRowsPacketWriter(const TTableSchema& schema);
    ~TRowsPacketWriter();
    TRowsPacketWriter(const TRowsPacketWriter&) = delete;
    TRowsPacketWriter& operator=(const TRowsPacketWriter&) = delete;

    // A row of values; a data-set column holds its nested table (or null for no rows).
    void Row(const TRow& row);

    // Starts a row of the innermost table being written.
    void BeginRow();
    void Null();
    void Integer(Int64 value);
    void Float(double value);
    void Text(std::string_view text);
    // The value of a data-set column: the rows that follow until EndNested are its rows.
    void BeginNested();
    void EndNested();

    // Rows of the top table written so far.
    size_t RowCount() const;
    // The packet; the writer is spent.
    AnsiBytes Finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Where a row of a change packet came from, by row number.
struct TDeltaSource {
    TRecordTable* Table = nullptr;
    Int64 RecordId = 0;
    // The data-set column of the parent table holding the row; -1 at the top.
    int ParentColumn = -1;
    // The row number of the master row, -1 at the top.
    int ParentRow = -1;
};

// The changes of a table and its nested tables; sources (when given) receives one entry per
// row number.
AnsiBytes EncodeDeltaPacket(const TRecordTable& table, std::vector<TDeltaSource>* sources);

// A decoded change, for providers. Unchanged master rows carry their changed nested rows.
struct TDeltaRow {
    int RowNumber = 0;
    TUpdateStatus Status = TUpdateStatus::usUnmodified;
    TRow Original; // modified and deleted rows
    TRow Values;   // all but deleted rows
    // Per column of a modified row, whether the packet marked its current value as the original
    // one (empty when it marked none): a provider need not compare those.
    std::vector<bool> Kept;
    // Per column, the changed nested rows (empty for other columns, and no entries at all when
    // the table has no data-set columns). A provider
    // applies the nested rows of a deleted master before it, of other masters after it.
    std::vector<std::vector<TDeltaRow>> Nested;
};

struct TDeltaPacket {
    std::shared_ptr<const TTableSchema> Schema;
    std::vector<TDeltaRow> Rows;
};
TDeltaPacket DecodeDeltaPacket(std::string_view packet);

struct TApplyError {
    int RowNumber = 0;
    String Message;
    String Context;
    int ErrorCode = 0;
    int PreviousError = 0;
    // The refused row as the server holds it now, when the server gave it (data-set columns
    // null); a client checks it against its columns with CheckRowFits before showing it.
    std::optional<TRow> Current;
};

struct TApplyResult {
    bool Committed = true;
    std::vector<TApplyError> Errors;
};

AnsiBytes EncodeApplyResult(const TApplyResult& result);
TApplyResult DecodeApplyResult(std::string_view packet);

// Raises EDatabaseError (an invalid packet) unless every value of the row is of a kind its column
// holds, as decoding checks values: texts of text columns UTF-8, data-set columns null.
void CheckRowFits(const TTableSchema& schema, const TRow& row);

} // namespace platform
