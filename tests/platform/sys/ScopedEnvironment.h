// An environment variable set (or removed) for the lifetime of the object.
#pragma once

#include "platform/core/Types.h"

#include <cstdlib>
#include <optional>

namespace platform::testing {

class ScopedEnvironmentVariable {
public:
    // None removes the variable.
    ScopedEnvironmentVariable(const char* name, const std::optional<String>& value) : name_(name) {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironmentVariable() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<String> previous_;
};

} // namespace platform::testing
