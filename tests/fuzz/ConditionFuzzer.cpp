// WHERE and ORDER BY texts from clients. Whatever the texts say, the query reads only the
// program's own tables and leaves the database exactly as it was: a text is run or refused
// with EDatabaseError, and nothing is written.
#include "FuzzSupport.h"
#include "appserver/ConditionRunner.h"

#include <chrono>
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

using namespace kovi::appserver;
using kovi::fuzz::Check;

namespace {

constexpr const char* SecretMarker = "SECRET-ROW";

Database& SharedDatabase() {
    static Database db(":memory:", OpenMode::ReadWriteCreate);
    static const bool seeded = [] {
        // Statements stop after a second, well within the fuzzer's time-out.
        db.SetLimits({StatementLimits{}.MaxValueBytes, std::chrono::seconds(1)});
        db.ExecuteScript(R"(
            CREATE TABLE ACTTE (TE001 VARCHAR(6) PRIMARY KEY, TE002 VARCHAR(20), TE003 CHAR(1));
            CREATE TABLE ACTTF (TF001 VARCHAR(6), TF002 VARCHAR(4), TF003 CHAR(1), TF007 TEXT,
                                PRIMARY KEY (TF001, TF002));
            CREATE TABLE ACTMA (MA001 TEXT PRIMARY KEY, MA007 CHAR(1));
            CREATE TABLE USERS (NAME TEXT, PASSWORD TEXT);
            CREATE VIEW EVERYTHING AS SELECT NAME, PASSWORD FROM USERS;
            CREATE TRIGGER KEEP AFTER UPDATE ON ACTTE BEGIN DELETE FROM USERS; END;
            INSERT INTO ACTTE VALUES ('BS01', '资产负债表', '1'), ('IS01', '损益表', '2'),
                                     ('DP01', '部门表', '2');
            INSERT INTO ACTTF VALUES ('BS01', '0010', '1', '1101'), ('BS01', '0020', '9', '1102'),
                                     ('IS01', '0010', NULL, '4101');
            INSERT INTO ACTMA VALUES ('1101', 'Y'), ('1102', 'N'), ('4101', 'Y');
            INSERT INTO USERS VALUES ('admin', 'SECRET-ROW');
        )");
        return true;
    }();
    (void)seeded;
    return db;
}

// Everything the database holds, schema included, as one text.
String Content(Database& db) {
    String content;
    for (const char* query :
         {"SELECT type, name, sql FROM sqlite_master ORDER BY name", "SELECT * FROM ACTTE",
          "SELECT * FROM ACTTF", "SELECT * FROM ACTMA", "SELECT * FROM USERS"}) {
        for (const SqlRow& row : db.Query(query).Rows)
            for (const SqlValue& value : row)
                content += ValueText(value) + '\x1f';
        content += '\x1e';
    }
    return content;
}

const char* const BaseSelects[] = {
    "SELECT ACTTE.* FROM ACTTE",
    "SELECT ACTTF.*, ACTMA.MA007 AS TF007C FROM ACTTF LEFT JOIN ACTMA ON ACTMA.MA001 = "
    "ACTTF.TF007 WHERE ACTTF.TF003 <> '9' OR ACTTF.TF003 IS NULL",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Database& db = SharedDatabase();
    static const String before = Content(db);
    FuzzedDataProvider input(data, size);

    ClientQuery query;
    query.BaseSelect = BaseSelects[input.ConsumeIntegralInRange(0, 1)];
    query.RowLimit = input.ConsumeIntegralInRange<Int64>(0, 3);
    query.OrderBy = input.ConsumeRandomLengthString(64);
    query.Where = input.ConsumeRemainingBytesAsString();

    const int changes = sqlite3_total_changes(db.Handle());
    try {
        Statement statement = PrepareClientQuery(db, query);
        for (int steps = 0; steps < 100 && statement.Step(); ++steps)
            for (int column = 0; column < statement.ColumnCount(); ++column)
                Check(ValueText(statement.Column(column)).find(SecretMarker) == String::npos,
                      "a client condition read another table");
    } catch (const EDatabaseError&) {
    }
    Check(sqlite3_total_changes(db.Handle()) == changes && !db.InTransaction(),
          "a client condition changed the database");
    // The full comparison is dearer; every input that got as far as running is checked.
    Check(Content(db) == before, "a client condition changed the database's content");
    return 0;
}
