/*
 * Takes an alert from log name and text to a line in a dated file, and checks each stage. The name
 * and line formats are tested as plain functions with fixed dates, and whole writes are tested
 * against real folders. The fixture tests write a registry text first where the paths matter,
 * because the client and server paths in it decide which Log folders are tried and in what order.
 * Files are read back byte for byte, which covers encoding, line ends and the folder chosen.
 */
#include "foundation/AlertLog.h"

#include "tests/foundation/LogTestSupport.h"

#include <vector>

using namespace kovi;
using kovi::testing::LogTest;

namespace {

TEST(AlertLogNames, PeriodAndLogNameMakeTheFileName) {
    // M cuts the date to 201503 and Y to 2015, while D, the unlisted Q and an empty period all
    // give the full 20150305. A name that already has an extension, such as trace.txt, gets no
    // .log at the end.
    const platform::TDateTime march5 = platform::EncodeDate(2015, 3, 5);
    const struct {
        const char* logName;
        const char* period;
        const char* expected;
    } cases[] = {
        {"Radical", "M", "Alert_Radical_201503.log"},
        {"Radical", "Y", "Alert_Radical_2015.log"},
        {"Radical", "D", "Alert_Radical_20150305.log"},
        {"Radical", "Q", "Alert_Radical_20150305.log"},
        {"Radical", "", "Alert_Radical_20150305.log"},
        {"trace.txt", "D", "Alert_trace.txt_20150305"},
        {"Class knlRadical-311", "M", "Alert_Class knlRadical-311_201503.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlertLogFileName(c.logName, c.period, march5), c.expected)
            << c.logName << " " << c.period;
}

TEST(AlertLogNames, LineCarriesTheTimeToTheMillisecond) {
    EXPECT_EQ(AlertLogLine("text", platform::EncodeDateTime(2015, 3, 5, 4, 7, 9, 5)),
              "[2015/03/05 04:07:09:005] text");
}

class AlertLogTest : public LogTest {};

TEST_F(AlertLogTest, LinesAreAppendedInTheSystemCodePageUnderTheClientPath) {
    // The registry path is used with or without its own trailing delimiter.
    Registry("ClientPath=" + Path() + "client\nServerPath=" + Path() + "server/\n");
    // The percent sign has to arrive as written, so the text must not be used as a format string
    // on its way to the file.
    ASSERT_TRUE(WriteAlertLog("Radical", "保存失败 100%", "M"));
    ASSERT_TRUE(WriteAlertLog("Radical", "second", "M"));
    // The expected bytes are GBK, two for each Chinese character, with CR LF after each line. The
    // second write adds to the file and does not replace it.
    EXPECT_EQ(Read("client/Log/Alert_Radical_201503.log"),
              "[2015/03/05 14:07:09:045] \xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC 100%\r\n"
              "[2015/03/05 14:07:09:045] second\r\n");
    EXPECT_EQ(Read("server/Log/Alert_Radical_201503.log"), "");
}

TEST_F(AlertLogTest, FoldersFollowTheRegistryThenTheFallbacks) {
    const String client = Path() + "client";
    const String server = Path() + "server";
    const struct {
        String registry;
        std::vector<String> expected;
    } cases[] = {
        {"ClientPath=" + client + "\nServerPath=" + server + "\n",
         {client + "/Log", server + "/Log", "/opt/app/Log", "/tmp/x/Log"}},
        {"ServerPath=" + server + "\\\n", {server + "/Log", "/opt/app/Log", "/tmp/x/Log"}},
        {"ClientPath=\n", {"/opt/app/Log", "/tmp/x/Log"}},
        {"", {"/opt/app/Log", "/tmp/x/Log"}},
    };
    for (const auto& c : cases) {
        Registry(c.registry);
        EXPECT_EQ(LogFolderCandidates({"/opt/app/", "/tmp/x"}), c.expected) << c.registry;
    }
    // Without the key, and with a fallback given twice.
    folder_.Write("registry.ini", "");
    // The two fallbacks differ only in the closing delimiter, so duplicates have to be found after
    // the paths are brought to one form.
    EXPECT_EQ(LogFolderCandidates({"/opt/app", "/opt/app/"}), std::vector<String>{"/opt/app/Log"});
    EXPECT_EQ(GetClientOrServerPath(), "");
}

TEST_F(AlertLogTest, FolderThatCannotBeWrittenPassesTheLineOn) {
    // The client "folder" is a file, so its Log folder cannot be made.
    folder_.Write("client", "not a folder");
    Registry("ClientPath=" + Path() + "client\nServerPath=" + Path() + "server\n");
    ASSERT_TRUE(WriteAlertLog("knlBase-103", "lost?", "D"));
    EXPECT_EQ(Read("server/Log/Alert_knlBase-103_20150305.log"),
              "[2015/03/05 14:07:09:045] lost?\r\n");
}

TEST_F(AlertLogTest, WithoutAnInstallationFolderTheLogsAreTheUsersState) {
    Registry("");
    const kovi::testing::ScopedEnvironmentVariable state{"XDG_STATE_HOME", folder_ / "state"};
    ASSERT_TRUE(WriteAlertLog("Radical", "no folder", "D"));
    EXPECT_EQ(Read("state/kovi/Log/Alert_Radical_20150305.log"),
              "[2015/03/05 14:07:09:045] no folder\r\n");
}

TEST_F(AlertLogTest, NoWritableFolderGivesFalse) {
    folder_.Write("file", "");
    // Both folders would lie below a plain file, so neither can be made. An empty candidate list
    // fails in the same way and does not throw.
    EXPECT_FALSE(AppendLogLine(std::vector<String>{Path() + "file/Log", Path() + "file/x"},
                               "Alert_a_2015.log", "line"));
    EXPECT_FALSE(AppendLogLine(std::vector<String>{}, "Alert_a_2015.log", "line"));
}

} // namespace
