// The host's automation objects that the programs of the suite call late-bound: the manager
// object ("VantorWorkCenter.Manager") and the three services it hands out. They all work on the
// company database the application server keeps, through its data-access unit.
//
//     auto services = std::make_shared<THostServices>(THostServicesOptions{...});
//     Variant manager = Variant(std::make_shared<TWorkManager>(services));
#pragma once

#include "appserver/ConditionRunner.h"
#include "appserver/DataAccess.h"
#include "host/HostDialogs.h"
#include "host/HostPrelude.h"
#include "host/MessageTable.h"
#include "platform/com/AutomationObject.h"
#include "platform/com/OleFactory.h"

#include <functional>
#include <memory>
#include <optional>

namespace kovi::host {

// The host's answer to DependencyVersion.
inline constexpr int HostDependencyVersion = 8000;
// The host product code the manager reports.
inline constexpr int HostProductCode = 1;

struct THostServicesOptions {
    String DatabaseFile;
    // The connection to DatabaseFile when the caller has opened it already (to check the file);
    // else the services open their own.
    std::optional<appserver::CompanyDatabase> Database;
    String MessageTableFile;
    // The common phrases of the phrase picker.
    std::vector<String> Phrases;
    std::unique_ptr<THostDialogs> Dialogs;
    // Where the host writes what it was asked to do (programs started, help, prints).
    std::function<void(const String&)> Log;
    // Shows a message-centre link in the client shell.
    std::function<void(const String&)> PostToShell;
};

// What the manager and its services share.
class THostServices {
public:
    explicit THostServices(THostServicesOptions options);

    appserver::CompanyDatabase& Database() { return database_; }
    const TMessageTable& Messages() const { return messages_; }
    THostDialogs& Dialogs() { return *options_.Dialogs; }
    const std::vector<String>& Phrases() const { return options_.Phrases; }
    void Log(const String& text) const;
    void PostToShell(const String& text) const;

    // Raises EOleError unless the database holds a company with this database name.
    void RequireDatabase(const String& databaseName);
    // Raises EOleError unless the company's database is this one.
    void RequireCompany(const String& companyID, const String& databaseName);

private:
    THostServicesOptions options_;
    appserver::CompanyDatabase database_;
    TMessageTable messages_;
};

// Answers whether a code exists and what its row holds: CheckValue, QueryData, QueryMaxSeq.
class TValidatorService : public platform::TAutomationObject {
public:
    explicit TValidatorService(std::shared_ptr<THostServices> services);

    // Set by the caller before each call; kept for the call's rules.
    int ProductID = HostProductCode;
    String BaseLimited;

    // The first row found by the check, or none; raises for an unknown check.
    std::optional<Variant> Check(const String& table, const String& code, const String& database,
                                 const Variant& params);
    // Every row found.
    Variant Query(const String& table, const String& code, const String& database,
                  const Variant& params);
    // The next number of the table's last key field among the rows whose other key fields hold
    // `values`, padded to the field's width.
    String NextNumber(const String& table, const String& keyFields, const Variant& values,
                      const String& database);

private:
    std::shared_ptr<THostServices> services_;
};

// The lookup windows: F2GetData, ShowInputDay, GetPhrase2, ShowCharaters, GetCalcValue.
class TLookupWindowService : public platform::TAutomationObject {
public:
    explicit TLookupWindowService(std::shared_ptr<THostServices> services);

    // The chosen rows of the 19-item lookup request, or empty when cancelled.
    Variant LookupRows(const Variant& request);

private:
    std::shared_ptr<THostServices> services_;
};

// System parameters and the named counter operations: GetSysInfo, GETCOUNTER.
class TCounterService : public platform::TAutomationObject {
public:
    explicit TCounterService(std::shared_ptr<THostServices> services);

    // [names, values] of the company's system parameters as a two-row array.
    Variant SystemInfo(const String& companyID);
    // One named operation with its parameter array, for the company and database of `context`.
    Variant RunOperation(const String& name, const Variant& params, const Variant& context);

    // The query run read-only; its rows as a table.
    Variant SimpleSQL(const Variant& params);
    // Single INSERT, UPDATE or DELETE texts run in one transaction, each allowed to change only
    // the tables the module writes; "" when all applied, else the error text (a refusal names
    // what was refused) and nothing applied.
    Variant TransactionSQL(const Variant& params);

private:
    Variant GetUserDefine(const Variant& params);
    Variant SetUserDefine(const Variant& params);
    Variant InsertSignOffJob(const Variant& params);
    // The tables that client texts may change: those the module writes.
    appserver::TableSet ChangeableTables();

    std::shared_ptr<THostServices> services_;
};

// The manager object: DependencyVersion, ProductID, Connect, the three services, GetMessage,
// ExecWork, CallHelp.
class TWorkManager : public platform::TAutomationObject {
public:
    explicit TWorkManager(std::shared_ptr<THostServices> services);

    // ExecWork: 0 when done, -1 when the program cannot be started here.
    int ExecWork(const Variant& who, const Variant& condition, const Variant& options);

private:
    std::shared_ptr<THostServices> services_;
    Variant validator_;
    Variant f2Window_;
    Variant counter_;
};

// The account picker "CodeWinC.Class1": ShowTree([table, company, database, text, query,
// user]) shows the company's chart of accounts as a tree and gives the chosen account number,
// or the text as it came when the user cancels.
class TAccountTreePicker : public platform::TAutomationObject {
public:
    explicit TAccountTreePicker(std::shared_ptr<THostServices> services);

    String ShowTree(const Variant& request);
    // The accounts of the company, read in one query.
    TAccountTree AccountsOf(const String& companyID, const String& databaseName);

private:
    std::shared_ptr<THostServices> services_;
};

// Registers "VantorWorkCenter.Manager" over the services for as long as it lives.
platform::OleFactoryRegistration RegisterWorkManager(std::shared_ptr<THostServices> services);
// Registers "CodeWinC.Class1".
platform::OleFactoryRegistration RegisterAccountTreePicker(std::shared_ptr<THostServices> services);

} // namespace kovi::host
