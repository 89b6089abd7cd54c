/*
 * Checks which targets ShellOpen and ShellShowProperties pass on to the shell service and which
 * they refuse with EShellError. The fixture puts a recording service in place through
 * TShellServiceOverride, so an accepted target ends up as a string in calls_ instead of opening a
 * program. The tests create real files, links and a pipe in a temporary folder, call the
 * functions, and then compare the record. A last test covers the percent encoding done by FileUri.
 */
#include "platform/sys/Shell.h"

#include "TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using platform::testing::TemporaryFolder;

namespace {

struct Calls {
    std::vector<String> Opened;
    std::vector<String> Properties;
};

class RecordingShell final : public TShellService {
public:
    explicit RecordingShell(Calls& calls) : calls_(calls) {}
    void Open(const String& target) override { calls_.Opened.push_back(target); }
    void ShowProperties(const String& fileName) override { calls_.Properties.push_back(fileName); }

private:
    Calls& calls_;
};

class ShellTest : public ::testing::Test {
protected:
    // Declared before shell_ because the recorder keeps a reference to it: members are built in
    // this order and destroyed in reverse, so the record outlives its writer.
    Calls calls_;
    TShellServiceOverride shell_{std::make_unique<RecordingShell>(calls_)};
    TemporaryFolder folder_;
};

} // namespace

TEST_F(ShellTest, OpensDocumentsAndWebAddresses) {
    const String sheet = folder_.Write("c_data/u01/KOVI27_20150305.xls", "x");
    const String upper = folder_.Write("Report.PDF", "x");
    const String name = folder_.Write("报表 (1).xlsx", "x");
    ShellOpen(sheet);
    // The extension is in capitals here, as is the MAILTO scheme below: neither check may depend
    // on case.
    ShellOpen(upper);
    ShellOpen(name);
    ShellOpen("https://example.com/a?b=c");
    ShellOpen("MAILTO:someone@example.com");
    EXPECT_EQ(calls_.Opened, (std::vector<String>{sheet, upper, name, "https://example.com/a?b=c",
                                                  "MAILTO:someone@example.com"}));
}

TEST_F(ShellTest, RefusesAnythingElse) {
    const String script = folder_.Write("run.sh", "#!/bin/sh\n");
    const String desktop = folder_.Write("evil.desktop", "[Desktop Entry]\n");
    const String noExtension = folder_.Write("README", "x");
    const String document = folder_.Write("a.txt", "x");
    // The two links fail for opposite reasons, so both the name given and the file it leads to
    // have to be examined.
    std::filesystem::create_symlink(script, folder_ / "disguised.pdf");
    std::filesystem::create_symlink(document, folder_ / "link-to-text");
    std::filesystem::create_directories(folder_ / "folder.pdf");
    ::mkfifo((folder_ / "pipe.txt").c_str(), 0600);

    const String refused[] = {
        script,
        desktop,
        noExtension,
        folder_ / "disguised.pdf", // a document name that leads to a script
        folder_ / "link-to-text",  // a text reached by a name that is no document
        folder_ / "folder.pdf",
        folder_ / "pipe.txt",
        folder_ / "missing.pdf",
        "a.txt",
        "./a.txt",
        "", // relative names
        "file://" + document,
        "ftp://example.com/x.pdf",
        "javascript:alert(1)",
        "http://example.com/a b",
        "https://example.com/\n",
        "http://",
        "-h",
        "mailto:x@example.com?ATTACH=/etc/passwd",
    };
    // The target is printed on failure, since the loop would not otherwise show which entry got
    // through.
    for (const auto& target : refused)
        EXPECT_THROW(ShellOpen(target), EShellError) << target;
    EXPECT_TRUE(calls_.Opened.empty());
}

TEST_F(ShellTest, PropertiesOfAnyPlainFile) {
    const String module = folder_.Write("KOVI27C.so", "x");
    ShellShowProperties(module);
    EXPECT_EQ(calls_.Properties, std::vector<String>{module});
    // Path() ends with "/" and names a folder, which is not a plain file.
    EXPECT_THROW(ShellShowProperties(folder_.Path()), EShellError);
    EXPECT_THROW(ShellShowProperties("KOVI27C.so"), EShellError);
    EXPECT_THROW(ShellShowProperties(folder_ / "missing.so"), EShellError);
    // Still the one entry from the first call: a refusal must throw before the service is reached.
    EXPECT_EQ(calls_.Properties.size(), 1u);
}

TEST(Shell, FileUriEncodesEveryUnsafeByte) {
    // The space becomes %20, the comma %2C and 报 its three UTF-8 bytes E6 8A A5, while the slashes
    // stay as separators.
    EXPECT_EQ(FileUri("/opt/a b,c/报.xls"), "file:///opt/a%20b%2Cc/%E6%8A%A5.xls");
    EXPECT_EQ(FileUri("/x/A-z_0.9~"), "file:///x/A-z_0.9~");
}
