// The exception report: the details of an exception, one line per item, in the daily file
// "Alert_GXERPGenerator_YYYYMMDD.log" of the folder "Log". Lines are written as the alert logs
// write theirs, with the time in the regional settings' short date and long time.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <vector>

namespace kovi {

// The client or server path of the registry, else the folder for temporary files. Never fails.
String GetLogBasePath();

String ExceptionReportFileName(TDateTime date);
// "[" + the date and time by the regional settings + "] " + Text.
String ExceptionReportLine(const String& text, TDateTime now);

// The lines of a report: a frame line naming Where, then (when E is given) the kind, code and
// message of E and their count, then the programmer's message when it is not blank. Messages
// are taken as they are.
std::vector<String> ExceptionReportLines(const platform::Exception* e, const String& where,
                                         const String& programmerMessage);

// Appends one line to the exception report in the first writable folder "Log" under the client
// path, the server path or the folder for temporary files. False when none takes it; never raises.
bool WriteGeneratorAlert(const String& text) noexcept;
// Writes the lines of ExceptionReportLines; false when one of them could not be written.
bool WriteExceptionReport(const platform::Exception* e, const String& where,
                          const String& programmerMessage) noexcept;

} // namespace kovi
