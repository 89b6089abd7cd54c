/*
 * Compares formatted numbers and text with exact expected strings. Format fills directives from a
 * list of variants and is strict about their types, FormatFloat follows a picture of digit places,
 * and FloatToStr and CurrToStr choose the shape themselves. Separators come from the global
 * regional settings, which the tables expect at their defaults, so the test that changes them
 * restores them on leaving.
 */
#include "platform/core/Format.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// In the table of failures the last member is no result: it says why the row must raise and is
// printed when it does not.
struct FormatCase {
    const char* format;
    std::vector<Variant> args;
    const char* expected;
};

TEST(Format, WritesDirectivesAsTheClassicLibrary) {
    // An index also moves the point from which later directives continue: in "%1:s %0:s %s" the
    // last one follows argument 0 and takes argument 1 again, giving "b a b". Width and precision
    // of text count characters, not bytes, so "汉字" in a width of 3 gets one blank. For %e the
    // precision counts all digits of the mantissa: "%.3e" writes 1.23.
    const FormatCase cases[] = {
        {"plain", {}, "plain"},
        {"100%%", {}, "100%"},
        {"%s=%d", {"n", 5}, "n=5"},
        {"%S", {"upper type letter"}, "upper type letter"},
        // Precision of integers: at least that many digits, longer numbers keep all.
        {"%.2d", {5}, "05"},
        {"%.4d", {2015}, "2015"},
        {"%.2d", {12345}, "12345"},
        {"%.3d", {-7}, "-007"},
        {"%.*d", {4, 42}, "0042"},
        {"%.*d", {2, Int64{123456789012LL}}, "123456789012"},
        {"%.4d%s%.2d%s%.2d", {2015, "/", 3, "/", 1}, "2015/03/01"},
        // Width pads with blanks, '-' on the right.
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"[%*d]", {4, 7}, "[   7]"},
        {"[%-*s]", {3, "a"}, "[a  ]"},
        {"[%6.2f]", {3.14159}, "[  3.14]"},
        {"[%3s]", {"汉字"}, "[ 汉字]"},
        {"[%.1s]", {"汉字"}, "[汉]"},
        // Unsigned and hexadecimal in the argument's width.
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {Int64{-1}}, "FFFFFFFFFFFFFFFF"},
        {"%p", {0x1234}, "00001234"},
        // Floating point: %f fixed (2 decimals by default), %n grouped, %e scientific.
        {"%f", {1.5}, "1.50"},
        {"%.0f", {2.5}, "3"},
        {"%.2f", {2.675}, "2.68"},
        {"%.2f", {-2.675}, "-2.68"},
        {"%.3f", {Currency::FromScaled(12345)}, "1.235"},
        {"%3.2f%%", {12.5}, "12.50%"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-999.5}, "-1,000"},
        {"%e", {1.0}, "1.00000000000000E+000"},
        {"%.3e", {-12345.0}, "-1.23E+004"},
        {"%.3e", {0.00012345}, "1.23E-004"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1e20}, "1E20"},
        {"%.3g", {1234.5}, "1.23E3"},
        {"%m", {-1234.5}, "-$1,234.50"},
        {"%f", {std::numeric_limits<double>::infinity()}, "INF"},
        // Indices choose the argument; later directives continue after it.
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%0:s%0:s", {"x"}, "xx"},
    };
    for (const FormatCase& c : cases) {
        // An unexpected exception is reported with its format, and the remaining rows still run.
        try {
            EXPECT_EQ(Format(c.format, std::span<const Variant>(c.args)), c.expected) << c.format;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.format << " raised " << e.Message;
        }
    }
}

