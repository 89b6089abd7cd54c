/*
 * Runs a frame server and its clients in one process over loopback sockets and checks framing,
 * limits, time-outs and the end of calls. Sessions made by a factory handed to the server answer
 * the requests: one kind reverses the bytes, so a reply proves that its request arrived whole, and
 * the other works until its call is abandoned. The server works beside the test, so tests wait for
 * a reply or poll for a limited time before they rely on its state. Tests that need limits of
 * their own start their own server instead of using the fixture's.
 */
#include "platform/remote/FrameServer.h"
#include "platform/remote/ServedCall.h"
#include "tests/platform/remote/LoopbackPeer.h"
#include "tests/platform/remote/QuickTransport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

using namespace platform;
using platform::testing::ConnectFrom;
using platform::testing::QuickTransport;
using namespace std::chrono_literals;

namespace {

// Echoes each request reversed; a rejected frame is answered with "!" and the reason.
class ReversingSession : public IFrameSession {
public:
    Bytes Handle(std::span<const Byte> request) override {
        return Bytes(request.rbegin(), request.rend());
    }
    Bytes Reject(const EFrameError& error) override {
        const String reply = "!" + error.Message;
        return Bytes(reply.begin(), reply.end());
    }
};

class FrameTransport : public ::testing::Test {
protected:
    void SetUp() override {
        FrameServerSettings settings;
        settings.Transport = QuickTransport();
        server.Start(settings);
    }
    FrameChannel Connect() {
        return FrameChannel(TcpStream::Connect("127.0.0.1", server.Port(), 2s), QuickTransport());
    }
    // The server still answers a fresh client correctly.
    void ExpectServerAlive() {
        // Takes a new connection, since the one used by the test may be closed or hold half a
        // frame.
        FrameChannel channel = Connect();
        const Bytes request{1, 2, 3};
        channel.Send(request);
        EXPECT_EQ(channel.Receive(), (Bytes{3, 2, 1}));
    }
    static String Text(const Bytes& bytes) { return String(bytes.begin(), bytes.end()); }

    FrameServer server{[] {
        return std::make_unique<ReversingSession>();
    }};
};

} // namespace

TEST_F(FrameTransport, ListensOnLoopbackByDefaultAndAnswersFramesOfEverySize) {
    EXPECT_EQ(FrameServerSettings{}.Address, "127.0.0.1");
    FrameChannel channel = Connect();
    // An empty frame, a single byte, a length that no longer fits 16 bits, and 1 MiB.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{70'000}, std::size_t{1} << 20}) {
        Bytes request(size);
        // Multiples of 7 modulo 256 repeat only after 256 bytes, so lost or swapped bytes show up.
        for (std::size_t i = 0; i < size; ++i)
            request[i] = static_cast<Byte>(i * 7);
        channel.Send(request);
        EXPECT_EQ(channel.Receive(), Bytes(request.rbegin(), request.rend())) << size;
    }
}

TEST_F(FrameTransport, ServesSeveralClientsAtOnce) {
    FrameChannel first = Connect();
    FrameChannel second = Connect();
    // The client that connected last asks first, and the replies are read in the other order: each
    // has to arrive on its own connection.
    second.Send(Bytes{5, 6});
    first.Send(Bytes{7, 8});
    EXPECT_EQ(first.Receive(), (Bytes{8, 7}));
    EXPECT_EQ(second.Receive(), (Bytes{6, 5}));
}

TEST_F(FrameTransport, MalformedAndOversizedHeadersAreRejectedAndTheServerSurvives) {
    struct Case {
        const char* name;
        Bytes header;
        const char* reason;
    };
    // A header is four marker bytes and a four-byte length, low byte first. The second case has
    // the right marker, so it is the length, ff ff ff 7f or 2147483647, that gets it rejected.
    const Case cases[] = {
        {"no marker", {'H', 'T', 'T', 'P', 0, 0, 0, 0}, "marker"},
        {"over the limit", {'K', 'V', 'R', '1', 0xff, 0xff, 0xff, 0x7f}, "limit"},
    };
    for (const Case& c : cases) {
        FrameChannel channel = Connect();
        // Goes around channel.Send, which would put a proper header in front.
        channel.Stream().SendAll(c.header.data(), c.header.size(), 1s);
        const String reply = Text(channel.Receive());
        EXPECT_EQ(reply.front(), '!') << c.name;
        EXPECT_NE(reply.find(c.reason), String::npos) << c.name << ": " << reply;
        // The server ends that connection, since the stream cannot be trusted any more.
        EXPECT_THROW(channel.Receive(), ESocketError) << c.name;
    }
    ExpectServerAlive();
}

