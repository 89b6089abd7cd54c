// A chart of 10,000 accounts in three levels (100 top accounts of 4 digits, 10 below each of 6,
// 9 below each of those of 8) as the account picker meets it on F2.
#include "host/AccountTreeDialog.h"

#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

using kovi::host::TAccountRow;
using kovi::host::TAccountTree;

// Rows come parent first, and the third member of a row is its parent's number, empty for a top
// account. That gives 100 + 1,000 + 9,000 = 10,100 rows.
std::vector<TAccountRow> LargeChart() {
    std::vector<TAccountRow> rows;
    for (int top = 0; top < 100; ++top) {
        const std::string first = std::to_string(1001 + top);
        rows.push_back({first, "科目" + first, ""});
        // Starting at 10 here and at 11 below keeps both parts two digits wide, so the numbers
        // have 6 and 8 digits.
        for (int middle = 10; middle < 20; ++middle) {
            const std::string second = first + std::to_string(middle);
            rows.push_back({second, "银行存款" + second, first});
            for (int low = 11; low < 20; ++low) {
                const std::string third = second + std::to_string(low);
                rows.push_back({third, "明细" + third, second});
            }
        }
    }
    return rows;
}

void BuildTree(benchmark::State& state) {
    const std::vector<TAccountRow> rows = LargeChart();
    for (auto _ : state) {
        TAccountTree tree(rows);
        benchmark::DoNotOptimize(tree.Roots().size());
    }
    state.counters["accounts"] = static_cast<double>(rows.size());
}
BENCHMARK(BuildTree)->Unit(benchmark::kMillisecond);

void OpenDialogAtADeepAccount(benchmark::State& state) {
    const TAccountTree tree(LargeChart());
    for (auto _ : state) {
        // 10991519 is top account 1099, middle 15 and low 19, the last of the nine accounts below
        // 109915.
        kovi::host::TAccountTreeDialog dialog(tree, "10991519");
        benchmark::DoNotOptimize(dialog.CurrentNumber());
    }
}
BENCHMARK(OpenDialogAtADeepAccount)->Unit(benchmark::kMillisecond);

void SearchByTraditionalName(benchmark::State& state) {
    const TAccountTree tree(LargeChart());
    kovi::host::TAccountTreeDialog dialog(tree, "");
    for (auto _ : state) {
        // The chart's names are in simplified script; converted, this text begins ten of them,
        // 105010 to 105019. Clearing the box makes the next pass a real change, since QLineEdit
        // reports no change when it is given the text it already holds.
        dialog.SearchBox()->setText("銀行存款10501");
        dialog.SearchBox()->clear();
    }
}
BENCHMARK(SearchByTraditionalName)->Unit(benchmark::kMillisecond);

} // namespace
