// The numbered glyph collection of the module's buttons: lookup, phrase, date, find, person and
// list pictures, 16 pixels high, drawn as small pixel pictures of our own.
#pragma once

#include "platform/ui/Bitmap.h"

namespace kovi {

// The highest glyph number the collection can deliver.
int GetMaxBmpID();
// Fills Bitmap with glyph Number (one or more square pictures side by side, the bottom-left
// pixel's colour transparent); false, with the bitmap left as it was, for a number without a
// picture.
bool LoadBmp(platform::TBitmap& bitmap, int number);

// Glyph numbers the framework passes.
namespace GlyphNumber {
inline constexpr int Clear = 4, Lookup = 8, Date = 9, Phrase = 11, Find = 28, FindNext = 29,
                     FindPrevious = 30, Close = 31, Person = 39, DeleteSelected = 47;
} // namespace GlyphNumber

} // namespace kovi
