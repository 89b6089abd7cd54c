/*
 * Checks the string library: delimited fields, replacing and padding, dates and times as text,
 * rounding and comparing of numbers, variants, and conversion through code pages. Much of it is
 * table driven: a struct holds one case, a parameterized test checks it, and the instantiation
 * lists the inputs. Invalid input mostly yields an empty text, zero or an unchanged value rather
 * than an exception, and the tables fix which one. Tests that depend on the system code page or on
 * failing conversions install a scoped override first.
 */
#include "foundation/LibStrs.h"

#include "platform/core/DateTime.h"
#include "platform/text/CodePage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace kovi;
using platform::EncodeDate;
using platform::EncodeDateTime;
using platform::TDateTime;

namespace {

// ---- Fields of delimited texts ----------------------------------------------------------------

struct FieldCase {
    const char* text;
    const char* sep;
    // Must equal the length of fields, because the test indexes that list up to count.
    int count;
    std::vector<const char*> fields; // GetToken 1..count
};

class DelimitedText : public ::testing::TestWithParam<FieldCase> {};

// GetToken counts from 1 and returns an empty text outside the range, so an empty result alone
// does not tell an empty field from a missing one.
TEST_P(DelimitedText, GetTokenCountFieldsAndSplitFirstAgree) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(CountFields(c.text, c.sep), c.count);
    EXPECT_EQ(GetToken(c.text, c.sep, 0), "");
    EXPECT_EQ(GetToken(c.text, c.sep, c.count + 1), "") << "beyond the last field";
    // A copy, because SplitFirst removes from its argument the field it returns and the separator
    // after it.
    String rest = c.text;
    for (int n = 1; n <= c.count; ++n) {
        EXPECT_EQ(GetToken(c.text, c.sep, n), c.fields[std::size_t(n - 1)]) << "field " << n;
        EXPECT_EQ(SplitFirst(rest, c.sep), c.fields[std::size_t(n - 1)]) << "field " << n;
    }
    EXPECT_EQ(rest, "") << "SplitFirst used every field";
}

// A trailing separator opens one more, empty field, so "a,b,c," has four, while an empty text has
// none. After the third split of "a,b,c," the rest is already empty, and the fourth split still
// returns the last field correctly. A caller that stops at an empty rest would miss it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedText,
    ::testing::Values(FieldCase{"a,b,c", ",", 3, {"a", "b", "c"}},
                      FieldCase{"a,b,c,", ",", 4, {"a", "b", "c", ""}},
                      FieldCase{"a,,b", ",", 3, {"a", "", "b"}}, FieldCase{"abc", ",", 1, {"abc"}},
                      FieldCase{"", ",", 0, {}}, FieldCase{" x ||y", "||", 2, {" x ", "y"}},
                      FieldCase{"12/05", "/", 2, {"12", "05"}},
                      FieldCase{"会计,科目", ",", 2, {"会计", "科目"}},
                      // An empty separator occurs nowhere: the whole text is one field.
                      FieldCase{"a,b", "", 1, {"a,b"}}));

TEST(SplitFirst, WithoutSeparatorTakesTheWholeTextAndLeavesNothing) {
    String rest = "05";
    EXPECT_EQ(SplitFirst(rest, "/"), "05");
    EXPECT_EQ(rest, "");
    // A separator at the very start gives an empty first field and is itself consumed.
    rest = "/x";
    EXPECT_EQ(SplitFirst(rest, "/"), "");
    EXPECT_EQ(rest, "x");
}

struct ReplaceCase {
    const char* text;
    const char* oldText;
    const char* newText;
    // When true, white space and line ends at both ends of the text are removed as well.
    bool trim;
    const char* expected;
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, Replaces) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceAllText(c.text, c.oldText, c.newText, c.trim), c.expected);
}

