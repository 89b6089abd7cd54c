/*
 * Builds the two mapping tables between GBK and BIG5 by decoding the pair at each position,
 * converting its script and encoding the result in the other code page, then prints them as text.
 * The PairAt functions turn a position into a pair and drive both building and printing; the
 * TablePosition functions go the other way, from a pair to its position. Nothing is cached: each
 * build runs the code page calls and the script converter again.
 */
#include "platform/text/GbBig5CodeTable.h"

#include "platform/text/AnsiText.h"
#include "platform/text/ScriptConversion.h"

#include <cstdio>
#include <unicode/utf8.h>

namespace platform {

namespace {

// Starts of the second, third and fourth GBK area. Each is the previous start plus rows times
// columns: 87 * 94 = 8178, 8178 + 32 * 191 = 14290, 14290 + 85 * 97 = 22535.
constexpr int kGbArea2 = 8178;
constexpr int kGbArea3 = 14290;
constexpr int kGbArea4 = 22535;

bool InRange(int value, int low, int high) noexcept {
    return value >= low && value <= high;
}

// The pair's only character in a code page, or nothing when the pair does not decode to one.
std::optional<char32_t> DecodePair(BytePair pair, CodePage codePage) {
    const char bytes[2] = {char(pair.first), char(pair.second)};
    const String text = DecodeAnsi(std::string_view(bytes, 2), codePage);
    int32_t offset = 0;
    UChar32 character = 0;
    U8_NEXT(text.data(), offset, int32_t(text.size()), character);
    // A '?' marks a failed decoding. Text left over after the first character means the bytes were
    // read as two characters, as when the second cannot trail the first.
    if (character <= 0 || character == '?' || std::size_t(offset) != text.size())
        return std::nullopt;
    return char32_t(character);
}

// The double-byte code of a character in a code page, or 0 when it has none.
Word DoubleByteCode(const String& character, CodePage codePage) {
    bool usedDefault = false;
    const WideString wide = Utf8ToWide(character);
    char bytes[4] = {};
    const int written = WideCharToMultiByte(codePage, wide.data(), int(wide.size()), bytes, 4,
                                            nullptr, &usedDefault);
    // A one-byte result, such as ASCII, has no place in a table of pairs.
    if (written != 2 || usedDefault)
        return 0;
    // The casts to Byte keep values above 0x7F from being sign-extended; bytes A4 40 give 0xA440.
    return Word(Byte(bytes[0]) << 8 | Byte(bytes[1]));
}

// The converted character when the target code page has it, else the character itself when it
// has that, else 0.
Word MappedCode(BytePair pair, CodePage from, CodePage to, const ScriptConverter& converter) {
    const std::optional<char32_t> character = DecodePair(pair, from);
    if (!character)
        return 0;
    // An empty replacement means the script conversion leaves the character alone, so only its own
    // code is tried.
    const String converted = converter.CharacterReplacement(*character);
    if (!converted.empty())
        if (const Word code = DoubleByteCode(converted, to))
            return code;
    String original;
    AppendUtf8(original, *character);
    return DoubleByteCode(original, to);
}

template <typename PairAt>
std::vector<Word> BuildTable(int size, PairAt pairAt, CodePage from, CodePage to,
                             const ScriptConverter& converter) {
    std::vector<Word> table(std::size_t(size), 0);
    // Positions for which pairAt gives nothing keep their initial 0.
    for (int position = 0; position < size; ++position)
        if (const auto pair = pairAt(position))
            table[std::size_t(position)] = MappedCode(*pair, from, to, converter);
    return table;
}

template <typename PairAt>
void WriteSection(std::ostream& out, const char* head, const char* prefix,
                  const std::vector<Word>& table, PairAt pairAt) {
    out << head << '\n';
    for (int position = 0; position < int(table.size()); ++position) {
        // Empty positions still take a line, so that every entry keeps its place.
        const BytePair pair = pairAt(position).value_or(BytePair{0, 0});
        char line[32];
        // The longest line, such as BIG5A440=$D2BB with its newline, has 15 characters and fits
        // with its terminator.
        std::snprintf(line, sizeof line, "%s%02X%02X=$%04X\n", prefix, pair.first, pair.second,
                      table[std::size_t(position)]);
        out << line;
    }
}

} // namespace

// The areas do not overlap, so at most one test holds. B0 A1 is 176, 161 and gives 15 * 94 + 0 =
// 1410.
int GbkTablePosition(Byte high, Byte low) noexcept {
    const int h = high;
    const int l = low;
    if ((InRange(h, 161, 169) || InRange(h, 176, 247)) && InRange(l, 161, 254))
        return (h - 161) * 94 + (l - 161);
    if (InRange(h, 129, 160) && InRange(l, 64, 254))
        return kGbArea2 + (h - 129) * 191 + (l - 64);
    if (InRange(h, 170, 254) && InRange(l, 64, 160))
        return kGbArea3 + (h - 170) * 97 + (l - 64);
    if (InRange(h, 168, 169) && InRange(l, 64, 160))
        return kGbArea4 + (h - 168) * 97 + (l - 64);
    return -1;
}

// Low bytes 64..126 fill columns 0..62 and 161..254 fill 63..156, hence 157 per row. A4 40 gives 3
// * 157 + 0 = 471. A high byte below 161 makes the position negative for every low byte.
int Big5TablePosition(Byte high, Byte low) noexcept {
    const int h = high;
    const int l = low;
    int position = -1;
    if (InRange(l, 64, 126))
        position = (h - 161) * 157 + (l - 64);
    else if (InRange(l, 161, 254))
        position = (h - 161) * 157 + (l - 161) + 63;
    return position < 0 ? -1 : position;
}

std::optional<BytePair> GbkPairAt(int position) noexcept {
    if (InRange(position, 0, kGbArea2 - 1)) {
        const int row = position / 94;
        const int h = 161 + row;
        // Position 846 is row 9, high byte 170, the first of the empty rows.
        if (InRange(h, 170, 175))
            return std::nullopt;
        return BytePair{Byte(h), Byte(161 + position % 94)};
    }
    if (InRange(position, kGbArea2, kGbArea3 - 1))
        return BytePair{Byte(129 + (position - kGbArea2) / 191),
                        Byte(64 + (position - kGbArea2) % 191)};
    if (InRange(position, kGbArea3, kGbArea4 - 1))
        return BytePair{Byte(170 + (position - kGbArea3) / 97),
                        Byte(64 + (position - kGbArea3) % 97)};
    if (InRange(position, kGbArea4, kGbkTableSize - 1))
        return BytePair{Byte(168 + (position - kGbArea4) / 97),
                        Byte(64 + (position - kGbArea4) % 97)};
    return std::nullopt;
}

std::optional<BytePair> Big5PairAt(int position) noexcept {
    if (!InRange(position, 0, kBig5TableSize - 1))
        return std::nullopt;
    const int column = position % 157;
    // Column 62 is low byte 126 and column 63 jumps to 161.
    const int low = column < 63 ? 64 + column : 161 + (column - 63);
    return BytePair{Byte(161 + position / 157), Byte(low)};
}

std::vector<Word> BuildGbToBig5Table() {
    return BuildTable(kGbkTableSize, GbkPairAt, CP_GBK, CP_BIG5,
                      ScriptConverter::SimplifiedToTraditional());
}

std::vector<Word> BuildBig5ToGbTable() {
    return BuildTable(kBig5TableSize, Big5PairAt, CP_BIG5, CP_GBK,
                      ScriptConverter::TraditionalToSimplified());
}

void WriteCodeTableFile(std::ostream& out) {
    // Each table needs the PairAt function it was built with, or its codes would stand beside the
    // wrong pairs.
    WriteSection(out, "[BIG5 to GB]", "BIG5", BuildBig5ToGbTable(), Big5PairAt);
    WriteSection(out, "[GB to BIG5]", "GB", BuildGbToBig5Table(), GbkPairAt);
}

} // namespace platform
