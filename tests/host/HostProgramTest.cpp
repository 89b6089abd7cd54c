#include "host/HostProgram.h"

#include <gtest/gtest.h>
#include <sstream>

namespace kovi::host {
namespace {

std::optional<THostOptions> Parse(std::vector<const char*> arguments,
                                  std::string* error = nullptr) {
    arguments.insert(arguments.begin(), "vantorhost");
    std::ostringstream out;
    auto options = ParseHostCommandLine(static_cast<int>(arguments.size()), arguments.data(), out);
    if (error != nullptr)
        *error = out.str();
    return options;
}

TEST(HostCommandLineTest, TakesConditionStartModeAndRights) {
    const auto options = Parse({"--condition", "TE001='BS01'", "--start-action", "10", "--rights",
                                "8", "--start-param", "p", "--user", "CLERK"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Condition, "TE001='BS01'");
    EXPECT_EQ(options->StartAction, 10);
    EXPECT_EQ(options->Rights, 8);
    EXPECT_EQ(options->StartParam, "p");
    EXPECT_EQ(options->UserID, "CLERK");
    EXPECT_EQ(options->CompanyID, "DEMO");
    EXPECT_TRUE(options->ModuleFile.ends_with("/KOVI27C.so")) << "beside the host, absolute";
    EXPECT_EQ(options->ModuleFile.front(), '/');
}

TEST(HostCommandLineTest, RefusesWhatItCannotUse) {
    const struct {
        std::vector<const char*> Arguments;
        const char* Error;
    } cases[] = {
        {{"--rights", "all"}, "--rights needs a number"},
        {{"--bogus", "x"}, "unknown option"},
        {{"--user"}, "incomplete option"},
        {{"--modal", "--screenshot", "a.png"}, "leave out --modal"},
        {{"--help"}, "usage: vantorhost"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.Arguments, &error));
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
}

} // namespace
} // namespace kovi::host
