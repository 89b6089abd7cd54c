// What only the socket path has: handles, lost connections, time-outs and hostile frames.
#include "platform/com/OleNames.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/RemoteProtocol.h"
#include "platform/remote/SocketConnection.h"
#include "tests/platform/com/SampleServer.h"
#include "tests/platform/remote/QuickTransport.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::QuickTransport;
using namespace std::chrono_literals;

namespace {

// Atomic because the server creates and frees children on its own threads while the test thread
// reads the count.
std::atomic<int> liveChildren{0};

// Children that count themselves, so the test can see the server free them.
class CountedChild : public TAutomationObject {
public:
    CountedChild() {
        ++liveChildren;
        // Alive reports the count of all living children and not a state of this one, so any
        // single proxy can tell how many exist.
        AddProperty("Alive", [](const Arguments&) { return Variant(liveChildren.load()); });
    }
    ~CountedChild() override { --liveChildren; }
};

class Root : public sample::Server {
public:
    Root() {
        // The method keeps no reference of its own to the child. It therefore lives exactly as
        // long as the session holds it for the client, which is what makes the count a measure of
        // released handles.
        AddMethod("NewChild", [](Arguments&) {
            return Variant(std::shared_ptr<IDispatch>(std::make_shared<CountedChild>()));
        });
    }
};

// The server sits behind a unique_ptr so that a test can destroy it while a client is still
// connected.
class RemoteSession : public ::testing::Test {
protected:
    void SetUp() override { server->Start(); }

    // Everything is set before Open, since changing the endpoint of an open connection closes it.
    // Tests that provoke a time-out pass a shorter receive limit than the default of 2 seconds.
    void Connect(TSocketConnection& connection, Milliseconds receive = 2s) {
        connection.SetAddress("127.0.0.1");
        connection.SetPort(server->Port());
        connection.SetServerName("Sample.Root");
        connection.SetTransport(QuickTransport(receive));
        connection.Open();
    }

    // A fresh client still gets correct answers.
    void ExpectServerServing() {
        // A new connection is used on purpose: it shows that the server still accepts clients,
        // which an old session could not prove.
        TSocketConnection fresh(nullptr);
        Connect(fresh);
        EXPECT_EQ(OleObject(fresh.AppServer()).Call("Echo", {Variant(9)}).AsInteger(), 9);
    }

    // The factory makes a new Root for each request it accepts, so clients do not share a root
    // object. The name is folded before the comparison, which is why "Sample.Root" matches the
    // lower-case literal. The exception for other names travels to the client.
    std::unique_ptr<TAutomationServer> server = std::make_unique<TAutomationServer>(
        [](const String& name, const String&) -> std::shared_ptr<IDispatch> {
            if (FoldOleName(name) != "sample.root")
                throw EOleError("no server called " + name);
            return std::make_shared<Root>();
        });
};

Bytes RawRequest(std::initializer_list<Byte> bytes) {
    return Bytes(bytes);
}

} // namespace

