#include "platform/data/Packet.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <cstring>
#include <set>

namespace platform {

namespace {

constexpr char kMagic[] = {'K', 'D', 'P'};
constexpr Byte kVersion = 1;
constexpr int kMaxDepth = 8;
constexpr Int64 kMaxColumns = 4096;
constexpr Int64 kMaxNameLength = 256;

enum Tag : Byte { tagNull, tagFalse, tagTrue, tagInteger, tagDouble, tagText, tagNested };

[[noreturn]] void Malformed(const String& what) {
    throw EDatabaseError("Invalid data packet: " + what);
}

// ----- writing --------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(char kind) {
        Out_.append(kMagic, sizeof kMagic);
        Out_ += kind;
        Out_ += static_cast<char>(kVersion);
    }

    void Unsigned(uint64_t value) {
        do {
            Byte b = value & 0x7F;
            value >>= 7;
            if (value) {
                b |= 0x80;
            }
            Out_ += static_cast<char>(b);
        } while (value);
    }
    void Signed(Int64 value) {
        Unsigned((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void Byte1(Byte b) { Out_ += static_cast<char>(b); }
    void Text(std::string_view text) {
        Unsigned(text.size());
        Out_.append(text);
    }
    void Double(double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            Out_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
    }

    void Schema(const TTableSchema& schema) {
        Unsigned(schema.Columns.size());
        for (const TColumnDef& column : schema.Columns) {
            Text(column.Name);
            Byte1(static_cast<Byte>(column.DataType));
            Signed(column.Size);
            Byte1(column.Required ? 1 : 0);
            if (column.DataType == TFieldType::ftDataSet) {
                Schema(column.Nested ? *column.Nested : TTableSchema{});
            }
        }
    }

    AnsiBytes Take() { return std::move(Out_); }

    AnsiBytes Out_;
};

// What a table encoder writes: all records, or the changed ones (with numbering).
class RowEncoder {
public:
    RowEncoder(Writer& writer, bool changesOnly, std::vector<TDeltaSource>* sources)
        : W_(writer), ChangesOnly_(changesOnly), Sources_(sources) {}

    void Table(const TRecordTable& table, int parentColumn, int parentRow) {
        std::vector<const TStoredRecord*> records;
        for (const auto& record : table.Records()) {
            if (!ChangesOnly_ || table.RecordHasChanges(*record)) {
                records.push_back(record.get());
            }
        }
        if (ChangesOnly_) {
            // The log in the order the changes were made; carriers of nested changes last.
            std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
                const Int64 ka = a->ChangeOrder ? a->ChangeOrder : INT64_MAX;
                const Int64 kb = b->ChangeOrder ? b->ChangeOrder : INT64_MAX;
                return ka < kb;
            });
        }
        W_.Unsigned(records.size());
        for (const TStoredRecord* record : records) {
            Record(table, *record, parentColumn, parentRow);
        }
    }

private:
    void Record(const TRecordTable& table, const TStoredRecord& record, int parentColumn,
                int parentRow) {
        const int rowNumber = NextRow_++;
        if (Sources_) {
            Sources_->push_back(
                {const_cast<TRecordTable*>(&table), record.Id, parentColumn, parentRow});
        }
        W_.Byte1(static_cast<Byte>(record.Status));
        const TTableSchema& schema = *table.Schema();
        switch (record.Status) {
        case TUpdateStatus::usModified:
            Values(schema, *record.Original, rowNumber, false);
            Values(schema, record.Values, rowNumber, true);
            break;
        case TUpdateStatus::usDeleted:
            // The nested rows of a deleted record were deleted with it.
            Values(schema, *record.Original, rowNumber, true);
            break;
        default:
            Values(schema, record.Values, rowNumber, true);
            break;
        }
    }

    void Values(const TTableSchema& schema, const TRow& row, int rowNumber, bool withNested) {
        for (size_t i = 0; i < schema.Columns.size(); ++i) {
            const FieldValue& v = row[i];
            if (const auto* nested = std::get_if<TNestedTable>(&v)) {
                // Nested rows travel once per record, with its current values.
                if (!withNested) {
                    W_.Byte1(tagNull);
                    continue;
                }
                W_.Byte1(tagNested);
                if (*nested) {
                    Table(**nested, static_cast<int>(i), rowNumber);
                } else {
                    // Not made yet: no rows.
                    W_.Unsigned(0);
                }
            } else if (std::holds_alternative<std::monostate>(v)) {
                W_.Byte1(tagNull);
            } else if (const auto* b = std::get_if<bool>(&v)) {
                W_.Byte1(*b ? tagTrue : tagFalse);
            } else if (const auto* n = std::get_if<Int64>(&v)) {
                W_.Byte1(tagInteger);
                W_.Signed(*n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                W_.Byte1(tagDouble);
                W_.Double(*d);
            } else {
                W_.Byte1(tagText);
                W_.Text(std::get<String>(v));
            }
        }
    }

    Writer& W_;
    bool ChangesOnly_;
    std::vector<TDeltaSource>* Sources_;
    int NextRow_ = 0;
};

// ----- reading --------------------------------------------------------------------------------

bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (t & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

[[noreturn]] void Mismatch(const TColumnDef& column) {
    Malformed("value of the wrong kind in column '" + column.Name + "'");
}

bool IsTextType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftWideString ||
           type == TFieldType::ftFixedChar || type == TFieldType::ftMemo;
}

class Reader {
public:
    Reader(std::string_view packet, char kind) : In_(packet) {
        if (In_.size() < 5 || std::memcmp(In_.data(), kMagic, sizeof kMagic) != 0) {
            Malformed("not a data packet");
        }
        if (In_[3] != kind) {
            Malformed(String("unexpected packet kind '") + In_[3] + "'");
        }
        if (static_cast<Byte>(In_[4]) != kVersion) {
            Malformed("unsupported version " + std::to_string(static_cast<Byte>(In_[4])));
        }
        Pos_ = 5;
    }

    size_t Remaining() const { return In_.size() - Pos_; }

    Byte Byte1() {
        if (Pos_ >= In_.size()) {
            Malformed("unexpected end");
        }
        return static_cast<Byte>(In_[Pos_++]);
    }

    uint64_t Unsigned() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const Byte b = Byte1();
            if (shift == 63 && (b & 0x7E)) {
                Malformed("integer too large");
            }
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                return value;
            }
        }
        Malformed("integer too long");
    }

    Int64 Signed() {
        const uint64_t raw = Unsigned();
        return static_cast<Int64>((raw >> 1) ^ (~(raw & 1) + 1));
    }

    // A count of items that each take at least one byte.
    size_t Count() {
        const uint64_t count = Unsigned();
        if (count > Remaining()) {
            Malformed("count " + std::to_string(count) + " exceeds the packet");
        }
        return static_cast<size_t>(count);
    }

    String Text() {
        const uint64_t length = Unsigned();
        if (length > Remaining()) {
            Malformed("text runs past the end");
        }
        String text(In_.substr(Pos_, static_cast<size_t>(length)));
        Pos_ += static_cast<size_t>(length);
        return text;
    }

    double Double() {
        if (Remaining() < 8) {
            Malformed("unexpected end");
        }
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<uint64_t>(static_cast<Byte>(In_[Pos_ + i])) << (8 * i);
        }
        Pos_ += 8;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::shared_ptr<TTableSchema> Schema(int depth) {
        if (depth > kMaxDepth) {
            Malformed("nesting too deep");
        }
        auto schema = std::make_shared<TTableSchema>();
        const uint64_t columns = Unsigned();
        if (columns > static_cast<uint64_t>(kMaxColumns) || columns > Remaining()) {
            Malformed("bad column count");
        }
        std::set<String> names;
        for (uint64_t i = 0; i < columns; ++i) {
            TColumnDef column;
            column.Name = Text();
            if (column.Name.empty() || static_cast<Int64>(column.Name.size()) > kMaxNameLength ||
                !ValidUtf8(column.Name)) {
                Malformed("bad column name");
            }
            if (!names.insert(UpperCase(column.Name)).second) {
                Malformed("duplicate column '" + column.Name + "'");
            }
            const Byte type = Byte1();
            if (type == 0 || type > static_cast<Byte>(TFieldType::ftDataSet)) {
                Malformed("bad type of column '" + column.Name + "'");
            }
            column.DataType = static_cast<TFieldType>(type);
            const Int64 size = Signed();
            if (size < 0 || size > 0x7FFFFFFF) {
                Malformed("bad size of column '" + column.Name + "'");
            }
            column.Size = static_cast<int>(size);
            const Byte flags = Byte1();
            if (flags > 1) {
                Malformed("bad flags of column '" + column.Name + "'");
            }
            column.Required = flags == 1;
            if (column.DataType == TFieldType::ftDataSet) {
                column.Nested = Schema(depth + 1);
            }
            schema->Columns.push_back(std::move(column));
        }
        return schema;
    }

    FieldValue Value(const TColumnDef& column, const std::function<void()>& nested) {
        const Byte tag = Byte1();
        const TFieldType type = column.DataType;
        switch (tag) {
        case tagNull:
            return {};
        case tagFalse:
        case tagTrue:
            if (type != TFieldType::ftBoolean && type != TFieldType::ftVariant) {
                Mismatch(column);
            }
            return tag == tagTrue;
        case tagInteger:
            switch (type) {
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftWord:
            case TFieldType::ftLargeint:
            case TFieldType::ftAutoInc:
            case TFieldType::ftVariant:
                return Signed();
            default:
                Mismatch(column);
            }
        case tagDouble:
            switch (type) {
            case TFieldType::ftFloat:
            case TFieldType::ftCurrency:
            case TFieldType::ftBCD:
            case TFieldType::ftDate:
            case TFieldType::ftTime:
            case TFieldType::ftDateTime:
            case TFieldType::ftVariant:
                return Double();
            default:
                Mismatch(column);
            }
        case tagText: {
            const bool bytes = type == TFieldType::ftBlob || type == TFieldType::ftBytes ||
                               type == TFieldType::ftVariant;
            if (!IsTextType(type) && !bytes) {
                Mismatch(column);
            }
            String text = Text();
            if (IsTextType(type) && !ValidUtf8(text)) {
                Malformed("text of column '" + column.Name + "' is not UTF-8");
            }
            return text;
        }
        case tagNested:
            if (type != TFieldType::ftDataSet) {
                Mismatch(column);
            }
            nested();
            return {};
        default:
            Malformed("unknown value tag " + std::to_string(tag));
        }
    }

    TUpdateStatus Status() {
        const Byte status = Byte1();
        if (status > static_cast<Byte>(TUpdateStatus::usDeleted)) {
            Malformed("bad update status " + std::to_string(status));
        }
        return static_cast<TUpdateStatus>(status);
    }

    void End() const {
        if (Pos_ != In_.size()) {
            Malformed("trailing bytes");
        }
    }

