// The appserver executable: serves "MXLT52S.Class1" (and the lookup-data server's class) over
// the socket transport.
//
//   appserver --database FILE [--port N] [--address A] [--lookup-server NAME] [--seed]
//             [--seed-dir DIR]
//   appserver --init-db FILE [--seed-dir DIR]
//   appserver --help | --version
#include "appserver/KoviServerObject.h"
#include "appserver/Schema.h"
#include "appserver/Seed.h"
#include "appserver/ServerLimits.h"
#include "platform/remote/AutomationServer.h"

#include <charconv>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

using kovi::appserver::String;

// The port the clients use when their configuration names none.
constexpr int DefaultPort = 211;

// Turns the command line into one of two runs: creating a seeded database file and exiting, or
// serving a database until SIGINT or SIGTERM arrives. main answers help and version requests
// first, then Parse fills a CommandLine, and whichever of its two file names is set decides
// between CreateDatabase and Serve. Serve depends on its order of steps: check the schema, block
// the signals, register the classes, start the listener, then wait. The exit code is 2 for bad
// arguments and 1 for a platform exception or an init file that already exists.
struct CommandLine {
    String DatabaseFile;
    String InitFile;
    String Address = platform::FrameServerSettings::LoopbackAddress;
    int Port = DefaultPort;
    String LookupServer = kovi::appserver::LookupDataServerProgID;
    bool SeedWhenMissing = false;
    kovi::appserver::SeedOptions Seed;
    kovi::appserver::ServerLimits Limits;
};

// Defaults are streamed from the constants and functions the program itself uses, so the text
// follows them. The default address is the exception: it is spelled out and must be edited by hand
// if LoopbackAddress changes.
void PrintUsage(std::ostream& out) {
    out << "usage: appserver --database FILE [--port N] [--address A] [--lookup-server NAME]\n"
           "                 [--seed] [--seed-dir DIR]\n"
           "       appserver --init-db FILE [--seed-dir DIR]\n"
           "       appserver --help | --version\n"
           "  --database FILE  the database to serve\n"
           "  --port N         port to listen on (default "
        << DefaultPort
        << "; ports below 1024 need privileges)\n"
           "  --address A      numeric address to listen on (default 127.0.0.1: this machine\n"
           "                   only; 0.0.0.0 for every network)\n"
           "  --lookup-server NAME  the class of the lookup-data server, which the clients\n"
           "                   connect to beside the application server at login (default "
        << kovi::appserver::LookupDataServerProgID
        << ")\n"
           "  --seed           create and seed the database first when it does not exist\n"
           "  --init-db FILE   create FILE with the demo company and exit\n"
           "  --seed-dir DIR   folder of the seed's CSV files (default "
        << kovi::appserver::DefaultSeedDirectory() << ")\n"
        << kovi::appserver::ServerLimits::Usage()
        << "  --version        print the version and exit\n";
}

// from_chars stops at the first character that is no digit, so the comparison with the end refuses
// "80x", and ec reports an empty text or a number too large for int. 70000 parses and is already
// stored in port when the range test refuses it, so a caller must not use port after false.
bool ParsePort(std::string_view text, int& port) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536;
}

// Parses the arguments; false after saying what is wrong.
bool Parse(int argc, char** argv, CommandLine& line) {
    const auto wrong = [](const String& what) {
        std::cerr << "appserver: " << what << "; see appserver --help\n";
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Options whose value is kept as plain text share one branch below through this pointer to
        // the field they fill. Null means --seed, --port, an option of ServerLimits or an unknown
        // word.
        String* const text = argument == "--database"        ? &line.DatabaseFile
                             : argument == "--init-db"       ? &line.InitFile
                             : argument == "--seed-dir"      ? &line.Seed.Directory
                             : argument == "--lookup-server" ? &line.LookupServer
                             : argument == "--address"       ? &line.Address
                                                             : nullptr;
        // --seed comes first because it takes no value. Unknown words are refused next, before the
        // test for a missing value, so a misspelt last option is reported as unknown.
        if (argument == "--seed") {
            line.SeedWhenMissing = true;
        } else if (text == nullptr && argument != "--port" &&
                   !kovi::appserver::ServerLimits::IsOption(argument)) {
            return wrong("unknown option \"" + String(argument) + "\"");
        } else if (i + 1 >= argc) {
            // Past this test argv[i + 1] exists, which each ++i below relies on. The value is
            // taken as it stands: "--database --seed" makes "--seed" the file name.
            return wrong(String(argument) + " needs a value");
        } else if (text != nullptr) {
            *text = argv[++i];
        } else if (argument != "--port") {
            // Parse runs outside main's try block, so a conversion error has to be turned into a
            // message here to end with exit code 2.
            try {
                line.Limits.TakeOption(argument, argv[++i]);
            } catch (const platform::EConvertError& e) {
                return wrong(e.Message);
            }
        } else if (!ParsePort(argv[++i], line.Port)) {
            return wrong("bad port \"" + String(argv[i]) + "\" (1 to 65535)");
        }
    }
    // Equal flags mean neither file was given (true == true) or both were (false == false). An
    // empty value counts as not given. main relies on exactly one being set.
    if (line.DatabaseFile.empty() == line.InitFile.empty())
        return wrong("give either --database or --init-db");
    return true;
}

