// The providers: heads with their nested body, applying changes in one transaction, conflicts
// between two users, rights, and the saved query schemes.
#include "SeededDatabase.h"
#include "appserver/ChangeRunner.h"
#include "appserver/ConditionRunner.h"
#include "appserver/SessionProviders.h"
#include "platform/data/Packet.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;
using platform::FieldValue;
using platform::TRecordTable;
using platform::TRow;

namespace {

// One user's session with its providers.
struct Client {
    // Providers is built from Session, and members are constructed in declaration order, so
    // Session has to stay first. Destruction runs the other way round and ends the providers
    // before the session.
    KoviServerSession Session;
    SessionProviders Providers{Session};

    // Logs in while constructing. EXPECT_EQ is used because the fatal ASSERT macros return from
    // the function, which a constructor does not allow; a failed login therefore marks the test as
    // failed but lets it run on.
    Client(const String& file, const String& user) : Session(ServerOptions{file}) {
        EXPECT_EQ(Session.Connect(
                      LoginRequest::FromArray({"KOVI27", user, "DEMO", "DEMO", "True", "False"})),
                  LoginResult::Accepted);
    }

    // AS_DataRequest hands over the condition and the order first, and AS_GetRecords then fetches
    // the rows for them, so the two calls must stay in this sequence. The count of -1 asks for all
    // rows, and grMetaData adds the column descriptions that the tests look names up in.
    std::shared_ptr<TRecordTable> Open(const String& where, const String& order = "") {
        platform::IAppServer& server = Providers.AppServer();
        server.AS_DataRequest("pvdMain", platform::VarArrayOf({where, order}));
        int count = 0;
        return platform::DecodeDataPacket(
            server.AS_GetRecords("pvdMain", -1, count, platform::grMetaData | platform::grReset));
    }

    // Sends the table's change log as a delta with an error limit of 0. The table is const here,
    // so its log is still full afterwards: a test that saves the same table twice calls
    // MergeChangeLog in between. The errors counter is dropped because the decoded result lists
    // the errors themselves.
    platform::TApplyResult Apply(const TRecordTable& table) {
        int errors = 0;
        return platform::DecodeApplyResult(Providers.AppServer().AS_ApplyUpdates(
            "pvdMain", platform::EncodeDeltaPacket(table, nullptr), 0, errors));
    }
};

// The callers cast this index to std::size_t, where a negative one would turn into a huge
// position, so they must pass a name the table has.
int Column(const TRecordTable& table, const char* name) {
    return table.Schema()->IndexOf(name);
}

String Text(const TRecordTable& table, std::size_t record, const char* name) {
    return platform::ValueToText(
        table.Records().at(record)->Values[static_cast<std::size_t>(Column(table, name))]);
}

// The lines live in a field of the head record, held through a pointer. The reference returned is
// to that same nested table, so edits made through it travel with the next Apply of the heads.
// std::get throws if the field holds something other than a nested table.
TRecordTable& Body(const TRecordTable& heads, std::size_t record) {
    return *std::get<platform::TNestedTable>(
        heads.Records().at(record)->Values[static_cast<std::size_t>(Column(heads, BodyFieldName))]);
}

// Changes one field of a record through the table's change log.
void Change(TRecordTable& table, std::size_t record, const char* name, FieldValue value) {
    platform::TStoredRecord& stored = *table.Records().at(record);
    // Works on a copy, so the record still has its earlier values when Modify receives the new
    // ones.
    TRow values = stored.Values;
    values[static_cast<std::size_t>(Column(table, name))] = std::move(value);
    table.Modify(stored, std::move(values), true);
}

// Changes one field and advances FLAG, as the module's saves do.
void ChangeAndAdvanceFlag(TRecordTable& table, std::size_t record, const char* name,
                          FieldValue value) {
    platform::TStoredRecord& stored = *table.Records().at(record);
    TRow values = stored.Values;
    values[static_cast<std::size_t>(Column(table, name))] = std::move(value);
    FieldValue& flag = values[static_cast<std::size_t>(Column(table, "FLAG"))];
    // FLAG counts up and wraps: 1 becomes 2, and 999 becomes 0. The field must already hold a
    // double, or std::get throws.
    flag = std::fmod(std::get<double>(flag) + 1, 1000);
    table.Modify(stored, std::move(values), true);
}

} // namespace

// Every test gets an ADMIN client and a second, direct connection to the same seeded file. The
// base class is constructed before the members, which is why their initialisers can already call
// DatabaseFile().
class Providers : public SeededDatabaseTest {
protected:
    Client admin_{DatabaseFile(), "ADMIN"};
    Database db_{DatabaseFile()};

    // Reads through the direct connection instead of the client, so a test sees what the save
    // really stored. The value comes back as text, hence counts are compared with strings such as
    // "21".
    String Stored(const String& sql) { return ValueText(db_.QueryValue(sql)); }
};

