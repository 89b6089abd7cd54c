/*
 * Turns record tables, change logs and apply results into compact byte packets and back. A packet
 * opens with a header naming its kind: 'D' for data, 'U' for changes, 'E' for an apply result;
 * data and change packets follow it with the schema and then the rows. Values carry a tag but no
 * column name, so both sides must walk columns in schema order. Encoding runs from RowEncoder or
 * TRowsPacketWriter into a Writer, decoding from a bounds-checked Reader into the row readers,
 * which recurse for nested tables. Change packets don't store row numbers: encoder and decoder
 * count rows in the same order, a parent before its nested rows.
 */
#include "platform/data/Packet.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

namespace platform {

namespace {

// An array without a terminating zero, so sizeof gives 3 and the kind and version bytes follow at
// offsets 3 and 4, where Reader looks for them.
constexpr char kMagic[] = {'K', 'D', 'P'};
constexpr Byte kVersion = 1;
// Bounds the recursion of the readers. The top table is depth 0, so eight levels may lie beneath
// it; a ninth raises.
constexpr int kMaxDepth = 8;
constexpr Int64 kMaxColumns = 4096;
// Counted in bytes of UTF-8, not in characters.
constexpr Int64 kMaxNameLength = 256;
// The most bytes an unsigned number takes.
constexpr size_t kMaxUnsigned = 10;

// These values are the bytes in the packet, so their order is part of the format. They also serve
// as bit numbers in ColumnReading::Tags, and tagNested must stay the last one that can start an
// ordinary value, because AppendValue and ReadingOf use it as their upper bound. tagSame comes
// after it on purpose.
enum Tag : Byte { tagNull, tagFalse, tagTrue, tagInteger, tagDouble, tagText, tagNested, tagSame };

// Out of line and cold: the checks of every value only call it.
[[noreturn, gnu::cold, gnu::noinline]] void Malformed(std::string_view what) {
    throw EDatabaseError("Invalid data packet: " + String(what));
}

// ----- writing --------------------------------------------------------------------------------

class Writer {
public:
    // Values only, without a header.
    Writer() = default;
    // Writes the five header bytes that the Reader constructor checks: the magic, the kind, the
    // version.
    explicit Writer(char kind) {
        Append(std::string_view(kMagic, sizeof kMagic));
        Byte1(static_cast<Byte>(kind));
        Byte1(kVersion);
    }

