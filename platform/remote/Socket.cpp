/*
 * Implements TCP streams and listeners on non-blocking sockets, with poll() providing the
 * time-outs. Connect() and Accept() both yield non-blocking descriptors, so SendAll() and
 * ReceiveAll() try the transfer first and wait only when the kernel has no room or no data. A
 * time-out therefore bounds each wait, not the whole transfer. Failures are raised as
 * ESocketError, while shutting down and closing do not throw.
 */
#include "platform/remote/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

String SystemMessage(int error) {
    return std::strerror(error);
}

[[noreturn]] void RaiseSocketError(const String& what, int error) {
    throw ESocketError(what + ": " + SystemMessage(error));
}

void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        RaiseSocketError("Cannot configure socket", errno);
}

void SetNoDelay(int fd) {
    // Calls are small request/reply exchanges; Nagle's delay would cost a round trip each.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Converts to poll()'s argument: a negative time waits without limit, and a time beyond the
// largest int is cut to it, where a plain cast could turn it negative.
int TimeoutArgument(Milliseconds timeout) {
    if (timeout.count() < 0)
        return -1;
    return static_cast<int>(std::min<Milliseconds::rep>(timeout.count(), 0x7fffffff));
}

// Waits for `events` on `fd`; false on time-out. Retries after signals.
bool WaitFor(int fd, short events, Milliseconds timeout) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, TimeoutArgument(timeout));
        // Errors and hang-ups count as ready too; the caller's next socket call finds out which it
        // was.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            RaiseSocketError("Waiting on socket failed", errno);
    }
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const noexcept { ::freeaddrinfo(list); }
};

// Returns IPv4 and IPv6 addresses alike, and the returned pointer frees the whole list. Asking for
// stream sockets keeps the same address from being listed once per socket type.
std::unique_ptr<addrinfo, AddressListDeleter> Resolve(const String& host, int port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const String service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0)
        throw ESocketError("Cannot resolve address '" + host + "': " + ::gai_strerror(rc));
    return std::unique_ptr<addrinfo, AddressListDeleter>(list);
}

String Endpoint(const String& host, int port) {
    return host + ":" + std::to_string(port);
}

} // namespace

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

// Hands the descriptor to the caller, who must close it; this handle then counts as closed.
int SocketHandle::Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void SocketHandle::Close() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second Close() do nothing, so it cannot hit a descriptor number that has since been
    // reused.
    fd_ = -1;
}

// Tries the resolved addresses in order and returns the first that connects; if none does, the
// last error is reported. The time-out applies to each address, so two silent ones at 5 s each can
// take 10 s.
TcpStream TcpStream::Connect(const String& host, int port, Milliseconds timeout) {
    if (host.empty())
        throw ESocketError("Cannot connect: no server address given");
    // Port 0 is refused here, although Listen() accepts it as a request for a free port.
    if (port <= 0 || port > 65535)
        throw ESocketError("Cannot connect to " + host + ": invalid port " + std::to_string(port));
    const auto addresses = Resolve(host, port, AI_ADDRCONFIG);
    int lastError = ECONNREFUSED;
    for (const addrinfo* candidate = addresses.get(); candidate; candidate = candidate->ai_next) {
        SocketHandle socket(
            ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, 0));
        if (!socket.IsOpen()) {
            lastError = errno;
            continue;
        }
        // Set before connecting, so that connect() returns at once and the wait can be bounded.
        SetNonBlocking(socket.Fd());
        if (::connect(socket.Fd(), candidate->ai_addr, candidate->ai_addrlen) != 0) {
            // EINPROGRESS is the normal answer of a non-blocking connect; other errors move on to
            // the next address.
            if (errno != EINPROGRESS) {
                lastError = errno;
                continue;
            }
            if (!WaitFor(socket.Fd(), POLLOUT, timeout)) {
                lastError = ETIMEDOUT;
                continue;
            }
            // Being writable only means the attempt has ended; SO_ERROR tells whether it
            // succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                lastError = error;
                continue;
            }
        }
        SetNoDelay(socket.Fd());
        return TcpStream(std::move(socket));
    }
    RaiseSocketError("Cannot connect to " + Endpoint(host, port), lastError);
}

