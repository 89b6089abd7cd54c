// The late-bound methods of "MXLT52S.Class1" with their argument and result layouts, the same
// through the in-process object and through the socket.
#include "SeededDatabase.h"
#include "appserver/KoviServerObject.h"
#include "platform/com/OleObject.h"
#include "platform/data/AppServerDispatch.h"
#include "platform/data/Packet.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/RemoteClient.h"
#include "tests/platform/remote/LoopbackPeer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;
using platform::OleObject;
using platform::VarArrayOf;
using platform::Variant;

namespace {

// The six elements are program, user, company, database and two flags passed as text. They are
// built as OLE strings, the form in which a late-bound client passes its arguments.
Variant Login(const char* user) {
    return VarArrayOf({Variant::FromOleStr("KOVI27"), Variant::FromOleStr(user),
                       Variant::FromOleStr("DEMO"), Variant::FromOleStr("DEMO"),
                       Variant::FromOleStr("True"), Variant::FromOleStr("False")});
}

// Takes the vector by value so that each text can be moved into its Variant.
Variant Texts(std::vector<String> texts) {
    std::vector<Variant> items;
    for (String& text : texts)
        items.push_back(Variant::FromOleStr(std::move(text)));
    return VarArrayOf(std::move(items));
}

// One pass over every method; the server is either the in-process object or its proxy.
void RunEveryMethod(const OleObject& server) {
    // A refused login comes first, on a session that has never been logged in: the calls after it
    // must answer with empty text and not raise an error.
    EXPECT_EQ(server.Call("Connect", {Login("NOBODY")}).AsInteger(), 1);
    EXPECT_EQ(server.Call("SvrData").AsString(), "");
    EXPECT_EQ(server.Call("GetFormat", {"DEMO", "KOVI27"}).AsString(), "");

    const Variant accepted = server.Call("Connect", {Login("ADMIN")});
    // The variant type is checked as well as the value, since a late-bound caller sees both and
    // AsInteger alone might hide a change of type.
    EXPECT_EQ(platform::VarType(accepted), platform::varInteger);
    EXPECT_EQ(accepted.AsInteger(), 0);

    const Variant data = server.Call("SvrData");
    EXPECT_TRUE(data.IsText());
    // rfind with start position 0 can only match at the beginning, so this tests that the text
    // starts with these two lines.
    EXPECT_EQ(data.AsString().rfind("M11_TABLE=ACTTE\r\nM11_KEY=TE001\r\n", 0), 0u);
    EXPECT_NE(data.AsString().find("\r\nPOWER_DATA=KOVI27,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY\r\n"),
              String::npos);

    const Variant today = server.Call("Whatis", {"TODAY"});
    EXPECT_EQ(platform::VarType(today), platform::varOleStr);
    EXPECT_EQ(today.AsString().size(), 8u);
    // The method name is spelled WhatIs here and Whatis above; late-bound names are matched
    // without regard to case.
    const Variant dialect = server.Call("WhatIs", {"SQLTYPE"});
    EXPECT_EQ(platform::VarType(dialect), platform::varInteger);
    EXPECT_EQ(dialect.AsInteger(), 0);
    EXPECT_THROW(server.Call("Whatis", {"NOTHING"}), platform::EOleError);

    const Variant format = server.Call("GetFormat", {Variant::FromOleStr("DEMO"), "KOVI27"});
    EXPECT_EQ(platform::VarType(format), platform::varOleStr);
    EXPECT_NE(format.AsString().find("edTE002"), String::npos);
    // No head query has run yet in this session, and fetching the format does not count as one.
    // Running the document scenario on the same object before this function would break the check.
    EXPECT_EQ(server.Call("GetRecCount").AsInteger(), 0);

    // The answer is a pair: the count, then an array of key texts. Bounds are inclusive, so 0 to 6
    // means seven keys, the same number as the count.
    const Variant limited =
        server.Call("GetBaseLimitedRecs", {"D11_", Variant::FromOleStr("ACTTF.TF001='DP01'"), 7});
    ASSERT_TRUE(limited.IsArray());
    EXPECT_EQ(limited.Bound(1), (platform::VarArrayBound{0, 1}));
    EXPECT_EQ(limited[0].AsInteger(), 7);
    ASSERT_TRUE(limited[1].IsArray());
    EXPECT_EQ(limited[1].Bound(1), (platform::VarArrayBound{0, 6}));
    EXPECT_EQ(limited[1][0].AsString(), "DP01  -0010");

    EXPECT_TRUE(server.Call("LoadTable", {Texts({"ADMIN", "KOVI27"})}).IsEmpty());
    // The elements stand in the order of SchemeToSave: name, user, date, program, content, page
    // and the replace flag. The flag is false, which is why sending the same array a second time
    // is answered with a message that the scheme exists.
    const Variant scheme =
        VarArrayOf({Variant::FromOleStr("资产类"), Variant::FromOleStr("ADMIN"),
                    Variant::FromOleStr("20240301"), Variant::FromOleStr("KOVI27"),
                    Variant::FromOleStr("100\x07"), Variant(0), Variant(false)});
    EXPECT_EQ(server.Call("InsertConTable", {scheme}).AsString(), "");
    EXPECT_EQ(server.Call("InsertConTable", {scheme}).AsString(), "查询方案已存在");
    // Renaming takes two keys, the old and the new, each of name, user and program. The deletion
    // below has to use the new name, and repeating it shows that the row is really gone. The
    // database is then left without this scheme.
    EXPECT_EQ(server
                  .Call("ChangeConName",
                        {Texts({"资产类", "ADMIN", "KOVI27"}), Texts({"资产", "ADMIN", "KOVI27"})})
                  .AsString(),
              "");
    EXPECT_EQ(server.Call("DeleteConTable", {Texts({"资产", "ADMIN", "KOVI27"})}).AsString(), "");
    EXPECT_EQ(server.Call("DeleteConTable", {Texts({"资产", "ADMIN", "KOVI27"})}).AsString(),
              "查询方案不存在");
    EXPECT_TRUE(server.Call("SetTopRow", {10}).IsEmpty());
    EXPECT_TRUE(server.Call("SetIsSeq", {false}).IsEmpty());

    // Layouts that do not match are refused with a message, and the session goes on.
    EXPECT_THROW(server.Call("Connect", {Texts({"KOVI27", "ADMIN"})}), platform::EOleError);
    // One text where an array is expected, next to an array that is too short in the call above:
    // both the kind of argument and its length are checked.
    EXPECT_THROW(server.Call("Connect", {"KOVI27"}), platform::EOleError);
    EXPECT_THROW(server.Call("DeleteConTable", {Texts({"a", "b"})}), platform::EOleError);
    EXPECT_THROW(server.Call("GetFormat", {"DEMO"}), platform::EOleError);
    // Still zero, because nothing in this function opens a head; the point is that the object
    // answers after four refusals.
    EXPECT_EQ(server.Call("GetRecCount").AsInteger(), 0);
}

// The packet calls go through the data layer's client side, as a client data set makes them.
std::shared_ptr<platform::TRecordTable> OpenDocument(const OleObject& server, const char* where) {
    // Two calls are needed: AS_DataRequest hands over the condition and an empty sort order, then
    // AS_GetRecords fetches the rows that match. The second call has no argument for a condition,
    // so the order cannot be swapped.
    platform::TDispatchAppServer calls(server.Dispatch());
    calls.AS_DataRequest("pvdMain", VarArrayOf({Variant::FromOleStr(where), ""}));
    // Starts at a value that no row count can have, so the comparison below fails if the call does
    // not set it.
    int records = -1;
    auto table = platform::DecodeDataPacket(
        calls.AS_GetRecords("pvdMain", -1, records, platform::grMetaData | platform::grReset));
    EXPECT_EQ(records, static_cast<int>(table->Records().size()));
    return table;
}

platform::TRecordTable& BodyOf(const platform::TRecordTable& heads) {
    // The body is stored as a value inside the first head row. The returned reference points into
    // that row's nested table, so the heads must stay alive while it is used. An empty head table
    // makes at(0) throw.
    const int column = heads.Schema()->IndexOf(BodyFieldName);
    return *std::get<platform::TNestedTable>(
        heads.Records().at(0)->Values[static_cast<std::size_t>(column)]);
}

// Login, open a head with its nested body, edit both, apply, reopen and compare.
void RunDocumentScenario(const OleObject& server) {
    // Logs in itself, so it works on a fresh session as well as on one that RunEveryMethod has
    // used.
    ASSERT_EQ(server.Call("Connect", {Login("ADMIN")}).AsInteger(), 0);
    EXPECT_NE(server.Call("SvrData").AsString().find("D11_TABLE=ACTTF"), String::npos);
    auto heads = OpenDocument(server, "ACTTE.TE001='IS01'");
    ASSERT_EQ(heads->Records().size(), 1u);
    EXPECT_EQ(server.Call("GetRecCount").AsInteger(), 1);

    // Copies the row, changes one field and hands the copy to Modify. Writing straight into
    // record.Values would bypass the table, and EncodeDeltaPacket later has only the table from
    // which to tell what changed.
    const auto change = [](platform::TRecordTable& table, const char* field, const char* text) {
        platform::TStoredRecord& record = *table.Records().at(0);
        platform::TRow values = record.Values;
        values[static_cast<std::size_t>(table.Schema()->IndexOf(field))] = String(text);
        table.Modify(record, std::move(values), true);
    };
    change(*heads, "TE004", "本期利润表（修订）");
    // The line is edited in the nested table, yet only the heads are encoded below: the changed
    // body travels inside the head's packet.
    change(BodyOf(*heads), "TF009", "营业收入");
    platform::TDispatchAppServer calls(server.Dispatch());
    int errors = -1;
    // The 0 allows no errors, so one refused row would be enough to fail the save. The count
    // starts at -1 to show that the call fills it in.
    const platform::TApplyResult result = platform::DecodeApplyResult(
        calls.AS_ApplyUpdates("pvdMain", platform::EncodeDeltaPacket(*heads, nullptr), 0, errors));
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(result.Committed);
    EXPECT_EQ(calls.AS_GetProviderNames(),
              (std::vector<String>{"pvdMain", "pvdColor", "pvdConSave"}));

    // Opens the document again from the server, so the comparison reads stored values and not the
    // table edited above.
    const auto again = OpenDocument(server, "ACTTE.TE001='IS01'");
    const int remark = again->Schema()->IndexOf("TE004");
    EXPECT_EQ(
        platform::ValueToText(again->Records().at(0)->Values[static_cast<std::size_t>(remark)]),
        "本期利润表（修订）");
    const platform::TRecordTable& lines = BodyOf(*again);
    // One line was modified and none added or removed, so the report must still have its 21 lines
    // after the save.
    EXPECT_EQ(lines.Records().size(), 21u);
    EXPECT_EQ(platform::ValueToText(lines.Records().at(0)->Values[static_cast<std::size_t>(
                  lines.Schema()->IndexOf("TF009"))]),
              "营业收入");
    // A condition with a subquery on another table is refused, and the refusal reaches the client
    // as an OLE error both in process and over the socket.
    EXPECT_THROW(OpenDocument(server, "TE001 IN (SELECT MA001 FROM QMCMA)"), platform::EOleError);
}

} // namespace