TEST(Format, MismatchedOrMissingArgumentsRaise) {
    // Types are not converted to suit a directive: %f refuses the integer 5 as well as the text
    // "1.5". Width and precision have upper limits, whether written in the format or taken from an
    // argument.
    const FormatCase cases[] = {
        {"%d", {}, "missing"},
        {"%s %s", {"one"}, "missing"},
        {"%2:s", {"a", "b"}, "missing"},
        {"%d", {"12"}, "text for an integer"},
        {"%d", {1.5}, "float for an integer"},
        {"%s", {5}, "integer for a text"},
        {"%s", {Null()}, "null for a text"},
        {"%s", {Variant()}, "empty for a text"},
        {"%f", {5}, "integer for a float"},
        {"%f", {"1.5"}, "text for a float"},
        {"%x", {true}, "Boolean for an integer"},
        {"%.*d", {"2", 5}, "text for a precision"},
        {"%", {1}, "unfinished directive"},
        {"%5", {1}, "unfinished directive"},
        {"%k", {1}, "unknown type"},
        {"%99999999d", {1}, "width too large"},
        {"%.*f", {100000, 1.0}, "precision too large"},
    };
    for (const FormatCase& c : cases)
        EXPECT_THROW(Format(c.format, std::span<const Variant>(c.args)), EConvertError)
            << c.format << ": " << c.expected;
    try {
        Format("%d", {"x"});
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "Format '%d' invalid or incompatible with argument");
    }
}

TEST(Format, SeparatorsComeFromTheRegionalSettings) {
    ScopedRegionalSettings restore;
    RegionalSettings().DecimalSeparator = ',';
    RegionalSettings().ThousandSeparator = '.';
    EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
    EXPECT_EQ(FloatToStr(0.25), "0,25");
    // The ',' and '.' of a picture are symbols for grouping and decimal point, so the picture
    // stays the same while the output follows the settings.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

// One picture applied to one value, with the exact text it must give.
struct FloatCase {
    const char* picture;
    double value;
    const char* expected;
};

TEST(FormatFloat, PicturesAndRoundingTies) {
    // Rounding works on the decimal text and takes ties away from zero: 2.5 gives 3 and -0.5 gives
    // -1. Sections are for positive, negative and zero values, and the choice follows the rounded
    // value: 0.001 at two decimals is zero and takes the third. An empty negative section falls
    // back to the first with a minus sign. The digit places before E set the exponent step:
    // "00.0E+0" turns 12345 into 12.3E+3.
    const FloatCase cases[] = {
        {"0.00", 1.5, "1.50"},
        {"0.00", 2.675, "2.68"}, // binary 2.67499999..., decimal text 2.675
        {"0.00", 1.005, "1.01"},
        {"0.00", -2.675, "-2.68"},
        {"0.00", 0.125, "0.13"},
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -0.5, "-1"},
        {"0.00", -0.001, "0.00"}, // no negative zero
        {"0.00", 999.999, "1000.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1,000"},
        {"#,##0.#######", 1234.5, "1,234.5"},
        {"##0.#######", 0.1 + 0.2, "0.3"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 1, "1"},
        {"0.##", 1.999, "2"},
        {"#.##", 0.5, ".5"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"0", 123456, "123456"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0.00;-0.00;\"zero\"", 0, "zero"},
        {"0.00;-0.00;\"zero\"", 0.001, "zero"},
        {"0.00;;nil", -2, "-2.00"},
        {"\"$\"#,##0.00", -5, "-$5.00"},
        {"0.00 '元'", 3, "3.00 元"},
        {"0.00%", 12.345, "12.35%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.###E+0", 1000, "1E+3"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.00E+00", 0, "0.00E+00"},
        {"", 1.25, "1.25"},
        {"0.00", 1e20, "1E20"},
        {"0.00", std::nan(""), "NAN"},
        {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.value), c.expected) << c.picture << " " << c.value;
}

TEST(FloatToStr, FifteenSignificantDigits) {
    // Fixed notation needs at most 15 digits before the point: 123456789012345 fits, 1e15 has 16
    // and turns scientific. At the small end 0.0001 is the last fixed row and 0.00001 becomes
    // 1E-5.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e15, "1E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-10, "-1.5E-10"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), expected) << expected;
    // The lowest Int64 has no positive counterpart, so a conversion that negates first and writes
    // the sign later would overflow here. The scale is four decimals.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(std::numeric_limits<Int64>::min())),
              "-922337203685477.5808");
    // 10000 scaled units are exactly 1, written without decimals.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(10000)), "1");
}

} // namespace
