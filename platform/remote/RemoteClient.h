// The client end of a connection to an automation server: objects of the server appear here as
// RemoteObject proxies whose Invoke sends a call and blocks until the reply. One thread uses a
// connection and its proxies at a time.
//
// A lost connection, a time-out or a malformed reply raises ESocketError (EFrameError for the
// latter) in the pending call, closes the connection and leaves the call's arguments as they
// were. Automation objects of this process cannot be passed to the server (there are no
// callbacks); only the server's own objects can be passed back to it.
#pragma once

#include "platform/remote/FrameChannel.h"
#include "platform/remote/VariantWire.h"

#include <memory>
#include <vector>

namespace platform {

class RemoteClient : public std::enable_shared_from_this<RemoteClient>, private IObjectMarshaller {
public:
    static std::shared_ptr<RemoteClient> Connect(const String& host, int port,
                                                 const TransportSettings& settings);
    ~RemoteClient() override;

    // Asks the server for the root object named by `serverName` (or `serverGuid`) and returns
    // it as a Variant holding its proxy.
    Variant Open(const String& serverName, const String& serverGuid);
    Variant Call(std::uint32_t handle, const String& member, InvokeKind kind,
                 std::vector<Variant>& args);
    // Gives a handle back with the next call.
    void Release(std::uint32_t handle) noexcept;

    bool Connected() const noexcept { return channel_.IsOpen(); }
    void Close() noexcept { channel_.Close(); }

private:
    RemoteClient(FrameChannel channel) : channel_(std::move(channel)) {}

    Bytes Exchange(const Bytes& request);
    // Reads a reply with `decode`, raising the server's failure; a malformed reply closes the
    // connection.
    template <typename Decode> auto ReadReply(const Bytes& reply, Decode decode);
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) override;
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) override;

    FrameChannel channel_;
    std::vector<std::uint32_t> releasedHandles_;
};

// An object of the server, reached through its connection.
class RemoteObject : public IDispatch {
public:
    RemoteObject(std::shared_ptr<RemoteClient> client, std::uint32_t handle)
        : client_(std::move(client)), handle_(handle) {}
    ~RemoteObject() override { client_->Release(handle_); }

    Variant Invoke(const String& name, InvokeKind kind, std::vector<Variant>& args) override {
        return client_->Call(handle_, name, kind, args);
    }

    const RemoteClient* Client() const noexcept { return client_.get(); }
    std::uint32_t Handle() const noexcept { return handle_; }

private:
    std::shared_ptr<RemoteClient> client_;
    std::uint32_t handle_;
};

} // namespace platform
