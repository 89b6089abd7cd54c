/*
 * Paints an upward and a downward triangle from rows of text into one bitmap and adds it to an
 * image list with a mask.
 */
#include "controls/SortPictures.h"

#include "controls/PixelPicture.h"
#include "platform/ui/Bitmap.h"

#include <string_view>

namespace kovi {

namespace {

// The dots must have the colour that AddMasked is given below, or the background would not become
// transparent.
constexpr TPictureColor SortColors[] = {{'.', platform::clFuchsia}, {'k', platform::clGray}};

// A triangle pointing up: the smallest value comes first.
constexpr std::string_view AscendingRows[] = {
    "........", "...kk...", "..kkkk..", ".kkkkkk.", "kkkkkkkk", "........", "........", "........",
};

// A triangle pointing down.
constexpr std::string_view DescendingRows[] = {
    "........", "kkkkkkkk", ".kkkkkk.", "..kkkk..", "...kk...", "........", "........", "........",
};

} // namespace

void AddSortPictures(platform::TImageList& images) {
    const TPixelPicture ascending(AscendingRows, SortColors);
    const TPixelPicture descending(DescendingRows, SortColors);
    // Ascending comes first to match AscendingSortImage.
    const TPixelPicture* const pictures[] = {&ascending, &descending};
    platform::TBitmap bitmap;
    PaintPictures(bitmap, pictures);
    images.AddMasked(bitmap, platform::clFuchsia);
}

} // namespace kovi