TEST_F(RemoteSession, ProxiesGiveTheirObjectsBackWhenFreed) {
    TSocketConnection connection(nullptr);
    Connect(connection);
    const OleObject app(connection.AppServer());
    // The counts below are compared with this starting value and not with zero, so the test does
    // not depend on what ran before it.
    const int before = liveChildren;
    {
        const Variant first = app.Call("NewChild");
        const Variant second = app.Call("NewChild");
        // Both Variants are still in scope here, so the server must hold exactly two more children
        // than before.
        EXPECT_EQ(OleObject(first).Get("Alive").AsInteger(), before + 2);
    }
    // The releases travel with the next call; the server frees both before running it.
    app.Call("Echo", {Variant(0)});
    EXPECT_EQ(liveChildren, before);
    {
        const Variant kept = app.Call("NewChild");
        // The connection is closed while kept still refers to a child. The proxy must then fail
        // with a socket error instead of reconnecting, as its handle belonged to the session that
        // ended.
        connection.Close();
        EXPECT_THROW(OleObject(kept).Get("Alive"), ESocketError);
    }
    // Close sends no call whose reply could be waited for, so the server frees the child at some
    // later moment. The loop polls for up to 100 times 10 ms, about one second, and stops as soon
    // as the count is back.
    for (int i = 0; i < 100 && liveChildren != before; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(liveChildren, before); // closing frees what the client still held
}

TEST_F(RemoteSession, ObjectsOfThisProcessCannotBePassedToTheServer) {
    TSocketConnection connection(nullptr);
    Connect(connection);
    const OleObject app(connection.AppServer());
    // This object lives in the client's process and did not come from the server, so there is no
    // server handle that could stand for it.
    const Variant local(std::shared_ptr<IDispatch>(std::make_shared<sample::Server>()));
    EXPECT_THROW(app.Call("NameOf", {local}), EOleError);
    // The refusal costs only this call: the connection stays open and the next call on the same
    // app works.
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(app.Call("Echo", {Variant("still here")}).AsString(), "still here");
}

TEST_F(RemoteSession, ACallOverTheFrameLimitIsRefusedBeforeSendingAndTheConnectionStays) {
    TSocketConnection connection(nullptr);
    Connect(connection);
    const OleObject app(connection.AppServer());
    // The payload alone is 1,048,577 bytes, one more than the 1 MiB limit that Connect sets, so
    // the frame is too large whatever the request adds around it.
    const Variant packet = Variant::FromBytes(Bytes(QuickTransport().MaxFrameBytes + 1));
    EXPECT_THROW(app.Call("ByteCount", {packet}), EFrameError);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(app.Call("ByteCount", {Variant::FromBytes(Bytes(1000))}).AsInteger(), 1000);
}

TEST_F(RemoteSession, AServerThatWentAwayFailsThePendingCallAndLeavesTheArgumentsAlone) {
    TSocketConnection connection(nullptr);
    Connect(connection);
    const OleObject app(connection.AppServer());
    // The client is not told that the server is gone; it finds out only when the next call uses
    // the connection.
    server.reset();
    std::vector<Variant> args{Variant("keep"), Variant(1)};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(app.Call("Swap", args), ESocketError);
    // The receive time-out is also 2 seconds, so finishing sooner shows that the call failed on
    // the lost connection and did not wait for the limit to run out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // Swap would have exchanged these two values. Finding them in place shows that nothing is
    // written back without a complete reply.
    EXPECT_EQ(args[0].AsString(), "keep");
    EXPECT_EQ(args[1].AsInteger(), 1);
    EXPECT_FALSE(connection.Connected());
    EXPECT_THROW(app.Call("Echo", {Variant(1)}), ESocketError);
}

TEST_F(RemoteSession, ASlowServerFailsTheCallWhenTheTimeOutPasses) {
    TSocketConnection connection(nullptr);
    // The client waits 200 ms for a call that takes 1500 ms, so the limit passes long before a
    // reply can come.
    Connect(connection, 200ms);
    const auto started = std::chrono::steady_clock::now();
    try {
        OleObject(connection.AppServer()).Call("Wait", {Variant(1500)});
        FAIL() << "no time-out";
    } catch (const ESocketError& error) {
        EXPECT_NE(error.Message.find("timed out"), String::npos) << error.Message;
    }
    // The bound lies below the 1500 ms of the call itself, which proves that the client gave up
    // and did not sit the call out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
    EXPECT_FALSE(connection.Connected());
    ExpectServerServing();
}

TEST_F(RemoteSession, TheServerSurvivesAClientThatDisconnectsMidCall) {
    {
        TSocketConnection connection(nullptr);
        // With a limit of 50 ms against a call of 300 ms, the client leaves the scope while the
        // server is still at work.
        Connect(connection, 50ms);
        EXPECT_THROW(OleObject(connection.AppServer()).Call("Wait", {Variant(300)}), ESocketError);
    } // the client is gone while the server is still inside the call
    ExpectServerServing();
    // 400 ms is longer than the 300 ms call, so the second check runs after the server has
    // finished it and had a reply for a client that no longer exists.
    std::this_thread::sleep_for(400ms);
    ExpectServerServing();
}

TEST_F(RemoteSession, MalformedRequestsAreAnsweredWithAFailureAndTheServerSurvives) {
    // In "truncated open" the four bytes after the message code announce a text of 5 bytes, low
    // byte first, but only one follows. "call before open" sends a call on a session that has no
    // root object yet.
    const struct {
        const char* name;
        Bytes request;
    } cases[] = {
        {"empty", {}},
        {"unknown message", RawRequest({0x33})},
        {"call before open", RawRequest({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"truncated open", RawRequest({1, 5, 0, 0, 0, 'a'})},
    };
    for (const auto& c : cases) {
        // A bare FrameChannel is used because TSocketConnection would not send such requests. Each
        // case opens its own channel, so none is affected by the session state of the one before.
        FrameChannel channel(TcpStream::Connect("127.0.0.1", server->Port(), 1s), QuickTransport());
        channel.Send(c.request);
        const Bytes reply = channel.Receive();
        // This must be an ASSERT: the next check reads reply[0], which an empty reply does not
        // have.
        ASSERT_FALSE(reply.empty()) << c.name;
        EXPECT_EQ(reply[0], static_cast<Byte>(RemoteMessage::Failure)) << c.name;
    }
    ExpectServerServing();
}

TEST_F(RemoteSession, AnUnknownServerNameIsRefusedAtOpen) {
    TSocketConnection connection(nullptr);
    connection.SetAddress("127.0.0.1");
    connection.SetPort(server->Port());
    connection.SetServerName("Other.Server");
    try {
        // The refusal must arrive here and not at the first call. It comes as an EOleError
        // carrying the text of the server's factory, which includes the requested name.
        connection.Open();
        FAIL() << "opened";
    } catch (const EOleError& error) {
        EXPECT_NE(error.Message.find("Other.Server"), String::npos) << error.Message;
    }
    EXPECT_FALSE(connection.Connected());
}

namespace {

// A server that opens correctly and then answers every call with one fixed reply.
class ScriptedSession : public IFrameSession {
public:
    explicit ScriptedSession(Bytes callReply) : callReply_(std::move(callReply)) {}
    Bytes Handle(std::span<const Byte> request) override {
        // The size is checked before the first byte is read. In the reply, 0x81 is followed by a
        // two-byte type and a four-byte handle, both low byte first.
        if (!request.empty() && request[0] == static_cast<Byte>(RemoteMessage::Open))
            return Bytes{0x81, varDispatch, 0, 1, 0, 0, 0}; // the root as handle 1
        return callReply_;
    }
    Bytes Reject(const EFrameError&) override { return {}; }

private:
    Bytes callReply_;
};

} // namespace

TEST(RemoteReplies, AMalformedReplyFailsTheCallClosesTheConnectionAndLeavesTheArguments) {
    // "argument that was not passed" holds an empty result, a count of 1 and then index 5,
    // although the call passes a single argument. "trailing bytes" is a complete reply with an
    // empty result and a count of 0, followed by one byte too many.
    const struct {
        const char* name;
        Bytes reply;
    } cases[] = {
        {"truncated result", {0x81, varInteger, 0, 1, 2}},
        {"unknown message", {0x40}},
        {"argument that was not passed", {0x81, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0}},
        {"trailing bytes", {0x81, 0, 0, 0, 0, 0, 0, 0xee}},
    };
    for (const auto& c : cases) {
        // The lambda captures c by reference, which is sound because the server is destroyed at
        // the end of the same loop pass.
        FrameServer server([&c] { return std::make_unique<ScriptedSession>(c.reply); });
        server.Start({});
        TSocketConnection connection(nullptr);
        connection.SetAddress("127.0.0.1");
        connection.SetPort(server.Port());
        connection.SetServerName("Scripted");
        std::vector<Variant> args{Variant("keep")};
        // Open is not called: AppServer connects on demand, and the scripted root it receives
        // makes the following call possible.
        EXPECT_THROW(OleObject(connection.AppServer()).Call("Swap", args), EFrameError) << c.name;
        EXPECT_EQ(args[0].AsString(), "keep") << c.name;
        EXPECT_FALSE(connection.Connected()) << c.name;
    }
}
