// Time-outs short enough that a test waiting on a dead peer ends quickly, and a frame limit of
// 1 MiB that tests can reach.
#pragma once

#include "platform/remote/FrameChannel.h"

namespace platform::testing {

inline TransportSettings QuickTransport(Milliseconds receive = std::chrono::seconds(2)) {
    TransportSettings settings;
    settings.ConnectTimeout = std::chrono::seconds(2);
    settings.SendTimeout = std::chrono::seconds(2);
    settings.ReceiveTimeout = receive;
    settings.MaxFrameBytes = std::size_t{1} << 20;
    return settings;
}

} // namespace platform::testing
