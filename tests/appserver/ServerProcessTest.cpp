// The appserver executable as an operator runs it: SIGTERM and SIGINT end it within a couple of
// seconds, also while a client's slow condition runs, and every committed save stays.
#include "SeededDatabase.h"
#include "platform/com/OleObject.h"
#include "platform/data/AppServerDispatch.h"
#include "platform/remote/RemoteClient.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace kovi::appserver;
using namespace kovi::appserver::testing;
using namespace std::chrono_literals;
using platform::OleObject;
using platform::VarArrayOf;
using platform::Variant;

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

Variant Login() {
    return VarArrayOf({"KOVI27", "ADMIN", "DEMO", "DEMO", "True", "False"});
}

class ServerProcess : public SeededDatabaseTest {
protected:
    // Ends a server that a failed test left running. The guard matters because kill with process
    // id 0 would signal the test's own process group. Waiting afterwards reaps the child, and this
    // happens before the base class removes the database folder.
    ~ServerProcess() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void Start() {
        // Port 0 lets the system choose a free port. The temporary listener closes at the end of
        // the statement, so the server can then bind the number.
        port_ = platform::TcpListener::Listen("127.0.0.1", 0).Port();
        const std::string port = std::to_string(port_);
        const std::string file = DatabaseFile();
        // The array holds plain pointers into port and file, so both strings must live until the
        // spawn call. The closing nullptr marks the end of the arguments.
        std::vector<char*> argv{const_cast<char*>(KOVI_APPSERVER_EXECUTABLE),
                                const_cast<char*>("--database"),
                                const_cast<char*>(file.c_str()),
                                const_cast<char*>("--port"),
                                const_cast<char*>(port.c_str()),
                                nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // A successful connection is the sign that the server is ready. The pauses alone allow 500
        // times 20 ms, ten seconds, for the start.
        for (int attempt = 0; attempt < 500; ++attempt) {
            try {
                platform::TcpStream::Connect("127.0.0.1", port_, 1s);
                return;
            } catch (const platform::ESocketError&) {
                std::this_thread::sleep_for(20ms);
            }
        }
        FAIL() << "the server does not listen";
    }

    std::shared_ptr<platform::RemoteClient> Client() const {
        return platform::RemoteClient::Connect("127.0.0.1", port_, platform::TransportSettings{});
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    // The exit status once the process has ended, waiting at most `limit`; -1 while it runs.
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            // With WNOHANG the call returns 0 at once while the process runs, and its id once it
            // has ended and been reaped.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The id is no longer ours after reaping and may be reused, so the destructor must
                // not signal it.
                pid_ = 0;
                // Death by a signal is reported as a shell does it: an unhandled SIGTERM, number
                // 15, gives 143. The test's expected 0 therefore means that the server handled the
                // signal and exited normally.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

} // namespace

TEST_F(ServerProcess, ASignalEndsItPromptlyDuringASlowConditionAndKeepsTheSaves) {
    // Both rounds use the same database file, each with a new server process. The signal number in
    // the scheme's name keeps the second insert from meeting the first one's row.
    for (const int signal : {SIGTERM, SIGINT}) {
        Start();
        const String scheme = "方案" + std::to_string(signal);
        {
            const OleObject app(Client()->Open("MXLT52S.Class1", ""));
            ASSERT_EQ(app.Call("Connect", {Login()}).AsInteger(), 0);
            ASSERT_EQ(
                app.Call("InsertConTable", {VarArrayOf({Variant::FromOleStr(scheme), "ADMIN",
                                                        "20240301", "KOVI27", "c", 1, false})})
                    .AsString(),
                "");
        }
        std::atomic<bool> failed{false};
        // The slow call blocks its caller, so it runs in a thread with its own connection. The
        // catch is also needed because an exception leaving the thread would end the test program.
        std::thread slow([&] {
            try {
                const OleObject app(Client()->Open("MXLT52S.Class1", ""));
                app.Call("Connect", {Login()});
                platform::TDispatchAppServer calls(app.Dispatch());
                calls.AS_DataRequest("pvdMain",
                                     VarArrayOf({Variant::FromOleStr(SlowCondition()), ""}));
                int records = 0;
                calls.AS_GetRecords("pvdMain", -1, records, platform::grReset);
            } catch (const platform::Exception&) {
                failed = true; // the server went away under the call
            }
        });
        std::this_thread::sleep_for(300ms); // the statement is running by now
        Signal(signal);
        // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined,
        // which terminates the program.
        EXPECT_EQ(WaitForExit(3s), 0) << "signal " << signal;
        slow.join();
        EXPECT_TRUE(failed);
        // The server is gone, so the file is opened directly; the count shows that the save made
        // before the signal was kept.
        EXPECT_EQ(ValueText(Database(DatabaseFile())
                                .QueryValue("SELECT count(*) FROM DOCUS WHERE NCONDITION = ?1",
                                            {scheme})),
                  "1");
    }
}
