/*
 * Turns texts into numbers and dates and formats them back, keeping no state between calls. A
 * date-time is one double: whole days from 1899-12-30 plus the time as a fraction of a day, so
 * date and time are worked out apart and then added. ParseDateTime scans the text from left to
 * right, checks the date and only then encodes it; FormatDateTime goes the other way through
 * DecodeDate. The parsers answer false for bad input, while the formatters follow a pattern of
 * placeholders.
 */
#include "platform/data/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

// from_chars takes a leading "-" but no "+", so the plus is stepped over first. Parsing must stop
// exactly at the end of the text: "12a" fails, as do an empty text and a number beyond Int64.
bool ParseInteger(const String& text, Int64& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Commas are dropped wherever they stand, so "1,234.5" reads as 1234.5. from_chars also
// understands "inf" and "nan", which is why the result must be finite.
bool ParseFloat(const String& text, double& value) {
    String plain;
    for (char c : text) {
        if (c != ',') {
            plain += c;
        }
    }
    const char* begin = plain.data();
    const char* end = begin + plain.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto result = std::from_chars(begin, end, value);
    return !plain.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Days from 1899-12-30 of a civil date (proleptic Gregorian).
static Int64 DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080: day
    // 719468 from 0000-03-01, which becomes 25569.
    y -= m <= 2;
    // Taking off 399 first makes the division round down for negative years.
    const Int64 era = (y >= 0 ? y : y - 399) / 400;
    const Int64 yoe = y - era * 400;
    const Int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const Int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// The parts are not range-checked here; ParseDateTime validates them before it calls this.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(DaysFromCivil(year, month, day)) +
           (hour * 3600 + minute * 60 + second) / 86400.0;
}

// The inverse of DaysFromCivil. floor instead of truncation keeps earlier dates right: -0.75 is
// 06:00 on 1899-12-29, which is day -1.
void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    Int64 z = static_cast<Int64>(std::floor(value)) - 25569 + 719468;
    const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const Int64 doe = z - era * 146097;
    const Int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const Int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const Int64 mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

namespace {

// Reads one to maxDigits digits and moves pos past them. The limit splits "20240305" into 2024, 03
// and 05; one digit is enough, so "2024-3-5" is read too.
bool ReadNumber(const String& text, size_t& pos, size_t maxDigits, int& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
    }
    return pos > start;
}

// The time must run from pos to the very end of the text, and fraction is written only on success.
// "14:30" gives 52200 / 86400.
bool ParseTime(const String& text, size_t pos, double& fraction) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
        !ReadNumber(text, pos, 2, minute)) {
        return false;
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadNumber(text, pos, 2, second)) {
            return false;
        }
    }
    if (pos != text.size() || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

// The month is checked before it is used as an index into days. 2000 is a leap year, 1900 is not.
bool ValidDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

bool ParseDateTime(const String& text, TDateTime& value) {
    double fraction = 0;
    // A time alone falls on day 0, so "12:00" becomes 0.5.
    if (text.find(':') != String::npos && text.find_first_of("-/ ") == String::npos) {
        if (!ParseTime(text, 0, fraction)) {
            return false;
        }
        value = fraction;
        return true;
    }
    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // Without "-" or "/" the digits are split by width alone; a time may still follow, as in
    // "20240305 14:30".
    if (text.size() >= 8 && text.find_first_of("-/") == String::npos) {
        if (!ReadNumber(text, pos, 4, year) || !ReadNumber(text, pos, 2, month) ||
            !ReadNumber(text, pos, 2, day)) {
            return false;
        }
    } else {
        if (!ReadNumber(text, pos, 4, year) || pos >= text.size()) {
            return false;
        }
        const char separator = text[pos++];
        // Both separators must be the same: "2024-03/05" is refused.
        if ((separator != '-' && separator != '/') || !ReadNumber(text, pos, 2, month) ||
            pos >= text.size() || text[pos++] != separator || !ReadNumber(text, pos, 2, day)) {
            return false;
        }
    }
    if (!ValidDate(year, month, day)) {
        return false;
    }
    if (pos < text.size()) {
        if (text[pos] != ' ' || !ParseTime(text, pos + 1, fraction)) {
            return false;
        }
    }
    value = EncodeDateTime(year, month, day) + fraction;
    return true;
}

// The pattern runs from the first to the last "#" or "0"; what surrounds it is copied. "#,##0.00"
// with 1234.5 has two decimals, a thousands comma and one required integer digit: "1234.50" is
// split at the point and becomes "1,234.50". A format without any placeholder is returned as it
// is, without the value.
String FormatNumber(const String& format, double value) {
    const size_t first = format.find_first_of("#0");
    if (first == String::npos) {
        return format;
    }
    size_t last = format.find_last_of("#0");
    const size_t point = format.find('.', first);
    const bool hasPoint = point != String::npos && point < format.size();
    if (hasPoint && last < point) {
        last = point;
    }
    int decimals = 0;
    if (hasPoint) {
        for (size_t i = point + 1; i <= last; ++i) {
            decimals += format[i] == '0' || format[i] == '#';
        }
    }
    const size_t integerEnd = hasPoint ? point : last + 1;
    const bool thousands = format.find(',', first) < integerEnd;
    int minIntegerDigits = 0;
    for (size_t i = first; i < integerEnd; ++i) {
        minIntegerDigits += format[i] == '0';
    }
    char buffer[64];
    // The absolute value is rounded here, and the sign is decided afterwards from the rounded
    // text.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    String digits = buffer;
    const size_t dot = digits.find('.');
    String integer = digits.substr(0, dot);
    String fractionPart = dot == String::npos ? String() : digits.substr(dot + 1);
    // With no "0" before the point, a zero integer part disappears: "#.##" shows 0.5 as ".5" and 0
    // as an empty text.
    if (minIntegerDigits == 0 && integer == "0") {
        integer.clear();
    }
    while (static_cast<int>(integer.size()) < minIntegerDigits) {
        integer.insert(integer.begin(), '0');
    }
    if (thousands) {
        // Going from right to left keeps the positions still to come valid: "1234567" gets its
        // commas at 4 and then at 1.
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3) {
            integer.insert(static_cast<size_t>(i), ",");
        }
    }
    // Optional decimals ('#') drop trailing zeros.
    if (hasPoint) {
        // The last "0" after the point sets how many decimals must stay: "0.0#" shows 2.5 as "2.5"
        // and 2 as "2.0".
        int required = 0;
        for (size_t i = point + 1; i <= last; ++i) {
            if (format[i] == '0') {
                required = static_cast<int>(i - point);
            }
        }
        while (static_cast<int>(fractionPart.size()) > required && fractionPart.back() == '0') {
            fractionPart.pop_back();
        }
    }
    // A value that rounds to zero loses its minus: -0.004 in "0.00" is "0.00".
    const bool negative = value < 0 && (std::stod(buffer) != 0);
    String result = format.substr(0, first);
    if (negative) {
        result += '-';
    }
    result += integer;
    if (!fractionPart.empty()) {
        result += '.' + fractionPart;
    }
    return result + format.substr(last + 1);
}

