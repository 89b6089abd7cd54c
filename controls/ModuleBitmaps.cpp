/*
 * Draws the three check-box states as character rows and puts them into the process's bitmap
 * resources under their names. The work is done by the constructor and destructor of one static
 * object, so no function has to be called; a bitmap is painted only when its resource is loaded.
 */
#include "controls/ModuleBitmaps.h"

#include "controls/PixelPicture.h"
#include "platform/ui/Bitmap.h"

#include <span>
#include <string_view>

namespace kovi {

namespace {

// All three boxes share this palette. The dot in the bottom-left corner makes fuchsia the
// transparent colour, so the margin around the box lets the background through.
constexpr TPictureColor BoxColors[] = {
    {'.', platform::clFuchsia}, {'k', platform::clBlack}, {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clWhite},
};

// A sunken 13 x 13 box.
constexpr std::string_view UncheckedBoxRows[] = {
    "...ddddddddddddw...", "...dkkkkkkkkkkgw...", "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...",
    "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...",
    "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...", "...dkwwwwwwwwwgw...", "...dgggggggggggw...",
    "...wwwwwwwwwwwww...", "...................",
};

// The box with a tick.
constexpr std::string_view CheckedBoxRows[] = {
    "...ddddddddddddw...", "...dkkkkkkkkkkgw...", "...dkwwwwwwwwwgw...", "...dkwwwwwwwkwgw...",
    "...dkwwwwwwkkwgw...", "...dkwkwwwkkkwgw...", "...dkwkkwkkkwwgw...", "...dkwkkkkkwwwgw...",
    "...dkwwkkkwwwwgw...", "...dkwwwkwwwwwgw...", "...dkwwwwwwwwwgw...", "...dgggggggggggw...",
    "...wwwwwwwwwwwww...", "...................",
};

// The box with a grey tick on light grey.
constexpr std::string_view GrayedBoxRows[] = {
    "...ddddddddddddw...", "...dkkkkkkkkkkgw...", "...dkggggggggggw...", "...dkgggggggdggw...",
    "...dkggggggddggw...", "...dkgdgggdddggw...", "...dkgddgdddgggw...", "...dkgdddddggggw...",
    "...dkggdddgggggw...", "...dkgggdggggggw...", "...dkggggggggggw...", "...dgggggggggggw...",
    "...wwwwwwwwwwwww...", "...................",
};

// TPictureResources keeps only a view of this table and reads the names again when it unregisters
// them, so the table must stay static.
constexpr TNamedPicture ModuleBitmaps[] = {
    {CheckedBitmapName, CheckedBoxRows, BoxColors},
    {UncheckedBitmapName, UncheckedBoxRows, BoxColors},
    {GrayedBitmapName, GrayedBoxRows, BoxColors},
};

// Registered for as long as the module is loaded.
const TPictureResources moduleBitmaps(ModuleBitmaps);

} // namespace

} // namespace kovi
