// The server's end of a connection fed a stream of bytes from the socket: frames are cut from
// it by the frame channel and answered by an automation session. A bad frame is answered with a
// failure, never with a crash; every reply is a well-formed frame the client can read.
#include "FuzzSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/FrameChannel.h"
#include "platform/remote/RemoteProtocol.h"
#include "platform/remote/VariantWire.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;
using kovi::fuzz::Check;

namespace {

// A small automation object: Echo returns its argument, Child another object, Swap writes its
// arguments back in the other order, Fail raises; anything else is an unknown member.
class SampleObject : public IDispatch {
public:
    Variant Invoke(const String& name, InvokeKind, std::vector<Variant>& args) override {
        if (name == "Echo")
            return args.empty() ? Variant() : args[0];
        if (name == "Child")
            return Variant(std::shared_ptr<IDispatch>(std::make_shared<SampleObject>()));
        if (name == "Swap" && args.size() >= 2) {
            std::swap(args[0], args[1]);
            return Variant(true);
        }
        if (name == "Fail")
            throw EConvertError("refused");
        throw EOleError("Unknown member '" + name + "'");
    }
};

// Stands in for the client's proxies when a reply is read back.
class ClientObjects : public IObjectMarshaller {
public:
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>&) override { return 1; }
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) override {
        Check(handle != NilHandle, "a reply names the nil handle as an object");
        return std::make_shared<SampleObject>();
    }
};

void CheckReply(const Bytes& reply) {
    ClientObjects objects;
    WireReader in(reply);
    const auto type = static_cast<RemoteMessage>(in.Get<Byte>());
    if (type == RemoteMessage::Failure) {
        in.GetString();
        in.GetString();
        in.Get<std::int32_t>();
    } else {
        Check(type == RemoteMessage::Result, "a reply of an unknown type");
        ReadVariant(in, objects);
        if (!in.AtEnd()) {
            const std::size_t changed = in.GetCount();
            for (std::size_t i = 0; i < changed; ++i) {
                in.Get<std::uint32_t>();
                ReadVariant(in, objects);
            }
        }
    }
    Check(in.AtEnd(), "a reply with bytes after its end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    TcpStream peer{SocketHandle(fds[1])};
    TransportSettings settings;
    settings.ReceiveTimeout = Milliseconds(1000);
    // The real frame limit: with -malloc_limit_mb below it, a header alone must not make the
    // channel allocate what the header announces.
    FrameChannel channel(TcpStream(SocketHandle(fds[0])), settings);
    // The inputs are far smaller than the socket's buffer, so the whole stream is written at
    // once and the end of it reads as the peer closing.
    if (size > 0)
        peer.SendAll(data, size, Milliseconds(1000));
    peer.Shutdown();

    auto session = MakeAutomationSession([](const String& name, const String&) {
        if (name != "Sample")
            throw EOleError("The server offers no object named '" + name + "'");
        return std::shared_ptr<IDispatch>(std::make_shared<SampleObject>());
    });
    for (;;) {
        Bytes request;
        try {
            request = channel.Receive();
        } catch (const EFrameError& error) {
            CheckReply(session->Reject(error));
            break;
        } catch (const ESocketError&) {
            break;
        }
        CheckReply(session->Handle(request));
    }
    return 0;
}
