// TSocketConnection: the connection of client data sets and late-bound calls to the application
// server. Open connects to Address:Port over the frame transport and asks the server for the
// object named ServerName (or ServerGUID); AppServer is that object's proxy.
//
// The in-process case: whoever wants the server object of this process instead of a socket
// creates it (CreateOleObject) and hands it over with InstallAppServer; the connection is then
// connected and AppServer answers that object. The connection never does this by itself, so an
// address of "127.0.0.1" with nothing installed opens a socket to a server on this machine.
//
// Objects of this process are never passed to the server, so SupportCallbacks is kept for the
// forms that set it but enables nothing. A lost connection raises ESocketError in the pending
// call and leaves the connection closed; the next Open (or AppServer) connects again.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/core/Variant.h"
#include "platform/remote/FrameChannel.h"
#include "platform/remote/ObjectBroker.h"

#include <memory>

namespace platform {

class RemoteClient;

class TSocketConnection : public TComponent {
    KOVI_CLASS(TSocketConnection, TComponent)

public:
    static constexpr int DefaultPort = 211;

    explicit TSocketConnection(TComponent* owner);
    ~TSocketConnection() override;

    // Changing where the connection points closes it first, so AppServer never answers for
    // an endpoint other than the one shown.
    const String& Address() const { return address_; }
    void SetAddress(const String& address);
    int Port() const { return port_; }
    void SetPort(int port);
    const String& ServerName() const { return serverName_; }
    void SetServerName(const String& serverName);
    const String& ServerGUID() const { return serverGuid_; }
    void SetServerGUID(const String& serverGuid);
    bool SupportCallbacks() const { return supportCallbacks_; }
    void SetSupportCallbacks(bool supportCallbacks) { supportCallbacks_ = supportCallbacks; }
    TCustomObjectBroker* ObjectBroker() const { return objectBroker_; }
    void SetObjectBroker(TCustomObjectBroker* broker);
    // Time-outs and the frame size limit of the socket path.
    const TransportSettings& Transport() const { return transport_; }
    void SetTransport(const TransportSettings& transport) { transport_ = transport; }

    bool Connected() const;
    void SetConnected(bool connected);
    // Connects unless connected; raises ESocketError when the server cannot be reached and
    // EOleError when it refuses the server name. A failed Open leaves the connection closed.
    void Open();
    // Lets go of the application server (and of the socket); objects still held elsewhere
    // then fail their calls with ESocketError.
    void Close();
    // The application server object, connecting first when not connected.
    Variant AppServer();
    // Connects the connection to a server object of this process (see above).
    void InstallAppServer(const Variant& server);
    // True while connected to an installed in-process object.
    bool InProcess() const { return Connected() && !client_; }

    static void DescribeClass(TClassBuilder<TSocketConnection>& c);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void CloseOnChange(bool changed);

    String address_;
    int port_ = DefaultPort;
    String serverName_;
    String serverGuid_;
    bool supportCallbacks_ = false;
    TCustomObjectBroker* objectBroker_ = nullptr;
    TransportSettings transport_;
    std::shared_ptr<RemoteClient> client_; // empty in process
    Variant appServer_;
};

} // namespace platform
