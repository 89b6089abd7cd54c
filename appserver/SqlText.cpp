/*
 * Reads and rewrites small pieces of SQL text: key lists, declared column types and table
 * prefixes. The functions keep no state.
 */
#include "appserver/SqlText.h"

#include "platform/core/Exceptions.h"

namespace kovi::appserver {

std::vector<String> KeyColumns(std::string_view list, std::string_view what) {
    std::vector<String> keys;
    for (String entry : platform::SplitAndTrim(list, ',')) {
        // Only the part after the last dot counts: "T1.F1" gives "F1". Entries left empty, as in
        // "A,,B", are skipped.
        if (const std::size_t dot = entry.rfind('.'); dot != String::npos)
            entry = entry.substr(dot + 1);
        if (entry.empty())
            continue;
        if (!IsIdentifier(entry))
            throw platform::EDatabaseError(String(what) + ": \"" + entry + "\" is no field name");
        keys.push_back(entry);
    }
    return keys;
}

// "CHAR(20)" gives 20; "TEXT" and "NUMERIC(10,2)" give 0, the latter because of its comma.
std::size_t DeclaredSize(std::string_view type) {
    const std::size_t open = type.find('(');
    const std::size_t close = type.find(')', open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return 0;
    std::size_t size = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (!platform::IsAsciiDigit(type[i]))
            return 0;
        size = size * 10 + static_cast<std::size_t>(type[i] - '0');
    }
    return size;
}

String DropTablePrefix(std::string_view sql, std::string_view prefix) {
    if (prefix.empty())
        return String(sql);
    String result;
    result.reserve(sql.size());
    // The open quote character, or 0 outside quotes; quoted text is copied unchanged. A doubled
    // quote closes and reopens at once.
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (SameText(sql.substr(i, prefix.size()), prefix) &&
                   (i == 0 || !platform::IsIdentifierCharacter(sql[i - 1]))) {
            // The loop's own ++i skips the prefix's last character.
            i += prefix.size() - 1;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace kovi::appserver
