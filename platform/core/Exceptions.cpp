/*
 * Raises EAbort with its default text to unwind the current action.
 */
#include "platform/core/Exceptions.h"

namespace platform {

void Abort() {
    throw EAbort();
}

} // namespace platform
