// The filter language of data sets: comparisons of fields and literals, AND, OR, NOT,
// parentheses, IS [NOT] NULL and the functions UPPER and LOWER.
//
//   NAME = 'abc' AND (QTY > 3 OR NOT [FLAG] <> -1)
//   UPPER(CODE) = 'A01*'       -- a trailing * matches any rest unless partial compare is off
#pragma once

#include "platform/data/FieldValue.h"

#include <functional>
#include <memory>

namespace platform {

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

class TFilterExpression {
public:
    struct Node;
    using FieldReader = std::function<FieldValue(const String& fieldName)>;

    // Raises EDatabaseError with the position of the first error.
    static TFilterExpression Parse(const String& text);

    // The reader raises for an unknown field.
    bool Evaluate(const FieldReader& readField, TFilterOptions options) const;

private:
    explicit TFilterExpression(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
    std::shared_ptr<const Node> root_;
};

} // namespace platform
