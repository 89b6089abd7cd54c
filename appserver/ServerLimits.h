// The bounds that keep one client from taking the server from the others, and the options of
// the appserver executable that change them.
#pragma once

#include "appserver/Database.h"
#include "platform/remote/FrameServer.h"

#include <string_view>

namespace kovi::appserver {

struct ServerLimits {
    // Per statement: the longest text or blob and the time limit.
    StatementLimits Statements;
    // The heap SQLite may take in the whole process.
    Int64 SqliteHeapBytes = Int64{1} << 30;
    // The connection slots and their time-outs.
    std::size_t MaxConnections = platform::FrameServerSettings{}.MaxConnections;
    std::size_t MaxConnectionsPerAddress = platform::FrameServerSettings{}.MaxConnectionsPerAddress;
    platform::Milliseconds LoginTimeout = platform::FrameServerSettings{}.LoginTimeout;
    platform::Milliseconds IdleTimeout = platform::FrameServerSettings{}.IdleTimeout;

    // Whether `option` is one of the limits' options.
    static bool IsOption(std::string_view option);
    // Takes `option` with its value when it is one of the limits' options; false when it is
    // none of them. A bad value raises EConvertError naming the option.
    bool TakeOption(std::string_view option, std::string_view value);
    // The lines of the usage text for the limits' options.
    static String Usage();
    // The connection limits into the server's settings; the heap limit into SQLite.
    void ApplyTo(platform::FrameServerSettings& settings) const;
};

} // namespace kovi::appserver
