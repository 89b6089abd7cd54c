// The value a record keeps for one field, and the few operations the data layer needs on it.
#pragma once

#include "platform/core/Types.h"

#include <memory>
#include <variant>
#include <vector>

namespace platform {

class TRecordTable;

// The rows of a nested data-set field: one table per master record, shared by reference so that
// copying a master row (for its original values) does not copy its details. A decoded record
// whose column had no rows holds a null table until a detail adds the first one.
using TNestedTable = std::shared_ptr<TRecordTable>;

// Null, or a Boolean, an integer, a floating value (also currency, BCD and dates), a text (also
// memo, blob and bytes, as raw bytes) or a nested table.
using FieldValue = std::variant<std::monostate, bool, Int64, double, String, TNestedTable>;

// One record's values, one per data column of its table.
using TRow = std::vector<FieldValue>;

inline bool IsNullValue(const FieldValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Orders two values for indexes, Locate and filters: null before everything, numbers by value,
// texts by bytes (or without letter case). Values of different kinds compare by their text.
int CompareValues(const FieldValue& a, const FieldValue& b, bool caseInsensitive = false);

// The value as a text in the form a filter or Locate compares ("" for null).
String ValueToText(const FieldValue& v);

} // namespace platform
