/*
 * Parses message lines into a map keyed by kind letter and six-digit code, and looks texts up in
 * it. Loading reads the whole file as bytes and hands it to the parser, which throws at the first
 * malformed or repeated line, so a caller gets a complete table or none. Lookups fold the kind
 * letter to upper case, the only case the parser accepts in a key.
 */
#include "host/MessageTable.h"

#include <fstream>
#include <sstream>

namespace kovi::host {

namespace {

constexpr std::string_view Kinds = "CDEIQTW";

// Gives 0 for anything but a single character. No stored key has that kind, so the lookup then
// finds nothing.
char KindKey(const String& kind) {
    if (kind.size() != 1)
        return 0;
    const char c = kind[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsCode(std::string_view code) {
    if (code.size() != 6)
        return false;
    for (const char c : code) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

String Unescape(std::string_view text) {
    String result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by n is translated; a backslash before another character or at
        // the end stays as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += "\r\n";
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

TMessageTable TMessageTable::LoadFromFile(const String& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EMessageTableError("Cannot read the message table " + fileName);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), fileName);
}

TMessageTable TMessageTable::Parse(std::string_view text, const String& sourceName) {
    TMessageTable table;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const auto fail = [&](const String& reason) {
            throw EMessageTableError(sourceName + ":" + std::to_string(lineNumber) + ": " + reason);
        };
        const std::size_t equals = line.find('=');
        // In "E;000038=text" the equals sign stands at index 8. Testing that first guarantees that
        // the indexes and substrings used here and below exist.
        if (equals != 8 || line[1] != ';' || Kinds.find(line[0]) == std::string_view::npos ||
            !IsCode(line.substr(2, 6)))
            fail("expected K;NNNNNN=text with a kind letter of " + String(Kinds));
        const auto key = std::make_pair(line[0], String(line.substr(2, 6)));
        if (!table.texts_.emplace(key, Unescape(line.substr(9))).second)
            fail("message " + String(1, line[0]) + ";" + key.second + " appears twice");
    }
    return table;
}

String TMessageTable::Text(const String& kind, const String& code) const {
    const auto found = texts_.find({KindKey(kind), code});
    return found != texts_.end() ? found->second : String();
}

} // namespace kovi::host
