/*
 * Writes field values as SQL literals and finds keywords in a statement without parsing it fully.
 * The field's type picks the form of a literal, and numbers and dates are written independently of
 * regional settings, so a value gives the same text on every machine. The keyword search walks the
 * statement once, jumping over quoted stretches with QuotedEnd and counting parentheses, so that
 * only words of the outermost level match.
 */
#include "platform/data/SqlText.h"

#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/data/Fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace platform {

namespace {

String DecimalText(double value) {
    char buffer[32];
    // Gives the shortest digits that read back as the same double, always with a point: 0.1
    // becomes 0.1. No terminator is written, so the text ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(buffer, result.ptr);
}

// Dates and times as ISO texts, whatever the regional settings.
String IsoDateTimeText(TFieldType type, TDateTime value) {
    Word year, month, day, hour, minute, second, millisecond;
    DecodeDateTime(value, year, month, day, hour, minute, second, millisecond);
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", unsigned{year}, unsigned{month},
                  unsigned{day});
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned{hour}, unsigned{minute},
                  unsigned{second});
    switch (type) {
    case TFieldType::ftDate:
        return date;
    case TFieldType::ftTime:
        return time;
    default:
        return String(date) + " " + time;
    }
}

} // namespace

bool IsIdentifierCharacter(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
}

bool IsIdentifier(std::string_view name) {
    return !name.empty() && !IsAsciiDigit(name[0]) &&
           std::all_of(name.begin(), name.end(), IsIdentifierCharacter);
}

String QuoteIdentifier(std::string_view name) {
    return "\"" + String(name) + "\"";
}

String SqlLiteral(const TField& field) {
    const TFieldType type = field.DataType();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return field.IsNull() ? "NULL" : std::to_string(field.AsInteger());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return field.IsNull() ? "NULL" : DecimalText(field.AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return field.IsNull() ? "NULL" : QuotedStr(IsoDateTimeText(type, field.AsDateTime()));
    default:
        // A null of the remaining types comes out as an empty quoted text, not as NULL.
        return QuotedStr(field.IsNull() ? String() : field.AsString());
    }
}

// Returns the position of the closing quote, at itself when no quote opens there, or npos when the
// quote is never closed. The position must lie inside the text.
std::size_t QuotedEnd(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c != '\'' && c != '"' && c != '[' && c != '`')
        return at;
    return text.find(c == '[' ? ']' : c, at + 1);
}

std::size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword, std::size_t from) {
    // Most characters are not the keyword's first letter: they are passed over without a call.
    const char first = keyword.empty() ? '\0' : AsciiUpper(keyword.front());
    int depth = 0;
    // Starts at 0 even when from is larger, since the depth and the open quotes at from depend on
    // what precedes it. In "select (select 1 from a) from b" the inner from is at depth 1, so the
    // search for from gives 25.
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (const std::size_t end = QuotedEnd(sql, i); end != i) {
            if (end == std::string_view::npos)
                return std::string_view::npos;
            // A doubled quote needs no special case: in 'it''s' the second one simply opens
            // another stretch.
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (i >= from && depth == 0 && (keyword.empty() || AsciiUpper(c) == first) &&
                   SameText(sql.substr(i, keyword.size()), keyword) &&
                   (i == 0 || !IsIdentifierCharacter(sql[i - 1])) &&
                   (i + keyword.size() == sql.size() ||
                    !IsIdentifierCharacter(sql[i + keyword.size()]))) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace platform
