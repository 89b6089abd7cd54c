/*
 * Converts sets to and from comma-separated text, using the caller's functions to map members to
 * names and back, or plain numbers when none are given.
 */
#include "platform/core/Set64.h"

#include "platform/core/StringUtils.h"

namespace platform {

String TSet64::ToString(const NameOf& nameOf, bool brackets) const {
    String text = brackets ? "[" : "";
    bool first = true;
    for (int member = 0; member < Capacity; ++member) {
        if (!Contains(member))
            continue;
        if (!first)
            text += ',';
        first = false;
        text += nameOf ? nameOf(member) : std::to_string(member);
    }
    if (brackets)
        text += ']';
    return text;
}

TSet64 TSet64::FromString(std::string_view text, const ValueOf& valueOf) {
    // The views below point into this string, so it must outlive the loop.
    const String trimmed = Trim(text);
    std::string_view rest = trimmed;
    if (!rest.empty() && rest.front() == '[') {
        // Also rejects a lone "[", whose last character is the bracket itself, so at least two
        // characters remain to be cut off.
        if (rest.back() != ']')
            throw EConvertError("Invalid set text: " + String(text));
        rest = rest.substr(1, rest.size() - 2);
    }
    TSet64 set;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const String entry = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (entry.empty())
            continue;
        std::optional<int> member;
        if (valueOf) {
            member = valueOf(entry);
        } else {
            int number = 0;
            if (TryStrToInt(entry, number))
                member = number;
        }
        // Checking the range here makes bad text raise EConvertError; Include would raise
        // EListError instead. Repeated names are harmless, since they set the same bit.
        if (!member || *member < 0 || *member >= Capacity)
            throw EConvertError("Invalid property element: " + String(entry));
        set.Include(*member);
    }
    return set;
}

} // namespace platform