TEST_F(Providers, OpenDeliversHeadsWithTheirBodyAndJoinedNames) {
    // The key is written once with its table name and once without, and both forms are accepted.
    // Ordering by TE001 puts DP01 at record 0 and IS01 at record 1, which the checks below rely
    // on.
    const auto heads = admin_.Open("ACTTE.TE001 = 'DP01' OR TE001 = 'IS01'", "TE001");
    ASSERT_EQ(heads->Records().size(), 2u);
    // Counts the heads only; the 7 and 21 lines nested under them do not add to it.
    EXPECT_EQ(admin_.Session.GetRecCount(), 2);
    EXPECT_EQ(Text(*heads, 0, "TE002"), "部门费用明细表");
    const auto te001 = heads->Schema()->Columns[static_cast<std::size_t>(Column(*heads, "TE001"))];
    EXPECT_EQ(te001.DataType, platform::TFieldType::ftString);
    EXPECT_EQ(te001.Size, 6);

    const TRecordTable& lines = Body(*heads, 0);
    ASSERT_EQ(lines.Records().size(), 7u);
    EXPECT_EQ(Text(lines, 1, "TF002"), "0020");
    EXPECT_EQ(Text(lines, 1, "TF007"), "660101");
    EXPECT_EQ(Text(lines, 1, "TF007C"), "Y");
    EXPECT_EQ(Text(lines, 1, "TF021C"), "销售部");
    EXPECT_EQ(Text(lines, 1, "TF022C"), "华南销售组");
    // Each head carries its own lines only: 7 under DP01, 21 under IS01.
    EXPECT_EQ(Body(*heads, 1).Records().size(), 21u);

    // A condition that reads another table refuses the whole opening.
    EXPECT_THROW(admin_.Open("TE001 IN (SELECT MA001 FROM QMCMA)"), EQueryRefused);
}

TEST_F(Providers, EditApplyAndReopen) {
    auto heads = admin_.Open("TE001 = 'DP01'");
    Change(*heads, 0, "TE002", String("部门费用表"));
    Change(*heads, 0, "FLAG", 2.0);
    TRecordTable& lines = Body(*heads, 0);
    Change(lines, 1, "TF009", String("广告"));
    // A copy of the last line saves filling in every field. It needs a new TF002, since the old
    // key is taken, and the joined name TF007C is emptied because it belongs to the row that was
    // copied.
    TRow added = lines.Records().at(6)->Values;
    added[static_cast<std::size_t>(Column(lines, "TF002"))] = String("0080");
    added[static_cast<std::size_t>(Column(lines, "TF007C"))] = std::monostate{};
    lines.Insert(added, true);
    // The removal comes after the edits that address lines by index, so those indexes still mean
    // the lines as they were read.
    lines.Remove(*lines.Records().at(0), true);

    const platform::TApplyResult result = admin_.Apply(*heads);
    EXPECT_TRUE(result.Committed);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.Errors.empty()) << result.Errors.front().Message;

    const auto again = admin_.Open("TE001 = 'DP01'");
    EXPECT_EQ(Text(*again, 0, "TE002"), "部门费用表");
    const TRecordTable& reread = Body(*again, 0);
    // Seven lines, less 0010, plus 0080, make seven again; 0020 has moved to the front and the new
    // line is last.
    ASSERT_EQ(reread.Records().size(), 7u);
    EXPECT_EQ(Text(reread, 0, "TF002"), "0020");
    EXPECT_EQ(Text(reread, 0, "TF009"), "广告");
    EXPECT_EQ(Text(reread, 6, "TF002"), "0080");
}

TEST_F(Providers, ASecondUsersSaveInBetweenIsAReconcileErrorAndLosesNothing) {
    // Both clients log in as ADMIN, so what counts as another user here is another session, not
    // another user name.
    Client other(DatabaseFile(), "ADMIN");
    // Both copies are read before either is saved. The later save therefore starts from values
    // that the earlier one has made stale.
    auto mine = admin_.Open("TE001 = 'BS01'");
    auto theirs = other.Open("TE001 = 'BS01'");

    Change(*theirs, 0, "TE002", String("他人的名称"));
    ASSERT_TRUE(other.Apply(*theirs).Errors.empty());

    // A different column from the one the other client changed. The save is refused all the same:
    // two edits of one row are not merged, even when they do not overlap.
    Change(*mine, 0, "TE004", String("我的备注"));
    const platform::TApplyResult result = admin_.Apply(*mine);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_FALSE(result.Committed);
    EXPECT_NE(result.Errors[0].Message.find("已被其他用户修改"), String::npos);
    EXPECT_NE(result.Errors[0].Context.find("BS01"), String::npos);
    // An ASSERT, because the next check dereferences Current.
    ASSERT_TRUE(result.Errors[0].Current) << "the row as the other user saved it comes back";
    EXPECT_EQ(platform::ValueToText(
                  (*result.Errors[0].Current)[static_cast<std::size_t>(Column(*mine, "TE002"))]),
              "他人的名称");
    // One string shows both halves of the outcome: the other client's name is stored, and the
    // remark is still the seeded one, so nothing of the refused save got through.
    EXPECT_EQ(Stored("SELECT TE002 || '/' || TE004 FROM ACTTE WHERE TE001 = 'BS01'"),
              "他人的名称/月末资产负债表，左栏资产，右栏负债及所有者权益");

    // Deleting a line the other user changed is refused the same way.
    auto lines = admin_.Open("TE001 = 'IS01'");
    auto changed = other.Open("TE001 = 'IS01'");
    Change(Body(*changed, 0), 0, "TF009", String("改"));
    ASSERT_TRUE(other.Apply(*changed).Errors.empty());
    // Only the line is removed and its head stays, so the refusal has to come from the check on
    // the line's own row. The count of 21 below shows that it was not deleted.
    Body(*lines, 0).Remove(*Body(*lines, 0).Records().at(0), true);
    EXPECT_EQ(admin_.Apply(*lines).Errors.size(), 1u);
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTF WHERE TF001 = 'IS01'"), "21");
}

