#include "platform/sys/SystemInfo.h"

#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace platform;

TEST(SystemInfo, FileNamesOfTheProgramAndItsModules) {
    const String executable = ExecutableFileName();
    EXPECT_TRUE(executable.ends_with("/test_platform_sys_installed")) << executable;
    EXPECT_TRUE(FileExists(executable));
    // An address in the executable gives the executable; one in the platform library gives it.
    EXPECT_EQ(ModuleFileName(reinterpret_cast<const void*>(&ExecutableFileName)),
              ExtractFilePath(executable) + "libkplatform.so");
    static const int insideTheTest = 0;
    EXPECT_EQ(ModuleFileName(&insideTheTest), executable);
    EXPECT_EQ(ModuleFileName(nullptr), "");
}

TEST(SystemInfo, FoldersAndNames) {
    const String saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", "/no/such/folder", 1);
    const String fallback = TempFolder();
    EXPECT_TRUE(DirectoryExists(fallback)) << fallback;
    EXPECT_TRUE(fallback.ends_with("/"));
    ::setenv("TMPDIR", "/", 1);
    EXPECT_EQ(TempFolder(), "/");
    if (saved.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", saved.c_str(), 1);

    EXPECT_TRUE(UserConfigFolder().ends_with("/"));
    // The account name, when the machine knows one for this user.
    const passwd* account = ::getpwuid(::geteuid());
    if (account != nullptr) {
        EXPECT_EQ(UserName(), account->pw_name);
    }
    EXPECT_EQ(UserName().find('/'), String::npos);
    EXPECT_FALSE(ComputerName().empty());
}

TEST(SystemInfo, TheUsersFoldersFollowTheBaseDirectoryVariables) {
    const char* const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
    std::vector<std::optional<String>> saved;
    for (const char* name : variables)
        saved.push_back(std::getenv(name) ? std::optional<String>(std::getenv(name))
                                          : std::nullopt);
    const struct {
        const char* Variable;
        String (*Folder)();
        const char* BelowHome;
    } cases[] = {{"XDG_CONFIG_HOME", UserConfigFolder, ".config/"},
                 {"XDG_DATA_HOME", UserDataFolder, ".local/share/"},
                 {"XDG_STATE_HOME", UserStateFolder, ".local/state/"}};
    ::setenv("HOME", "/home/someone", 1);
    for (const auto& c : cases) {
        ::unsetenv(c.Variable);
        EXPECT_EQ(c.Folder(), String("/home/someone/") + c.BelowHome) << c.Variable;
        ::setenv(c.Variable, "/elsewhere/base", 1);
        EXPECT_EQ(c.Folder(), "/elsewhere/base/") << c.Variable;
        // A relative value is no base directory.
        ::setenv(c.Variable, "relative/base", 1);
        EXPECT_EQ(c.Folder(), String("/home/someone/") + c.BelowHome) << c.Variable;
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            ::setenv(variables[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(variables[i]);
    }
}