String FormatDateTime(const String& format, TDateTime value) {
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    const double fraction = value - std::floor(value);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
    const int hour = seconds / 3600;
    const int minute = seconds / 60 % 60;
    const int second = seconds % 60;
    String result;
    auto two = [](int n) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", n);
        return String(b);
    };
    for (size_t i = 0; i < format.size();) {
        // Counts the same letter from position i on, ignoring case; the length picks the padded or
        // the short form. Minutes are "n", since "m" is always the month: "d/m/yy" gives "5/3/24"
        // for 2024-03-05.
        auto run = [&](char c) {
            size_t n = 0;
            while (i + n < format.size() && (format[i + n] | 0x20) == c) {
                ++n;
            }
            return n;
        };
        const char c = static_cast<char>(format[i] | 0x20);
        size_t n = 0;
        if (c == 'y' && (n = run('y')) > 0) {
            result += n >= 4 ? std::to_string(year) : two(year % 100);
        } else if (c == 'm' && (n = run('m')) > 0) {
            result += n >= 2 ? two(month) : std::to_string(month);
        } else if (c == 'd' && (n = run('d')) > 0) {
            result += n >= 2 ? two(day) : std::to_string(day);
        } else if (c == 'h' && (n = run('h')) > 0) {
            result += n >= 2 ? two(hour) : std::to_string(hour);
        } else if (c == 'n' && (n = run('n')) > 0) {
            result += n >= 2 ? two(minute) : std::to_string(minute);
        } else if (c == 's' && (n = run('s')) > 0) {
            result += n >= 2 ? two(second) : std::to_string(second);
        } else {
            result += format[i];
            n = 1;
        }
        i += n;
    }
    return result;
}

// Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
// before a lead byte and splits no character. A limit of zero or less means no limit.
String CutToCharacters(const String& text, int maxChars) {
    if (maxChars <= 0) {
        return text;
    }
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == maxChars) {
                return text.substr(0, i);
            }
            ++count;
        }
    }
    return text;
}

} // namespace platform
