/*
 * Gives its callers one checked connection: the constructor refuses a database whose schema
 * CheckSchema rejects, reads go through PrepareReadOnly, and writes go through a single
 * transaction.
 */
#include "appserver/DataAccess.h"

#include "appserver/ConditionRunner.h"
#include "appserver/Schema.h"
#include "appserver/SqlText.h"

namespace kovi::appserver {

CompanyDatabase::CompanyDatabase(const String& fileName)
    : db_(std::make_unique<Database>(fileName, OpenMode::ReadWrite)) {
    CheckSchema(*db_);
}

bool CompanyDatabase::ServesCompany(const String& companyID, const String& databaseName) {
    return !IsNull(db_->QueryValue("SELECT 1 FROM QMCMB WHERE MB001 = ?1 AND MB003 = ?2",
                                   {companyID, databaseName}));
}

SqlRows CompanyDatabase::Query(std::string_view sql, const std::vector<SqlValue>& values) {
    Statement statement = PrepareReadOnly(*db_, sql, ReadPolicy{}, static_cast<int>(values.size()));
    statement.BindAll(values);
    return statement.ReadAll();
}

Int64 CompanyDatabase::RunInTransaction(const std::vector<BoundStatement>& statements) {
    // Throws if the connection is already in a transaction. When a statement fails, the exception
    // skips Commit and this object's destructor rolls back what ran before it.
    Transaction transaction(*db_);
    Int64 changed = 0;
    for (const BoundStatement& entry : statements)
        changed += db_->Execute(entry.Sql, entry.Values);
    transaction.Commit();
    return changed;
}

String ResolveTablePrefixes(std::string_view sql) {
    return DropTablePrefix(sql, "$$");
}

} // namespace kovi::appserver
