/*
 * Turns the command line into options and runs the host from preparing its files to closing the
 * form. RunHost settles folders, settings and database first, then builds the services, registers
 * the servers, checks the login, loads the module and drives the form through the module's
 * controller. A failure in the early steps therefore ends the run before the module is loaded.
 * Expected failures are raised as EHostError with advice for the user, and a normal run returns 0.
 * Several objects in RunHost refer to earlier ones, so the order of their declarations matters.
 */
#include "host/HostProgram.h"

#include "appserver/DataAccess.h"
#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "forms/DLLBaseCtrller.h"
#include "host/HostError.h"
#include "host/HostFolders.h"
#include "host/HostServices.h"
#include "host/LoginCheck.h"
#include "host/ShellWindow.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Variant.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screenshot.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <utility>

namespace kovi::host {

namespace fs = std::filesystem;

namespace {

// Accepts a text only when all of it is one number in range: "12x", "+5" and an empty text fail.
// For "12x" `value` has already become 12, so callers must look at the result first.
bool ParseInteger(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Keeps one phrase per line. The carriage return of a file with Windows line ends is removed
// before the empty test, so a blank line there is skipped as well.
std::vector<String> ReadPhrases(const String& fileName) {
    std::vector<String> phrases;
    std::ifstream in(fileName);
    if (!in)
        throw EHostError("The phrase list " + fileName +
                         " cannot be read. Reinstall the program to restore it.");
    for (String line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            phrases.push_back(line);
    }
    return phrases;
}

// Deletes the controller, which closes a form still open, before the module goes.
struct TControllerDeleter {
    void operator()(TDLLBaseController* controller) const { delete controller; }
};
using TControllerPtr = std::unique_ptr<TDLLBaseController, TControllerDeleter>;

const char* NotificationName(std::int32_t code) {
    switch (code) {
    case NotifyCode::Created:
        return "created";
    case NotifyCode::Shown:
        return "shown";
    case NotifyCode::Hidden:
        return "hidden";
    case NotifyCode::Destroyed:
        return "destroyed";
    case NotifyCode::Closed:
        return "closed";
    default:
        return "unknown";
    }
}

} // namespace

// Options and defaults are written out by hand here, so a change in ParseHostCommandLine has to be
// repeated in this text.
void PrintHostUsage(std::ostream& out) {
    out << "usage: vantorhost [options]\n"
           "Opens the financial report format program as a user of a company.\n"
           "  --user ID            user (default ADMIN)\n"
           "  --company ID         company (default DEMO)\n"
           "  --dbname NAME        the company's database name (default DEMO)\n"
           "  --server HOST:PORT   the application server, kept in the settings for the next\n"
           "                       runs (default from the settings, else 127.0.0.1:211);\n"
           "                       127.0.0.1 is the server inside the host on the database\n"
           "                       file, any other address a server reached over the network\n"
           "  --database FILE      the database file of the server inside the host (default:\n"
           "                       the demo database in ~/.local/share/kovi, made with the\n"
           "                       demo data on the first run)\n"
           "  --create-database    make the --database file with the demo data when missing\n"
           "  --module FILE        the module (default: KOVI27C.so of the installation)\n"
           "  --messages FILE      the message table (default: messages.txt of the installation)\n"
           "  --condition TEXT     the query condition handed to the form\n"
           "  --start-action N     the start action (1 add, 3 edit, 5 print, 7/8 with values...)\n"
           "  --rights N           the rights bits (default 255: everything)\n"
           "  --start-param TEXT   the start parameter of start actions 7, 8 and 10; for 7\n"
           "                       and 8 the values as NAME=VALUE;NAME=VALUE\n"
           "  --modal              show the form modally\n"
           "  --screenshot FILE    save a PNG of the form once it shows, then quit\n"
           "  --quit-when-shown    close the form once it shows, then quit\n"
           "  --help               print this and exit\n"
           "  --version            print the version and exit\n"
           "Settings and the registry file live in ~/.config/kovi, logs in ~/.local/state/kovi\n"
           "(or where XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME point).\n";
}

void PrintHostVersion(std::ostream& out) {
    out << "vantorhost " << appserver::ProgramVersion << " (host interface "
        << HostDependencyVersion << ")\n";
}

// Actions 7 and 8 take name and value pairs, other actions the text unchanged. "A=1; B =x=y;C;=9"
// gives A with "1", B with "x=y" and C with an empty text: the first "=" separates, names are
// trimmed, and an entry without a name is dropped.
Variant StartParameter(int startAction, const String& text) {
    if (startAction != 7 && startAction != 8)
        return Variant(text);
    std::vector<std::pair<String, Variant>> pairs;
    for (const String& entry : platform::SplitText(text, ';')) {
        const std::size_t equals = entry.find('=');
        String name = platform::Trim(entry.substr(0, equals));
        if (!name.empty())
            pairs.emplace_back(
                std::move(name),
                Variant(equals == String::npos ? String() : entry.substr(equals + 1)));
    }
    return platform::VarNameValueArray(pairs);
}

// Reads from left to right and stops at the first --help, --version or mistake, so what follows is
// not looked at. The caller must look at Command before using Options, since a wrong line leaves
// them partly filled. Of an option given twice the last value counts.
THostCommandLine ParseHostCommandLine(int argc, const char* const* argv) {
    using TCommand = THostCommandLine::TCommand;
    THostCommandLine line;
    THostOptions& options = line.Options;
    const auto wrong = [&line](const String& what) {
        line.Command = TCommand::Wrong;
        line.Error = what;
        return line;
    };
    // Each table maps an option to the member it fills, so a plain text or number option needs one
    // more entry here and no new branch.
    const std::pair<std::string_view, String THostOptions::*> texts[] = {
        {"--user", &THostOptions::UserID},
        {"--company", &THostOptions::CompanyID},
        {"--dbname", &THostOptions::DataBase},
        {"--database", &THostOptions::DatabaseFile},
        {"--module", &THostOptions::ModuleFile},
        {"--messages", &THostOptions::MessagesFile},
        {"--start-param", &THostOptions::StartParam},
        {"--screenshot", &THostOptions::ScreenshotFile}};
    const std::pair<std::string_view, int THostOptions::*> numbers[] = {
        {"--start-action", &THostOptions::StartAction}, {"--rights", &THostOptions::Rights}};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.Command = TCommand::Help;
            return line;
        }
        if (argument == "--version") {
            line.Command = TCommand::Version;
            return line;
        }
        if (argument == "--modal" || argument == "--create-database") {
            (argument == "--modal" ? options.Modal : options.CreateDatabase) = true;
            continue;
        }
        if (argument == "--quit-when-shown") {
            options.QuitWhenShown = true;
            continue;
        }
        const auto text = std::find_if(std::begin(texts), std::end(texts),
                                       [argument](const auto& t) { return t.first == argument; });
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [argument](const auto& n) { return n.first == argument; });
        const bool known = text != std::end(texts) || number != std::end(numbers) ||
                           argument == "--condition" || argument == "--server";
        if (!known)
            return wrong("unknown option \"" + String(argument) + "\"");
        if (i + 1 >= argc)
            return wrong(String(argument) + " needs a value");
        // The next argument is taken whatever it looks like: "--user --modal" sets the user to
        // "--modal".
        const std::string_view value = argv[++i];
        // The two special options come first, then the text table. After these only a number
        // option can be left, because `known` ruled out the rest, so `number` points at an entry.
        if (argument == "--condition") {
            options.Condition = String(value);
        } else if (argument == "--server") {
            options.Server = ParseServerAddress(value);
            if (!options.Server)
                return wrong("--server needs HOST:PORT, not \"" + String(value) + "\"");
        } else if (text != std::end(texts)) {
            options.*(text->second) = String(value);
        } else if (!ParseInteger(value, options.*(number->second))) {
            return wrong(String(argument) + " needs a number, not \"" + String(value) + "\"");
        }
    }
    // Rules between options wait for the end of the loop, because the options may come in any
    // order.
    if (options.Modal && !options.ScreenshotFile.empty())
        return wrong("--screenshot shows the form modelessly; leave out --modal");
    if (options.CreateDatabase && options.DatabaseFile.empty())
        return wrong("--create-database needs --database FILE");
    // File names become absolute against the current folder: "../x.db" given in /home/a/b becomes
    // /home/a/x.db. Empty names stay empty, since RunHost and PrepareDatabase read them as a
    // request for the default.
    for (String* file : {&options.ModuleFile, &options.DatabaseFile, &options.MessagesFile,
                         &options.PhrasesFile}) {
        if (!file->empty())
            *file = fs::absolute(*file).lexically_normal().string();
    }
    return line;
}

