// Round trips of a small call and the throughput of a large byte-array argument, over loopback.
// Wall-clock time: the client spends most of a call waiting for the server.
#include "platform/com/AutomationObject.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/SocketConnection.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// The three methods separate the costs: a small call both ways, a large argument with a small
// answer, and a small argument with a large answer.
class BenchServer : public TAutomationObject {
public:
    BenchServer() {
        AddMethod("Whatis", [](Arguments&) { return Variant("20261218"); });
        // Answers with the size alone, so the time measured is that of carrying the argument.
        AddMethod("ByteCount", [](Arguments& args) {
            return Variant(static_cast<int>(args.at(0).Bytes().size()));
        });
        AddMethod("Packet", [](Arguments& args) {
            return Variant::FromBytes(Bytes(static_cast<std::size_t>(args.at(0).AsInteger()), 7));
        });
    }
};

// One server and one connected client for the whole run.
struct Loopback {
    // The server starts before its port is read, and the connection has its address, port and
    // server name before AppServer is asked for. Members are destroyed in reverse order, so app
    // goes first, then the connection, and the server last.
    Loopback()
        : server([](const String&, const String&) -> std::shared_ptr<IDispatch> {
              return std::make_shared<BenchServer>();
          }),
          connection(nullptr) {
        server.Start();
        connection.SetAddress("127.0.0.1");
        connection.SetPort(server.Port());
        connection.SetServerName("Bench.Server");
        app = OleObject(connection.AppServer());
    }
    TAutomationServer server;
    TSocketConnection connection;
    OleObject app;
};

// Built on the first call. The benchmarks call it ahead of their loops, so starting and connecting
// are not timed.
Loopback& Shared() {
    static Loopback loopback;
    return loopback;
}

void SmallCallRoundTrip(benchmark::State& state) {
    const OleObject& app = Shared().app;
    for (auto _ : state)
        benchmark::DoNotOptimize(app.Call("Whatis", {Variant("TODAY")}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SmallCallRoundTrip)->UseRealTime();

void LargePacketArgument(benchmark::State& state) {
    const OleObject& app = Shared().app;
    // Built once before the loop, so filling the array is not part of the figure.
    const Variant packet = Variant::FromBytes(Bytes(static_cast<std::size_t>(state.range(0)), 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(app.Call("ByteCount", {packet}));
    // Counts the payload only, not what the protocol adds around it.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LargePacketArgument)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LargePacketResult(benchmark::State& state) {
    const OleObject& app = Shared().app;
    // The length travels as an int, which 16 << 20 = 16,777,216 fits.
    for (auto _ : state)
        benchmark::DoNotOptimize(app.Call("Packet", {Variant(static_cast<int>(state.range(0)))}));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LargePacketResult)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
