#include "foundation/LanguageConvert.h"

#include "foundation/TarvixIni.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"
#include "platform/text/AnsiText.h"
#include "platform/text/GbBig5CodeTable.h"
#include "platform/ui/Dialogs.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace kovi {

using namespace platform;

namespace {

constexpr Byte GbkEuro = 0x80;
constexpr Byte Big5EuroHigh = 0xA3;
constexpr Byte Big5EuroLow = 0xE1;

bool StartsWithText(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && SameText(line.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code of a line's value: the second field at "=", its first character a marker, then four
// hexadecimal digits.
std::optional<Word> ParseCode(std::string_view line) {
    const auto first = line.find('=');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view value = line.substr(first + 1);
    value = value.substr(0, value.find('='));
    if (value.size() < 5)
        return std::nullopt;
    unsigned code = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        const int digit = HexDigit(value[i]);
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<Word>(code);
}

// A code maps only to a double-byte character: a lead byte of 0x81 or above. Zero and anything
// else (a code whose bytes would be blanks, controls or a NUL) means "no mapping here".
bool IsDoubleByteCode(Word code) {
    return (code >> 8) >= 0x81 && (code & 0xFF) > 0x20;
}

// A trail byte below 0x40 is no GBK trail byte: such a lead byte stands alone, so that the ASCII
// character after it is kept.
bool IsGbkPair(Byte high, Byte low) {
    return high >= 129 && low >= 64 && low != 127;
}

bool IsBig5Pair(Byte high, Byte low) {
    return high >= 128 && ((low >= 64 && low <= 126) || (low >= 161 && low <= 254));
}

// One pair of bytes through Unicode: decoded in From, encoded in To. A pair that decodes to a
// replacement and a single byte (a broken lead byte) keeps that byte.
AnsiBytes ThroughUnicode(std::string_view pair, CodePage from, CodePage to) {
    return EncodeAnsi(DecodeAnsi(pair, from), to);
}

using PairTest = bool (*)(Byte, Byte);
using PositionOf = int (*)(Byte, Byte) noexcept;

AnsiBytes ConvertPairs(std::string_view bytes, const std::vector<Word>& table, PairTest isPair,
                       PositionOf positionOf, CodePage from, CodePage to, bool gbkSource) {
    AnsiBytes out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto high = static_cast<Byte>(bytes[i]);
        if (gbkSource && high == GbkEuro) {
            out += static_cast<char>(Big5EuroHigh);
            out += static_cast<char>(Big5EuroLow);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size() || !isPair(high, static_cast<Byte>(bytes[i + 1]))) {
            out += bytes[i];
            ++i;
            continue;
        }
        const auto low = static_cast<Byte>(bytes[i + 1]);
        if (!gbkSource && high == Big5EuroHigh && low == Big5EuroLow) {
            out += static_cast<char>(GbkEuro);
        } else {
            const int position = positionOf(high, low);
            const Word code = position >= 0 && position < static_cast<int>(table.size())
                                  ? table[static_cast<std::size_t>(position)]
                                  : Word{0};
            if (IsDoubleByteCode(code)) {
                out += static_cast<char>(code >> 8);
                out += static_cast<char>(code & 0xFF);
            } else {
                out += ThroughUnicode(bytes.substr(i, 2), from, to);
            }
        }
        i += 2;
    }
    return out;
}

} // namespace

TGbBig5CodeTable TGbBig5CodeTable::Parse(std::string_view text, std::optional<String>& damage) {
    TGbBig5CodeTable table;
    damage.reset();
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const String line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '[')
            continue;
        // Entries are counted per kind, so a line of neither kind cannot shift the others.
        std::vector<Word>* target = StartsWithText(line, "BIG5") ? &table.big5ToGb_
                                    : StartsWithText(line, "GB") ? &table.gbToBig5_
                                                                 : nullptr;
        if (target == nullptr)
            continue;
        const std::optional<Word> code = ParseCode(line);
        if (!code) {
            damage = "line " + std::to_string(lineNumber) + ": " + line;
            return TGbBig5CodeTable();
        }
        target->push_back(*code);
    }
    return table;
}

TGbBig5CodeTable TGbBig5CodeTable::Load(const String& fileName, std::optional<String>& damage) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EInOutError("Cannot open " + fileName);
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw EInOutError("Cannot read " + fileName);
    return Parse(content.str(), damage);
}

