// Opening and saving report formats through the providers, in process and over loopback, side by
// side with the same work done with SQLite alone in the same run:
// - open: the program's full select of a report of 10,000 or 100,000 lines into a client data set
//   (head and body), against a sqlite3_step loop copying the same rows into a vector; for the
//   larger report also the heap the open document holds against the heap of that vector;
// - save: 1,000 changed lines of a 10,000-line report through ApplyUpdates, against one raw
//   transaction of the same UPDATEs by key.
#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "bench/SideBySide.h"
#include "platform/com/OleObject.h"
#include "platform/data/AppServerDispatch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/RemoteClient.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace kovi::appserver;
using kovi::bench::SideBySide;
using platform::Variant;

namespace {

// The report of each size and its key.
String ReportKey(int lines) {
    return lines >= 100000 ? "BIG2" : "BIG1";
}

String LineNumber(int line) {
    return std::to_string(1000000 + line).substr(1);
}

// Removes the benchmark's database when the process ends.
struct RemovedAtExit {
    String Path;
    ~RemovedAtExit() {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
};

// A seeded database with a report of 10,000 lines and one of 100,000, made once per process.
const String& DatabaseFile() {
    static const RemovedAtExit file{[] {
        const String path = (std::filesystem::temp_directory_path() /
                             ("kovi-appserver-bench-" + std::to_string(::getpid()) + ".db"))
                                .string();
        std::filesystem::remove(path);
        CreateSeededDatabase(path, SeedOptions{DefaultSeedDirectory(), "ADMIN", "20240105"});
        Database db(path);
        Transaction transaction(db);
        for (const int lines : {10000, 100000}) {
            db.Execute("INSERT INTO ACTTE (TE001, TE002, TE003, COMPANY, FLAG) VALUES "
                       "(?1, '大报表', '2', 'DEMO', 1)",
                       {ReportKey(lines)});
            Statement insert(db, "INSERT INTO ACTTF (TF001, TF002, TF007, TF008, TF009, TF010, "
                                 "TF021, TF022, COMPANY, FLAG) VALUES (?1, ?2, '660101', "
                                 "'广告费', ?3, '3', '03', '0302', 'DEMO', 1)");
            for (int i = 1; i <= lines; ++i) {
                insert.Reset();
                insert.BindAll({ReportKey(lines), LineNumber(i), "行" + std::to_string(i)});
                insert.Run();
            }
        }
        transaction.Commit();
        return path;
    }()};
    return file.Path;
}

// The program's body select, as the provider runs it for one report.
constexpr const char* BodySelect =
    "SELECT ACTTF.*, ACTMA.MA007 AS TF007C, D1.ME002 AS TF021C, D2.ME002 AS TF022C "
    "FROM ACTTF LEFT JOIN ACTMA ON ACTMA.MA001 = ACTTF.TF007 LEFT JOIN CMSME D1 ON "
    "D1.ME001 = ACTTF.TF021 LEFT JOIN CMSME D2 ON D2.ME001 = ACTTF.TF022 "
    "WHERE ACTTF.TF001 = ?1 ORDER BY ACTTF.TF001, ACTTF.TF002";

// The reference: SQLite's C API alone, as plainly and fast as it allows.
class PlainSqlite {
public:
    using Value = std::variant<std::monostate, sqlite3_int64, double, std::string>;
    using Rows = std::vector<std::vector<Value>>;