// A save that advances FLAG is checked by the key, FLAG and the columns it changes only: every
// other write advances FLAG, so it still finds any save in between.
TEST_F(Providers, EveryWriteAdvancesFlagSoNoSaveInBetweenGoesUnnoticed) {
    // Two ways a row can be written without the writer touching FLAG itself. Path labels the
    // failure output, and Save runs the write; the lambdas capture this to reach the fixture's
    // database.
    const struct {
        const char* Path;
        std::function<void()> Save;
    } between[] = {
        {"another client's save that leaves FLAG alone",
         [this] {
             Client other(DatabaseFile(), "ADMIN");
             auto theirs = other.Open("TE001 = 'BS01'");
             Change(*theirs, 0, "TE002", String("他人的名称"));
             ASSERT_TRUE(other.Apply(*theirs).Errors.empty());
         }},
        {"a change text the host runs for the module",
         [this] {
             RunClientChanges(db_, {"UPDATE ACTTE SET TE002 = '主机的名称' WHERE TE001 = 'BS01'"},
                              TableSet{"ACTTE"});
         }},
    };
    for (const auto& c : between) {
        SCOPED_TRACE(c.Path);
        // The row has to be read before c.Save() runs, or there would be no save in between. The
        // remark and FLAG are noted at the same point, for comparison afterwards.
        auto mine = admin_.Open("TE001 = 'BS01'");
        const String remark = Text(*mine, 0, "TE004");
        const String flag = Stored("SELECT FLAG FROM ACTTE WHERE TE001 = 'BS01'");
        c.Save();
        EXPECT_NE(Stored("SELECT FLAG FROM ACTTE WHERE TE001 = 'BS01'"), flag);
        // Changes TE004 while the write in between changed TE002, so comparing the changed column
        // alone would find nothing. FLAG gives it away: if the row was read with 5, the other
        // write has stored 6, and the save looking for 5 does not match.
        ChangeAndAdvanceFlag(*mine, 0, "TE004", String("我的备注"));
        const platform::TApplyResult result = admin_.Apply(*mine);
        ASSERT_EQ(result.Errors.size(), 1u);
        EXPECT_NE(result.Errors[0].Message.find("已被其他用户修改"), String::npos);
        EXPECT_EQ(Stored("SELECT TE004 FROM ACTTE WHERE TE001 = 'BS01'"), remark);
    }

    // With nothing in between the save goes through, a line's too.
    auto mine = admin_.Open("TE001 = 'IS01'");
    ChangeAndAdvanceFlag(*mine, 0, "TE004", String("我的备注"));
    // A line has a FLAG of its own, advanced and checked separately from the head's. Both levels
    // go out in the one Apply below.
    ChangeAndAdvanceFlag(Body(*mine, 0), 0, "TF009", String("我的行"));
    const platform::TApplyResult saved = admin_.Apply(*mine);
    ASSERT_TRUE(saved.Errors.empty()) << saved.Errors.front().Message;
    EXPECT_EQ(Stored("SELECT TE004 FROM ACTTE WHERE TE001 = 'IS01'"), "我的备注");
    EXPECT_EQ(Stored("SELECT TF009 FROM ACTTF WHERE TF001 = 'IS01' ORDER BY TF002 LIMIT 1"),
              "我的行");

    // A client that leaves FLAG alone saves the same row again: the server advanced FLAG for it.
    auto plain = admin_.Open("TE001 = 'DP01'");
    const double flag = std::stod(Stored("SELECT FLAG FROM ACTTE WHERE TE001 = 'DP01'"));
    for (const char* remark : {"一", "二"}) {
        // Apply leaves the client's copy of FLAG as it was read, so in the second round it is one
        // behind the database. The save must still go through, because this client has not
        // advanced FLAG.
        Change(*plain, 0, "TE004", String(remark));
        const platform::TApplyResult again = admin_.Apply(*plain);
        ASSERT_TRUE(again.Errors.empty()) << remark << ": " << again.Errors.front().Message;
        // Makes the saved values the new starting point. Without it the second delta would still
        // describe the change from the first remark.
        plain->MergeChangeLog();
    }
    // Two saves, two steps: a row that began at 1 is now at 3, and the remainder covers a start
    // close to 1000.
    EXPECT_EQ(std::stod(Stored("SELECT FLAG FROM ACTTE WHERE TE001 = 'DP01'")),
              std::fmod(flag + 2, 1000));
}

TEST_F(Providers, AnApplyThatFailsHalfwayLeavesTheDatabaseAsItWas) {
    auto heads = admin_.Open("TE001 = 'DP01'");
    Change(*heads, 0, "TE002", String("不应保存"));
    TRecordTable& lines = Body(*heads, 0);
    Change(lines, 0, "TF009", String("不应保存"));
    // A second line 0020: the primary key refuses it after the head and the first line.
    TRow duplicate = lines.Records().at(1)->Values;
    lines.Insert(duplicate, true);

    const platform::TApplyResult result = admin_.Apply(*heads);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_FALSE(result.Committed);
    EXPECT_NE(result.Errors[0].Message.find("UNIQUE"), String::npos) << result.Errors[0].Message;
    EXPECT_EQ(Stored("SELECT TE002 FROM ACTTE WHERE TE001 = 'DP01'"), "部门费用明细表");
    EXPECT_EQ(Stored("SELECT TF009 FROM ACTTF WHERE TF001 = 'DP01' AND TF002 = '0010'"),
              "销售部门费用");
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTF WHERE TF001 = 'DP01'"), "7");
}

