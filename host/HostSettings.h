// The host's settings in the client configuration file (TarvixC.ini) that the module reads as
// well: the application server's address and port ([Server Information] ComputerName and
// ServerPort; the first of several addresses is the one used) and the host's own time-outs for
// reaching it (ConnectTimeout and CallTimeout, in seconds).
#pragma once

#include "host/HostPrelude.h"
#include "platform/remote/Socket.h"

#include <optional>
#include <string_view>

namespace kovi::host {

struct TServerAddress {
    // The address that means the application server inside this process.
    static constexpr const char* InProcessHost = "127.0.0.1";
    static constexpr int DefaultPort = 211;

    String Host = InProcessHost;
    int Port = DefaultPort;

    bool InProcess() const { return Host == InProcessHost; }
    String Text() const { return Host + ":" + std::to_string(Port); }
};

// "HOST:PORT" or "HOST" (the default port); none for an empty host or a bad port.
std::optional<TServerAddress> ParseServerAddress(std::string_view text);

struct THostSettings {
    TServerAddress Server;
    platform::Milliseconds ConnectTimeout{5'000};
    platform::Milliseconds CallTimeout{30'000};

    // The settings of the file; a missing file or value gives the default. EHostError names
    // the file and the value when one cannot be used.
    static THostSettings Read(const String& fileName);
    // Keeps the address in the file for the next runs.
    static void WriteServer(const String& fileName, const TServerAddress& server);
};

} // namespace kovi::host
