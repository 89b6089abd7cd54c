// The check-box pictures of the string grid: the bitmap resources "CHECK" and "UNCHECK",
// 19 x 14 pixels, registered with the process's bitmap resources on first use.
#pragma once

namespace platform {
class TBitmap;
}

namespace kovi {

// Registers the pictures when they are not there yet, then loads them.
void LoadCheckPictures(platform::TBitmap& check, platform::TBitmap& uncheck);

} // namespace kovi
