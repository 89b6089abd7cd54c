// The tables of the application server's database. `appserver/README.md` describes them.
#pragma once

#include "appserver/Database.h"

namespace kovi::appserver {

// Version of the schema, kept in the database's user_version.
inline constexpr int SchemaVersion = 1;

// The seven audit fields that every table of the suite carries, in their stored order.
inline constexpr const char* AuditFieldNames[] = {
    "COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE", "FLAG"};

// Creates every table in an empty database and sets the schema version, in one transaction.
// A database that already has tables is refused.
void CreateSchema(Database& db);

// Raises unless the database carries this schema version.
void CheckSchema(Database& db);

} // namespace kovi::appserver
