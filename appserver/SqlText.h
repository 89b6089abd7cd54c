// Small text routines of the server's SQL work: names checked as plain identifiers and quoted,
// comma lists, and keywords of a select text found outside quotes and parentheses.
#pragma once

#include "platform/core/StringUtils.h"
#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace kovi::appserver {

using platform::SameText;
using platform::String;

// Letters, digits and "_", not starting with a digit: a name that can be quoted safely.
bool IsIdentifier(std::string_view name);
// The name in double quotes; callers check it with IsIdentifier first.
String QuoteIdentifier(std::string_view name);
// When text[at] opens a quoted text or name (', ", [ or `): the position of its closing
// character, or npos when it is not closed. Otherwise `at` itself.
std::size_t QuotedEnd(std::string_view text, std::size_t at);
// Position of a keyword (ignoring case, as a whole word) at the top level of a select text,
// outside quotes and parentheses; npos when absent.
std::size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword);
// The column names of a comma list of key fields, each without its table alias ("A.TF001");
// raises EDatabaseError naming `what` for an entry that is no plain name.
std::vector<String> KeyColumns(std::string_view list, std::string_view what);
// The size n of a declared type "VARCHAR(n)"; 0 when it declares none.
std::size_t DeclaredSize(std::string_view type);
// The text with every occurrence of prefix (ignoring case) outside quotes removed: the suite
// names tables of the company database as "$$TABLE" or "DATABASE..TABLE", and this server keeps
// them all in one database under their plain names.
String DropTablePrefix(std::string_view sql, std::string_view prefix);

} // namespace kovi::appserver
