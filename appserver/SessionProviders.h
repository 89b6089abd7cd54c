// The providers of one session by name: "pvdMain", "pvdColor" and "pvdConSave".
#pragma once

#include "appserver/ColorProvider.h"
#include "appserver/Providers.h"

namespace kovi::appserver {

class SessionProviders {
public:
    explicit SessionProviders(KoviServerSession& session);
    SessionProviders(const SessionProviders&) = delete;
    SessionProviders& operator=(const SessionProviders&) = delete;

    platform::IAppServer& AppServer() { return appServer_; }

private:
    // Members are constructed in this order and destroyed in reverse. The sources must stand
    // before the providers built on them, and appServer_ comes last so that it goes before the
    // providers registered with it.
    TDocumentSource document_;
    TColorSource colors_;
    TSchemeSource schemes_;
    platform::TLocalProvider main_;
    platform::TLocalProvider color_;
    platform::TLocalProvider conSave_;
    platform::TLocalAppServer appServer_;
};

} // namespace kovi::appserver
