/*
 * Proves a login before the module is opened, and turns each way it can fail into an EHostError
 * the user can act on. CheckLogin takes one of two paths: for the in-process address it runs a
 * session on the host's own connection, otherwise it logs in over a socket and then opens the
 * lookup-data server on a second connection. Both paths judge the answer through RequireAccepted,
 * so a refusal reads the same wherever the server runs. Failures to reach or use a remote server
 * get a separate text that names its address.
 */
#include "host/LoginCheck.h"

#include "appserver/KoviServerObject.h"
#include "host/HostError.h"
#include "platform/com/OleObject.h"
#include "platform/core/StringUtils.h"
#include "platform/remote/RemoteClient.h"

#include <filesystem>

namespace kovi::host {

using platform::Variant;

namespace {

// Each known refusal names the value that was refused and, where an option can correct it, that
// option. Any other result falls to the default and is reported by its number, so a new
// LoginResult still gives a message.
String RefusalText(appserver::LoginResult result, const TLoginCheck& login) {
    const String refused = "The application server refused the login: ";
    switch (result) {
    case appserver::LoginResult::UnknownUser:
        return refused + "there is no user \"" + login.UserID +
               "\". Give one of the company's users with --user.";
    case appserver::LoginResult::UnknownCompany:
        return refused + "there is no company \"" + login.CompanyID +
               "\". Give the company with --company.";
    case appserver::LoginResult::WrongDatabase:
        return refused + "the company \"" + login.CompanyID +
               "\" does not keep its data in the database \"" + login.DataBase +
               "\". Give the company's database name with --dbname.";
    case appserver::LoginResult::UnknownProgram:
        return refused + "the program \"" + login.ProgramID +
               "\" is not set up in this database. Use a database made for it.";
    default:
        return refused + "it answered " + std::to_string(static_cast<int>(result)) + ".";
    }
}

String UnreachableText(const TServerAddress& server, const String& detail) {
    return "The application server at " + server.Text() + " cannot be used (" + detail +
           "). Check that an application server runs there (appserver --database FILE --port " +
           std::to_string(server.Port) +
           " --address ADDRESS), or give its address with --server "
           "HOST:PORT.";
}

// The login flag and sign-off items of the request, as the module sends them.
constexpr const char* LoginFlag = "True";
// Sent as text, not as a boolean; both the in-process and the remote login pass these same two
// items.
constexpr const char* SignOff = "False";

void RequireAccepted(appserver::LoginResult result, const TLoginCheck& login) {
    if (result != appserver::LoginResult::Accepted)
        throw EHostError(RefusalText(result, login));
}

void AskForLogin(const platform::OleObject& server, const TLoginCheck& login) {
    // The server takes the login as one array argument, so the order counts: program, user,
    // company, database, login flag, sign-off. The in-process call in CheckLogin lists the same
    // six items in the same order; change both together.
    const Variant request =
        platform::VarArrayOf({login.ProgramID, login.UserID, login.CompanyID, login.DataBase,
                              String(LoginFlag), String(SignOff)});
    RequireAccepted(
        static_cast<appserver::LoginResult>(server.Call("Connect", {request}).AsInteger()), login);
}

} // namespace

String ProgramIDOfModule(const String& moduleFile) {
    const String name = std::filesystem::path(moduleFile).filename().string();
    const std::size_t dot = name.find('.');
    if (dot == String::npos)
        return String();
    // Searches backwards from the first dot, so digits in the extension do not count. For
    // "KOVI27C.so" the dot is at 7 and the last digit at 5, and the first 6 characters give
    // "KOVI27". "lib.so.6" has no digit before its first dot and gives an empty identifier.
    const std::size_t digit = name.find_last_of("0123456789", dot);
    if (digit == String::npos)
        return String();
    return platform::UpperCase(name.substr(0, digit + 1));
}

void CheckLogin(const THostSettings& settings, const TLoginCheck& login,
                appserver::Database& hostConnection) {
    if (settings.Server.InProcess()) {
        // A connection of its own would read the whole schema once more only for this.
        appserver::ServerOptions options;
        options.DatabaseFile = hostConnection.FileName();
        appserver::KoviServerSession session(std::move(options), hostConnection);
        RequireAccepted(session.Connect({login.ProgramID, login.UserID, login.CompanyID,
                                         login.DataBase, LoginFlag, SignOff}),
                        login);
        // The socket time-outs and the lookup-data server below concern only a remote server.
        return;
    }
    platform::TransportSettings transport;
    transport.ConnectTimeout = settings.ConnectTimeout;
    // One setting limits both directions, each on its own: sending and receiving may each take up
    // to CallTimeout.
    transport.SendTimeout = settings.CallTimeout;
    transport.ReceiveTimeout = settings.CallTimeout;
    try {
        // One server object per connection, as the module opens them.
        const auto connect = [&settings, &transport] {
            return platform::RemoteClient::Connect(settings.Server.Host, settings.Server.Port,
                                                   transport);
        };
        AskForLogin(platform::OleObject(connect()->Open(appserver::AppServerProgID, "")), login);
        // Reached only after the login was accepted. The returned object is dropped, because
        // opening it without an exception is the whole test.
        connect()->Open(appserver::LookupDataServerProgID, "");
    } catch (const platform::ESocketError& e) {
        // A broken connection and an error raised by the server object end in the same advice;
        // only the detail in brackets differs.
        throw EHostError(UnreachableText(settings.Server, e.Message));
    } catch (const platform::EOleError& e) {
        throw EHostError(UnreachableText(settings.Server, e.Message));
    }
}

} // namespace kovi::host
