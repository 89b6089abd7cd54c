/*
 * Checks the database layer on real files: binding values and reading them back, opening, schema
 * creation, transactions, and the services built on them. The plain Storage tests work in a
 * temporary folder of their own, while those on StorageTransactions open the seeded file of their
 * fixture and rely on its contents, such as 72 rows in ACTTF. Refusals are expected as
 * platform::EDatabaseError, and the transaction tests then read the tables again to prove that
 * nothing was half done.
 */
#include "SeededDatabase.h"
#include "appserver/DataAccess.h"
#include "appserver/Database.h"
#include "appserver/Schema.h"

#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;

namespace {

// The table name is spliced in because SQL parameters stand for values, not for identifiers; pass
// only names fixed in the test.
Int64 Count(Database& db, const String& table) {
    return ValueInt(db.QueryValue("SELECT count(*) FROM " + table));
}

} // namespace

TEST(Storage, ValuesAreBoundNotSpliced) {
    TemporaryFolder folder;
    Database db(folder.File("plain.db"), OpenMode::ReadWriteCreate);
    db.ExecuteScript("CREATE TABLE T (A TEXT, B INTEGER, C REAL, D TEXT)");
    // Spliced into the INSERT, the quote would end the literal and the rest would run as SQL.
    // Bound, it is plain data, so the same text as a parameter finds exactly one row.
    const String hostile = "x'); DROP TABLE T; --";
    db.Execute("INSERT INTO T VALUES (?1, ?2, ?3, ?4)", {hostile, Int64{7}, 2.5, std::monostate{}});
    const SqlRows rows = db.Query("SELECT A, B, C, D FROM T WHERE A = ?1", {hostile});
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(ValueText(rows.Rows[0][0]), hostile);
    EXPECT_EQ(ValueInt(rows.Rows[0][1]), 7);
    EXPECT_EQ(ValueText(rows.Rows[0][2]), "2.5");
    EXPECT_TRUE(IsNull(rows.Rows[0][3]));
    // Column names match without regard to case: "c" finds C, at zero-based index 2.
    EXPECT_EQ(rows.ColumnIndex("c"), 2u);
    // Texts keep their length (an empty one, one with a NUL inside); only texts are seen in place.
    const String withNul("a\0b", 3);
    // B is 1 here and 7 in the first row, so the statement below reads this row alone. String()
    // has to arrive as an empty text and not as NULL.
    db.Execute("INSERT INTO T VALUES (?1, 1, 1.0, ?2)", {withNul, String()});
    Statement statement(db, "SELECT A, D, B FROM T WHERE B = 1");
    ASSERT_TRUE(statement.Step());
    EXPECT_EQ(ValueText(statement.Column(0)), withNul);
    EXPECT_EQ(statement.ColumnTextView(0), std::optional<std::string_view>(withNul));
    EXPECT_EQ(statement.ColumnTextView(1), std::optional<std::string_view>(""));
    EXPECT_FALSE(IsNull(statement.Column(1)));
    // B holds an integer, so there is no stored text to view and the result is nullopt rather than
    // a converted "1".
    EXPECT_EQ(statement.ColumnTextView(2), std::nullopt);
    EXPECT_THROW(db.Execute("INSERT INTO T VALUES (?1, ?2, ?3, ?4)", {Int64{1}}),
                 platform::EDatabaseError);
    EXPECT_THROW(db.Query("SELECT nothing FROM T"), platform::EDatabaseError);
}

TEST(Storage, OpeningAMissingFileWithoutCreateFails) {
    TemporaryFolder folder;
    EXPECT_THROW(Database(folder.File("missing.db"), OpenMode::ReadWrite),
                 platform::EDatabaseError);
    EXPECT_THROW(CompanyDatabase(folder.File("missing.db")), platform::EDatabaseError);
}

