/*
 * Turns stored digit texts into what the user sees, and typed texts back into the stored form,
 * with a layout number choosing the order of the parts and how years are counted. The entry
 * routines for dates and times share one path: TwoParts or SplitFirst cuts the text, Number
 * accepts a part only when it is all digits, and Padded brings it to the fixed width of the stored
 * form. Typed text that cannot be read gives an empty result or nothing. These conversions do not
 * judge months, days or hours; IsValidTime and IsValidDuration check times and durations, and
 * DurationToSeconds calls the latter itself.
 */
#include "datalayer/FieldTexts.h"

#include "foundation/LibStrs.h"
#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"

#include <algorithm>

namespace kovi {

namespace {

String YearDigits(int layout) {
    return layout == 4 ? "99" : layout == 5 ? "999" : "9999";
}

// Every number but 2 and 3 counts as year first, so an unknown layout is ordered like layout 1.
bool YearFirst(int layout) {
    return layout != 2 && layout != 3;
}

// A text of digits only, after trimming.
std::optional<int> Number(std::string_view text) {
    const String trimmed = platform::Trim(text);
    // all_of is true for an empty range, so the empty text needs its own test. A sign or a decimal
    // point fails too, so a result is never negative.
    if (trimmed.empty() || !std::all_of(trimmed.begin(), trimmed.end(), platform::IsAsciiDigit))
        return std::nullopt;
    int value = 0;
    // Digits alone do not prove a fit: a number too large for int ends here as nothing.
    if (!platform::TryStrToInt(trimmed, value))
        return std::nullopt;
    return value;
}

String Padded(int value, int width) {
    return ZeroPadInt(width, value);
}

// The two parts of a text split at the separator (or after the first two characters when
// the separator is empty).
std::pair<String, String> TwoParts(std::string_view text, std::string_view separator) {
    // With no separator "1225" gives "12" and "25"; a text of two characters or fewer leaves the
    // second part empty.
    if (separator.empty())
        return {String(text.substr(0, 2)), String(text.size() > 2 ? text.substr(2) : "")};
    String rest(text);
    // SplitFirst takes the first part off rest, so it has to run before rest is returned as the
    // second part.
    String first = SplitFirst(rest, separator);
    return {first, rest};
}

} // namespace

String DateEditMask(int layout, std::string_view separator) {
    const String s(separator);
    const String year = YearDigits(layout);
    // Layout 1 with "/" gives "9999/99/99;1; ". The tail keeps the separators in the edited text
    // and shows a blank for each place not typed, which is why the entry routines trim their
    // parts.
    return (YearFirst(layout) ? year + s + "99" + s + "99" : "99" + s + "99" + s + year) + ";1; ";
}

String YearMonthEditMask(int layout, std::string_view separator) {
    const String s(separator);
    const String year = YearDigits(layout);
    return (YearFirst(layout) ? year + s + "99" : "99" + s + year) + ";1; ";
}

String YearEditMask(int layout) {
    return YearDigits(layout) + ";1; ";
}

String MonthDayEditMask(std::string_view separator) {
    return "99" + String(separator) + "99;1; ";
}

String YearMonthText(std::string_view stored, int layout, std::string_view separator) {
    const String year(stored.substr(0, 4));
    // string_view::substr throws when the start lies beyond the end, so a text shorter than a year
    // must not reach it.
    const String month(stored.size() > 4 ? stored.substr(4, 2) : "");
    // This compares texts, not numbers: an empty part or one starting with a blank sorts below "0"
    // and gives an empty display.
    if (!(year > "0") || !(month > "0"))
        return {};
    const String s(separator);
    switch (layout) {
    case 2:
    case 3:
        return month + s + year;
    case 4:
    case 5: {
        const auto number = Number(year);
        if (!number)
            return {};
        const int roc = *number - 1911;
        // For "201005" the year becomes 99, shown with "/" as "099/05" in layout 5 and "99/05" in
        // layout 4.
        return (layout == 5 ? Padded(roc, 3) : std::to_string(roc)) + s + month;
    }
    default:
        return year + s + month;
    }
}

String YearText(std::string_view stored, int layout) {
    const auto year = Number(stored);
    // A text that is no number is shown as stored, so the user still sees what the field holds.
    if (!year)
        return String(stored);
    switch (layout) {
    case 4:
        return std::to_string(*year - 1911);
    case 5:
        return Padded(*year - 1911, 3);
    default:
        return Padded(*year, 4);
    }
}

String MonthDayText(std::string_view stored, int layout, std::string_view separator) {
    if (stored.size() < 4)
        return String(stored);
    const String month(stored.substr(0, 2));
    const String day(stored.substr(2, 2));
    // "1225" with "/" reads "25/12" in layout 3 and "12/25" in the others.
    return layout == 3 ? day + String(separator) + month : month + String(separator) + day;
}

String TimeText(std::string_view stored) {
    if (stored.size() < 2)
        return String(stored);
    return String(stored.substr(0, 2)) + ":" + String(stored.substr(2));
}

String PercentText(double fraction) {
    // The doubled percent sign prints one: 0.125 gives "12.50%".
    return platform::Format("%3.2f%%", {fraction * 100});
}

bool HasEntry(std::string_view text, std::string_view literals) {
    // An untouched mask consists of blanks and literals only; a single other character counts as
    // an entry.
    return std::any_of(text.begin(), text.end(), [&](char c) {
        return !platform::IsAsciiSpace(c) && literals.find(c) == std::string_view::npos;
    });
}

String YearMonthToYYYYMM(std::string_view text, int layout, std::string_view separator) {
    if (text.empty())
        return {};
    auto [first, second] = TwoParts(text, separator);
    first = platform::Trim(first);
    second = platform::Trim(second);
    if (!(first > "0") || !(second > "0"))
        return {};
    // The parts are assigned by position before conversion: "113/05" in layout 4 and "05/2024" in
    // layout 3 both end as "202405".
    const String& yearText = YearFirst(layout) ? first : second;
    const String& monthText = YearFirst(layout) ? second : first;
    const auto year = Number(yearText);
    const auto month = Number(monthText);
    if (!year || !month)
        return {};
    return Padded(layout == 4 || layout == 5 ? *year + 1911 : *year, 4) + Padded(*month, 2);
}

std::optional<String> YearToYYYY(std::string_view text, int layout) {
    const auto year = Number(text);
    // Unlike the year-month routines, this one refuses a layout outside 1 to 5 instead of treating
    // it as year first. "113" in layout 5 gives "2024".
    if (!year || layout < 1 || layout > 5)
        return std::nullopt;
    return Padded(layout >= 4 ? *year + 1911 : *year, 4);
}

std::optional<String> MonthDayToMMDD(std::string_view text, int layout,
                                     std::string_view separator) {
    const auto [first, second] = TwoParts(text, separator);
    const auto a = Number(first);
    const auto b = Number(second);
    if (!a || !b)
        return std::nullopt;
    // In layout 3 the day was typed first, so "25/12" is swapped to "1225".
    return layout == 3 ? Padded(*b, 2) + Padded(*a, 2) : Padded(*a, 2) + Padded(*b, 2);
}

std::optional<String> TimeToHHMM(std::string_view text) {
    const auto [first, second] = TwoParts(text, ":");
    const auto hours = Number(first);
    const auto minutes = Number(second);
    if (!hours || !minutes)
        return std::nullopt;
    // "9:5" becomes "0905". Hours and minutes are not limited here: "25:00" gives "2500", which
    // IsValidTime then refuses.
    return Padded(*hours, 2) + Padded(*minutes, 2);
}

std::optional<String> TwoDigitNumber(std::string_view text) {
    const auto number = Number(text);
    if (!number)
        return std::nullopt;
    return Padded(*number, 2);
}

std::optional<double> PercentToFraction(std::string_view text) {
    // The mask leaves blanks where no digit was typed.
    String compact;
    for (const char c : text) {
        if (!platform::IsAsciiSpace(c))
            compact += c;
    }
    if (compact.ends_with('%'))
        compact.pop_back();
    String integer = compact;
    String fraction;
    // Only the first dot splits the text; a second one stays in the fraction and fails the digit
    // test below.
    if (const auto dot = compact.find('.'); dot != String::npos) {
        integer = compact.substr(0, dot);
        fraction = compact.substr(dot + 1);
    }
    // The sign is taken off before the digit test, which would refuse it, and put back on the
    // result. This also keeps it for "-0.5%", whose integer part alone has no sign to carry.
    const bool negative = integer.starts_with('-');
    if (negative)
        integer.erase(0, 1);
    const auto digits = [](const String& part) {
        return std::all_of(part.begin(), part.end(), platform::IsAsciiDigit);
    };
    double value = 0;
    // One of the two parts may be missing and counts as 0, so "12." is read as "12.0" and ".5" as
    // "0.5". With both missing, as for a lone "%" or "-", there is no number.
    if ((integer.empty() && fraction.empty()) || !digits(integer) || !digits(fraction) ||
        !platform::TryStrToFloat(
            (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction), value))
        return std::nullopt;
    return (negative ? -value : value) / 100;
}

std::optional<platform::Int64> DurationToSeconds(std::string_view text) {
    String rest(text);
    const auto hours = Number(SplitFirst(rest, ":"));
    const auto minutes = Number(SplitFirst(rest, ":"));
    // Whatever follows the second colon is taken as seconds, so a text with a third colon fails in
    // Number.
    const auto seconds = Number(rest);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    // Padding brings "1:02:03" to the form the check expects, "0001:02:03", which gives 3723
    // seconds. Hours above 9999 make the text longer than ten characters and are refused.
    const String padded = Padded(*hours, 4) + ":" + Padded(*minutes, 2) + ":" + Padded(*seconds, 2);
    if (!IsValidDuration(padded))
        return std::nullopt;
    return platform::Int64{*hours} * 3600 + *minutes * 60 + *seconds;
}

bool IsValidDuration(std::string_view text) {
    if (text.empty())
        return true;
    // The length is tested first, since the two index accesses rely on it.
    if (text.size() != 10 || text[4] != ':' || text[7] != ':')
        return false;
    const auto hours = Number(text.substr(0, 4));
    const auto minutes = Number(text.substr(5, 2));
    const auto seconds = Number(text.substr(8, 2));
    return hours && minutes && seconds && *minutes <= 59 && *seconds <= 59;
}

bool IsValidTime(std::string_view stored) {
    // An empty text is not valid here, whereas IsValidDuration accepts one.
    if (stored.size() != 4)
        return false;
    const auto hours = Number(stored.substr(0, 2));
    const auto minutes = Number(stored.substr(2, 2));
    return hours && minutes && *hours <= 23 && *minutes <= 59;
}

String NumberDisplayFormat(int decimals) {
    if (decimals < 0)
        return {};
    if (decimals == 0)
        return "#,##0.#######";
    // Negative values have returned above, so the cast to an unsigned size cannot wrap. Two
    // decimals give "#,##0.00".
    return "#,##0." + String(static_cast<std::size_t>(std::min(decimals, 11)), '0');
}

} // namespace kovi