// The local date as eight digits, such as 20240105 for 5 January 2024.
String TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// The options are taken by value because the date and the default folder are filled in on the
// copy; Serve holds only a const CommandLine.
void CreateDatabase(const String& file, kovi::appserver::SeedOptions seed) {
    seed.Today = TodayText();
    if (seed.Directory.empty())
        seed.Directory = kovi::appserver::DefaultSeedDirectory();
    kovi::appserver::CreateSeededDatabase(file, seed);
}

int Serve(const CommandLine& line) {
    // An existing file is never seeded again, so --seed can stay on the command line for every
    // start.
    if (!std::filesystem::exists(line.DatabaseFile)) {
        if (!line.SeedWhenMissing)
            throw platform::EDatabaseError("the database \"" + line.DatabaseFile +
                                           "\" does not exist (--seed creates it)");
        CreateDatabase(line.DatabaseFile, line.Seed);
    }
    {
        // The braces limit this Database to the check: it is destroyed before the classes are
        // registered and the listener starts.
        kovi::appserver::Database check(line.DatabaseFile);
        kovi::appserver::CheckSchema(check);
    }

    // Signals are taken by sigwait below; block them before the server's threads start so
    // that none of those threads receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A thread inherits the mask of the thread that creates it. sigwait needs the block too:
    // otherwise a signal would take its default action and end the process before server.Stop
    // runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    kovi::appserver::ServerOptions options;
    options.DatabaseFile = line.DatabaseFile;
    options.Limits = line.Limits.Statements;
    const platform::OleFactoryRegistration registration =
        kovi::appserver::RegisterAppServer(options);
    std::vector<String> served{kovi::appserver::AppServerProgID};
    // Declared outside the if so that it lasts until Serve returns, and before server so that it
    // is destroyed after it.
    platform::OleFactoryRegistration lookup;
    if (!line.LookupServer.empty() && line.LookupServer != kovi::appserver::AppServerProgID) {
        lookup = kovi::appserver::RegisterLookupDataServer(line.LookupServer);
        served.push_back(line.LookupServer);
    }
    platform::TAutomationServer server(platform::ServeRegisteredClasses(served));
    platform::FrameServerSettings settings;
    settings.Address = line.Address;
    settings.Port = line.Port;
    // The limits go two ways: Statements went into the server options above, and ApplyTo changes
    // the transport settings, which must happen before Start receives them.
    line.Limits.ApplyTo(settings);
    server.Start(settings);
    std::cout << "appserver: serving " << line.DatabaseFile << " on " << line.Address << ":"
              << server.Port() << std::endl;

    int received = 0;
    // A signal that arrived during start-up is still pending and is taken at once. Both signals
    // lead to the same stop, so received is not looked at.
    sigwait(&signals, &received);
    // Stopping abandons the calls being answered: their statements stop within moments and
    // roll back what they had not committed; every committed save stays.
    server.Stop();
    std::cout << "appserver: stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line;
    // This scan goes over all arguments before Parse sees them, so --help or --version works even
    // beside options that Parse would refuse.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (argument == "--version") {
            std::cout << "appserver " << kovi::appserver::ProgramVersion << "\n";
            return 0;
        }
    }
    if (!Parse(argc, argv, line))
        return 2;
    try {
        if (!line.InitFile.empty()) {
            if (std::filesystem::exists(line.InitFile)) {
                std::cerr << "appserver: \"" << line.InitFile
                          << "\" exists already; it is left as it is\n";
                return 1;
            }
            CreateDatabase(line.InitFile, line.Seed);
            std::cout << "appserver: created " << line.InitFile << "\n";
            return 0;
        }
        return Serve(line);
    } catch (const platform::Exception& e) {
        std::cerr << "appserver: " << e.Message << "\n";
        return 1;
    }
}