class ServerObject : public SeededDatabaseTest {
protected:
    // Each test has a freshly seeded file, so changes saved by one test are not seen by the next.
    // The other options keep their defaults.
    ServerOptions Options() const {
        ServerOptions options;
        options.DatabaseFile = DatabaseFile();
        return options;
    }
};

TEST_F(ServerObject, InProcessThroughTheFactoryRegistry) {
    // Class names are looked up without regard to case: this spelling differs from the one passed
    // to CreateOleObject below.
    EXPECT_FALSE(platform::IsOleClassRegistered("MxlT52S.Class1"));
    {
        // The class stays registered as long as this object lives. The block ends its life, and
        // the objects created after it are released first, so the last line can check that the
        // name is gone.
        const platform::OleFactoryRegistration registration = RegisterAppServer(Options());
        EXPECT_TRUE(platform::IsOleClassRegistered("MxlT52S.Class1"));
        const OleObject server(platform::CreateOleObject("MXLT52S.Class1"));
        RunEveryMethod(server);
        RunDocumentScenario(server);
        // Every object is a session of its own.
        const OleObject second(platform::CreateOleObject("MXLT52S.Class1"));
        // The first object is logged in at this point, so an empty answer shows that the login is
        // not shared.
        EXPECT_EQ(second.Call("SvrData").AsString(), "");
    }
    EXPECT_FALSE(platform::IsOleClassRegistered("MXLT52S.Class1"));
}