private:
    std::string_view In_;
    size_t Pos_ = 0;
};

// Reads rows into a table (data packets), with their statuses.
void ReadTableRows(Reader& reader, TRecordTable& table, int depth) {
    if (depth > kMaxDepth) {
        Malformed("nesting too deep");
    }
    const TTableSchema& schema = *table.Schema();
    const size_t count = reader.Count();
    for (size_t r = 0; r < count; ++r) {
        const TUpdateStatus status = reader.Status();
        auto readRow = [&](bool current) {
            // A data-set column gets its table only when rows come for it: an empty one is made
            // on first use (TRecordTable::NestedTableOf), so empty columns cost no table each.
            TRow row(schema.Columns.size());
            for (size_t i = 0; i < schema.Columns.size(); ++i) {
                const TColumnDef& column = schema.Columns[i];
                if (column.DataType == TFieldType::ftDataSet) {
                    row[i] = TNestedTable();
                }
                bool hadNested = false;
                FieldValue v = reader.Value(column, [&] {
                    if (!current) {
                        Malformed("nested rows in original values");
                    }
                    hadNested = true;
                    auto nested = std::make_shared<TRecordTable>(column.Nested);
                    ReadTableRows(reader, *nested, depth + 1);
                    if (!nested->Records().empty()) {
                        row[i] = std::move(nested);
                    }
                });
                if (!hadNested && column.DataType != TFieldType::ftDataSet) {
                    row[i] = std::move(v);
                }
            }
            return row;
        };
        std::optional<TRow> original;
        TRow values;
        if (status == TUpdateStatus::usModified) {
            original = readRow(false);
        }
        if (status == TUpdateStatus::usDeleted) {
            original = readRow(true);
            values = *original;
        } else {
            values = readRow(true);
            if (original) {
                // The original values share the record's nested rows.
                for (size_t i = 0; i < schema.Columns.size(); ++i) {
                    if (schema.Columns[i].DataType == TFieldType::ftDataSet) {
                        (*original)[i] = values[i];
                    }
                }
            }
        }
        table.Restore(std::move(values), std::move(original), status);
    }
}