namespace {

// The database the host serves: the one named, or the demo database made on the first run.
String PrepareDatabase(const THostOptions& options, const THostFolders& folders,
                       std::ostream& log) {
    // An existing file is returned unopened. A missing demo database is made without asking, but a
    // named one only with --create-database, so a mistyped name ends in an error and not in a new
    // database.
    const bool demo = options.DatabaseFile.empty();
    const String file = demo ? folders.DemoDatabaseFile() : options.DatabaseFile;
    std::error_code ignored;
    if (fs::exists(file, ignored))
        return file;
    if (!demo && !options.CreateDatabase)
        throw EHostError("The database " + file +
                         " does not exist. Give an existing database with --database, or add "
                         "--create-database to make it with the demo data.");
    appserver::SeedOptions seed;
    seed.Directory = appserver::DefaultSeedDirectory();
    try {
        appserver::CreateSeededDatabase(file, seed);
    } catch (const platform::Exception& e) {
        // Another host made it at the same time: it is complete, since it has its name.
        if (fs::exists(file, ignored))
            return file;
        throw EHostError("The database " + file + " cannot be made (" + e.Message +
                         "). Check that its folder can be written and that the seed folder " +
                         seed.Directory + " is complete; reinstalling restores the seed.");
    }
    log << "created the demo database " << file << "\n";
    return file;
}

// The connection that checked the file serves the host's own services afterwards.
appserver::CompanyDatabase RequireCompanyDatabase(const String& file) {
    try {
        return appserver::CompanyDatabase(file);
    } catch (const platform::Exception& e) {
        throw EHostError("The database " + file + " cannot be used (" + e.Message +
                         "). It is damaged, unreadable or no company database: restore it from "
                         "a backup, or give another file with --database.");
    }
}

} // namespace

