/*
 * Exercises the file helpers on real files in a temporary folder that each test makes for itself.
 * Existence checks, creation, deletion, renaming and copying report failure through their result,
 * while the whole-file read and the atomic write throw EInOutError. Directory listings double as a
 * check for leftovers: the number of entries shows whether a copy or a write left a temporary file
 * beside its target.
 */
#include "platform/sys/Files.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using platform::testing::TemporaryFolder;

TEST(Files, ExistenceCreationAndDeletion) {
    const TemporaryFolder tree;
    const String file = tree.Write("a.txt", "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(tree.Path()));
    EXPECT_FALSE(FileExists(tree / "missing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(tree.Path()));
    EXPECT_FALSE(DirectoryExists(file));

    // CreateDir makes one level and reports false for a folder that exists; ForceDirectories makes
    // the whole chain and accepts an existing one.
    EXPECT_FALSE(CreateDir(tree / "p/q")) << "parent is missing";
    EXPECT_TRUE(ForceDirectories(tree / "p/q/r/"));
    EXPECT_TRUE(ForceDirectories(tree / "p/q/r")) << "existing folder";
    EXPECT_FALSE(CreateDir(tree / "p/q")) << "exists already";
    EXPECT_TRUE(CreateDir(tree / "p/s"));
    EXPECT_FALSE(ForceDirectories(file + "/under-a-file"));
    EXPECT_THROW(ForceDirectories(""), EInOutError);

    EXPECT_FALSE(DeleteFile(tree / "p/s")) << "folders are not files";
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(DeleteFile(file));
}

TEST(Files, RenameAndCopyNeverReplaceUnlessAsked) {
    const TemporaryFolder tree;
    const String a = tree.Write("a.txt", "first");
    const String b = tree.Write("b.txt", "second");

    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(tree.Read("b.txt"), "second");
    EXPECT_TRUE(RenameFile(a, tree / "c.txt"));
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(tree.Read("c.txt"), "first");

    // With true as the third argument an existing target makes the copy fail and stay as it was;
    // with false it is overwritten.
    EXPECT_FALSE(CopyFile(tree / "c.txt", b, true));
    EXPECT_EQ(tree.Read("b.txt"), "second");
    EXPECT_TRUE(CopyFile(tree / "c.txt", b, false));
    EXPECT_EQ(tree.Read("b.txt"), "first");
    // From here on the folder holds b.txt, c.txt and d.txt, since a.txt was renamed; the two
    // failing copies must not add to these three.
    EXPECT_TRUE(CopyFile(tree / "c.txt", tree / "d.txt", true));
    EXPECT_EQ(tree.Read("d.txt"), "first");
    EXPECT_FALSE(CopyFile(tree / "missing", tree / "e.txt", false));
    EXPECT_FALSE(CopyFile(tree / "c.txt", tree / "no/such/folder.txt", false));

    // No temporary files are left behind.
    EXPECT_EQ(FindFiles(tree / "*").size(), 3u);
}

TEST(Files, WildcardSearchIgnoresCase) {
    const TemporaryFolder tree;
    tree.Write("KOVI27C.ugs", "");
    tree.Write("kovi28c.UGS", "12345");
    tree.Write("other.ini", "");
    tree.Write("README", "");
    tree.Write("sub.ugs/inner", "");

    const auto names = [](const std::vector<TSearchRec>& found) {
        std::vector<String> result;
        for (const auto& entry : found)
            result.push_back(entry.Name);
        return result;
    };
    EXPECT_EQ(names(FindFiles(tree / "*.ugs")),
              (std::vector<String>{"KOVI27C.ugs", "kovi28c.UGS"}));
    EXPECT_EQ(names(FindFiles(tree / "kovi2?C.*")),
              (std::vector<String>{"KOVI27C.ugs", "kovi28c.UGS"}));
    // The four are both layout files, other.ini and README; the folder sub.ugs is listed only when
    // the second argument is true.
    EXPECT_EQ(names(FindFiles(tree / "*.*")).size(), 4u) << "names without a dot match too";
    EXPECT_EQ(names(FindFiles(tree / "*.ugs", true)),
              (std::vector<String>{"KOVI27C.ugs", "kovi28c.UGS", "sub.ugs"}));
    EXPECT_EQ(FindFiles(tree / "kovi28c.ugs").at(0).Size, 5);
    EXPECT_TRUE(FindFiles(tree / "missing/*.ugs").empty());

    // A mask has to cover the whole name, so "a*c" fails on "abcd". A '*' may stand for nothing,
    // while '?' needs exactly one character. In "*x*X*" the letters match both capitals of
    // "aXbXc".
    const std::tuple<const char*, const char*, bool> masks[] = {
        {"abc", "a*c", true}, {"ac", "a*c", true},  {"abcd", "a*c", false},
        {"abc", "a?c", true}, {"ac", "a?c", false}, {"aXbXc", "*x*X*", true},
        {"", "*", true},      {"", "?", false},     {"a.b.c", "*.c", true},
    };
    for (const auto& [name, mask, expected] : masks)
        EXPECT_EQ(MatchesMask(name, mask), expected) << name << " ~ " << mask;
}

TEST(Files, AtomicWriteReplacesContentAndKeepsPermissions) {
    const TemporaryFolder tree;
    const String file = tree / "settings.ini";
    WriteFileAtomically(file, "one");
    EXPECT_EQ(ReadFileBytes(file), "one");
    ::chmod(file.c_str(), 0640);
    // The length is given because the text holds a NUL: 3 + 1 + 5 = 9 bytes. The mode was changed
    // beforehand, so this write has to carry 0640 over to the new content.
    WriteFileAtomically(file, String("two\0three", 9));
    EXPECT_EQ(ReadFileBytes(file), String("two\0three", 9));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FindFiles(tree / "*").size(), 1u);

    EXPECT_THROW(WriteFileAtomically(tree / "no/folder/x.ini", "x"), EInOutError);
    EXPECT_THROW(ReadFileBytes(tree / "missing.ini"), EInOutError);
    try {
        ReadFileBytes(tree / "missing.ini");
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message.find("missing.ini"), String::npos) << e.Message;
    }
}
