// The listening side of the frame transport: one thread per client connection, each with its
// own session. The server listens on the loopback address unless it is told otherwise, so a
// fresh installation is not reachable from the network.
#pragma once

#include "platform/remote/FrameChannel.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// The state of one client connection on the server.
class IFrameSession {
public:
    virtual ~IFrameSession() = default;
    // Answers one request. Exceptions are the session's to encode; one that escapes ends the
    // connection.
    virtual Bytes Handle(std::span<const Byte> request) = 0;
    // The reply sent before the connection is closed for a frame that broke the protocol.
    virtual Bytes Reject(const EFrameError& error) = 0;
};

using FrameSessionFactory = std::function<std::unique_ptr<IFrameSession>()>;

struct FrameServerSettings {
    static constexpr const char* LoopbackAddress = "127.0.0.1";
    // Numeric address to bind. Only an explicit choice exposes the server beyond this machine.
    String Address = LoopbackAddress;
    // 0 picks a free port (see Port()).
    int Port = 0;
    // Further clients are turned away, so a flood of connections cannot exhaust the threads.
    std::size_t MaxConnections = 64;
    TransportSettings Transport;
};

class FrameServer {
public:
    explicit FrameServer(FrameSessionFactory sessions);
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;
    ~FrameServer();

    void Start(const FrameServerSettings& settings);
    // Closes the listener and every connection and waits for their threads.
    void Stop();

    bool Running() const noexcept { return acceptThread_.joinable(); }
    int Port() const noexcept { return listener_ ? listener_->Port() : 0; }
    std::size_t ConnectionCount() const;

private:
    struct Connection;

    void AcceptLoop();
    void Serve(Connection& connection);
    void ReapFinished();

    FrameSessionFactory sessions_;
    FrameServerSettings settings_;
    std::unique_ptr<TcpListener> listener_;
    SocketHandle wake_; // an eventfd that becomes readable once Stop() begins
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

} // namespace platform
