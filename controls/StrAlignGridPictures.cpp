/*
 * Supplies the ticked and unticked box as bitmaps, built from XPM text held in the program. Each
 * load asks for the named resource first and registers the built-in text when that name is
 * missing, so a resource already present under the name takes precedence.
 */
#include "controls/StrAlignGridPictures.h"

#include "platform/ui/Bitmap.h"

#include <span>
#include <string_view>

namespace kovi {

namespace {

// A box with a dark frame on a white ground, with and without its tick; the blank around it
// is the transparent colour (the bottom-left pixel).
constexpr std::string_view CheckPicture = R"(/* XPM */
static const char* check[] = {
"19 14 4 1",
"  c #FF00FF",
"# c #808080",
"w c #FFFFFF",
"k c #000000",
"   #############   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwkww#   ",
"   #wwwwwwwkkww#   ",
"   #wwkwwwkkkww#   ",
"   #wwkkwkkkwww#   ",
"   #wwkkkkkwwww#   ",
"   #wwwkkkwwwww#   ",
"   #wwwwkwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #############   ",
"                   "};
)";

// Three colours instead of four, as without a tick no pixel uses black; the count in the header
// line must match the colour lines below it.
constexpr std::string_view UncheckPicture = R"(/* XPM */
static const char* uncheck[] = {
"19 14 3 1",
"  c #FF00FF",
"# c #808080",
"w c #FFFFFF",
"   #############   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #wwwwwwwwwww#   ",
"   #############   ",
"                   "};
)";

void LoadPicture(platform::TBitmap& bitmap, const char* name, std::string_view picture) {
    try {
        bitmap.LoadFromResourceName(name);
    } catch (const platform::EResNotFound&) {
        // The bytes are those of a string literal, which lives as long as the program. A failure
        // of the second load is passed on to the caller.
        platform::RegisterBitmapResource(
            name,
            std::span(reinterpret_cast<const platform::Byte*>(picture.data()), picture.size()));
        bitmap.LoadFromResourceName(name);
    }
    bitmap.SetTransparent(true);
}

} // namespace

void LoadCheckPictures(platform::TBitmap& check, platform::TBitmap& uncheck) {
    LoadPicture(check, "CHECK", CheckPicture);
    LoadPicture(uncheck, "UNCHECK", UncheckPicture);
}

} // namespace kovi
