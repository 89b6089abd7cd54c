// A client data set opened and applied through the connection, in process and over the socket,
// against a provider of the test's own.
#include "platform/data/AppServerDispatch.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/SocketConnection.h"
#include "tests/platform/data/TestSupport.h"
#include "tests/platform/remote/QuickTransport.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<TTableSchema> PeopleSchema() {
    auto schema = std::make_shared<TTableSchema>();
    schema->Columns = {{"ID", TFieldType::ftInteger, 0, true, nullptr},
                       {"NAME", TFieldType::ftString, 20, false, nullptr}};
    return schema;
}

enum class Path { InProcess, Socket };

// Members are destroyed from the last to the first: the data set before the connection it uses,
// the connection before the server, and the server before the app server, provider and source
// behind it. Keep that order when adding one.
class ConnectedDataSet : public ::testing::Test {
protected:
    // Both paths share the provider and the data set and differ only in how the connection reaches
    // the app server: through an object handed over directly, or through a server started on port
    // 0, whose real port is known only after the start.
    void Connect(Path path) {
        source.Rows = {{Int64{1}, String("李")}, {Int64{2}, String("王")}};
        appServer.AddProvider(provider);
        connection.SetAddress("127.0.0.1");
        if (path == Path::InProcess) {
            connection.InstallAppServer(Variant(AppServerObject()));
        } else {
            StartServer(0);
            connection.SetPort(server->Port());
            connection.SetServerName("Test.AppServer");
            connection.SetTransport(QuickTransport());
        }
        ds.SetRemoteServer(&connection);
        ds.SetProviderName("pvdMain");
    }

    std::shared_ptr<IDispatch> AppServerObject() {
        return std::make_shared<TAppServerDispatch>(appServer);
    }

    // The connection thread is the only one touching the provider while the test waits in a
    // call, so the provider needs no locking.
    void StartServer(int port) {
        // The factory ignores both names, so the server name set on the connection does not decide
        // which object it gets.
        server = std::make_unique<TAutomationServer>(
            [this](const String&, const String&) { return AppServerObject(); });
        FrameServerSettings settings;
        settings.Port = port;
        server->Start(settings);
    }

    MemorySource source{PeopleSchema()};
    TLocalProvider provider{"pvdMain", source};
    TLocalAppServer appServer;
    std::unique_ptr<TAutomationServer> server;
    TSocketConnection connection{nullptr};
    TClientDataSet ds;
};

class ClientDataSetPaths : public ConnectedDataSet, public ::testing::WithParamInterface<Path> {
protected:
    void SetUp() override { Connect(GetParam()); }
};

class ClientDataSetOverSocket : public ConnectedDataSet {
protected:
    void SetUp() override { Connect(Path::Socket); }
};

// Without this the instances would be numbered 0 and 1 in the test names.
String PathName(const ::testing::TestParamInfo<Path>& info) {
    return info.param == Path::InProcess ? "InProcess" : "Socket";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothPaths, ClientDataSetPaths,
                         ::testing::Values(Path::InProcess, Path::Socket), PathName);

TEST_P(ClientDataSetPaths, OpensAndAppliesThroughTheConnection) {
    ds.DataRequest(VarArrayOf({Variant::FromOleStr("ID>0"), Variant("ID")}));
    ds.Open();
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"李", "王"}));
    EXPECT_TRUE(connection.Connected());

    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("张");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(3);
    ds.FieldByName("NAME")->SetAsString("刘");
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    // One entry for each change, in order: the edit of record 1, where the data set stood, then
    // the insertion of record 3. The untouched record 2 does not appear.
    EXPECT_EQ(source.Stored, (std::vector<String>{"M:1", "I:3"}));
}

TEST_F(ClientDataSetOverSocket, ALostServerFailsTheApplyAndKeepsTheChangeLogForAnotherTry) {
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("张");
    ds.Post();
    // Read before the server goes, because the connection keeps this port and the later server has
    // to listen on it again.
    const int port = server->Port();
    server.reset();

    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(ds.ApplyUpdates(0), ESocketError);
    // A lost server has to show up as an error soon, not as a long wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "张");
    // Nothing was stored and the change is still in the log, so the second try applies it exactly
    // once.
    EXPECT_TRUE(source.Stored.empty());

    // The server is back: saving again connects anew and applies the same change.
    StartServer(port);
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(source.Stored, (std::vector<String>{"M:1"}));
}
