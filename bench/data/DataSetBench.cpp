// Client data sets at document scale: 100,000 rows of 30 fields loaded from a packet, scrolled
// through, 10% edited and the delta built. Reports rows per second and bytes per row of the
// packets. A packet of many rows whose data-set columns are empty reports the memory its
// decoded records hold per packet byte. Appending rows one by one runs side by side with pushing
// the same values into a vector of rows.
#include "bench/SideBySide.h"
#include "platform/data/AppServer.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Packet.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace platform;

namespace {

// Follows a client data set through loading, scrolling, editing, applying its changes and
// appending rows. The large packets are each built once in a function-level static, outside the
// timed parts, and then reused. Benchmarks that edit the packet's rows load a fresh data set in
// each iteration with the clock paused, since edits left from an earlier round would change the
// work. BM_AppendRows reports manual time instead, because each of its iterations runs three
// pieces of work and only one is the benchmark's own.
constexpr int kRows = 100000;
constexpr int kTexts = 10;
constexpr int kIntegers = 10;
constexpr int kFloats = 10;

// The first call pays for building the packet, so callers fetch it before their loop or while
// timing is paused. The reference stays valid until the process ends.
const AnsiBytes& Packet() {
    static const AnsiBytes packet = [] {
        TTableSchema schema;
        for (int i = 0; i < kTexts; ++i) {
            schema.Columns.push_back(
                {"S" + std::to_string(i), TFieldType::ftString, 20, false, nullptr});
        }
        for (int i = 0; i < kIntegers; ++i) {
            schema.Columns.push_back(
                {"I" + std::to_string(i), TFieldType::ftInteger, 0, false, nullptr});
        }
        for (int i = 0; i < kFloats; ++i) {
            schema.Columns.push_back(
                {"F" + std::to_string(i), TFieldType::ftFloat, 0, false, nullptr});
        }
        std::vector<TRow> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            TRow row;
            // Values follow the order of schema.Columns: texts, integers, floats. A row carries no
            // column names, so these loops and those above must change together.
            for (int i = 0; i < kTexts; ++i) {
                // No text repeats in the packet: row 1 uses the numbers 31 to 40 and row 2 uses 62
                // to 71.
                row.emplace_back("文本" + std::to_string(r * 31 + i));
            }
            for (int i = 0; i < kIntegers; ++i) {
                row.emplace_back(Int64{r * 7 + i});
            }
            for (int i = 0; i < kFloats; ++i) {
                row.emplace_back(r * 0.25 + i);
            }
            rows.push_back(std::move(row));
        }
        return EncodeRowsPacket(schema, rows);
    }();
    return packet;
}

// Counts each iteration as one pass over kRows rows, and kIsRate divides the total by the measured
// time. BM_EditTenthAndBuildDelta reports through it too, so its rows/s covers the whole set
// although a tenth of the rows change.
void Report(benchmark::State& state, double packetBytes) {
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    state.counters["packet bytes/row"] = packetBytes / kRows;
}

