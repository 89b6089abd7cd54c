// Pictures of what a user sees: a form or control rendered to an image, also offscreen.
#pragma once

#include "platform/core/Types.h"

class QImage;

namespace platform {

class TWinControl;

QImage GrabControl(TWinControl& control);
// Writes a PNG; raises EInOutError when the file cannot be written.
void SaveScreenshot(TWinControl& control, const String& fileName);

} // namespace platform
