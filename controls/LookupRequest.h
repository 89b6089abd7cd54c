// The requests a control sends its form for one of the form's lookup actions. The message goes
// to the window of the control's owner (its form) with the control as the second parameter, and
// is sent, not posted: when the call returns the lookup is over and its value is in the control.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"

namespace kovi {

// The F2, F3, F4 and F11 actions on the control in LParam.
inline constexpr platform::Cardinal WM_F2ACTION = platform::WM_USER + 10;
inline constexpr platform::Cardinal WM_F3ACTION = platform::WM_USER + 11;
inline constexpr platform::Cardinal WM_F4ACTION = platform::WM_USER + 12;
inline constexpr platform::Cardinal WM_F11ACTION = platform::WM_USER + 13;

// The control as a message parameter, and back. A parameter is taken as a control only when it
// is one of the form's: a component the form owns (directly or through other components) or a
// control placed on it; null otherwise, so a stale or foreign value is never followed.
platform::LPARAM ControlParam(platform::TWinControl& control);
platform::TWinControl* ControlOfParam(platform::TWinControl& form, platform::LPARAM param);

// Sends WM_F2ACTION for the control to its owner's window. A control whose owner is not a
// window (made without one, or owned by a data module) has no form to ask: nothing is sent and
// the answer is false.
bool SendLookupRequest(platform::TWinControl& control);

// The lookup routine of a lookup button: the control takes the focus when it can, and only
// when it then has it the request is sent.
void RequestLookupFor(platform::TWinControl& control);

} // namespace kovi
