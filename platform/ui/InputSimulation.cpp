/*
 * Builds Qt key and mouse events and sends them to a control's widget. sendEvent delivers at once,
 * so the handlers have run when a call returns. A press is followed by its release, and a control
 * without a widget gets nothing. The focus is not moved first: the events go to the given
 * control's widget wherever the focus is.
 */
#include "platform/ui/InputSimulation.h"

#include "platform/ui/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

void SimulateKey(TWinControl& control, Word key, TShiftState shift, const String& text) {
    QWidget* widget = control.Widget();
    if (!widget)
        return;
    int qtKey = QtKeyFromVirtualKey(key);
    // Qt reports Shift+Tab as a key of its own, and the key table yields Key_Tab for VK_TAB.
    if (qtKey == Qt::Key_Tab && shift.Contains(ssShift))
        qtKey = Qt::Key_Backtab;
    const auto modifiers =
        Qt::KeyboardModifiers(static_cast<int>(QtModifiersFromShiftState(shift)));
    QString typed = QString::fromStdString(text);
    // On a real keyboard these keys carry a control character as their text, so one is supplied
    // unless the caller gave a text.
    if (typed.isEmpty() && (key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK))
        typed = QChar(key == VK_RETURN ? '\r' : key == VK_ESCAPE ? '\x1b' : '\b');
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, typed);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, typed);
    QCoreApplication::sendEvent(widget, &release);
}

void SimulateTyping(TWinControl& control, const String& text) {
    const QString q = QString::fromStdString(text);
    for (QChar c : q) {
        const ushort u = c.toUpper().unicode();
        // Letters and digits have virtual keys equal to their upper-case character: 'a' goes out
        // as key A with the text "a". Other characters, such as a comma, travel as text with an
        // unknown key.
        const Word key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? u : 0;
        // Fetched again for each character, since a handler of the previous one may have removed
        // the widget; typing then stops.
        QWidget* widget = control.Widget();
        if (!widget)
            return;
        const int qtKey = key ? QtKeyFromVirtualKey(key) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

void SimulateClick(TControl& control, int x, int y) {
    auto* win = dynamic_cast<TWinControl*>(&control);
    TWinControl* target = win ? win : control.Parent();
    if (!target || !target->Widget())
        return;
    // A graphic control has no window, so its point is moved into the parent's: (3, 4) in a
    // control at (10, 20) becomes (13, 24).
    const QPoint pos = win ? QPoint(x, y) : QPoint(control.Left() + x, control.Top() + y);
    QWidget* widget = target->Widget();
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // Qt lists the buttons still held after the event, hence none on release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace platform
