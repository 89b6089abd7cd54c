/*
 * Exercises a server session directly, without the late-bound layer or a socket, so that results
 * and exception types can be checked as the session gives them. Each test gets a new session on a
 * freshly seeded database and a fixed clock. Most tests log in first, since the login decides
 * which user, company and program the later calls serve. Some state carries over between calls:
 * the last head query sets the record count, and LoadTable chooses whose schemes SavedSchemes
 * returns. Several tests open a second connection to the same file to change or inspect rows
 * behind the session.
 */
#include "appserver/ServerSession.h"

#include "SeededDatabase.h"
#include "appserver/ConditionRunner.h"

#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;

namespace {

// 2024-03-05 12:00 UTC: noon, so the local date is the same in every time zone a test machine
// is likely to use.
std::chrono::system_clock::time_point FixedNow() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1709640000));
}

// The user comes first and the rest have defaults, so a test names only what it varies. The array
// itself needs the order program, user, company, database and the two flags.
LoginRequest Login(const String& user, const String& company = "DEMO",
                   const String& database = "DEMO", const String& program = "KOVI27") {
    return LoginRequest::FromArray({program, user, company, database, "True", "False"});
}

// Splits at CR LF and expects the text to end with one. "A=1\r\nB=2\r\n" gives two lines and
// leaves start at 10, the length of the text; a last line without its break would leave start
// short of the end and fail the check.
std::vector<String> Lines(const String& text) {
    std::vector<String> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != String::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text does not end with a line break";
    return lines;
}

} // namespace

class ServerSession : public SeededDatabaseTest {
protected:
    // The last option is the number that Whatis gives for SQLTYPE. The base class has created the
    // file by the time this member is built.
    KoviServerSession session_{ServerOptions{DatabaseFile(), FixedNow, 0}};

    void LogIn(const String& user = "ADMIN") {
        ASSERT_EQ(session_.Connect(Login(user)), LoginResult::Accepted);
    }
};

TEST_F(ServerSession, ConnectAcceptsKnownIdentitiesOnly) {
    struct Case {
        LoginRequest Request;
        LoginResult Expected;
    };
    // The order matters: accepted logins come before the refused ones, so the LoggedIn check also
    // shows that a refusal ends the login before it. Apart from the user in the first four, each
    // refused case has one wrong value. User names are case-sensitive, as "admin" shows.
    const Case cases[] = {
        {Login("ADMIN"), LoginResult::Accepted},
        {Login("CLERK"), LoginResult::Accepted},
        {Login("NOBODY"), LoginResult::UnknownUser},
        {Login("admin"), LoginResult::UnknownUser},
        {Login("ADMIN", "OTHER"), LoginResult::UnknownCompany},
        {Login("ADMIN", "DEMO", "OTHERDB"), LoginResult::WrongDatabase},
        {Login("ADMIN", "DEMO", "DEMO", "KOVI99"), LoginResult::UnknownProgram},
    };
    // A session on a connection its caller keeps (the host's check of a login) answers alike and
    // leaves the connection as it found it.
    Database kept(DatabaseFile());
    // Two unusual values, so that limits set by the session and not put back would be noticed
    // below.
    kept.SetLimits({4096, std::chrono::milliseconds(1234)});
    {
        KoviServerSession onKept(ServerOptions{DatabaseFile(), FixedNow, 0}, kept);
        // The session with its own connection and the one on the kept connection go through the
        // same cases and must give the same answers.
        for (KoviServerSession* session : {&session_, &onKept}) {
            for (const Case& c : cases) {
                EXPECT_EQ(session->Connect(c.Request), c.Expected) << c.Request.UserID;
                EXPECT_EQ(session->LoggedIn(), c.Expected == LoginResult::Accepted);
            }
        }
    }
    // Read after the block has destroyed the session, the point at which the connection must be
    // back in its old state. The query that follows shows that it is still open.
    EXPECT_EQ(kept.Limits().MaxValueBytes, 4096);
    EXPECT_EQ(kept.Limits().TimeLimit, std::chrono::milliseconds(1234));
    EXPECT_EQ(ValueInt(kept.QueryValue("SELECT count(*) FROM QMCMA WHERE MA001 = 'ADMIN'")), 1);
    // The number itself matters, because late-bound clients receive the result as an integer and
    // take 0 as success.
    EXPECT_EQ(static_cast<int>(LoginResult::Accepted), 0);
}

