#include "appserver/SqlText.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cctype>

namespace kovi::appserver {

namespace {

bool IsWordCharacter(char c) {
    return platform::IsAsciiLetter(c) || platform::IsAsciiDigit(c) || c == '_';
}

} // namespace

bool IsIdentifier(std::string_view name) {
    return !name.empty() && !platform::IsAsciiDigit(name[0]) &&
           std::all_of(name.begin(), name.end(), IsWordCharacter);
}

String QuoteIdentifier(std::string_view name) {
    return "\"" + String(name) + "\"";
}

std::size_t QuotedEnd(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c != '\'' && c != '"' && c != '[' && c != '`')
        return at;
    return text.find(c == '[' ? ']' : c, at + 1);
}

std::size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword) {
    int depth = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (const std::size_t end = QuotedEnd(sql, i); end != i) {
            if (end == std::string_view::npos)
                return std::string_view::npos;
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && SameText(sql.substr(i, keyword.size()), keyword) &&
                   (i == 0 || !IsWordCharacter(sql[i - 1])) &&
                   (i + keyword.size() == sql.size() ||
                    !IsWordCharacter(sql[i + keyword.size()]))) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::vector<String> KeyColumns(std::string_view list, std::string_view what) {
    std::vector<String> keys;
    for (String entry : platform::SplitAndTrim(list, ',')) {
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
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (SameText(sql.substr(i, prefix.size()), prefix) &&
                   (i == 0 || !IsWordCharacter(sql[i - 1]))) {
            i += prefix.size() - 1;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace kovi::appserver
