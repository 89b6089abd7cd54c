// Format and FormatFloat on the texts the program formats most: message texts with a few
// arguments, and amounts in display formats.
#include "platform/core/Format.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Times the text formatting routines, one call per iteration: whole messages and dates through
// Format, and numbers through Format, FormatFloat and FloatToStr. DoNotOptimize keeps the results
// from being discarded, and the number benchmarks change their value each round so that successive
// calls get different input.
void BM_FormatMessage(benchmark::State& state) {
    const Variant args[] = {12, 10, 1, 1, "RPT0001"};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Format("共有%d笔资料,成功%d笔.异常%d笔.失败%d笔.失败的单据有:%s", args));
}
BENCHMARK(BM_FormatMessage);

void BM_FormatDate(benchmark::State& state) {
    // The precision pads with zeros, giving 2015/03/01.
    for (auto _ : state)
        benchmark::DoNotOptimize(Format("%.4d%s%.2d%s%.2d", {2015, "/", 3, "/", 1}));
}
BENCHMARK(BM_FormatDate);

void BM_FormatFixed(benchmark::State& state) {
    double value = 1234.5678;
    for (auto _ : state) {
        // "%%" is a literal percent sign, so the first text is "1234.57%"; the width of 3 adds
        // nothing.
        benchmark::DoNotOptimize(Format("%3.2f%%", {value}));
        value += 0.01;
    }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatFloat(benchmark::State& state, const char* picture) {
    double value = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(picture, value));
        value += 0.37;
    }
}
BENCHMARK_CAPTURE(BM_FormatFloat, Decimals, "0.00");
BENCHMARK_CAPTURE(BM_FormatFloat, Grouped, "#,##0.0000000");
// The sections serve positive, negative and zero values; value starts positive and grows, so the
// first is timed.
BENCHMARK_CAPTURE(BM_FormatFloat, Sections, "#,##0.00;(#,##0.00);\"-\"");
BENCHMARK_CAPTURE(BM_FormatFloat, Scientific, "0.00E+00");

void BM_FloatToStr(benchmark::State& state) {
    double value = 1.0 / 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(value));
        value += 1.1;
    }
}
BENCHMARK(BM_FloatToStr);

} // namespace