// Returns only when everything has been handed to the kernel. If it throws, part of the data may
// already be sent, so the receiver can be left with half a frame.
void TcpStream::SendAll(const void* data, std::size_t size, Milliseconds timeout) {
    if (!IsOpen())
        throw ESocketError("Cannot send: the connection is closed");
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL: a peer that went away is an error of this call, not a signal that
        // ends the process.
        const ssize_t sent = ::send(Fd(), bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            // The kernel may take less than offered: if 6 of 10 bytes go out, the next round sends
            // the other 4.
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(Fd(), POLLOUT, timeout))
                throw ESocketError("Sending to the server timed out");
            continue;
        }
        RaiseSocketError("Sending failed", errno);
    }
}

// Fills the whole buffer or throws. An 8-byte header that arrives as 3 and 5 bytes takes two
// rounds, and bytes beyond the requested size stay in the socket.
void TcpStream::ReceiveAll(void* data, std::size_t size, Milliseconds timeout) {
    if (!IsOpen())
        throw ESocketError("Cannot receive: the connection is closed");
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t received = ::recv(Fd(), bytes, size, 0);
        if (received > 0) {
            bytes += received;
            size -= static_cast<std::size_t>(received);
            continue;
        }
        // Zero means the peer has ended its stream; as bytes are still missing here, it is an
        // error.
        if (received == 0)
            throw ESocketError("The connection was closed by the peer");
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(Fd(), POLLIN, timeout))
                throw ESocketError("Waiting for data timed out");
            continue;
        }
        RaiseSocketError("Receiving failed", errno);
    }
}

bool TcpStream::WaitReadable(Milliseconds timeout) const {
    if (!IsOpen())
        throw ESocketError("Cannot receive: the connection is closed");
    return WaitFor(Fd(), POLLIN, timeout);
}

// Looks without waiting and without consuming input, so it can be used while a request is being
// answered. POLLRDHUP is reported even when unread data is still queued. A peer that shut down
// only its sending half also counts as closed, and a failing poll counts as still open.
bool TcpStream::PeerClosed() const noexcept {
    if (!IsOpen())
        return true;
    pollfd entry{Fd(), POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Gives the numeric address without a name lookup and without the port, so connections from one
// machine compare equal when they are counted. The result is empty if the address cannot be
// determined.
String TcpStream::PeerAddress() const {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    char host[NI_MAXHOST] = {};
    if (!IsOpen() || ::getpeername(Fd(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        ::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr,
                      0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

// Ends both directions and wakes a thread blocked on the socket, but keeps the descriptor, which
// Close() would free for reuse.
void TcpStream::Shutdown() noexcept {
    if (IsOpen())
        ::shutdown(Fd(), SHUT_RDWR);
}

void TcpStream::ShutdownSending() noexcept {
    if (IsOpen())
        ::shutdown(Fd(), SHUT_WR);
}

TcpListener TcpListener::Listen(const String& address, int port, int backlog) {
    if (port < 0 || port > 65535)
        throw ESocketError("Cannot listen: invalid port " + std::to_string(port));
    // Only numeric addresses are accepted, so a host name such as "localhost" fails here. The
    // first result is the one that is bound.
    const auto addresses = Resolve(address, port, AI_PASSIVE | AI_NUMERICHOST);
    const addrinfo* first = addresses.get();
    TcpListener listener;
    listener.socket_ =
        SocketHandle(::socket(first->ai_family, first->ai_socktype | SOCK_CLOEXEC, 0));
    if (!listener.socket_.IsOpen())
        RaiseSocketError("Cannot create listening socket", errno);
    // Allows a restarted server to bind its port again while old connections are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listener.Fd(), first->ai_addr, first->ai_addrlen) != 0)
        RaiseSocketError("Cannot listen on " + Endpoint(address, port), errno);
    if (::listen(listener.Fd(), backlog) != 0)
        RaiseSocketError("Cannot listen on " + Endpoint(address, port), errno);
    // A client can vanish between the poll and the accept; a blocking accept would then hang the
    // accept thread and any Stop() waiting for it.
    SetNonBlocking(listener.Fd());

    // Reads back the bound address, because with port 0 the kernel has just chosen the number. The
    // port is stored in network byte order, hence ntohs.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&bound), &length);
    listener.port_ = bound.ss_family == AF_INET6
                         ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                         : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return listener;
}

TcpStream TcpListener::Accept() {
    for (;;) {
        // Sets both flags in the same step, so no other thread can start a program that inherits
        // the descriptor in between.
        const int fd = ::accept4(Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            SetNoDelay(fd);
            return TcpStream(SocketHandle(fd));
        }
        if (errno == EINTR)
            continue;
        // Nothing left to accept is not an error: the caller gets a closed stream and has to test
        // IsOpen().
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
            return TcpStream();
        RaiseSocketError("Accepting a connection failed", errno);
    }
}

} // namespace platform
