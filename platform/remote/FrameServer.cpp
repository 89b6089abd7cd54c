#include "platform/remote/FrameServer.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

struct FrameServer::Connection {
    FrameChannel channel;
    std::thread thread;
    std::atomic<bool> finished{false};
};

namespace {

enum class Readiness { Data, Stopping };

// Waits until `fd` has data or the server is stopping; no time-out, because an idle client
// between two calls is normal.
Readiness WaitForDataOrStop(int fd, int wakeFd) {
    pollfd entries[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (entries[1].revents & POLLIN))
            return Readiness::Stopping;
        if (entries[0].revents != 0)
            return Readiness::Data;
    }
}

} // namespace

FrameServer::FrameServer(FrameSessionFactory sessions) : sessions_(std::move(sessions)) {
}

FrameServer::~FrameServer() {
    Stop();
}

void FrameServer::Start(const FrameServerSettings& settings) {
    if (Running())
        throw ESocketError("The server is already running");
    SocketHandle wake(::eventfd(0, EFD_CLOEXEC));
    if (!wake.IsOpen())
        throw ESocketError("Cannot create the server's wake-up event");
    listener_ = std::make_unique<TcpListener>(TcpListener::Listen(settings.Address, settings.Port));
    settings_ = settings;
    wake_ = std::move(wake);
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void FrameServer::Stop() {
    if (!Running())
        return;
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.Fd(), &one, sizeof one);
    acceptThread_.join();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
        for (auto& connection : connections)
            connection->channel.Shutdown(); // wakes a thread blocked inside a frame
    }
    for (auto& connection : connections)
        connection->thread.join();
    listener_.reset();
    wake_.Close();
}

std::size_t FrameServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    std::size_t live = 0;
    for (const auto& connection : connections_)
        live += connection->finished ? 0 : 1;
    return live;
}

void FrameServer::AcceptLoop() {
    while (!stopping_) {
        if (WaitForDataOrStop(listener_->Fd(), wake_.Fd()) == Readiness::Stopping)
            return;
        TcpStream stream = listener_->Accept();
        if (!stream.IsOpen())
            continue;
        ReapFinished();
        std::lock_guard lock(mutex_);
        if (connections_.size() >= settings_.MaxConnections)
            continue; // the stream closes here: the client sees its connection dropped
        auto connection = std::make_unique<Connection>();
        connection->channel = FrameChannel(std::move(stream), settings_.Transport);
        Connection& added = *connection;
        connections_.push_back(std::move(connection));
        added.thread = std::thread([this, &added] { Serve(added); });
    }
}

void FrameServer::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            if ((*it)->finished)
                finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (auto& connection : finished)
        connection->thread.join();
}

void FrameServer::Serve(Connection& connection) {
    FrameChannel& channel = connection.channel;
    try {
        const std::unique_ptr<IFrameSession> session = sessions_();
        while (!stopping_) {
            if (WaitForDataOrStop(channel.Stream().Fd(), wake_.Fd()) == Readiness::Stopping)
                break;
            Bytes request;
            try {
                request = channel.Receive();
            } catch (const EFrameError& error) {
                channel.Send(session->Reject(error));
                break;
            }
            channel.Send(session->Handle(request));
        }
    } catch (const std::exception&) {
        // The client went away or broke off mid-frame; its connection ends, the server goes on.
    }
    // Only shut down here: the descriptor stays valid until the thread is joined, so Stop() can
    // never touch a descriptor number that was already reused.
    channel.Shutdown();
    connection.finished = true;
}

} // namespace platform