// Where the new text does not hold the old one, the search starts over after a replacement: "aaab"
// becomes "aab", "ab" and then "b". With "ab" to "bbaa", "aab" becomes "abbaa", which contains
// "ab" again, so going on would never end and it stops there. Texts that differ only in case count
// as equal, and nothing is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    ::testing::Values(ReplaceCase{"a,b,c", ",", ";", false, "a;b;c"},
                      ReplaceCase{"a;b", ";", "\r\n", false, "a\r\nb"},
                      ReplaceCase{"x AS y AS z", " AS ", " ", false, "x y z"},
                      ReplaceCase{"\t a b \t", "\t", " ", true, "a b"},
                      // Searching again from the start collapses every run.
                      ReplaceCase{"a     b  c", "  ", " ", false, "a b c"},
                      ReplaceCase{"aaab", "ab", "b", false, "b"},
                      ReplaceCase{"Abc", "a", "A", false, "Abc"}, // equal ignoring case
                      ReplaceCase{"abc", "", "x", false, "abc"},
                      // A new text that holds the old one goes in once per occurrence.
                      ReplaceCase{"a-a", "a", "aa", false, "aa-aa"},
                      // Nor is one that would build the old text again without end.
                      ReplaceCase{"aab", "ab", "bbaa", false, "abbaa"},
                      ReplaceCase{" abc\r\n", "b", "b", true, "abc"}));

TEST(Texts, PaddingAndZeroPadding) {
    // 48 is the character code of "0"; without that argument the padding is blanks. A text already
    // wider than asked is returned whole.
    EXPECT_EQ(PadLeftStr("7", 2, 48), "07");
    EXPECT_EQ(PadLeftStr("123", 2), "123");
    EXPECT_EQ(PadRightStr("ab", 4), "ab  ");
    EXPECT_EQ(PadRightStr("ab", -1), "ab");
    // Widths count the bytes of the system code page: a Chinese character takes two.
    const platform::ScopedSystemCodePage gbk(platform::CP_GBK);
    EXPECT_EQ(PadLeftStr("会", 3), " 会");
    // The two bytes of 会 leave two of the four, and two pad characters fill them, although ·
    // itself takes two bytes in GBK.
    EXPECT_EQ(PadRightStr("会", 4, U'·'), "会··");
    EXPECT_EQ(ZeroPadInt(4, 7), "0007");
    // The width counts digits only, and the sign comes on top.
    EXPECT_EQ(ZeroPadInt(2, -5), "-05");
    EXPECT_EQ(ZeroPadInt(2, 104), "104");
    // The smallest value has no positive counterpart in 64 bits, so simply negating it before
    // writing the digits would overflow.
    EXPECT_EQ(ZeroPadInt(1, std::numeric_limits<Int64>::min()), "-9223372036854775808");
}

TEST(Texts, LocalHostAndButtonCaptions) {
    // The address is compared as plain text: no name is resolved and no blank is trimmed.
    EXPECT_TRUE(IsLocalHostAddr("127.0.0.1"));
    EXPECT_FALSE(IsLocalHostAddr("localhost"));
    EXPECT_FALSE(IsLocalHostAddr(" 127.0.0.1"));
    EXPECT_EQ(TranslateButtonCaption("Yes"), "是(&Y)");
    EXPECT_EQ(TranslateButtonCaption("NoToAll"), "全否(&o)");
    EXPECT_EQ(TranslateButtonCaption("OK"), "确定");
    // Caption keys are case-sensitive, and an unknown key comes back unchanged.
    EXPECT_EQ(TranslateButtonCaption("yes"), "yes");
}

// ---- Dates --------------------------------------------------------------------------------------

struct LayoutCase {
    // Kind 1 is year, month, day; 2 is month, day, year; 3 is day, month, year. Kinds 4 and 5 put
    // the year less 1911 first, so 2015 becomes 104. They differ for short years: 2005 is 94 in
    // kind 4 and 094 in kind 5.
    int kind;
    const char* sep;
    int year, month, day;
    const char* text;
    const char* readSep = nullptr; // the separator as written, when it differs
};

class DateLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DateLayout, WritesAndReadsBack) {
    const LayoutCase& c = GetParam();
    const TDateTime date = EncodeDate(c.year, c.month, c.day);
    EXPECT_EQ(DateToStrByKind(c.kind, c.sep, date), c.text);
    // Reading matches the whole separator, while writing uses only its first character. A text
    // written with "-x" therefore has to be read with "-".
    const String readSep = c.readSep != nullptr ? c.readSep : c.sep;
    EXPECT_EQ(StrToDateByKind(c.text, c.kind, readSep), date);
    // The stored form is year, month and day as eight digits, whatever the layout of the text.
    const String stored = ZeroPadInt(4, c.year) + ZeroPadInt(2, c.month) + ZeroPadInt(2, c.day);
    EXPECT_EQ(ReformatDateStr(c.text, c.kind, readSep), stored);
}

// Without a separator a kind 4 text has six or seven digits: the last four are month and day, and
// the year is what stands before them, 94 in "940301" and 104 in "1040301".
INSTANTIATE_TEST_SUITE_P(
    Kinds, DateLayout,
    ::testing::Values(
        LayoutCase{1, "/", 2015, 3, 1, "2015/03/01"}, LayoutCase{2, "/", 2015, 3, 1, "03/01/2015"},
        LayoutCase{3, ".", 2015, 3, 1, "01.03.2015"}, LayoutCase{4, "/", 2015, 3, 1, "104/03/01"},
        LayoutCase{5, "/", 2015, 3, 1, "104/03/01"}, LayoutCase{4, "/", 2005, 3, 1, "94/03/01"},
        LayoutCase{5, "/", 2005, 3, 1, "094/03/01"},
        // Only the first character of the separator text is written.
        LayoutCase{1, "-x", 2015, 3, 1, "2015-03-01", "-"},
        LayoutCase{3, "年x", 2015, 3, 1, "01年03年2015", "年"},
        // Without separator the parts run together and still read back.
        LayoutCase{1, "", 2015, 3, 1, "20150301"}, LayoutCase{2, "", 2015, 3, 1, "03012015"},
        LayoutCase{3, "", 2015, 12, 31, "31122015"}, LayoutCase{4, "", 2015, 3, 1, "1040301"},
        LayoutCase{4, "", 2005, 3, 1, "940301"}, LayoutCase{5, "", 2005, 3, 1, "0940301"}));

TEST(Dates, WritersGiveEmptyTextForZeroAndAddTheTime) {
    EXPECT_EQ(DateToStrByKind(1, "/", 0), "");
    EXPECT_EQ(DateTimeToStrByKind(1, "/", 0), "");
    // The separator applies to the date only; the time uses colons, also before the three digits
    // of the milliseconds.
    EXPECT_EQ(DateTimeToStrByKind(3, "-", EncodeDateTime(2015, 3, 1, 9, 5, 7, 42)),
              "01-03-2015 09:05:07:042");
    EXPECT_EQ(DateToStrByKind(1, "/", 1e9), "") << "beyond the year 9999";
    // Writing treats an unknown kind as kind 1, whereas reading with one gives 0, as the kind 6
    // case below shows.
    EXPECT_EQ(DateToStrByKind(9, "/", EncodeDate(2015, 3, 1)), "2015/03/01") << "as kind 1";
}

struct ReadCase {
    const char* text;
    int kind;
    const char* sep;
    // Zero stands for a text that is no date.
    TDateTime expected;
};

class ReadingDates : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingDates, GivesTheDateOrZero) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(StrToDateByKind(c.text, c.kind, c.sep), c.expected) << c.text;
}

// February 2015 has 28 days, so day 30 becomes 2 March. The same rule would carry 9999/12/32 into
// the year 10000, which is out of range and gives 0. Months do not run on: 13 and 0 are refused.
// 70000 cut to 16 bits would be 4464, a valid year, so the range has to be checked before
// narrowing. Blanks around a part are allowed, but signs and the hex prefix $ are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingDates,
    ::testing::Values(
        // A day beyond the month runs on into the next.
        ReadCase{"2015/02/30", 1, "/", EncodeDate(2015, 3, 2)},
        ReadCase{" 2015 / 3 / 1 ", 1, "/", EncodeDate(2015, 3, 1)},
        ReadCase{"2015--03--01", 1, "--", EncodeDate(2015, 3, 1)},
        ReadCase{"2015/13/01", 1, "/", 0}, ReadCase{"2015/0/1", 1, "/", 0},
        ReadCase{"2015/x/1", 1, "/", 0}, ReadCase{"2015/3", 1, "/", 0},
        ReadCase{"2015/-3/1", 1, "/", 0}, ReadCase{"2015/$3/1", 1, "/", 0}, ReadCase{"", 1, "/", 0},
        ReadCase{"2015/03/01", 6, "/", 0},
        // A part beyond 16 bits is no date, although it would wrap to a valid year.
        ReadCase{"70000/03/01", 1, "/", 0}, ReadCase{"9999/12/32", 1, "/", 0},
        ReadCase{"2015/+-3/1", 1, "/", 0}));

