// TCustomRemoteServer: the connection component a client data set's RemoteServer points at.
// A derived connection (a socket to the application server, or the server in process) opens
// the connection and hands out the application server's automation object; client data sets
// reach their providers through it with the calls AS_GetRecords, AS_ApplyUpdates,
// AS_DataRequest and AS_GetProviderNames (see AppServer.h for their argument layouts).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Variant.h"

namespace platform {

class TCustomRemoteServer : public TComponent {
    KOVI_CLASS(TCustomRemoteServer, TComponent)

public:
    explicit TCustomRemoteServer(TComponent* owner) : TComponent(owner) {}

    bool Connected() const { return GetConnected(); }
    // Connecting runs BeforeConnect, DoConnect, AfterConnect; disconnecting runs
    // BeforeDisconnect, DoDisconnect, AfterDisconnect. Setting the current state does nothing.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The application server's automation object (a Variant holding its IDispatch);
    // connects first when needed.
    virtual Variant AppServer() = 0;

    TNotifyEvent BeforeConnect;
    TNotifyEvent AfterConnect;
    TNotifyEvent BeforeDisconnect;
    TNotifyEvent AfterDisconnect;

protected:
    virtual bool GetConnected() const = 0;
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
};

inline void TCustomRemoteServer::SetConnected(bool connected) {
    if (connected == GetConnected()) {
        return;
    }
    if (connected) {
        BeforeConnect(this);
        DoConnect();
        AfterConnect(this);
    } else {
        BeforeDisconnect(this);
        DoDisconnect();
        AfterDisconnect(this);
    }
}

} // namespace platform