TEST(Storage, SchemaIsCreatedOnceAndCheckedOnOpen) {
    TemporaryFolder folder;
    Database db(folder.File("schema.db"), OpenMode::ReadWriteCreate);
    // An empty database fails the check, a fresh schema passes it, and creating it twice is an
    // error, so the order of these four calls matters.
    EXPECT_THROW(CheckSchema(db), platform::EDatabaseError);
    CreateSchema(db);
    CheckSchema(db);
    EXPECT_THROW(CreateSchema(db), platform::EDatabaseError);
    for (const char* table :
         {"ACTTE",  "ACTTF", "ACTMA", "CMSME", "QMCMA",    "QMCMB", "QMCMC", "ADMMB",
          "ADMMC",  "ADMMD", "ADMMF", "ADMMG", "ADMMS",    "ADMMU", "ADMNH", "DOCUS",
          "ATTACH", "ADMMQ", "ADMMR", "XQSMC", "XQJOBQUE", "XQSME"})
        EXPECT_TRUE(db.TableExists(table)) << table;
    // Head and lines carry the audit fields and the user-defined fields.
    const SqlRows columns = db.Query("SELECT name FROM pragma_table_info('ACTTF')");
    std::vector<String> names;
    for (const SqlRow& row : columns.Rows)
        names.push_back(ValueText(row[0]));
    for (const char* name : AuditFieldNames)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const char* name : {"TF001", "TF023", "UDF01", "UDF12", "UDF51", "UDF62"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

class StorageTransactions : public SeededDatabaseTest {};

TEST_F(StorageTransactions, ATransactionThatFailsHalfwayLeavesTheDatabaseUnchanged) {
    Database db(DatabaseFile());
    const Int64 lines = Count(db, "ACTTF");
    try {
        // The scope lies inside the try block so that unwinding destroys it, and so rolls back,
        // before InTransaction is asked below.
        Transaction transaction(db);
        db.Execute("DELETE FROM ACTTF WHERE TF001 = ?1", {String("BS01")});
        // IS01 is already a seeded head, so this insert fails after the delete has taken effect,
        // and Commit is not reached.
        db.Execute("INSERT INTO ACTTE (TE001, TE002) VALUES (?1, ?2)",
                   {String("IS01"), String("duplicate key")});
        transaction.Commit();
        FAIL() << "the duplicate head was accepted";
    } catch (const platform::EDatabaseError&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count(db, "ACTTF"), lines);

    // The same through the host's data-access unit.
    CompanyDatabase company(DatabaseFile());
    // The UPDATE succeeds and the INSERT then hits the existing key 01; the title read next must
    // still be the seeded one, not 改名.
    EXPECT_THROW(company.RunInTransaction({{"UPDATE ACTTE SET TE002 = ?1 WHERE TE001 = ?2",
                                            {String("改名"), String("BS01")}},
                                           {"INSERT INTO CMSME (ME001, ME002) VALUES (?1, ?2)",
                                            {String("01"), String("again")}}}),
                 platform::EDatabaseError);
    EXPECT_EQ(
        ValueText(
            company.Query("SELECT TE002 FROM ACTTE WHERE TE001 = ?1", {String("BS01")}).Rows[0][0]),
        "资产负债表");
    EXPECT_EQ(
        company.RunInTransaction(
            {{"UPDATE ACTTE SET TE004 = ?1 WHERE TE001 = ?2", {String("x"), String("BS01")}},
             {"UPDATE ACTTE SET TE004 = ?1 WHERE TE001 = ?2", {String("y"), String("IS01")}}}),
        2);
}

TEST_F(StorageTransactions, AnUncommittedScopeRollsBack) {
    Database db(DatabaseFile());
    {
        Transaction transaction(db);
        db.Execute("DELETE FROM ACTTF");
        // Transactions do not nest: the second is refused, and the first must stay open to undo
        // the DELETE when its scope ends.
        EXPECT_THROW(Transaction{db}, platform::EDatabaseError);
    }
    EXPECT_EQ(Count(db, "ACTTF"), 72);
    // Deleting a head deletes its lines.
    {
        Transaction transaction(db);
        db.Execute("DELETE FROM ACTTE WHERE TE001 = ?1", {String("DP01")});
        transaction.Commit();
    }
    EXPECT_EQ(ValueInt(db.QueryValue("SELECT count(*) FROM ACTTF WHERE TF001 = 'DP01'")), 0);
}

TEST_F(StorageTransactions, ATextOfSeveralStatementsIsRefusedNotCutShort) {
    Database db(DatabaseFile());
    // The first statement is valid alone, so running it and dropping the rest would remove the
    // lines of DP01; the count of 72 below shows that neither part ran.
    EXPECT_THROW(db.Execute("DELETE FROM ACTTF WHERE TF001 = 'DP01'; DROP TABLE ACTTE"),
                 platform::EDatabaseError);
    EXPECT_THROW(db.Query("SELECT 1; DELETE FROM ACTTF"), platform::EDatabaseError);
    EXPECT_EQ(Count(db, "ACTTF"), 72);
    EXPECT_TRUE(db.TableExists("ACTTE"));
    // A trailing separator is still one statement.
    EXPECT_EQ(db.Execute("UPDATE ACTTE SET TE004 = 'x' WHERE TE001 = 'BS01';  "), 1);
}

TEST_F(StorageTransactions, HostServicesSeeTheCompanyAndResolveTablePrefixes) {
    CompanyDatabase company(DatabaseFile());
    EXPECT_TRUE(company.ServesCompany("DEMO", "DEMO"));
    EXPECT_FALSE(company.ServesCompany("DEMO", "OTHER"));
    EXPECT_FALSE(company.ServesCompany("NONE", "DEMO"));
    // The $$ before a table name is removed, while the one inside a quoted literal is data and
    // stays.
    EXPECT_EQ(ResolveTablePrefixes("SELECT MQ002 FROM $$ADMMQ AS ADMMQ WHERE MQ001 = '$$X'"),
              "SELECT MQ002 FROM ADMMQ AS ADMMQ WHERE MQ001 = '$$X'");
    const SqlRows rows =
        company.Query(ResolveTablePrefixes("SELECT MA002, MA007 FROM $$ACTMA WHERE MA001 = ?1"),
                      {String("6601")});
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(ValueText(rows.Rows[0][0]), "销售费用");
    EXPECT_EQ(ValueText(rows.Rows[0][1]), "Y");
    // Counting rows reads the table too.
    EXPECT_GT(ValueInt(company.Query("SELECT COUNT(*) FROM ACTMA").Rows[0][0]), 0);
}
