// Format: directives checked against typed arguments.
#include "platform/core/Format.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FloatDecimal.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Upper limit for each number ReadNumber accepts: index, width and precision. Checking it after
// each digit also keeps the running value far from int overflow.
constexpr int kMaxWidth = 65535;

bool IsFloatArgument(const Variant& arg) {
    // Goes by the stored type, without conversion, so an integer passed to a floating-point
    // directive such as %f raises instead of being widened.
    const TVarType type = VarType(arg);
    return type == varSingle || type == varDouble || type == varCurrency || type == varDate;
}

String WithMinimumDigits(String digits, int precision) {
    // The sign doesn't count as a digit and the zeros go behind it: -7 with precision 3 gives
    // "-007". A precision of -1 or 0 changes nothing.
    const bool negative = !digits.empty() && digits[0] == '-';
    const std::size_t length = digits.size() - (negative ? 1 : 0);
    if (precision > 0 && length < static_cast<std::size_t>(precision))
        digits.insert(negative ? 1 : 0, static_cast<std::size_t>(precision) - length, '0');
    return digits;
}

// The money layout of the regional settings: positive formats 0 "$1", 1 "1$", 2 "$ 1",
// 3 "1 $"; negative formats 0..15 as the classic settings number them.
String ApplyCurrencyLayout(const String& amount, bool negative) {
    // The amount must arrive without its minus, since the chosen layout places the sign or
    // parentheses itself.
    const TFormatSettings& settings = RegionalSettings();
    const String& symbol = settings.CurrencyString;
    if (!negative) {
        switch (settings.CurrencyFormat) {
        case 1:
            return amount + symbol;
        case 2:
            return symbol + " " + amount;
        case 3:
            return amount + " " + symbol;
        default:
            return symbol + amount;
        }
    }
    switch (settings.NegCurrFormat) {
    case 0:
        return "(" + symbol + amount + ")";
    case 2:
        return symbol + "-" + amount;
    case 3:
        return symbol + amount + "-";
    case 4:
        return "(" + amount + symbol + ")";
    case 5:
        return "-" + amount + symbol;
    case 6:
        return amount + "-" + symbol;
    case 7:
        return amount + symbol + "-";
    case 8:
        return "-" + amount + " " + symbol;
    case 9:
        return "-" + symbol + " " + amount;
    case 10:
        return amount + " " + symbol + "-";
    case 11:
        return symbol + " " + amount + "-";
    case 12:
        return symbol + " -" + amount;
    case 13:
        return amount + "- " + symbol;
    case 14:
        return "(" + symbol + " " + amount + ")";
    case 15:
        return "(" + amount + " " + symbol + ")";
    // Covers format 1 as well as values outside 0..15.
    default:
        return "-" + symbol + amount;
    }
}

// Walks the format text once and converts one argument per directive. It holds only views of the
// text and arguments, so both must outlive it. The cursor next_ is shared by "*" numbers and
// converted values, so arguments are taken strictly in the order the directive reads them.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const Variant> args)
        : format_(format), args_(args) {}

    String Run();

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + String(format_) +
                            "' invalid or incompatible with argument");
    }
    [[noreturn]] void Missing() const {
        throw EConvertError("No argument for format '" + String(format_) + "'");
    }
    // Returns the argument at the cursor and steps past it. Running out raises, while arguments
    // left over at the end are ignored.
    const Variant& NextArgument() {
        if (next_ >= args_.size())
            Missing();
        return args_[next_++];
    }
    // A number of the directive, or "*" taking the next argument; -1 when there is none.
    int ReadNumber(std::size_t& i);
    String Convert(char type, const Variant& arg, int precision) const;

    std::string_view format_;
    std::span<const Variant> args_;
    std::size_t next_ = 0;
};

int Formatter::ReadNumber(std::size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
        ++i;
        const Variant& arg = NextArgument();
        if (!arg.IsInteger())
            Invalid();
        // The limit is tested on the 64-bit value before narrowing to int. A negative "*" reads as
        // no number, so it gives no padding as a width and 0 as a precision.
        const Int64 value = arg.AsInt64();
        if (value > kMaxWidth)
            Invalid();
        return value < 0 ? -1 : static_cast<int>(value);
    }
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9')
        return -1;
    int value = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
        value = value * 10 + (format_[i] - '0');
        if (value > kMaxWidth)
            Invalid();
        ++i;
    }
    return value;
}

