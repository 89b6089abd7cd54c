// Parsing and formatting of field values (numbers, dates) for Text, DisplayText and AsString.
#pragma once

#include "platform/core/Types.h"

namespace platform {

// Whole text only; false when it is not a number.
bool ParseInteger(const String& text, Int64& value);
bool ParseFloat(const String& text, double& value);
// "yyyy-mm-dd", "yyyy/mm/dd" or "yyyymmdd", optionally followed by " hh:nn[:ss]", or a time alone.
bool ParseDateTime(const String& text, TDateTime& value);

// Number formats: "0", "0.00", "#,##0.00" and the like (digits after the point, thousands
// separators when a ',' appears before it); literal text before and after is kept.
String FormatNumber(const String& format, double value);
// Date formats with yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s; other characters are kept.
String FormatDateTime(const String& format, TDateTime value);

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0);
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// The head of a UTF-8 text of at most maxChars characters.
String CutToCharacters(const String& text, int maxChars);

} // namespace platform
