/*
 * Reads and writes clipboard text through Qt when a GUI application exists, and through a string
 * local to the process otherwise. The choice is made anew on each call. Beeps are counted whether
 * or not one can sound.
 */
#include "platform/ui/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <optional>

namespace platform {
namespace {

// Without a Qt application the text stays in the process.
std::optional<String>& LocalText() {
    static std::optional<String> text;
    return text;
}

// The cast gives null both when there is no application object and when it is a plain
// QCoreApplication, which has no clipboard.
QClipboard* SystemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

std::size_t& BeepCount() {
    static std::size_t count = 0;
    return count;
}

} // namespace

String TClipboard::AsText() const {
    if (QClipboard* cb = SystemClipboard())
        return cb->text().toStdString();
    return LocalText().value_or(String());
}

void TClipboard::SetAsText(const String& text) {
    if (QClipboard* cb = SystemClipboard())
        cb->setText(QString::fromStdString(text));
    else
        LocalText() = text;
}

bool TClipboard::HasText() const {
    if (QClipboard* cb = SystemClipboard())
        return !cb->text().isEmpty();
    return LocalText().has_value() && !LocalText()->empty();
}

void TClipboard::Clear() {
    if (QClipboard* cb = SystemClipboard())
        cb->clear();
    // Done in both cases, so text kept from before the application existed cannot turn up again
    // later.
    LocalText().reset();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

void MessageBeep(Cardinal) {
    // Counted first and unconditionally; the sound itself needs a QApplication.
    ++BeepCount();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

std::size_t MessageBeepCount() {
    return BeepCount();
}

} // namespace platform
