// The stand-in host program: loads the module, hands the controller a manager object over the
// company database, opens the entry form and runs it until the form is gone.
#pragma once

#include "host/HostPrelude.h"
#include "host/HostSettings.h"

#include <iosfwd>
#include <optional>

namespace kovi::host {

struct THostOptions {
    String ModuleFile;   // default: the installation's KOVI27C.so
    String DatabaseFile; // default: the demo database in the user's data folder
    // An explicit database that does not exist is made with the demo data instead of refused.
    bool CreateDatabase = false;
    String MessagesFile; // default: messages.txt of the installation
    String PhrasesFile;  // default: phrases.txt of the installation
    // The application server for this and the next runs (kept in the settings file).
    std::optional<TServerAddress> Server;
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

struct THostCommandLine {
    enum class TCommand { Run, Help, Version, Wrong };
    TCommand Command = TCommand::Run;
    THostOptions Options;
    // What is wrong, for Wrong.
    String Error;
};

// The start parameter handed to the module: for the start actions that add or edit with values
// (7 and 8) the text's "NAME=VALUE" pairs, separated by ";", as the table of names (row 0) and
// values (row 1) the module takes; for the others the text as it stands.
Variant StartParameter(int startAction, const String& text);

// The options of the command line; files named are made absolute.
THostCommandLine ParseHostCommandLine(int argc, const char* const* argv);
void PrintHostUsage(std::ostream& out);
void PrintHostVersion(std::ostream& out);

// Runs the module until its form is gone; the process's exit code. Failures that end the host
// raise, EHostError in the user's words.
int RunHost(const THostOptions& options, std::ostream& log);

} // namespace kovi::host