    PlainSqlite() {
        if (sqlite3_open_v2(DatabaseFile().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            throw platform::EDatabaseError("cannot open the benchmark's database");
        sqlite3_busy_timeout(db_, 5000);
    }
    ~PlainSqlite() { sqlite3_close(db_); }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    Rows ReadLines(const String& report) const {
        sqlite3_stmt* stmt = Prepare(BodySelect);
        sqlite3_bind_text(stmt, 1, report.data(), static_cast<int>(report.size()), SQLITE_STATIC);
        Rows rows;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<Value>& row = rows.emplace_back();
            row.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row.emplace_back(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default:
                    row.emplace_back(
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
                    break;
                }
            }
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // Copies every committed page of the write-ahead log into the database and restarts the log,
    // so that neither side's commit finds the log past its checkpoint threshold.
    void Checkpoint() { Exec("PRAGMA wal_checkpoint(RESTART)"); }

    // One transaction of UPDATEs by key: the text and the save counter of each line.
    void UpdateLines(const String& report, const std::vector<std::pair<String, String>>& lines,
                     double flag) {
        Exec("BEGIN IMMEDIATE");
        sqlite3_stmt* stmt =
            Prepare("UPDATE ACTTF SET TF009 = ?1, FLAG = ?4 WHERE TF001 = ?2 AND TF002 = ?3");
        for (const auto& [line, text] : lines) {
            sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, report.data(), static_cast<int>(report.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, line.data(), static_cast<int>(line.size()), SQLITE_STATIC);
            sqlite3_bind_double(stmt, 4, flag);
            if (sqlite3_step(stmt) != SQLITE_DONE || sqlite3_changes(db_) != 1)
                throw platform::EDatabaseError("the reference update failed");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        Exec("COMMIT");
    }

private:
    sqlite3_stmt* Prepare(const char* sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw platform::EDatabaseError(sqlite3_errmsg(db_));
        return stmt;
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw platform::EDatabaseError(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

Variant Login() {
    return platform::VarArrayOf({"KOVI27", "ADMIN", "DEMO", "DEMO", "True", "False"});
}

// The server object in process, or its proxy over loopback, as a client data set's server.
struct Connection {
    explicit Connection(bool overSocket) {
        ServerOptions options;
        options.DatabaseFile = DatabaseFile();
        registration = RegisterAppServer(options);
        if (overSocket) {
            listener = std::make_unique<platform::TAutomationServer>(
                platform::ServeRegisteredClasses({AppServerProgID}));
            listener->Start();
            client = platform::RemoteClient::Connect("127.0.0.1", listener->Port(),
                                                     platform::TransportSettings{});
            server = platform::OleObject(client->Open(AppServerProgID, "").AsDispatch());
        } else {
            server = platform::OleObject(platform::CreateOleObject(AppServerProgID).AsDispatch());
        }
        server.Call("Connect", {Login()});
        appServer = std::make_unique<platform::TDispatchAppServer>(server.Dispatch());
    }
    ~Connection() {
        appServer.reset();
        server = platform::OleObject();
        client.reset();
        if (listener)
            listener->Stop();
    }

    platform::OleFactoryRegistration registration;
    std::unique_ptr<platform::TAutomationServer> listener;
    std::shared_ptr<platform::RemoteClient> client;
    platform::OleObject server;
    std::unique_ptr<platform::TDispatchAppServer> appServer;
};

// A report opened as the program opens it: the head, and its lines in a detail set.
struct OpenDocument {
    platform::TClientDataSet Head;
    platform::TClientDataSet Lines;

    OpenDocument(platform::IAppServer& server, const String& report) {
        Head.SetAppServer(&server);
        Head.SetProviderName("pvdMain");
        Head.DataRequest(platform::VarArrayOf({"TE001 = '" + report + "'", ""}));
        Head.Open();
        Lines.SetDataSetField(
            dynamic_cast<platform::TDataSetField*>(Head.FieldByName(BodyFieldName)));
        Lines.Open();
        if (Lines.RecordCount() == 0)
            throw platform::EDatabaseError("the report has no lines");
    }
};

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_OpenDocument(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool overSocket = state.range(1) != 0;
    const String report = ReportKey(lines);
    Connection connection(overSocket);
    PlainSqlite sqlite;
    SideBySide sides;
    for (auto _ : state) {
        sides.Reference([&] { benchmark::DoNotOptimize(sqlite.ReadLines(report)); });
        sides.Ours(state, [&] { OpenDocument document(*connection.appServer, report); });
    }
    sides.Report(state, overSocket ? 2.0 : 1.5);
    if (lines >= 100000 && !overSocket) {
        // What each side holds once the rows are in.
        malloc_trim(0);
        std::size_t before = HeapInUse();
        const auto rows = sqlite.ReadLines(report);
        const double referenceBytes = static_cast<double>(HeapInUse() - before);
        before = HeapInUse();
        const OpenDocument document(*connection.appServer, report);
        const double ourBytes = static_cast<double>(HeapInUse() - before);
        state.counters["reference_bytes/row"] = referenceBytes / static_cast<double>(rows.size());
        state.counters["ours_bytes/row"] = ourBytes / static_cast<double>(rows.size());
        state.counters["memory_ratio"] = ourBytes / referenceBytes;
        state.counters["memory_goal"] = 3.0;
    }
    state.SetLabel(overSocket ? "loopback" : "in process");
}
BENCHMARK(BM_OpenDocument)
    ->ArgNames({"lines", "socket"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SaveChangedLines(benchmark::State& state) {
    constexpr int Lines = 10000;
    constexpr int Changed = 1000;
    const bool overSocket = state.range(0) != 0;
    const String report = ReportKey(Lines);
    Connection connection(overSocket);
    PlainSqlite sqlite;
    SideBySide sides;
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::vector<std::pair<String, String>> updates;
        for (int i = 0; i < Changed; ++i)
            updates.emplace_back(LineNumber(i * (Lines / Changed) + 1),
                                 "直写" + std::to_string(round) + "-" + std::to_string(i));
        // Each side's commit writes about 575 pages to the write-ahead log; the commit that takes
        // it past its threshold of 1,000 pages also copies the log into the database. Both sides
        // start from an empty log (untimed), or the second to commit in a round would do that
        // copy in every round.
        sqlite.Checkpoint();
        sides.Reference([&] { sqlite.UpdateLines(report, updates, round % 1000); });

        // Each line changed as the program saves it: its text, and FLAG advanced.
        OpenDocument document(*connection.appServer, report);
        platform::TField* text = document.Lines.FieldByName("TF009");
        platform::TField* flag = document.Lines.FieldByName("FLAG");
        int changed = 0;
        for (document.Lines.First(); changed < Changed; document.Lines.MoveBy(Lines / Changed)) {
            document.Lines.Edit();
            text->SetAsString("第" + std::to_string(round) + "版" + std::to_string(changed++));
            flag->SetAsFloat(std::fmod(flag->AsFloat() + 1, 1000));
            document.Lines.Post();
        }
        sqlite.Checkpoint();
        sides.Ours(state, [&] {
            if (document.Head.ApplyUpdates(0) != 0)
                throw platform::EDatabaseError("the save reported errors");
        });
    }
    sides.Report(state, 1.5);
    state.SetLabel(overSocket ? "loopback" : "in process");
}
BENCHMARK(BM_SaveChangedLines)
    ->ArgName("socket")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
