// Where the host finds what ships with it and where it keeps the user's own files.
//
// Shipped: the module and the shared data (messages, phrases, the code table "Language", the
// language files, the seed) lie beside the host in the build's output folder, and under
// "<prefix>/lib/kovi" and "<prefix>/share/kovi" of an installation. The user's files follow the
// XDG base directories: the registry file and the settings (TarvixC.ini, the client folder the
// registry names) under $XDG_CONFIG_HOME/kovi, the demo database under $XDG_DATA_HOME/kovi, the
// logs under $XDG_STATE_HOME/kovi.
#pragma once

#include "host/HostPrelude.h"
#include "platform/core/Types.h"

#include <iosfwd>

namespace kovi::host {

// The registry key of the suite's configuration, under HKEY_LOCAL_MACHINE.
inline constexpr const char* ConfigurationKey = "Software\\QMC\\Tarvix";

struct THostFolders {
    String SharedData; // the shipped data, with a trailing "/"
    String ModuleFile; // KOVI27C.so
    String Config;     // the user's configuration folder (the client folder), trailing "/"
    String Data;       // the user's data folder, trailing "/"
    String State;      // the user's state folder, trailing "/"

    // For the running host and the user's environment.
    static THostFolders Locate();

    String DemoDatabaseFile() const { return Data + "vantor-demo.db"; }
    String SettingsFile() const { return Config + "TarvixC.ini"; }
};

// Makes the user's folders and, unless the registry names a client folder already, the registry
// key with the configuration folder as the client folder. The client folder the host made
// reaches the shipped language files and code table through links, and its log folder is the
// user's state. Returns the client folder the registry names.
String PrepareClientFolder(const THostFolders& folders, std::ostream& log);

} // namespace kovi::host
