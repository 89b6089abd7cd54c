// The one place where SQL texts are made from names and values: plain identifiers checked and
// quoted, values written as literals, and keywords of a statement found as whole words outside
// quoted texts and parentheses. The data modules build key conditions with it and the
// application server its statements, so both sides agree on what a safe name and a literal are.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform {

class TField;

// A letter, digit or "_": a character of a word of SQL.
bool IsIdentifierCharacter(char c);
// Letters, digits and "_", not starting with a digit: a name that can be quoted safely.
bool IsIdentifier(std::string_view name);
// The name in double quotes; callers check it with IsIdentifier first.
String QuoteIdentifier(std::string_view name);
// The current value of Field as an SQL literal: numbers bare with a decimal point whatever the
// regional settings, dates and times as quoted ISO texts, everything else quoted. A null text
// is the empty text '' (QuotedStr); a null number, date or time is NULL.
String SqlLiteral(const TField& field);
// When text[at] opens a quoted text or name (', ", [ or `): the position of its closing
// character, or npos when it is not closed. Otherwise `at` itself.
std::size_t QuotedEnd(std::string_view text, std::size_t at);
// Position of Keyword (ignoring case, as a whole word) in Sql at or after From, outside quotes and
// at parenthesis depth 0 counted from the start of the text; npos when absent or when a quote
// is not closed.
std::size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword,
                                std::size_t from = 0);

} // namespace platform
