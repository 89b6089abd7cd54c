/*
 * Fills a database with the rows of CSV files, and can build such a database from nothing under a
 * given name. SeedDatabase walks the file list in order, and LoadFile turns each file into one
 * INSERT that runs once per row. The order matters, because values read from the company and user
 * rows are stamped on the rows loaded after them. CreateSeededDatabase works on a temporary file
 * and gives it the final name last, so a failed run leaves no half-filled database under that
 * name.
 */
#include "appserver/Seed.h"

#include "appserver/CsvReader.h"
#include "appserver/Schema.h"
#include "appserver/SqlText.h"
#include "platform/sys/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace kovi::appserver {

namespace {

// One seed file and the table it fills. Files whose headers are descriptive names carry a map
// from header to column; the others name the columns themselves.
struct SeedFile {
    const char* FileName;
    const char* Table;
    // Empty when the headers are column names already. Otherwise it is the full list of headers
    // the file may have, so departments.csv can bring "code" and "name" and nothing else.
    std::vector<std::pair<const char*, const char*>> HeaderToColumn;
};

// Groups precede users, and programs precede their definitions and rights, because those
// references are checked row by row where foreign keys are enforced. The key of the report lines
// is deferred.
const std::vector<SeedFile>& SeedFiles() {
    static const std::vector<SeedFile> files = {
        {"companies.csv", "QMCMB", {}},
        {"groups.csv", "QMCMC", {}},
        {"users.csv", "QMCMA", {}},
        {"programs.csv", "ADMMB", {}},
        {"program-definitions.csv", "ADMMC", {}},
        {"rights.csv", "ADMMG", {}},
        {"system-parameters.csv", "ADMMS", {}},
        {"form-settings.csv", "ADMMF", {}},
        {"departments.csv", "CMSME", {{"code", "ME001"}, {"name", "ME002"}}},
        {"accounts.csv",
         "ACTMA",
         {{"code", "MA001"},
          {"name", "MA002"},
          {"alias", "MA003"},
          {"level", "MA004"},
          {"parent", "MA005"},
          {"nature", "MA006"},
          {"by_department", "MA007"}}},
        {"report-formats.csv", "ACTTE", {}},
        {"report-lines.csv", "ACTTF", {}},
    };
    return files;
}

std::vector<String> TableColumns(Database& db, const String& table) {
    std::vector<String> columns;
    for (const SqlRow& row : db.Query("SELECT name FROM pragma_table_info(?1)", {table}).Rows)
        columns.push_back(platform::UpperCase(ValueText(row[0])));
    return columns;
}

// The audit values stamped on every seeded row that does not bring its own.
struct AuditStamp {
    String Company;
    String Creator;
    String Group;
    String Today;
};

void LoadFile(Database& db, const String& directory, const SeedFile& seed,
              const AuditStamp& stamp) {
    const CsvTable csv = ReadCsvFile(directory + "/" + seed.FileName);
    const std::vector<String> tableColumns = TableColumns(db, seed.Table);
    const auto hasColumn = [&](const String& name) {
        return std::find(tableColumns.begin(), tableColumns.end(), platform::UpperCase(name)) !=
               tableColumns.end();
    };

    std::vector<String> columns;
    for (const String& header : csv.Header) {
        String column = header;
        if (!seed.HeaderToColumn.empty()) {
            const auto mapped =
                std::find_if(seed.HeaderToColumn.begin(), seed.HeaderToColumn.end(),
                             [&](const auto& entry) { return header == entry.first; });
            if (mapped == seed.HeaderToColumn.end())
                throw ECsvError(csv.FileName + ": unknown column \"" + header + "\"");
            column = mapped->second;
        }
        if (!hasColumn(column))
            throw ECsvError(csv.FileName + ": the table " + seed.Table + " has no column \"" +
                            column + "\"");
        columns.push_back(column);
    }

    // Audit fields the file does not give are stamped.
    std::vector<std::pair<String, String>> stamped;
    // MODIFIER, MODI_DATE and FLAG are not stamped; unless the file names them, the table's
    // defaults apply.
    const std::pair<const char*, const String*> auditValues[] = {{"COMPANY", &stamp.Company},
                                                                 {"CREATOR", &stamp.Creator},
                                                                 {"USR_GROUP", &stamp.Group},
                                                                 {"CREATE_DATE", &stamp.Today}};
    for (const auto& [name, value] : auditValues) {
        const bool given = std::find(columns.begin(), columns.end(), name) != columns.end();
        if (hasColumn(name) && !given)
            stamped.emplace_back(name, *value);
    }

    String names;
    String placeholders;
    int parameter = 0;
    // Names and parameters grow together, so the nth column takes ?n. A departments.csv with code
    // and name gets ME001 and ME002 as ?1 and ?2, and the four stamped fields as ?3 to ?6.
    const auto append = [&](const String& column) {
        names += (names.empty() ? "" : ", ") + QuoteIdentifier(column);
        placeholders += (placeholders.empty() ? "?" : ", ?") + std::to_string(++parameter);
    };
    for (const String& column : columns)
        append(column);
    for (const auto& entry : stamped)
        append(entry.first);

    Statement insert(db, "INSERT INTO " + QuoteIdentifier(seed.Table) + " (" + names +
                             ") VALUES (" + placeholders + ")");
    for (std::size_t r = 0; r < csv.Rows.size(); ++r) {
        std::vector<SqlValue> values(csv.Rows[r].begin(), csv.Rows[r].end());
        // Must follow the order in which the columns were appended, because values are bound by
        // position.
        for (const auto& entry : stamped)
            values.emplace_back(entry.second);
        // SQLite refuses new bindings on a statement that has run and was not reset.
        insert.Reset();
        insert.BindAll(values);
        try {
            insert.Run();
        } catch (const platform::EDatabaseError& e) {
            // Adds the file and line to the database's message, for instance when a rights row
            // breaks the CHECK on MG002.
            throw ECsvError(csv.FileName + ", line " + std::to_string(csv.RowLines[r]) + ": " +
                            e.Message);
        }
    }
}

} // namespace

