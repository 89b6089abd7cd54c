// The host run as a user runs it, inside this process: its files in the user's folders, the
// window closed as the user closes it, and every failure that ends it said in the user's words.
#include "appserver/KoviServerObject.h"
#include "host/HostError.h"
#include "host/HostFolders.h"
#include "host/HostProgram.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/Socket.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/platform/sys/ScopedEnvironment.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace kovi::host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using ScopedVariable = platform::testing::ScopedEnvironmentVariable;

// A user of this machine with a home folder of their own and no XDG variables set.
class HostRunTest : public ::testing::Test {
protected:
    HostRunTest() {
        char pattern[] = "/tmp/kovi-host-run-XXXXXX";
        home_ = mkdtemp(pattern);
        homeVariable_.emplace("HOME", home_.string());
    }
    ~HostRunTest() override {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    void SetUp() override { platform::Application->Initialize(); }

    // Runs the host; its exit code, with what it logged in `log_`.
    int Run(const THostOptions& options) {
        log_.str("");
        return RunHost(options, log_);
    }
    // The text of the failure that ends the host.
    String Failure(const THostOptions& options) {
        try {
            Run(options);
        } catch (const EHostError& e) {
            return e.Message;
        }
        ADD_FAILURE() << "the host ran: " << log_.str();
        return String();
    }
    static THostOptions Screenshot(const fs::path& file) {
        THostOptions options;
        options.ScreenshotFile = file.string();
        return options;
    }
    void WriteSettings(const String& lines) {
        fs::create_directories(home_ / ".config/kovi");
        std::ofstream(home_ / ".config/kovi/TarvixC.ini") << "[Server Information]\n" << lines;
    }

    fs::path home_;
    std::optional<ScopedVariable> homeVariable_;
    ScopedVariable config_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedVariable data_{"XDG_DATA_HOME", std::nullopt};
    ScopedVariable state_{"XDG_STATE_HOME", std::nullopt};
    ScopedVariable registry_{"KOVI_REGISTRY", std::nullopt};
    std::ostringstream log_;
};

TEST_F(HostRunTest, TheUsersFilesGoToTheBaseDirectories) {
    ASSERT_EQ(Run(Screenshot(home_ / "form.png")), 0) << log_.str();
    EXPECT_TRUE(fs::exists(home_ / "form.png"));
    EXPECT_TRUE(fs::exists(home_ / ".config/kovi/registry.ini"));
    EXPECT_TRUE(fs::exists(home_ / ".local/share/kovi/vantor-demo.db"));
    EXPECT_TRUE(fs::is_directory(home_ / ".local/state/kovi/Log"));
    // The client folder reaches the shipped language files and its logs are the user's state.
    EXPECT_TRUE(fs::exists(home_ / ".config/kovi/MultiLanguage/CHS"));
    EXPECT_TRUE(fs::exists(home_ / ".config/kovi/Language"));
    EXPECT_EQ(fs::canonical(home_ / ".config/kovi/Log"),
              fs::canonical(home_ / ".local/state/kovi/Log"));
    const auto demoWritten = fs::last_write_time(home_ / ".local/share/kovi/vantor-demo.db");

    // A second user, whose base directories are set, keeps to them.
    const fs::path other = home_ / "other";
    const ScopedVariable otherHome("HOME", (other / "home").string());
    const ScopedVariable config("XDG_CONFIG_HOME", (other / "config").string());
    const ScopedVariable data("XDG_DATA_HOME", (other / "data").string());
    const ScopedVariable state("XDG_STATE_HOME", (other / "state").string());
    ASSERT_EQ(Run(Screenshot(other / "form.png")), 0) << log_.str();
    EXPECT_TRUE(fs::exists(other / "config/kovi/registry.ini"));
    EXPECT_TRUE(fs::exists(other / "data/kovi/vantor-demo.db"));
    EXPECT_TRUE(fs::is_directory(other / "state/kovi/Log"));
    EXPECT_FALSE(fs::exists(other / "home"));
    EXPECT_EQ(fs::last_write_time(home_ / ".local/share/kovi/vantor-demo.db"), demoWritten);
}

TEST_F(HostRunTest, ClosingTheWindowEndsTheHost) {
    // Once the form shows, its window is closed the way the title bar's button and Alt+F4 close
    // it: the window system asks the window to close.
    bool closed = false;
    QTimer::singleShot(0, [&closed] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle().contains("财务报表格式")) {
                widget->windowHandle()->close();
                closed = true;
                return;
            }
        }
    });
    ASSERT_EQ(Run(THostOptions{}), 0);
    EXPECT_TRUE(closed) << log_.str();
    const String log = log_.str();
    const std::size_t closing = log.find("notification 320");
    const std::size_t destroyed = log.find("notification 304");
    ASSERT_NE(closing, String::npos) << log;
    ASSERT_NE(destroyed, String::npos) << log;
    EXPECT_LT(closing, destroyed);
    EXPECT_THAT(log, HasSubstr("result kind 2"));
}

