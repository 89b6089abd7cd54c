// Repaint figures of the data grid: a viewport of a 10,000-record, 30-field data set, painted
// where it stands and while scrolling through the records a page at a time. Each iteration is
// one repaint.
#include "platform/grids/DBGrid.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RecordingCanvas.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace platform;

namespace {

constexpr int Records = 10000;
constexpr int Fields = 30;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A form with the grid over the data set, 1200 x 600 pixels.
struct GridFixture {
    GridFixture() {
        App();
        form.reset(NewComponent<TForm>(nullptr));
        form->SetBounds(0, 0, 1200, 600);
        data = NewComponent<TwwClientDataSet>(form.get());
        for (int f = 0; f < Fields; ++f)
            data->FieldDefs().Add("F" + std::to_string(f),
                                  f % 3 == 0 ? TFieldType::ftInteger : TFieldType::ftString, 12);
        data->CreateDataSet();
        data->SetLogChanges(false);
        data->DisableControls();
        for (int r = 0; r < Records; ++r) {
            data->Append();
            for (int f = 0; f < Fields; ++f) {
                TField* field = data->Fields()[f];
                if (f % 3 == 0)
                    field->SetAsInteger(r * Fields + f);
                else
                    field->SetAsString("r" + std::to_string(r) + "c" + std::to_string(f));
            }
            data->Post();
        }
        data->EnableControls();
        data->First();
        source = NewComponent<TwwDataSource>(form.get());
        source->SetDataSet(data);
        grid = NewComponent<TwwDBGrid>(form.get());
        grid->SetParent(form.get());
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(0, 0, 1200, 600);
        grid->SetDataSource(source);
        // Stripes by record number, as the module's grids colour their rows.
        grid->OnCalcCellColors = [this](TObject*, TField*, TGridDrawState, bool, TFont*,
                                        TBrush* brush) {
            brush->SetColor(data->RecNo() % 2 ? TColor(0xECFFFB) : TColor(0xE7F9CE));
        };
    }
    std::unique_ptr<TForm> form;
    TwwClientDataSet* data = nullptr;
    TwwDataSource* source = nullptr;
    TwwDBGrid* grid = nullptr;
};

GridFixture& Fixture() {
    static GridFixture fixture;
    return fixture;
}

void RepaintRecorded(benchmark::State& state) {
    GridFixture& f = Fixture();
    f.data->First();
    TRecordingCanvas canvas(f.grid->ClientRect());
    for (auto _ : state) {
        canvas.Clear();
        f.grid->PaintTo(canvas);
    }
    state.counters["cells"] = static_cast<double>(f.grid->ColCount() * f.grid->RowCount());
}
BENCHMARK(RepaintRecorded)->Unit(benchmark::kMicrosecond);

void RepaintOnBitmap(benchmark::State& state) {
    GridFixture& f = Fixture();
    f.data->First();
    TBitmap bitmap(1200, 600);
    for (auto _ : state)
        f.grid->PaintTo(bitmap.Canvas());
}
BENCHMARK(RepaintOnBitmap)->Unit(benchmark::kMicrosecond);

// Page Down and a repaint, wrapping to the first record at the end.
void ScrollAndRepaint(benchmark::State& state) {
    GridFixture& f = Fixture();
    f.data->First();
    TBitmap bitmap(1200, 600);
    for (auto _ : state) {
        Word key = VK_NEXT;
        f.grid->HandleKeyDown(key, {});
        if (f.data->Eof())
            f.data->First();
        f.grid->PaintTo(bitmap.Canvas());
    }
}
BENCHMARK(ScrollAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
