/*
 * Pins date arithmetic to exact values: a date is a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Tables of cases run through encoding,
 * decoding, formatting and parsing, so a change in one direction shows up against the other. Text
 * depends on the global regional settings and the current time on an installed clock; a test that
 * changes either holds a scoped object, so the change does not reach the next test.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One date with the day number it must encode to and decode from.
struct DateCase {
    Word year, month, day;
    double serial;
};

TEST(DateTime, EncodeAndDecodeAgreeAcrossTheRange) {
    // The rows sit where the count is easy to get wrong: day 0 and the negative day before it, a
    // leap day, and both ends of the supported years, -693593 for 0001-01-01 and 2958465 for
    // 9999-12-31.
    const DateCase cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1},  {1900, 1, 1, 2},    {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {2015, 3, 1, 42064}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial) << c.serial;
        Word y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.year) << c.serial;
        EXPECT_EQ(m, c.month) << c.serial;
        EXPECT_EQ(d, c.day) << c.serial;
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
    const Word invalid[][3] = {{2015, 2, 29}, {1900, 2, 29}, {2015, 4, 31}, {2015, 13, 1},
                               {2015, 0, 1},  {2015, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& date : invalid) {
        // Starting from 7, a value no row would produce, shows that a refused date leaves the
        // output untouched.
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDate(date[0], date[1], date[2], value));
        EXPECT_EQ(value, 7);
        EXPECT_FALSE(IsValidDate(date[0], date[1], date[2]));
        EXPECT_THROW(EncodeDate(date[0], date[1], date[2]), EConvertError);
    }
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    Word y = 0, m = 0, d = 0;
    // 3000000 lies beyond 2958465, the last day of year 9999, so there is no date to decode.
    EXPECT_THROW(DecodeDate(3e6, y, m, d), EConvertError);
}

TEST(DateTime, TimesRoundToTheMillisecondAndRollOverIntoTheNextDay) {
    Word h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(EncodeTime(13, 5, 9, 250), h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(ms, 250);
    // Just below midnight by less than half a millisecond: the next day at 00:00:00.000.
    const TDateTime almost = EncodeDate(2015, 12, 31) + 1 - 0.0004 / SecsPerDay;
    // The gap to midnight is 0.4 ms, so rounding goes up and the carry must run through day, month
    // and year.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", almost), "2016/01/01 00:00:00.000");
    // Before 1899-12-30 the time is the fraction's magnitude.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", -1.25), "1899/12/29 06:00");
    // Before day 0 the time is subtracted: six hours are 0.25, and day -1 becomes -1.25. Adding
    // them would give -0.75, which reads as 18:00 on day 0.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(DayOfWeek(EncodeDate(2015, 3, 1)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    // The weekday must wrap backwards too: day 0 is a Saturday (7), so day -1 is a Friday (6).
    EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST(DateTime, FormatDateTimePatterns) {
    ScopedRegionalSettings restore;
    const TDateTime value = EncodeDate(2015, 3, 1) + EncodeTime(14, 5, 9, 7);
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy/mm/dd hh:nn:ss:zzz", "2015/03/01 14:05:09:007"},
        {"yy-m-d h:n:s.z", "15-3-1 14:5:9.7"},
        {"YYYYMMDD", "20150301"},
        {"hh:mm", "14:05"}, // m after h is minutes
        {"mmm mmmm ddd dddd", "Mar March Sun Sunday"},
        {"h:nn am/pm", "2:05 pm"},
        {"hh:nn AM/PM", "02:05 PM"},
        {"h A/P", "2 P"},
        {"h ampm", "2 PM"},
        {"c", "2015/03/01 14:05:09"},
        {"ddddd t", "2015/03/01 14:05"},
        {"\"day\" d 'of' m", "day 1 of 3"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(FormatDateTime(pattern, value), expected) << pattern;
    EXPECT_EQ(DateTimeToStr(EncodeDate(2015, 3, 1)), "2015/03/01");
    // The '/' and ':' of a pattern stand for the configured separators and are not copied
    // literally.
    RegionalSettings().DateSeparator = '.';
    RegionalSettings().TimeSeparator = '-';
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", value), "2015.03.01 14-05-09");
}

TEST(DateTime, TextReadsInTheOrderOfTheShortDateFormat) {
    ScopedRegionalSettings restore;
    // A fixed "today" keeps the rows without a year, or with two digits of one, independent of the
    // day the test runs. In 2026 a window of 50 starts at 1976, so 80 means 1980 and 15 means
    // 2015.
    const TFixedClock clock(EncodeDate(2026, 6, 15));
    const ScopedClock fixed(std::make_shared<TFixedClock>(clock));
    const std::pair<const char*, TDateTime> valid[] = {
        {"2015/03/01", EncodeDate(2015, 3, 1)},
        {" 2015 / 3 / 1 ", EncodeDate(2015, 3, 1)},
        {"3/1", EncodeDate(2026, 3, 1)}, // year from the clock
        {"15/03/01", EncodeDate(2015, 3, 1)},
        {"80/03/01", EncodeDate(1980, 3, 1)}, // two-digit years: window of 50
        {"2015/03/01 13:05", EncodeDate(2015, 3, 1) + EncodeTime(13, 5, 0, 0)},
        {"2015/03/01 1:05:09 PM", EncodeDate(2015, 3, 1) + EncodeTime(13, 5, 9, 0)},
        {"12:00 am", 0},
        {"23:59:59.5", EncodeTime(23, 59, 59, 500)},
    };
    for (const auto& [text, expected] : valid) {
        // Starting from -1 tells a parsed 0, the result of "12:00 am", from an untouched value.
        TDateTime value = -1;
        EXPECT_TRUE(TryStrToDateTime(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    for (const char* text : {"", "2015", "2015/02/29", "2015/13/01", "2015/03/01 25:00",
                             "2015/03/01 x", "2015-03-01", "13:00 PM", "1/2/3/4"}) {
        TDateTime value = 0;
        EXPECT_FALSE(TryStrToDateTime(text, value)) << text;
    }
    EXPECT_THROW(StrToDate("2015/03/01 10:00"), EConvertError);
    // The same reader now takes month, day, year, because the order comes from this format.
    RegionalSettings().ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(StrToDate("03/01/2015"), EncodeDate(2015, 3, 1));
}

TEST(DateTime, NowReadsTheInstalledClock) {
    // The test keeps its own share of the clock, so it can advance it while it is installed.
    const auto clock = std::make_shared<TFixedClock>(EncodeDate(2015, 3, 1) + 0.5);
    {
        const ScopedClock fixed(clock);
        EXPECT_EQ(Now(), EncodeDate(2015, 3, 1) + 0.5);
        // Advance counts in days: noon on March 1 becomes noon on March 2.
        clock->Advance(1);
        EXPECT_EQ(Date(), EncodeDate(2015, 3, 2));
        EXPECT_EQ(Time(), 0.5);
    }
    // The system clock again.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
    EXPECT_THROW(ScopedClock(nullptr), EInvalidOperation);
}

} // namespace
