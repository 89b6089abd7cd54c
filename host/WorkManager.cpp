/*
 * Holds what the host's automation objects share, and the manager object through which programs
 * reach them. THostServices owns the database, the message table and the option callbacks, and has
 * guards that raise for a database or company that isn't served. TWorkManager makes one validator,
 * lookup window and counter over those services and returns the same three whenever asked. Its
 * ExecWork logs print requests, passes message-centre texts to the shell and refuses other
 * programs.
 */
#include "host/HostData.h"
#include "host/HostServices.h"
#include "platform/com/OleObject.h"

namespace kovi::host {

using platform::EOleError;

namespace {

// A value as the log shows it: arrays (a print request's keys) in brackets, their elements
// separated by ", ".
String LogText(const Variant& value) {
    // Only one-dimensional arrays other than byte arrays are expanded. Elements go through the
    // same function, so a nested array appears as [A, [B, C]].
    if (!value.IsArray() || value.DimCount() != 1 || value.IsByteArray())
        return platform::VarToStr(value);
    String text;
    for (const Variant& element : ElementsOf(value))
        text += (text.empty() ? "" : ", ") + LogText(element);
    return "[" + text + "]";
}

} // namespace

THostServices::THostServices(THostServicesOptions options)
    : options_(std::move(options)),
      database_(options_.Database ? std::move(*options_.Database)
                                  : appserver::CompanyDatabase(options_.DatabaseFile)),
      messages_(TMessageTable::LoadFromFile(options_.MessageTableFile)) {
    // The database has been moved out, so the option is cleared and no moved-from object stays
    // behind in it.
    options_.Database.reset();
    if (!options_.Dialogs)
        throw platform::Exception("The host services need their dialogs");
}

void THostServices::Log(const String& text) const {
    // The log and shell callbacks are optional, unlike the dialogs; without one its text is
    // dropped.
    if (options_.Log)
        options_.Log(text);
}

void THostServices::PostToShell(const String& text) const {
    if (options_.PostToShell)
        options_.PostToShell(text);
}

void THostServices::RequireDatabase(const String& databaseName) {
    const appserver::SqlRows rows =
        database_.Query("SELECT 1 FROM QMCMB WHERE MB003 = ?1", {databaseName});
    if (rows.Rows.empty())
        throw EOleError("No company keeps its data in the database \"" + databaseName + "\"");
}

void THostServices::RequireCompany(const String& companyID, const String& databaseName) {
    if (!database_.ServesCompany(companyID, databaseName))
        throw EOleError("The company \"" + companyID + "\" does not keep its data in \"" +
                        databaseName + "\"");
}

TWorkManager::TWorkManager(std::shared_ptr<THostServices> services)
    : services_(std::move(services)), validator_(std::make_shared<TValidatorService>(services_)),
      f2Window_(std::make_shared<TLookupWindowService>(services_)),
      counter_(std::make_shared<TCounterService>(services_)) {
    AddMethod("DependencyVersion", [](Arguments&) { return Variant(HostDependencyVersion); });
    AddMethod("ProductID", [](Arguments&) { return Variant(HostProductCode); });
    AddMethod("Connect", [](Arguments&) { return Variant(0); });
    // Callers of the same manager share this validator, so a property one of them sets is seen by
    // the others.
    AddMethod("Com_Validator", [this](Arguments&) { return validator_; });
    AddMethod("Com_F2Window", [this](Arguments&) { return f2Window_; });
    AddMethod("Com_Counter", [this](Arguments&) { return counter_; });
    AddMethod("GetMessage", [this](Arguments& args) {
        RequireArgumentCount(args, 2);
        return Variant(
            services_->Messages().Text(platform::VarToStr(args[0]), platform::VarToStr(args[1])));
    });
    AddMethod("ExecWork", [this](Arguments& args) {
        RequireArgumentCount(args, 3, 5);
        const int result = ExecWork(args[0], args[1], args[2]);
        if (args.size() == 5)
            args[4] = Variant(result);
        return Variant(result);
    });
    AddMethod("CallHelp", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        const Variant& topic = args[0];
        services_->Log("help for " + platform::VarToStr(ElementOr(topic, 0)) + ", context " +
                       platform::VarToStr(ElementOr(topic, 1)));
        return Variant();
    });
}

// Returns 0 for a request it handled and -1 for one it refused. The program name is element 2 of
// who, the action element 0 of options.
int TWorkManager::ExecWork(const Variant& who, const Variant& condition, const Variant& options) {
    const String program = platform::VarToStr(ElementOr(who, 2));
    const Variant action = ElementOr(options, 0);
    // Converting to text lets the number 6 and the string "6" both match. This test precedes the
    // one on the program name, so a print request is logged whichever program it names.
    if (!action.IsEmpty() && !action.IsArray() && platform::VarToStr(action) == "6") {
        services_->Log("print " + LogText(ElementOr(options, 2)));
        return 0;
    }
    // The message centre: the link rides in the condition's third part.
    if (program == "RBUN44") {
        // For a condition of {a, {b, c, link}}, index 1 picks the inner array and index 2 the
        // link.
        services_->PostToShell(platform::VarToStr(ElementOr(ElementOr(condition, 1), 2)));
        return 0;
    }
    services_->Log("start program \"" + program + "\" refused: this host runs no other program");
    return -1;
}

platform::OleFactoryRegistration RegisterWorkManager(std::shared_ptr<THostServices> services) {
    // Each object created gets its own manager, while the captured pointer keeps the services
    // alive and shared among them.
    return platform::RegisterOleFactory("VantorWorkCenter.Manager", [services] {
        return std::make_shared<TWorkManager>(services);
    });
}

} // namespace kovi::host
