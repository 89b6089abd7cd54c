// TCP sockets with time-outs, the lowest layer of the connection to the application server.
// Every blocking operation takes a time-out; a failure or a closed peer raises ESocketError.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <chrono>
#include <cstddef>

namespace platform {

using Milliseconds = std::chrono::milliseconds;

// Owns one file descriptor and closes it.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) noexcept : fd_(fd) {}
    SocketHandle(SocketHandle&& other) noexcept : fd_(other.Release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    ~SocketHandle() { Close(); }

    int Fd() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Release() noexcept;
    void Close() noexcept;

private:
    int fd_ = -1;
};

// A connected TCP stream. Not thread-safe: one thread uses it at a time, except that Shutdown()
// may be called from another thread to wake a blocked reader.
class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(SocketHandle socket) : socket_(std::move(socket)) {}

    // Resolves `host` (a name or a numeric address) and connects within `timeout`.
    static TcpStream Connect(const String& host, int port, Milliseconds timeout);

    bool IsOpen() const noexcept { return socket_.IsOpen(); }
    int Fd() const noexcept { return socket_.Fd(); }

    // Sends every byte or raises; the time-out bounds each wait for the peer to take data.
    void SendAll(const void* data, std::size_t size, Milliseconds timeout);
    // Fills `size` bytes or raises; the time-out bounds each wait for data.
    void ReceiveAll(void* data, std::size_t size, Milliseconds timeout);
    // Waits until data (or the peer's close) can be read. False on time-out.
    bool WaitReadable(Milliseconds timeout) const;

    // Whether the peer has closed its end or the connection broke; does not wait.
    bool PeerClosed() const noexcept;
    // The numeric address of the peer; empty when it cannot be told.
    String PeerAddress() const;

    // Ends both directions so that a reader blocked in another thread wakes up.
    void Shutdown() noexcept;
    // Ends the sending direction only: the peer reads what was sent, then the end.
    void ShutdownSending() noexcept;
    void Close() noexcept { socket_.Close(); }

private:
    SocketHandle socket_;
};

// A listening TCP socket.
class TcpListener {
public:
    // Binds `address` (numeric; loopback unless the caller decides otherwise) on `port`;
    // port 0 picks a free one.
    static TcpListener Listen(const String& address, int port, int backlog = 16);

    int Port() const noexcept { return port_; }
    int Fd() const noexcept { return socket_.Fd(); }
    // Accepts one client; an empty stream when the listener was interrupted.
    TcpStream Accept();

private:
    SocketHandle socket_;
    int port_ = 0;
};

} // namespace platform