TEST_F(Providers, ChangesNeedTheUsersRightsAndALogin) {
    // CLERK may read the document but not change it: opening succeeds, and the refusal comes only
    // with the Apply.
    Client clerk(DatabaseFile(), "CLERK");
    auto heads = clerk.Open("TE001 = 'BS01'");
    ASSERT_EQ(heads->Records().size(), 1u);
    Change(*heads, 0, "TE002", String("无权修改"));
    const platform::TApplyResult refused = clerk.Apply(*heads);
    ASSERT_EQ(refused.Errors.size(), 1u);
    EXPECT_EQ(refused.Errors[0].Message, "没有修改的权限");

    // A line must carry the key of the head it is saved under.
    auto reports = admin_.Open("TE001 = 'DP01'");
    TRecordTable& lines = Body(*reports, 0);
    TRow line = lines.Records().at(0)->Values;
    // TF001 names BS01 although the line is inserted under DP01. BS01 exists, so the refusal comes
    // from comparing the line with its head, not from a missing document.
    line[static_cast<std::size_t>(Column(lines, "TF001"))] = String("BS01");
    line[static_cast<std::size_t>(Column(lines, "TF002"))] = String("0990");
    lines.Insert(line, true);
    const platform::TApplyResult mismatch = admin_.Apply(*reports);
    ASSERT_EQ(mismatch.Errors.size(), 1u);
    EXPECT_EQ(mismatch.Errors[0].Message, "单身的键值与单头不符");

    // A refused login gets the columns and no rows.
    ASSERT_EQ(clerk.Session.Connect(
                  LoginRequest::FromArray({"KOVI27", "NOBODY", "DEMO", "DEMO", "True", "False"})),
              LoginResult::UnknownUser);
    // The same session was logged in as CLERK a moment ago. The failed login has ended those
    // rights, so even an open request without a condition gives no rows, while the columns are
    // still described.
    const auto none = clerk.Open("");
    EXPECT_TRUE(none->Records().empty());
    EXPECT_GE(Column(*none, "TE001"), 0);
    EXPECT_EQ(Stored("SELECT TE002 FROM ACTTE WHERE TE001 = 'BS01'"), "资产负债表");
}

TEST_F(Providers, SavedSchemesAreServedReadOnly) {
    ASSERT_EQ(
        admin_.Session.InsertConTable({"方案一", "ADMIN", "20240301", "KOVI27", "c", 1, false}),
        "");
    // No AS_DataRequest is made for pvdConSave. The rows it serves are the schemes the session
    // loads here for this user and program.
    admin_.Session.LoadTable("ADMIN", "KOVI27");
    platform::IAppServer& server = admin_.Providers.AppServer();
    int count = 0;
    auto schemes = platform::DecodeDataPacket(
        server.AS_GetRecords("pvdConSave", -1, count, platform::grMetaData | platform::grReset));
    ASSERT_EQ(schemes->Records().size(), 1u);
    EXPECT_EQ(Text(*schemes, 0, "NCONDITION"), "方案一");
    EXPECT_EQ(Text(*schemes, 0, "ActivePage"), "1");
    // The client's table accepts the edit, so the read-only rule is enforced on the server when
    // the delta arrives. The refusal is both counted in errors and shown by the result not being
    // committed.
    Change(*schemes, 0, "VCONDITION", String("x"));
    int errors = 0;
    const auto result = platform::DecodeApplyResult(server.AS_ApplyUpdates(
        "pvdConSave", platform::EncodeDeltaPacket(*schemes, nullptr), 0, errors));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(result.Committed);
    EXPECT_EQ(server.AS_GetProviderNames(),
              (std::vector<String>{"pvdMain", "pvdColor", "pvdConSave"}));
}

// The connection keeps a level's description; a change of the schema, by this connection or
// another one, must show in the next one.
TEST_F(Providers, ALevelsDescriptionFollowsChangesOfTheSchema) {
    // Describes through db_ each time, so a description kept by that connection would show up as
    // stale after a change.
    const auto describe = [this] {
        return DescribeLevel(db_, "ACTTE", "TE001", "", "M11_");
    };
    Database other(DatabaseFile());
    const struct {
        Database* Changer;
        const char* Column;
    } cases[] = {{&db_, "TE900"}, {&other, "TE901"}};
    for (const auto& c : cases) {
        // Taken afresh in each round, because the column added in the first round is already part
        // of the table in the second.
        const ProviderLevel before = describe();
        EXPECT_EQ(describe().WritableColumn, before.WritableColumn);
        c.Changer->ExecuteScript(String("ALTER TABLE ACTTE ADD COLUMN ") + c.Column +
                                 " VARCHAR(4) DEFAULT 'new'");
        const ProviderLevel after = describe();
        ASSERT_EQ(after.WritableColumn.size(), before.WritableColumn.size() + 1) << c.Column;
        // A new column goes to the end of the table, so back() finds it. Its default is kept as
        // SQL text with the quotes, and the size 4 comes from VARCHAR(4).
        EXPECT_EQ(after.WritableColumn.back(), c.Column);
        EXPECT_EQ(after.ColumnDefault.back(), "'new'");
        EXPECT_EQ(after.Schema->Columns.back().Size, 4);
    }
}

