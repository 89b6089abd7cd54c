/*
 * Converts between calendar fields and TDateTime, a double that counts days from 1899-12-30 with
 * the time of day as its fraction. Encoding checks the fields and then counts days; decoding first
 * passes through Split, which rounds to whole milliseconds, so date and time parts agree. Before
 * day 0 the fraction still runs forward from midnight, as a magnitude attached to a negative day.
 * The current time comes from one shared clock that a ScopedClock replaces for its lifetime.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/StringUtils.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to 1899-12-30.
constexpr Int64 kDayOffset = 693594;
constexpr Int64 kMinDay = -kDayOffset; // 0001-01-01
constexpr Int64 kMaxDay = 2958465;     // 9999-12-31

// Days since 1970-01-01 of a civil date, and back (the well-known era-based algorithms).
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969,
    // era 4, yoe 369, doy 306 and doe 135080, so the result is 584388 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const Int64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<Int64>(doe) - 719468;
}

void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to get the era below.
    const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. On the last day of an era, doe 146096 gives (146096
    // - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<Int64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    y += m <= 2 ? 1 : 0;
}

// 1970-01-01 is day 25569 of TDateTime.
constexpr Int64 kUnixEpochDay = 25569;

struct SplitDateTime {
    Int64 Day;         // whole days of TDateTime
    Int64 Millisecond; // of the day, 0..86399999
};

SplitDateTime Split(TDateTime value) {
    // Rejects NaN and infinities too, and keeps the millisecond product well within Int64. The
    // calendar range is narrower and is checked in DecodeDate.
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        throw EConvertError("Invalid date value");
    if (value >= 0) {
        // Rounding the whole value lets a time just short of midnight carry into the day:
        // 1.9999999999 becomes day 2, millisecond 0.
        const auto total = static_cast<Int64>(std::llround(value * MSecsPerDay));
        return {total / MSecsPerDay, total % MSecsPerDay};
    }
    // The day and the fraction are read separately: -1.25 is day -1 at 06:00, not 18:00 of day -2.
    // Both -0.5 and 0.5 mean noon of day 0.
    Int64 day = static_cast<Int64>(std::trunc(value));
    Int64 ms = std::llround(std::fabs(value - static_cast<double>(day)) * MSecsPerDay);
    // Rounding can fill the day; the next calendar day is then reached by carrying away from zero,
    // as in -1.9999999999, which becomes day -2.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        --day;
    }
    return {day, ms};
}

} // namespace

bool IsLeapYear(Word year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

Word DaysInAMonth(Word year, Word month) {
    static constexpr Word kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes IsValidDate refuse a bad month, since no day from 1 up fits.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? Word{29} : kDays[month - 1];
}

bool IsValidDate(Word year, Word month, Word day) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInAMonth(year, month);
}

bool IsValidTime(Word hour, Word minute, Word second, Word millisecond) {
    return hour < 24 && minute < 60 && second < 60 && millisecond < 1000;
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
    if (!IsValidDate(year, month, day))
        return false;
    // For 2000-01-01 this is 10957 + 25569 = 36526. On failure the caller's date is left
    // untouched.
    date = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& time) {
    if (!IsValidTime(hour, minute, second, millisecond))
        return false;
    const Int64 ms = ((Int64{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
    time = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time))
        throw EConvertError("Invalid argument to time encode");
    return time;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second,
                         Word millisecond) {
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    // Before day 0 the time is subtracted, to match Split: 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    const Int64 days = Split(date).Day;
    // Keeps the year within 1 to 9999, so the casts to Word below lose nothing.
    if (days < kMinDay || days > kMaxDay)
        throw EConvertError("Invalid date value");
    Int64 y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days - kUnixEpochDay, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
}

void DecodeTime(TDateTime time, Word& hour, Word& minute, Word& second, Word& millisecond) {
    const Int64 ms = Split(time).Millisecond;
    hour = static_cast<Word>(ms / 3600000);
    minute = static_cast<Word>(ms / 60000 % 60);
    second = static_cast<Word>(ms / 1000 % 60);
    millisecond = static_cast<Word>(ms % 1000);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute,
                    Word& second, Word& millisecond) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, millisecond);
}

Word DayOfWeek(TDateTime date) {
    // 1899-12-30 was a Saturday.
    const Int64 day = Split(date).Day;
    // Sunday is 1 and Saturday 7. The added 7 lifts the negative remainder of earlier days: day -1
    // gives (-1 + 7 + 6) % 7 + 1 = 6, a Friday.
    return static_cast<Word>(((day % 7) + 7 + 6) % 7 + 1);
}

TDateTime DateOf(TDateTime value) {
    return static_cast<double>(Split(value).Day);
}

TDateTime TimeOf(TDateTime value) {
    // The result is not negative even for a negative value: -1.25 gives 0.25, so adding it to
    // DateOf's -1 does not restore the value.
    return static_cast<double>(Split(value).Millisecond) / static_cast<double>(MSecsPerDay);
}

// --- The clock --------------------------------------------------------------------------

namespace {

class SystemClock : public IClock {
public:
    TDateTime Now() const override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t seconds = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        // A leap second may show as 60, which EncodeTime would refuse, hence the cap at 59.
        return EncodeDate(static_cast<Word>(local.tm_year + 1900),
                          static_cast<Word>(local.tm_mon + 1), static_cast<Word>(local.tm_mday)) +
               EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                          static_cast<Word>(std::min(local.tm_sec, 59)), static_cast<Word>(ms));
    }
};

std::atomic<std::shared_ptr<IClock>>& InstalledClock() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::atomic<std::shared_ptr<IClock>> clock{std::make_shared<SystemClock>()};
    return clock;
}

} // namespace

ScopedClock::ScopedClock(std::shared_ptr<IClock> clock) {
    if (clock == nullptr)
        throw EInvalidOperation("ScopedClock needs a clock");
    previous_ = InstalledClock().exchange(std::move(clock));
}

// Nested scopes must end in reverse order, as each puts back the clock it found; ending the outer
// one first would drop the inner clock early and later reinstall the outer one.
ScopedClock::~ScopedClock() {
    InstalledClock().store(std::move(previous_));
}

TDateTime Now() {
    // The loaded shared_ptr keeps the clock alive during the call, even if another thread swaps it
    // meanwhile.
    return InstalledClock().load()->Now();
}

TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    // Date and Time each read the clock, so a pair of calls can straddle midnight; split a single
    // Now when both must match.
    return TimeOf(Now());
}

} // namespace platform
