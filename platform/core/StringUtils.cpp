/*
 * Trims, splits, compares and converts texts byte by byte, independent of the locale. The parsers
 * share one pattern: a Try function checks the entire text and stores a value just on success, and
 * the raising and defaulting variants pass that function to the helpers in detail. Integer and
 * floating-point parsing strip blanks with the same small helpers, but integers accept them in
 * front only. Comparison results are reduced to -1, 0 or 1.
 */
#include "platform/core/StringUtils.h"

#include "platform/core/TextReading.h"

#include <charconv>
#include <limits>

namespace platform {

namespace {

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

std::string_view SkipLeading(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsSpaceOrTab(text[first]))
        ++first;
    return text.substr(first);
}

std::string_view StripTrailing(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsSpaceOrTab(text[end - 1]))
        --end;
    return text.substr(0, end);
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char upper = AsciiUpper(c);
    if (upper >= 'A' && upper <= 'F')
        return upper - 'A' + 10;
    // Larger than either base in use, so the caller's digit >= base test rejects it. The same test
    // rejects 'A' to 'F' in decimal, since 10 is not below 10.
    return 99;
}

} // namespace

String Trim(std::string_view text) {
    return String(TrimBlanksAndControls(text));
}

std::string_view TrimBlanksAndControls(std::string_view text) noexcept {
    // IsBlankOrControl compares as unsigned, so bytes of multi-byte UTF-8 characters, 0x80 and up,
    // are not taken for control characters. The view returned points into the caller's text and
    // must not outlive it.
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimSpacesAndTabs(std::string_view text) noexcept {
    return StripTrailing(SkipLeading(text));
}

std::vector<String> SplitText(std::string_view text, char separator) {
    std::vector<String> parts;
    std::size_t start = 0;
    for (;;) {
        // start may equal the size after a final separator; find then reports nothing and an empty
        // last part is added. "a;" gives "a" and "", and an empty text gives one empty part.
        const std::size_t end = text.find(separator, start);
        // npos must be passed on as it is to mean the rest of the text; subtracting start from it
        // would be meaningless.
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::vector<String> SplitAndTrim(std::string_view text, char separator) {
    std::vector<String> parts = SplitText(text, separator);
    for (String& part : parts)
        part = Trim(part);
    return parts;
}

String TrimLeft(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlankOrControl(text[first]))
        ++first;
    return String(text.substr(first));
}

String TrimRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return String(text.substr(0, end));
}

String UpperCase(std::string_view text) {
    String result(text);
    for (char& c : result)
        c = AsciiUpper(c);
    return result;
}

String LowerCase(std::string_view text) {
    String result(text);
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned so that UTF-8 bytes sort after ASCII where char is signed. Folding
        // to upper case also puts '_' (0x5F) after the letters, as 'a' counts as 0x41.
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text comes first, so "ab" sorts before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different length cannot be equal, so the lengths are checked before any character
    // is.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    const int result = a.compare(b);
    // compare promises only the sign of its result, so it is brought to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

String IntToStr(Int64 value) {
    return std::to_string(value);
}

String IntToHex(Int64 value, int digits) {
    char buffer[32];
    // The cast to unsigned shows a negative value as its two's complement without a minus sign: -1
    // gives sixteen F digits. Sixteen is the longest result, so the buffer cannot be too small.
    const auto [end, error] =
        std::to_chars(std::begin(buffer), std::end(buffer), static_cast<std::uint64_t>(value), 16);
    String hex = UpperCase(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    // Pads with zeros but never cuts: 255 with 4 digits gives "00FF", with 1 digit "FF".
    if (static_cast<int>(hex.size()) < digits)
        hex.insert(0, static_cast<std::size_t>(digits) - hex.size(), '0');
    return hex;
}

bool TryStrToInt64(std::string_view text, Int64& value) {
    // Only leading blanks are skipped; a trailing one reaches the digit loop and makes the text
    // invalid.
    std::string_view rest = SkipLeading(text);
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    // The prefix comes after the sign, so "-$10" reads as -16. A lone "0" is too short for the 0x
    // test and stays decimal.
    if (!rest.empty() && rest[0] == '$') {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        base = 16;
        rest.remove_prefix(2);
    }
    // Catches an empty text, a lone sign and a prefix without digits, such as "$" or "0x".
    if (rest.empty())
        return false;
    // Accumulate the magnitude as unsigned so that the most negative value is readable.
    std::uint64_t magnitude = 0;
    // A negative number may reach one further than a positive one: 9223372036854775808 against
    // 9223372036854775807.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (const char c : rest) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return false;
        // Tests for overflow before multiplying, since an unsigned product would wrap unnoticed.
        // For 9223372036854775808 without a sign, the last digit 8 gives (limit - 8) / 10 =
        // 922337203685477579, below the magnitude 922337203685477580, so it is refused; with a
        // minus sign the quotient is 922337203685477580 and it passes.
        if (magnitude >
            (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            return false;
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // Negating while still unsigned avoids signed overflow for the lowest value, whose magnitude
    // has no positive Int64.
    value = negative ? static_cast<Int64>(0 - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

bool TryStrToInt(std::string_view text, int& value) {
    Int64 wide = 0;
    // The 64-bit parser does the work, and its result is narrowed only after the range check;
    // value is untouched when this fails.
    if (!TryStrToInt64(text, wide) || wide < std::numeric_limits<int>::min() ||
        wide > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(wide);
    return true;
}

int StrToInt(std::string_view text) {
    return detail::ReadOrRaise(TryStrToInt, text, "integer value");
}

Int64 StrToInt64(std::string_view text) {
    return detail::ReadOrRaise(TryStrToInt64, text, "integer value");
}

int StrToIntDef(std::string_view text, int defaultValue) {
    return detail::ReadOrDefault(TryStrToInt, text, defaultValue);
}

Int64 StrToInt64Def(std::string_view text, Int64 defaultValue) {
    return detail::ReadOrDefault(TryStrToInt64, text, defaultValue);
}

bool TryStrToFloat(std::string_view text, double& value) {
    std::string_view number = StripTrailing(SkipLeading(text));
    bool negative = false;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    // Check the shape ourselves: from_chars would also take "inf", "nan" and hex floats.
    std::size_t i = 0;
    // Counts digits on both sides of the point together, so "5." and ".5" are accepted while "."
    // alone is not.
    std::size_t digits = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9')
        ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        const std::size_t exponentStart = i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9')
            ++i;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == exponentStart)
            return false;
    }
    // Anything left over, such as a second point or a thousands separator, makes the text invalid.
    if (i != number.size())
        return false;
    // from_chars does not take a leading '+', and "5." only without the point.
    String plain(number);
    if (plain.back() == '.')
        plain.pop_back();
    double result = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    // "1e400" is refused, while "1e-400" reads as zero.
    if (error == std::errc::result_out_of_range) {
        // Underflow (a negative exponent) reads as zero; overflow is no number.
        if (plain.find("e-") == String::npos && plain.find("E-") == String::npos)
            return false;
        result = 0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return false;
    }
    // The sign was removed before the conversion and is put back here, so "-0" gives negative
    // zero.
    value = negative ? -result : result;
    return true;
}

double StrToFloat(std::string_view text) {
    return detail::ReadOrRaise(TryStrToFloat, text, "floating point value");
}

double StrToFloatDef(std::string_view text, double defaultValue) {
    return detail::ReadOrDefault(TryStrToFloat, text, defaultValue);
}

String QuotedStr(std::string_view text) {
    String result;
    // Room for the text and its two outer quotes; inner quotes make the string grow further.
    // "it's" becomes 'it''s'.
    result.reserve(text.size() + 2);
    result += '\'';
    for (const char c : text) {
        if (c == '\'')
            result += '\'';
        result += c;
    }
    result += '\'';
    return result;
}

} // namespace platform