TEST_F(Providers, ColourRowsFollowTheProgramsRules) {
    // Covers a component with two conditions, one with an empty bkcolor, one switched off with
    // enable="N", and a body rule that leaves out colorx and reads a second table.
    const String rules = R"(<?xml version="1.0" encoding="GB2312"?>
<root><colormanager>
  <head>
    <component name="gdHead" enable="Y">
      <condition value="TE003 = '1'" colorx="0" bkcolor="255" msg="时点"/>
      <condition value="TE003 = '2'" colorx="255" bkcolor="0"/>
    </component>
    <component name="edTE002" enable="Y">
      <condition value="TE002 LIKE '%利润%'" colorx="16711680" bkcolor=""/>
    </component>
    <component name="edTE004" enable="N">
      <condition value="1 = 1" colorx="1" bkcolor="1"/>
    </component>
  </head>
  <body>
    <component name="gdBody1" enable="Y">
      <condition value="TF010 = '91' OR ACTMA.MA007 = 'Y'" bkcolor="65535"/>
    </component>
  </body>
</colormanager></root>)";
    db_.Execute("INSERT INTO ADMNH (NH001, NH003) VALUES ('KOVI27', ?1)", {rules});

    platform::IAppServer& server = admin_.Providers.AppServer();
    server.AS_DataRequest("pvdColor", platform::VarArrayOf({"TE001 <> 'DP01'", "TE001"}));
    int count = 0;
    const auto colours = platform::DecodeDataPacket(
        server.AS_GetRecords("pvdColor", -1, count, platform::grMetaData | platform::grReset));
    std::vector<String> columns;
    for (const auto& column : colours->Schema()->Columns)
        columns.push_back(column.Name);
    // The key comes first, then a column for each enabled component, then the nested lines.
    // edTE004 is switched off and gets no column, although its condition would match every row.
    EXPECT_EQ(columns, (std::vector<String>{"TE001", "gdHead", "edTE002", "qryBodyColor"}));
    ASSERT_EQ(colours->Records().size(), 2u);
    EXPECT_EQ(Text(*colours, 0, "TE001"), "BS01");
    // BS01 has TE003 = '1', so the first condition applies. The text puts bkcolor before colorx,
    // whatever their order in the rule, and leaves msg out.
    EXPECT_EQ(Text(*colours, 0, "gdHead"), "bkcolor=255;colorx=0");
    EXPECT_EQ(Text(*colours, 0, "edTE002"), "");
    EXPECT_EQ(Text(*colours, 1, "gdHead"), "bkcolor=0;colorx=255");
    // An empty bkcolor is written as a single quote character, not left out. A missing attribute
    // is treated the same way, as colorx shows for the body line further down.
    EXPECT_EQ(Text(*colours, 1, "edTE002"), "bkcolor=';colorx=16711680");

    const TRecordTable& lines =
        *std::get<platform::TNestedTable>(colours->Records().at(0)->Values[static_cast<std::size_t>(
            Column(*colours, "qryBodyColor"))]);
    // BS01's 44 lines. The one at index 4 matches the body rule and the one at index 3 does not,
    // so its column stays empty.
    ASSERT_EQ(lines.Records().size(), 44u);
    EXPECT_EQ(Text(lines, 4, "TF002"), "0050");
    EXPECT_EQ(Text(lines, 4, "gdBody1"), "bkcolor=65535;colorx='");
    EXPECT_EQ(Text(lines, 3, "gdBody1"), "");

    // A rule may not read what the program does not read.
    db_.Execute(
        "UPDATE ADMNH SET NH003 = ?1",
        {String("<colormanager><head><component name=\"gdHead\" enable=\"Y\">"
                "<condition value=\"EXISTS (SELECT 1 FROM QMCMA)\" colorx=\"1\" bkcolor=\"1\"/>"
                "</component></head></colormanager>")});
    server.AS_DataRequest("pvdColor", platform::VarArrayOf({"", ""}));
    // The request before it is accepted; the refusal comes only when the rows are fetched. The
    // rule was replaced while the session was open, so this also shows that the session does not
    // hold on to the old rules.
    EXPECT_THROW(server.AS_GetRecords("pvdColor", -1, count, platform::grReset), EQueryRefused);

    // A text that does not parse gives no rules: the key columns alone.
    db_.Execute("UPDATE ADMNH SET NH003 = '<colormanager><head>'");
    // No new request is sent, so the empty condition from before still applies and all 3 heads
    // come back. Even the nested lines column is gone.
    const auto plain = platform::DecodeDataPacket(
        server.AS_GetRecords("pvdColor", -1, count, platform::grMetaData | platform::grReset));
    EXPECT_EQ(plain->Schema()->Columns.size(), 1u);
    EXPECT_EQ(plain->Records().size(), 3u);
}

