// Length-prefixed binary frames over a TCP stream. A frame is an 8-byte header (the marker "KVR1"
// and the payload length, little-endian) followed by the payload. Frames above the limit and
// headers without the marker are refused before anything is allocated for them.
#pragma once

#include "platform/remote/Socket.h"

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

using Bytes = std::vector<Byte>;

// A frame that breaks the protocol (wrong marker, over the size limit, undecodable payload). The
// stream cannot be trusted after it, so whoever reads one closes the connection.
KOVI_DECLARE_EXCEPTION(EFrameError, ESocketError);

struct TransportSettings {
    Milliseconds ConnectTimeout{5'000};
    // Bounds each wait while a frame is being sent.
    Milliseconds SendTimeout{30'000};
    // Bounds the wait for a reply and each wait inside a frame being received.
    Milliseconds ReceiveTimeout{60'000};
    // Data packets of large documents travel in one frame; anything above this is refused.
    std::size_t MaxFrameBytes = std::size_t{256} << 20;
};

class FrameChannel {
public:
    static constexpr std::size_t HeaderSize = 8;

    FrameChannel() = default;
    FrameChannel(TcpStream stream, TransportSettings settings)
        : stream_(std::move(stream)), settings_(settings) {}

    bool IsOpen() const noexcept { return stream_.IsOpen(); }
    const TransportSettings& Settings() const noexcept { return settings_; }
    TcpStream& Stream() noexcept { return stream_; }

    void Send(std::span<const Byte> payload);
    // Waits up to the receive time-out for a frame and returns its payload.
    Bytes Receive();

    void Shutdown() noexcept { stream_.Shutdown(); }
    void Close() noexcept { stream_.Close(); }

private:
    TcpStream stream_;
    TransportSettings settings_;
};

} // namespace platform
