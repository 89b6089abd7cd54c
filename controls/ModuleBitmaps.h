// The bitmap resources the module carries: the boxes of the bitmap check boxes and of the data
// grid's check-box cells, "CHECKED", "UNCHECKED" and "GRAYED" (19 x 14 pixels, 16 colours, the
// bottom-left pixel's colour transparent). They are in the process's resource table while the
// module is loaded.
#pragma once

namespace kovi {

inline constexpr const char* CheckedBitmapName = "CHECKED";
inline constexpr const char* UncheckedBitmapName = "UNCHECKED";
inline constexpr const char* GrayedBitmapName = "GRAYED";

} // namespace kovi
