/*
 * Runs a frame server with one accept thread and one thread per admitted connection. The accept
 * thread polls the listener, the wake-up event and the clients it has turned away; it either hands
 * a new stream to a serving thread or answers it with an error frame. A serving thread then loops:
 * wait for data, receive a request, let its session answer, send the reply. mutex_ guards the
 * connection list, while the list of turned-away clients has no lock because the accept thread
 * alone uses it while it runs. Stop() relies on the order wake, join the accept thread, shut the
 * connections down, join their threads.
 */
#include "platform/remote/FrameServer.h"

#include "platform/remote/ServedCall.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

using SteadyClock = std::chrono::steady_clock;

// Held by unique_ptr so that its address stays the same while list nodes move between lists; the
// serving thread keeps a reference to it. The thread has to be joined before the object is
// destroyed, since destroying a joinable std::thread ends the process.
struct FrameServer::Connection {
    FrameChannel channel;
    String peer;
    std::thread thread;
    // Set by the serving thread as its last step but one and read by other threads, hence atomic.
    // From then on the slot is no longer counted as live and the entry may be reaped.
    std::atomic<bool> finished{false};
};

namespace {

// How long a turned-away client's input is read and dropped after its error frame.
constexpr Milliseconds TurnedAwayLinger{2'000};
// The error frame to a turned-away or timed-out client is small: its send waits no longer.
constexpr Milliseconds FarewellSendTimeout{1'000};
// How often a running call looks whether its client has hung up.
constexpr Milliseconds PeerCheckInterval{20};

// Data also covers a hang-up or an error on the descriptor; the receive that follows then reports
// it.
enum class Readiness { Data, Stopping, TimedOut };

// Waits until `fd` has data, the server is stopping or the time-out passes.
Readiness WaitForDataOrStop(int fd, int wakeFd, Milliseconds timeout) {
    // A fixed deadline keeps the total wait the same however often a signal interrupts the poll.
    const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
    pollfd entries[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // Rounded up, so 0.4 ms left becomes a wait of 1 ms instead of a busy loop of zero waits.
        const auto left = std::chrono::ceil<Milliseconds>(deadline - SteadyClock::now()).count();
        const int ready =
            ::poll(entries, 2, static_cast<int>(std::clamp<long long>(left, 0, 0x7fffffff)));
        if (ready < 0 && errno == EINTR)
            continue;
        // Tested before the data, so a client that keeps sending cannot hold up a stop.
        if (ready < 0 || (entries[1].revents & POLLIN))
            return Readiness::Stopping;
        if (entries[0].revents != 0)
            return Readiness::Data;
        // The deadline is checked again because a wait cut to the largest int can end before it.
        if (ready == 0 && SteadyClock::now() >= deadline)
            return Readiness::TimedOut;
    }
}

// Gives whole seconds where possible: 10'000 ms reads "10 s", 1'500 ms reads "1500 ms".
String TimeText(Milliseconds time) {
    return time.count() % 1000 == 0 ? std::to_string(time.count() / 1000) + " s"
                                    : std::to_string(time.count()) + " ms";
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
    // The event and the listener are both made before the accept thread starts, so a failure of
    // either throws with Running() still false.
    SocketHandle wake(::eventfd(0, EFD_CLOEXEC));
    if (!wake.IsOpen())
        throw ESocketError("Cannot create the server's wake-up event");
    listener_ = std::make_unique<TcpListener>(TcpListener::Listen(settings.Address, settings.Port));
    settings_ = settings;
    wake_ = std::move(wake);
    // A previous Stop() leaves the flag set; without the reset a restarted server would end its
    // loops at once.
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void FrameServer::Stop() {
    if (!Running())
        return;
    stopping_ = true;
    const std::uint64_t one = 1;
    // The event is polled but not read, so this one write keeps it readable and wakes the accept
    // thread and each waiting serving thread.
    [[maybe_unused]] const ssize_t written = ::write(wake_.Fd(), &one, sizeof one);
    // Joined first: afterwards no connection can be added behind the swap below, and turnedAway_
    // can be cleared from this thread.
    acceptThread_.join();
    turnedAway_.clear();
    std::list<std::unique_ptr<Connection>> connections;
    {
        // The list is emptied under the lock but the threads are joined without it, so
        // ConnectionCount() does not block while they finish.
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
        for (auto& connection : connections)
            connection->channel.Shutdown(); // wakes a thread blocked inside a frame
    }
    for (auto& connection : connections)
        connection->thread.join();
    // Closed last, because the serving threads poll the wake-up descriptor until they are joined.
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
        // Entry 0 is the listener, entry 1 the wake-up event, and entries from 2 on follow the
        // order of turnedAway_.
        std::vector<pollfd> entries{{listener_->Fd(), POLLIN, 0}, {wake_.Fd(), POLLIN, 0}};
        SteadyClock::time_point next = SteadyClock::time_point::max();
        for (const TurnedAway& client : turnedAway_) {
            entries.push_back({client.Stream.Fd(), POLLIN, 0});
            next = std::min(next, client.Until);
        }
        // With nobody lingering the poll waits without limit; otherwise it ends when the earliest
        // linger time runs out, and a time already past gives 0.
        const int timeout =
            next == SteadyClock::time_point::max()
                ? -1
                : static_cast<int>(std::max<long long>(
                      std::chrono::ceil<Milliseconds>(next - SteadyClock::now()).count(), 0));
        const int ready = ::poll(entries.data(), entries.size(), timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (entries[1].revents & POLLIN)
            return;
        std::vector<short> events;
        for (std::size_t i = 2; i < entries.size(); ++i)
            events.push_back(ready > 0 ? entries[i].revents : 0);
        // Runs before Admit(), which may add to or drop from turnedAway_ and so break the match
        // between events and list positions.
        DrainTurnedAway(events);
        if (ready > 0 && (entries[0].revents & POLLIN)) {
            // The stream can come back closed when the client left between the poll and the
            // accept.
            TcpStream stream = listener_->Accept();
            if (stream.IsOpen())
                Admit(std::move(stream));
        }
    }
}

void FrameServer::Admit(TcpStream stream) {
    // Joins ended connections first, so their slots do not count against the limits below.
    ReapFinished();
    const String peer = stream.PeerAddress();
    String refusal;
    {
        std::lock_guard lock(mutex_);
        const auto fromPeer = std::count_if(connections_.begin(), connections_.end(),
                                            [&](const auto& c) { return c->peer == peer; });
        // The overall limit is tested first. With the defaults, a 65th connection is told the
        // server is busy, and the 17th from one address is refused even when other slots are free.
        if (connections_.size() >= settings_.MaxConnections) {
            refusal = "The server is busy: all its " + std::to_string(settings_.MaxConnections) +
                      " connections are taken; try again later";
        } else if (static_cast<std::size_t>(fromPeer) >= settings_.MaxConnectionsPerAddress) {
            refusal = "Too many connections from " + peer + ": one address is served at most " +
                      std::to_string(settings_.MaxConnectionsPerAddress) + " at a time";
        } else {
            auto connection = std::make_unique<Connection>();
            connection->channel = FrameChannel(std::move(stream), settings_.Transport);
            connection->peer = peer;
            Connection& added = *connection;
            connections_.push_back(std::move(connection));
            // The reference stays valid because an entry is destroyed only after its thread has
            // been joined.
            added.thread = std::thread([this, &added] { Serve(added); });
            return;
        }
    }
    // Called without the lock, since sending the error frame can wait for the client.
    TurnAway(std::move(stream), refusal);
}

// Runs on the accept thread, so the shortened send time-out limits how long one slow client delays
// the others. The session is created only to encode the refusal.
void FrameServer::TurnAway(TcpStream stream, const String& reason) {
    TransportSettings transport = settings_.Transport;
    transport.SendTimeout = FarewellSendTimeout;
    FrameChannel channel(std::move(stream), transport);
    try {
        channel.Send(sessions_()->Reject(EFrameError(reason)));
    } catch (const std::exception&) {
        return; // the client is gone already
    }
    // Ends the server's sending half only: the client sees the end of the stream after the frame,
    // while its remaining input can still be read.
    channel.Stream().ShutdownSending();
    // Lingering clients are bounded like the connections; the oldest goes first.
    if (turnedAway_.size() >= settings_.MaxConnections)
        turnedAway_.pop_front();
    turnedAway_.push_back({std::move(channel.Stream()), SteadyClock::now() + TurnedAwayLinger});
}

void FrameServer::DrainTurnedAway(const std::vector<short>& events) {
    const SteadyClock::time_point now = SteadyClock::now();
    std::size_t index = 0;
    // The index advances for each client, erased or not, so it keeps naming the position the
    // client had when it was polled.
    for (auto it = turnedAway_.begin(); it != turnedAway_.end(); ++index) {
        bool done = now >= it->Until;
        if (!done && index < events.size() && events[index] != 0) {
            // One read per pass is enough, as the next poll reports whatever is left. A result of
            // 0 means the client has closed; "nothing there" and interrupted reads keep it
            // lingering.
            std::array<char, 4096> scratch;
            const ssize_t read =
                ::recv(it->Stream.Fd(), scratch.data(), scratch.size(), MSG_DONTWAIT);
            done = read == 0 ||
                   (read < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
        it = done ? turnedAway_.erase(it) : std::next(it);
    }
}

void FrameServer::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            // Taken before the splice, after which the iterator belongs to the other list.
            auto next = std::next(it);
            if ((*it)->finished)
                finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    // Joined outside the lock; these threads have at most their final shutdown left to do.
    for (auto& connection : finished)
        connection->thread.join();
}

void FrameServer::Serve(Connection& connection) {
    FrameChannel& channel = connection.channel;
    try {
        // Lives inside the try block, so the session is destroyed before the connection is marked
        // finished.
        const std::unique_ptr<IFrameSession> session = sessions_();
        bool first = true;
        while (!stopping_) {
            // The login limit applies until the first reply has been sent; after that each wait
            // for a request gets the full idle limit.
            const Milliseconds limit = first ? settings_.LoginTimeout : settings_.IdleTimeout;
            const Readiness readiness = WaitForDataOrStop(channel.Stream().Fd(), wake_.Fd(), limit);
            if (readiness == Readiness::Stopping)
                break;
            if (readiness == Readiness::TimedOut) {
                channel.Send(session->Reject(EFrameError(
                    first ? "No request arrived within " + TimeText(limit) +
                                " of connecting: the connection is closed"
                          : "The connection was idle for " + TimeText(limit) + " and is closed")));
                break;
            }
            Bytes request;
            try {
                request = channel.Receive();
            } catch (const EFrameError& error) {
                channel.Send(session->Reject(error));
                break;
            }
            Bytes reply;
            {
                // The answer is wanted while the client stays and the server runs.
                const ServedCall call(
                    [this, &channel, nextLook = SteadyClock::time_point{}, gone = false]() mutable {
                        if (stopping_)
                            return true;
                        // Work below may ask very often, so the socket is looked at no more than
                        // once per 20 ms; the stop flag is read each time. Once seen, a hang-up is
                        // remembered.
                        if (const auto now = SteadyClock::now(); !gone && now >= nextLook) {
                            gone = channel.Stream().PeerClosed();
                            nextLook = now + PeerCheckInterval;
                        }
                        return gone;
                    });
                // The scope ends with the answer, so sending the reply is no longer part of the
                // served call.
                reply = session->Handle(request);
            }
            channel.Send(reply);
            first = false;
        }
    } catch (const std::exception&) {
        // The client went away or broke off mid-frame; its connection ends, the server goes on.
    }
    // The slot counts as free before the peer can see the end, so a client that saw it can
    // take the slot again. Only shut down here: the descriptor stays valid until the thread is
    // joined, so Stop() can never touch a descriptor number that was already reused.
    connection.finished = true;
    channel.Shutdown();
}

} // namespace platform
