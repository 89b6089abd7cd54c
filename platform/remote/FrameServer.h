// The listening side of the frame transport: one thread per client connection, each with its
// own session. The server listens on the loopback address unless it is told otherwise, so a
// fresh installation is not reachable from the network.
//
// Connections are slots of a bounded number. A client that finds none free (or whose address
// holds its share) is answered with an error frame and closed; a connection must send its first
// request within the login time-out and is closed after the idle time-out. While a request is
// answered, the thread marks it as a served call (ServedCall) that is abandoned once the client
// hangs up or the server stops, so long work below it can stop early.
#pragma once

#include "platform/remote/FrameChannel.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    // One peer address holds at most this many of the connections, so that one machine cannot
    // take the slots of every other.
    std::size_t MaxConnectionsPerAddress = 16;
    // A new connection must send its first request within this time.
    Milliseconds LoginTimeout{10'000};
    // A connection without a request for this long is closed.
    Milliseconds IdleTimeout{60 * 60'000};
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
    // A client that was turned away: its error frame is sent, and what it still sends is read
    // and dropped for a moment, so that closing does not reset the connection before the
    // client has read the frame.
    struct TurnedAway {
        TcpStream Stream;
        std::chrono::steady_clock::time_point Until;
    };

    void AcceptLoop();
    void Admit(TcpStream stream);
    void TurnAway(TcpStream stream, const String& reason);
    void DrainTurnedAway(const std::vector<short>& events);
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
    std::list<TurnedAway> turnedAway_; // the accept thread's own
};

} // namespace platform
