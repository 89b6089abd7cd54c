// FloatToStr, CurrToStr and FormatFloat.
#include "platform/core/FloatDecimal.h"
#include "platform/core/Format.h"
#include "platform/core/RegionalSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

using detail::DecimalNumber;

String FloatToStr(double value, int precision) {
    return detail::FormatGeneral(value, precision);
}

// Works on the scaled integer throughout, so no amount passes through a double and picks up a
// binary rounding error.
String CurrToStr(Currency value) {
    const bool negative = value.Scaled < 0;
    // The magnitude as unsigned, so that the most negative amount is written correctly.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.Scaled)
                                             : static_cast<std::uint64_t>(value.Scaled);
    String text = negative ? "-" : "";
    text += std::to_string(magnitude / Currency::Scale);
    // Adding Scale puts a 1 in front of the remainder, which keeps its leading zeros until
    // substr(1) drops the 1. With a Scale of 10000, a remainder of 500 becomes 10500, then "0500",
    // then "05" once the trailing zeros go. This relies on Scale being a power of ten.
    String fraction = std::to_string(magnitude % Currency::Scale + Currency::Scale).substr(1);
    // For a remainder of zero find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // fraction is erased and no separator is written.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty())
        text += RegionalSettings().DecimalSeparator + fraction;
    return text;
}

namespace {

// One section of a picture, read once into its layout.
class PictureSection {
public:
    explicit PictureSection(std::string_view text) { Parse(text); }

    bool IsEmpty() const { return tokens_.empty(); }
    int Decimals() const { return maxDecimals_; }
    bool Scientific() const { return exponentToken_ >= 0; }

    // Rounds the magnitude as this section would write it.
    DecimalNumber Round(double value) const {
        if (Scientific()) {
            DecimalNumber number = detail::ToDecimal(value);
            // The picture "0.00E+00" has one integer place and two decimals, so three significant
            // digits are kept. A picture with no integer place still shows one digit before the
            // point, hence the minimum of 1.
            detail::RoundToSignificant(number, std::max(integerPlaces_, 1) + maxDecimals_);
            return number;
        }
        DecimalNumber number = detail::ToDecimal(value);
        detail::RoundToDecimals(number, maxDecimals_);
        return number;
    }

    String Write(const DecimalNumber& number) const;

private:
    enum class Kind { Digit, Point, Exponent, Literal };
    struct Token {
        Kind kind;
        char placeholder = '0';  // Digit: '0' or '#'
        bool alwaysSign = false; // Exponent: E+ rather than E-
        int exponentDigits = 0;  // Exponent
        String text;             // Literal (an 'E' or 'e' included)
    };

    void Parse(std::string_view text);
    String WriteDigits(const DecimalNumber& number, int integerShift) const;

    std::vector<Token> tokens_;
    bool grouped_ = false;
    int integerPlaces_ = 0;
    // Placeholders from the first integer '0' to the point: 1 for "#,##0", 3 for "0##".
    int minIntegerDigits_ = 0;
    int maxDecimals_ = 0;
    // Place of the last '0' after the point: "0.0#0#" gives 3 out of 4 decimals.
    int minDecimals_ = 0;
    int exponentToken_ = -1;
};

void PictureSection::Parse(std::string_view text) {
    bool afterPoint = false;
    bool seenExponent = false;
    int firstIntegerZero = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Once the exponent has been read, '0' and '#' are no longer placeholders and come out as
        // literal text.
        if ((c == '0' || c == '#') && !seenExponent) {
            tokens_.push_back({Kind::Digit, c});
            if (afterPoint) {
                ++maxDecimals_;
                if (c == '0')
                    minDecimals_ = maxDecimals_;
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = integerPlaces_;
                ++integerPlaces_;
            }
        } else if (c == '.' && !afterPoint && !seenExponent) {
            afterPoint = true;
            tokens_.push_back({Kind::Point});
        } else if (c == ',' && !afterPoint && !seenExponent) {
            // A comma anywhere before the point turns on grouping by threes; it leaves no token,
            // so its place in the picture does not matter.
            grouped_ = true;
        } else if ((c == 'E' || c == 'e') && !seenExponent && i + 1 < text.size() &&
                   (text[i + 1] == '+' || text[i + 1] == '-')) {
            Token token{Kind::Exponent};
            token.text = String(1, c);
            token.alwaysSign = text[i + 1] == '+';
            i += 2;
            while (i < text.size() && text[i] == '0')
                ++token.exponentDigits, ++i;
            // The inner loop stops on the first character that is not a zero, and the outer loop's
            // ++i would skip that character without this step back.
            --i;
            seenExponent = true;
            exponentToken_ = static_cast<int>(tokens_.size());
            tokens_.push_back(std::move(token));
        } else if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            // A quote that is not closed takes the rest of the picture.
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            tokens_.push_back(
                {Kind::Literal, '0', false, 0, String(text.substr(i + 1, end - i - 1))});
            i = end;
        } else {
            tokens_.push_back({Kind::Literal, '0', false, 0, String(1, c)});
        }
    }
    minIntegerDigits_ = firstIntegerZero < 0 ? 0 : integerPlaces_ - firstIntegerZero;
}

