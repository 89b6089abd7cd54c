#include "platform/sys/Paths.h"

#include "TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::TemporaryFolder;

TEST(Paths, PartsOfAFileName) {
    struct Case {
        String FileName, Path, Dir, Name, Ext;
    };
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
        {"/a/b/", "/a/b/", "/a/b", "", ""},
        {"/c.tar.gz", "/", "/", "c.tar.gz", ".gz"},
        {"c.txt", "", "", "c.txt", ".txt"},
        {"/a.d/noext", "/a.d/", "/a.d", "noext", ""},
        {"/a/.profile", "/a/", "/a", ".profile", ".profile"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        EXPECT_EQ(ExtractFilePath(c.FileName), c.Path);
        EXPECT_EQ(ExtractFileDir(c.FileName), c.Dir);
        EXPECT_EQ(ExtractFileName(c.FileName), c.Name);
        EXPECT_EQ(ExtractFileExt(c.FileName), c.Ext);
    }
    EXPECT_EQ(ChangeFileExt("/a.d/KOVI27C.so", ".ugs"), "/a.d/KOVI27C.ugs");
    EXPECT_EQ(ChangeFileExt("/a.d/noext", ".ini"), "/a.d/noext.ini");
    EXPECT_EQ(ChangeFileExt("x.txt", ""), "x");
}

TEST(Paths, TrailingDelimiters) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/kovi"), "/opt/kovi/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/kovi/"), "/opt/kovi/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/kovi/"), "/opt/kovi");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/kovi"), "/opt/kovi");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, StoredPathsBecomeNative) {
    const std::pair<String, String> cases[] = {
        {"/opt/kovi/"
         R"(\Log)",
         "/opt/kovi/Log"},
        {"/opt/kovi"
         R"(\Log)",
         "/opt/kovi/Log"},
        {R"(/opt/kovi/C_DATA\)", "/opt/kovi/C_DATA/"},
        {R"(Profile\wang\TarvixC.ini)", "Profile/wang/TarvixC.ini"},
        {"//opt///kovi", "/opt/kovi"},
        {"报表\\格式", "报表/格式"},
        {"", ""},
    };
    for (const auto& [stored, native] : cases)
        EXPECT_EQ(NativePath(stored), native) << stored;
}

// Folders are listed once while they stay unchanged; a file added under another letter case
// since the last look-up is still found.
TEST(Paths, AFileAddedAfterALookupIsFound) {
    const TemporaryFolder tree;
    tree.Write("Old/keep.txt", "a");
    const String folder = tree / "Old";
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(folder, longAgo);
    EXPECT_EQ(FindPathIgnoringCase(folder + "/TARVIXC.INI"), std::nullopt);
    EXPECT_EQ(FindPathIgnoringCase(folder + "/KEEP.TXT"), folder + "/keep.txt");
    tree.Write("Old/TarvixC.ini", "b");
    EXPECT_EQ(FindPathIgnoringCase(folder + "/TARVIXC.INI"), folder + "/TarvixC.ini");
}

TEST(Paths, LookupFallsBackToAnotherLetterCasePerComponent) {
    const TemporaryFolder tree;
    tree.Write("App/c_Data/u01/KOVI27C.ugs", "a");
    tree.Write("App/C_DATA/DDFDENG.cds", "b");
    tree.Write("App/Profile/wang/TarvixC.ini", "c");
    const String root = tree.Path();

    // Exact spelling wins over any other.
    EXPECT_EQ(FindPathIgnoringCase(root + "App/C_DATA/DDFDENG.cds"),
              root + "App/C_DATA/DDFDENG.cds");
    // Each component is matched on its own; where two folders match, the exact one is tried
    // first, then the others in name order ("C_DATA" before "c_Data").
    EXPECT_EQ(FindPathIgnoringCase(root + "app/c_data/ddfdeng.CDS"),
              root + "App/C_DATA/DDFDENG.cds");
    EXPECT_EQ(FindPathIgnoringCase(root + "App/c_Data/u01/kovi27c.ugs"),
              root + "App/c_Data/u01/KOVI27C.ugs");
    EXPECT_EQ(FindPathIgnoringCase(root + "APP/PROFILE/WANG/"), root + "App/Profile/wang/");
    EXPECT_EQ(FindPathIgnoringCase(root + "App/c_data/missing.ugs"), std::nullopt);
    EXPECT_EQ(FindPathIgnoringCase(""), std::nullopt);

    // A file about to be written lands in the existing folder, its own name kept as given.
    EXPECT_EQ(ResolvePathCase(root + "app/profile/WANG/New.ini"),
              root + "App/Profile/wang/New.ini");
    EXPECT_EQ(ResolvePathCase(root + "app/NewDir/x/"), root + "App/NewDir/x/");
    // Every spelling of a folder is searched for the rest of the path.
    EXPECT_EQ(ResolveStoredPath(root + "App"
                                       R"(\c_data\u01\KOVI27C.ugs)"),
              root + "App/c_Data/u01/KOVI27C.ugs");
}

// What a component names is what the folder holds: a link counts whether or not it leads
// anywhere, and ".." below a file names nothing.
TEST(Paths, LookupTakesEntriesAsTheFolderHoldsThem) {
    const TemporaryFolder tree;
    tree.Write("App/c_Data/KOVI27C.ugs", "a");
    const String root = tree.Path();
    std::filesystem::create_symlink(root + "App/nowhere", root + "App/Dangling");

    EXPECT_EQ(FindPathIgnoringCase(root + "app/DANGLING"), root + "App/Dangling");
    EXPECT_EQ(FindPathIgnoringCase(root + "app/c_data/.."), root + "App/c_Data/..");
    EXPECT_EQ(FindPathIgnoringCase(root + "app/c_data/kovi27c.ugs/.."), std::nullopt);
    EXPECT_EQ(ResolvePathCase(root + "app/c_data/kovi27c.ugs/../x.ugs"),
              root + "App/c_Data/KOVI27C.ugs/../x.ugs");
}
