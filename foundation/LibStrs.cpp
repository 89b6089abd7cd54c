#include "foundation/LibStrs.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FloatDecimal.h"
#include "platform/core/StringUtils.h"
#include "platform/text/AnsiText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

namespace kovi {

using platform::Word;

namespace {

// A whole decimal number with an optional sign and nothing else around it. The platform's
// integer reading also takes "$" and "0x" forms, which no date or time part may be.
std::optional<Int64> ReadDecimal(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    Int64 value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Classic Copy: characters from a position (0-based here), as many as there are.
std::string_view CopyOf(std::string_view s, std::size_t start, std::size_t count) {
    return start >= s.size() ? std::string_view() : s.substr(start, count);
}

// A fixed-width part of a stored date or date-time: its digits as a number, 0 when it is no
// number at all.
Int64 FixedPart(std::string_view s, std::size_t start, std::size_t count) {
    const std::string_view part = CopyOf(s, start, count);
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
    }
    return ReadDecimal(part).value_or(0);
}

String Padding(std::size_t count, char32_t fill) {
    String one;
    platform::AppendUtf8(one, fill);
    String result;
    result.reserve(one.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        result += one;
    return result;
}

std::size_t PaddingCount(std::string_view s, int width) {
    std::size_t length = s.size();
    try {
        length = platform::AnsiLength(s);
    } catch (const platform::EConvertError&) {
        // A text the code page service cannot measure counts by its own bytes.
    }
    return width > 0 && length < std::size_t(width) ? std::size_t(width) - length : 0;
}

} // namespace

// ---- Texts -----------------------------------------------------------------------------------

String PadLeftStr(std::string_view s, int width, char32_t fill) {
    return Padding(PaddingCount(s, width), fill) + String(s);
}

String PadRightStr(std::string_view s, int width, char32_t fill) {
    return String(s) + Padding(PaddingCount(s, width), fill);
}

String ZeroPadInt(int width, Int64 n) {
    // The magnitude as unsigned, so that the most negative value has one too.
    const auto magnitude =
        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    String digits = std::to_string(magnitude);
    if (width > 0 && digits.size() < std::size_t(width))
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

String GetToken(std::string_view s, std::string_view sep, int n) {
    if (s.empty() || n < 1)
        return {};
    if (sep.empty())
        return n == 1 ? String(s) : String();
    std::size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const auto found = s.find(sep, start);
        if (found == std::string_view::npos)
            return {};
        start = found + sep.size();
    }
    return String(s.substr(start, s.find(sep, start) - start));
}

int CountFields(std::string_view s, std::string_view sep) {
    if (s.empty())
        return 0;
    int count = 1;
    if (sep.empty())
        return count;
    for (auto found = s.find(sep); found != std::string_view::npos;
         found = s.find(sep, found + sep.size()))
        ++count;
    return count;
}

String SplitFirst(String& s, std::string_view sep) {
    const auto found = sep.empty() ? String::npos : s.find(sep);
    String first;
    if (found == String::npos) {
        first = std::move(s);
        s.clear();
    } else {
        first = s.substr(0, found);
        s.erase(0, found + sep.size());
    }
    return first;
}

String ReplaceAllText(std::string_view s, std::string_view oldText, std::string_view newText,
                      bool trimResult) {
    String result(s);
    if (!oldText.empty() && !platform::SameText(oldText, newText)) {
        // Only a shorter text can be replaced again and again: every round shortens the text.
        const bool repeat = newText.size() < oldText.size();
        std::size_t from = 0;
        for (auto found = result.find(oldText); found != String::npos;
             found = result.find(oldText, from)) {
            result.replace(found, oldText.size(), newText);
            // Searching again from the beginning finds nothing before the text the replacement
            // could have joined to, so the search resumes just before it.
            from = !repeat ? found + newText.size()
                           : (found + 1 > oldText.size() ? found + 1 - oldText.size() : 0);
        }
    }
    return trimResult ? platform::Trim(result) : result;
}

bool IsLocalHostAddr(std::string_view s) {
    return s == "127.0.0.1";
}

String TranslateButtonCaption(std::string_view s) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> captions{{
        {"Yes", "是(&Y)"},
        {"No", "否(&N)"},
        {"OK", "确定"},
        {"Cancel", "取消"},
        {"Abort", "中断(&A)"},
        {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"},
        {"All", "全部(&A)"},
        {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"},
        {"Help", "帮助(&H)"},
    }};
    for (const auto& [english, chinese] : captions) {
        if (english == s)
            return String(chinese);
    }
    return String(s);
}

// ---- Dates and times -------------------------------------------------------------------------

namespace {

constexpr int MinguoOffset = 1911;

bool YearComesFirst(int kind) {
    return kind != 2 && kind != 3;
}
bool IsMinguoKind(int kind) {
    return kind == 4 || kind == 5;
}

// The three parts of a layout text, in the order they are written.
struct DateParts {
    Int64 First = 0;
    Int64 Second = 0;
    Int64 Third = 0;
};

// Cuts a text written without separator as the writers lay it out: month and day are two
// digits and the year four, except that the year of kinds 4 and 5 takes what the month and day
// leave.
std::array<std::string_view, 3> CutWithoutSeparator(std::string_view text, int kind) {
    if (IsMinguoKind(kind)) {
        const std::size_t yearLength = text.size() > 4 ? text.size() - 4 : 0;
        return {text.substr(0, yearLength), CopyOf(text, yearLength, 2),
                CopyOf(text, yearLength + 2, 2)};
    }
    if (!YearComesFirst(kind))
        return {CopyOf(text, 0, 2), CopyOf(text, 2, 2), CopyOf(text, 4, 4)};
    return {CopyOf(text, 0, 4), CopyOf(text, 4, 2), CopyOf(text, 6, 2)};
}

// The parts of a layout text, each trimmed and read as a number; `unreadable` stands for a part
// that is no number.
DateParts SplitDateParts(const String& trimmed, int kind, std::string_view sep, Int64 unreadable) {
    std::array<String, 3> texts;
    if (sep.empty()) {
        const auto cut = CutWithoutSeparator(trimmed, kind);
        for (std::size_t i = 0; i < cut.size(); ++i)
            texts[i] = String(cut[i]);
    } else {
        String rest = trimmed;
        for (String& text : texts)
            text = SplitFirst(rest, sep);
    }
    const auto read = [unreadable](const String& text) {
        return ReadDecimal(platform::Trim(text)).value_or(unreadable);
    };
    return {read(texts[0]), read(texts[1]), read(texts[2])};
}

struct YearMonthDay {
    Int64 Year = 0;
    Int64 Month = 0;
    Int64 Day = 0;
};

YearMonthDay ByLayout(const DateParts& parts, int kind) {
    switch (kind) {
    case 2:
        return {parts.Third, parts.First, parts.Second};
    case 3:
        return {parts.Third, parts.Second, parts.First};
    case 4:
    case 5:
        return {parts.First + MinguoOffset, parts.Second, parts.Third};
    default:
        return {parts.First, parts.Second, parts.Third};
    }
}

bool Decode(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute,
            Word& second, Word& millisecond) {
    try {
        platform::DecodeDateTime(value, year, month, day, hour, minute, second, millisecond);
        return true;
    } catch (const platform::EConvertError&) {
        return false;
    }
}

// The first character of a text: its first byte and the continuation bytes of UTF-8 after it.
String FirstCharacter(std::string_view text) {
    std::size_t length = text.empty() ? 0 : 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return String(text.substr(0, length));
}

String DateByKind(int kind, std::string_view sepText, Word year, Word month, Word day) {
    const String sep = FirstCharacter(sepText);
    const Int64 shownYear = IsMinguoKind(kind) ? Int64(year) - MinguoOffset : Int64(year);
    const String yearText = ZeroPadInt(kind == 4 ? 2 : kind == 5 ? 3 : 4, shownYear);
    const String monthText = ZeroPadInt(2, month);
    const String dayText = ZeroPadInt(2, day);
    switch (kind) {
    case 2:
        return monthText + sep + dayText + sep + yearText;
    case 3:
        return dayText + sep + monthText + sep + yearText;
    default:
        return yearText + sep + monthText + sep + dayText;
    }
}

String DateTimeText(int kind, std::string_view sepText, TDateTime value, bool withTime) {
    if (value == 0)
        return {};
    Word year, month, day, hour, minute, second, millisecond;
    if (!Decode(value, year, month, day, hour, minute, second, millisecond))
        return {};
    String text = DateByKind(kind, sepText, year, month, day);
    if (withTime) {
        text += " " + ZeroPadInt(2, hour) + ":" + ZeroPadInt(2, minute) + ":" +
                ZeroPadInt(2, second) + ":" + ZeroPadInt(3, millisecond);
    }
    return text;
}

bool FitsSixteenBits(Int64 value) {
    return value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

String DateToStrByKind(int kind, std::string_view sepText, TDateTime date) {
    return DateTimeText(kind, sepText, date, false);
}

String DateTimeToStrByKind(int kind, std::string_view sepText, TDateTime dateTime) {
    return DateTimeText(kind, sepText, dateTime, true);
}

TDateTime StrToDateByKind(std::string_view text, int kind, std::string_view sep) {
    const String trimmed = platform::Trim(text);
    if (trimmed.empty() || kind < 1 || kind > 5)
        return 0;
    const DateParts parts = SplitDateParts(trimmed, kind, sep, -1);
    for (Int64 part : {parts.First, parts.Second, parts.Third}) {
        if (part <= 0 || !FitsSixteenBits(part))
            return 0;
    }
    const YearMonthDay date = ByLayout(parts, kind);
    TDateTime first = 0;
    if (!platform::TryEncodeDate(Word(date.Year), Word(date.Month), 1, first))
        return 0;
    // Running on past the last day of the year 9999 gives no date any routine could show.
    const TDateTime result = first + TDateTime(date.Day - 1);
    return result <= platform::EncodeDate(9999, 12, 31) ? result : 0;
}

String ReformatDateStr(std::string_view text, int kind, std::string_view sep) {
    const String trimmed = platform::Trim(text);
    if (trimmed.empty())
        return "0";
    const DateParts parts = SplitDateParts(trimmed, kind, sep, 0);
    if (parts.First <= 0 || parts.Second <= 0 || parts.Third <= 0)
        return "0";
    const YearMonthDay date = ByLayout(parts, kind);
    return ZeroPadInt(4, date.Year) + ZeroPadInt(2, date.Month) + ZeroPadInt(2, date.Day);
}

namespace {

// The date of an eight-digit "YYYYMMDD" text.
std::optional<TDateTime> StoredDate(std::string_view s) {
    if (s.size() != 8)
        return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    TDateTime date = 0;
    if (!platform::TryEncodeDate(Word(FixedPart(s, 0, 4)), Word(FixedPart(s, 4, 2)),
                                 Word(FixedPart(s, 6, 2)), date))
        return std::nullopt;
    return date;
}

} // namespace

TDateTime YMDToDate(std::string_view s) {
    return StoredDate(s).value_or(0);
}

bool IsValidYMD(std::string_view s) {
    if (s.empty())
        return true;
    return StoredDate(s) && s >= "17530101" && s <= "99991231";
}

TDateTime YMDHMSToDateTime(std::string_view s) {
    const auto part = [s](std::size_t start, std::size_t count) {
        return Word(FixedPart(s, start, count));
    };
    const Word year = part(0, 4), month = part(4, 2), day = part(6, 2);
    TDateTime time = 0;
    if (!platform::TryEncodeTime(part(8, 2), part(10, 2), part(12, 2), part(14, 3), time))
        return 0;
    if (year == 0 || month == 0 || day == 0)
        return time;
    TDateTime date = 0;
    if (!platform::TryEncodeDate(year, month, day, date))
        return 0;
    return date + time;
}

namespace {

bool IsTimeText(std::string_view text) {
    const String trimmed = platform::Trim(text);
    if (trimmed.size() < 8)
        return false;
    // The characters from the first one, as many as the trimmed text has: a text that starts
    // with a blank is refused.
    int colons = 0;
    for (char c : text.substr(0, trimmed.size())) {
        if (c == ':')
            ++colons;
        else if (c < '0' || c > '9')
            return false;
    }
    return colons == 2;
}

std::optional<Int64> TimeSeconds(std::string_view text) {
    String rest = platform::Trim(text);
    Int64 total = 0;
    for (const Int64 secondsPerUnit : {Int64{3600}, Int64{60}, Int64{1}}) {
        const auto units = ReadDecimal(platform::Trim(SplitFirst(rest, ":")));
        Int64 seconds = 0;
        if (!units || __builtin_mul_overflow(*units, secondsPerUnit, &seconds) ||
            __builtin_add_overflow(total, seconds, &total))
            return std::nullopt;
    }
    return total;
}

} // namespace

Variant AddTimeStr(std::string_view t1, std::string_view t2, int sign) {
    const auto failure = [] {
        return platform::VarArrayOf({Int64{0}, String("000:00:00")});
    };
    if (!IsTimeText(t1) || !IsTimeText(t2) || (sign != 1 && sign != -1))
        return failure();
    const auto first = TimeSeconds(t1);
    const auto second = TimeSeconds(t2);
    Int64 total = 0;
    if (!first || !second || __builtin_mul_overflow(*second, sign, &total) ||
        __builtin_add_overflow(*first, total, &total))
        return failure();
    return platform::VarArrayOf({total, SecondsToTimeStr(total)});
}

String SecondsToTimeStr(Int64 n) {
    if (n == 0)
        return "0000:00:00";
    const auto magnitude =
        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const auto part = [](std::uint64_t value, int width) {
        String digits = std::to_string(value);
        if (digits.size() < std::size_t(width))
            digits.insert(0, std::size_t(width) - digits.size(), '0');
        return digits;
    };
    return (n < 0 ? "-" : "") + part(magnitude / 3600, 4) + ":" + part(magnitude / 60 % 60, 2) +
           ":" + part(magnitude % 60, 2);
}

// ---- Numbers ---------------------------------------------------------------------------------

namespace {

// The value of a decimal number of the formatting routines; Original when the number lies
// beyond the range of doubles (the largest ones round up past it).
double ValueOf(const platform::detail::DecimalNumber& number, double original) {
    if (number.IsZero())
        return 0;
    const String text = "0." + number.Digits + "e" + std::to_string(number.Exponent);
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return original;
    return number.Negative ? -value : value;
}

// The value as its text of 15 significant digits reads back.
double Normalised(double value) {
    if (!std::isfinite(value))
        return value;
    return ValueOf(platform::detail::ToDecimal(value, 15), value);
}

} // namespace

double RoundFloat(double value, int digits) {
    if (!std::isfinite(value))
        return value;
    // Rounding the decimal text itself rounds a tie away from zero as written, so no nudge
    // towards the tie is needed (it would show with twelve or more decimals, and turn 0 into -0).
    auto number = platform::detail::ToDecimal(value, 15);
    platform::detail::RoundToDecimals(number, digits < 0 ? 0 : digits);
    return ValueOf(number, value);
}

int CompareFloat(double a, double b) {
    const double x = Normalised(a);
    const double y = Normalised(b);
    if (std::fabs(x - y) < 1e-10)
        return 0;
    return x > y ? 1 : -1;
}

// ---- Variants --------------------------------------------------------------------------------

Variant VarIIF(bool flag, const Variant& a, const Variant& b) {
    return flag ? a : b;
}

bool VarIsBlank(const Variant& v) {
    return v.IsEmpty() || v.IsNull();
}

// ---- Code pages ------------------------------------------------------------------------------

namespace {

platform::CodePage UsableCodePage(platform::CodePage codePage) {
    return platform::IsSupportedCodePage(codePage) ? codePage : platform::CP_ACP;
}

// The text through the code page and back; raises when the conversion fails.
String ThroughCodePage(std::string_view text, platform::CodePage codePage) {
    const platform::CodePage usable = UsableCodePage(codePage);
    return platform::DecodeAnsi(platform::EncodeAnsi(text, usable), usable);
}

// The text through the code page, falling back to the system code page and at last to the text
// itself, for the routines that never raise.
String ThroughCodePageOrKeep(std::string_view text, platform::CodePage codePage) {
    try {
        return ThroughCodePage(text, codePage);
    } catch (const platform::EConvertError&) {
    }
    try {
        return ThroughCodePage(text, platform::CP_ACP);
    } catch (const platform::EConvertError&) {
        return String(text);
    }
}

enum class Direction { ToAnsi, ToWide };

bool IsOleText(const Variant& v) {
    return v.Type() == platform::varOleStr;
}

Variant ConvertedText(const Variant& v, platform::CodePage codePage, Direction direction) {
    String converted = ThroughCodePage(v.AsString(), codePage);
    return direction == Direction::ToAnsi ? Variant(std::move(converted))
                                          : Variant::FromOleStr(std::move(converted));
}

// Converts in place, so that after a failure the value holds what was converted so far.
void ConvertTexts(Variant& v, platform::CodePage codePage, Direction direction) {
    if (!v.IsArray()) {
        if (v.IsText())
            v = ConvertedText(v, codePage, direction);
        return;
    }
    if (v.IsByteArray())
        return;
    if (v.DimCount() == 1) {
        const auto bound = v.Bound(1);
        for (int i = bound.LowBound; i <= bound.HighBound; ++i) {
            Variant& element = v.At({i});
            if (element.IsArray())
                ConvertTexts(element, codePage, direction);
            else if (IsOleText(element))
                element = ConvertedText(element, codePage, direction);
        }
    } else if (v.DimCount() == 2) {
        const auto rows = v.Bound(1);
        const auto columns = v.Bound(2);
        for (int row = rows.LowBound; row <= rows.HighBound; ++row) {
            for (int column = columns.LowBound; column <= columns.HighBound; ++column) {
                Variant& element = v.At({row, column});
                if (IsOleText(element))
                    element = ConvertedText(element, codePage, direction);
            }
        }
    }
}

Variant ConvertVariant(const Variant& v, platform::CodePage codePage, Direction direction,
                       const TAlertLogWriter& log, std::string_view where) {
    Variant result = v;
    try {
        ConvertTexts(result, codePage, direction);
    } catch (const std::exception& error) {
        if (log)
            log("libstrs", String(where) + error.what(), "D");
    }
    return result;
}

} // namespace

String WideToAnsiCP(std::string_view w, platform::CodePage codePage) {
    return ThroughCodePageOrKeep(w, codePage);
}

String AnsiToWideCP(std::string_view s, platform::CodePage codePage) {
    return ThroughCodePageOrKeep(s, codePage);
}

bool NoAlertLog(const String&, const String&, const String&) {
    return false;
}

Variant VarWideToAnsiCP(const Variant& v, platform::CodePage codePage, const TAlertLogWriter& log) {
    return ConvertVariant(v, codePage, Direction::ToAnsi, log, "LINE[2735] ");
}

Variant VarAnsiToWideCP(const Variant& v, platform::CodePage codePage, const TAlertLogWriter& log) {
    return ConvertVariant(v, codePage, Direction::ToWide, log, "LINE[115] ");
}

} // namespace kovi
