// The arithmetic of the host's calculator: + - * / with the usual precedence, parentheses and
// unary minus over decimal numbers.
#pragma once

#include "host/HostPrelude.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kovi::host {

KOVI_DECLARE_EXCEPTION(ECalculatorError, Exception);

// Raises ECalculatorError for a malformed expression or a division by zero.
double Evaluate(std::string_view expression);
// The value as the calculator shows it: up to ten decimals, without trailing zeros.
platform::String FormatCalculatorValue(double value);

} // namespace kovi::host
