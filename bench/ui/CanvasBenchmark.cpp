// Text layout and painting figures: grids and owner-drawn controls lay out and draw many cells.
#include "platform/ui/Bitmap.h"
#include "platform/ui/RecordingCanvas.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

void WrappedTextLayout(benchmark::State& state) {
    TRecordingCanvas canvas;
    const String text = "资产负债表 Balance sheet of the current period 货币资金 应收账款 存货";
    for (auto _ : state) {
        // Set anew in each pass, because DT_CALCRECT writes the measured size back into the
        // rectangle and the next pass would start from that. The flag also means that nothing is
        // drawn.
        TRect rect = Rect(0, 0, 120, 200);
        benchmark::DoNotOptimize(canvas.DrawText(text, rect, DT_WORDBREAK | DT_CALCRECT));
    }
}
BENCHMARK(WrappedTextLayout);

void CellsPaintedOnABitmap(benchmark::State& state) {
    TBitmap bitmap(400, 300);
    TCanvas& canvas = bitmap.Canvas();
    for (auto _ : state) {
        // Ten rows of 20 pixels fill 200 of the bitmap's 300, so no cell is clipped away.
        for (int row = 0; row < 10; ++row) {
            TRect cell = Bounds(0, row * 20, 400, 20);
            canvas.Brush().SetColor(row % 2 ? clWindow : clInfoBk);
            canvas.FillRect(cell);
            canvas.DrawText("科目编号 1001", cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    }
    // One item is one cell, filled and lettered.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(CellsPaintedOnABitmap);

} // namespace
