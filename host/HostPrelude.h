// The platform's names that the host writes unqualified, brought into kovi::host here and nowhere
// else: its headers include this instead of declaring names of their own with `using`.
#pragma once

#include "platform/core/Types.h"

namespace platform {
class Exception;
class Variant;
} // namespace platform

namespace kovi::host {

using platform::String;

using platform::Exception;
using platform::Variant;

} // namespace kovi::host