    // Reserves the longest possible form but advances only by the bytes really written, so the
    // length need not be worked out beforehand.
    void Unsigned(uint64_t value) { used_ += PutUnsigned(Room(kMaxUnsigned), value); }
    void Signed(Int64 value) {
        // Moves the sign to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
        // become 0, 1, 2, 3. For -3 the shift gives -6, and the XOR with all ones gives 5, a
        // single byte; without this step a negative number would take ten bytes.
        Unsigned((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    void Byte1(Byte b) {
        *Room(1) = static_cast<char>(b);
        ++used_;
    }
    // Its length, then its bytes, in one reservation.
    void Text(std::string_view text) {
        // The length prefix has a variable size, so room is taken for its longest form and the
        // text is copied right behind the bytes it really used.
        char* const out = Room(kMaxUnsigned + text.size());
        const size_t head = PutUnsigned(out, text.size());
        std::memcpy(out + head, text.data(), text.size());
        used_ += head + text.size();
    }
    // Eight bytes, least significant first.
    void Double(double value) {
        // The bit pattern is copied, not the number converted, so the value comes back exactly,
        // NaN included.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char* const out = Room(sizeof bits);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &bits, sizeof bits);
        } else {
            for (size_t i = 0; i < sizeof bits; ++i) {
                out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
        }
        used_ += sizeof bits;
    }
    // The bytes must not lie in this writer's own buffer, since Room may move it before they are
    // copied.
    void Append(std::string_view bytes) {
        if (!bytes.empty()) {
            std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
            used_ += bytes.size();
        }
    }
    // Opens a gap at an earlier offset by shifting the tail. Offsets noted before the gap stay
    // valid, those behind it move by the inserted length; TRowsPacketWriter::EndNested relies on
    // the first. The cost grows with the length of the tail.
    void Insert(size_t at, std::string_view bytes) {
        Room(bytes.size());
        // Taken after Room, which may have moved the buffer.
        char* const data = buffer_.data();
        std::memmove(data + at + bytes.size(), data + at, used_ - at);
        std::memcpy(data + at, bytes.data(), bytes.size());
        used_ += bytes.size();
    }

    // A scalar value with its tag; a data-set column's value is written as null.
    void Value(const FieldValue& value) {
        // The overloads of Tagged choose the tag by the type the variant holds, not by the type of
        // a column. A bool is its tag alone, with no bytes after it.
        std::visit([this](const auto& alternative) { Tagged(alternative); }, value);
    }

    void Schema(const TTableSchema& schema) {
        Unsigned(schema.Columns.size());
        for (const TColumnDef& column : schema.Columns) {
            Text(column.Name);
            Byte1(static_cast<Byte>(column.DataType));
            Signed(column.Size);
            Byte1(column.Required ? 1 : 0);
            if (column.DataType == TFieldType::ftDataSet) {
                // The nested schema follows its column directly. A missing one is written as a
                // schema of no columns, because the reader expects one after each data-set column.
                Schema(column.Nested ? *column.Nested : TTableSchema{});
            }
        }
    }

    // The bytes written so far, not buffer_.size(), which includes spare room. The view that Bytes
    // gives holds only until the next write.
    size_t Size() const { return used_; }
    std::string_view Bytes() const { return {buffer_.data(), used_}; }
    AnsiBytes Take() {
        // Cuts off the spare room, which would otherwise travel as trailing bytes and be refused
        // by Reader::End.
        buffer_.resize(used_);
        used_ = 0;
        return std::move(buffer_);
    }

private:
    void Tagged(std::monostate) { Byte1(tagNull); }
    void Tagged(bool flag) { Byte1(flag ? tagTrue : tagFalse); }
    void Tagged(Int64 number) {
        Byte1(tagInteger);
        Signed(number);
    }
    void Tagged(double number) {
        Byte1(tagDouble);
        Double(number);
    }
    void Tagged(const String& text) {
        Byte1(tagText);
        Text(text);
    }
    void Tagged(const TNestedTable&) { Byte1(tagNull); }

    // The bytes of an unsigned number, seven bits each, least significant first; returns their
    // count.
    static size_t PutUnsigned(char* out, uint64_t value) {
        // Each byte but the last has its high bit set. For 300: the low seven bits are 44, written
        // as 0xAC, then 300 >> 7 = 2 is written as 0x02. Zero skips the loop and still takes one
        // byte. The caller provides room for kMaxUnsigned bytes.
        size_t length = 0;
        for (; value >= 0x80; value >>= 7) {
            out[length++] = static_cast<char>(value | 0x80);
        }
        out[length++] = static_cast<char>(value);
        return length;
    }

    // Where the next n bytes go: values are written in place, the buffer grows by doubling
    // (appending byte by byte to a string costs a call and a terminator per byte).
    char* Room(size_t n) {
        // used_ never exceeds the buffer's size, so the subtraction can't wrap. The caller adds
        // what it wrote to used_ itself, and the pointer is good only until the next call of Room.
        if (buffer_.size() - used_ < n) {
            Grow(n);
        }
        return buffer_.data() + used_;
    }
    [[gnu::noinline]] void Grow(size_t n) {
        // Doubling alone would not do for an empty buffer or for a text longer than the buffer, so
        // the need plus 256 is the lower limit: a first request of 10 bytes gives 266.
        buffer_.resize(std::max(buffer_.size() * 2, used_ + n + 256));
    }

    AnsiBytes buffer_;
    size_t used_ = 0;
};

// What a table encoder writes: all records, or the changed ones (with numbering).
class RowEncoder {
public:
    RowEncoder(Writer& writer, bool changesOnly, std::vector<TDeltaSource>* sources)
        : W_(writer), changesOnly_(changesOnly), sources_(sources) {}

    void Table(const TRecordTable& table, int parentColumn, int parentRow) {
        // The records are picked first because their count goes ahead of them in the packet.
        std::vector<const TStoredRecord*> records;
        for (const auto& record : table.Records()) {
            if (!changesOnly_ || table.RecordHasChanges(*record)) {
                records.push_back(record.get());
            }
        }
        if (changesOnly_) {
            // The log in the order the changes were made; carriers of nested changes last.
            std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
                // A ChangeOrder of 0 means no place in the log and is sorted as the largest
                // number: orders 5, 0, 2 are written as 2, 5, 0. The stable sort keeps table order
                // among equal ones.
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
        // The number is taken before any value is written, so a row's nested rows get higher
        // numbers than the row itself. ReadDeltaRows counts the same way; changing the order on
        // one side would attach errors to the wrong rows.
        const int rowNumber = nextRow_++;
        // One entry is added per row in numbering order, so with a vector that starts empty, entry
        // n describes row n.
        if (sources_) {
            sources_->push_back(
                {const_cast<TRecordTable*>(&table), record.Id, parentColumn, parentRow});
        }
        W_.Byte1(static_cast<Byte>(record.Status));
        const TTableSchema& schema = *table.Schema();
        switch (record.Status) {
        case TUpdateStatus::usModified:
            // The original values go first, because the current ones may refer back to them with
            // tagSame, which the decoder can resolve only once it has read them.
            Values(schema, *record.Original, rowNumber, false);
            Values(schema, record.Values, rowNumber, true, &*record.Original);
            break;
        case TUpdateStatus::usDeleted:
            // The nested rows of a deleted record were deleted with it.
            Values(schema, *record.Original, rowNumber, true);
            break;
        default:
            // Unmodified and inserted records have only current values to send. In a change packet
            // an unmodified one appears because of changes in its nested rows.
            Values(schema, record.Values, rowNumber, true);
            break;
        }
    }

    // In a change packet, a modified row's current values name those equal to the original
    // ones instead of repeating them: most columns of a changed row keep their values.
    void Values(const TTableSchema& schema, const TRow& row, int rowNumber, bool withNested,
                const TRow* original = nullptr) {
        // Data packets repeat the values in full, since ReadTableRows has no handling for tagSame.
        // In a change packet, an original of (7, 'ab', null) and current values of (7, 'cd', null)
        // go out as same, text 'cd', same.
        const bool markSame = changesOnly_ && original != nullptr;
        const size_t count = schema.Columns.size();
        for (size_t i = 0; i < count; ++i) {
            const FieldValue& v = row[i];
            if (const auto* nested = std::get_if<TNestedTable>(&v)) {
                // Nested rows travel once per record, with its current values.
                if (!withNested) {
                    W_.Byte1(tagNull);
                    continue;
                }
                W_.Byte1(tagNested);
                if (*nested) {
                    // The column index and this row's number become the parent of the nested rows,
                    // while nextRow_ keeps counting across all levels.
                    Table(**nested, static_cast<int>(i), rowNumber);
                } else {
                    // Not made yet: no rows.
                    W_.Unsigned(0);
                }
            } else if (markSame && v == (*original)[i]) {
                W_.Byte1(tagSame);
            } else {
                W_.Value(v);
            }
        }
    }

    Writer& W_;
    bool changesOnly_;
    std::vector<TDeltaSource>* sources_;
    int nextRow_ = 0;
};

// ----- reading --------------------------------------------------------------------------------

// The length of the ASCII run that text begins with, in whole words of eight bytes.
size_t AsciiWords(std::string_view text) {
    // The mask tests the high bit of eight bytes at once, whatever the byte order; memcpy allows
    // any alignment. Up to seven ASCII bytes at the end are left to the caller: a text of 20 ASCII
    // bytes gives 16.
    size_t i = 0;
    for (uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080u) {
            break;
        }
    }
    return i;
}

bool ValidUtf8(std::string_view text) {
    // Skips the plain ASCII start quickly, then decodes one character at a time. The bytes E2 82
    // AC, for instance, give 2, then 0x82, then 0x20AC. An empty text is valid.
    size_t i = AsciiWords(text);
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
        // Checked before the loop below, which would otherwise read past a character cut off at
        // the end of the text.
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
        // Indexed by the number of bytes, so the first two entries are only fillers. It refuses
        // characters spelled longer than needed: C0 AF decodes to 0x2F, below the 0x80 that two
        // bytes must reach. Surrogates and codes above 0x10FFFF are refused as well.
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

// The types whose text must be UTF-8. ftBlob and ftBytes also travel under tagText, but hold
// arbitrary bytes and are left out here; so is ftVariant.
bool IsTextType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftWideString ||
           type == TFieldType::ftFixedChar || type == TFieldType::ftMemo;
}

// Whether a value of that tag may stand in a column of that type.
bool TagFits(Tag tag, TFieldType type) {
    switch (tag) {
    case tagNull:
        // Null fits even a column marked Required; that flag plays no part in reading values.
        return true;
    case tagFalse:
    case tagTrue:
        return type == TFieldType::ftBoolean || type == TFieldType::ftVariant;
    // Numbers are not converted between kinds: an integer in an ftFloat column is refused, as is a
    // double in an ftInteger column.
    case tagInteger:
        return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
               type == TFieldType::ftWord || type == TFieldType::ftLargeint ||
               type == TFieldType::ftAutoInc || type == TFieldType::ftVariant;
    case tagDouble:
        return type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
               type == TFieldType::ftBCD || type == TFieldType::ftDate ||
               type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
               type == TFieldType::ftVariant;
    case tagText:
        return IsTextType(type) || type == TFieldType::ftBlob || type == TFieldType::ftBytes ||
               type == TFieldType::ftVariant;
    case tagNested:
        return type == TFieldType::ftDataSet;
    case tagSame:
        // Taken before a value is read, where it may stand.
        return false;
    }
    return false;
}

// How the values of one column are read: the tags that may stand in it, one bit per tag, and
// whether its texts must be UTF-8; worked out once per column and packet.
struct ColumnReading {
    // Points into the schema, which must outlive the reading and keep its columns in place.
    const TColumnDef* Column = nullptr;
    uint32_t Tags = 0;
    bool Utf8 = false;
};

ColumnReading ReadingOf(const TColumnDef& column) {
    ColumnReading reading{&column, 0, IsTextType(column.DataType)};
    // For ftBoolean the null, false and true tags set bits 0, 1 and 2, giving 7; for ftInteger
    // bits 0 and 3 give 9. A value is then checked with one AND instead of a walk through TagFits.
    for (Byte tag = tagNull; tag <= tagNested; ++tag) {
        if (TagFits(static_cast<Tag>(tag), column.DataType)) {
            reading.Tags |= 1u << tag;
        }
    }
    return reading;
}

std::vector<ColumnReading> ReadingsOf(const TTableSchema& schema) {
    std::vector<ColumnReading> readings;
    readings.reserve(schema.Columns.size());
    for (const TColumnDef& column : schema.Columns) {
        readings.push_back(ReadingOf(column));
    }
    return readings;
}

// Gives the tag Writer would use for a value, so that a row in memory can be held to the rules for
// packets. The one difference is a nested table, which Writer::Value writes as null but which is
// reported here as tagNested.
Tag TagOf(const FieldValue& value) {
    if (std::holds_alternative<TNestedTable>(value)) {
        return tagNested;
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        return *b ? tagTrue : tagFalse;
    }
    if (std::holds_alternative<Int64>(value)) {
        return tagInteger;
    }
    if (std::holds_alternative<double>(value)) {
        return tagDouble;
    }
    if (std::holds_alternative<String>(value)) {
        return tagText;
    }
    return tagNull;
}

// A cursor over bytes it does not own, so the packet must outlive it. pos_ never passes the end:
// the methods check what is left before they take it, and raise instead of reading on. That is why
// Remaining can subtract without wrapping.
class Reader {
public:
    Reader(std::string_view packet, char kind) : in_(packet) {
        // The size is tested first, as the comparisons that follow read the first five bytes.
        if (in_.size() < 5 || std::memcmp(in_.data(), kMagic, sizeof kMagic) != 0) {
            Malformed("not a data packet");
        }
        if (in_[3] != kind) {
            Malformed(String("unexpected packet kind '") + in_[3] + "'");
        }
        if (static_cast<Byte>(in_[4]) != kVersion) {
            Malformed("unsupported version " + std::to_string(static_cast<Byte>(in_[4])));
        }
        pos_ = 5;
    }

    size_t Remaining() const { return in_.size() - pos_; }

    Byte Byte1() {
        if (pos_ >= in_.size()) {
            Malformed("unexpected end");
        }
        return static_cast<Byte>(in_[pos_++]);
    }

    uint64_t Unsigned() {
        // Most counts, lengths and small numbers take one byte.
        if (pos_ < in_.size() && !(static_cast<Byte>(in_[pos_]) & 0x80)) {
            return static_cast<Byte>(in_[pos_++]);
        }
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const Byte b = Byte1();
            // The tenth byte starts at bit 63, so only its lowest bit still fits into 64 bits;
            // anything higher would be lost in the shift. If that byte also announces another one,
            // the loop ends and the number is refused as too long.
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
        // Undoes Writer::Signed: the second term is 0 for an even number and all ones for an odd
        // one. 5 gives 2 XOR all ones, which is -3.
        return static_cast<Int64>((raw >> 1) ^ (~(raw & 1) + 1));
    }

    // A count of items that each take at least one byte.
    size_t Count() {
        // Limiting the count to the bytes left stops a short packet from claiming a huge number of
        // items before any loop or reservation uses it. It also makes the narrowing to size_t
        // lossless.
        const uint64_t count = Unsigned();
        if (count > Remaining()) {
            Malformed("count " + std::to_string(count) + " exceeds the packet");
        }
        return static_cast<size_t>(count);
    }

    String Text() { return String(TextView()); }

    // The bytes of a text, where they stand in the packet.
    std::string_view TextView() {
        const uint64_t length = Unsigned();
        if (length > Remaining()) {
            Malformed("text runs past the end");
        }
        // Nothing is copied, so the view is valid only while the packet's bytes are. UTF-8 is left
        // for the caller to check.
        const std::string_view text = in_.substr(pos_, static_cast<size_t>(length));
        pos_ += static_cast<size_t>(length);
        return text;
    }

    double Double() {
        if (Remaining() < 8) {
            Malformed("unexpected end");
        }
        uint64_t bits = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&bits, in_.data() + pos_, sizeof bits);
        } else {
            for (size_t i = 0; i < sizeof bits; ++i) {
                bits |= static_cast<uint64_t>(static_cast<Byte>(in_[pos_ + i])) << (8 * i);
            }
        }
        pos_ += sizeof bits;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Reads what Writer::Schema wrote, in the same order, and recurses for data-set columns.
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
            // Names are compared in upper case, so "Qty" and "QTY" clash. The set belongs to one
            // level: a nested table may reuse names of its parent.
            if (!names.insert(UpperCase(column.Name)).second) {
                Malformed("duplicate column '" + column.Name + "'");
            }
            const Byte type = Byte1();
            // Must come before the cast, so that only numbers from 1 up to ftDataSet become a
            // field type.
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
                // A data-set column thus always gets a schema, possibly one without columns, and
                // the row readers can use column.Nested without testing it.
                column.Nested = Schema(depth + 1);
            }
            schema->Columns.push_back(std::move(column));
        }
        return schema;
    }