struct ReformatCase {
    const char* text;
    int kind;
    const char* sep;
    const char* expected;
};

class Reformatting : public ::testing::TestWithParam<ReformatCase> {};

// Only the numbers are checked here, not the calendar, so the result can be a text that IsValidYMD
// rejects.
TEST_P(Reformatting, WritesTheStoredForm) {
    const ReformatCase& c = GetParam();
    EXPECT_EQ(ReformatDateStr(c.text, c.kind, c.sep), c.expected) << c.text;
}

// Kind 4 adds 1911 to the year: 104 gives 2015. Under the unknown kind 7 the parts are taken in
// order as year, month and day, so 3/1/2015 becomes 0003, 01 and 2015, ten digits in all. A
// missing or non-numeric part gives "0", not an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, Reformatting,
                         ::testing::Values(ReformatCase{"104/3/1", 4, "/", "20150301"},
                                           ReformatCase{"20150301", 1, "", "20150301"},
                                           ReformatCase{"3/1/2015", 7, "/", "0003012015"},
                                           ReformatCase{"2015/13/01", 1, "/", "20151301"},
                                           ReformatCase{"2015/x/01", 1, "/", "0"},
                                           ReformatCase{"2015/03", 1, "/", "0"},
                                           ReformatCase{"  ", 1, "/", "0"}));

TEST(Dates, StoredDatesAreEightDigitsOfACalendarDate) {
    // An empty text is valid and means no date. The earliest year accepted is 1753. "2015 301" and
    // "2015+301" have the right length but contain a character that is no digit.
    struct {
        const char* text;
        bool valid;
    } const cases[] = {{"", true},          {"20150301", true},   {"17530101", true},
                       {"99991231", true},  {"17521231", false},  {"20150230", false},
                       {"2015031", false},  {"201503011", false}, {"2015 301", false},
                       {"2015+301", false}, {"abcdefgh", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidYMD(c.text), c.valid) << c.text;

    EXPECT_EQ(YMDToDate("20150301"), EncodeDate(2015, 3, 1));
    EXPECT_EQ(YMDToDate("2015031"), 0);
    // Stricter than StrToDateByKind, which would carry 30 February into March.
    EXPECT_EQ(YMDToDate("20150230"), 0);
}

TEST(Dates, SeventeenDigitDateTimes) {
    // The digits are year, month, day, hour, minute, second and three for milliseconds, without
    // separators.
    EXPECT_EQ(YMDHMSToDateTime("20150301093007125"), EncodeDateTime(2015, 3, 1, 9, 30, 7, 125));
    EXPECT_EQ(YMDHMSToDateTime("00000000093007125"), platform::EncodeTime(9, 30, 7, 125))
        << "the time alone without a date";
    // A date part with letters counts as absent and the time is kept. A date of digits that is not
    // in the calendar, or an hour of 25, makes the whole result 0.
    EXPECT_EQ(YMDHMSToDateTime("2015xx01093007125"), platform::EncodeTime(9, 30, 7, 125));
    EXPECT_EQ(YMDHMSToDateTime("20150230000000000"), 0);
    EXPECT_EQ(YMDHMSToDateTime("20150301250000000"), 0);
    EXPECT_EQ(YMDHMSToDateTime("20150301"), EncodeDate(2015, 3, 1)) << "missing parts are 0";
}

// ---- Times --------------------------------------------------------------------------------------

struct TimeSumCase {
    const char* t1;
    const char* t2;
    // 1 adds the second time, -1 subtracts it, and 0 is refused like a malformed time.
    int sign;
    Int64 seconds;
    const char* text;
};

class TimeSums : public ::testing::TestWithParam<TimeSumCase> {};

TEST_P(TimeSums, GiveSecondsAndText) {
    const TimeSumCase& c = GetParam();
    const Variant result = AddTimeStr(c.t1, c.t2, c.sign);
    // The result is an array with the seconds at index 0 and the text at index 1, so its shape is
    // checked before it is indexed.
    ASSERT_EQ(result.DimCount(), 1);
    EXPECT_EQ(result[0].AsInt64(), c.seconds);
    EXPECT_EQ(result[1].AsString(), c.text);
}

// 01:30:00 is 5400 seconds and 00:45:30 is 2730, which gives 8130 or 2670. Refused input gives
// zero seconds with "000:00:00", whose hours have three digits; a genuine zero is written with
// four, so the text tells the two apart. Hours need at least two digits, and a blank is accepted
// after the time but not before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSums,
    ::testing::Values(TimeSumCase{"01:30:00", "00:45:30", 1, 8130, "0002:15:30"},
                      TimeSumCase{"01:30:00", "00:45:30", -1, 2670, "0000:44:30"},
                      TimeSumCase{"00:00:00", "01:00:01", -1, -3601, "-0001:00:01"},
                      TimeSumCase{"01:30:00 ", "12345:00:00", 1, 44447400, "12346:30:00"},
                      // Hour totals beyond 32 bits of seconds.
                      TimeSumCase{"999999:00:00", "999999:00:00", 1, 7199992800, "1999998:00:00"},
                      TimeSumCase{"01:30:00", "00:45:30", 0, 0, "000:00:00"},
                      TimeSumCase{"1:30:00", "00:45:30", 1, 0, "000:00:00"},
                      TimeSumCase{"01:30:00", "00:45:3x", 1, 0, "000:00:00"},
                      TimeSumCase{" 01:30:00", "00:45:30", 1, 0, "000:00:00"},
                      TimeSumCase{"01:30:00:", "00:45:30", 1, 0, "000:00:00"},
                      TimeSumCase{"0130::00", "00:45:30", 1, 0, "000:00:00"},
                      TimeSumCase{"99999999999999999:00:00", "00:00:00", 1, 0, "000:00:00"}));

