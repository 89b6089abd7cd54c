// Creating, showing and freeing a form of 200 controls (labels, edits, buttons, check boxes and
// list-only combo boxes), against a plain Qt window of the same widgets made as plainly as Qt
// allows: the price of our properties, events and bridges over the widgets. Both sides run in
// each iteration, so the ratio compares the same moment of a noisy machine.
#include "bench/SideBySide.h"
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
#include <memory>

using namespace platform;

namespace {

constexpr int ControlCount = 200;
constexpr int Kinds = 5;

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

void FormOf200ControlsAgainstPlainQt(benchmark::State& state) {
    kovi::bench::SideBySide sides;
    for (auto _ : state) {
        sides.Ours(state, ShowOurForm);
        sides.Reference(ShowPlainQtWindow);
    }
    sides.Report(state, 1.3);
    state.SetItemsProcessed(state.iterations() * ControlCount);
}
BENCHMARK(FormOf200ControlsAgainstPlainQt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