void BM_LoadFromPacket(benchmark::State& state) {
    const Variant packet = PacketToVariant(Packet());
    for (auto _ : state) {
        TClientDataSet ds;
        ds.SetData(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    Report(state, static_cast<double>(Packet().size()));
}
BENCHMARK(BM_LoadFromPacket)->Unit(benchmark::kMillisecond);

// Rows of one integer and many data-set columns, all of them empty: the shape that costs the
// most memory per packet byte.
const AnsiBytes& EmptyNestedPacket() {
    static const AnsiBytes packet = [] {
        constexpr int kNestedColumns = 20;
        // One nested schema is shared by the 20 data-set columns.
        auto nested = std::make_shared<TTableSchema>();
        nested->Columns.push_back({"N", TFieldType::ftInteger, 0, false, nullptr});
        TTableSchema schema;
        schema.Columns.push_back({"ID", TFieldType::ftInteger, 0, false, nullptr});
        for (int i = 0; i < kNestedColumns; ++i) {
            schema.Columns.push_back(
                {"D" + std::to_string(i), TFieldType::ftDataSet, 0, false, nested});
        }
        std::vector<TRow> rows;
        rows.reserve(kRows / 2);
        for (int r = 0; r < kRows / 2; ++r) {
            // The row starts with 21 default values, of which only ID is then set; the 20 data-set
            // values stay empty.
            TRow row(schema.Columns.size());
            row[0] = Int64{r};
            rows.push_back(std::move(row));
        }
        return EncodeRowsPacket(schema, rows);
    }();
    return packet;
}

// The figure covers the whole process, so it is useful only as the difference of two readings
// around the measured work.
size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_DecodeEmptyNestedColumns(benchmark::State& state) {
    const AnsiBytes& packet = EmptyNestedPacket();
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const std::shared_ptr<TRecordTable> table = DecodeDataPacket(packet);
        // Read while table is still alive, so the difference is what the decoded records hold,
        // without what decoding has already freed. The counters below use the last iteration's
        // value.
        held = HeapInUse() - before;
        benchmark::DoNotOptimize(table->Records().size());
    }
    state.counters["packet bytes"] = static_cast<double>(packet.size());
    state.counters["held bytes/packet byte"] =
        static_cast<double>(held) / static_cast<double>(packet.size());
}
BENCHMARK(BM_DecodeEmptyNestedColumns)->Unit(benchmark::kMillisecond);

void BM_ScrollThrough(benchmark::State& state) {
    TClientDataSet ds;
    ds.SetData(PacketToVariant(Packet()));
    // The fields are looked up once and then read whichever row is current, so name lookup stays
    // out of the timed loop.
    TField* text = ds.FieldByName("S3");
    TField* number = ds.FieldByName("I5");
    for (auto _ : state) {
        Int64 sum = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            sum += number->AsInteger() + static_cast<Int64>(text->AsString().size());
        }
        // Using the sum keeps the compiler from dropping the reads that feed it.
        benchmark::DoNotOptimize(sum);
    }
    Report(state, static_cast<double>(Packet().size()));
}
BENCHMARK(BM_ScrollThrough)->Unit(benchmark::kMillisecond);

void BM_EditTenthAndBuildDelta(benchmark::State& state) {
    double deltaBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TClientDataSet ds;
        ds.SetData(PacketToVariant(Packet()));
        TField* number = ds.FieldByName("I0");
        TField* text = ds.FieldByName("S0");
        state.ResumeTiming();
        // Counting records from 1, this edits rows 1, 11, 21 up to 99,991, which makes 10,000.
        // There 99,991 + 10 exceeds 100,000, and the break leaves before a MoveBy past the last
        // row.
        for (ds.First(); !ds.Eof(); ds.MoveBy(10)) {
            ds.Edit();
            number->SetAsInteger(number->AsInteger() + 1);
            text->SetAsString("改");
            ds.Post();
            if (ds.RecNo() + 10 > ds.RecordCount()) {
                break;
            }
        }
        const Variant delta = ds.Delta();
        deltaBytes = static_cast<double>(delta.Bytes().size());
        benchmark::DoNotOptimize(deltaBytes);
    }
    Report(state, static_cast<double>(Packet().size()));
    // The divisor is the number of rows the loop above edits, so it must change with the step of
    // 10.
    state.counters["delta bytes/changed row"] = deltaBytes / (kRows / 10);
}
BENCHMARK(BM_EditTenthAndBuildDelta)->Unit(benchmark::kMillisecond);

// A provider that accepts every change.
class AcceptingSource : public TProviderSource {
public:
    std::shared_ptr<const TTableSchema> Schema() override { return Schema_; }
    void Open(const TDataRequest&) override {}
    // Delivers no rows: the data sets of BM_ApplyTenth get theirs through SetData.
    bool Next(TRow&) override { return false; }
    void Apply(const TApplyChange&) override { ++Applied; }
    int Applied = 0;

private:
    // Taken from the decoded packet, so the provider describes the same columns as the rows being
    // changed. The shared pointer keeps the schema after the temporary table is gone.
    std::shared_ptr<const TTableSchema> Schema_ = DecodeDataPacket(Packet())->Schema();
};

