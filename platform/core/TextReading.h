// The two forms every Try... reader of text is offered in: with a default, and raising
// EConvertError.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <string_view>

namespace platform::detail {

template <typename T>
T ReadOrDefault(bool (*tryRead)(std::string_view, T&), std::string_view text, T defaultValue) {
    T value{};
    return tryRead(text, value) ? value : defaultValue;
}

// Raises "'text' is not a valid <what>".
template <typename T>
T ReadOrRaise(bool (*tryRead)(std::string_view, T&), std::string_view text, const char* what) {
    T value{};
    if (!tryRead(text, value))
        throw EConvertError(QuotedStr(text) + " is not a valid " + what);
    return value;
}

} // namespace platform::detail