// Writes the section for a rounded number; `integerShift` moves the decimal point (the
// exponent taken out in scientific notation).
String PictureSection::WriteDigits(const DecimalNumber& number, int integerShift) const {
    const TFormatSettings& settings = RegionalSettings();
    DecimalNumber shifted = number;
    // Exponent counts the digits before the point, so 12345 has 5; a shift of 4 leaves 1 and puts
    // the point behind the first digit.
    shifted.Exponent -= integerShift;
    // Integer digits that carry value, and the decimals that are written.
    const int significantInteger = shifted.IsZero() ? 0 : std::max(shifted.Exponent, 0);
    // 0.5 has no significant integer digit: the picture "0.0" asks for one and gives "0.5", while
    // "#.0" asks for none and gives ".5".
    const int integerDigits = std::max(significantInteger, minIntegerDigits_);
    int decimals = maxDecimals_;
    // Drops trailing zeros that only a '#' stands for: 2.5 in "0.0##" goes from 3 decimals to 1,
    // in "0.00#" to 2.
    while (decimals > minDecimals_ && shifted.DigitAt(-decimals) == '0')
        --decimals;

    String out;
    int integerPlace = 0;
    int decimalPlace = 0;
    bool afterPoint = false;
    const auto writeIntegerDigit = [&](int power) {
        out += shifted.DigitAt(power);
        // 1234567 gets separators after the digits for powers 6 and 3; power 0 is left out so that
        // none lands before the point.
        if (grouped_ && power > 0 && power % 3 == 0)
            out += settings.ThousandSeparator;
    };
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
        const Token& token = tokens_[t];
        switch (token.kind) {
        case Kind::Digit:
            if (afterPoint) {
                if (decimalPlace < decimals)
                    out += shifted.DigitAt(-(decimalPlace + 1));
                ++decimalPlace;
            } else {
                const int power = integerPlaces_ - 1 - integerPlace;
                // The first placeholder also takes every digit the picture has no room for.
                if (integerPlace == 0)
                    for (int p = integerDigits - 1; p > power; --p)
                        writeIntegerDigit(p);
                // Places above the highest digit stay blank, separator included: 12 in "#,##0"
                // skips powers 3 and 2.
                if (power < integerDigits)
                    writeIntegerDigit(power);
                ++integerPlace;
            }
            break;
        case Kind::Point:
            afterPoint = true;
            // A picture such as ".00" has no placeholder to carry the integer digits, so they go
            // in front of the point: 12.5 gives "12.50".
            if (integerPlaces_ == 0 && integerDigits > 0)
                for (int p = integerDigits - 1; p >= 0; --p)
                    writeIntegerDigit(p);
            if (decimals > 0)
                out += settings.DecimalSeparator;
            break;
        case Kind::Exponent: {
            if (integerPlaces_ == 0 && !afterPoint && integerDigits > 0)
                for (int p = integerDigits - 1; p >= 0; --p)
                    writeIntegerDigit(p);
            out += token.text;
            const int exponent = integerShift;
            out += exponent < 0 ? "-" : (token.alwaysSign ? "+" : "");
            String digits = std::to_string(std::abs(exponent));
            // Pads to the zeros given in the picture, so 4 under "E+00" is written "04"; a longer
            // exponent is not cut.
            if (static_cast<int>(digits.size()) < token.exponentDigits)
                digits.insert(0, static_cast<std::size_t>(token.exponentDigits) - digits.size(),
                              '0');
            out += digits;
            break;
        }
        case Kind::Literal:
            out += token.text;
            break;
        }
    }
    // A picture without a point or exponent still shows the integer digits.
    if (integerPlaces_ == 0 && !afterPoint && exponentToken_ < 0 && integerDigits > 0) {
        String digits;
        for (int p = integerDigits - 1; p >= 0; --p)
            digits += shifted.DigitAt(p);
        out = digits + out;
    }
    return out;
}

String PictureSection::Write(const DecimalNumber& number) const {
    int shift = 0;
    // The shift leaves as many digits before the point as the picture has places: 12345 in
    // "0.00E+00" has Exponent 5, so the shift is 4 and the text "1.23E+04". Zero keeps a shift of
    // 0.
    if (Scientific() && !number.IsZero())
        shift = number.Exponent - std::max(integerPlaces_, 1);
    return WriteDigits(number, shift);
}

// Splits at semicolons outside quotes into one to three sections; a further semicolon stays in the
// third. Quote marks are kept, because Parse needs them to recognise literals.
std::vector<String> SplitSections(std::string_view picture) {
    std::vector<String> sections(1);
    char quote = '\0';
    for (const char c : picture) {
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 3) {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

} // namespace

String FormatFloat(std::string_view picture, double value) {
    if (String text = detail::NonFiniteText(value); !text.empty())
        return text;
    if (picture.empty())
        return FloatToStr(value);
    const std::vector<String> texts = SplitSections(picture);
    // An empty section counts as absent, so "0.00;;-" has a zero section but writes negatives with
    // the first one.
    const bool hasNegative = texts.size() > 1 && !texts[1].empty();
    const bool hasZero = texts.size() > 2 && !texts[2].empty();

    const bool negative = value < 0;
    const PictureSection section(negative && hasNegative ? texts[1] : texts[0]);
    // Values this large have no fixed form; the classic library writes them in general format.
    if (!section.Scientific() && std::fabs(value) >= 1e18)
        return FloatToStr(value);
    DecimalNumber number = section.Round(std::fabs(value));
    // Zero is tested after rounding: 0.004 under "0.00;;-" rounds to zero and gives "-".
    if (number.IsZero() && hasZero)
        return PictureSection(texts[2]).Write(DecimalNumber{});
    String text = section.Write(number);
    // The magnitude carries no sign, so a negative section must show its own, as "(0.00)" does.
    // With the first section a minus is added, except when rounding leaves zero: -0.001 in "0.00"
    // gives "0.00".
    if (negative && !hasNegative && !number.IsZero())
        text = "-" + text;
    return text;
}

} // namespace platform
