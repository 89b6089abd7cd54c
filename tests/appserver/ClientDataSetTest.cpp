// The server as a client data set sees it: through the connection component, in process and
// over the socket, with the module's login first.
#include "platform/data/ClientDataSet.h"

#include "SeededDatabase.h"
#include "appserver/KoviServerObject.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/SocketConnection.h"

#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;
using platform::Variant;

namespace {

// The two routes to the server object: created directly in this process, or reached over the
// loopback address through a socket server.
enum class Path { InProcess, Socket };

class ClientDataSet : public SeededDatabaseTest, public ::testing::WithParamInterface<Path> {
protected:
    // The class must be registered before either branch runs, since both reach the server object
    // by its class. The port is set only after Start, because it is read back from the running
    // server.
    ClientDataSet() : registration_(RegisterAppServer(ServerOptions{DatabaseFile()})) {
        connection_.SetAddress("127.0.0.1");
        connection_.SetServerName("MxlT52S.Class1");
        if (GetParam() == Path::InProcess) {
            connection_.InstallAppServer(platform::CreateOleObject("MXLT52S.Class1"));
        } else {
            server_.Start();
            connection_.SetPort(server_.Port());
        }
    }
    // The connection closes first, while the server is still running to take the call.
    ~ClientDataSet() override {
        connection_.Close();
        server_.Stop();
    }

    // Sends one array with the program, the user and the session values; Connect answers 0 on
    // success. Each test calls this before it opens data.
    void LogIn(const char* user) {
        const platform::OleObject appServer(connection_.AppServer());
        ASSERT_EQ(appServer
                      .Call("Connect", {platform::VarArrayOf(
                                           {"KOVI27", user, "DEMO", "DEMO", "True", "False"})})
                      .AsInteger(),
                  0);
    }

    // A head data set on pvdMain opened with the data request [condition, order].
    std::unique_ptr<platform::TClientDataSet> OpenHeads(const char* where) {
        auto heads = platform::MakeObject<platform::TClientDataSet>();
        heads->SetRemoteServer(&connection_);
        heads->SetProviderName("pvdMain");
        // The request goes in before Open, so that the first fetch already carries the condition.
        // The empty second element asks for no particular order.
        heads->DataRequest(platform::VarArrayOf({Variant::FromOleStr(where), ""}));
        heads->Open();
        return heads;
    }

    // Members are built in this order and destroyed in reverse, so the registration outlives the
    // server and the connection that use it.
    platform::OleFactoryRegistration registration_;
    platform::TAutomationServer server_{platform::ServeRegisteredClasses({AppServerProgID})};
    platform::TSocketConnection connection_{nullptr};
};

String PathName(const ::testing::TestParamInfo<Path>& info) {
    return info.param == Path::InProcess ? "InProcess" : "Socket";
}

} // namespace

TEST_P(ClientDataSet, OpensEditsAppliesAndReopens) {
    LogIn("ADMIN");
    auto heads = OpenHeads("ACTTE.TE003 = '2'");
    EXPECT_EQ(heads->RecordCount(), 2);
    EXPECT_EQ(heads->FieldByName("TE001")->AsString(), "IS01");
    heads->Edit();
    heads->FieldByName("TE004")->SetAsString("经客户端修改");
    heads->Post();
    EXPECT_EQ(heads->ApplyUpdates(0), 0);

    auto again = OpenHeads("TE001 = 'IS01'");
    ASSERT_EQ(again->RecordCount(), 1);
    EXPECT_EQ(again->FieldByName("TE004")->AsString(), "经客户端修改");

    // A save through the second data set makes the first one's values out of date: its next
    // change is a reconcile error and the other save stays.
    again->Edit();
    again->FieldByName("TE002")->SetAsString("新利润表");
    again->Post();
    ASSERT_EQ(again->ApplyUpdates(0), 0);
    heads->Edit();
    heads->FieldByName("TE002")->SetAsString("过时的修改");
    heads->Post();
    // The return value counts the errors: this data set still holds the TE002 it fetched before
    // the other save, so its one change fails.
    EXPECT_EQ(heads->ApplyUpdates(0), 1);
    EXPECT_EQ(OpenHeads("TE001 = 'IS01'")->FieldByName("TE002")->AsString(), "新利润表");
}

TEST_P(ClientDataSet, ALineSavedUnderAHeadDeletedMeanwhileIsAReconcileError) {
    LogIn("ADMIN");
    auto heads = OpenHeads("TE001 = 'DP01'");
    platform::TClientDataSet lines;
    // The lines are nested in the head's qryBody field, so their changes travel with the heads,
    // and heads->ApplyUpdates below sends them.
    lines.SetDataSetField(dynamic_cast<platform::TDataSetField*>(heads->FieldByName("qryBody")));
    lines.Open();
    // A separate connection deletes the head after it was fetched, so the client still shows it.
    Database(DatabaseFile()).Execute("DELETE FROM ACTTE WHERE TE001 = 'DP01'");

    lines.Append();
    lines.FieldByName("TF001")->SetAsString("DP01");
    lines.FieldByName("TF002")->SetAsString("0990");
    lines.Post();
    EXPECT_EQ(heads->ApplyUpdates(0), 1);
    EXPECT_GT(heads->ChangeCount(), 0); // the change stays for the user to decide
    EXPECT_TRUE(
        IsNull(Database(DatabaseFile()).QueryValue("SELECT 1 FROM ACTTF WHERE TF001 = 'DP01'")));
}

INSTANTIATE_TEST_SUITE_P(Paths, ClientDataSet, ::testing::Values(Path::InProcess, Path::Socket),
                         PathName);
