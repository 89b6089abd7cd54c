/*
 * Checks the seeding of a server database from CSV files, both what it loads and what it refuses.
 * The Seed fixture reads a database that its base class has already seeded, compares row counts
 * with the CSV files and picks out single values. The SeedFiles tests call CreateSeededDatabase
 * themselves, because they need a damaged seed folder, a second creation at the same path or an
 * unknown creator. Each of them works in a TemporaryFolder of its own.
 */
#include "appserver/Seed.h"

#include "SeededDatabase.h"
#include "appserver/CsvReader.h"
#include "appserver/Database.h"
#include "appserver/Schema.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;

class Seed : public SeededDatabaseTest {
protected:
    // Members are built after the base class, whose constructor creates and seeds the file, so
    // this connection finds a finished database.
    Database db_{DatabaseFile()};

    // Callers that check several columns join them in SQL with ||. A NULL in one of them makes the
    // joined value NULL, so a single unfilled column fails the comparison.
    String Text(const String& sql, const std::vector<SqlValue>& values = {}) {
        return ValueText(db_.QueryValue(sql, values));
    }
};

TEST_F(Seed, EveryRowOfTheCsvFilesIsLoaded) {
    const std::pair<const char*, const char*> files[] = {
        {"accounts.csv", "ACTMA"},       {"departments.csv", "CMSME"},
        {"report-formats.csv", "ACTTE"}, {"report-lines.csv", "ACTTF"},
        {"users.csv", "QMCMA"},          {"programs.csv", "ADMMB"},
        {"rights.csv", "ADMMG"},         {"companies.csv", "QMCMB"}};
    for (const auto& [file, table] : files) {
        // The expected count is read from the CSV file itself, so this check still holds when rows
        // are added to the seed.
        const CsvTable csv = ReadCsvFile(DefaultSeedDirectory() + "/" + file);
        EXPECT_EQ(ValueInt(db_.QueryValue(String("SELECT count(*) FROM ") + table)),
                  static_cast<Int64>(csv.Rows.size()))
            << table;
    }
    // Fixed counts catch rows that ReadCsvFile itself would lose, which the loop above could miss.
    // They must be changed together with the CSV files.
    EXPECT_EQ(ValueInt(db_.QueryValue("SELECT count(*) FROM ACTMA")), 59);
    EXPECT_EQ(ValueInt(db_.QueryValue("SELECT count(*) FROM ACTTF")), 72);
}

TEST_F(Seed, RowsKeepTheirValuesAndGetAuditStamps) {
    EXPECT_EQ(
        Text("SELECT MA002 || '/' || MA003 || '/' || MA007 FROM ACTMA WHERE MA001 = '660101'"),
        "广告费/广告费/Y");
    EXPECT_EQ(Text("SELECT MA005 FROM ACTMA WHERE MA001 = '100201'"), "1002");
    EXPECT_EQ(Text("SELECT ME002 FROM CMSME WHERE ME001 = '0301'"), "华东销售组");
    EXPECT_EQ(Text("SELECT TE004 FROM ACTTE WHERE TE001 = 'BS01'"),
              "月末资产负债表，左栏资产，右栏负债及所有者权益");
    EXPECT_EQ(Text("SELECT TF007 || ',' || TF021 || ',' || TF022 || ',' || TF010 FROM ACTTF "
                   "WHERE TF001 = 'DP01' AND TF002 = '0050'"),
              "660202,0301,0301,3");
    // The creator and the date are the ones the fixture passes in SeedOptions.
    EXPECT_EQ(Text("SELECT COMPANY || ',' || CREATOR || ',' || USR_GROUP || ',' || CREATE_DATE "
                   "FROM ACTTF WHERE TF001 = 'BS01' AND TF002 = '0010'"),
              String("DEMO,ADMIN,G01,") + SeedDate);
    EXPECT_EQ(ValueInt(db_.QueryValue("SELECT FLAG FROM ACTTE WHERE TE001 = 'IS01'")), 1);
    EXPECT_EQ(Text("SELECT MC003 FROM ADMMC WHERE MC001 = 'KOVI27' AND MC002 = 'D11_KEY'"),
              "TF001,TF002");
}

TEST(SeedFiles, ABadRowNamesItsFileAndLeavesTheDatabaseEmpty) {
    struct Case {
        const char* File;
        const char* AppendedLine;
        const char* Expected;
    };
    const Case cases[] = {
        {"departments.csv", "01,重复的部门\n", "departments.csv, line 13: "},
        {"accounts.csv", "9999,坏科目,坏科目,1,,X,N\n", "accounts.csv, line 61: "},
        {"accounts.csv", "9999,坏科目,坏科目\n", "accounts.csv, line 61: the row has 3 fields"},
        // A line of a report that does not exist is found when the seed is checked at the end.
        {"report-lines.csv", "ZZ99,0010,1,N,L,0,,,,,0,0,0,0,0,0,0,0,0,0,0,,\n",
         "refer to rows that do not exist"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const String seed = folder.File("seed");
        std::filesystem::copy(DefaultSeedDirectory(), seed);
        // The temporary stream is closed at the end of this statement, so the appended line is on
        // disk before the seed is read.
        std::ofstream(seed + "/" + c.File, std::ios::app) << c.AppendedLine;
        const String file = folder.File("bad.db");
        try {
            CreateSeededDatabase(file, SeedOptions{seed, "ADMIN", SeedDate});
            ADD_FAILURE() << "accepted: " << c.AppendedLine;
        } catch (const ECsvError& e) {
            EXPECT_NE(e.Message.find(c.Expected), String::npos) << e.Message;
        }
        // Nothing half-made stays behind: neither the file nor the one it was built in.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.File;
        // The copied seed folder is still here, so the check goes by name prefix instead of
        // expecting an empty folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
            EXPECT_FALSE(entry.path().filename().string().starts_with("bad.db")) << entry.path();
    }
}

TEST(SeedFiles, ADatabaseIsMadeOnceAndTakesItsNameWhenSeeded) {
    TemporaryFolder folder;
    const String file = folder.File("demo.db");
    CreateSeededDatabase(file, SeedOptions{DefaultSeedDirectory(), "ADMIN", SeedDate});
    Database db(file);
    EXPECT_EQ(ValueText(db.QueryValue("SELECT MS003 FROM ADMMS WHERE MS002 = 'QMC002'")),
              "演示公司");
    // A second creation leaves the first database as it is.
    db.Execute("UPDATE QMCMB SET MB002 = 'kept'");
    // The seed and the creator are valid as before, so only the existing file can cause this
    // refusal.
    EXPECT_THROW(CreateSeededDatabase(file, SeedOptions{DefaultSeedDirectory(), "ADMIN", SeedDate}),
                 platform::EDatabaseError);
    EXPECT_EQ(ValueText(db.QueryValue("SELECT MB002 FROM QMCMB")), "kept");
}

TEST(SeedFiles, ACreatorWhoIsNoUserIsRefused) {
    TemporaryFolder folder;
    EXPECT_THROW(CreateSeededDatabase(folder.File("x.db"),
                                      SeedOptions{DefaultSeedDirectory(), "NOBODY", SeedDate}),
                 ECsvError);
}
