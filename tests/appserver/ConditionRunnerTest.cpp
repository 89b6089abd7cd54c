/*
 * Runs client conditions, host queries and program selects against a seeded database, and checks
 * what is accepted, what is refused and with which message. A client query combines a program
 * select with the client's condition and order, and optionally a server condition with bound
 * values and a row limit. Some refusals must come while the statement is prepared, others only
 * while its rows are read, which is why several tests step through the result. Row counts taken
 * afterwards show that refused statements changed nothing.
 */
#include "appserver/ConditionRunner.h"

#include "SeededDatabase.h"
#include "appserver/DataAccess.h"
#include "platform/remote/ServedCall.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;

namespace {

const char* const HeadSelect = "SELECT ACTTE.* FROM ACTTE";
// The select has its own WHERE with an OR, so an added condition is right only if both sides are
// put in parentheses: AND binds tighter than OR. The left join keeps lines that have no matching
// account.
const char* const BodySelect =
    "SELECT ACTTF.*, ACTMA.MA007 AS TF007C FROM ACTTF LEFT JOIN ACTMA ON ACTMA.MA001 = ACTTF.TF007 "
    "WHERE ACTTF.TF003 <> '9' OR ACTTF.TF003 IS NULL";

// Steps to the end of the result, so errors that arise only while rows are produced, such as a
// size or time limit, surface here and not in the preparation.
std::vector<String> FirstColumn(Statement statement) {
    std::vector<String> values;
    while (statement.Step())
        values.push_back(ValueText(statement.Column(0)));
    return values;
}

} // namespace

class ConditionRunner : public SeededDatabaseTest {
protected:
    Database db_{DatabaseFile()};

    // The table name becomes part of the SQL text, as a name cannot be a bound value; pass only
    // literals.
    Int64 Rows(const char* table) {
        return ValueInt(db_.QueryValue(String("SELECT count(*) FROM ") + table));
    }
};

TEST_F(ConditionRunner, RunsAClientConditionAndOrder) {
    EXPECT_EQ(
        FirstColumn(PrepareClientQuery(
            db_, {HeadSelect, "ACTTE.TE003 = '2' AND upper(TE002) LIKE '%表'", "TE001 DESC"})),
        (std::vector<String>{"IS01", "DP01"}));
    // The last value limits the rows: of the three heads BS01, DP01 and IS01 in TE001 order, the
    // first two come back. The empty fourth value and the empty list stand for no server condition
    // and no bound values.
    EXPECT_EQ(FirstColumn(PrepareClientQuery(db_, {HeadSelect, "", "TE001", "", {}, 2})),
              (std::vector<String>{"BS01", "DP01"}));
    // The body select joins the accounts, so its conditions may use them; the base select's own
    // WHERE keeps its meaning next to the client's condition and the server's bound one.
    ClientQuery body{BodySelect,
                     "ACTMA.MA007 = 'Y' OR TF002 = '0010'",
                     "TF001, TF002",
                     "ACTTF.TF001 = ?1",
                     {String("DP01")}};
    // The client's condition holds an OR too; unless it is enclosed, the server's TF001 = 'DP01'
    // would bind to only one side of it, and lines of other heads could be counted.
    EXPECT_EQ(FirstColumn(PrepareClientQuery(db_, body)).size(), 5u);
    // Quotes may hold anything.
    EXPECT_EQ(FirstColumn(PrepareClientQuery(
                  db_, {HeadSelect, "TE002 <> 'a) OR (1=1 -- /*' AND \"TE003\" = '2'", ""})),
              (std::vector<String>{"IS01", "DP01"}));
    // A subquery over the program's own tables is a condition like any other.
    EXPECT_EQ(FirstColumn(PrepareClientQuery(
                  db_, {HeadSelect, "TE001 IN (SELECT TE001 FROM ACTTE WHERE TE003 = '1')", ""})),
              (std::vector<String>{"BS01"}));
}

