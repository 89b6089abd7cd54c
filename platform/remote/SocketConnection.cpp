/*
 * Keeps the link to an application server in two fields: appServer_, the object handed to callers,
 * and client_, the socket client behind it, which stays null when an object of this process was
 * installed. DoConnect fills both, DoDisconnect empties both, and GetConnected judges the state
 * from them. Setters that change the endpoint close the link before they store the new value.
 */
#include "platform/remote/SocketConnection.h"

#include "platform/com/OleObject.h"
#include "platform/remote/RemoteClient.h"

namespace platform {

KOVI_REGISTER_CLASS(TCustomObjectBroker);
KOVI_REGISTER_CLASS(TSimpleObjectBroker);
KOVI_REGISTER_CLASS(TSocketConnection);

TSocketConnection::TSocketConnection(TComponent* owner) : TCustomRemoteServer(owner) {
}

// No disconnect events while the object is half destroyed.
TSocketConnection::~TSocketConnection() {
    DoDisconnect();
}

// Assigning through a property runs the setter, so a new Address or Port set by name closes an
// open link just as a direct call does.
void TSocketConnection::DescribeClass(TClassBuilder<TSocketConnection>& c) {
    c.Property("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
    c.Property("Port", &TSocketConnection::Port, &TSocketConnection::SetPort).Default(DefaultPort);
    c.Property("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
    c.Property("ServerGUID", &TSocketConnection::ServerGUID, &TSocketConnection::SetServerGUID);
    c.Property("SupportCallbacks", &TSocketConnection::SupportCallbacks,
               &TSocketConnection::SetSupportCallbacks)
        .Default(false);
    c.Property("ObjectBroker", &TSocketConnection::ObjectBroker,
               &TSocketConnection::SetObjectBroker);
    c.Property("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected)
        .Default(false);
}

// Runs before the setter stores its value, so Close still sees the old endpoint. Setting an equal
// value leaves the link open.
void TSocketConnection::CloseOnChange(bool changed) {
    if (changed)
        Close();
}

void TSocketConnection::SetAddress(const String& address) {
    CloseOnChange(address != address_);
    address_ = address;
}

void TSocketConnection::SetPort(int port) {
    CloseOnChange(port != port_);
    port_ = port;
}

void TSocketConnection::SetServerName(const String& serverName) {
    CloseOnChange(serverName != serverName_);
    serverName_ = serverName;
}

void TSocketConnection::SetServerGUID(const String& serverGuid) {
    CloseOnChange(serverGuid != serverGuid_);
    serverGuid_ = serverGuid;
}

// Keeps the registration in step with the pointer: it is what brings opRemove to Notification,
// which clears objectBroker_ before it can dangle.
void TSocketConnection::SetObjectBroker(TCustomObjectBroker* broker) {
    if (broker == objectBroker_)
        return;
    if (objectBroker_)
        objectBroker_->RemoveFreeNotification(this);
    objectBroker_ = broker;
    if (objectBroker_)
        objectBroker_->FreeNotification(this);
}

void TSocketConnection::Notification(TComponent* component, TOperation operation) {
    TCustomRemoteServer::Notification(component, operation);
    if (operation == opRemove && component == objectBroker_)
        objectBroker_ = nullptr;
}

// In process the object alone is enough. Over a socket the client must also still be up, so a
// broken link reads as not connected while both fields are still filled.
bool TSocketConnection::GetConnected() const {
    return IsOleObject(appServer_) && (!client_ || client_->Connected());
}

void TSocketConnection::DoConnect() {
    DoDisconnect(); // a connection that broke down leaves its remains here
    if (serverName_.empty() && serverGuid_.empty())
        throw ESocketError("Cannot connect to " + address_ + ": no server name or GUID given");
    // Works on locals first: if Connect or Open raises, both members stay empty, as DoDisconnect
    // left them.
    std::shared_ptr<RemoteClient> client = RemoteClient::Connect(address_, port_, transport_);
    Variant server = client->Open(serverName_, serverGuid_);
    client_ = std::move(client);
    appServer_ = std::move(server);
}

void TSocketConnection::DoDisconnect() {
    appServer_.Clear();
    if (client_) {
        client_->Close();
        client_.reset();
    }
}

Variant TSocketConnection::AppServer() {
    Open();
    return appServer_;
}

void TSocketConnection::InstallAppServer(const Variant& server) {
    // Checked before Close, so a refused variant leaves the present connection as it was.
    if (!IsOleObject(server))
        throw EOleError("The application server to install is no automation object (" +
                        VarTypeAsText(VarType(server)) + ")");
    Close();
    BeforeConnect(this);
    DoDisconnect(); // remains of a connection that broke down
    appServer_ = server;
    AfterConnect(this);
}

} // namespace platform
