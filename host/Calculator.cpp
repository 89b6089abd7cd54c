/*
 * Evaluates arithmetic text by recursive descent and formats the result for display. Sum calls
 * Product and Product calls Factor, which returns to Sum for parentheses, so the nesting of calls
 * gives the precedence. All of them advance one shared position, and errors leave as
 * ECalculatorError.
 */
#include "host/Calculator.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kovi::host {

namespace {

class TExpressionParser {
public:
    explicit TExpressionParser(std::string_view text) : text_(text) {}

    double Parse() {
        const double value = Sum();
        SkipBlanks();
        // Sum stops at the first character it cannot use, so a rest means bad input: "2 3" fails
        // at the 3.
        if (position_ != text_.size())
            Fail("unexpected \"" + platform::String(text_.substr(position_, 1)) + "\"");
        return value;
    }

private:
    // Works from left to right: 2+3*4-1 takes 2, adds the product 12 and subtracts 1, giving 13.
    double Sum() {
        double value = Product();
        for (;;) {
            if (Take('+'))
                value += Product();
            else if (Take('-'))
                value -= Product();
            else
                return value;
        }
    }

    double Product() {
        double value = Factor();
        for (;;) {
            if (Take('*')) {
                value *= Factor();
            } else if (Take('/')) {
                const double divisor = Factor();
                // Tested here because floating-point division would not fail: 1/0 would become
                // infinity, and 5/(1/0) would then pass as 0.
                if (divisor == 0)
                    throw ECalculatorError("Division by zero");
                value /= divisor;
            } else {
                return value;
            }
        }
    }

    double Factor() {
        // Signs may repeat and bind tighter than the operators: 2--3 gives 5.
        if (Take('-'))
            return -Factor();
        if (Take('+'))
            return Factor();
        if (Take('(')) {
            const double value = Sum();
            if (!Take(')'))
                Fail("missing \")\"");
            return value;
        }
        SkipBlanks();
        double value = 0;
        const char* const begin = text_.data() + position_;
        // from_chars skips no blanks, hence the call before it, and reads a decimal point whatever
        // the locale. A number too large for a double is refused as well.
        const auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), value);
        if (ec != std::errc() || end == begin)
            Fail(position_ < text_.size() ? "a number expected at \"" +
                                                platform::String(text_.substr(position_, 1)) + "\""
                                          : "the expression ends too early");
        position_ += static_cast<std::size_t>(end - begin);
        return value;
    }

    bool Take(char c) {
        SkipBlanks();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    void SkipBlanks() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t'))
            ++position_;
    }

    [[noreturn]] void Fail(const platform::String& reason) const {
        throw ECalculatorError("Invalid expression: " + reason);
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace

double Evaluate(std::string_view expression) {
    const double value = TExpressionParser(expression).Parse();
    // Overflow in the arithmetic raises nothing by itself: 1e308*10 arrives here as infinity.
    if (!std::isfinite(value))
        throw ECalculatorError("The result is out of range");
    return value;
}

platform::String FormatCalculatorValue(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10f", value);
    platform::String text = buffer;
    // 2.5 is printed as 2.5000000000 and trimmed to 2.5; 100 stops at the point and keeps its own
    // zeros, then loses the point.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A tiny negative value such as -0.00000000001 rounds to -0.0000000000 and would otherwise
    // show as -0.
    return text == "-0" ? "0" : text;
}

} // namespace kovi::host
