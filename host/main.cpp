// vantorhost: the stand-in host program. Its name carries "VANTOR", as the suite's host does, so
// that the module knows it runs inside a host.
#include "host/HostError.h"
#include "host/HostProgram.h"

#include <QApplication>
#include <iostream>

int main(int argc, char** argv) {
    using TCommand = kovi::host::THostCommandLine::TCommand;
    const kovi::host::THostCommandLine line = kovi::host::ParseHostCommandLine(argc, argv);
    switch (line.Command) {
    case TCommand::Help:
        kovi::host::PrintHostUsage(std::cout);
        return 0;
    case TCommand::Version:
        kovi::host::PrintHostVersion(std::cout);
        return 0;
    case TCommand::Wrong:
        std::cerr << "vantorhost: " << line.Error << "; see vantorhost --help\n";
        return 2;
    case TCommand::Run:
        break;
    }
    // The widget application lives in main, so that it is made after the platform library's
    // statics and gone before them: destroyed among them at exit it would outlive what Qt made
    // later (a message box's resources) and crash.
    QApplication application(argc, argv);
    try {
        return kovi::host::RunHost(line.Options, std::cout);
    } catch (const std::exception& e) {
        kovi::host::ReportHostError(e.what(), std::cerr, kovi::host::HasDisplay());
        return 1;
    }
}