void ReadDeltaRows(Reader& reader, const TTableSchema& schema, std::vector<TDeltaRow>& rows,
                   int& nextRow, int depth) {
    if (depth > kMaxDepth) {
        Malformed("nesting too deep");
    }
    const size_t count = reader.Count();
    for (size_t r = 0; r < count; ++r) {
        TDeltaRow row;
        row.RowNumber = nextRow++;
        row.Status = reader.Status();
        row.Nested.resize(schema.Columns.size());
        auto readValues = [&](TRow& into, bool current) {
            into.resize(schema.Columns.size());
            for (size_t i = 0; i < schema.Columns.size(); ++i) {
                const TColumnDef& column = schema.Columns[i];
                into[i] = reader.Value(column, [&] {
                    if (!current) {
                        Malformed("nested rows in original values");
                    }
                    ReadDeltaRows(reader, *column.Nested, row.Nested[i], nextRow, depth + 1);
                });
            }
        };
        if (row.Status == TUpdateStatus::usModified || row.Status == TUpdateStatus::usDeleted) {
            readValues(row.Original, row.Status == TUpdateStatus::usDeleted);
        }
        if (row.Status != TUpdateStatus::usDeleted) {
            readValues(row.Values, true);
        }
        rows.push_back(std::move(row));
    }
}

} // namespace

