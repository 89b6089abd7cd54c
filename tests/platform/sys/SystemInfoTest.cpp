/*
 * Checks what the program learns about itself and its surroundings: its own file, the module that
 * holds an address, the temporary and per-user folders, and the user and computer names. The
 * folder tests change environment variables of the running process and put them back, so the
 * functions must read the variables at each call and not keep an earlier answer. Folder results
 * are expected to end with "/".
 */
#include "platform/sys/SystemInfo.h"

#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "tests/platform/sys/ScopedEnvironment.h"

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
    // Static storage places this object in the image of the executable; a local variable would lie
    // on the stack, which belongs to no module file.
    static const int insideTheTest = 0;
    EXPECT_EQ(ModuleFileName(&insideTheTest), executable);
    EXPECT_EQ(ModuleFileName(nullptr), "");
}

TEST(SystemInfo, FoldersAndNames) {
    // Copied into a String at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const String saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", "/no/such/folder", 1);
    const String fallback = TempFolder();
    EXPECT_TRUE(DirectoryExists(fallback)) << fallback;
    EXPECT_TRUE(fallback.ends_with("/"));
    ::setenv("TMPDIR", "/", 1);
    // The root already ends with its separator, so no second one may be added.
    EXPECT_EQ(TempFolder(), "/");
    if (saved.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", saved.c_str(), 1);

    EXPECT_TRUE(UserConfigFolder().ends_with("/"));
    // The account name, when the machine knows one for this user.
    const passwd* account = ::getpwuid(::geteuid());
    // getpwuid gives null when the user id has no account entry, as can happen in a container.
    if (account != nullptr) {
        EXPECT_EQ(UserName(), account->pw_name);
    }
    EXPECT_EQ(UserName().find('/'), String::npos);
    EXPECT_FALSE(ComputerName().empty());
}

TEST(SystemInfo, TheUsersFoldersFollowTheBaseDirectoryVariables) {
    // Fixes the home folder so that the expected defaults below do not depend on who runs the
    // test.
    const platform::testing::ScopedEnvironmentVariable home("HOME", "/home/someone");
    const struct {
        const char* Variable;
        String (*Folder)();
        const char* BelowHome;
    } cases[] = {{"XDG_CONFIG_HOME", UserConfigFolder, ".config/"},
                 {"XDG_DATA_HOME", UserDataFolder, ".local/share/"},
                 {"XDG_STATE_HOME", UserStateFolder, ".local/state/"}};
    // With XDG_DATA_HOME removed, for example, UserDataFolder must give
    // /home/someone/.local/share/.
    for (const auto& c : cases) {
        const struct {
            std::optional<String> Value;
            String Expected;
        } values[] = {{std::nullopt, String("/home/someone/") + c.BelowHome},
                      {"/elsewhere/base", "/elsewhere/base/"},
                      // A relative value is no base directory.
                      {"relative/base", String("/home/someone/") + c.BelowHome}};
        for (const auto& v : values) {
            // Lives for one pass of the loop, so its destructor restores the variable before the
            // next value is set.
            const platform::testing::ScopedEnvironmentVariable variable(c.Variable, v.Value);
            EXPECT_EQ(c.Folder(), v.Expected) << c.Variable << "=" << v.Value.value_or("");
        }
    }
}
