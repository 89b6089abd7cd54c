#include "platform/remote/FrameChannel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<Byte, 4> FrameMarker{'K', 'V', 'R', '1'};
// Below this size header and payload go out in one write, so a small call is one TCP segment.
constexpr std::size_t CoalesceLimit = 64 * 1024;
// A payload is received in pieces of at most this size, and its buffer grows only as they
// arrive: a header alone must not make the receiver allocate what the header announces.
constexpr std::size_t ReceiveChunk = 1024 * 1024;

void PutLength(Byte* out, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<Byte>(length >> (8 * i));
}

std::uint32_t GetLength(const Byte* in) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t{in[i]} << (8 * i);
    return length;
}

} // namespace

void FrameChannel::Send(std::span<const Byte> payload) {
    if (payload.size() > settings_.MaxFrameBytes || payload.size() > 0xffffffffu)
        throw EFrameError("Cannot send a frame of " + std::to_string(payload.size()) +
                          " bytes: the limit is " + std::to_string(settings_.MaxFrameBytes));
    std::array<Byte, HeaderSize> header{};
    std::memcpy(header.data(), FrameMarker.data(), FrameMarker.size());
    PutLength(header.data() + 4, static_cast<std::uint32_t>(payload.size()));
    if (payload.size() <= CoalesceLimit) {
        Bytes frame(HeaderSize + payload.size());
        std::memcpy(frame.data(), header.data(), HeaderSize);
        if (!payload.empty())
            std::memcpy(frame.data() + HeaderSize, payload.data(), payload.size());
        stream_.SendAll(frame.data(), frame.size(), settings_.SendTimeout);
        return;
    }
    stream_.SendAll(header.data(), header.size(), settings_.SendTimeout);
    stream_.SendAll(payload.data(), payload.size(), settings_.SendTimeout);
}

Bytes FrameChannel::Receive() {
    std::array<Byte, HeaderSize> header{};
    stream_.ReceiveAll(header.data(), header.size(), settings_.ReceiveTimeout);
    if (std::memcmp(header.data(), FrameMarker.data(), FrameMarker.size()) != 0)
        throw EFrameError("Malformed frame: the header marker is missing");
    const std::uint32_t length = GetLength(header.data() + 4);
    if (length > settings_.MaxFrameBytes)
        throw EFrameError("Frame of " + std::to_string(length) + " bytes refused: the limit is " +
                          std::to_string(settings_.MaxFrameBytes));
    Bytes payload;
    payload.reserve(std::min<std::size_t>(length, ReceiveChunk));
    while (payload.size() < length) {
        const std::size_t received = payload.size();
        payload.resize(received + std::min<std::size_t>(length - received, ReceiveChunk));
        stream_.ReceiveAll(payload.data() + received, payload.size() - received,
                           settings_.ReceiveTimeout);
    }
    return payload;
}

} // namespace platform
