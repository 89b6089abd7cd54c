// Failures that end the host, said in the user's words: what could not be done, the file or the
// address concerned, and what to do about it.
#pragma once

#include "host/HostPrelude.h"
#include "platform/core/Exceptions.h"

#include <iosfwd>

namespace kovi::host {

KOVI_DECLARE_EXCEPTION(EHostError, Exception);

// Whether the host runs on a display someone can see (not offscreen).
bool HasDisplay();

// Writes the failure to `err` and, when asked, shows it in a message box as well.
void ReportHostError(const platform::String& text, std::ostream& err, bool withMessageBox);

} // namespace kovi::host