TEST(Times, SecondsAsHoursMinutesSeconds) {
    EXPECT_EQ(SecondsToTimeStr(0), "0000:00:00");
    EXPECT_EQ(SecondsToTimeStr(-3661), "-0001:01:01");
    EXPECT_EQ(SecondsToTimeStr(59), "0000:00:59");
    // The magnitude, 2 to the power of 63, does not fit a signed 64-bit number, so the sign has to
    // be split off without negating in that type.
    EXPECT_EQ(SecondsToTimeStr(std::numeric_limits<Int64>::min()), "-2562047788015215:30:08");
}

// ---- Numbers ------------------------------------------------------------------------------------

TEST(Numbers, RoundFloatRoundsTiesAwayFromZeroAsWritten) {
    // 2.675 is stored slightly below its written value, so rounding the binary number would give
    // 2.67; the expected 2.68 follows the decimal digits. 0.125 is an exact tie and goes to 0.13,
    // not to the even 0.12. Negative digit counts act as 0.
    struct {
        double value;
        int digits;
        double expected;
    } const cases[] = {{2.675, 2, 2.68},
                       {-2.675, 2, -2.68},
                       {1.005, 2, 1.01},
                       {0.125, 2, 0.13},
                       {100000.125, 2, 100000.13},
                       {2.5, 0, 3},
                       {-0.5, 0, -1},
                       {1.23456, -1, 1},
                       {1.5, 12, 1.5},
                       {0.1234567890123, 13, 0.1234567890123},
                       {123456789.12345, 3, 123456789.123}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundFloat(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    EXPECT_FALSE(std::signbit(RoundFloat(0, 2))) << "zero stays positive";
    const double largest = std::numeric_limits<double>::max();
    // Rounded to 15 digits this value would exceed the largest double, so it is returned
    // unchanged.
    EXPECT_EQ(RoundFloat(largest, 2), largest) << "its 15 digits lie beyond the range";
    EXPECT_EQ(RoundFloat(5e-324, 2), 0);
    // A small negative value rounds to plain zero, which keeps "-0" out of texts.
    EXPECT_FALSE(std::signbit(RoundFloat(-0.001, 2)));
}

TEST(Numbers, CompareFloatToleratesRepresentationErrors) {
    EXPECT_EQ(CompareFloat(0.1 + 0.2, 0.3), 0);
    EXPECT_EQ(CompareFloat(1, 1.0000001), -1);
    EXPECT_EQ(CompareFloat(2, 1), 1);
    // The two doubles do differ, but only from the sixteenth digit on. At 1 against 1.0000001 the
    // eighth digit differs, which counts.
    EXPECT_EQ(CompareFloat(1e20, 1e20 + 1e5), 0) << "equal in 15 significant digits";
}

// ---- Variants -----------------------------------------------------------------------------------

TEST(Variants, IifAndBlank) {
    EXPECT_EQ(VarIIF(true, 1, "b").AsInteger(), 1);
    EXPECT_EQ(VarIIF(false, 1, "b").AsString(), "b");
    // Only unassigned and null are blank; an empty text and the number 0 are values.
    EXPECT_TRUE(VarIsBlank(Variant()));
    EXPECT_TRUE(VarIsBlank(platform::Null()));
    EXPECT_FALSE(VarIsBlank(""));
    EXPECT_FALSE(VarIsBlank(0));
}

// ---- Code pages ---------------------------------------------------------------------------------

TEST(CodePages, TextsTakeTheRoundTripThroughTheCodePage) {
    EXPECT_EQ(WideToAnsiCP("报表 ab", 936), "报表 ab");
    // Characters that the code page lacks come back as question marks, one for each character.
    EXPECT_EQ(WideToAnsiCP("报们", 950), "??") << "simplified only";
    EXPECT_EQ(AnsiToWideCP("會計", 950), "會計");
    EXPECT_EQ(AnsiToWideCP("a€", 437), "a?");
    EXPECT_EQ(WideToAnsiCP("", 950), "");
    // A code page the platform does not know falls back to the system code page.
    const platform::ScopedSystemCodePage system(950);
    // 會 survives and 报 does not, which shows that 950 was used: code page 1252 has neither.
    EXPECT_EQ(WideToAnsiCP("报會", 1252), "?會");
    EXPECT_EQ(AnsiToWideCP("报會", 0), "?會");
}

// Tags the text as an OLE string; inside arrays that tag decides whether a text is converted.
Variant Ole(const char* text) {
    return Variant::FromOleStr(text);
}

TEST(CodePages, VariantsConvertTheirTextsByShape) {
    // A list within a list, to show that one-dimensional arrays are converted at depth. 报 is
    // missing from code page 950 and 表 is present, so a question mark shows where conversion took
    // place.
    const Variant nested = platform::VarArrayOf({Ole("报"), 7});
    const Variant list = platform::VarArrayOf({nested, Ole("报表"), Variant("报"), 3.5});

    const Variant wide = VarAnsiToWideCP(list, 950);
    EXPECT_EQ(wide[0][0].Type(), platform::varOleStr);
    EXPECT_EQ(wide[0][0].AsString(), "?");
    EXPECT_EQ(wide[0][1].AsInteger(), 7);
    EXPECT_EQ(wide[1].Type(), platform::varOleStr);
    EXPECT_EQ(wide[1].AsString(), "?表");
    EXPECT_EQ(wide[2].Type(), platform::varString) << "ANSI texts in arrays stay as they are";
    EXPECT_EQ(wide[2].AsString(), "报");
    EXPECT_EQ(wide[3].AsDouble(), 3.5);
    EXPECT_EQ(list[1].AsString(), "报表") << "the argument is never changed";

    const Variant ansi = VarWideToAnsiCP(list, 950);
    EXPECT_EQ(ansi[1].Type(), platform::varString) << "OLE texts become ANSI texts";
    EXPECT_EQ(ansi[1].AsString(), "?表");
    EXPECT_EQ(ansi[0][0].Type(), platform::varString);

    // Single texts of either tag are converted and take the direction's tag.
    EXPECT_EQ(VarWideToAnsiCP(Ole("报a"), 950).Type(), platform::varString);
    EXPECT_EQ(VarWideToAnsiCP(Ole("报a"), 950).AsString(), "?a");
    EXPECT_EQ(VarAnsiToWideCP(Variant("报a"), 950).Type(), platform::varOleStr);
    EXPECT_EQ(VarAnsiToWideCP(Variant("报a"), 950).AsString(), "?a");
    // Null and numbers pass through unchanged.
    EXPECT_TRUE(VarAnsiToWideCP(platform::Null(), 950).IsNull());
    EXPECT_EQ(VarAnsiToWideCP(12, 950).AsInteger(), 12);
}

TEST(CodePages, TwoDimensionsConvertOnlyTheirOwnOleTexts) {
    // The bounds come in pairs, low then high: rows 0 to 1 and columns 1 to 2.
    Variant grid = platform::VarArrayCreate({0, 1, 1, 2}, platform::varVariant);
    grid.At({0, 1}) = Ole("报");
    grid.At({0, 2}) = Variant("报");
    grid.At({1, 1}) = platform::VarArrayOf({Ole("报")});
    grid.At({1, 2}) = 5;
    const Variant converted = VarWideToAnsiCP(grid, 950);
    EXPECT_EQ(converted.At({0, 1}).AsString(), "?");
    EXPECT_EQ(converted.At({0, 1}).Type(), platform::varString);
    EXPECT_EQ(converted.At({0, 2}).AsString(), "报");
    EXPECT_EQ(converted.At({1, 1})[0].AsString(), "报") << "nested arrays are not entered";

    // Three dimensions with one element each. Arrays of more than two dimensions come back
    // unconverted, so 报 stays although 950 lacks it.
    Variant cube = platform::VarArrayCreate({0, 0, 0, 0, 0, 0}, platform::varVariant);
    cube.At({0, 0, 0}) = Ole("报");
    EXPECT_EQ(VarAnsiToWideCP(cube, 950).At({0, 0, 0}).AsString(), "报");
}

TEST(CodePages, FailuresAreLoggedAndGiveWhatWasConverted) {
    // Conversion calls that fail stand for a code page service that breaks down.
    platform::ConversionHooks failing;
    // Zero is how these conversion calls report failure.
    failing.WideCharToMultiByte = [](platform::CodePage, const char16_t*, int, char*, int,
                                     const char*, bool*) {
        return 0;
    };
    failing.MultiByteToWideChar = [](platform::CodePage, const char*, int, char16_t*, int) {
        return 0;
    };
    // Kept in a variable so that the failing calls stay installed until the test ends.
    const auto hooks = platform::InstallConversionHooks(failing);

    std::vector<String> lines;
    // Collects the reports as name, period and text, so that one comparison covers all three.
    const TAlertLogWriter log = [&lines](const String& name, const String& text,
                                         const String& period) {
        lines.push_back(name + "|" + period + "|" + text);
        return true;
    };
    const Variant list = platform::VarArrayOf({1, Ole("报")});
    const Variant result = VarWideToAnsiCP(list, 950, log);
    EXPECT_EQ(result, list);
    // The tag is still the OLE one: an element that could not be converted keeps its type as well
    // as its text.
    EXPECT_EQ(result[1].Type(), platform::varOleStr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("libstrs|D|LINE[2735] ")) << lines[0];

    EXPECT_EQ(VarAnsiToWideCP(Variant("报"), 936, log).AsString(), "报");
    ASSERT_EQ(lines.size(), 2u);
    // The number in the prefix differs from the one above, so the log shows which conversion
    // failed.
    EXPECT_TRUE(lines[1].starts_with("libstrs|D|LINE[115] ")) << lines[1];

    EXPECT_EQ(VarAnsiToWideCP(Variant("报"), 936, NoAlertLog).AsString(), "报");
    // In working order 950 would turn this character into a question mark, so getting it back
    // shows that a failed call returns the input.
    EXPECT_EQ(WideToAnsiCP("报", 950), "报") << "the text routines keep the text";
}

} // namespace
