// Small text routines of the server's SQL work: comma lists, key columns, declared sizes and
// table prefixes. Names, literals and keywords come from the platform's SQL text unit, which the
// data modules share.
#pragma once

#include "appserver/AppServerPrelude.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Types.h"
#include "platform/data/SqlText.h"

#include <string_view>
#include <vector>

namespace kovi::appserver {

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
