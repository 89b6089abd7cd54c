// The text clipboard and the system beep.
#pragma once

#include "platform/core/Types.h"

namespace platform {

// The clipboard's text; a process without a display keeps it to itself.
class TClipboard {
public:
    String AsText() const;
    void SetAsText(const String& text);
    bool HasText() const;
    void Clear();
};

TClipboard& Clipboard();

// Counts the beeps (there is no sound on a machine without a display); the count is for tests.
void MessageBeep(Cardinal type = 0);
std::size_t MessageBeepCount();

} // namespace platform
