// Dates and times as text: FormatDateTime and the StrToDate family.
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/StringUtils.h"
#include "platform/core/TextReading.h"

#include <cctype>
#include <cmath>

namespace platform {

namespace {

// `at` may not exceed the size of the text: the subtraction is unsigned and would wrap round to a
// huge length. An `at` equal to the size is allowed and matches nothing but an empty prefix.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && SameText(text.substr(at, prefix.size()), prefix);
}

// Pads 0 to 9 with a zero and leaves longer numbers as they are, so a year has to be reduced to
// its last two digits before it comes here.
String TwoDigits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// A run of the same letter, in either case.
std::size_t RunLength(std::string_view pattern, std::size_t at) {
    std::size_t end = at + 1;
    while (end < pattern.size() && AsciiLower(pattern[end]) == AsciiLower(pattern[at]))
        ++end;
    return end - at;
}

// Looks through the whole pattern before anything is written, because in "h:nn am/pm" the hour
// comes before the marker that changes it. Quoted text is passed over, so a marker inside quotes
// leaves the 24-hour clock in place.
bool HasAmPm(std::string_view pattern) {
    char quote = '\0';
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p") ||
                   StartsWithNoCase(pattern, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// Decodes the value once and then writes patterns from the stored parts. The standard formats
// nested in a pattern go through the same object, so they show the same rounded instant as the
// pattern around them.
class DateTimeWriter {
public:
    explicit DateTimeWriter(TDateTime value) : settings_(RegionalSettings()) {
        // Raises EConvertError for a date outside the supported years, so a value that can't be
        // shown fails here, before any text is built.
        DecodeDateTime(value, year_, month_, day_, hour_, minute_, second_, millisecond_);
        dayOfWeek_ = DayOfWeek(value);
        // Judged from the decoded parts, not from the raw fraction: a value a fraction of a
        // millisecond before midnight has already been rounded to 00:00:00.000 of the next day and
        // counts as midnight too.
        isMidnight_ = hour_ == 0 && minute_ == 0 && second_ == 0 && millisecond_ == 0;
    }

    // Walks the pattern once, each case writing its text and moving `i` past what it used. Cases
    // that end in `continue` have moved `i` themselves; those that end in `break` rely on the
    // `++i` below the switch. A new case has to do one or the other, or letters are skipped or
    // written twice.
    String Write(std::string_view pattern, int depth = 0) {
        String out;
        // Nested standard formats (c, ddddd, t...) may not refer to each other without end.
        if (depth > 2)
            return out;
        // Found anew for each pattern, so a marker in the outer pattern doesn't turn a nested
        // ShortTimeFormat into a 12-hour one, nor the other way round.
        const bool twelveHour = HasAmPm(pattern);
        // Tells whether `m` or `mm` means minutes. An hour sets it and the next date, minute or
        // second code clears it, while separators and literals leave it alone. In "hh:mm mm" the
        // first mm is therefore the minute and the second the month.
        bool afterHour = false;
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            const char lower = AsciiLower(c);
            const std::size_t run = RunLength(pattern, i);
            switch (lower) {
            case '"':
            case '\'': {
                // Searches for the same quote character that opened the text, so the other kind
                // can stand inside it. Without a closing quote the rest of the pattern is literal,
                // and `i` then ends one past the size, which the loop condition allows for.
                const std::size_t close = pattern.find(c, i + 1);
                const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
                out += pattern.substr(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            case '/':
                out += settings_.DateSeparator;
                break;
            case ':':
                out += settings_.TimeSeparator;
                break;
            case 'c':
                out += Write(settings_.ShortDateFormat, depth + 1);
                if (!isMidnight_)
                    out += " " + Write(settings_.LongTimeFormat, depth + 1);
                break;
            case 'y':
                // Takes the whole run: one or two letters give 05 for 2005, three or more give the
                // full year, without leading zeros.
                out += run <= 2 ? TwoDigits(year_ % 100) : std::to_string(year_);
                i += run;
                afterHour = false;
                continue;
            case 'm':
                i += run;
                // Three or more letters are a month name even straight after an hour; the flag
                // matters for the one- and two-letter forms alone.
                if (afterHour && run <= 2) {
                    out += run == 1 ? std::to_string(minute_) : TwoDigits(minute_);
                } else if (run == 1) {
                    out += std::to_string(month_);
                } else if (run == 2) {
                    out += TwoDigits(month_);
                } else if (run == 3) {
                    // Months count from 1 and the name tables from 0. The weekday names below are
                    // shifted in the same way, Sunday being 1.
                    out += settings_.ShortMonthNames[month_ - 1];
                } else {
                    out += settings_.LongMonthNames[month_ - 1];
                }
                afterHour = false;
                continue;
            case 'd':
                i += run;
                switch (run) {
                case 1:
                    out += std::to_string(day_);
                    break;
                case 2:
                    out += TwoDigits(day_);
                    break;
                case 3:
                    out += settings_.ShortDayNames[dayOfWeek_ - 1];
                    break;
                case 4:
                    out += settings_.LongDayNames[dayOfWeek_ - 1];
                    break;
                case 5:
                    out += Write(settings_.ShortDateFormat, depth + 1);
                    break;
                default:
                    out += Write(settings_.LongDateFormat, depth + 1);
                    break;
                }
                afterHour = false;
                continue;
            case 'h': {
                int hour = hour_;
                if (twelveHour) {
                    // Turns 0 into 12 and 13 into 1. This works on a copy, since the am/pm cases
                    // still need the 24-hour `hour_` to choose their half of the day.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out += run == 1 ? std::to_string(hour) : TwoDigits(hour);
                // Uses up two letters at most, so a third h starts a new code: "hhh" at three
                // o'clock writes 03 and then 3. Minutes, seconds and t follow the same limit.
                i += std::min<std::size_t>(run, 2);
                afterHour = true;
                continue;
            }
            case 'n':
                out += run == 1 ? std::to_string(minute_) : TwoDigits(minute_);
                i += std::min<std::size_t>(run, 2);
                afterHour = false;
                continue;
            case 's':
                out += run == 1 ? std::to_string(second_) : TwoDigits(second_);
                i += std::min<std::size_t>(run, 2);
                afterHour = false;
                continue;
            case 'z':
                if (run >= 3) {
                    // Adding 1000 and cutting off the leading 1 keeps the zeros: 7 becomes 1007
                    // and then 007. One or two letters write the plain number instead.
                    const String digits = std::to_string(millisecond_ + 1000).substr(1);
                    out += digits;
                    i += 3;
                } else {
                    out += std::to_string(millisecond_);
                    i += run;
                }
                continue;
            case 't':
                out += Write(run == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat,
                             depth + 1);
                i += std::min<std::size_t>(run, 2);
                continue;
            case 'a':
                if (StartsWithNoCase(pattern, i, "am/pm")) {
                    // The marker takes the case of the pattern's letters.
                    out += pattern.substr(hour_ < 12 ? i : i + 3, 2);
                    i += 5;
                    continue;
                }
                if (StartsWithNoCase(pattern, i, "ampm")) {
                    out += hour_ < 12 ? settings_.TimeAMString : settings_.TimePMString;
                    i += 4;
                    continue;
                }
                if (StartsWithNoCase(pattern, i, "a/p")) {
                    out += pattern[hour_ < 12 ? i : i + 2];
                    i += 3;
                    continue;
                }
                // An a that starts no marker is ordinary text.
                out += c;
                break;
            default:
                // Writes a single byte. The bytes of a multi-byte UTF-8 character match none of
                // the cases above, so they pass through here one after another and the character
                // arrives whole.
                out += c;
                break;
            }
            ++i;
        }
        return out;
    }

private:
    const TFormatSettings& settings_;
    Word year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
    Word dayOfWeek_ = 1;
    bool isMidnight_ = true;
};

// --- Reading ----------------------------------------------------------------------------

class DateTimeReader {
public:
    explicit DateTimeReader(std::string_view text) : text_(text), settings_(RegionalSettings()) {}

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    bool ReadDate(TDateTime& date) {
        int numbers[3] = {0, 0, 0};
        int digits[3] = {0, 0, 0};
        int count = 0;
        // Reads up to three numbers and stops at the first one not followed by a date separator.
        // In "3/14 10:30" it stops before the 10, which is left for ReadTime. A separator with no
        // number after it fails the whole date.
        for (; count < 3; ++count) {
            if (count > 0 && !Expect(settings_.DateSeparator))
                break;
            if (!ReadNumber(numbers[count], digits[count]))
                return false;
        }
        if (count < 2)
            return false;
        // The order of the parts follows the short date format's first y, m and d.
        String order;
        // "dd/mm/yyyy" gives "dmy": repeated letters are dropped. A format without all three
        // letters falls back to year, month, day.
        for (const char c : settings_.ShortDateFormat) {
            const char lower = AsciiLower(c);
            if ((lower == 'y' || lower == 'm' || lower == 'd') && order.find(lower) == String::npos)
                order += lower;
        }
        if (order.size() != 3)
            order = "ymd";
        // -1 stands for a year that was not given, which a typed 0 must not be mistaken for.
        int year = -1, month = -1, day = -1, yearDigits = 0;
        int next = 0;
        for (const char part : order) {
            // With two numbers the year's place is passed over without using one up, so "3-14"
            // under "yyyy-mm-dd" is month 3 and day 14.
            if (count == 2 && part == 'y')
                continue;
            if (part == 'y') {
                year = numbers[next];
                yearDigits = digits[next];
            } else if (part == 'm') {
                month = numbers[next];
            } else {
                day = numbers[next];
            }
            ++next;
        }
        Word currentYear = 0, currentMonth = 0, currentDay = 0;
        // The clock is read when the year is missing or short, and not for a full year, whose
        // result doesn't depend on today.
        if (year < 0 || yearDigits <= 2)
            DecodeDate(Now(), currentYear, currentMonth, currentDay);
        if (year < 0) {
            year = currentYear;
        } else if (yearDigits <= 2) {
            // Moves a short year to the first matching one at or after the window's start. With
            // 2024 as the current year and a window of 50 the start is 1974: 80 becomes 1980,
            // while 30 becomes 1930, lies before the start and moves on to 2030. A year typed with
            // three or more digits is taken literally.
            const int windowStart = currentYear - settings_.TwoDigitYearCenturyWindow;
            year += windowStart / 100 * 100;
            if (year < windowStart)
                year += 100;
        }
        // Has to come before the casts: a typed month of 65537 would wrap to 1 in a Word and pass
        // as January. What depends on the calendar, such as 30 February, is left to TryEncodeDate.
        if (year > 9999 || month > 12 || day > 31)
            return false;
        return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month),
                             static_cast<Word>(day), date);
    }

    bool ReadTime(TDateTime& time) {
        int hour = 0, minute = 0, second = 0, millisecond = 0, ignored = 0;
        if (!ReadNumber(hour, ignored))
            return false;
        if (Expect(settings_.TimeSeparator)) {
            if (!ReadNumber(minute, ignored))
                return false;
            if (Expect(settings_.TimeSeparator)) {
                if (!ReadNumber(second, ignored))
                    return false;
                if (Expect('.')) {
                    int digits = 0;
                    if (!ReadNumber(millisecond, digits) || digits > 3)
                        return false;
                    // The digits are a decimal fraction, not a count: .5 is scaled to 500 and .05
                    // to 50. More than three digits are refused, not rounded.
                    for (; digits < 3; ++digits)
                        millisecond *= 10;
                }
            }
        } else if (!AtMarker()) {
            // A bare number is no time.
            return false;
        }
        // ReadMarker compares at the current position and skips no blanks itself.
        SkipBlanks();
        if (ReadMarker(settings_.TimeAMString, "AM")) {
            // With a marker the hour must be on the 12-hour clock, so "15:00 PM" is refused. 12 AM
            // becomes 0 and 12 PM stays 12.
            if (hour < 1 || hour > 12)
                return false;
            if (hour == 12)
                hour = 0;
        } else if (ReadMarker(settings_.TimePMString, "PM")) {
            if (hour < 1 || hour > 12)
                return false;
            if (hour != 12)
                hour += 12;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        return TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(minute),
                             static_cast<Word>(second), static_cast<Word>(millisecond), time);
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    // Moves past the separator when it is there. Otherwise the blanks alone are used up, which
    // does no harm because the other reads skip them anyway.
    bool Expect(char separator) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == separator) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool ReadNumber(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Six digits keep the value at 999999 or below, far from overflowing an int. A seventh
            // fails the read instead of being cut off.
            if (digits >= 6)
                return false;
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }
    bool AtMarker() {
        SkipBlanks();
        return StartsWithNoCase(text_, pos_, settings_.TimeAMString) ||
               StartsWithNoCase(text_, pos_, settings_.TimePMString) ||
               StartsWithNoCase(text_, pos_, "AM") || StartsWithNoCase(text_, pos_, "PM");
    }
    bool ReadMarker(std::string_view local, std::string_view standard) {
        for (const std::string_view marker : {local, standard}) {
            // An empty regional marker has to be passed over: it would match at any position, and
            // "15:00" would be taken for an AM time and refused for its hour.
            if (!marker.empty() && StartsWithNoCase(text_, pos_, marker)) {
                pos_ += marker.size();
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    const TFormatSettings& settings_;
    std::size_t pos_ = 0;
};

} // namespace

String FormatDateTime(std::string_view pattern, TDateTime value) {
    return DateTimeWriter(value).Write(pattern);
}

String DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

String DateToStr(TDateTime value) {
    return FormatDateTime(RegionalSettings().ShortDateFormat, value);
}

String TimeToStr(TDateTime value) {
    return FormatDateTime(RegionalSettings().LongTimeFormat, value);
}

namespace {

// A text that holds one date or one time and nothing after it.
bool ReadWhole(std::string_view text, bool (DateTimeReader::*read)(TDateTime&), TDateTime& value) {
    DateTimeReader reader(text);
    TDateTime result = 0;
    if (!(reader.*read)(result) || !reader.AtEnd())
        return false;
    value = result;
    return true;
}

} // namespace

bool TryStrToDate(std::string_view text, TDateTime& value) {
    return ReadWhole(text, &DateTimeReader::ReadDate, value);
}

bool TryStrToTime(std::string_view text, TDateTime& value) {
    return ReadWhole(text, &DateTimeReader::ReadTime, value);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
    DateTimeReader reader(text);
    TDateTime date = 0;
    // The date is tried first. Once one has been read, a bad time or leftover text fails the
    // whole; the time-only reading is for texts that don't begin with a date.
    if (reader.ReadDate(date)) {
        TDateTime time = 0;
        if (!reader.AtEnd() && !reader.ReadTime(time))
            return false;
        if (!reader.AtEnd())
            return false;
        // Before 1899-12-30 the time has to be taken away, because the fraction counts by its
        // absolute value. Day -2 at 18:00 is -2.75; adding would give -1.25, which is 06:00 on the
        // following day.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    // Starts over from the beginning with a new reader, as the failed date has already used up
    // part of this one.
    return TryStrToTime(text, value);
}

TDateTime StrToDate(std::string_view text) {
    return detail::ReadOrRaise(TryStrToDate, text, "date");
}

TDateTime StrToTime(std::string_view text) {
    return detail::ReadOrRaise(TryStrToTime, text, "time");
}

TDateTime StrToDateTime(std::string_view text) {
    return detail::ReadOrRaise(TryStrToDateTime, text, "date and time");
}

} // namespace platform