String Formatter::Convert(char type, const Variant& arg, int precision) const {
    // Expects the type letter in upper case, as Run passes it. Integer and text types return from
    // this switch; the rest fall through to one shared floating-point check and the second switch.
    switch (type) {
    case 'D':
        if (!arg.IsInteger())
            Invalid();
        return WithMinimumDigits(IntToStr(arg.AsInt64()), precision);
    case 'U': {
        if (!arg.IsInteger())
            Invalid();
        // A 32-bit -1 gives 4294967295, a varInt64 -1 gives 18446744073709551615.
        const Int64 value = arg.AsInt64();
        // Negative values read as their two's complement in the argument's width.
        const std::uint64_t unsignedValue =
            VarType(arg) == varInt64
                ? static_cast<std::uint64_t>(value)
                : static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
        return WithMinimumDigits(std::to_string(unsignedValue), precision);
    }
    case 'X': {
        if (!arg.IsInteger())
            Invalid();
        const Int64 value = arg.AsInt64();
        // Passing through 32 unsigned bits clears the upper half, so -1 in a narrower type gives
        // FFFFFFFF rather than sixteen digits.
        const Int64 bits = VarType(arg) == varInt64
                               ? value
                               : static_cast<Int64>(static_cast<std::uint32_t>(value));
        return IntToHex(bits, std::max(precision, 0));
    }
    case 'P':
        if (!arg.IsInteger())
            Invalid();
        return IntToHex(arg.AsInt64(), 8);
    case 'S':
        if (!arg.IsText())
            Invalid();
        // A missing precision is -1 and keeps the whole text, whereas "%.s" arrives as 0 and asks
        // for no characters.
        if (precision >= 0)
            return String(FirstCharacters(arg.AsString(), static_cast<std::size_t>(precision)));
        return arg.AsString();
    default:
        break;
    }
    if (!IsFloatArgument(arg))
        Invalid();
    const double value = arg.AsDouble();
    switch (type) {
    case 'E':
        return detail::FormatScientific(value, precision < 0 ? 15 : std::clamp(precision, 1, 17),
                                        3);
    case 'F':
        // Two decimals unless given, 18 at most. ToDecimal supplies 15 significant digits, so
        // places beyond them are written as zeros.
        return detail::FormatFixed(value, precision < 0 ? 2 : std::min(precision, 18), false);
    case 'G':
        return detail::FormatGeneral(value, precision < 0 ? 15 : precision);
    case 'N':
        return detail::FormatFixed(value, precision < 0 ? 2 : std::min(precision, 18), true);
    case 'M': {
        const int decimals =
            precision < 0 ? RegionalSettings().CurrencyDecimals : std::min(precision, 18);
        String amount = detail::FormatFixed(value, decimals, true);
        // The sign is taken from the rounded text, not from value: -0.001 with two decimals has
        // become "0.00" and gets the positive layout.
        const bool negative = !amount.empty() && amount[0] == '-';
        if (negative)
            amount.erase(0, 1);
        return ApplyCurrencyLayout(amount, negative);
    }
    default:
        Invalid();
    }
}

String Formatter::Run() {
    String out;
    out.reserve(format_.size() + 16);
    std::size_t i = 0;
    while (i < format_.size()) {
        const std::size_t percent = format_.find('%', i);
        if (percent == std::string_view::npos) {
            out += format_.substr(i);
            break;
        }
        out += format_.substr(i, percent - i);
        i = percent + 1;
        if (i < format_.size() && format_[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:] — a number (or *) followed by ':' sets the argument to use; otherwise the
        // number read is the width.
        int number = ReadNumber(i);
        // In "%1:5d" the 1 moves the cursor and 5 is then read as the width. Later directives
        // continue from there, so "%1:d %d" takes arguments 1 and 2, counted from 0.
        if (number >= 0 && i < format_.size() && format_[i] == ':') {
            if (static_cast<std::size_t>(number) >= args_.size())
                Missing();
            next_ = static_cast<std::size_t>(number);
            ++i;
            number = ReadNumber(i);
        }
        bool leftAlign = false;
        // A minus counts only before the width: "%-5d" aligns left, while in "%5-d" it is taken
        // for the type letter and raises.
        if (number < 0 && i < format_.size() && format_[i] == '-') {
            leftAlign = true;
            ++i;
            number = ReadNumber(i);
        }
        const int width = number;
        int precision = -1;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            precision = ReadNumber(i);
            // A bare point means precision 0, distinct from -1, which selects each type's default.
            if (precision < 0)
                precision = 0;
        }
        // The text ended inside a directive, as in "50%"; a literal percent sign needs "%%".
        if (i >= format_.size())
            Invalid();
        const char type = static_cast<char>(format_[i] >= 'a' && format_[i] <= 'z' ? format_[i] - 32
                                                                                   : format_[i]);
        ++i;
        // Tested before an argument is taken, so an unknown letter is reported as invalid even
        // when no arguments remain.
        if (String("DUXPSEFGNM").find(type) == String::npos)
            Invalid();
        // The value is taken after any "*" numbers: "%*.*f" with 8, 2 and 3.14159 gives "3.14"
        // behind four spaces.
        String text = Convert(type, NextArgument(), precision);
        const std::size_t length = CharacterCount(text);
        // Width is a minimum measured by CharacterCount rather than by size(), and longer text is
        // never cut.
        if (width > 0 && length < static_cast<std::size_t>(width)) {
            const String padding(static_cast<std::size_t>(width) - length, ' ');
            text = leftAlign ? text + padding : padding + text;
        }
        out += text;
    }
    return out;
}

} // namespace

String Format(std::string_view format, std::span<const Variant> args) {
    // Each call builds a new Formatter, so the cursor starts at argument 0 and the views last only
    // for this expression.
    return Formatter(format, args).Run();
}

} // namespace platform
