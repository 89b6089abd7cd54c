// The application server's automation object "MXLT52S.Class1": the late-bound methods of a
// session, with the argument and result layouts the clients rely on. One object is one
// session with its own database connection; in process the module creates it through the
// factory registry, over the socket every connection gets its own.
//
// The providers travel as the data layer's four application server calls (AS_GetRecords,
// AS_ApplyUpdates, AS_DataRequest, AS_GetProviderNames; layouts in platform/data/AppServer.h).
#pragma once

#include "appserver/ServerSession.h"
#include "appserver/SessionProviders.h"
#include "platform/com/AutomationObject.h"
#include "platform/com/OleFactory.h"
#include "platform/data/AppServerDispatch.h"

namespace kovi::appserver {

// The program identifier the clients create the server by.
inline constexpr const char* AppServerProgID = "MXLT52S.Class1";
// The class the suite's lookup-data server is installed under by default; the clients connect
// to it beside the application server at login.
inline constexpr const char* LookupDataServerProgID = "LookupData.Class1";
// The version the host and the application server report.
inline constexpr const char* ProgramVersion = "1.0.0";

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
    platform::TAppServerDispatch packetCalls_;
};

// Registers "MXLT52S.Class1" so that CreateOleObject makes server objects on the database of
// the options; the registration lasts as long as the returned object.
platform::OleFactoryRegistration RegisterAppServer(ServerOptions options);

// Registers the class of the lookup-data server (its name is a setting of the deployment). The
// clients open a connection to it beside the application server's but call nothing on it, so
// its objects have no members.
platform::OleFactoryRegistration RegisterLookupDataServer(const String& progId);

} // namespace kovi::appserver
