// Rows of the company database as the host's services hand them to the module: a table is a
// zero-based array of rows, each row a zero-based array of column values.
#pragma once

#include "appserver/Database.h"
#include "host/HostPrelude.h"
#include "platform/core/Variant.h"

#include <vector>

namespace kovi::host {

Variant RowToVariant(const appserver::SqlRow& row);
Variant RowsToVariant(const appserver::SqlRows& rows);
// Null and empty give SQL null; integers, numbers and texts keep their kind; others give text.
appserver::SqlValue ToSqlValue(const Variant& value);
// The elements of a one-dimensional array; a value that is no array gives itself alone, an
// empty or null value nothing.
std::vector<Variant> ElementsOf(const Variant& value);
// Element `index` of an array argument, or empty when the array is shorter.
Variant ElementOr(const Variant& array, int index);

// True for a plain SQL identifier (letters, digits, "_", not starting with a digit), the only
// names the services accept from a caller before putting them into a statement.
bool IsPlainIdentifier(std::string_view name);

} // namespace kovi::host