AnsiBytes TGbBig5CodeTable::GBToBIG5(std::string_view gbk) const {
    return ConvertPairs(gbk, gbToBig5_, IsGbkPair, GbkTablePosition, CP_GBK, CP_BIG5, true);
}

AnsiBytes TGbBig5CodeTable::BIG5ToGB(std::string_view big5) const {
    return ConvertPairs(big5, big5ToGb_, IsBig5Pair, Big5TablePosition, CP_BIG5, CP_GBK, false);
}

// ---- The module's tables ---------------------------------------------------------------------

namespace {

struct TModuleTable {
    std::mutex Lock;
    std::unique_ptr<TGbBig5CodeTable> Table;
    String Folder;
    bool Reported = false;
};

TModuleTable& ModuleTable() {
    static TModuleTable table;
    return table;
}

String FindTableFolder() {
    const String clientPath = TTarvixIniC().ClientPath;
    if (!clientPath.empty() && FileExists(ResolveStoredPath(clientPath + "/Language")))
        return IncludeTrailingPathDelimiter(ExcludeTrailingPathDelimiter(NativePath(clientPath)));
    const String beside = ExtractFilePath(ExecutableFileName());
    if (FileExists(beside + "Language"))
        return beside;
    return String();
}

// Loads the tables when they are not, with the lock held. A failure is to be reported once per
// process (every message of the brokers would otherwise bring its own box): Report receives
// the text the first time.
const TGbBig5CodeTable* EnsureLoaded(TModuleTable& state, String& report) {
    if (state.Table)
        return state.Table.get();
    String message;
    try {
        const String folder = FindTableFolder();
        if (folder.empty()) {
            message = "Can't find file Language !!";
        } else {
            const String fileName = ResolveStoredPath(folder + "Language");
            std::optional<String> damage;
            auto table =
                std::make_unique<TGbBig5CodeTable>(TGbBig5CodeTable::Load(fileName, damage));
            if (!damage) {
                state.Folder = folder;
                state.Table = std::move(table);
                return state.Table.get();
            }
            message = "The code table file " + fileName + " is damaged (" + *damage + ")";
        }
    } catch (const Exception& error) {
        message = "The code table file Language cannot be read: " + error.Message;
    }
    if (!state.Reported) {
        state.Reported = true;
        report = message;
    }
    return nullptr;
}

// The message is shown once the lock is released: its modal loop may convert again.
void ShowReport(const String& report) {
    if (!report.empty())
        ShowMessage(report);
}

template <class Convert> AnsiBytes WithTable(Convert convert) {
    static const TGbBig5CodeTable empty;
    TModuleTable& state = ModuleTable();
    String report;
    AnsiBytes result;
    {
        const std::lock_guard lock(state.Lock);
        const TGbBig5CodeTable* table = EnsureLoaded(state, report);
        result = convert(table != nullptr ? *table : empty);
    }
    ShowReport(report);
    return result;
}

} // namespace

void LoadLanguageTable() {
    TModuleTable& state = ModuleTable();
    String report;
    {
        const std::lock_guard lock(state.Lock);
        EnsureLoaded(state, report);
    }
    ShowReport(report);
}

void UnloadLanguageTable() {
    TModuleTable& state = ModuleTable();
    const std::lock_guard lock(state.Lock);
    state.Table.reset();
    state.Folder.clear();
    state.Reported = false;
}

String LanguageTableFolder() {
    TModuleTable& state = ModuleTable();
    const std::lock_guard lock(state.Lock);
    return state.Folder;
}

AnsiBytes GBToBIG5Bytes(std::string_view gbk) {
    return WithTable([&](const TGbBig5CodeTable& table) { return table.GBToBIG5(gbk); });
}

AnsiBytes BIG5ToGBBytes(std::string_view big5) {
    return WithTable([&](const TGbBig5CodeTable& table) { return table.BIG5ToGB(big5); });
}

String GBToBIG5(const String& text) {
    return DecodeAnsi(GBToBIG5Bytes(EncodeAnsi(text, CP_GBK)), CP_BIG5);
}

String BIG5ToGB(const String& text) {
    return DecodeAnsi(BIG5ToGBBytes(EncodeAnsi(text, CP_BIG5)), CP_GBK);
}

} // namespace kovi