TEST_F(ConditionRunner, RefusesConditionsThatWriteAttachOrReadOtherTables) {
    struct Case {
        const char* Where;
        const char* OrderBy;
        // A fragment of the refusal message, so that a case passes only when it is refused for the
        // intended reason.
        const char* Expected;
    };
    // Counting parentheses at the end is not enough: "1=1) OR (1=1" has one of each, but its first
    // one takes the depth from 0 to -1, closing the parenthesis put around the condition. "(1=1"
    // instead ends at depth 1.
    const Case cases[] = {
        {"1=1); DELETE FROM ACTTE; (1", "", "closes a parenthesis it did not open"},
        {"1=1); ATTACH DATABASE '/tmp/kovi-attach.db' AS other; SELECT (1", "",
         "closes a parenthesis it did not open"},
        {"1=1 --", "", "may not hold comments"},
        {"1=1 /* the rest */", "", "may not hold comments"},
        {"TE002 = 'open", "", "unclosed quote"},
        {"1=1) OR (1=1", "", "closes a parenthesis it did not open"},
        {"(1=1", "", "leaves a parenthesis open"},
        {"TE001 IN (SELECT MA001 FROM QMCMA)", "", "may not read the table \"QMCMA\""},
        {"EXISTS (SELECT 1 FROM sqlite_schema)", "", "\"sqlite_schema\""},
        {"TE001 = (SELECT MG004 FROM ADMMG LIMIT 1)", "", "may not read the table \"ADMMG\""},
        {"", "(SELECT MA001 FROM QMCMA LIMIT 1)", "may not read the table \"QMCMA\""},
        {"load_extension('/tmp/x.so') IS NULL", "", "function \"load_extension\""},
        {"length(printf('%.*c', 1000000000, 'x')) > 0", "", "function \"printf\""},
        {"TE001 = :who", "", "may not carry parameters"},
        {"TE001 IN (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
         "SELECT i FROM n)",
         "", "not allowed"},
        {"TE001 IN (SELECT value FROM json_each('[\"BS01\"]'))", "", "table-valued functions"},
        {"EXISTS (SELECT 1 FROM pragma_table_info('QMCMA'))", "", "table-valued functions"},
    };
    for (const Case& c : cases) {
        try {
            // The statement is prepared but never stepped, so the refusal has to come before a row
            // is read. An exception of a type other than EQueryRefused escapes the handler and
            // fails the test.
            PrepareClientQuery(db_, {HeadSelect, c.Where, c.OrderBy});
            ADD_FAILURE() << "accepted: " << c.Where << c.OrderBy;
        } catch (const EQueryRefused& e) {
            EXPECT_NE(e.Message.find(c.Expected), String::npos) << e.Message;
        }
    }
    EXPECT_EQ(Rows("ACTTE"), 3);
    EXPECT_FALSE(db_.TableExists("other"));
    // A condition that is merely wrong is a database error, not a refusal; a second statement
    // cannot even be written inside the parentheses.
    EXPECT_THROW(PrepareClientQuery(db_, {HeadSelect, "NOSUCHFIELD = 1", ""}),
                 platform::EDatabaseError);
    EXPECT_THROW(PrepareClientQuery(db_, {HeadSelect, "1=1; DELETE FROM ACTTE", ""}),
                 platform::EDatabaseError);
    // The guard is gone once the statement is prepared: the server's own work goes on.
    db_.Execute("UPDATE ACTTE SET TE004 = ?1 WHERE TE001 = ?2", {String("ok"), String("BS01")});
}