TEST_F(HostRunTest, EveryFailureSaysWhatIsWrongAndWhatToDo) {
    // The first run makes the demo database the refusals are checked against.
    ASSERT_EQ(Run(Screenshot(home_ / "form.png")), 0) << log_.str();
    const fs::path damaged = home_ / "damaged.db";
    std::ofstream(damaged) << "this is no database, only text that looks like nothing at all";
    const int closedPort = platform::TcpListener::Listen("127.0.0.1", 0).Port();

    const struct {
        const char* What;
        void (*Change)(THostOptions&, const fs::path&, int);
        std::vector<String> Said;
    } cases[] = {
        {"unknown user",
         [](THostOptions& o, const fs::path&, int) { o.UserID = "NOBODY"; },
         {"refused the login", "no user \"NOBODY\"", "--user"}},
        {"unknown company",
         [](THostOptions& o, const fs::path&, int) { o.CompanyID = "NONE"; },
         {"refused the login", "no company \"NONE\"", "--company"}},
        {"wrong database name",
         [](THostOptions& o, const fs::path&, int) { o.DataBase = "OTHER"; },
         {"refused the login", "the database \"OTHER\"", "--dbname"}},
        {"missing database",
         [](THostOptions& o, const fs::path& home, int) {
             o.DatabaseFile = (home / "missing.db").string();
         },
         {"missing.db does not exist", "--create-database"}},
        {"damaged database",
         [](THostOptions& o, const fs::path& home, int) {
             o.DatabaseFile = (home / "damaged.db").string();
         },
         {"damaged.db cannot be used", "restore it from a backup"}},
        {"missing module",
         [](THostOptions& o, const fs::path& home, int) {
             o.ModuleFile = (home / "KOVI27C.so").string();
         },
         {"KOVI27C.so cannot be loaded", "--module"}},
        {"no server at the address",
         [](THostOptions& o, const fs::path&, int port) {
             o.Server = TServerAddress{"localhost", port};
         },
         {"application server at localhost:", "cannot be used", "--server"}},
    };
    for (const auto& c : cases) {
        THostOptions options;
        c.Change(options, home_, closedPort);
        const String said = Failure(options);
        for (const String& part : c.Said)
            EXPECT_THAT(said, HasSubstr(part)) << c.What;
    }
    // A database named on purpose is made only when asked for. The server given last is kept
    // in the settings; 127.0.0.1 brings back the server inside the host.
    THostOptions create = Screenshot(home_ / "made.png");
    create.Server = TServerAddress{};
    create.DatabaseFile = (home_ / "made.db").string();
    create.CreateDatabase = true;
    EXPECT_EQ(Run(create), 0) << log_.str();
    EXPECT_TRUE(fs::exists(home_ / "made.db"));
}

TEST_F(HostRunTest, AServerThatAnswersNothingTimesOut) {
    // The listener takes the connection into its backlog and never answers.
    const platform::TcpListener silent = platform::TcpListener::Listen("127.0.0.1", 0);
    WriteSettings("ComputerName=localhost\nServerPort=" + std::to_string(silent.Port()) +
                  "\nConnectTimeout=1\nCallTimeout=1\n");
    const String said = Failure(THostOptions{});
    EXPECT_THAT(said, HasSubstr("localhost:" + std::to_string(silent.Port())));
    EXPECT_THAT(said, HasSubstr("--server"));

    WriteSettings("CallTimeout=soon\n");
    EXPECT_THAT(Failure(THostOptions{}), HasSubstr("CallTimeout"));
}

TEST_F(HostRunTest, TheModuleLogsInToAServerOverTheNetwork) {
    // An application server as the appserver program runs it, serving the demo database.
    ASSERT_EQ(Run(Screenshot(home_ / "first.png")), 0) << log_.str();
    appserver::ServerOptions served;
    served.DatabaseFile = (home_ / ".local/share/kovi/vantor-demo.db").string();
    const auto appServer = appserver::RegisterAppServer(served);
    const auto lookupServer =
        appserver::RegisterLookupDataServer(appserver::LookupDataServerProgID);
    platform::TAutomationServer server(platform::ServeRegisteredClasses(
        {appserver::AppServerProgID, appserver::LookupDataServerProgID}));
    server.Start(platform::FrameServerSettings{});

    THostOptions options = Screenshot(home_ / "remote.png");
    options.Server = TServerAddress{"localhost", server.Port()};
    ASSERT_EQ(Run(options), 0) << log_.str();
    EXPECT_THAT(log_.str(), HasSubstr("program KOVI27 财务报表格式"));
    server.Stop();
}

TEST(HostErrorReport, TheMessageGoesToTheErrorStreamAndToABoxWhenAsked) {
    platform::Application->Initialize();
    platform::TScriptedDialogService dialogs;
    const platform::TDialogServiceScope scope(dialogs);
    dialogs.Answer(platform::mrOk);
    std::ostringstream err;
    ReportHostError("The database x.db cannot be used.", err, true);
    EXPECT_EQ(err.str(), "vantorhost: The database x.db cannot be used.\n");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Message, "The database x.db cannot be used.");
    ReportHostError("offscreen", err, false);
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_FALSE(HasDisplay()) << "the tests run offscreen";
}

} // namespace
} // namespace kovi::host