TEST_F(ServerSession, ARefusedLoginGetsNoDataAndNoWrites) {
    LogIn();
    // The session was logged in a moment ago, so the empty answers below show that a refused login
    // also takes away the earlier one.
    EXPECT_EQ(session_.Connect(Login("NOBODY")), LoginResult::UnknownUser);
    EXPECT_EQ(session_.SvrData(), "");
    EXPECT_EQ(session_.GetRecCount(), 0);
    // What a form in the no-rights state still asks for answers empty; changes are refused.
    EXPECT_EQ(session_.GetFormat("DEMO", "KOVI27"), "");
    // Does not throw without a login, although a logged-in user who asks for someone else's
    // schemes does get an exception.
    session_.LoadTable("NOBODY", "KOVI27");
    EXPECT_TRUE(session_.SavedSchemes().Rows.empty());
    // The scheme calls report a refusal as text, whereas the queries below throw.
    EXPECT_EQ(session_.InsertConTable({"a", "NOBODY", "20240305", "KOVI27", "x", 0, false}),
              "未登录，不能维护查询方案");
    EXPECT_EQ(session_.DeleteConTable({"a", "NOBODY", "KOVI27"}), "未登录，不能维护查询方案");
    EXPECT_THROW(session_.QueryHead("", ""), ESessionError);
    EXPECT_THROW(session_.GetBaseLimitedRecs("D11_", "", 0), ESessionError);
    // The date and the dialect need no login.
    EXPECT_EQ(std::get<String>(session_.Whatis("TODAY")), "20240305");
}

TEST_F(ServerSession, SvrDataGivesTheProgramDefinitionsAndTheUsersRights) {
    LogIn();
    // Compares the whole list, so the order of the lines and the absence of further ones are
    // checked too.
    EXPECT_EQ(Lines(session_.SvrData()),
              (std::vector<String>{
                  "M11_TABLE=ACTTE",
                  "M11_KEY=TE001",
                  "M11_SELECT=SELECT ACTTE.* FROM ACTTE",
                  "D11_TABLE=ACTTF",
                  "D11_KEY=TF001,TF002",
                  "D11_SELECT=SELECT ACTTF.*, ACTMA.MA007 AS TF007C, D1.ME002 AS TF021C, D2.ME002 "
                  "AS TF022C FROM ACTTF LEFT JOIN ACTMA ON ACTMA.MA001 = ACTTF.TF007 LEFT JOIN "
                  "CMSME D1 ON D1.ME001 = ACTTF.TF021 LEFT JOIN CMSME D2 ON D2.ME001 = ACTTF.TF022",
                  "MAX_RECORD=20",
                  "USER_GROUP=G01",
                  "POWER_DATA=KOVI27,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY",
                  "EX_POWER=",
                  "GROUP_LIST='G01','G02'",
                  "BaseLimited=N",
              }));
    // A new login on the same session replaces the user, and the definitions then carry the rights
    // and group of CLERK.
    LogIn("CLERK");
    const std::vector<String> clerk = Lines(session_.SvrData());
    EXPECT_NE(
        std::find(clerk.begin(), clerk.end(), "POWER_DATA=KOVI27,N,N,NNNNNYRRNNNN,NNNNNNN,NNNNNNN"),
        clerk.end());
    EXPECT_NE(std::find(clerk.begin(), clerk.end(), "USER_GROUP=G02"), clerk.end());
}

TEST_F(ServerSession, GroupRightsServeUsersWithoutRightsOfTheirOwn) {
    Database db(DatabaseFile());
    // With this row gone CLERK has no rights of their own, and the group has none yet either. The
    // POWER_DATA line must then be present but empty.
    db.Execute("DELETE FROM ADMMG WHERE MG003 = 'CLERK'");
    LogIn("CLERK");
    std::vector<String> lines = Lines(session_.SvrData());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "POWER_DATA="), lines.end());
    // The group G02, which is CLERK's, stands in the column that held the user's name in the row
    // deleted above; 'G' marks the row as a group's.
    db.Execute("INSERT INTO ADMMG (MG001, MG002, MG003, MG004) VALUES ('KOVI27', 'G', 'G02', ?1)",
               {String("KOVI27,N,N,NNNNNY")});
    // Rights are read at login.
    LogIn("CLERK");
    lines = Lines(session_.SvrData());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "POWER_DATA=KOVI27,N,N,NNNNNY"), lines.end());
}

TEST_F(ServerSession, WhatisAnswersTodayAndTheDialect) {
    EXPECT_EQ(std::get<String>(session_.Whatis("TODAY")), "20240305");
    // The name asked for is matched without regard to case.
    EXPECT_EQ(std::get<String>(session_.Whatis("today")), "20240305");
    EXPECT_EQ(std::get<Int64>(session_.Whatis("SQLTYPE")), 0);
    EXPECT_THROW(session_.Whatis("VERSION"), ESessionError);
    // A session with another dialect number shows that the answer comes from the options and is
    // not fixed.
    KoviServerSession other(ServerOptions{DatabaseFile(), FixedNow, 1});
    EXPECT_EQ(std::get<Int64>(other.Whatis("SqlType")), 1);
}

