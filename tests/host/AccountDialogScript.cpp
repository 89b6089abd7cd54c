/*
 * Arms a zero-delay timer that fires once an event loop runs, normally the modal dialog's own, and
 * fills a record shared by the caller and the callback.
 */
#include "AccountDialogScript.h"

#include "host/AccountTreeDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kovi::host::testing {

std::shared_ptr<TAccountDialogSeen> AnswerNextAccountDialog(const String& typed, TDialogKey key) {
    auto seen = std::make_shared<TAccountDialogSeen>();
    QTimer::singleShot(0, [seen, typed, key] {
        // With no modal window, or one of another type, the callback does nothing and Shown stays
        // false.
        auto* const dialog = dynamic_cast<TAccountTreeDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        seen->Shown = true;
        // Read before typing, because a search can change the current account.
        seen->Preselected = dialog->CurrentNumber().value_or(String());
        if (!typed.empty())
            dialog->SearchBox()->setText(QString::fromStdString(typed));
        QKeyEvent press(QEvent::KeyPress,
                        key == TDialogKey::Enter ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog->SearchBox(), &press);
    });
    return seen;
}

} // namespace kovi::host::testing
