#include "appserver/DataAccess.h"

#include "appserver/ConditionRunner.h"
#include "appserver/Schema.h"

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
    Statement statement =
        PrepareReadOnly(*db_, sql, ReadPolicy{}, static_cast<int>(values.size()));
    statement.BindAll(values);
    return statement.ReadAll();
}

Int64 CompanyDatabase::RunInTransaction(const std::vector<BoundStatement>& statements) {
    Transaction transaction(*db_);
    Int64 changed = 0;
    for (const BoundStatement& entry : statements)
        changed += db_->Execute(entry.Sql, entry.Values);
    transaction.Commit();
    return changed;
}

String ResolveTablePrefixes(std::string_view sql) {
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
        } else if (c == '$' && i + 1 < sql.size() && sql[i + 1] == '$') {
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace kovi::appserver
