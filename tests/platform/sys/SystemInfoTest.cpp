#include "platform/sys/SystemInfo.h"

#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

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