TEST_F(ServerObject, OverTheSocketOnLoopback) {
    const platform::OleFactoryRegistration registration = RegisterAppServer(Options());
    const platform::OleFactoryRegistration lookup = RegisterLookupDataServer("LookupData.Class1");
    // Only the classes named here can be opened by a client. The registrations are declared before
    // the server and so outlive it.
    platform::TAutomationServer server(
        platform::ServeRegisteredClasses({AppServerProgID, "LookupData.Class1"}));
    server.Start();
    {
        const auto client = platform::RemoteClient::Connect("127.0.0.1", server.Port(),
                                                            platform::TransportSettings{});
        // This same client opens the server class further down, so a refused name must not cost it
        // the connection.
        EXPECT_THROW(client->Open("Other.Class1", ""), platform::EOleError);
        // The lookup-data connection opens; it answers no calls.
        const auto lookupClient = platform::RemoteClient::Connect("127.0.0.1", server.Port(),
                                                                  platform::TransportSettings{});
        const OleObject lookupServer(lookupClient->Open("LookupData.Class1", ""));
        EXPECT_THROW(lookupServer.Call("SvrData"), platform::EOleError);
        RunEveryMethod(OleObject(client->Open("MxlT52S.Class1", "")));
        // A second client connects while the first is still open, and its document scenario runs
        // in a session of its own.
        const auto second = platform::RemoteClient::Connect("127.0.0.1", server.Port(),
                                                            platform::TransportSettings{});
        RunDocumentScenario(OleObject(second->Open("MxlT52S.Class1", "")));
    }
    server.Stop();
}

