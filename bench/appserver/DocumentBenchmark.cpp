// Opening and applying a report format of 10,000 lines through the providers, in process and
// over loopback, against the same rows read and written with SQLite directly.
#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "platform/com/OleObject.h"
#include "platform/data/Packet.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/RemoteClient.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace kovi::appserver;
using platform::Variant;

namespace {

constexpr int LineCount = 10000;

// Removes the benchmark's database when the process ends.
struct RemovedAtExit {
    String Path;
    ~RemovedAtExit() {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
};

// A seeded database with one report of LineCount lines, made once per process.
const String& DatabaseFile() {
    static const RemovedAtExit file{[] {
        const String path = (std::filesystem::temp_directory_path() /
                             ("kovi-appserver-bench-" + std::to_string(::getpid()) + ".db"))
                                .string();
        std::filesystem::remove(path);
        CreateSeededDatabase(path, SeedOptions{DefaultSeedDirectory(), "ADMIN", "20240105"});
        Database db(path);
        Transaction transaction(db);
        db.Execute("INSERT INTO ACTTE (TE001, TE002, TE003, COMPANY, FLAG) VALUES "
                   "('BIG1', '大报表', '2', 'DEMO', 1)");
        Statement insert(db, "INSERT INTO ACTTF (TF001, TF002, TF007, TF008, TF009, TF010, TF021, "
                             "TF022, COMPANY, FLAG) VALUES ('BIG1', ?1, '660101', '广告费', ?2, "
                             "'3', '03', '0302', 'DEMO', 1)");
        for (int i = 1; i <= LineCount; ++i) {
            insert.Reset();
            insert.BindAll(
                {String(std::to_string(100000 + i).substr(1)), "行" + std::to_string(i)});
            insert.Run();
        }
        transaction.Commit();
        return path;
    }()};
    return file.Path;
}

Variant Login() {
    return platform::VarArrayOf({"KOVI27", "ADMIN", "DEMO", "DEMO", "True", "False"});
}

std::shared_ptr<platform::TRecordTable> Decode(const Variant& packet) {
    const auto bytes = packet.Bytes();
    return platform::DecodeDataPacket(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::shared_ptr<platform::TRecordTable> Open(const platform::OleObject& server) {
    server.Call("AS_DataRequest", {"pvdMain", platform::VarArrayOf({"TE001 = 'BIG1'", ""})});
    std::vector<Variant> args{"pvdMain", -1,       0, platform::grMetaData | platform::grReset, "",
                              Variant(), Variant()};
    return Decode(server.Call("AS_GetRecords", args));
}

// Changes TF009 of every line and returns the change packet.
Variant EditEveryLine(platform::TRecordTable& heads, int round) {
    const int bodyColumn = heads.Schema()->IndexOf(BodyFieldName);
    auto& lines = *std::get<platform::TNestedTable>(
        heads.Records().at(0)->Values[static_cast<std::size_t>(bodyColumn)]);
    const auto column = static_cast<std::size_t>(lines.Schema()->IndexOf("TF009"));
    for (const auto& record : lines.Records()) {
        platform::TRow values = record->Values;
        values[column] = "第" + std::to_string(round) + "版";
        lines.Modify(*record, std::move(values), true);
    }
    const platform::AnsiBytes delta = platform::EncodeDeltaPacket(heads, nullptr);
    return Variant::FromBytes(
        std::span(reinterpret_cast<const platform::Byte*>(delta.data()), delta.size()));
}

void Apply(const platform::OleObject& server, const Variant& delta) {
    std::vector<Variant> args{"pvdMain", delta, 0, 0, Variant()};
    server.Call("AS_ApplyUpdates", args);
    if (args[3].AsInteger() != 0)
        throw platform::EDatabaseError("the apply reported errors");
}

// The server object in process, or its proxy over loopback.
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
            server = platform::OleObject(client->Open(AppServerProgID, ""));
        } else {
            server = platform::OleObject(platform::CreateOleObject(AppServerProgID));
        }
        server.Call("Connect", {Login()});
    }
    ~Connection() {
        server = platform::OleObject();
        client.reset();
        if (listener)
            listener->Stop();
    }

    platform::OleFactoryRegistration registration;
    std::unique_ptr<platform::TAutomationServer> listener;
    std::shared_ptr<platform::RemoteClient> client;
    platform::OleObject server;
};

void BM_OpenDocument(benchmark::State& state) {
    Connection connection(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Open(connection.server));
    state.SetLabel(state.range(0) != 0 ? "loopback" : "in process");
}
BENCHMARK(BM_OpenDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ApplyDocument(benchmark::State& state) {
    Connection connection(state.range(0) != 0);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto heads = Open(connection.server);
        const Variant delta = EditEveryLine(*heads, ++round);
        state.ResumeTiming();
        Apply(connection.server, delta);
    }
    state.SetLabel(state.range(0) != 0 ? "loopback" : "in process");
}
BENCHMARK(BM_ApplyDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same rows with SQLite alone: the body select with its joins, and one update per line.
void BM_SqliteRead(benchmark::State& state) {
    Database db(DatabaseFile());
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.Query(
            "SELECT ACTTF.*, ACTMA.MA007 AS TF007C, D1.ME002 AS TF021C, D2.ME002 AS TF022C "
            "FROM ACTTF LEFT JOIN ACTMA ON ACTMA.MA001 = ACTTF.TF007 LEFT JOIN CMSME D1 ON "
            "D1.ME001 = ACTTF.TF021 LEFT JOIN CMSME D2 ON D2.ME001 = ACTTF.TF022 "
            "WHERE ACTTF.TF001 = 'BIG1' ORDER BY ACTTF.TF001, ACTTF.TF002"));
    }
    state.SetLabel("sqlite");
}
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond);

void BM_SqliteWrite(benchmark::State& state) {
    Database db(DatabaseFile());
    int round = 0;
    for (auto _ : state) {
        Transaction transaction(db);
        Statement update(db, "UPDATE ACTTF SET TF009 = ?1 WHERE TF001 = 'BIG1' AND TF002 = ?2");
        const String text = "直写" + std::to_string(++round);
        for (int i = 1; i <= LineCount; ++i) {
            update.Reset();
            update.BindAll({text, String(std::to_string(100000 + i).substr(1))});
            update.Run();
        }
        transaction.Commit();
    }
    state.SetLabel("sqlite");
}
BENCHMARK(BM_SqliteWrite)->Unit(benchmark::kMillisecond);

} // namespace
