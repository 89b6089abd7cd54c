/*
 * Turns an exception into lines of text and appends them to a log file named after the day.
 * WriteExceptionReport has ExceptionReportLines build the whole report first, then passes the
 * lines one by one to WriteGeneratorAlert, which stamps the time and chooses the file. Both
 * writers turn an exception raised on the way into false, so a failing report does not disturb its
 * caller.
 */
#include "foundation/ExceptionReport.h"

#include "foundation/AlertLog.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/sys/SystemInfo.h"

#include <cstdio>

namespace kovi {

namespace {

const String FrameDashes(34, '-');

// Numbers as "%.2d" writes them.
String TwoDigits(int number) {
    // The precision is a minimum number of digits: 1 gives "01" and 123 stays "123". 16 bytes hold
    // any 32-bit number with sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", number);
    return text;
}

String CodedEntry(const char* kind, int number, long code, const String& message) {
    return String(kind) + " Error " + TwoDigits(number) + ": Code: " + std::to_string(code) +
           ", Message: " + message;
}

} // namespace

String GetLogBasePath() {
    const String path = GetClientOrServerPath();
    return path.empty() ? platform::TempFolder() : path;
}

String ExceptionReportFileName(TDateTime date) {
    return "Alert_GXERPGenerator_" + platform::FormatDateTime("yyyymmdd", date) + ".log";
}

String ExceptionReportLine(const String& text, TDateTime now) {
    return "[" + platform::DateTimeToStr(now) + "] " + text;
}

std::vector<String> ExceptionReportLines(const platform::Exception* e, const String& where,
                                         const String& programmerMessage) {
    std::vector<String> lines;
    // Trim only decides whether a place is named. Where = "Save" gives 34 dashes, " on Save " and
    // 34 dashes; a blank Where gives one run of 68.
    const String place = platform::Trim(where).empty() ? String() : " on " + where + " ";
    lines.push_back(FrameDashes + place + FrameDashes);
    if (e) {
        lines.push_back("讯息信息:");
        // The system reports operating-system errors with their code; every other kind,
        // input/output errors included, carries no code here and is reported by class name.
        if (const auto* osError = dynamic_cast<const platform::EOSError*>(e))
            lines.push_back(CodedEntry("EWin32Error", 1, osError->ErrorCode, osError->Message));
        else
            lines.push_back("Exception is " + String(e->ClassName()) + "\r\nMessage " +
                            TwoDigits(1) + ": " + e->Message);
        lines.push_back("ErrorMessage Count: 1");
    }
    if (!platform::Trim(programmerMessage).empty())
        lines.push_back("Programer Message: " + programmerMessage);
    return lines;
}

bool WriteGeneratorAlert(const String& text) noexcept {
    try {
        // The clock is read once, so a line written around midnight carries the same day as its
        // file's name.
        const TDateTime now = platform::Now();
        return AppendLogLine(LogFolderCandidates({platform::TempFolder()}),
                             ExceptionReportFileName(now), ExceptionReportLine(text, now));
    } catch (...) {
        return false;
    }
}

bool WriteExceptionReport(const platform::Exception* e, const String& where,
                          const String& programmerMessage) noexcept {
    try {
        bool written = true;
        // The write stands left of && so that the remaining lines are still tried after one has
        // failed.
        for (const String& line : ExceptionReportLines(e, where, programmerMessage))
            written = WriteGeneratorAlert(line) && written;
        return written;
    } catch (...) {
        return false;
    }
}

} // namespace kovi
