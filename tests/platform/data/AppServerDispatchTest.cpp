/*
 * Checks the way from a client data set to its provider when each call travels as an automation
 * call with variant arguments. The connection class opens itself on demand and hands out a
 * dispatch object built on a local server; behind that, the provider reads and writes rows in
 * memory. Values the server returns besides the result come back in the caller's argument list.
 * One test drives the whole chain through a data set, and another calls Invoke directly with good
 * and bad arguments. The last test needs no server and checks which variant kind each field type
 * yields.
 */
#include "platform/data/AppServerDispatch.h"

#include "TestSupport.h"
#include "platform/data/RemoteServer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

// A connection whose application server lives in process, reached through automation calls.
class InProcessConnection : public TCustomRemoteServer {
public:
    InProcessConnection(TComponent* owner, IAppServer& server)
        : TCustomRemoteServer(owner), dispatch_(std::make_shared<TAppServerDispatch>(server)) {}
    // Opening first means that asking for the server is enough to connect. The test below relies
    // on it: it never opens the connection itself, yet finds it connected.
    Variant AppServer() override {
        Open();
        // The cast gives the variant a pointer to the interface it stores. The dispatch object is
        // made once, so repeated calls hand out the same one.
        return Variant(std::static_pointer_cast<IDispatch>(dispatch_));
    }
    int Connects = 0;

protected:
    // This flag is the whole state of the connection; DoConnect and DoDisconnect only switch it.
    bool GetConnected() const override { return connected_; }
    void DoConnect() override {
        connected_ = true;
        ++Connects;
    }
    void DoDisconnect() override { connected_ = false; }

private:
    std::shared_ptr<TAppServerDispatch> dispatch_;
    bool connected_ = false;
};

class RemoteTest : public ::testing::Test {
protected:
    RemoteTest() {
        source.Rows = {{Int64{1}, String("one")}, {Int64{2}, String("two")}};
        server.AddProvider(provider);
    }
    // Static, because it runs while the first member is being built and so must not touch the
    // fixture.
    static std::shared_ptr<TTableSchema> Schema() {
        auto schema = std::make_shared<TTableSchema>();
        schema->Columns = {{"ID", TFieldType::ftInteger, 0, false, nullptr},
                           {"NAME", TFieldType::ftString, 10, false, nullptr}};
        return schema;
    }
    // The order of these members matters: the provider is constructed on the source, and the
    // server is given the provider. Members are destroyed in reverse order, so the server goes
    // first and the source last.
    MemorySource source{Schema()};
    TLocalProvider provider{"pvdColor", source};
    TLocalAppServer server;
};