String DefaultSeedDirectory() {
    namespace fs = std::filesystem;
    // A program at /opt/x/bin/server tries the suite's folder under /opt/x/share first and
    // otherwise takes /opt/x/bin/seed, without testing that it exists.
    const fs::path programFolder = fs::path(platform::ExecutableFileName()).parent_path();
    const fs::path installed =
        programFolder.parent_path() / "share" / platform::SuiteFolderName / "seed";
    std::error_code ignored;
    if (fs::is_directory(installed, ignored))
        return installed.string();
    return (programFolder / "seed").string();
}

void SeedDatabase(Database& db, const SeedOptions& options) {
    const String directory = options.Directory.empty() ? DefaultSeedDirectory() : options.Directory;
    Transaction transaction(db);
    // Company and group start empty and are filled during the loop: company rows get neither,
    // group and user rows get the company only, and rows from programs.csv on get both.
    AuditStamp stamp{"", options.Creator, "", options.Today};
    for (const SeedFile& seed : SeedFiles()) {
        LoadFile(db, directory, seed, stamp);
        // Once companies and users are in, later rows carry the company and the creator's
        // group.
        if (String(seed.Table) == "QMCMB")
            stamp.Company =
                ValueText(db.QueryValue("SELECT MB001 FROM QMCMB ORDER BY rowid LIMIT 1"));
        if (String(seed.Table) == "QMCMA") {
            const SqlRows user =
                db.Query("SELECT MA003 FROM QMCMA WHERE MA001 = ?1", {options.Creator});
            if (user.Rows.empty())
                throw ECsvError(directory + "/users.csv: the seed's creator \"" + options.Creator +
                                "\" is not a user");
            stamp.Group = ValueText(user.Rows[0][0]);
        }
    }
    // Deferred foreign keys are checked at commit; name the failure plainly.
    if (!db.Query("PRAGMA foreign_key_check").Rows.empty())
        throw ECsvError(directory + ": the seed files refer to rows that do not exist");
    transaction.Commit();
}

namespace {

// A file of its own beside `fileName`, removed again unless it was kept.
class TSiblingTemporaryFile {
public:
    explicit TSiblingTemporaryFile(const String& fileName) {
        String pattern = fileName + ".new-XXXXXX";
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0)
            throw platform::EDatabaseError("cannot create a file beside \"" + fileName +
                                           "\": " + std::strerror(errno));
        ::close(descriptor);
        name_ = std::move(pattern);
    }
    TSiblingTemporaryFile(const TSiblingTemporaryFile&) = delete;
    TSiblingTemporaryFile& operator=(const TSiblingTemporaryFile&) = delete;
    // Also runs after a successful MoveTo: the file has a second name by then, so removing this
    // one leaves the database in place.
    ~TSiblingTemporaryFile() {
        if (!name_.empty())
            ::unlink(name_.c_str());
    }

    const String& Name() const { return name_; }
    // Gives the file the final name unless that name is taken; the temporary name goes.
    void MoveTo(const String& fileName) {
        // link fails when the target exists, where rename would replace it. Both names must be on
        // one file system, which is why the temporary file sits beside the target.
        if (::link(name_.c_str(), fileName.c_str()) != 0)
            throw platform::EDatabaseError("cannot create \"" + fileName +
                                           "\": " + std::strerror(errno));
    }

private:
    String name_;
};

} // namespace

void CreateSeededDatabase(const String& fileName, const SeedOptions& options) {
    std::error_code ignored;
    // Only spares useless work; the link at the end decides whether the name is free.
    if (std::filesystem::exists(fileName, ignored))
        throw platform::EDatabaseError("\"" + fileName + "\" exists already");
    TSiblingTemporaryFile building(fileName);
    {
        // The block ends the connection before the file gets its name. On the last close SQLite
        // folds the write-ahead log, named after the temporary file, into the database; linked
        // earlier, the new name could lack rows.
        Database db(building.Name(), OpenMode::ReadWrite);
        CreateSchema(db);
        SeedDatabase(db, options);
    }
    building.MoveTo(fileName);
}

} // namespace kovi::appserver
