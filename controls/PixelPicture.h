// Small pictures written as rows of characters, one character a pixel, each character standing
// for a colour of the picture's palette. The module's glyphs and check-box bitmaps are kept this
// way, so that each picture can be read (and changed) in the source as what it shows.
#pragma once

#include "platform/core/Types.h"
#include "platform/ui/Bitmap.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kovi {

struct TPictureColor {
    char Key;
    platform::TColor Color;
};

class TPixelPicture {
public:
    // Every row must be as wide as the first; at most 16 colours (the pictures are 16-colour
    // bitmaps). Raises EInvalidGraphic otherwise, or for a character without a colour.
    TPixelPicture(std::span<const std::string_view> rows, std::span<const TPictureColor> palette);

    int Width() const { return width_; }
    int Height() const { return static_cast<int>(rows_.size()); }
    // The palette index of a pixel.
    int IndexAt(int x, int y) const;
    platform::TColor ColorAt(int x, int y) const { return palette_[IndexAt(x, y)].Color; }
    const std::vector<TPictureColor>& Palette() const { return palette_; }

    // The picture as the contents of a 16-colour bitmap file.
    std::vector<platform::Byte> EncodeBitmapFile() const;

private:
    std::vector<std::string_view> rows_;
    std::vector<TPictureColor> palette_;
    int width_ = 0;
};

// Fills Bitmap with the pictures side by side, all of one height; the bottom-left pixel's colour
// is transparent, as glyphs of buttons have it.
void PaintPictures(platform::TBitmap& bitmap, std::span<const TPixelPicture* const> pictures);

} // namespace kovi