TEST_F(RemoteTest, AClientDataSetReachesItsProviderThroughTheConnection) {
    auto connection = MakeObject<InProcessConnection>(nullptr, server);
    TClientDataSet ds;
    ds.SetRemoteServer(connection.get());
    ds.SetProviderName("pvdColor");
    ds.SetPacketRecords(1);
    // The request crosses the automation call as its variant and arrives as it was sent.
    const TDataRequest request{"NAME <> '单头' AND ID > 0", "NAME DESC"};
    // Quotes and Chinese characters are in the filter so that a loss of encoding on the way would
    // show when the source's last request is compared. The request is set before Open, which
    // carries it.
    ds.DataRequest(request);
    ds.Open();
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(ds.RecordCount(), 1);
    // The packet size of 1 left the second row on the server, so this step makes another call
    // through the connection.
    ds.Next();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "two");
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("zwei");
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    // M marks a modified row and 2 is its ID, so only the edited row was sent.
    EXPECT_EQ(source.Stored, (std::vector<String>{"M:2"}));
    EXPECT_EQ(source.LastRequest, request);

    // A connection that goes away is forgotten.
    connection.reset();
    // The data set must not keep a pointer to the destroyed connection. It stays open with its
    // rows and can still be edited; only sending fails, and the change stays in the log for later.
    EXPECT_EQ(ds.RemoteServer(), nullptr);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("drei");
    ds.Post();
    EXPECT_THROW(ds.ApplyUpdates(0), EDatabaseError);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(RemoteTest, TheAutomationObjectChecksItsArguments) {
    TAppServerDispatch dispatch(server);
    std::vector<Variant> names;
    const Variant list = dispatch.Invoke("AS_GetProviderNames", InvokeKind::Method, names);
    EXPECT_EQ(list[0].AsString(), "pvdColor");

    // A count of -1 asks for all rows. The third argument goes in as 0 and comes back as 2, the
    // number of rows in the packet.
    std::vector<Variant> args{"pvdColor", -1, 0, 0, "", Variant(), Variant()};
    const Variant packet = dispatch.Invoke("AS_GetRecords", InvokeKind::Method, args);
    EXPECT_TRUE(packet.IsByteArray());
    EXPECT_EQ(args[2].AsInteger(), 2);

    std::vector<Variant> few{"pvdColor"};
    EXPECT_THROW(dispatch.Invoke("AS_GetRecords", InvokeKind::Method, few), EOleError);
    // "many" cannot be read as a count. The caller sees this as EOleError, the same type as for a
    // missing argument or an unknown name, and not as the variant's own error.
    std::vector<Variant> badCount{"pvdColor", "many", 0, 0, "", Variant(), Variant()};
    EXPECT_THROW(dispatch.Invoke("AS_GetRecords", InvokeKind::Method, badCount), EOleError);
    std::vector<Variant> none;
    EXPECT_THROW(dispatch.Invoke("AS_Nothing", InvokeKind::Method, none), EOleError);
    // Here the call has its proper shape but the delta is text instead of bytes, and that is
    // reported as EDatabaseError. None of the refused calls may have stored a row.
    std::vector<Variant> notBytes{"pvdColor", "delta", 0, 0, Variant()};
    EXPECT_THROW(dispatch.Invoke("AS_ApplyUpdates", InvokeKind::Method, notBytes), EDatabaseError);
    EXPECT_TRUE(source.Stored.empty());
}

// The record is never posted, so the values are written to and read from the row being appended.
// Each type is checked by tag, because a number or text of equal value could hide a wrong kind.
TEST(FieldVariants, ValuesReadAsTheKindOfTheirType) {
    TClientDataSet ds;
    ds.FieldDefs().Add("I", TFieldType::ftInteger);
    ds.FieldDefs().Add("D", TFieldType::ftDate);
    ds.FieldDefs().Add("C", TFieldType::ftCurrency);
    ds.FieldDefs().Add("W", TFieldType::ftWideString, 10);
    ds.FieldDefs().Add("B", TFieldType::ftBlob);
    ds.FieldDefs().Add("S", TFieldType::ftString, 10);
    ds.CreateDataSet();
    ds.Append();
    EXPECT_TRUE(ds.FieldByName("I")->Value().IsNull());
    ds.FieldByName("I")->SetValue(Variant(7));
    ds.FieldByName("D")->SetValue(Variant::FromDateTime(45000));
    ds.FieldByName("C")->SetValue(Variant(Currency::FromDouble(1.25)));
    ds.FieldByName("W")->SetValue(Variant::FromOleStr("宽"));
    ds.FieldByName("B")->SetValue(Variant::FromBytes(std::vector<Byte>{0, 1, 255}));
    // A string field converts what it is given, so 12.5 is kept as text. An array has no text
    // form, and the assignment raises.
    ds.FieldByName("S")->SetValue(Variant(12.5));
    EXPECT_EQ(VarType(ds.FieldByName("I")->Value()), varInteger);
    EXPECT_EQ(VarType(ds.FieldByName("D")->Value()), varDate);
    EXPECT_EQ(VarType(ds.FieldByName("C")->Value()), varCurrency);
    EXPECT_EQ(VarType(ds.FieldByName("W")->Value()), varOleStr);
    EXPECT_TRUE(ds.FieldByName("B")->Value().IsByteArray());
    EXPECT_EQ(ds.FieldByName("B")->Value().Bytes().size(), 3u);
    EXPECT_EQ(ds.FieldByName("S")->AsString(), "12.5");
    EXPECT_THROW(ds.FieldByName("S")->SetValue(VarArrayOf({Variant(1)})), EVariantError);
    // Assigning Null clears the field, which held 7 until now.
    ds.FieldByName("I")->SetValue(Variant::Null());
    EXPECT_TRUE(ds.FieldByName("I")->IsNull());
}

} // namespace
