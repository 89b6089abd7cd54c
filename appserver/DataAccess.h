// The data-access unit that the host's validation and counter services share with the
// application server: the same database file and schema, reached through three operations.
//
//   CompanyDatabase db(fileName);                      // open, check the schema
//   db.ServesCompany("DEMO", "DEMO");                  // the company and its database name
//   SqlRows rows = db.Query("SELECT MA002 FROM ACTMA WHERE MA001 = ?1", {code});
//   db.RunInTransaction({{"DELETE FROM ATTACH WHERE Parent = ?1", {program}}, ...});
#pragma once

#include "appserver/Database.h"

#include <memory>

namespace kovi::appserver {

// One statement with the values bound to its ?1, ?2, ... parameters.
struct BoundStatement {
    String Sql;
    std::vector<SqlValue> Values;
};

class CompanyDatabase {
public:
    // Opens an existing server database; raises when it is missing or of another schema.
    explicit CompanyDatabase(const String& fileName);

    // True when the database serves the company under that database name.
    bool ServesCompany(const String& companyID, const String& databaseName);

    // Runs one query read-only: any write, ATTACH, PRAGMA or second statement in the text is
    // refused (EQueryRefused) before it runs. Values are bound to the text's parameters.
    SqlRows Query(std::string_view sql, const std::vector<SqlValue>& values = {});

    // Runs the statements in one transaction: either all of them take effect or, when one
    // fails, none does and the error is raised. Returns the number of rows changed.
    Int64 RunInTransaction(const std::vector<BoundStatement>& statements);

    Database& Connection() { return *db_; }

private:
    std::unique_ptr<Database> db_;
};

// The suite writes some table names with the prefix "$$" for the server to resolve; this
// server keeps every table in the one database, so the prefix is dropped. Text inside quotes
// is left alone.
String ResolveTablePrefixes(std::string_view sql);

} // namespace kovi::appserver
