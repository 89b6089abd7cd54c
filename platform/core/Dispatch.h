// The automation interface: anything that answers calls by name. A Variant holds one by shared
// reference; the automation layer builds its objects, factories and late-bound calls on it.
#pragma once

#include "platform/core/Types.h"

#include <vector>

namespace platform {

class Variant;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

class IDispatch {
public:
    virtual ~IDispatch() = default;
    // Positional arguments; a callee writes by-reference arguments back into `args`.
    virtual Variant Invoke(const String& name, InvokeKind kind, std::vector<Variant>& args) = 0;
};

} // namespace platform