    // Appends a value of the column to the row; for a data-set column, nested() reads its rows
    // and gives the value that stands for them.
    template <class ReadNested>
    void AppendValue(TRow& row, const ColumnReading& column, ReadNested&& nested) {
        const Byte tag = Byte1();
        // Has to precede the bit test below: shifting by a tag of 32 or more would be undefined.
        // It also turns away tagSame, which only TakeSame accepts.
        if (tag > tagNested) {
            Malformed("unknown value tag " + std::to_string(tag));
        }
        if (!(column.Tags & (1u << tag))) {
            Mismatch(*column.Column);
        }
        switch (tag) {
        case tagFalse:
        case tagTrue:
            // Naming the alternative fixes the type stored in the row, so that no implicit
            // conversion chooses another one.
            row.emplace_back(std::in_place_type<bool>, tag == tagTrue);
            break;
        case tagInteger:
            row.emplace_back(std::in_place_type<Int64>, Signed());
            break;
        case tagDouble:
            row.emplace_back(std::in_place_type<double>, Double());
            break;
        case tagText: {
            const std::string_view text = TextView();
            if (column.Utf8 && !ValidUtf8(text)) {
                Malformed("text of column '" + column.Column->Name + "' is not UTF-8");
            }
            row.emplace_back(std::in_place_type<String>, text);
            break;
        }
        case tagNested:
            // nested() reads the rows from the same reader and must consume all of them, as the
            // next column's tag follows directly.
            row.push_back(nested());
            break;
        default:
            // Only tagNull gets here; the checks above have dealt with the rest.
            row.emplace_back();
            break;
        }
    }

