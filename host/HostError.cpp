/*
 * Tells whether a person can see the host's windows and reports failures, first to a stream and
 * then, if wanted, in a message box.
 */
#include "host/HostError.h"

#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <ostream>

namespace kovi::host {

bool HasDisplay() {
    if (QGuiApplication::instance() == nullptr)
        return false;
    const QString platformName = QGuiApplication::platformName();
    return platformName != "offscreen" && platformName != "minimal";
}

void ReportHostError(const platform::String& text, std::ostream& err, bool withMessageBox) {
    err << "vantorhost: " << text << std::endl;
    if (!withMessageBox)
        return;
    // The text is already written, so a failing box just adds a second line.
    try {
        platform::MessageDlg(text, platform::mtError, {platform::mbOK}, 0);
    } catch (const std::exception& e) {
        err << "vantorhost: the message could not be shown (" << e.what() << ")" << std::endl;
    }
}

} // namespace kovi::host