TEST_F(ServerSession, GetFormatDeliversTheCompanysDocument) {
    LogIn();
    EXPECT_NE(session_.GetFormat("DEMO", "KOVI27").find("<Component ID=\"edTE002\">"),
              String::npos);
    // A program without a document gives empty text, while a company other than the one logged in
    // is an error.
    EXPECT_EQ(session_.GetFormat("DEMO", "KOVI99"), "");
    EXPECT_THROW(session_.GetFormat("OTHER", "KOVI27"), ESessionError);
}

TEST_F(ServerSession, HeadQueriesCountTheirRowsWithinTheRowLimit) {
    LogIn();
    EXPECT_EQ(session_.GetRecCount(), 0);
    // An empty condition selects all report heads, and the seed has three.
    EXPECT_EQ(session_.QueryHead("", "").Rows.size(), 3u);
    EXPECT_EQ(session_.GetRecCount(), 3);
    // The limit applies to the queries that follow, and GetRecCount then reports the rows
    // delivered, here two.
    session_.SetTopRow(2);
    const SqlRows rows = session_.QueryHead("ACTTE.TE003 = '2' OR TE001 = 'BS01'", "TE001 DESC");
    ASSERT_EQ(rows.Rows.size(), 2u);
    // The sort is descending, so IS01 comes before DP01 and BS01. Columns are found by name,
    // because the select list takes all columns of the table.
    EXPECT_EQ(ValueText(rows.Rows[0][*rows.ColumnIndex("TE001")]), "IS01");
    EXPECT_EQ(session_.GetRecCount(), 2);
    session_.SetTopRow(0);
    EXPECT_EQ(session_.QueryHead("TE001 = 'NONE'", "").Rows.size(), 0u);
    // The count belongs to the latest query, so an empty result sets it back to 0.
    EXPECT_EQ(session_.GetRecCount(), 0);
    // Refused as a condition, with its own exception type, which tells it apart from SQL that the
    // database rejects.
    EXPECT_THROW(session_.QueryHead("TE001 IN (SELECT MA001 FROM QMCMA)", ""), EQueryRefused);
    session_.SetIsSeq(false);
    EXPECT_FALSE(session_.IsSeq());
}

TEST_F(ServerSession, GetBaseLimitedRecsCountsTheRowsUnderTheParentWithPaddedKeys) {
    LogIn();
    const BaseLimitedAnswer lines = session_.GetBaseLimitedRecs("D11_", "ACTTF.TF001='DP01'", 7);
    EXPECT_EQ(lines.Count, 7);
    ASSERT_EQ(lines.KeyTexts.size(), 7u);
    // Report number of size 6 and line number of size 4, joined by "-".
    EXPECT_EQ(lines.KeyTexts[0], "DP01  -0010");
    EXPECT_EQ(lines.KeyTexts[6], "DP01  -0070");
    // The prefix is accepted with or without its underscore, and a parent without rows gives a
    // count of 0 and no error.
    EXPECT_EQ(session_.GetBaseLimitedRecs("D11", "ACTTF.TF001='NONE'", 0).Count, 0);
    EXPECT_THROW(session_.GetBaseLimitedRecs("H11_", "", 0), ESessionError);
    // The parentheses in this text balance only when it is itself put in parentheses, where it
    // would read as two conditions joined by OR. A condition has to be complete on its own.
    EXPECT_THROW(session_.GetBaseLimitedRecs("D11_", "1=1) OR (1=1", 0), EQueryRefused);
}

