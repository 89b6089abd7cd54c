/*
 * Checks the message table against the file shipped with the source tree and against short texts
 * written in place, and checks the arithmetic of the calculator. The table tests go through
 * LoadFromFile for a path and Parse for text in memory, and expect EMessageTableError from both on
 * bad input. The calculator test stands apart and shares no state with them.
 */
#include "host/MessageTable.h"

#include "host/Calculator.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi::host {
namespace {

// Without KOVI_SOURCE_ROOT the path is relative to the working directory, so the test must then
// run from the root of the source tree.
String ShippedTable() {
    const char* root = std::getenv("KOVI_SOURCE_ROOT");
    return (std::filesystem::path(root != nullptr ? root : ".") / "host/messages.txt").string();
}

TEST(MessageTableTest, TheShippedTableHoldsEveryMessageTheModuleNames) {
    const TMessageTable table = TMessageTable::LoadFromFile(ShippedTable());
    const char* const references[] = {
        "C;000001", "C;000002", "C;000004", "C;000005", "C;200002", "D;000001", "D;000002",
        "E;000001", "E;000002", "E;000003", "E;000004", "E;000005", "E;000007", "E;000008",
        "E;000009", "E;000015", "E;000016", "E;000032", "E;000033", "E;000038", "E;100002",
        "E;100082", "E;100111", "E;100187", "E;200128", "E;200129", "E;200130", "E;200132",
        "E;200456", "E;200820", "I;200007", "I;200010", "W;000001", "W;000004", "W;000005",
        "W;100079", "W;200399"};
    // A reference such as "E;000016" is split around its semicolon and looked up as Text("E",
    // "000016"). An empty text fails the test.
    for (const String reference : references)
        EXPECT_FALSE(table.Text(reference.substr(0, 1), reference.substr(2)).empty()) << reference;
}

TEST(MessageTableTest, BadLinesAreReportedWithTheirLine) {
    const struct {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"E;000001=a\nX;000002=b\n", "t.txt:2:"},
        {"E;00001=a\n", "t.txt:1:"},
        {"# note\nE;000001=a\r\nE;000001=b\n", "t.txt:3: message E;000001 appears twice"},
        {"E-000001=a\n", "t.txt:1:"},
    };
    for (const auto& c : cases) {
        try {
            TMessageTable::Parse(c.Text, "t.txt");
            ADD_FAILURE() << c.Text;
        } catch (const EMessageTableError& e) {
            EXPECT_THAT(e.Message, ::testing::StartsWith(c.Error));
        }
    }
    // The two characters \n in the file come back as CR LF, the CRLF that ends the line is not
    // part of the text, and the kind stored as T is found as t.
    const TMessageTable table = TMessageTable::Parse("T;000001=a\\nb\r\n\n", "t.txt");
    EXPECT_EQ(table.Text("t", "000001"), "a\r\nb");
    EXPECT_THROW(TMessageTable::LoadFromFile("/nonexistent/messages.txt"), EMessageTableError);
}

TEST(CalculatorTest, EvaluatesWithPrecedenceAndRefusesMalformedInput) {
    const struct {
        const char* Expression;
        const char* Value;
    } cases[] = {{"1+2*3", "7"},         {"(1+2)*3", "9"},   {"-4/8", "-0.5"},
                 {" 10 - 2 - 3 ", "5"},  {"0.1+0.2", "0.3"}, {"2*-3", "-6"},
                 {"1/3", "0.3333333333"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatCalculatorValue(Evaluate(c.Expression)), c.Value) << c.Expression;
    // Nothing is evaluated in part: "1 2" is refused as a whole instead of answering 1.
    for (const char* bad : {"", "1+", "(1", "1/0", "2*x", "1 2"})
        EXPECT_THROW(Evaluate(bad), ECalculatorError) << bad;
}

} // namespace
} // namespace kovi::host