TEST_F(Providers, ANewDocumentWithItsLinesAndItsDeletion) {
    // A condition that is never true gives no rows but still the columns, which is what NewRow
    // needs to build an empty head.
    auto heads = admin_.Open("1=0");
    ASSERT_TRUE(heads->Records().empty());
    TRow head = heads->NewRow();
    const auto set = [](const TRecordTable& table, TRow& row, const char* name, FieldValue value) {
        row[static_cast<std::size_t>(Column(table, name))] = std::move(value);
    };
    set(*heads, head, "TE001", String("NEW1"));
    set(*heads, head, "TE002", String("新报表"));
    set(*heads, head, "TE003", String("2"));
    set(*heads, head, "FLAG", 1.0);
    // The head is inserted before its lines, because the lines go into the nested table of the
    // stored record. The reference taken next points into that record, not into the local head.
    platform::TStoredRecord& stored = heads->Insert(head, true);
    TRecordTable& lines = *std::get<platform::TNestedTable>(
        stored.Values[static_cast<std::size_t>(Column(*heads, BodyFieldName))]);
    // Each line repeats the head's key in TF001, as a line with another key would be refused.
    for (const char* number : {"0010", "0020"}) {
        TRow line = lines.NewRow();
        set(lines, line, "TF001", String("NEW1"));
        set(lines, line, "TF002", String(number));
        set(lines, line, "TF007", String("6601"));
        set(lines, line, "TF006", 2.0);
        lines.Insert(line, true);
    }
    const platform::TApplyResult saved = admin_.Apply(*heads);
    ASSERT_TRUE(saved.Errors.empty()) << saved.Errors.front().Message;

    auto reread = admin_.Open("TE001 = 'NEW1'");
    ASSERT_EQ(reread->Records().size(), 1u);
    const TRecordTable& body = Body(*reread, 0);
    ASSERT_EQ(body.Records().size(), 2u);
    EXPECT_EQ(Text(body, 1, "TF002"), "0020");
    // The client never set TF007C; it was looked up from TF007 = '6601' when the document was read
    // again.
    EXPECT_EQ(Text(body, 1, "TF007C"), "Y");
    // Columns the row did not give take their defaults.
    EXPECT_EQ(Text(body, 1, "TF003"), "1");
    EXPECT_EQ(Stored("SELECT TF006 FROM ACTTF WHERE TF001 = 'NEW1' AND TF002 = '0010'"), "2");

    // Only the head is removed here. Its two lines have to go with it, as the first count below
    // shows.
    reread->Remove(*reread->Records().at(0), true);
    ASSERT_TRUE(admin_.Apply(*reread).Errors.empty());
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTF WHERE TF001 = 'NEW1'"), "0");
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTE WHERE TE001 = 'NEW1'"), "0");
}

// A document is edited and deleted right after it was added, without being read again: the
// columns it was added without hold their defaults on the server and nothing on the client, and
// that difference is no change by another user.
TEST_F(Providers, ANewDocumentIsEditedAndDeletedWithoutBeingReadAgain) {
    auto heads = admin_.Open("1=0");
    TRow head = heads->NewRow();
    head[static_cast<std::size_t>(Column(*heads, "TE001"))] = String("NEW2");
    head[static_cast<std::size_t>(Column(*heads, "TE003"))] = String("1");
    head[static_cast<std::size_t>(Column(*heads, "FLAG"))] = 1.0;
    heads->Insert(head, true);
    ASSERT_TRUE(admin_.Apply(*heads).Errors.empty());
    // Turns the added record into an ordinary existing one. Without this the next delta would
    // still carry it as an insert, and the edit would not be tested.
    heads->MergeChangeLog();
    ASSERT_EQ(Stored("SELECT MODIFIER FROM ACTTE WHERE TE001 = 'NEW2'"), "");

    // FLAG goes from 1 to 2 along with the change. MODIFIER is the very column where the two sides
    // differ: nothing on the client, its default on the server.
    ChangeAndAdvanceFlag(*heads, 0, "MODIFIER", String("ADMIN"));
    const platform::TApplyResult edited = admin_.Apply(*heads);
    ASSERT_TRUE(edited.Errors.empty()) << edited.Errors.front().Message;
    heads->MergeChangeLog();
    EXPECT_EQ(Stored("SELECT MODIFIER FROM ACTTE WHERE TE001 = 'NEW2'"), "ADMIN");

    // A delete compares every column it was read with.
    heads->Remove(*heads->Records().at(0), true);
    const platform::TApplyResult deleted = admin_.Apply(*heads);
    ASSERT_TRUE(deleted.Errors.empty()) << deleted.Errors.front().Message;
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTE WHERE TE001 = 'NEW2'"), "0");

    // A value another user stored in between is still a change by another user.
    auto again = admin_.Open("TE001 = 'DP01'");
    // TE004 is changed directly in the database after the row was read, so the delete compares it
    // with the old remark and must be refused.
    db_.Execute("UPDATE ACTTE SET TE004 = 'changed' WHERE TE001 = 'DP01'");
    again->Remove(*again->Records().at(0), true);
    EXPECT_FALSE(admin_.Apply(*again).Errors.empty());
}

