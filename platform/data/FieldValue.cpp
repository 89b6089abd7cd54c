/*
 * Turns field values into text and puts them in order. CompareValues tests for null, then for two
 * integers, then for two numbers, and falls back on ValueToText last, so the order of these tests
 * decides how mixed kinds compare.
 */
#include "platform/data/FieldValue.h"

#include "platform/core/StringUtils.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

bool IsNumber(const FieldValue& v) {
    return std::holds_alternative<bool>(v) || std::holds_alternative<Int64>(v) ||
           std::holds_alternative<double>(v);
}

double NumberOf(const FieldValue& v) {
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1.0 : 0.0;
    }
    if (const auto* i = std::get_if<Int64>(&v)) {
        return static_cast<double>(*i);
    }
    return std::get<double>(v);
}

template <class T> int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

String ValueToText(const FieldValue& v) {
    if (const auto* s = std::get_if<String>(&v)) {
        return *s;
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? "True" : "False";
    }
    if (const auto* i = std::get_if<Int64>(&v)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        char buffer[32];
        // Gives the shortest text that reads back as the same double, with a point in any locale.
        // No zero is appended, so result.ptr marks the end.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return String(buffer, result.ptr);
    }
    return {};
}

int CompareValues(const FieldValue& a, const FieldValue& b, bool caseInsensitive) {
    const bool aNull = IsNullValue(a);
    const bool bNull = IsNullValue(b);
    if (aNull || bNull) {
        // The negated flags put null first, and two nulls are equal.
        return Sign(!aNull, !bNull);
    }
    // Integers are not compared as doubles, which would make 9007199254740993 equal to
    // 9007199254740992.
    if (const auto* ia = std::get_if<Int64>(&a)) {
        if (const auto* ib = std::get_if<Int64>(&b)) {
            return Sign(*ia, *ib);
        }
    }
    if (IsNumber(a) && IsNumber(b)) {
        return Sign(NumberOf(a), NumberOf(b));
    }
    String ta = ValueToText(a);
    String tb = ValueToText(b);
    if (caseInsensitive) {
        ta = UpperCase(std::move(ta));
        tb = UpperCase(std::move(tb));
    }
    const int c = ta.compare(tb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace platform
