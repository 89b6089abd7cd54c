#include "host/HostProgram.h"

#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "forms/DLLBaseCtrller.h"
#include "host/HostServices.h"
#include "host/ShellWindow.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screenshot.h"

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

String BesideHost(const char* name) {
    return (fs::path(platform::ExecutableFileName()).parent_path() / name).string();
}

// The installation's registry file: the one KOVI_REGISTRY names, else "registry.ini" beside the
// host, which is made on the first run with the host's folder as the client installation, so
// that the module finds its configuration and language files there.
std::unique_ptr<platform::TRegistryLocationOverride> UseInstallationRegistry(std::ostream& log) {
    if (std::getenv("KOVI_REGISTRY") != nullptr)
        return nullptr;
    auto location =
        std::make_unique<platform::TRegistryLocationOverride>(BesideHost("registry.ini"));
    platform::TRegistry registry;
    registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(ConfigurationKey)) {
        if (!registry.OpenKey(ConfigurationKey, true))
            throw platform::Exception("cannot create the registry key " + String(ConfigurationKey));
        registry.WriteString("ClientPath", BesideHost(""));
        log << "created the registry file " << BesideHost("registry.ini") << "\n";
    }
    return location;
}

bool ParseInteger(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<String> ReadPhrases(const String& fileName) {
    std::vector<String> phrases;
    std::ifstream in(fileName);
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

void PrintHostUsage(std::ostream& out) {
    out << "usage: vantorhost [options]\n"
           "  --user ID            user (default ADMIN)\n"
           "  --company ID         company (default DEMO)\n"
           "  --dbname NAME        the company's database name (default DEMO)\n"
           "  --database FILE      the database file (default vantor-demo.db beside the host,\n"
           "                       created with the demo data when missing)\n"
           "  --module FILE        the module (default KOVI27C.so beside the host)\n"
           "  --messages FILE      the message table (default messages.txt beside the host)\n"
           "  --condition TEXT     the query condition handed to the form\n"
           "  --start-action N     the start action (1 add, 3 edit, 5 print, 7/8 with values...)\n"
           "  --rights N           the rights bits (default 255: everything)\n"
           "  --start-param TEXT   the start parameter of start actions 7, 8 and 10\n"
           "  --modal              show the form modally\n"
           "  --screenshot FILE    save a PNG of the form once it shows, then quit\n"
           "  --quit-when-shown    close the form once it shows, then quit\n";
}

std::optional<THostOptions> ParseHostCommandLine(int argc, const char* const* argv,
                                                 std::ostream& out) {
    THostOptions options;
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
            PrintHostUsage(out);
            return std::nullopt;
        }
        if (argument == "--modal") {
            options.Modal = true;
            continue;
        }
        if (argument == "--quit-when-shown") {
            options.QuitWhenShown = true;
            continue;
        }
        if (i + 1 >= argc) {
            out << "vantorhost: unknown or incomplete option \"" << argument << "\"\n";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        bool known = false;
        if (argument == "--condition") {
            options.Condition = String(value);
            known = true;
        }
        for (const auto& [name, member] : texts) {
            if (argument == name) {
                options.*member = String(value);
                known = true;
            }
        }
        for (const auto& [name, member] : numbers) {
            if (argument == name) {
                if (!ParseInteger(value, options.*member)) {
                    out << "vantorhost: " << argument << " needs a number, not \"" << value
                        << "\"\n";
                    return std::nullopt;
                }
                known = true;
            }
        }
        if (!known) {
            out << "vantorhost: unknown option \"" << argument << "\"\n";
            return std::nullopt;
        }
    }
    if (options.Modal && !options.ScreenshotFile.empty()) {
        out << "vantorhost: --screenshot shows the form modelessly; leave out --modal\n";
        return std::nullopt;
    }
    const auto absolute = [](String& file, const char* fallback) {
        file = file.empty() ? BesideHost(fallback) : fs::absolute(file).string();
    };
    absolute(options.ModuleFile, "KOVI27C.so");
    absolute(options.DatabaseFile, "vantor-demo.db");
    absolute(options.MessagesFile, "messages.txt");
    absolute(options.PhrasesFile, "phrases.txt");
    return options;
}

int RunHost(const THostOptions& options, std::ostream& log) {
    platform::Application->Initialize();
    platform::Application->SetTitle("Vantor");
    const auto registryLocation = UseInstallationRegistry(log);
    if (!fs::exists(options.DatabaseFile)) {
        appserver::SeedOptions seed;
        seed.Directory = appserver::DefaultSeedDirectory();
        appserver::CreateSeededDatabase(options.DatabaseFile, seed);
        log << "created the demo database " << options.DatabaseFile << "\n";
    }

    TShellWindow shell(nullptr);
    THostServicesOptions serviceOptions;
    serviceOptions.DatabaseFile = options.DatabaseFile;
    serviceOptions.MessageTableFile = options.MessagesFile;
    serviceOptions.Phrases = ReadPhrases(options.PhrasesFile);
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
    const auto services = std::make_shared<THostServices>(std::move(serviceOptions));

    appserver::ServerOptions serverOptions;
    serverOptions.DatabaseFile = options.DatabaseFile;
    const platform::OleFactoryRegistration appServer = appserver::RegisterAppServer(serverOptions);
    // The module opens its lookup-data connection beside the application server's.
    const platform::OleFactoryRegistration lookupServer =
        appserver::RegisterLookupDataServer(LookupDataServerClassName);
    const platform::OleFactoryRegistration manager = RegisterWorkManager(services);
    const platform::OleFactoryRegistration accountPicker = RegisterAccountTreePicker(services);

    const platform::TDynamicLibrary module(options.ModuleFile);
    const auto getController =
        module.FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    if (getController == nullptr)
        throw platform::Exception(options.ModuleFile + " exports no " + GetControllerExportName);
    const TControllerPtr controller(getController());
    bool formGone = false;
    controller->Manager = Variant(std::make_shared<TWorkManager>(services));
    controller->OnNotify = [&log, &formGone](std::int32_t code, TDLLBaseController*) {
        log << "notification " << code << " (" << NotificationName(code) << ")\n";
        if (code == NotifyCode::Destroyed) {
            formGone = true;
            platform::Application->Terminate();
        }
    };

    const Variant params =
        platform::VarArrayOf({options.UserID, options.CompanyID, options.DataBase,
                              Variant(platform::Int64{0}), Variant(String("vantorhost"))});
    if (controller->Open(params) != 0) {
        log << "the module's form did not initialize\n";
        return 1;
    }
    if (options.Condition)
        controller->SetCondition(platform::VarArrayOf({Variant(), *options.Condition}));
    controller->SetStartMode(options.StartAction, options.Rights, Variant(options.StartParam));
    Variant info;
    if (controller->GetConnectionInfo(info) == 0)
        log << "connection: user " << platform::VarToStr(info[0]) << ", company "
            << platform::VarToStr(info[1]) << ", program " << platform::VarToStr(info[2]) << " "
            << platform::VarToStr(info[3]) << "\n";

    if (options.Modal) {
        Variant result;
        controller->ShowModalForm(result);
        log << "result kind " << controller->ResultKind << ", value " << platform::VarToStr(result)
            << "\n";
        return 0;
    }
    controller->SetVisible(-1);
    if (options.QuitWhenShown) {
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
        platform::SaveScreenshot(*window, options.ScreenshotFile);
        log << "screenshot saved to " << options.ScreenshotFile << "\n";
        controller->CloseForm(false);
        return 0;
    }
    shell.Show();
    if (!formGone)
        platform::Application->Run();
    log << "result kind " << controller->ResultKind << ", value "
        << platform::VarToStr(controller->ResultValue) << "\n";
    return 0;
}

} // namespace kovi::host
