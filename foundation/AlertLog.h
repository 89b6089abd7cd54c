// The alert logs: plain text files of one line per event in the folder "Log" of the installation.
// There are no levels, no size limits and no locking; a new file starts with each period.
//
// Log files are written in the system's ANSI code page, each line ending with "\r\n". A line goes
// out in a single append, so lines of several processes writing the same file do not interleave.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Types.h"

#include <vector>

namespace kovi {

// Where a log may go, best first: the folder "Log" under the client path of the registry, under
// the server path, and then under each of the writer's own fallback folders. A writer tries them
// in order and stops at the first that takes the line, so a folder that cannot be written loses
// nothing while another can. Folders are native, without a trailing "/", each listed once.
std::vector<String> LogFolderCandidates(const std::vector<String>& fallbackBases);

// The registry value ClientPath under Software\QMC\Tarvix, or ServerPath when ClientPath is empty;
// empty when neither is set, the key is missing or the registry cannot be read.
String GetClientOrServerPath();

// The date text of a log file: "YYYYMM" for the period "M", "YYYY" for "Y", "YYYYMMDD" for "D"
// and every other period.
String AlertLogPeriodText(const String& period, TDateTime date);
// "Alert_" + log name + "_" + period text + ".log"; no ".log" when the log name contains ".".
String AlertLogFileName(const String& logName, const String& period, TDateTime date);
// "[YYYY/MM/DD hh:nn:ss:zzz] " + text, "/" and ":" being the separators of the regional settings.
String AlertLogLine(const String& text, TDateTime now);

// Appends Line (UTF-8) with "\r\n" to the file FileName in Folder, creating both when missing;
// false when the file cannot be opened or written. Never raises.
bool AppendLogLine(const String& folder, const String& fileName, const String& line) noexcept;
// Appends to the file in the first of Folders that takes the line; false when none does.
bool AppendLogLine(const std::vector<String>& folders, const String& fileName,
                   const String& line) noexcept;

// Appends "[time] Text" to the alert log LogName of the current Period ("D" daily, "M" monthly,
// "Y" yearly) in the first writable folder of LogFolderCandidates, the last resort being the
// folder of the running executable and then the folder for temporary files. True when the line
// was written. Never raises.
bool WriteAlertLog(const String& logName, const String& text, const String& period) noexcept;

} // namespace kovi
