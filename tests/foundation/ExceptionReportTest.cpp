/*
 * Checks the wording and destination of exception reports, and the reversible scrambling of a
 * stored password, whose failure path writes such a report. Report lines are first compared as a
 * list, then written below folders named in the registry and read back. A damaged password yields
 * a marker and a report that must show neither the stored nor the plain value. The last test takes
 * the same decoding through a server settings file.
 */
#include "foundation/ExceptionReport.h"

#include "foundation/PasswordScramble.h"
#include "foundation/TarvixIni.h"
#include "platform/text/AnsiText.h"
#include "tests/foundation/LogTestSupport.h"

#include <vector>

using namespace kovi;
using kovi::testing::LogTest;

namespace {

// Half of a frame line. Two halves stand together when no place is given, and otherwise enclose "
// on Save " or the like.
const String Dashes(34, '-');

TEST(ExceptionReportLines, FrameKindAndProgrammerMessage) {
    const platform::EOSError osError("Access denied", 5);
    const platform::EConvertError convertError("100% of '%s' is wrong");
    // A place or programmer message made only of blanks counts as absent, so it adds neither an "
    // on " part nor a last line. An operating system error is shown with its code, here 5, and the
    // other exception with its class name. The %s in its message must stay as it is.
    const struct {
        const platform::Exception* e;
        const char* where;
        const char* programmer;
        std::vector<String> expected;
    } cases[] = {
        {nullptr, "", "  ", {Dashes + Dashes}},
        {nullptr, " ", "", {Dashes + Dashes}},
        {nullptr, "Save", "", {Dashes + " on Save " + Dashes}},
        {&osError,
         "",
         "",
         {Dashes + Dashes, "讯息信息:", "EWin32Error Error 01: Code: 5, Message: Access denied",
          "ErrorMessage Count: 1"}},
        {&convertError,
         "Load",
         "check it",
         {Dashes + " on Load " + Dashes,
          "讯息信息:", "Exception is EConvertError\r\nMessage 01: 100% of '%s' is wrong",
          "ErrorMessage Count: 1", "Programer Message: check it"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExceptionReportLines(c.e, c.where, c.programmer), c.expected) << c.where;
}

class ExceptionReportTest : public LogTest {};

TEST_F(ExceptionReportTest, WithoutRegistryPathsTheReportGoesToTheTemporaryFolder) {
    Registry("");
    EXPECT_EQ(GetLogBasePath(), Path() + "tmp/");
    ASSERT_TRUE(WriteExceptionReport(nullptr, "", ""));
    // Report lines are stamped to the second, without the milliseconds that alert log lines carry.
    EXPECT_EQ(Read("tmp/Log/Alert_GXERPGenerator_20150305.log"),
              "[2015/03/05 14:07:09] " + Dashes + Dashes + "\r\n");
}

TEST_F(ExceptionReportTest, ReportGoesUnderTheServerPathWithoutClientPath) {
    Registry("ServerPath=" + Path() + "server\n");
    // The registered path has no closing delimiter, but the base path always has to end with one
    // in these cases because the Log folder is appended to it.
    EXPECT_EQ(GetLogBasePath(), Path() + "server/");
    ASSERT_TRUE(WriteGeneratorAlert("one"));
    EXPECT_EQ(Read("server/Log/Alert_GXERPGenerator_20150305.log"),
              "[2015/03/05 14:07:09] one\r\n");
}

TEST(PasswordScramble, RoundTripAndStoredForm) {
    for (const String password : {"", "sa", "p@ss word!", "密码Ab1", "zz"}) {
        const String stored = EncodeSQLSa(password);
        EXPECT_EQ(DecodeSQLSa(stored), password) << password;
        // An empty password is scrambled as a marker text, so its stored form is not empty. Every
        // byte gives two hexadecimal digits, which makes four for "sa".
        const String plain = password.empty() ? String(EmptyPasswordMarker) : password;
        EXPECT_EQ(stored.size(), 2 * plain.size());
        EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), String::npos) << stored;
    }
    // Upper-case digits read as well; a single digit at the end is ignored.
    String upper = EncodeSQLSa("sa");
    // The inner cast keeps the argument within the range that toupper accepts, also where char is
    // signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecodeSQLSa(upper), "sa");
    EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("sa") + "7"), "sa");
    EXPECT_EQ(DecodeSQLSa(""), "");
    EXPECT_EQ(DecodeSQLSa("7"), "");
    // The scramble hides the characters: "sa" is not stored as its own hexadecimal codes.
    EXPECT_NE(EncodeSQLSa("sa"), "7361");
}

class PasswordDecodeFailureTest : public LogTest {};

TEST_F(PasswordDecodeFailureTest, BadStoredFormGivesTheMarkerAndAReportWithoutTheSecret) {
    Registry("ClientPath=" + Path() + "client\n");
    // Six valid digits come first, then zz, which is not hexadecimal, then valid digits again.
    // Decoding thus fails in the middle, when some characters could already have been recovered.
    const String stored = EncodeSQLSa("secret").substr(0, 6) + "zz" + EncodeSQLSa("tail");
    EXPECT_EQ(DecodeSQLSa(stored), PasswordErrorMarker);
    EXPECT_EQ(TryDecodeSQLSa("zz"), std::nullopt);

    const String report = Read("client/Log/Alert_GXERPGenerator_20150305.log");
    // The file is in the system code page.
    const String lastLine = platform::EncodeAnsi(
        "[2015/03/05 14:07:09] Programer Message: 解析 Sa 时发生错误!\r\n", platform::CP_GBK);
    // Has to come before the next line, where a report shorter than the expected line would make
    // the unsigned subtraction wrap around.
    ASSERT_GE(report.size(), lastLine.size());
    EXPECT_EQ(report.substr(report.size() - lastLine.size()), lastLine);
    // The name of the failing function appears in the report in scrambled form, not as readable
    // text.
    EXPECT_NE(report.find(" on " + EncodeSQLSa("DecodeSQLSa") + " "), String::npos);
    EXPECT_EQ(report.find(stored.substr(0, 6)), String::npos);
    EXPECT_EQ(report.find("zz"), String::npos);
    // The six valid digits stand for the first three characters, so "sec" is what a partly decoded
    // password would leave in the report.
    EXPECT_EQ(report.find("sec"), String::npos);
}

TEST_F(PasswordDecodeFailureTest, ServerSnapshotDecodesThroughTheScramble) {
    Registry("ServerPath=" + Path() + "server\n");
    folder_.Write("server/TarvixS.ini", "[DBE Setting]\nXXXXXX=" + EncodeSQLSa("s3cret") +
                                            "\nTempPassword=" + EncodeSQLSa("") + "\n");
    // The registry and the settings file must be written before this object is created, because
    // its settings are read straight after construction with no separate load call.
    const TTarvixIniS server;
    EXPECT_EQ(server.DBSettings.At({dbs::MainRow, dbs::Password}).AsString(), "s3cret");
    EXPECT_EQ(server.DBSettings.At({dbs::TempRow, dbs::Password}).AsString(), "");
}

} // namespace
