// Reading the one-dimensional variant arrays the host hands back: rows of a program entry,
// chosen lookup rows, query results. Positions count from the array's low bound, so a row the
// host numbered from 1 reads like one numbered from 0; a position past the end reads as empty.
#pragma once

#include "platform/core/Variant.h"

namespace kovi {

// Whether the value is an array of elements; a byte array is binary data, never a row.
inline bool IsElementArray(const platform::Variant& value) {
    return value.IsArray() && !value.IsByteArray();
}

// True for an array of elements with at least one element.
inline bool HasElements(const platform::Variant& value) {
    return IsElementArray(value) && platform::VarArrayDimCount(value) >= 1 &&
           platform::VarArrayHighBound(value, 1) >= platform::VarArrayLowBound(value, 1);
}

// The elements of the first dimension; 0 for anything but an array of elements.
inline int ItemCount(const platform::Variant& value) {
    return IsElementArray(value)
               ? platform::VarArrayHighBound(value, 1) - platform::VarArrayLowBound(value, 1) + 1
               : 0;
}

// The element at Position as text; "" past the end, for null and for a nested array.
inline platform::String ItemText(const platform::Variant& row, int position) {
    if (position < 0 || position >= ItemCount(row) || platform::VarArrayDimCount(row) != 1)
        return {};
    const platform::Variant& item = row[platform::VarArrayLowBound(row, 1) + position];
    return item.IsArray() ? platform::String() : platform::VarToStr(item);
}

} // namespace kovi
