#include "platform/remote/FrameServer.h"
#include "tests/platform/remote/QuickTransport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

using namespace platform;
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
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{70'000}, std::size_t{1} << 20}) {
        Bytes request(size);
        for (std::size_t i = 0; i < size; ++i)
            request[i] = static_cast<Byte>(i * 7);
        channel.Send(request);
        EXPECT_EQ(channel.Receive(), Bytes(request.rbegin(), request.rend())) << size;
    }
}

TEST_F(FrameTransport, ServesSeveralClientsAtOnce) {
    FrameChannel first = Connect();
    FrameChannel second = Connect();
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
    const Case cases[] = {
        {"no marker", {'H', 'T', 'T', 'P', 0, 0, 0, 0}, "marker"},
        {"over the limit", {'K', 'V', 'R', '1', 0xff, 0xff, 0xff, 0x7f}, "limit"},
    };
    for (const Case& c : cases) {
        FrameChannel channel = Connect();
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
        const Bytes partial{'K', 'V', 'R', '1', 100, 0, 0, 0, 1, 2, 3};
        channel.Stream().SendAll(partial.data(), partial.size(), 1s);
    }
    ExpectServerAlive();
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
    EXPECT_EQ(first.Receive(), (Bytes{2, 1}));

    FrameChannel second(TcpStream::Connect("127.0.0.1", server.Port(), 1s), QuickTransport());
    EXPECT_THROW(
        {
            second.Send(Bytes{3});
            second.Receive();
        },
        ESocketError);
    first.Send(Bytes{4, 5});
    EXPECT_EQ(first.Receive(), (Bytes{5, 4}));
}

// The receiver takes a payload in pieces as it arrives; a frame of several pieces comes out
// whole, and one whose header announces more than ever arrives fails when the peer goes away.
TEST(FrameTransportLimits, LargeFramesArriveWholeAndAnAnnouncedFrameThatNeverComesFails) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    TransportSettings settings = QuickTransport();
    settings.MaxFrameBytes = std::size_t{8} << 20;
    FrameChannel sender(TcpStream(SocketHandle(fds[0])), settings);
    FrameChannel receiver(TcpStream(SocketHandle(fds[1])), settings);

    Bytes large((std::size_t{5} << 20) / 2 + 7);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<Byte>(i * 7 % 253);
    std::thread send([&] {
        sender.Send(large);
        // A header that announces the whole limit, and nothing after it.
        const Bytes header{'K', 'V', 'R', '1', 0, 0, 0x80, 0};
        sender.Stream().SendAll(header.data(), header.size(), 1s);
        sender.Shutdown();
    });
    EXPECT_EQ(receiver.Receive(), large);
    EXPECT_THROW(receiver.Receive(), ESocketError);
    send.join();
}
