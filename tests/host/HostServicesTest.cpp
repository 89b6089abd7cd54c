// The host's manager object and services over a seeded company database.
#include "HostFixture.h"
#include "platform/core/DateTime.h"

#include <gmock/gmock.h>

namespace kovi::host {
namespace {

using platform::EOleError;
using platform::OleObject;
using platform::VarArrayOf;
using platform::VarToStr;
using ::testing::HasSubstr;
using testing::HostFixture;

TEST_F(HostFixture, TheManagerAnswersItsVersionProductAndServices) {
    // These calls need no company or user: the manager answers them itself.
    EXPECT_EQ(manager_.Call("DependencyVersion").AsInteger(), 8000);
    EXPECT_EQ(manager_.Call("ProductID").AsInteger(), HostProductCode);
    for (const char* service : {"Com_Validator", "Com_F2Window", "Com_Counter"})
        EXPECT_TRUE(platform::IsOleObject(manager_.Call(service))) << service;
    EXPECT_EQ(VarToStr(manager_.Call("GetMessage", {"E", "000038"})), "请从主菜单启动这个作业!");
    // The type letter matches in either case, and the %s marks come back unfilled for the caller
    // to replace. An unknown number, as in the next check, gives an empty text instead of an
    // exception.
    EXPECT_EQ(VarToStr(manager_.Call("GetMessage", {"e", "100082"})), "[%s]不可小于[%s]!");
    EXPECT_EQ(VarToStr(manager_.Call("GetMessage", {"E", "999999"})), "");
}

TEST_F(HostFixture, ExecWorkPrintsPostsTheMessageCentreLinkAndRefusesOtherPrograms) {
    // The arguments sit in a named vector because Call can write results back into it. The first
    // item names the user, the company and the program to run.
    std::vector<Variant> print{VarArrayOf({"ADMIN", "DEMO", "KOVI27"}), Variant(),
                               VarArrayOf({6, 0, "BS01"}), Variant(0), Variant()};
    EXPECT_EQ(manager_.Call("ExecWork", print).AsInteger(), 0);
    // The link text lies two arrays deep: item 1 of the second argument, then item 2 of that.
    std::vector<Variant> link{VarArrayOf({"ADMIN", "DEMO", "RBUN44"}),
                              VarArrayOf({"0", VarArrayOf({"", "", "<A href=x>KOVI27</A>"})}),
                              VarArrayOf({0, 4, Variant()}), Variant(2), Variant()};
    EXPECT_EQ(manager_.Call("ExecWork", link).AsInteger(), 0);
    // ElementsAre wants exactly one entry, so this also shows that the print call before it sent
    // nothing to the shell.
    EXPECT_THAT(shell_, ::testing::ElementsAre("<A href=x>KOVI27</A>"));
    // ACTI02 is a program the host does not run. The refusal is the number -1, not an exception,
    // and it must reach both the return value and the last argument.
    std::vector<Variant> start{VarArrayOf({"ADMIN", "DEMO", "ACTI02", 0}), Variant(),
                               VarArrayOf({0, 4, Variant()}), Variant(2), Variant()};
    EXPECT_EQ(manager_.Call("ExecWork", start).AsInteger(), -1);
    EXPECT_EQ(start[4], Variant(-1)) << "the result goes back by reference";
}

TEST_F(HostFixture, CheckValueFindsTheProgramEntryAndAnswersFalseForUnknownCodes) {
    const OleObject validator = Service("Com_Validator");
    validator.Set("ProductID", 3);
    validator.Set("BaseLimited", "N");
    // The arguments are table, check number, database, key values and a last slot for the answer.
    // The slot starts empty and is filled only when the key is found.
    std::vector<Variant> entry{"ADMMB", "06", "DEMO", VarArrayOf({"KOVI27", "DEMO"}), Variant()};
    ASSERT_TRUE(validator.Call("CheckValue", entry).AsBoolean());
    EXPECT_EQ(entry[4][0], Variant("财务报表格式"));
    EXPECT_EQ(platform::VarArrayHighBound(entry[4], 1), 9) << "items 0 to 9 of the program entry";

    // Callers of a uniqueness check pass a trailing empty value.
    std::vector<Variant> missing{"ACTTE", "01", "DEMO", VarArrayOf({"ZZ99", ""}), Variant()};
    // A code that does not exist is an ordinary answer: false, with the slot left empty.
    EXPECT_FALSE(validator.Call("CheckValue", missing).AsBoolean());
    EXPECT_TRUE(missing[4].IsEmpty());

    // An unknown check number or a database that is not the company's is a mistake in the call, so
    // it raises an error. A plain false would be taken for a missing code.
    std::vector<Variant> unknownCheck{"ACTTE", "77", "DEMO", VarArrayOf({"BS01"}), Variant()};
    EXPECT_THROW(validator.Call("CheckValue", unknownCheck), EOleError);
    std::vector<Variant> otherDatabase{"ACTTE", "01", "OTHER", VarArrayOf({"BS01"}), Variant()};
    EXPECT_THROW(validator.Call("CheckValue", otherDatabase), EOleError);
}

TEST_F(HostFixture, QueryDataGivesEveryRowAndQueryMaxSeqTheNextNumber) {
    const OleObject validator = Service("Com_Validator");
    std::vector<Variant> rows{"ACTTE", "01", "DEMO", VarArrayOf({"BS01"}), Variant()};
    ASSERT_TRUE(validator.Call("QueryData", rows).AsBoolean());
    // The answer here is indexed by row and then by column, while CheckValue gives the fields of
    // one row directly.
    EXPECT_EQ(rows[4][0][0], Variant("BS01"));

    // The seeded report codes, such as BS01, hold letters and do not count, so numbering starts at
    // 000001. Once 000041 is inserted the next number is 000042, still six digits wide.
    std::vector<Variant> next{"ACTTE",  "TE001", VarArrayOf({""}), "20261218",
                              "KOVI27", "DEMO",  Variant()};
    ASSERT_TRUE(validator.Call("QueryMaxSeq", next).AsBoolean());
    EXPECT_EQ(next[6], Variant("000001")) << "letters are no part of the numbering";
    // An empty answer means the insert was committed. Stopping here on an error keeps a failed
    // insert from looking like a numbering fault.
    ASSERT_EQ(
        VarToStr(Counter("TransactionSQL",
                         VarArrayOf({"INSERT INTO ACTTE (TE001, TE002) VALUES ('000041', 'x')"}))),
        "");
    // The same vector is used again, so slot 6 still holds 000001 and must be overwritten.
    validator.Call("QueryMaxSeq", next);
    EXPECT_EQ(next[6], Variant("000042"));

    // Table and field names cannot be bound as SQL parameters and end up in the statement text.
    // Anything that is not a plain name therefore has to be refused, here a second statement in
    // the table name and below a quote in the field name.
    std::vector<Variant> hostile{
        "ACTTE; DROP TABLE ACTTE", "TE001", VarArrayOf({""}), "", "KOVI27", "DEMO", Variant()};
    EXPECT_THROW(validator.Call("QueryMaxSeq", hostile), EOleError);
    std::vector<Variant> badField{"ACTTE",  "TE001\"--", VarArrayOf({""}), "",
                                  "KOVI27", "DEMO",      Variant()};
    EXPECT_THROW(validator.Call("QueryMaxSeq", badField), EOleError);
}

TEST_F(HostFixture, GetSysInfoGivesNamesInRowZeroAndValuesInRowOne) {
    const Variant info = Service("Com_Counter").Call("GetSysInfo", {"DEMO"});
    ASSERT_EQ(info.DimCount(), 2);
    EXPECT_EQ(platform::VarArrayLowBound(info, 1), 0);
    EXPECT_EQ(platform::VarArrayHighBound(info, 1), 1);
    std::map<String, String> parameters;
    // Collecting the columns in a map frees the checks from column order. The high bound is
    // inclusive, hence the <=, and a missing parameter would read as an empty text and fail its
    // check.
    for (int column = 0; column <= platform::VarArrayHighBound(info, 2); ++column)
        parameters[VarToStr(info.Element({0, column}))] = VarToStr(info.Element({1, column}));
    EXPECT_EQ(parameters["SYS001"], "1");
    EXPECT_EQ(parameters["SYS002"], "/");
    // An unknown company gives an empty variant, not a table without columns.
    EXPECT_TRUE(Service("Com_Counter").Call("GetSysInfo", {"NOBODY"}).IsEmpty());
}

TEST_F(HostFixture, SimpleSQLReadsAndRefusesEveryWrite) {
    const Variant rows =
        Counter("SimpleSQL", VarArrayOf({"SELECT MB002,MB011 FROM ADMMB WHERE MB001='KOVI27'",
                                         "MB002,MB011", "DEMO", "N"}));
    // The high bound is the last index, so 0 means one row.
    ASSERT_EQ(platform::VarArrayHighBound(rows, 1), 0);
    EXPECT_EQ(rows[0][0], Variant("财务报表格式"));
    EXPECT_EQ(rows[0][1], Variant("Financial report formats"));
    // A query that finds nothing gives an array whose high bound is below 0, so callers can loop
    // over it without a special case. This call also spells the operation differently and leaves
    // out the column list and the database.
    EXPECT_TRUE(platform::VarArrayHighBound(
                    Counter("SimpleSql", VarArrayOf({"SELECT MA001 FROM ACTMA WHERE 1=0"})), 1) <
                0);

    // The count is taken first because an exception alone would not prove that the rows survived.
    const platform::Int64 accounts = Count("ACTMA");
    for (const char* sql :
         {"DELETE FROM ACTMA", "UPDATE ACTMA SET MA002 = 'x'", "SELECT 1; DELETE FROM ACTMA",
          "DROP TABLE ACTMA", "ATTACH DATABASE '/tmp/x.db' AS x", "PRAGMA writable_schema = 1"}) {
        EXPECT_THROW(Counter("SimpleSQL", VarArrayOf({sql})), platform::Exception) << sql;
    }
    EXPECT_EQ(Count("ACTMA"), accounts);
}

TEST_F(HostFixture, UserDefinedFieldRulesAreReadAndHaveNoServerValue) {
    // The $$ before a table name is not SQL, so the service has to resolve it before the statement
    // runs. The seeded database has no matching rule, and the result is an array without rows, not
    // an error.
    const Variant rules = Counter(
        "SimpleSql",
        VarArrayOf({" SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON "
                    "TK001 = TL001 AND TL010 = 'Y'  WHERE  1=1  AND TK003 = 'Y' AND TL005 = "
                    "'Z01' AND TL003 = 'KOVI27' ORDER BY TL011 ",
                    "TL006,TL013,TL012", "DEMO", "N"}));
    EXPECT_LT(platform::VarArrayHighBound(rules, 1), 0);
    const Variant value =
        Counter("QueryUDFData", VarArrayOf({"D1", "", "DEMO", "N", VarArrayOf({"A"})}));
    EXPECT_LT(platform::VarArrayHighBound(value, 1), 0);
}

TEST_F(HostFixture, TransactionSQLAppliesAllStatementsOrNone) {
    const platform::Int64 heads = Count("ACTTE");
    // Both inserts use the key T1, so the second fails on the row the first has just added. The
    // error comes back as text, and the count must return to its starting value.
    const Variant failing = Counter(
        "TransactionSQL", VarArrayOf({"INSERT INTO ACTTE (TE001, TE002) VALUES ('T1', 'one')",
                                      "INSERT INTO ACTTE (TE001, TE002) VALUES ('T1', 'again')"}));
    EXPECT_FALSE(VarToStr(failing).empty()) << "the key conflict is reported";
    EXPECT_EQ(Count("ACTTE"), heads) << "the first insert was rolled back";

    // The same insert now succeeds, which it could not if T1 had been left behind. The update
    // relies on the statements running in order, since it changes the row inserted just before it.
    EXPECT_EQ(VarToStr(Counter("TransactionSQL",
                               VarArrayOf({"INSERT INTO ACTTE (TE001, TE002) VALUES ('T1', 'one')",
                                           "UPDATE ACTTE SET TE002 = 'two' WHERE TE001 = 'T1'"}))),
              "");
    EXPECT_EQ(Count("ACTTE"), heads + 1);

    // A COMMIT inside the batch would end the transaction around it, and the earlier statements
    // could no longer be undone. Refusals come back as text here, where SimpleSQL raises an
    // exception.
    for (const char* sql : {"DROP TABLE ACTTE", "DELETE FROM ACTTE; DROP TABLE ACTTE",
                            "PRAGMA foreign_keys = OFF", "COMMIT"}) {
        EXPECT_FALSE(VarToStr(Counter("TransactionSQL", VarArrayOf({sql}))).empty()) << sql;
    }
    EXPECT_EQ(Count("ACTTE"), heads + 1);
}

// Every write of a row advances its FLAG, which the providers check a save against: a change
// text advances it for the rows it changes, unless the text sets FLAG itself.
TEST_F(HostFixture, TransactionSQLAdvancesTheFlagOfTheRowsItChanges) {
    const auto flag = [this](const char* report) {
        return appserver::ValueText(services_->Database().Connection().QueryValue(
            "SELECT FLAG FROM ACTTE WHERE TE001 = ?1", {String(report)}));
    };
    // The starting values are written through a separate connection, so they do not pass through
    // TransactionSQL and its advancing of FLAG. BS01 starts at 999 and every other row at 4.
    appserver::Database(databaseFile_)
        .Execute("UPDATE ACTTE SET FLAG = CASE TE001 WHEN 'BS01' THEN 999 ELSE 4 END");
    // BS01 goes from 999 to 1000, which wraps to 0. IS01 is changed by the first and third texts
    // and goes from 4 to 5 to 6. DP01 would have become 5, but its text sets 7.
    ASSERT_EQ(VarToStr(Counter(
                  "TransactionSQL",
                  VarArrayOf({"UPDATE ACTTE SET TE004 = 'x' WHERE TE001 IN ('BS01', 'IS01')",
                              "UPDATE ACTTE SET TE004 = 'y', FLAG = 7 WHERE TE001 = 'DP01'",
                              "UPDATE ACTTE SET TE004 = 'z' WHERE TE001 = 'IS01'",
                              "INSERT INTO ACTTE (TE001, TE002, FLAG) VALUES ('T1', 'new', 3)"}))),
              "");
    EXPECT_EQ(flag("BS01"), "0") << "FLAG counts modulo 1000";
    EXPECT_EQ(flag("IS01"), "6") << "once per text that changes the row";
    EXPECT_EQ(flag("DP01"), "7") << "a text that sets FLAG keeps its value";
    EXPECT_EQ(flag("T1"), "3") << "a new row keeps its own";
}

TEST_F(HostFixture, TransactionSQLChangesOnlyTheTablesTheModuleWrites) {
    // The program's tables, its attachments and its sign-off records may change; a head's
    // lines follow it.
    ASSERT_GT(Count("ACTTF"), 0);
    for (const char* sql :
         {"INSERT INTO ATTACH (Parent, CompanyID, KeyValues, SeqNo) VALUES ('KOVI27', 'DEMO', "
          "'BS01', 1)",
          "DELETE FROM ATTACH WHERE Parent = 'KOVI27' AND CompanyID = 'DEMO'",
          "INSERT INTO XQJOBQUE (XQ001, XQ002, XQ003) VALUES ('DEMO', 'KOVI27', 'BS01')",
          "UPDATE $$XQSME SET ME007 = '' WHERE ME001 = 'KOVI27'",
          "DELETE FROM ACTTE WHERE TE001 IN (SELECT TF001 FROM ACTTF)"}) {
        EXPECT_EQ(VarToStr(Counter("TransactionSQL", VarArrayOf({sql}))), "") << sql;
    }
    // No statement above deletes from ACTTF itself. The subquery picks every head that has lines,
    // and deleting those heads takes the lines with them. It also shows that a statement may read
    // a second table while it changes an allowed one.
    EXPECT_EQ(Count("ACTTF"), 0);

    // Users, rights, programs and settings stay as they are, even behind an allowed statement
    // of the same batch; the refusal names the table.
    const platform::Int64 users = Count("QMCMA"), rights = Count("ADMMG");
    // Each refused statement comes with a fragment its answer must contain. The zeroblob row
    // writes to an allowed table, but its function would build a value of a thousand million
    // bytes, so the function itself is refused. SELECT is turned away because this operation is
    // for changes.
    const struct {
        const char* sql;
        const char* named;
    } refused[] = {
        {"UPDATE ADMMG SET MG004 = 'KOVI27,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY'", "ADMMG"},
        {"INSERT INTO QMCMA (MA001, MA002, MA003) VALUES ('EVE', 'Eve', 'G01')", "QMCMA"},
        {"DELETE FROM ADMMC", "ADMMC"},
        {"INSERT INTO ACTTE (TE001, TE002) SELECT MA001, MA002 FROM QMCMA; DELETE FROM QMCMA",
         "one statement"},
        {"INSERT INTO ATTACH (Parent, CompanyID, KeyValues, SeqNo) VALUES "
         "(zeroblob(1000000000), 'DEMO', 'x', 1)",
         "zeroblob"},
        {"SELECT 1", "changes no rows"},
    };
    for (const auto& c : refused) {
        // The allowed insert comes first, so each refusal has something to undo.
        const String answer = VarToStr(Counter(
            "TransactionSQL",
            VarArrayOf({"INSERT INTO XQJOBQUE (XQ001, XQ002, XQ003) VALUES ('DEMO', 'KOVI27', 'X')",
                        c.sql})));
        EXPECT_NE(answer.find(c.named), String::npos) << c.sql << ": " << answer;
    }
    EXPECT_EQ(Count("QMCMA"), users);
    EXPECT_EQ(Count("ADMMG"), rights);
    // ADMMC was not counted beforehand. It is enough that rows remain, since the refused text
    // would have deleted them all.
    EXPECT_GT(Count("ADMMC"), 0);
    // The one remaining job is the BS01 row from the accepted statements above. A job with the key
    // X would mean a refused batch had left its first insert behind.
    EXPECT_EQ(Count("XQJOBQUE"), 1) << "the allowed statement of a refused batch was undone";
}

TEST_F(HostFixture, CounterOperationsNeedTheCompanysDatabase) {
    // The last argument pairs DEMO with a database that is not its own. The pair alone makes the
    // call fail, as the statement is a plain read.
    std::vector<Variant> args{"SimpleSQL", VarArrayOf({"SELECT 1"}), VarArrayOf({"DEMO", "OTHER"})};
    EXPECT_THROW(Service("Com_Counter").Call("GETCOUNTER", args), EOleError);
    EXPECT_THROW(Counter("NoSuchOperation", VarArrayOf({})), EOleError);
}

TEST_F(HostFixture, UserSettingsOfOneProgramWinOverThoseOfEveryProgram) {
    // Twenty asterisks in place of a program name store a setting for every program.
    const String every(20, '*');
    EXPECT_TRUE(
        Counter("GetUserDefine", VarArrayOf({"DEMO", "ADMIN", "KOVI27", "InputSettings002"}))
            .IsEmpty());
    // A setting can be written as a path and a value. It is stored for every program and then read
    // back for KOVI27, which shows the fallback when a program has no setting of its own.
    EXPECT_EQ(
        VarToStr(Counter("SetUserDefine", VarArrayOf({"DEMO", "ADMIN", every,
                                                      "InputSettings002/IsKeepOnAdd", "True"}))),
        "");
    EXPECT_THAT(VarToStr(Counter("GetUserDefine",
                                 VarArrayOf({"DEMO", "ADMIN", "KOVI27", "InputSettings002"}))),
                HasSubstr("<IsKeepOnAdd>True</IsKeepOnAdd>"));

    // The path "." takes a whole XML fragment instead of one value. The True stored for every
    // program is still there, so reading False proves that the program's own setting wins.
    EXPECT_EQ(VarToStr(Counter("SetUserDefine",
                               VarArrayOf({"DEMO", "ADMIN", "KOVI27", ".",
                                           "<InputSettings002><IsKeepOnAdd>False</IsKeepOnAdd>"
                                           "</InputSettings002>"}))),
              "");
    EXPECT_THAT(VarToStr(Counter("GetUserDefine",
                                 VarArrayOf({"DEMO", "ADMIN", "KOVI27", "InputSettings002"}))),
                HasSubstr("<IsKeepOnAdd>False</IsKeepOnAdd>"));

    // Broken XML, and below it a path with characters that belong to no plain element name, are
    // reported as text and not raised.
    EXPECT_FALSE(
        VarToStr(Counter("SetUserDefine", VarArrayOf({"DEMO", "ADMIN", every, ".", "<broken"})))
            .empty());
    EXPECT_FALSE(VarToStr(Counter("SetUserDefine",
                                  VarArrayOf({"DEMO", "ADMIN", every, "a/b[1]|//x", "True"})))
                     .empty());
}

TEST_F(HostFixture, ASignOffJobIsQueuedOnce) {
    const Variant request = VarArrayOf({VarArrayOf({"DEMO", "KOVI27", "BS01", "ADMIN"})});
    // The answer is 0 when the job is added and 1 when the same job is already waiting. Neither is
    // an error, so the count is what shows that no second row was made.
    EXPECT_EQ(Counter("INSERTXQJOB", request), Variant(0));
    EXPECT_EQ(Counter("INSERTXQJOB", request), Variant(1));
    EXPECT_EQ(Count("XQJOBQUE"), 1);
}

TEST_F(HostFixture, TheLookupWindowReturnsTheChosenRows) {
    const OleObject lookup = Service("Com_F2Window");
    const auto request = [](const char* table, const char* text, bool byCode) {
        // The service reads its request by position, so the array has its full 19 items and those
        // not set here stay empty. The text goes in twice, as the only item of the array at 2 and
        // on its own at 4.
        std::vector<Variant> items(19);
        items[0] = table;
        items[1] = "01";
        items[2] = VarArrayOf({text});
        items[4] = text;
        items[5] = "DEMO";
        items[6] = "DEMO";
        items[9] = byCode;
        return VarArrayOf(items);
    };
    // The scripted dialog answers with these row indexes, so 1 picks the second row shown.
    dialogs_->Rows = std::vector<std::size_t>{1};
    const Variant chosen = lookup.Call("F2GetData", {request("CMSME", "", false)});
    ASSERT_EQ(platform::VarArrayHighBound(chosen, 1), 0);
    // The expected code is read from the table the dialog was given, so the test does not depend
    // on the seeded departments.
    EXPECT_EQ(chosen[0][0], Variant(dialogs_->ShownTable.Rows.at(1).at(0)));
    EXPECT_EQ(dialogs_->ShownTable.ColumnTitles.at(1), "部门名称");

    // A code typed in full comes back without a window.
    const String code = dialogs_->ShownTable.Rows.at(0).at(0);
    const Variant typed = lookup.Call("F2GetData", {request("CMSME", code.c_str(), true)});
    EXPECT_EQ(typed[0][0], Variant(code));
    // The count is still 1 from the first call, so the typed code was answered without opening the
    // window.
    EXPECT_EQ(dialogs_->RowPickers, 1);

    // Without rows the dialog acts as cancelled, and the caller gets an empty variant. The typed
    // "1" is no full code, so the window opens with it as the search text.
    dialogs_->Rows.reset();
    EXPECT_TRUE(lookup.Call("F2GetData", {request("ACTMA", "1", false)}).IsEmpty());
    EXPECT_EQ(dialogs_->ShownSearch, "1");
    EXPECT_THROW(lookup.Call("F2GetData", {request("NOPE", "", false)}), EOleError);
}

TEST_F(HostFixture, DatePhraseCharacterAndCalculatorDialogsAnswerThroughTheService) {
    const OleObject lookup = Service("Com_F2Window");
    // The dialog answers with a calendar day, and the first item of the request decides how it is
    // written: eight digits for the common calendar, or the shorter ROC year.
    dialogs_->Day = TCalendarDay{2026, 12, 18};
    EXPECT_EQ(lookup.Call("ShowInputDay", {VarArrayOf({false, "20260101", "DEMO"})}),
              Variant("20261218"));
    EXPECT_EQ(lookup.Call("ShowInputDay", {VarArrayOf({true, "1150101", "DEMO"})}),
              Variant("1151218"))
        << "the ROC year is the year minus 1911";
    dialogs_->Day.reset();
    EXPECT_EQ(lookup.Call("ShowInputDay", {VarArrayOf({false, "2026/01/01", "DEMO"})}),
              Variant("2026/01/01"))
        << "cancelled: the text stays";

    // A text that is no day opens the window on today, however long its digit run.
    const platform::ScopedClock clock(
        std::make_shared<platform::TFixedClock>(platform::EncodeDate(2026, 12, 18)));
    // Each text is tried in both calendars. The first has too many digits for an integer, and
    // 2147483647 is the largest 32-bit one, so adding 1911 to it would overflow. The clock above
    // is fixed, so today is 18 December 2026 on whatever day the test runs.
    for (const bool rocYear : {false, true}) {
        for (const char* text : {"99999999999999990101", "2147483647/01/01", "2026/13/01", "x"}) {
            // Cleared in each round, so a day left from the text before cannot satisfy the checks.
            // The dialog is still set to cancel, which is why the text comes back unchanged.
            dialogs_->ShownDay.reset();
            EXPECT_EQ(lookup.Call("ShowInputDay", {VarArrayOf({rocYear, text, "DEMO"})}),
                      Variant(text))
                << text;
            ASSERT_TRUE(dialogs_->ShownDay.has_value()) << text;
            EXPECT_EQ(dialogs_->ShownDay->Year, 2026) << text;
            EXPECT_EQ(dialogs_->ShownDay->Day, 18) << text;
        }
    }

    std::vector<Variant> phrase{"ADMIN", "DEMO", 0, "old"};
    dialogs_->Phrase = "合计";
    EXPECT_EQ(lookup.Call("GetPhrase2", phrase).AsInteger(), 0);
    // The phrase comes back through the fourth argument, and the return value only tells the
    // outcome: 0 when one was chosen, below 0 when the dialog was cancelled.
    EXPECT_EQ(phrase[3], Variant("合计"));
    dialogs_->Phrase.reset();
    EXPECT_LT(lookup.Call("GetPhrase2", phrase).AsInteger(), 0);

    dialogs_->Character = "℃";
    std::vector<Variant> character{"ADMIN", "DEMO", 2, 0, "0"};
    EXPECT_EQ(lookup.Call("ShowCharaters", character), Variant("℃"));

    dialogs_->Calculated = "42";
    // The 42 comes from the scripted dialog and is not worked out from "6*7". What is tested is
    // that it reaches both the return value and the first argument.
    std::vector<Variant> calculation{"6*7", 0};
    EXPECT_EQ(lookup.Call("GetCalcValue", calculation), Variant("42"));
    EXPECT_EQ(calculation[0], Variant("42"));
}

// ShowTree as the report-format form calls it on F2 in the account column.
TEST_F(HostFixture, TheAccountPickerGivesTheChosenAccountOrKeepsTheText) {
    // The class can be created by name only once it is registered, so this comes before
    // CreateOleObject, and the registration is held until the test ends.
    const auto registration = RegisterAccountTreePicker(services_);
    const auto request = [](const char* company, const char* database, const char* text) {
        return VarArrayOf({"ACTMA", company, database, text,
                           VarArrayOf({"ACTMA", "39", VarArrayOf({""})}), "ADMIN"});
    };
    // An account of another company, whose name would end the statement if it were spliced.
    services_->Database().Connection().Execute(
        "INSERT INTO ACTMA (MA001, MA002, MA004, COMPANY) VALUES ('9901', 'x'' OR ''1', 1, "
        "'OTHER')");
    const OleObject picker(platform::CreateOleObject("CodeWinC.Class1"));
    dialogs_->Account = "100201";
    EXPECT_EQ(picker.Call("ShowTree", {request("DEMO", "DEMO", "1002")}), Variant("100201"));
    EXPECT_EQ(dialogs_->ShownAccountText, "1002");
    // One is taken off for account 9901, which belongs to the company OTHER. The picker must show
    // all the remaining accounts, not only those that match the typed 1002.
    EXPECT_EQ(dialogs_->ShownAccounts.size(), static_cast<std::size_t>(Count("ACTMA") - 1))
        << "the company's accounts only";
    EXPECT_THAT(dialogs_->ShownAccounts, ::testing::Not(::testing::Contains("9901")));

    dialogs_->Account.reset();
    EXPECT_EQ(picker.Call("ShowTree", {request("DEMO", "DEMO", "10")}), Variant("10"))
        << "cancelled: the text as it came";
    // The picker refuses a database that is not the company's and, in the next check, a table
    // other than ACTMA. Both raise an error, because returning the text would look like a
    // cancelled dialog.
    EXPECT_THROW(picker.Call("ShowTree", {request("DEMO", "OTHER", "")}), EOleError);
    EXPECT_THROW(picker.Call("ShowTree", {VarArrayOf({"CMSME", "DEMO", "DEMO", ""})}), EOleError);
}

} // namespace
} // namespace kovi::host