TEST_F(ServerObject, ASlowConditionStopsWhenItsClientGoes) {
    // No time limit: only the client's leaving can stop the statement early.
    ServerOptions options = Options();
    options.Limits.TimeLimit = std::chrono::milliseconds(0);
    const platform::OleFactoryRegistration registration = RegisterAppServer(options);
    platform::TAutomationServer server(platform::ServeRegisteredClasses({AppServerProgID}));
    server.Start();
    // The condition joins the report heads with themselves twenty times. With the three seeded
    // heads that makes 3 to the power of 20, about 3.5 billion combinations, far more than can be
    // counted within the client's patience.
    const String slow = SlowCondition();
    {
        platform::TransportSettings impatient;
        // After 300 ms without an answer the client gives up with a socket error. Leaving the
        // block then releases the client, and the server has to notice that.
        impatient.ReceiveTimeout = std::chrono::milliseconds(300);
        const auto client = platform::RemoteClient::Connect("127.0.0.1", server.Port(), impatient);
        const OleObject app(client->Open("MxlT52S.Class1", ""));
        ASSERT_EQ(app.Call("Connect", {Login("ADMIN")}).AsInteger(), 0);
        EXPECT_THROW(OpenDocument(app, slow.c_str()), platform::ESocketError);
    }
    // Polls for up to 500 times 10 ms, about five seconds. A statement that ran on would keep its
    // connection counted well past that.
    for (int i = 0; i < 500 && server.ConnectionCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.ConnectionCount(), 0u);
    server.Stop();
}

TEST_F(ServerObject, AUserLogsInWhileAnotherAddressHoldsConnectionsOpen) {
    const platform::OleFactoryRegistration registration = RegisterAppServer(Options());
    platform::TAutomationServer server(platform::ServeRegisteredClasses({AppServerProgID}));
    platform::FrameServerSettings settings;
    // Of the five connections made below from one address, at most three may stay. That leaves one
    // of the four places for a client from another address.
    settings.MaxConnections = 4;
    settings.MaxConnectionsPerAddress = 3;
    server.Start(settings);
    // Connections that never send a byte, from one address, as many as it may hold and more.
    std::vector<platform::TcpStream> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(platform::testing::ConnectFrom("127.0.0.2", server.Port()));

    const auto client =
        platform::RemoteClient::Connect("127.0.0.1", server.Port(), platform::TransportSettings{});
    const OleObject app(client->Open("MxlT52S.Class1", ""));
    EXPECT_EQ(app.Call("Connect", {Login("ADMIN")}).AsInteger(), 0);
    EXPECT_EQ(OpenDocument(app, "TE001 = 'BS01'")->Records().size(), 1u);
    // Three silent connections and the logged-in client make four, so the two extra connections
    // were not kept.
    EXPECT_EQ(server.ConnectionCount(), 4u);
    // The last slot is taken: a further client is told so.
    try {
        // Connect and Open are both inside the try, so the refusal may surface in either of them.
        platform::RemoteClient::Connect("127.0.0.1", server.Port(), platform::TransportSettings{})
            ->Open("MxlT52S.Class1", "");
        ADD_FAILURE() << "a fifth connection was served";
    } catch (const platform::EFrameError& e) {
        EXPECT_NE(e.Message.find("The server is busy"), String::npos) << e.Message;
    }
    server.Stop();
}
