// The stand-in host program: loads the module from its own folder, hands the controller a
// manager object over the company database, opens the entry form and runs it.
#pragma once

#include "platform/core/Types.h"

#include <iosfwd>
#include <optional>

namespace kovi::host {

using platform::String;

// The registry key of the suite's configuration, under HKEY_LOCAL_MACHINE.
inline constexpr const char* ConfigurationKey = "Software\\QMC\\Tarvix";

// The class name under which the suite's lookup-data server is installed; a deployment setting of
// the module, which connects to it beside the application server.
inline constexpr const char* LookupDataServerClassName = "LookupData.Class1";

struct THostOptions {
    String ModuleFile;   // default: KOVI27C.so beside the host
    String DatabaseFile; // default: vantor-demo.db beside the host, seeded when missing
    String MessagesFile; // default: messages.txt beside the host
    String PhrasesFile;  // default: phrases.txt beside the host
    String UserID = "ADMIN";
    String CompanyID = "DEMO";
    String DataBase = "DEMO";
    std::optional<String> Condition;
    int StartAction = 0;
    int Rights = 255;
    String StartParam;
    bool Modal = false;
    // Closes the form and ends once it has shown (start-up measurements).
    bool QuitWhenShown = false;
    String ScreenshotFile;
};

// The options of the command line with the defaults filled in; none after printing what is
// wrong (or the usage, for --help) to `out`.
std::optional<THostOptions> ParseHostCommandLine(int argc, const char* const* argv,
                                                 std::ostream& out);
void PrintHostUsage(std::ostream& out);

// Runs the module until its form is gone; the process's exit code.
int RunHost(const THostOptions& options, std::ostream& log);

} // namespace kovi::host
