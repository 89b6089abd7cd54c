// The application server's automation object "MXLT52S.Class1": the late-bound methods of a
// session, with the argument and result layouts the clients rely on. One object is one
// session with its own database connection; in process the module creates it through the
// factory registry, over the socket every connection gets its own.
//
// The providers travel as four more methods, packets as byte arrays:
//   AS_GetRecords(ProviderName, Count, var RecsOut, Options) -> records packet
//   AS_ApplyUpdates(ProviderName, Delta, MaxErrors, var ErrorCount) -> apply-result packet
//   AS_DataRequest(ProviderName, Data) -> answer (Data: [condition, order])
//   AS_GetProviderNames() -> array of names
#pragma once

#include "appserver/SessionProviders.h"
#include "appserver/ServerSession.h"
#include "platform/com/AutomationObject.h"
#include "platform/com/OleFactory.h"

namespace kovi::appserver {

// The program identifier the clients create the server by.
inline constexpr const char* AppServerProgID = "MXLT52S.Class1";

class TKoviServerObject : public platform::TAutomationObject {
public:
    explicit TKoviServerObject(ServerOptions options);

    KoviServerSession& Session() { return session_; }
    platform::IAppServer& AppServer() { return providers_.AppServer(); }

private:
    void AddMethods();
    void AddProviderMethods();

    KoviServerSession session_;
    SessionProviders providers_;
};

// Registers "MXLT52S.Class1" so that CreateOleObject makes server objects on the database of
// the options; the registration lasts as long as the returned object.
platform::OleFactoryRegistration RegisterAppServer(ServerOptions options);

} // namespace kovi::appserver