Variant PacketToVariant(const AnsiBytes& packet) {
    return Variant::FromBytes(
        std::span(reinterpret_cast<const Byte*>(packet.data()), packet.size()));
}

AnsiBytes PacketFromVariant(const Variant& packet) {
    if (packet.IsEmpty() || packet.IsNull()) {
        return {};
    }
    if (!packet.IsByteArray()) {
        Malformed("not a byte array");
    }
    const auto bytes = packet.Bytes();
    return AnsiBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

AnsiBytes EncodeDataPacket(const TRecordTable& table) {
    Writer writer('D');
    writer.Schema(*table.Schema());
    RowEncoder(writer, false, nullptr).Table(table, -1, -1);
    return writer.Take();
}

std::shared_ptr<TRecordTable> DecodeDataPacket(std::string_view packet) {
    Reader reader(packet, 'D');
    auto table = std::make_shared<TRecordTable>(reader.Schema(0));
    ReadTableRows(reader, *table, 0);
    reader.End();
    return table;
}

AnsiBytes EncodeRowsPacket(const TTableSchema& schema, const std::vector<TRow>& rows) {
    TRecordTable table(std::make_shared<TTableSchema>(schema));
    for (const TRow& row : rows) {
        if (row.size() != schema.Columns.size()) {
            throw EDatabaseError("Row does not match the columns");
        }
        table.AddFetched(row);
    }
    return EncodeDataPacket(table);
}

AnsiBytes EncodeDeltaPacket(const TRecordTable& table, std::vector<TDeltaSource>* sources) {
    Writer writer('U');
    writer.Schema(*table.Schema());
    RowEncoder(writer, true, sources).Table(table, -1, -1);
    return writer.Take();
}

TDeltaPacket DecodeDeltaPacket(std::string_view packet) {
    Reader reader(packet, 'U');
    TDeltaPacket delta;
    delta.Schema = reader.Schema(0);
    int nextRow = 0;
    ReadDeltaRows(reader, *delta.Schema, delta.Rows, nextRow, 0);
    reader.End();
    return delta;
}

AnsiBytes EncodeApplyResult(const TApplyResult& result) {
    Writer writer('E');
    writer.Byte1(result.Committed ? 1 : 0);
    writer.Unsigned(result.Errors.size());
    for (const TApplyError& error : result.Errors) {
        writer.Unsigned(static_cast<uint64_t>(error.RowNumber));
        writer.Text(error.Message);
        writer.Text(error.Context);
        writer.Signed(error.ErrorCode);
        writer.Signed(error.PreviousError);
    }
    return writer.Take();
}

TApplyResult DecodeApplyResult(std::string_view packet) {
    Reader reader(packet, 'E');
    TApplyResult result;
    const Byte committed = reader.Byte1();
    if (committed > 1) {
        Malformed("bad committed flag");
    }
    result.Committed = committed == 1;
    const size_t count = reader.Count();
    for (size_t i = 0; i < count; ++i) {
        TApplyError error;
        const uint64_t row = reader.Unsigned();
        if (row > 0x7FFFFFFF) {
            Malformed("bad row number");
        }
        error.RowNumber = static_cast<int>(row);
        error.Message = reader.Text();
        error.Context = reader.Text();
        const Int64 code = reader.Signed();
        const Int64 previous = reader.Signed();
        if (code < INT32_MIN || code > INT32_MAX || previous < INT32_MIN || previous > INT32_MAX) {
            Malformed("bad error code");
        }
        error.ErrorCode = static_cast<int>(code);
        error.PreviousError = static_cast<int>(previous);
        result.Errors.push_back(std::move(error));
    }
    reader.End();
    return result;
}

} // namespace platform
