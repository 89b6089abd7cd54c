/*
 * Hands out one process-wide settings object, built with its defaults on first call.
 */
#include "platform/core/RegionalSettings.h"

namespace platform {

TFormatSettings& RegionalSettings() {
    static TFormatSettings settings;
    return settings;
}

} // namespace platform