TEST_F(ConditionRunner, HostQueriesReadAnyTableButNeverWrite) {
    CompanyDatabase company(DatabaseFile());
    EXPECT_EQ(
        company.Query("SELECT MA002 FROM QMCMA WHERE MA001 = ?1", {String("CLERK")}).Rows.size(),
        1u);
    const char* refused[] = {
        "DELETE FROM ACTTE",
        "INSERT INTO CMSME (ME001) VALUES ('99')",
        "UPDATE ACTTE SET TE002 = ''",
        "ATTACH DATABASE '/tmp/kovi-attach.db' AS other",
        "PRAGMA writable_schema = 1",
        "SELECT 1; DELETE FROM ACTTE",
        "CREATE TABLE X (A)",
        "BEGIN",
        "WITH gone AS (DELETE FROM ACTTE RETURNING 1) SELECT 1",
        "SELECT name FROM pragma_table_info('QMCMA')",
    };
    for (const char* sql : refused) {
        EXPECT_THROW(company.Query(sql), platform::EDatabaseError) << sql;
    }
    EXPECT_EQ(Rows("ACTTE"), 3);
    // The refused INSERT would have made this 12.
    EXPECT_EQ(Rows("CMSME"), 11);
    EXPECT_FALSE(db_.TableExists("X"));
    // The text names two parameters but only one value is given, and the mismatch is refused, not
    // run with an unbound value.
    EXPECT_THROW(company.Query("SELECT 1 WHERE ?1 = ?2", {String("a")}), EQueryRefused);
}

// The connection keeps the tables a program select reads; a change of the schema, by this
// connection or another one, must make it learn them anew, or a condition could read a table the
// select no longer reads.
TEST_F(ConditionRunner, TheTablesAProgramSelectReadsFollowChangesOfTheSchema) {
    const char* const viewSelect = "SELECT HEADS.* FROM HEADS";
    // Answers true only if the query is prepared and runs to its end, and false only for a
    // refusal; other errors escape and fail the test, so a broken view cannot pass as a refused
    // table.
    const auto accepts = [this, viewSelect](const char* where) {
        try {
            FirstColumn(PrepareClientQuery(db_, {viewSelect, where, ""}));
            return true;
        } catch (const EQueryRefused&) {
            return false;
        }
    };
    const char* const readsHeads = "TE001 IN (SELECT TE001 FROM ACTTE)";
    const char* const readsUnits = "TE001 IN (SELECT ME001 FROM CMSME)";
    Database other(DatabaseFile());
    // The first round changes the view through the querying connection itself, the second through
    // another connection to the same file, which db_ can notice only from the database.
    for (Database* changer : {&db_, &other}) {
        // The second round finds the view left by the first, hence the IF EXISTS.
        changer->ExecuteScript("DROP VIEW IF EXISTS HEADS;"
                               "CREATE VIEW HEADS AS SELECT TE001 FROM ACTTE;");
        EXPECT_TRUE(accepts(readsHeads));
        EXPECT_FALSE(accepts(readsUnits));
        // The alias keeps the column name TE001, so the select and both conditions stay valid and
        // only the table beneath changes. The answers must therefore swap: ACTTE was accepted and
        // is now refused, CMSME the reverse.
        changer->ExecuteScript("DROP VIEW HEADS; CREATE VIEW HEADS AS SELECT ME001 AS TE001 FROM "
                               "CMSME;");
        EXPECT_FALSE(accepts(readsHeads)) << "the view no longer reads ACTTE";
        EXPECT_TRUE(accepts(readsUnits));
    }
}

// A condition has to go into the WHERE clause, which comes before GROUP BY and ORDER BY; a select
// that already ends in one of these is rejected even when the client sends no condition.
TEST_F(ConditionRunner, ProgramSelectsWithClausesThatCannotTakeAConditionAreRejected) {
    EXPECT_THROW(PrepareClientQuery(db_, {"SELECT * FROM ACTTE ORDER BY TE001", "", ""}),
                 platform::EDatabaseError);
    EXPECT_THROW(
        PrepareClientQuery(db_, {"SELECT TE003, count(*) FROM ACTTE GROUP BY TE003", "", ""}),
        platform::EDatabaseError);
}

