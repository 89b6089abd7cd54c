// Dates and times as TDateTime: days since 1899-12-30, the fraction being the time of day.
// For values before that day the time is the absolute value of the fraction (-1.25 is
// 1899-12-29 06:00), as the classic library has it. Years run from 1 to 9999.
#pragma once

#include "platform/core/Types.h"

#include <memory>
#include <string_view>

namespace platform {

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr Int64 MSecsPerDay = 24LL * 60 * 60 * 1000;

bool IsLeapYear(Word year);
// 0 for a month outside 1..12.
Word DaysInAMonth(Word year, Word month);
bool IsValidDate(Word year, Word month, Word day);
bool IsValidTime(Word hour, Word minute, Word second, Word millisecond);

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
// Raises EConvertError for an invalid date.
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& time);
// Raises EConvertError for an invalid time.
TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                         Word millisecond);

// Times are rounded to the millisecond; a time that rounds up to midnight belongs to the next
// day, so a date and its time always decode consistently. Dates outside 1..9999 raise
// EConvertError.
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& minute, Word& second, Word& millisecond);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute,
                    Word& second, Word& millisecond);
// 1 for Sunday .. 7 for Saturday.
Word DayOfWeek(TDateTime date);

// The date part (whole days) and the time part (the fraction).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Patterns, letters in either case:
//   d dd ddd dddd    day, two-digit day, short and long day name
//   ddddd dddddd     ShortDateFormat, LongDateFormat
//   m mm mmm mmmm    month, two-digit month, short and long month name (after h or hh:
//                    minutes)
//   yy yyyy          two- and four-digit year
//   h hh n nn s ss   hour, minute, second (one or two digits)
//   z zzz            milliseconds (one to three digits, three digits)
//   t tt             ShortTimeFormat, LongTimeFormat
//   c                ShortDateFormat then LongTimeFormat (the time left out at midnight)
//   am/pm a/p        12-hour clock with the marker in the pattern's case
//   ampm             12-hour clock with TimeAMString or TimePMString
//   / :              DateSeparator, TimeSeparator of the regional settings
//   "..." '...'      literal text; any other character is written as it is.
String FormatDateTime(std::string_view pattern, TDateTime value);
// By the regional settings: "c", ShortDateFormat, LongTimeFormat.
String DateTimeToStr(TDateTime value);
String DateToStr(TDateTime value);
String TimeToStr(TDateTime value);

// Reads a date in the order of ShortDateFormat's year, month and day, separated by
// DateSeparator (a missing year is the current one; a two-digit year falls in the century
// window), then optionally a time h:n[:s[.zzz]] with TimeSeparator and an AM/PM marker.
// Blanks around the parts are skipped. The Str... forms raise EConvertError.
bool TryStrToDate(std::string_view text, TDateTime& value);
bool TryStrToTime(std::string_view text, TDateTime& value);
bool TryStrToDateTime(std::string_view text, TDateTime& value);
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);

// The clock Now, Date and Time read: the system clock unless a test has installed another.
class IClock {
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() const = 0;
};

// A clock that stands still until it is set or advanced.
class TFixedClock : public IClock {
public:
    explicit TFixedClock(TDateTime now) : now_(now) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime now) { now_ = now; }
    void Advance(TDateTime days) { now_ += days; }

private:
    TDateTime now_;
};

// Installs a clock for the lifetime of this object and restores the previous one after.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<IClock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<IClock> previous_;
};

// Local time, to the millisecond.
TDateTime Now();
TDateTime Date();
TDateTime Time();

} // namespace platform