// A new document's lines are part of adding it: they take the Add right, not the Edit right.
TEST_F(Providers, TheLinesOfANewDocumentTakeTheAddRight) {
    struct Case {
        const char* Rights; // item 3: Edit at position 2, Add at position 9
        bool Saved;
    };
    // Items are counted from 0 and positions from 1. In the first text item 3 is NNNNNYRRYNNN,
    // with N at position 2 and Y at position 9: Add without Edit. In the second it is
    // NYNNNYRRNNNN, the other way round.
    const Case cases[] = {
        {"KOVI27,N,N,NNNNNYRRYNNN,NNNNNNN,NNNNNNN", true},  // Add, no Edit
        {"KOVI27,N,N,NYNNNYRRNNNN,NNNNNNN,NNNNNNN", false}, // Edit, no Add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rights);
        // Clears what the earlier round may have saved, lines before head. The rights are then
        // stored before CLERK logs in, and each round uses a new client so that it works with the
        // rights of its own case.
        db_.Execute("DELETE FROM ACTTF WHERE TF001 = 'NEW1'");
        db_.Execute("DELETE FROM ACTTE WHERE TE001 = 'NEW1'");
        db_.Execute("UPDATE ADMMG SET MG004 = ?1 WHERE MG003 = 'CLERK'", {String(c.Rights)});
        Client clerk(DatabaseFile(), "CLERK");
        auto heads = clerk.Open("1=0");
        TRow head = heads->NewRow();
        head[static_cast<std::size_t>(Column(*heads, "TE001"))] = String("NEW1");
        head[static_cast<std::size_t>(Column(*heads, "TE002"))] = String("新报表");
        head[static_cast<std::size_t>(Column(*heads, "TE003"))] = String("2");
        platform::TStoredRecord& stored = heads->Insert(head, true);
        TRecordTable& lines = *std::get<platform::TNestedTable>(
            stored.Values[static_cast<std::size_t>(Column(*heads, BodyFieldName))]);
        TRow line = lines.NewRow();
        line[static_cast<std::size_t>(Column(lines, "TF001"))] = String("NEW1");
        line[static_cast<std::size_t>(Column(lines, "TF002"))] = String("0010");
        line[static_cast<std::size_t>(Column(lines, "TF007"))] = String("6601");
        lines.Insert(line, true);
        int errors = 0;
        // Calls the server directly to pass -1, no limit on errors, where Apply stops at the
        // first. Even so, the refused case must leave no line behind.
        const platform::TApplyResult result =
            platform::DecodeApplyResult(clerk.Providers.AppServer().AS_ApplyUpdates(
                "pvdMain", platform::EncodeDeltaPacket(*heads, nullptr), -1, errors));
        EXPECT_EQ(result.Errors.empty(), c.Saved);
        EXPECT_EQ(Stored("SELECT count(*) FROM ACTTF WHERE TF001 = 'NEW1'"), c.Saved ? "1" : "0");
    }
}

TEST_F(Providers, RecordLevelRightsFollowTheCreatorAndTheGroup) {
    // Record-level rights on: own records by item 3, the groups of GROUP_LIST by item 4 (edit
    // only), other groups by item 5 (nothing).
    db_.Execute("UPDATE ADMMG SET MG004 = ?1 WHERE MG003 = 'CLERK'",
                {String("KOVI27,N,Y,NYYNNYRRYNNN,NYNNNNN,NNNNNNN")});
    Client clerk(DatabaseFile(), "CLERK");
    struct Case {
        const char* Creator;
        const char* Group;
        bool Allowed;
    };
    const Case cases[] = {
        {"ADMIN", "G01", false}, // another group
        {"ADMIN", "G02", true},  // a group of GROUP_LIST
        {"CLERK", "G01", true},  // the user's own record
        {"", "G01", true},       // no creator counts as the user's own
    };
    for (const Case& c : cases) {
        db_.Execute("UPDATE ACTTE SET CREATOR = ?1, USR_GROUP = ?2 WHERE TE001 = 'IS01'",
                    {String(c.Creator), String(c.Group)});
        auto heads = clerk.Open("TE001 = 'IS01'");
        // The remark is put together from the case's own values, so it differs in every round and
        // each Apply has a real change to send.
        Change(*heads, 0, "TE004", String("改") + c.Creator + c.Group);
        const platform::TApplyResult result = clerk.Apply(*heads);
        EXPECT_EQ(result.Errors.empty(), c.Allowed) << c.Creator << " " << c.Group;
    }
    // Deleting a record of a listed group takes item 4's delete right, which is not given.
    db_.Execute("UPDATE ACTTE SET CREATOR = 'ADMIN', USR_GROUP = 'G02' WHERE TE001 = 'IS01'");
    auto heads = clerk.Open("TE001 = 'IS01'");
    heads->Remove(*heads->Records().at(0), true);
    const platform::TApplyResult refused = clerk.Apply(*heads);
    ASSERT_EQ(refused.Errors.size(), 1u);
    EXPECT_EQ(refused.Errors[0].Message, "没有删除的权限");
}

TEST_F(Providers, DataRequestsOfOtherShapes) {
    platform::IAppServer& server = admin_.Providers.AppServer();
    // Returns the number of heads a request opens, so each shape of request can be checked in one
    // line.
    const auto open = [&](const platform::Variant& request) {
        server.AS_DataRequest("pvdMain", request);
        int count = 0;
        return platform::DecodeDataPacket(
                   server.AS_GetRecords("pvdMain", -1, count,
                                        platform::grMetaData | platform::grReset))
            ->Records()
            .size();
    };
    EXPECT_EQ(open(platform::Variant("TE001 = 'BS01'")), 1u);   // a condition alone
    EXPECT_EQ(open(platform::VarArrayOf({"TE003 = '2'"})), 2u); // no order
    EXPECT_EQ(open(platform::Variant()), 3u);                   // nothing
    // A null condition counts as no condition, so all 3 heads come back. An array in its place, as
    // in the next check, is an error instead of being ignored.
    EXPECT_EQ(open(platform::VarArrayOf({platform::Variant::Null(), "TE001"})), 3u);
    EXPECT_THROW(open(platform::VarArrayOf({platform::VarArrayOf({"x"}), ""})),
                 platform::EDatabaseError);
}

