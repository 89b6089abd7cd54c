/*
 * Turns calls on server objects into request frames and decodes the replies. Open() and Call()
 * build a request, Exchange() sends it and waits for the one reply, and ReadReply() either decodes
 * the result or raises the server's failure. Proxies made while decoding share ownership of the
 * client, so the connection object lives as long as they do. Handles of freed proxies collect in
 * releasedHandles_ until the next Call() carries them to the server.
 */
#include "platform/remote/RemoteClient.h"

#include "platform/remote/RemoteProtocol.h"

#include <utility>

namespace platform {

namespace {

// The fields are read in the order the protocol sends them. A refusal as malformed becomes
// EFrameError, which makes ReadReply() close the connection; other classes become EOleError with
// the server's code.
[[noreturn]] void RaiseFailure(WireReader& in) {
    const String className = in.GetString();
    const String message = in.GetString();
    const long code = in.Get<std::int32_t>();
    if (className == EFrameError("").ClassName())
        throw EFrameError("The server refused the request: " + message);
    throw EOleError(message, code);
}

} // namespace

std::shared_ptr<RemoteClient> RemoteClient::Connect(const String& host, int port,
                                                    const TransportSettings& settings) {
    FrameChannel channel(TcpStream::Connect(host, port, settings.ConnectTimeout), settings);
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr because ObjectFor() calls shared_from_this().
    return std::shared_ptr<RemoteClient>(new RemoteClient(std::move(channel)));
}

RemoteClient::~RemoteClient() = default;

// Runs from a proxy's destructor, so it only queues the handle and neither sends nor throws.
// Duplicates are right: a handle received twice has two proxies and is given back twice.
void RemoteClient::Release(std::uint32_t handle) noexcept {
    if (!Connected())
        return; // the server freed everything when the connection closed
    try {
        releasedHandles_.push_back(handle);
    } catch (...) {
        // Out of memory: the server keeps the object until the connection closes.
    }
}

std::uint32_t RemoteClient::HandleFor(const std::shared_ptr<IDispatch>& object) {
    // A null object fails the cast and is refused too. A proxy of another connection is refused
    // because its number refers to that connection's table.
    const auto* remote = dynamic_cast<const RemoteObject*>(object.get());
    if (!remote || remote->Client() != this)
        throw EOleError("Only the server's own automation objects can be passed to it; this "
                        "connection does not support callbacks");
    return remote->Handle();
}

std::shared_ptr<IDispatch> RemoteClient::ObjectFor(std::uint32_t handle) {
    return std::make_shared<RemoteObject>(shared_from_this(), handle);
}

Bytes RemoteClient::Exchange(const Bytes& request) {
    if (!Connected())
        throw ESocketError("Not connected to the application server");
    try {
        channel_.Send(request);
        return channel_.Receive();
    } catch (const EFrameError&) {
        Close();
        throw;
    } catch (const ESocketError& error) {
        // After a time-out the late reply could still arrive and be taken for the answer to the
        // next request, so the connection is not used again.
        Close();
        throw ESocketError("The connection to the application server failed: " + error.Message);
    }
}

template <typename Decode> auto RemoteClient::ReadReply(const Bytes& reply, Decode decode) {
    try {
        WireReader in(reply);
        const auto type = static_cast<RemoteMessage>(in.Get<Byte>());
        if (type == RemoteMessage::Failure)
            RaiseFailure(in);
        if (type != RemoteMessage::Result)
            throw EFrameError("Malformed reply: unknown message type");
        auto result = decode(in);
        // Bytes left over after the result also count as a malformed reply.
        in.ExpectEnd();
        return result;
    } catch (const EFrameError&) {
        Close(); // what follows on the stream cannot be trusted
        throw;
    }
}

Variant RemoteClient::Open(const String& serverName, const String& serverGuid) {
    WireWriter request;
    request.Put(static_cast<Byte>(RemoteMessage::Open));
    request.PutString(serverName);
    request.PutString(serverGuid);
    return ReadReply(Exchange(request.Buffer()), [this](WireReader& in) {
        Variant root = ReadVariant(in, *this);
        // Thrown inside the decoder, so ReadReply() closes the connection when the root is missing
        // or null.
        if (VarType(root) != varDispatch || !root.AsDispatch())
            throw EFrameError("Malformed reply: the server sent no object");
        return root;
    });
}

Variant RemoteClient::Call(std::uint32_t handle, const String& member, InvokeKind kind,
                           std::vector<Variant>& args) {
    if (!Connected())
        throw ESocketError("Cannot call '" + member + "': not connected to the application server");
    WireWriter request;
    request.Put(static_cast<Byte>(RemoteMessage::Call));
    request.PutCount(releasedHandles_.size());
    for (const std::uint32_t released : releasedHandles_)
        request.Put(released);
    request.Put(handle);
    request.PutString(member);
    request.Put(EncodeInvokeKind(kind));
    request.PutCount(args.size());
    for (const Variant& arg : args)
        WriteVariant(request, arg, *this);
    const Bytes reply = Exchange(request.Buffer());
    // Cleared only once a reply is there: if an argument cannot be encoded, nothing was sent and
    // the handles stay queued. It also has to come before decoding, since proxies dropped there
    // queue handles the server has not been told about.
    releasedHandles_.clear();

    // Nothing reaches the caller's arguments before the whole reply has been read.
    return ReadReply(reply, [this, &args](WireReader& in) {
        Variant result = ReadVariant(in, *this);
        const std::size_t changedCount = in.GetCount(sizeof(std::uint32_t) + sizeof(TVarType));
        std::vector<std::pair<std::size_t, Variant>> changed;
        changed.reserve(changedCount);
        for (std::size_t i = 0; i < changedCount; ++i) {
            // Positions count from 0, so a call with 2 arguments accepts 0 and 1 and refuses 2.
            const std::size_t position = in.Get<std::uint32_t>();
            if (position >= args.size())
                throw EFrameError("Malformed reply: argument " + std::to_string(position) +
                                  " written back to a call of " + std::to_string(args.size()));
            changed.emplace_back(position, ReadVariant(in, *this));
        }
        // Checked here as well as in ReadReply(), because that check comes after the arguments
        // have been assigned.
        in.ExpectEnd();
        for (auto& [position, value] : changed)
            args[position] = std::move(value);
        return result;
    });
}

} // namespace platform
