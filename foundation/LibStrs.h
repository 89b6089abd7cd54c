// The toolbox every layer uses for texts: fields of delimited texts, padding and replacing, the
// company's five date layouts and the stored "YYYYMMDD" form, sums of times, rounding and
// tolerant comparison of amounts, two variant helpers, code-page round trips of texts and of
// nested variant arrays, and the Chinese captions of the standard dialog buttons.
//
// Every routine is free of state and raises nothing: unreadable input gives the neutral value
// each routine names ("" for date texts, 0 for dates, "0" for ReformatDateStr, ...).
#pragma once

#include "foundation/AlertLog.h"
#include "foundation/Prelude.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "platform/text/CodePage.h"

#include <functional>
#include <string_view>

namespace kovi {

// ---- Texts -----------------------------------------------------------------------------------

// S with Width - length(S) fill characters put before (Left) or after (Right) it when it is
// shorter than Width, else S. Lengths count the bytes of the system code page, as field widths
// do; the fill is a character code (48 for "0").
String PadLeftStr(std::string_view s, int width, char32_t fill = U' ');
String PadRightStr(std::string_view s, int width, char32_t fill = U' ');
// N with at least Width digits, zeros in front, the sign before them ("-05").
String ZeroPadInt(int width, Int64 n);

// Fields of S split at every occurrence of the separator text Sep (which may be longer than one
// character); fields are not trimmed. An empty Sep occurs nowhere, so S is then one field.
//
// The N-th field counting from 1; "" for N < 1, an empty S or too few fields.
String GetToken(std::string_view s, std::string_view sep, int n);
// Occurrences of Sep plus one; 0 for an empty S.
int CountFields(std::string_view s, std::string_view sep);
// The text before the first Sep; S keeps what follows it. Without a Sep the whole S is
// returned and S is left empty.
String SplitFirst(String& s, std::string_view sep);

// Replaces Old (with case) by New until none is left, each search starting again at the
// beginning, so that replacing "  " by " " collapses every run of blanks. Nothing is replaced
// when Old is empty or Old and New are equal ignoring case. A New that is not shorter than Old
// replaces each occurrence in S once, left to right: repeating might never end (New may hold
// Old, or build it again with its neighbours). With TrimResult the result is trimmed of blanks
// and control characters.
String ReplaceAllText(std::string_view s, std::string_view oldText, std::string_view newText,
                      bool trimResult);

// True exactly for "127.0.0.1" (neither "localhost" nor "::1"): that address alone makes the
// application server run in process.
bool IsLocalHostAddr(std::string_view s);

// The Chinese caption of a standard English button caption ("Yes" gives "是(&Y)"), compared
// with case; any other text comes back unchanged.
String TranslateButtonCaption(std::string_view s);

// ---- Dates and times -------------------------------------------------------------------------
//
// Kind is the company's date layout (system parameter SYS001):
//   1 year/month/day   2 month/day/year   3 day/month/year   (four-digit years)
//   4 year/month/day with the year minus 1911, at least two digits
//   5 the same with at least three digits
// Writers put the first character of their separator text between the parts (none for an empty
// text) and treat any other kind as kind 1. Readers split at the whole separator text; with an
// empty one they cut the digits as the writers lay them out (month and day two digits each, the
// year four, or for kinds 4 and 5 what month and day leave), so every text a writer makes reads
// back.

// "" for the date value 0 and for a value outside the years 1..9999.
String DateToStrByKind(int kind, std::string_view sepText, TDateTime date);
// The date, then " hh:nn:ss:zzz"; "" for the value 0.
String DateTimeToStrByKind(int kind, std::string_view sepText, TDateTime dateTime);
// A date from a text of the layout; 0 when it cannot be read, the kind is not 1..5, a part is
// not above 0, a part does not fit in 16 bits, or the year or month is invalid. A day beyond the
// end of the month runs on into the next ("2015/02/30" is 2 March 2015), silently, but never past
// the year 9999.
TDateTime StrToDateByKind(std::string_view text, int kind, std::string_view sep);
// The text of a layout as "YYYYMMDD", any other kind read as kind 1; "0" when a part is missing
// or not above 0. No calendar check is made (month 13 is written as it is): IsValidYMD is the
// check before storage.
String ReformatDateStr(std::string_view text, int kind, std::string_view sep);
// "YYYYMMDD" (eight digits) as a date; 0 otherwise or for a date that does not exist.
TDateTime YMDToDate(std::string_view s);
// Whether S may be stored as a date: empty, or eight digits forming a calendar date from
// 17530101 to 99991231.
bool IsValidYMD(std::string_view s);
// A 17-digit date-time text (YYYYMMDDhhnnsszzz) as a date-time. A part that is not a number
// counts as 0; without year, month or day the result is the time alone. 0 when a part is
// invalid.
TDateTime YMDHMSToDateTime(std::string_view s);

// T1 plus (Sign 1) or minus (Sign -1) T2, each "h:mm:ss" with at least eight characters of
// digits and exactly two colons: [total seconds (64-bit integer), SecondsToTimeStr(total)].
// Anything else gives [0, "000:00:00"]; that failure text has three hour digits, so a caller
// tells a failure from a zero total by the text.
Variant AddTimeStr(std::string_view t1, std::string_view t2, int sign);
// Seconds as "[-]hhhh:mm:ss" with at least four hour digits.
String SecondsToTimeStr(Int64 n);

// ---- Numbers ---------------------------------------------------------------------------------

// Value rounded to Digits decimals (0 for a negative Digits), half away from zero on its text of
// 15 significant digits, so 2.675 gives 2.68 although its binary value lies below the tie.
// Zero never comes back negative.
double RoundFloat(double value, int digits);
// -1, 0 or 1; values within 1e-10 of each other (after rounding both to 15 significant digits)
// are equal.
int CompareFloat(double a, double b);

// ---- Variants --------------------------------------------------------------------------------

// A copy of A when Flag is true, else of B.
Variant VarIIF(bool flag, const Variant& a, const Variant& b);
// Empty (unassigned) or null.
bool VarIsBlank(const Variant& v);

// ---- Code pages ------------------------------------------------------------------------------
//
// Texts are UTF-8 in memory, so converting to or from a code page is the round trip through it:
// every character the code page cannot hold becomes '?'. A code page the platform does not
// support (or 0) means the system code page.

String WideToAnsiCP(std::string_view w, platform::CodePage codePage);
String AnsiToWideCP(std::string_view s, platform::CodePage codePage);

// How a routine reports a failure to the alert log: log name, text, period ("D" daily, "M"
// monthly, "Y" yearly); true when the line was written. The routines write to the alert log
// (WriteAlertLog) unless told otherwise; NoAlertLog writes nothing.
using TAlertLogWriter =
    std::function<bool(const String& logName, const String& text, const String& period)>;
bool NoAlertLog(const String& logName, const String& text, const String& period);

// A copy of V with its texts taken through the code page; V itself is never changed. A single
// OLE or ANSI text is converted; a one-dimensional array converts its OLE texts and, by the same
// rule, the arrays nested in it, keeping ANSI texts and everything else; a two-dimensional array
// converts its OLE texts only, row by row, without entering nested arrays; arrays of more
// dimensions come back unchanged. VarWideToAnsiCP stores the results as ANSI texts (the settings
// document before it is sent), VarAnsiToWideCP as OLE texts (query conditions before they go
// to the application server). A failure is written to the log "libstrs" and ends the walk; the
// result then holds what was converted so far.
Variant VarWideToAnsiCP(const Variant& v, platform::CodePage codePage,
                        const TAlertLogWriter& log = WriteAlertLog);
Variant VarAnsiToWideCP(const Variant& v, platform::CodePage codePage,
                        const TAlertLogWriter& log = WriteAlertLog);

} // namespace kovi
