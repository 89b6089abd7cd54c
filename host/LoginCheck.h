// The host asks the application server for the login before it opens the module, so that a
// server that cannot be reached or does not answer, and a user, company or database the server
// refuses, end the host with a message that says which, instead of a form without rights.
#pragma once

#include "appserver/Database.h"
#include "host/HostSettings.h"

namespace kovi::host {

struct TLoginCheck {
    String ProgramID;
    String UserID;
    String CompanyID;
    String DataBase;
};

// The program identifier of a module file: its name up to the last digit before the first
// ".", in upper case ("KOVI27C.so" gives "KOVI27"); empty when the name has no such digit.
String ProgramIDOfModule(const String& moduleFile);

// Raises EHostError unless the server of the settings (in process for 127.0.0.1, over the
// socket with the settings' time-outs otherwise) accepts the login and serves the lookup-data
// class beside the application server.
// The server in process answers on the host's own connection to its database file, the one the
// host's services keep: a session that only logs in leaves nothing on it.
void CheckLogin(const THostSettings& settings, const TLoginCheck& login,
                appserver::Database& hostConnection);

} // namespace kovi::host