TEST_F(FrameTransport, AClientThatDisconnectsMidFrameLeavesTheServerServing) {
    {
        FrameChannel channel = Connect();
        // Announces 100 bytes and sends 3. The end of the block then closes the connection while
        // 97 are still due.
        const Bytes partial{'K', 'V', 'R', '1', 100, 0, 0, 0, 1, 2, 3};
        channel.Stream().SendAll(partial.data(), partial.size(), 1s);
    }
    ExpectServerAlive();
    // The server notices a closed client a little later, so the count is polled for up to 50 * 10
    // = 500 ms.
    for (int i = 0; i < 50 && server.ConnectionCount() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(FrameTransport, SendingAFrameOverTheLimitFailsBeforeAnythingIsSent) {
    FrameChannel channel = Connect();
    EXPECT_THROW(channel.Send(Bytes(QuickTransport().MaxFrameBytes + 1)), EFrameError);
    ExpectServerAlive();
}

TEST(FrameTransportErrors, ConnectingNowhereOrToAServerThatWentAwayRaisesSocketErrors) {
    int port = 0;
    {
        // Port 0 lets the system pick a free port. The listener closes with the block, which
        // leaves a port number with nobody listening behind it.
        const TcpListener probe = TcpListener::Listen("127.0.0.1", 0);
        port = probe.Port();
    }
    EXPECT_THROW(TcpStream::Connect("127.0.0.1", port, 1s), ESocketError);
    EXPECT_THROW(TcpStream::Connect("", 211, 1s), ESocketError);
    EXPECT_THROW(TcpStream::Connect("127.0.0.1", 70000, 1s), ESocketError);

    auto server =
        std::make_unique<FrameServer>([] { return std::make_unique<ReversingSession>(); });
    server->Start({});
    FrameChannel channel(TcpStream::Connect("127.0.0.1", server->Port(), 1s), QuickTransport());
    server.reset();
    const auto started = std::chrono::steady_clock::now();
    // The send alone may succeed, as the system can take the bytes before it learns that the peer
    // is gone, so either call may be the one that throws.
    EXPECT_THROW(
        {
            channel.Send(Bytes{1});
            channel.Receive();
        },
        ESocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(FrameTransportErrors, ASilentPeerTimesOutTheWaitForAReply) {
    TcpListener listener = TcpListener::Listen("127.0.0.1", 0);
    TransportSettings settings = QuickTransport();
    settings.ReceiveTimeout = 100ms;
    FrameChannel channel(TcpStream::Connect("127.0.0.1", listener.Port(), 1s), settings);
    // The test never accepts on the listener, yet connecting and sending work because the system
    // completes the handshake and buffers the data. Only the reply is missing, so Receive gives up
    // after 100 ms.
    channel.Send(Bytes{1});
    try {
        channel.Receive();
        FAIL() << "no time-out";
    } catch (const ESocketError& error) {
        EXPECT_NE(error.Message.find("timed out"), String::npos) << error.Message;
    }
}

TEST(FrameTransportLimits, ClientsBeyondTheConnectionLimitAreTurnedAway) {
    FrameServer server([] { return std::make_unique<ReversingSession>(); });
    FrameServerSettings settings;
    settings.MaxConnections = 1;
    settings.Transport = QuickTransport();
    server.Start(settings);
    FrameChannel first(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
    first.Send(Bytes{1, 2});
    // The reply proves that the first client holds the only slot before the second one connects.
    EXPECT_EQ(first.Receive(), (Bytes{2, 1}));

    // The second is told why, then closed.
    FrameChannel second(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
    second.Send(Bytes{3});
    const Bytes refusal = second.Receive();
    EXPECT_EQ(String(refusal.begin(), refusal.end()).rfind("!The server is busy", 0), 0u);
    EXPECT_THROW(second.Receive(), ESocketError);
    first.Send(Bytes{4, 5});
    EXPECT_EQ(first.Receive(), (Bytes{5, 4}));
}

namespace {

String Text(const Bytes& bytes) {
    return String(bytes.begin(), bytes.end());
}

} // namespace

TEST(FrameTransportLimits, SilentClientsLoseTheirSlotsAndOneAddressHoldsOnlyItsShare) {
    FrameServer server([] { return std::make_unique<ReversingSession>(); });
    FrameServerSettings settings;
    settings.MaxConnections = 4;
    settings.MaxConnectionsPerAddress = 2;
    settings.LoginTimeout = 300ms;
    settings.IdleTimeout = 600ms;
    settings.Transport = QuickTransport();
    server.Start(settings);

    // An attacker on another address opens connections and sends nothing: beyond its share it
    // is told so at once.
    std::vector<FrameChannel> silent;
    for (int i = 0; i < 2; ++i)
        silent.emplace_back(ConnectFrom("127.0.0.2", server.Port()), QuickTransport());
    // Four slots would have room for a third client, so it is the share of 2 for its address that
    // refuses this one, not the total.
    FrameChannel extra(ConnectFrom("127.0.0.2", server.Port()), QuickTransport());
    EXPECT_EQ(Text(extra.Receive()).rfind("!Too many connections from 127.0.0.2", 0), 0u);

    // Meanwhile a user is served; a user who stays silent after connecting is closed after the
    // login time-out, and one who stops asking after the idle time-out, each with the reason.
    FrameChannel user(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
    user.Send(Bytes{1, 2});
    EXPECT_EQ(user.Receive(), (Bytes{2, 1}));
    // The silent clients are read first because their 300 ms run out before the user's 600 ms.
    for (FrameChannel& channel : silent) {
        EXPECT_EQ(Text(channel.Receive()), "!No request arrived within 300 ms of connecting: "
                                           "the connection is closed");
        EXPECT_THROW(channel.Receive(), ESocketError);
    }
    EXPECT_EQ(Text(user.Receive()), "!The connection was idle for 600 ms and is closed");
    EXPECT_THROW(user.Receive(), ESocketError);

    // The slots are free again.
    FrameChannel again(ConnectFrom("127.0.0.2", server.Port()), QuickTransport());
    again.Send(Bytes{3, 4});
    EXPECT_EQ(again.Receive(), (Bytes{4, 3}));
}

namespace {

// Works on a request until the call is abandoned (at most a few seconds), and counts.
struct CallCounts {
    std::atomic<int> Started{0};
    std::atomic<int> Abandoned{0};
};

class PatientSession : public IFrameSession {
public:
    explicit PatientSession(CallCounts& counts) : counts_(counts) {}
    Bytes Handle(std::span<const Byte>) override {
        ++counts_.Started;
        // The deadline ends the loop if the call is never abandoned, so a failing test does not
        // hang.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            if (ServedCall::Abandoned()) {
                ++counts_.Abandoned;
                return {};
            }
            std::this_thread::sleep_for(5ms);
        }
        return Bytes{'d', 'o', 'n', 'e'};
    }
    Bytes Reject(const EFrameError&) override { return {}; }

private:
    CallCounts& counts_;
};

} // namespace

TEST(FrameTransportLimits, ACallIsAbandonedWhenItsClientHangsUpOrTheServerStops) {
    EXPECT_FALSE(ServedCall::Abandoned()); // no call is served here
    // Declared before the server so that it outlives the sessions, which keep a reference to it.
    CallCounts counts;
    FrameServer server([&] { return std::make_unique<PatientSession>(counts); });
    FrameServerSettings settings;
    settings.Transport = QuickTransport();
    server.Start(settings);
    // Waits at most 400 * 10 ms = 4 s, less than the 5 s a call would work, and returns the last
    // count so that a failed check shows it.
    const auto waitFor = [](const std::atomic<int>& count, int value) {
        for (int i = 0; i < 400 && count < value; ++i)
            std::this_thread::sleep_for(10ms);
        return count.load();
    };
    {
        FrameChannel client(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
        client.Send(Bytes{1});
        // The client may hang up only once its call is running, or Handle might never be there to
        // notice.
        ASSERT_EQ(waitFor(counts.Started, 1), 1);
    }
    // The call notices its client has gone long before its work would end.
    EXPECT_EQ(waitFor(counts.Abandoned, 1), 1);

    FrameChannel waiting(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
    waiting.Send(Bytes{2});
    ASSERT_EQ(waitFor(counts.Started, 2), 2);
    server.Stop();
    // No polling here: Stop has to return only after the running call has ended, so the second
    // abandonment is already counted.
    EXPECT_EQ(counts.Abandoned, 2);
}
