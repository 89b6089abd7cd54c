// The text forms of dates, year-months, years, month-days, times, durations and percentages in
// the company's date layout (1 to 5, see LibStrs.h) and their stored forms: the routines behind
// the root data module's field text handlers. Stored forms: dates "YYYYMMDD", year-months
// "YYYYMM", years "YYYY", month-days "MMDD", times "HHMM", durations seconds, percentages a
// fraction (0.125 for 12.5 %).
//
// Every routine is free of state and raises nothing.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Types.h"

#include <optional>
#include <string_view>

namespace kovi {

// ---- Edit masks ----------------------------------------------------------------------------
// Layouts 2 and 3 put the year last; 1, 4 and 5 first. The year has four digits for layouts
// 1 to 3, two for 4 and three for 5.
String DateEditMask(int layout, std::string_view separator);
String YearMonthEditMask(int layout, std::string_view separator);
String YearEditMask(int layout);
String MonthDayEditMask(std::string_view separator);

// ---- Display ---------------------------------------------------------------------------------
// "YYYYMM" by layout; empty when year or month is not above "0".
String YearMonthText(std::string_view stored, int layout, std::string_view separator);
// "YYYY" by layout: four digits for 1 to 3, the year minus 1911 for 4 (three digits for 5).
String YearText(std::string_view stored, int layout);
// "MMDD" as month, separator, day; day first for layout 3.
String MonthDayText(std::string_view stored, int layout, std::string_view separator);
// "HHMM" with ":" after the hours.
String TimeText(std::string_view stored);
// The fraction as a percentage with two decimals and "%".
String PercentText(double fraction);

// ---- Entry -----------------------------------------------------------------------------------
// Whether the text holds anything besides blanks and the characters of a mask's literals.
bool HasEntry(std::string_view text, std::string_view literals);
// The year-month of a text of the layout as "YYYYMM"; empty for an empty text, parts not above
// "0" or parts that are no numbers.
String YearMonthToYYYYMM(std::string_view text, int layout, std::string_view separator);
// A typed year as "YYYY" (layouts 4 and 5 add 1911); nothing for a text that is no number or
// another layout.
std::optional<String> YearToYYYY(std::string_view text, int layout);
// The two parts of a month-day in the layout's order as "MMDD"; nothing when a part is no
// number.
std::optional<String> MonthDayToMMDD(std::string_view text, int layout, std::string_view separator);
// "hh:mm" as "HHMM"; nothing when a part is no number.
std::optional<String> TimeToHHMM(std::string_view text);
// A trimmed number as two digits; nothing when it is no number.
std::optional<String> TwoDigitNumber(std::string_view text);
// "12.5%", "12.5", " 12.  %" (blanks of the mask) or "12" as 0.125 or 0.12; nothing when
// the text is no number.
std::optional<double> PercentToFraction(std::string_view text);
// "h:mm:ss" padded to "hhhh:mm:ss"; the total of seconds when IsValidDuration holds.
std::optional<platform::Int64> DurationToSeconds(std::string_view text);

// ---- Checks ----------------------------------------------------------------------------------
// Empty, or "hhhh:mm:ss" with minutes and seconds 0 to 59.
bool IsValidDuration(std::string_view text);
// "HHMM" with hours 0 to 23 and minutes 0 to 59.
bool IsValidTime(std::string_view stored);

// ---- Number formats --------------------------------------------------------------------------
// "#,##0." and Decimals zeros (at most eleven); "#,##0.#######" for 0; empty when negative.
String NumberDisplayFormat(int decimals);
inline constexpr const char* NumberEditFormat = "##0.#######";

} // namespace kovi