TEST_F(ServerSession, SavedSchemesBelongToTheirUserAndProgram) {
    LogIn();
    const SchemeToSave scheme{"资产类",
                              "ADMIN",
                              "20240301",
                              "KOVI27",
                              "100\x07"
                              "row\x08",
                              0,
                              false};
    EXPECT_EQ(session_.InsertConTable(scheme), "");
    EXPECT_EQ(session_.InsertConTable(scheme), "查询方案已存在");
    // Only the replace flag allows an existing name to be written again. The content and the page
    // differ from the first save so that the check further down can tell the two apart.
    SchemeToSave replaced = scheme;
    replaced.Replace = true;
    replaced.Content = "new";
    replaced.Page = 1;
    EXPECT_EQ(session_.InsertConTable(replaced), "");

    struct Refusal {
        SchemeToSave Scheme;
        const char* Expected;
    };
    // Each entry differs from an acceptable scheme in one field, so the message shows which rule
    // refused it. The long name has eleven characters of two bytes each, 22 bytes against a limit
    // of 20.
    const Refusal refusals[] = {
        {{"x", "CLERK", "20240301", "KOVI27", "", 0, false}, "只能维护本人的查询方案"},
        {{"x", "ADMIN", "20240301", "KOVI99", "", 0, false}, "只能维护本程序的查询方案"},
        {{"  ", "ADMIN", "20240301", "KOVI27", "", 0, false}, "查询方案名不可空白"},
        // Twenty bytes in the database code page: ten Chinese characters.
        {{"一二三四五六七八九十一", "ADMIN", "20240301", "KOVI27", "", 0, false},
         "查询方案名不可超过20个字节"},
        {{"x", "ADMIN", "2024-3-1", "KOVI27", "", 0, false}, "查询方案的日期格式错误"},
        {{"x", "ADMIN", "20240301", "KOVI27", "", 3, false}, "查询方案的页次错误"},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(session_.InsertConTable(r.Scheme), r.Expected) << r.Scheme.Name;
    // The accepted side of two limits: ten characters make exactly 20 bytes, and page 2 passes
    // where 3 was refused.
    EXPECT_EQ(session_.InsertConTable(
                  {"一二三四五六七八九十", "ADMIN", "20240302", "KOVI27", "", 2, false}),
              "");

    // LoadTable only chooses the user and program; the rows come from SavedSchemes, which reads
    // them anew at each call. That is why the deletion below shows without loading again.
    session_.LoadTable("ADMIN", "KOVI27");
    SqlRows rows = session_.SavedSchemes();
    // Two rows after three successful inserts: the replacement overwrote its row, and the refused
    // schemes left nothing behind.
    ASSERT_EQ(rows.Rows.size(), 2u);
    const SqlRow& saved = rows.Rows[1];
    EXPECT_EQ(ValueText(saved[*rows.ColumnIndex("NCONDITION")]), "资产类");
    EXPECT_EQ(ValueText(saved[*rows.ColumnIndex("VCONDITION")]), "new");
    EXPECT_EQ(ValueInt(saved[*rows.ColumnIndex("ActivePage")]), 1);
    EXPECT_EQ(ValueText(saved[*rows.ColumnIndex("CREATE_DATE")]), "20240301");

    const SchemeKey key{"资产类", "ADMIN", "KOVI27"};
    const SchemeKey renamed{"资产", "ADMIN", "KOVI27"};
    // The new name is taken by the other scheme, so renaming must not overwrite it.
    EXPECT_EQ(session_.ChangeConName(key, {"一二三四五六七八九十", "ADMIN", "KOVI27"}),
              "查询方案已存在");
    // The new key is checked for its owner as well, so a scheme cannot be handed to another user
    // by renaming it.
    EXPECT_EQ(session_.ChangeConName(key, {"资产", "CLERK", "KOVI27"}), "只能维护本人的查询方案");
    EXPECT_EQ(session_.ChangeConName({"无此方案", "ADMIN", "KOVI27"}, {"新", "ADMIN", "KOVI27"}),
              "查询方案不存在");
    EXPECT_EQ(session_.ChangeConName(key, renamed), "");
    // Renaming a scheme to its own name succeeds; it does not count as a clash with itself.
    EXPECT_EQ(session_.ChangeConName(renamed, renamed), "");
    EXPECT_EQ(session_.DeleteConTable(key), "查询方案不存在");
    EXPECT_EQ(session_.DeleteConTable({"资产", "CLERK", "KOVI27"}), "只能维护本人的查询方案");
    EXPECT_EQ(session_.DeleteConTable(renamed), "");
    EXPECT_EQ(session_.SavedSchemes().Rows.size(), 1u);
    // Asking for another user's schemes is refused and leaves none chosen.
    EXPECT_THROW(session_.LoadTable("CLERK", "KOVI27"), ESessionError);
    EXPECT_TRUE(session_.SavedSchemes().Rows.empty());

    // Another user sees none of them.
    LogIn("CLERK");
    // This succeeds where the same call failed for ADMIN, since CLERK now asks for their own
    // schemes. The one ADMIN still has must not appear.
    session_.LoadTable("CLERK", "KOVI27");
    EXPECT_TRUE(session_.SavedSchemes().Rows.empty());
}

TEST_F(ServerSession, ConditionsMayNameTablesWithTheCompanyDatabase) {
    LogIn();
    // The company's database name with its two dots and the $$ mark are removed in front of table
    // names, but the quoted 'DEMO..X' is data and stays as it is.
    EXPECT_EQ(session_.PlainCondition("DEMO..ACTTE.TE003 = '1' AND $$ACTTE.TE001 <> 'DEMO..X'"),
              "ACTTE.TE003 = '1' AND ACTTE.TE001 <> 'DEMO..X'");
    // The database name is matched without regard to case, and it is removed from the sort order
    // as well as from the condition.
    EXPECT_EQ(session_.QueryHead("(demo..ACTTE.TE003 = '2')", "DEMO..ACTTE.TE001").Rows.size(), 2u);
    // Only the company's own database: another name stays and fails as SQL.
    EXPECT_THROW(session_.QueryHead("OTHER..ACTTE.TE003 = '2'", ""), platform::EDatabaseError);
}
