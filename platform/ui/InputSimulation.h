// User input made by program, delivered through the same path as real input (the control's
// widget), for tests and for scripted runs.
#pragma once

#include "platform/core/Types.h"
#include "platform/ui/Keys.h"

namespace platform {

class TControl;
class TWinControl;

// Presses and releases a key on the control's window; Text is what the key types (empty for
// keys that type nothing).
void SimulateKey(TWinControl& control, Word key, TShiftState shift = {}, const String& text = {});
// Types the text character by character.
void SimulateTyping(TWinControl& control, const String& text);
// A left click at a client point of the control (a graphic control: on its parent's window).
void SimulateClick(TControl& control, int x, int y);

} // namespace platform
