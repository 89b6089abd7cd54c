/*
 * Pins down the string helpers for trimming, case, splitting, numbers and quoting, largely as
 * tables of inputs and expected results. Case changes and character classes cover ASCII only, so
 * multi-byte text passes through unaltered. Numbers that can't be read are reported in three ways:
 * the Try functions return false, the Def functions return the given fallback and the plain ones
 * throw EConvertError.
 */
#include "platform/core/StringUtils.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

TEST(StringUtils, TrimStripsEveryControlCharacterAndBlankButKeepsMultiByteText) {
    EXPECT_EQ(Trim(" \t\r\n\x01 汉字 A \x1f\x20"), "汉字 A");
    EXPECT_EQ(TrimLeft("\x02 x "), "x ");
    EXPECT_EQ(TrimRight(" x \x7f"), " x \x7f"); // DEL is above space: kept
    // The explicit length keeps the zero bytes in the view; without it the view would end at the
    // first one and be empty.
    EXPECT_EQ(Trim(std::string_view("\0a\0", 3)), "a");
    EXPECT_EQ(Trim("   "), "");
    // The last byte of a multi-byte character is never taken for a blank.
    EXPECT_EQ(Trim("\xe4\xb8\xa0"), "\xe4\xb8\xa0");
}

TEST(StringUtils, CaseRoutinesTouchAsciiOnly) {
    EXPECT_EQ(UpperCase("abc xyzé汉"), "ABC XYZé汉");
    EXPECT_EQ(LowerCase("ABC Ä"), "abc Ä");
    EXPECT_EQ(CompareText("CdsMain", "cdsMAIN"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    // The underscore lies between "Z" and "z" in ASCII, so folding to lower case would reverse
    // this result.
    EXPECT_LT(CompareText("Z", "_"), 0); // letters compare as upper case
    EXPECT_TRUE(SameText("Ä", "Ä"));
    EXPECT_FALSE(SameText("ä", "Ä"));
    EXPECT_LT(CompareStr("B", "a"), 0);
}

TEST(StringUtils, TrimVariantsCutWhatTheirNamesSay) {
    EXPECT_EQ(TrimBlanksAndControls("\r\n 汉 \x01"), "汉");
    EXPECT_EQ(TrimSpacesAndTabs("\t a \r\n"), "a \r\n"); // line ends are not spaces or tabs
    EXPECT_EQ(TrimSpacesAndTabs(" \t "), "");
}

TEST(StringUtils, SplitKeepsEveryPartAndSplitAndTrimTrimsEach) {
    struct Case {
        std::string_view Text;
        std::vector<String> Parts, Trimmed;
    };
    const Case cases[] = {
        {"", {""}, {""}},
        {"a", {"a"}, {"a"}},
        {" a ; ;b ", {" a ", " ", "b "}, {"a", "", "b"}},
        {";", {"", ""}, {"", ""}},
        {"汉;字", {"汉", "字"}, {"汉", "字"}},
    };
    // There is one more part than there are separators: "" gives one empty part and ";" gives two.
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(c.Text, ';'), c.Parts) << c.Text;
        EXPECT_EQ(SplitAndTrim(c.Text, ';'), c.Trimmed) << c.Text;
    }
}

TEST(StringUtils, CharacterClassesAreAsciiWhateverTheLocale) {
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        // Where char is signed these bytes are negative, so a range check must cope with values
        // below zero.
        const char c = static_cast<char>(byte);
        EXPECT_FALSE(IsAsciiLetter(c) || IsAsciiDigit(c) || IsAsciiSpace(c)) << byte;
        EXPECT_EQ(AsciiUpper(c), c);
        EXPECT_EQ(AsciiLower(c), c);
    }
    EXPECT_TRUE(IsAsciiSpace('\v') && IsAsciiSpace('\f') && !IsAsciiSpace('\x1c'));
}

TEST(StringUtils, IntegersReadAndWrite) {
    const std::pair<const char*, Int64> valid[] = {
        {"0", 0},
        {"  42", 42},
        {"-17", -17},
        {"+8", 8},
        {"$ff", 255},
        {"0x1F", 31},
        {"-$10", -16},
        {"9223372036854775807", std::numeric_limits<Int64>::max()},
        {"-9223372036854775808", std::numeric_limits<Int64>::min()},
    };
    // A sign comes before the hex prefix, so "-$10" is minus 16. Leading blanks are accepted, but
    // the next table shows that trailing ones are not.
    for (const auto& [text, expected] : valid) {
        Int64 value = 0;
        EXPECT_TRUE(TryStrToInt64(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text :
         {"", " ", "-", "$", "12 ", "1.5", "1e3", "abc", "9223372036854775808", "--1", "0x"}) {
        Int64 value = 0;
        EXPECT_FALSE(TryStrToInt64(text, value)) << text;
    }
    // This is one above the largest int, so the fallback is returned instead of a wrapped value.
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    EXPECT_EQ(StrToIntDef("-2147483648", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(StrToIntDef("x", 7), 7);
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The second argument is a minimum width, not a limit: -1 has all 64 bits set and needs 16
    // digits.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(StringUtils, FloatsReadInTheFixedCFormat) {
    const std::pair<const char*, double> valid[] = {
        {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3},         {".5", 0.5},
        {"5.", 5},    {"1e3", 1000},      {"1.5E-2", 0.015}, {"1e-400", 0},
    };
    for (const auto& [text, expected] : valid) {
        // Starting from -1 proves that the value is written even when the result is 0, as for
        // "1e-400". A number too small becomes 0, while "1e400", which is too large, is refused.
        double value = -1;
        EXPECT_TRUE(TryStrToFloat(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    for (const char* text :
         {"", ".", "1,5", "1 000", "1e", "e3", "inf", "nan", "0x10", "1e400", "1.5x", "--1"}) {
        double value = 0;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text;
    }
    EXPECT_EQ(StrToFloatDef("abc", 2.5), 2.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

TEST(StringUtils, QuotedStrDoublesInnerQuotes) {
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
}

} // namespace