void BM_ApplyTenth(benchmark::State& state) {
    // Source, provider and server are declared in the order they refer to each other, so they are
    // destroyed in reverse. ds lives inside the loop and is gone before the server whose address
    // it holds.
    AcceptingSource source;
    TLocalProvider provider("pvdBench", source);
    TLocalAppServer server;
    server.AddProvider(provider);
    for (auto _ : state) {
        state.PauseTiming();
        TClientDataSet ds;
        ds.SetAppServer(&server);
        ds.SetProviderName("pvdBench");
        ds.SetData(PacketToVariant(Packet()));
        TField* number = ds.FieldByName("I0");
        for (ds.First(); !ds.Eof(); ds.MoveBy(10)) {
            ds.Edit();
            number->SetAsInteger(number->AsInteger() + 1);
            ds.Post();
            if (ds.RecNo() + 10 > ds.RecordCount()) {
                break;
            }
        }
        // The edits stay in the paused part, unlike in BM_EditTenthAndBuildDelta. The time covers
        // ApplyUpdates and the destruction of ds at the end of the loop body.
        state.ResumeTiming();
        benchmark::DoNotOptimize(ds.ApplyUpdates(0));
    }
    state.counters["changed rows/s"] = benchmark::Counter(
        static_cast<double>(kRows / 10) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyTenth)->Unit(benchmark::kMillisecond);

// The fields of a document line: texts, an integer and a float.
void CreateLineSet(TClientDataSet& ds) {
    for (int i = 0; i < kTexts; ++i) {
        ds.FieldDefs().Add("S" + std::to_string(i), TFieldType::ftString, 20);
    }
    ds.FieldDefs().Add("N", TFieldType::ftInteger);
    ds.FieldDefs().Add("F", TFieldType::ftFloat);
    ds.CreateDataSet();
}

// Both sides of BM_AppendRows make their texts here, so the cost of building strings falls on both
// alike.
String LineText(int row, int column) {
    return "行" + std::to_string(row * 31 + column);
}

void AppendLines(int rows) {
    TClientDataSet ds;
    CreateLineSet(ds);
    std::vector<TField*> texts;
    for (int i = 0; i < kTexts; ++i) {
        texts.push_back(ds.FieldByName("S" + std::to_string(i)));
    }
    TField* number = ds.FieldByName("N");
    TField* amount = ds.FieldByName("F");
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        for (int i = 0; i < kTexts; ++i) {
            texts[static_cast<size_t>(i)]->SetAsString(LineText(r, i));
        }
        number->SetAsInteger(r);
        amount->SetAsFloat(r * 0.5);
        ds.Post();
    }
    // Without this check, a run that dropped rows would show up as a good time.
    if (ds.RecordCount() != rows) {
        throw EDatabaseError("rows were lost");
    }
}

void PushLines(int rows) {
    // Nothing is reserved here, so the reference also pays for growing its vector; only each row
    // is reserved, for its 12 values.
    std::vector<TRow> lines;
    for (int r = 0; r < rows; ++r) {
        TRow row;
        row.reserve(kTexts + 2);
        for (int i = 0; i < kTexts; ++i) {
            row.emplace_back(LineText(r, i));
        }
        row.emplace_back(Int64{r});
        row.emplace_back(r * 0.5);
        lines.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(lines.data());
}

// 16,000 rows appended and posted one by one, against the vector; growth is the time of 16,000
// rows over the time of 1,600 (10 when appending is linear).
void BM_AppendRows(benchmark::State& state) {
    constexpr int kMany = 16000;
    constexpr int kFew = kMany / 10;
    kovi::bench::SideBySide sides;
    std::vector<double> few;
    for (auto _ : state) {
        sides.Reference([] { PushLines(kMany); });
        // The small run is timed in the same iteration as the large one, so that changes in the
        // machine's load affect both.
        few.push_back(kovi::bench::SideBySide::Time([] { AppendLines(kFew); }));
        sides.Ours(state, [] { AppendLines(kMany); });
    }
    sides.Report(state, 10.0);
    // Medians of 50 ms for 16,000 rows and 5 ms for 1,600 give 10; a cost growing with the square
    // of the rows would give about 100. The goals are only reported: exceeding one fails nothing
    // here.
    state.counters["growth"] = sides.OursMedian() / kovi::bench::SideBySide::Median(few);
    state.counters["growth_goal"] = 12.0;
}
// With manual time only the seconds passed on by Ours count; otherwise the reference and the small
// run would be included.
BENCHMARK(BM_AppendRows)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