// A program select prepared only to be described passes the checks of a client query, and
// what it reads is what TablesReadBy finds.
TEST_F(ConditionRunner, ProgramSelectsAreDescribedUnderTheSameChecks) {
    const struct {
        const char* Select;
        const char* Expected; // empty: accepted
    } cases[] = {
        {"SELECT * FROM ACTTE ORDER BY TE001", "may not carry ORDER"},
        {"SELECT TE003, count(*) FROM ACTTE GROUP BY TE003", "may not carry GROUP"},
        {"SELECT * FROM ACTTE; DELETE FROM ACTTE", "more than one statement"},
        {"DELETE FROM ACTTE RETURNING TE001", "not allowed"},
        {"SELECT * FROM ACTTE WHERE TE001 = ?1", "may not carry parameters"},
        {"SELECT load_extension('/tmp/x.so')", "function \"load_extension\""},
        {BodySelect, ""},
    };
    for (const auto& c : cases) {
        try {
            // Only BodySelect should get past this line. The statement is never stepped; its
            // column names are known from the preparation alone, and TF007C is the last one in the
            // select list.
            const Statement shape = PrepareProgramSelect(db_, c.Select);
            EXPECT_STREQ(c.Expected, "") << c.Select;
            EXPECT_EQ(shape.ColumnName(shape.ColumnCount() - 1), "TF007C");
        } catch (const platform::EDatabaseError& e) {
            // Needed beside the next check: an empty text is found at position 0 of any message,
            // so without this line a wrongly refused BodySelect would pass.
            EXPECT_NE(*c.Expected, '\0') << c.Select << ": " << e.Message;
            EXPECT_NE(e.Message.find(c.Expected), String::npos) << e.Message;
        }
    }
    EXPECT_EQ(TablesReadBy(db_, BodySelect), (TableSet{"ACTMA", "ACTTF"}));
    EXPECT_EQ(Rows("ACTTE"), 3);
}

TEST_F(ConditionRunner, ConditionsAreBoundedInSizeTimeAndByTheirCaller) {
    // Each level multiplies the text tenfold: 300 MB after eight.
    String huge = "TE002";
    for (int level = 0; level < 8; ++level)
        huge = "replace(" + huge + ", '表', '表表表表表表表表表表')";
    // 1 << 20 is 1048576 bytes; this figure and the 200 ms both appear in the expected messages,
    // so change them together.
    db_.SetLimits({1 << 20, std::chrono::milliseconds(200)});
    const struct {
        const char* Name;
        String Where;
        bool Abandoned;
        const char* Expected;
    } cases[] = {
        {"huge text", "length(" + huge + ") > 0", false, "beyond the limit of 1048576 bytes"},
        {"slow", SlowCondition(), false, "time limit of 200 ms"},
        {"abandoned", SlowCondition(), true, "its caller has gone"},
    };
    for (const auto& c : cases) {
        // Lifts the time limit, so that the slow condition can be ended only by the check on its
        // caller and not after 200 ms. The limit is not restored, so this case has to stay last.
        if (c.Abandoned)
            db_.SetLimits({1 << 20, std::chrono::milliseconds(0)});
        // Marks the work in this pass as done for a caller; the callback reports whether that
        // caller has gone. It must be alive while the query runs, so it is declared before the try
        // block.
        const platform::ServedCall call([&] { return c.Abandoned; });
        try {
            FirstColumn(PrepareClientQuery(db_, {HeadSelect, c.Where, ""}));
            ADD_FAILURE() << c.Name << " ran to its end";
        } catch (const platform::EDatabaseError& e) {
            EXPECT_NE(e.Message.find(c.Expected), String::npos) << c.Name << ": " << e.Message;
        }
    }
    // The connection serves the next statement as before.
    EXPECT_EQ(FirstColumn(PrepareClientQuery(db_, {HeadSelect, "TE001 = 'BS01'", ""})).size(), 1u);
}