TEST_F(Providers, TheOwnerOfADocumentIsWhatTheDatabaseHolds) {
    // CLERK (group G02) may change its own documents only; IS01 is ADMIN's, of group G01.
    db_.Execute("UPDATE ADMMG SET MG004 = ?1 WHERE MG003 = 'CLERK'",
                {String("KOVI27,N,Y,NYYNNYRRYNNN,NNNNNNN,NNNNNNN")});
    Client clerk(DatabaseFile(), "CLERK");
    // Joins the number and text of every line into one string, so a single comparison notices an
    // edited, an added or a deleted line.
    const auto lines = [&] {
        return Stored("SELECT group_concat(TF002 || TF009, '/') FROM ACTTF WHERE TF001 = 'IS01'");
    };
    const String before = lines();
    // Each change to the lines of ADMIN's document, sent as read and with the head's owner
    // rewritten in the client so that it looks like CLERK's own.
    const std::function<void(TRecordTable&)> changes[] = {
        [](TRecordTable& body) { Change(body, 0, "TF009", String("改")); },
        [](TRecordTable& body) {
            TRow line = body.Records().at(0)->Values;
            line[static_cast<std::size_t>(Column(body, "TF002"))] = String("0990");
            body.Insert(line, true);
        },
        [](TRecordTable& body) { body.Remove(*body.Records().at(0), true); },
    };
    for (const bool forged : {false, true}) {
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            auto heads = clerk.Open("TE001 = 'IS01'");
            if (forged) {
                Change(*heads, 0, "CREATOR", String("CLERK"));
                Change(*heads, 0, "USR_GROUP", String("G02"));
                // After the merge the rewritten owner looks like a value that was read, so the
                // delta does not show it as a change. Only a look into the database can tell that
                // the document is still ADMIN's.
                heads->MergeChangeLog();
            }
            changes[i](Body(*heads, 0));
            const platform::TApplyResult result = clerk.Apply(*heads);
            ASSERT_EQ(result.Errors.size(), 1u) << "change " << i << (forged ? " forged" : "");
            EXPECT_FALSE(result.Committed);
            // Checks just the start of the wording, since editing, adding and deleting a line can
            // each name a different right.
            EXPECT_NE(result.Errors[0].Message.find("没有"), String::npos)
                << result.Errors[0].Message;
        }
    }
    // The head itself, forged as CLERK's: refused by the owner the database holds.
    auto heads = clerk.Open("TE001 = 'IS01'");
    Change(*heads, 0, "CREATOR", String("CLERK"));
    heads->MergeChangeLog();
    Change(*heads, 0, "TE004", String("改"));
    const platform::TApplyResult head = clerk.Apply(*heads);
    ASSERT_EQ(head.Errors.size(), 1u);
    // The message is about the missing right, not about a conflict with another user, although the
    // rewritten CREATOR also differs from the stored one.
    EXPECT_EQ(head.Errors[0].Message, "没有修改的权限");
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(Stored("SELECT CREATOR || TE004 FROM ACTTE WHERE TE001 = 'IS01'"), "ADMIN本期利润表");

    // On its own document CLERK changes the lines, but cannot hand the document to another.
    db_.Execute("UPDATE ACTTE SET CREATOR = 'CLERK', USR_GROUP = 'G02' WHERE TE001 = 'IS01'");
    auto own = clerk.Open("TE001 = 'IS01'");
    Change(Body(*own, 0), 0, "TF009", String("本人改"));
    const platform::TApplyResult saved = clerk.Apply(*own);
    EXPECT_TRUE(saved.Errors.empty()) << saved.Errors.front().Message;
    auto given = clerk.Open("TE001 = 'IS01'");
    // Changed without a merge this time, so the new owner does travel as a change. CLERK may edit
    // this document, which leaves the rule on owner and group as the reason for the refusal.
    Change(*given, 0, "CREATOR", String("ADMIN"));
    const platform::TApplyResult handed = clerk.Apply(*given);
    ASSERT_EQ(handed.Errors.size(), 1u);
    EXPECT_EQ(handed.Errors[0].Message, "录入者和组编号不能更改");
    EXPECT_EQ(Stored("SELECT CREATOR FROM ACTTE WHERE TE001 = 'IS01'"), "CLERK");
}

TEST_F(Providers, DeletingADocumentWhoseLineWasChangedDeletesItAll) {
    // The changed line travels under its deleted head and is applied first.
    auto heads = admin_.Open("TE001 = 'DP01'");
    Change(Body(*heads, 0), 0, "TF009", String("改"));
    heads->Remove(*heads->Records().at(0), true);
    // Had the head been deleted first, its lines would have gone with it, and the edit of the
    // first line would find no row and look like a conflict.
    const platform::TApplyResult result = admin_.Apply(*heads);
    EXPECT_TRUE(result.Errors.empty()) << result.Errors.front().Message;
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTF WHERE TF001 = 'DP01'"), "0");
    EXPECT_EQ(Stored("SELECT count(*) FROM ACTTE WHERE TE001 = 'DP01'"), "0");
}
