// The reference of the start-up benchmark: a minimal Qt program that shows one window of 8
// labels and ends once it has shown.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 1; i <= 8; ++i)
        layout->addWidget(new QLabel(QStringLiteral("标签 %1").arg(i)));
    window.show();
    QApplication::processEvents();
    return 0;
}
