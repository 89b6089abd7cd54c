/*
 * Checks how command-line text becomes launch settings, without starting a host. Parse puts a
 * program name in front of the arguments and hands them to ParseHostCommandLine, whose result
 * carries a command, the options and an error text. The last two tests skip that path and call
 * StartParameter and ParseServerAddress directly. The tests share no state, so their order does
 * not matter.
 */
#include "host/HostProgram.h"

#include "platform/core/Variant.h"

#include <gtest/gtest.h>
#include <sstream>

namespace kovi::host {
namespace {

using TCommand = THostCommandLine::TCommand;

// The vector comes by value, so the insert leaves the caller's table of arguments alone. It ends
// without the usual null pointer, so the parser has to go by the count.
THostCommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vantorhost");
    return ParseHostCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(HostCommandLineTest, TakesConditionStartModeRightsAndServer) {
    const THostCommandLine line =
        Parse({"--condition", "TE001='BS01'", "--start-action", "10", "--rights", "8",
               "--start-param", "p", "--user", "CLERK", "--server", "erp.example:2110",
               "--database", "company.db", "--create-database"});
    ASSERT_EQ(line.Command, TCommand::Run) << line.Error;
    const THostOptions& options = line.Options;
    EXPECT_EQ(options.Condition, "TE001='BS01'");
    EXPECT_EQ(options.StartAction, 10);
    EXPECT_EQ(options.Rights, 8);
    EXPECT_EQ(options.StartParam, "p");
    EXPECT_EQ(options.UserID, "CLERK");
    // No --company was given, so this is the default.
    EXPECT_EQ(options.CompanyID, "DEMO");
    ASSERT_TRUE(options.Server);
    EXPECT_EQ(options.Server->Text(), "erp.example:2110");
    EXPECT_FALSE(options.Server->InProcess());
    EXPECT_TRUE(options.CreateDatabase);
    // Only the ending and the leading slash are checked, which lets the test run from any working
    // directory.
    EXPECT_TRUE(options.DatabaseFile.ends_with("/company.db")) << "made absolute";
    EXPECT_EQ(options.DatabaseFile.front(), '/');
    EXPECT_TRUE(options.ModuleFile.empty()) << "the installation's module, found when run";
}

TEST(HostCommandLineTest, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse({"--user", "X", "--help"}).Command, TCommand::Help);
    EXPECT_EQ(Parse({"-h"}).Command, TCommand::Help);
    EXPECT_EQ(Parse({"--version", "--bogus"}).Command, TCommand::Version);
    std::ostringstream usage;
    PrintHostUsage(usage);
    EXPECT_NE(usage.str().find("127.0.0.1 is the server inside the host"), std::string::npos);
    std::ostringstream version;
    PrintHostVersion(version);
    // rfind from position 0 can match only at the start, so 0 means the text begins with the
    // program name.
    EXPECT_EQ(version.str().rfind("vantorhost ", 0), 0u) << version.str();
}

TEST(HostCommandLineTest, RefusesWhatItCannotUse) {
    // Errors are matched as fragments. The three bad addresses share one message: "http" is no
    // number, ":2110" has no host, and 70000 is above 65535, the highest TCP port.
    const struct {
        std::vector<const char*> Arguments;
        const char* Error;
    } cases[] = {
        {{"--rights", "all"}, "--rights needs a number"},
        {{"--bogus", "x"}, "unknown option \"--bogus\""},
        {{"--user"}, "--user needs a value"},
        {{"--modal", "--screenshot", "a.png"}, "leave out --modal"},
        {{"--server", "host:http"}, "--server needs HOST:PORT"},
        {{"--server", ":2110"}, "--server needs HOST:PORT"},
        {{"--server", "host:70000"}, "--server needs HOST:PORT"},
        {{"--create-database"}, "--create-database needs --database"},
    };
    for (const auto& c : cases) {
        const THostCommandLine line = Parse(c.Arguments);
        EXPECT_EQ(line.Command, TCommand::Wrong) << c.Error;
        EXPECT_NE(line.Error.find(c.Error), std::string::npos) << line.Error;
    }
}

TEST(HostCommandLineTest, TheValuesOfAddAndEditAreATableOfNamesAndValues) {
    // Entries split at ";" and then at the first "=", so "TE004 =a=b" gives TE004 and "a=b". The
    // empty entry and the nameless "=lost" are dropped, which leaves three columns.
    const Variant values = StartParameter(7, "TE002=Name; TE004 =a=b;;=lost;TE003");
    ASSERT_EQ(platform::VarArrayDimCount(values), 2);
    ASSERT_EQ(platform::VarArrayHighBound(values, 2), 2);
    const struct {
        const char* Name;
        const char* Value;
    } expected[] = {{"TE002", "Name"}, {"TE004", "a=b"}, {"TE003", ""}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(platform::VarToStr(values.Element({0, j})), expected[j].Name);
        EXPECT_EQ(platform::VarToStr(values.Element({1, j})), expected[j].Value);
    }
    EXPECT_TRUE(StartParameter(8, "").IsEmpty());
    // With action 10 the same kind of text stays a plain string.
    EXPECT_EQ(platform::VarToStr(StartParameter(10, "TE002=Name")), "TE002=Name");
}

TEST(HostCommandLineTest, AServerWithoutAPortTakesTheDefaultOne) {
    const auto server = ParseServerAddress("127.0.0.1");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Port, TServerAddress::DefaultPort);
    EXPECT_TRUE(server->InProcess());
}

} // namespace
} // namespace kovi::host