    // Takes the mark of a value equal to the original one, when it comes next.
    bool TakeSame() {
        // Moves on only when the mark is there. Otherwise, and at the end of the packet, nothing
        // is consumed and AppendValue can read or refuse what follows.
        if (pos_ < in_.size() && static_cast<Byte>(in_[pos_]) == tagSame) {
            ++pos_;
            return true;
        }
        return false;
    }

    TUpdateStatus Status() {
        const Byte status = Byte1();
        if (status > static_cast<Byte>(TUpdateStatus::usDeleted)) {
            Malformed("bad update status " + std::to_string(status));
        }
        return static_cast<TUpdateStatus>(status);
    }

    void End() const {
        // Called last by the decoders, so that a packet with bytes left over is refused rather
        // than partly understood.
        if (pos_ != in_.size()) {
            Malformed("trailing bytes");
        }
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

// Reads rows into a table (data packets), with their statuses.
void ReadTableRows(Reader& reader, TRecordTable& table, int depth) {
    if (depth > kMaxDepth) {
        Malformed("nesting too deep");
    }
    // A count may pass the check in Count and still be too high, since a row takes more than one
    // byte if it has columns. The reservation below therefore also divides: with 60 bytes left and
    // 5 columns, at most 10 rows are reserved, whatever the count says.
    const size_t count = reader.Count();
    if (count == 0) {
        return;
    }
    const TTableSchema& schema = *table.Schema();
    const std::vector<ColumnReading> columns = ReadingsOf(schema);
    // Every row takes its status and a tag per column.
    table.Reserve(std::min(count, reader.Remaining() / (1 + columns.size())));
    for (size_t r = 0; r < count; ++r) {
        const TUpdateStatus status = reader.Status();
        // With current false it reads the original values of a modified record, in which nested
        // rows are not allowed because they come with the current values.
        auto readRow = [&](bool current) {
            // A data-set column gets its table only when rows come for it: an empty one is made
            // on first use (TRecordTable::NestedTableOf), so empty columns cost no table each.
            TRow row;
            row.reserve(columns.size());
            for (const ColumnReading& reading : columns) {
                const TColumnDef& column = *reading.Column;
                reader.AppendValue(row, reading, [&]() -> FieldValue {
                    if (!current) {
                        Malformed("nested rows in original values");
                    }
                    auto nested = std::make_shared<TRecordTable>(column.Nested);
                    ReadTableRows(reader, *nested, depth + 1);
                    return nested->Records().empty() ? TNestedTable() : std::move(nested);
                });
                // A null read for a data-set column is replaced by an empty TNestedTable. Code
                // such as RowEncoder::Values recognises these columns by the alternative the value
                // holds, so a plain null would be taken for a scalar.
                if (column.DataType == TFieldType::ftDataSet &&
                    !std::holds_alternative<TNestedTable>(row.back())) {
                    row.back() = TNestedTable();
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
            // A deleted record is sent with one set of values, nested rows included. They serve as
            // both original and current values here.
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

bool HasNestedColumns(const TTableSchema& schema) {
    return std::any_of(schema.Columns.begin(), schema.Columns.end(), [](const TColumnDef& column) {
        return column.DataType == TFieldType::ftDataSet;
    });
}

// Appends to rows, and recurses for nested ones. nextRow is shared by all levels, which gives each
// row the number that RowEncoder gave it.
void ReadDeltaRows(Reader& reader, const TTableSchema& schema, std::vector<TDeltaRow>& rows,
                   int& nextRow, int depth) {
    if (depth > kMaxDepth) {
        Malformed("nesting too deep");
    }
    const size_t count = reader.Count();
    if (count == 0) {
        return;
    }
    const bool hasNested = HasNestedColumns(schema);
    const std::vector<ColumnReading> columns = ReadingsOf(schema);
    // Every row takes its status and a tag per column.
    rows.reserve(rows.size() + std::min(count, reader.Remaining() / (1 + columns.size())));
    for (size_t r = 0; r < count; ++r) {
        // The reference stays valid while the row is read: nested rows are added to vectors inside
        // it, and this vector grows again only in the next round.
        TDeltaRow& row = rows.emplace_back();
        row.RowNumber = nextRow++;
        row.Status = reader.Status();
        if (hasNested) {
            // Sized before any value is read, because nested rows are stored by column index.
            row.Nested.resize(columns.size());
        }
        auto readValues = [&](TRow& into, bool current) {
            const size_t count = columns.size();
            into.reserve(count);
            // The current values of a modified row may name those equal to the original ones.
            const bool sameAllowed = current && row.Status == TUpdateStatus::usModified;
            for (size_t i = 0; i < count; ++i) {
                const TColumnDef& column = *columns[i].Column;
                // Elsewhere the mark is not taken here, so it reaches AppendValue and raises as an
                // unknown tag.
                if (sameAllowed && reader.TakeSame()) {
                    if (column.DataType == TFieldType::ftDataSet) {
                        Malformed("nested rows in original values");
                    }
                    // The original values have been read in full by now, so index i exists.
                    into.push_back(row.Original[i]);
                    // Kept stays empty until the first value is named as the same, and then has
                    // one entry per column. An empty Kept means that all values were sent in full.
                    if (row.Kept.empty())
                        row.Kept.resize(count);
                    row.Kept[i] = true;
                    continue;
                }
                reader.AppendValue(into, columns[i], [&]() -> FieldValue {
                    if (!current) {
                        Malformed("nested rows in original values");
                    }
                    // The rows go to row.Nested, and the value in the row itself stays null.
                    ReadDeltaRows(reader, *column.Nested, row.Nested[i], nextRow, depth + 1);
                    return {};
                });
            }
        };
        if (row.Status == TUpdateStatus::usModified || row.Status == TUpdateStatus::usDeleted) {
            // For a deleted row the original values count as current, which lets its nested rows
            // through; for a modified row they are refused here.
            readValues(row.Original, row.Status == TUpdateStatus::usDeleted);
        }
        if (row.Status != TUpdateStatus::usDeleted) {
            readValues(row.Values, true);
        }
    }
}

} // namespace

Variant PacketToVariant(const AnsiBytes& packet) {
    return Variant::FromBytes(
        std::span(reinterpret_cast<const Byte*>(packet.data()), packet.size()));
}

AnsiBytes PacketFromVariant(const Variant& packet) {
    // An empty or null variant gives no bytes instead of raising. The decoders would refuse such a
    // packet, so a caller that allows it must test for it first.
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
    // The top table has no parent, hence -1 for column and row.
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
    TRowsPacketWriter writer(schema);
    for (const TRow& row : rows) {
        if (row.size() != schema.Columns.size()) {
            throw EDatabaseError("Row does not match the columns");
        }
        writer.Row(row);
    }
    return writer.Finish();
}

// The row count stands before the rows but is known only at the end, so the header with its schema
// and the rows are collected in two writers and joined by Finish.
class TRowsPacketWriter::Impl {
public:
    explicit Impl(const TTableSchema& schema) : Header('D') { Header.Schema(schema); }

    Writer Header;
    Writer Rows;
    // Per data-set column being written: where its row count goes and its rows so far.
    struct Nested {
        // An offset rather than a pointer, since the buffer moves as it grows.
        size_t CountAt = 0;
        size_t Rows = 0;
    };
    std::vector<Nested> Open;
    size_t TopRows = 0;
};

TRowsPacketWriter::TRowsPacketWriter(const TTableSchema& schema)
    : impl_(std::make_unique<Impl>(schema)) {
}

TRowsPacketWriter::~TRowsPacketWriter() = default;

void TRowsPacketWriter::Row(const TRow& row) {
    BeginRow();
    for (const FieldValue& value : row) {
        if (const auto* nested = std::get_if<TNestedTable>(&value)) {
            BeginNested();
            if (*nested) {
                for (const auto& record : (*nested)->Records()) {
                    // Nested rows pass through the same method while their column is open, so they
                    // are counted there and not as top rows. Only current values are sent.
                    Row(record->Values);
                }
            }
            EndNested();
        } else {
            impl_->Rows.Value(value);
        }
    }
}

void TRowsPacketWriter::BeginRow() {
    // The row counts for the innermost open data-set column, or for the packet if none is open.
    // One value per column must follow in schema order, because the reader assigns values by
    // position.
    ++(impl_->Open.empty() ? impl_->TopRows : impl_->Open.back().Rows);
    impl_->Rows.Byte1(static_cast<Byte>(TUpdateStatus::usUnmodified));
}

void TRowsPacketWriter::Null() {
    impl_->Rows.Byte1(tagNull);
}

void TRowsPacketWriter::Integer(Int64 value) {
    impl_->Rows.Byte1(tagInteger);
    impl_->Rows.Signed(value);
}

void TRowsPacketWriter::Float(double value) {
    impl_->Rows.Byte1(tagDouble);
    impl_->Rows.Double(value);
}

void TRowsPacketWriter::Text(std::string_view text) {
    impl_->Rows.Byte1(tagText);
    impl_->Rows.Text(text);
}

void TRowsPacketWriter::BeginNested() {
    impl_->Rows.Byte1(tagNested);
    // Notes the place right behind the tag, where the count belongs once the rows are known.
    impl_->Open.push_back({impl_->Rows.Size(), 0});
}

void TRowsPacketWriter::EndNested() {
    // Needs a matching BeginNested, as there must be an open entry to take. Columns close from the
    // inside out, and an outer count's place lies before the inner one, so inserting here does not
    // shift it. With the tag at offset 20 and two rows, the byte 2 is inserted at 21.
    const Impl::Nested nested = impl_->Open.back();
    impl_->Open.pop_back();
    Writer count;
    count.Unsigned(nested.Rows);
    impl_->Rows.Insert(nested.CountAt, count.Bytes());
}

size_t TRowsPacketWriter::RowCount() const {
    // Rows of nested tables are not included.
    return impl_->TopRows;
}

// To be called once, after all nested columns are closed: open ones would lack their counts, and
// Take leaves the header empty.
AnsiBytes TRowsPacketWriter::Finish() {
    impl_->Header.Unsigned(impl_->TopRows);
    impl_->Header.Append(impl_->Rows.Bytes());
    return impl_->Header.Take();
}

// sources may be null when the caller does not need to trace row numbers back to records.
AnsiBytes EncodeDeltaPacket(const TRecordTable& table, std::vector<TDeltaSource>* sources) {
    Writer writer('U');
    writer.Schema(*table.Schema());
    RowEncoder(writer, true, sources).Table(table, -1, -1);
    return writer.Take();
}

TDeltaPacket DecodeDeltaPacket(std::string_view packet) {
    Reader reader(packet, 'U');
    TDeltaPacket delta;
    // Stored before the rows are read, as they are interpreted by it and it is handed on with
    // them.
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
        // Expects a number of zero or more: -1 would become the largest 64-bit value, which
        // DecodeApplyResult refuses.
        writer.Unsigned(static_cast<uint64_t>(error.RowNumber));
        writer.Text(error.Message);
        writer.Text(error.Context);
        writer.Signed(error.ErrorCode);
        writer.Signed(error.PreviousError);
        writer.Byte1(error.Current ? 1 : 0);
        if (error.Current) {
            writer.Unsigned(error.Current->size());
            for (const FieldValue& value : *error.Current) {
                writer.Value(value);
            }
        }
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
        // Checked while still unsigned, so that the cast to int can neither overflow nor turn
        // negative.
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
        const Byte hasCurrent = reader.Byte1();
        if (hasCurrent > 1) {
            Malformed("bad current row flag");
        }
        if (hasCurrent == 1) {
            // Of any kind here; the client checks the values against its columns.
            static const TColumnDef anyValue{"current row", TFieldType::ftVariant, 0, false, {}};
            // As a variant column takes any scalar, this checks the form of the values only, and
            // their text is not tested for UTF-8. CheckRowFits does both once the real columns are
            // known. A nested value already fails on its tag.
            const ColumnReading anyReading = ReadingOf(anyValue);
            TRow current;
            for (size_t count = reader.Count(); current.size() < count;) {
                reader.AppendValue(current, anyReading, []() -> FieldValue {
                    Malformed("nested rows in a current row");
                });
            }
            error.Current = std::move(current);
        }
        result.Errors.push_back(std::move(error));
    }
    reader.End();
    return result;
}

// Holds a row that was not read against a schema, such as the current row of an apply error, to
// the rules AppendValue applies. It is stricter on one point: nested tables are refused, so a
// data-set column may hold only null.
void CheckRowFits(const TTableSchema& schema, const TRow& row) {
    if (row.size() != schema.Columns.size()) {
        Malformed("a row of " + std::to_string(row.size()) + " values for " +
                  std::to_string(schema.Columns.size()) + " columns");
    }
    for (size_t i = 0; i < row.size(); ++i) {
        const TColumnDef& column = schema.Columns[i];
        const Tag tag = TagOf(row[i]);
        if (tag == tagNested || !TagFits(tag, column.DataType)) {
            Mismatch(column);
        }
        if (tag == tagText && IsTextType(column.DataType) && !ValidUtf8(std::get<String>(row[i]))) {
            Malformed("text of column '" + column.Name + "' is not UTF-8");
        }
    }
}

} // namespace platform
