/*
 * Takes a TSocketConnection through its states: closed when constructed, connected by Open, by
 * InstallAppServer or on demand by AppServer, and closed again by Close, a changed endpoint or a
 * lost server. The tests watch Connected() and InProcess() and reach the server's object by
 * wrapping AppServer() in an OleObject. Installed objects need no listening server, while the
 * socket round trip starts a TAutomationServer first and takes its port. Class registrations are
 * kept in locals so that they last as long as the test needs them.
 */
#include "platform/remote/SocketConnection.h"

#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "tests/platform/com/SampleServer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

TEST(SocketConnection, StartsClosedOnTheDefaultPortWithPublishedProperties) {
    TSocketConnection connection(nullptr);
    EXPECT_EQ(connection.Port(), 211);
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(connection.SupportCallbacks());
    EXPECT_EQ(connection.ObjectBroker(), nullptr);
    const TClass* cls = TSocketConnection::StaticClass();
    for (const char* name : {"Address", "Port", "ServerName", "ServerGUID", "SupportCallbacks",
                             "ObjectBroker", "Connected"})
        EXPECT_NE(cls->FindProperty(name), nullptr) << name;
}

TEST(SocketConnection, AnInstalledServerObjectConnectsWithoutASocket) {
    // The class is registered as "MxlT52S.Class1" and created below as "MXLT52S.Class1", so
    // creation has to ignore case.
    const OleFactoryRegistration registration = RegisterOleClass<sample::Server>("MxlT52S.Class1");
    TSocketConnection connection(nullptr);
    connection.SetAddress("127.0.0.1");
    connection.SetPort(1); // nothing listens there: a socket would fail
    connection.InstallAppServer(CreateOleObject("MXLT52S.Class1"));
    EXPECT_TRUE(connection.Connected());
    EXPECT_TRUE(connection.InProcess());
    connection.Open(); // already connected: nothing happens
    EXPECT_EQ(OleObject(connection.AppServer()).Get("ProductID").AsInteger(), 3);
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    // The Variant holds an integer and no object, so there is nothing to install.
    EXPECT_THROW(connection.InstallAppServer(Variant(1)), EOleError);
}

TEST(SocketConnection, ChangingTheEndpointClosesTheConnection) {
    TSocketConnection connection(nullptr);
    connection.SetAddress("127.0.0.1");
    connection.InstallAppServer(
        Variant(std::shared_ptr<IDispatch>(std::make_shared<sample::Server>())));
    connection.SetAddress("127.0.0.1"); // unchanged
    EXPECT_TRUE(connection.Connected());
    // The port moves from its default of 211 to 212. Only a real change closes the connection; the
    // repeated address above left it open.
    connection.SetPort(212);
    EXPECT_FALSE(connection.Connected());
}

TEST(SocketConnection, FailingToConnectRaisesAndLeavesItClosed) {
    int freePort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // scope, which leaves a port number on which nothing listens.
        const TcpListener probe = TcpListener::Listen("127.0.0.1", 0);
        freePort = probe.Port();
    }
    TSocketConnection connection(nullptr);
    connection.SetAddress("127.0.0.1");
    connection.SetPort(freePort);
    EXPECT_THROW(connection.Open(), ESocketError); // no server name
    connection.SetServerName("MxlT52S.Class1");
    EXPECT_THROW(connection.Open(), ESocketError);
    // AppServer tries to connect on demand, so it fails just as Open does instead of returning an
    // empty object.
    EXPECT_THROW(connection.AppServer(), ESocketError);
    connection.SetAddress("");
    EXPECT_THROW(connection.Open(), ESocketError);
    EXPECT_FALSE(connection.Connected());
}

TEST(SocketConnection, AppServerConnectsOnDemandAndReconnectsAfterALoss) {
    const OleFactoryRegistration registration = RegisterOleClass<sample::Server>("MxlT52S.Class1");
    auto server = std::make_unique<TAutomationServer>(ServeRegisteredClasses({"MxlT52S.Class1"}));
    server->Start();
    TSocketConnection connection(nullptr);
    connection.SetAddress("127.0.0.1");
    connection.SetPort(server->Port());
    connection.SetServerName("MxlT52S.Class1");
    EXPECT_EQ(OleObject(connection.AppServer()).Call("Echo", {Variant(1)}).AsInteger(), 1);
    EXPECT_FALSE(connection.InProcess());

    // The port has to be read before the reset, because the second server must listen where the
    // connection still points.
    const int port = server->Port();
    server.reset();
    // The loss is reported to the caller of this call and not hidden by a silent retry. Only the
    // later AppServer call, once the connection is marked closed, opens a new one.
    EXPECT_THROW(OleObject(connection.AppServer()).Call("Echo", {Variant(2)}), ESocketError);
    EXPECT_FALSE(connection.Connected());

    server = std::make_unique<TAutomationServer>(ServeRegisteredClasses({"MxlT52S.Class1"}));
    FrameServerSettings settings;
    settings.Port = port;
    server->Start(settings);
    EXPECT_EQ(OleObject(connection.AppServer()).Call("Echo", {Variant(3)}).AsInteger(), 3);
}

TEST(SocketConnection, ForgetsABrokerThatIsFreed) {
    TSocketConnection connection(nullptr);
    {
        TSimpleObjectBroker broker(nullptr);
        // The connection is given a plain pointer to an object that dies before it does. Unless it
        // is told of the broker's end, ObjectBroker() would return a dangling pointer.
        connection.SetObjectBroker(&broker);
        EXPECT_EQ(connection.ObjectBroker(), &broker);
    }
    EXPECT_EQ(connection.ObjectBroker(), nullptr);
}
