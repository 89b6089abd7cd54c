// Creating, showing and freeing a form of 200 controls (labels, edits, buttons, check boxes and
// list-only combo boxes), against a plain Qt window of the same widgets made as plainly as Qt
// allows: the price of our properties, events and bridges over the widgets. Both sides run in
// each iteration, so the ratio compares the same moment of a noisy machine.
#include "platform/ui/CheckCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace platform;

namespace {

constexpr int ControlCount = 200;
constexpr int Kinds = 5;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ShowOurForm() {
    std::unique_ptr<TForm> form(NewComponent<TForm>(nullptr));
    form->SetBounds(0, 0, 800, 600);
    for (int i = 0; i < ControlCount; ++i) {
        TControl* control = nullptr;
        switch (i % Kinds) {
        case 0:
            control = NewComponent<TLabel>(form.get());
            control->SetCaption("科目");
            break;
        case 1:
            control = NewComponent<TEdit>(form.get());
            control->SetText("1001");
            break;
        case 2:
            control = NewComponent<TButton>(form.get());
            control->SetCaption("确定");
            break;
        case 3:
            control = NewComponent<TCheckBox>(form.get());
            control->SetCaption("含");
            break;
        default: {
            auto* combo = NewComponent<TComboBox>(form.get());
            combo->SetStyle(csDropDownList);
            combo->Items()->SetCommaText("人民币,美元");
            control = combo;
            break;
        }
        }
        control->SetParent(form.get());
        control->SetBounds((i % 8) * 100, (i / 8) * 24, 95, 21);
    }
    form->Show();
    QApplication::processEvents();
}

void ShowPlainQtWindow() {
    auto window = std::make_unique<QWidget>();
    window->setGeometry(0, 0, 800, 600);
    for (int i = 0; i < ControlCount; ++i) {
        QWidget* widget = nullptr;
        switch (i % Kinds) {
        case 0:
            widget = new QLabel(QString::fromUtf8("科目"), window.get());
            break;
        case 1:
            widget = new QLineEdit(QStringLiteral("1001"), window.get());
            break;
        case 2:
            widget = new QPushButton(QString::fromUtf8("确定"), window.get());
            break;
        case 3:
            widget = new QCheckBox(QString::fromUtf8("含"), window.get());
            break;
        default: {
            auto* combo = new QComboBox(window.get());
            combo->addItems({QString::fromUtf8("人民币"), QString::fromUtf8("美元")});
            widget = combo;
            break;
        }
        }
        widget->setGeometry((i % 8) * 100, (i / 8) * 24, 95, 21);
    }
    window->show();
    QApplication::processEvents();
}

// Reports ours_ms and qt_ms (the mean of one form, made, shown and freed) and their ratio.
void FormOf200ControlsAgainstPlainQt(benchmark::State& state) {
    double ours = 0, qt = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ShowOurForm();
        ours += MillisecondsSince(start);
        start = Clock::now();
        ShowPlainQtWindow();
        qt += MillisecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["qt_ms"] = qt / n;
    state.counters["ratio"] = qt > 0 ? ours / qt : 0;
    state.SetItemsProcessed(state.iterations() * ControlCount);
}
BENCHMARK(FormOf200ControlsAgainstPlainQt)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