// A modal form, a quick close and a screenshot end the run without the shell window; only the
// ordinary run shows it and enters the message loop. Failures leave as exceptions.
int RunHost(const THostOptions& options, std::ostream& log) {
    platform::Application->Initialize();
    platform::Application->SetTitle("Vantor");
    const THostFolders folders = THostFolders::Locate();
    const auto shipped = [&folders](const String& given, const char* name) {
        return given.empty() ? folders.SharedData + name : given;
    };
    const String moduleFile = options.ModuleFile.empty() ? folders.ModuleFile : options.ModuleFile;
    const String messagesFile = shipped(options.MessagesFile, "messages.txt");

    const String clientFolder = PrepareClientFolder(folders, log);
    // The registry may name a client folder of the user's own, so the settings file follows that
    // folder and not folders.Config.
    const String settingsFile =
        platform::IncludeTrailingPathDelimiter(platform::NativePath(clientFolder)) + "TarvixC.ini";
    // The new address is written before the settings are read, so this run uses it too and not
    // just the next.
    if (options.Server) {
        THostSettings::WriteServer(settingsFile, *options.Server);
        log << "the server " << options.Server->Text() << " is kept in " << settingsFile << "\n";
    }
    const THostSettings settings = THostSettings::Read(settingsFile);
    const String databaseFile = PrepareDatabase(options, folders, log);
    appserver::CompanyDatabase hostDatabase = RequireCompanyDatabase(databaseFile);

    // The shell is declared before the services because they post texts to it through a reference,
    // so it must outlive them. `log` is held by reference as well.
    TShellWindow shell(nullptr);
    THostServicesOptions serviceOptions;
    serviceOptions.DatabaseFile = databaseFile;
    serviceOptions.Database = std::move(hostDatabase);
    serviceOptions.MessageTableFile = messagesFile;
    serviceOptions.Phrases = ReadPhrases(shipped(options.PhrasesFile, "phrases.txt"));
    serviceOptions.Dialogs = CreateQtHostDialogs();
    serviceOptions.Log = [&log](const String& text) {
        log << "host: " << text << "\n";
    };
    serviceOptions.PostToShell = [&shell](const String& text) {
        shell.ShowMessageCentreText(text);
    };
    shell.OnMessageCentreText = [&log](const String& text) {
        log << "message centre: " << text << "\n";
    };
    std::shared_ptr<THostServices> services;
    try {
        services = std::make_shared<THostServices>(std::move(serviceOptions));
    } catch (const platform::Exception& e) {
        throw EHostError(e.Message + ". Reinstall the program, or give the message table with "
                                     "--messages FILE.");
    }

    // 127.0.0.1 is the server of this process, on the database file; another address is a
    // server the module reaches over the socket, with its lookup-data server beside it.
    platform::OleFactoryRegistration appServer;
    // Both registrations are declared outside the branch so that they last until RunHost returns;
    // inside it they would be destroyed at its closing brace. For a server on the network they
    // stay default-constructed.
    platform::OleFactoryRegistration lookupServer;
    if (settings.Server.InProcess()) {
        appserver::ServerOptions serverOptions;
        serverOptions.DatabaseFile = databaseFile;
        appServer = appserver::RegisterAppServer(serverOptions);
        lookupServer = appserver::RegisterLookupDataServer(appserver::LookupDataServerProgID);
    }
    const platform::OleFactoryRegistration manager = RegisterWorkManager(services);
    const platform::OleFactoryRegistration accountPicker = RegisterAccountTreePicker(services);
    // The login is checked against the database the services hold, and before the module is
    // loaded, so an exception from the check ends the run without loading it.
    CheckLogin(settings,
               {ProgramIDOfModule(moduleFile), options.UserID, options.CompanyID, options.DataBase},
               services->Database().Connection());

    // `module` is declared before the controller and so destroyed after it. The controller comes
    // from the module, whose code has to stay loaded until the controller is deleted.
    std::optional<platform::TDynamicLibrary> module;
    TGetControllerFunction getController = nullptr;
    try {
        module.emplace(moduleFile);
        getController = module->FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    } catch (const platform::Exception& e) {
        throw EHostError("The program module " + moduleFile + " cannot be loaded (" + e.Message +
                         "). Reinstall the program, or give the module with --module FILE.");
    }
    // A library that loads but lacks the export ends here, before the null pointer is called.
    if (getController == nullptr)
        throw EHostError("The file " + moduleFile + " is no program module (it exports no " +
                         GetControllerExportName + "). Give the module with --module FILE.");
    const TControllerPtr controller(getController());
    bool formGone = false;
    // The manager and the listener are set before Open, so both are in place while the form opens
    // and notifications sent then reach the log.
    controller->Manager = Variant(std::make_shared<TWorkManager>(services));
    controller->OnNotify = [&log, &formGone](std::int32_t code, TDLLBaseController*) {
        log << "notification " << code << " (" << NotificationName(code) << ")\n";
        // Destroyed ends the message loop. The flag remembers it for the case that the form goes
        // before the loop has started.
        if (code == NotifyCode::Destroyed) {
            formGone = true;
            platform::Application->Terminate();
        }
    };

    const Variant params =
        platform::VarArrayOf({options.UserID, options.CompanyID, options.DataBase,
                              Variant(platform::Int64{0}), Variant(String("vantorhost"))});
    // Zero means success for Open and for GetConnectionInfo; a failure of the latter just leaves
    // out the log line below.
    if (controller->Open(params) != 0)
        throw EHostError("The program's form could not be opened; the log above tells why.");
    // Condition and start mode are handed over after Open has succeeded and before the form shows.
    // Without --condition the form's condition is left alone.
    if (options.Condition)
        controller->SetCondition(platform::VarArrayOf({Variant(), *options.Condition}));
    controller->SetStartMode(options.StartAction, options.Rights,
                             StartParameter(options.StartAction, options.StartParam));
    Variant info;
    if (controller->GetConnectionInfo(info) == 0)
        log << "connection: user " << platform::VarToStr(info[0]) << ", company "
            << platform::VarToStr(info[1]) << ", program " << platform::VarToStr(info[2]) << " "
            << platform::VarToStr(info[3]) << "\n";

    // ShowModalForm hands its outcome back in `result`, so this way needs neither the shell window
    // nor the message loop started below.
    if (options.Modal) {
        Variant result;
        controller->ShowModalForm(result);
        log << "result kind " << controller->ResultKind << ", value " << platform::VarToStr(result)
            << "\n";
        return 0;
    }
    controller->SetVisible(-1);
    if (options.QuitWhenShown) {
        // Pending messages are handled first, so the form gets its turn to show before it is
        // closed.
        platform::Application->ProcessMessages();
        controller->CloseForm(false);
        return 0;
    }
    if (!options.ScreenshotFile.empty()) {
        platform::Application->ProcessMessages();
        auto* window = dynamic_cast<platform::TWinControl*>(
            platform::WindowFromHandle(controller->GetHandle()));
        if (window == nullptr)
            throw platform::Exception("The module's form has no window to grab");
        // The picture is taken while the form is open, since closing it may take the window away.
        platform::SaveScreenshot(*window, options.ScreenshotFile);
        log << "screenshot saved to " << options.ScreenshotFile << "\n";
        controller->CloseForm(false);
        return 0;
    }
    shell.Show();
    // With the form already gone, no Destroyed notification would come to end the loop, so it is
    // not entered.
    if (!formGone)
        platform::Application->Run();
    log << "result kind " << controller->ResultKind << ", value "
        << platform::VarToStr(controller->ResultValue) << "\n";
    return 0;
}

} // namespace kovi::host
