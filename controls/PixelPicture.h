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
    int Height() const { return height_; }
    // The palette index of a pixel; raises std::out_of_range outside the picture.
    int IndexAt(int x, int y) const;
    platform::TColor ColorAt(int x, int y) const { return palette_[IndexAt(x, y)].Color; }
    const std::vector<TPictureColor>& Palette() const { return palette_; }
    // The palette indexes of row y, left to right; raises std::out_of_range outside the picture.
    std::span<const platform::Byte> Row(int y) const;

private:
    std::vector<TPictureColor> palette_;
    std::vector<platform::Byte> indexes_; // row by row, top row first
    int width_ = 0;
    int height_ = 0;
};

// Fills Bitmap with the pictures side by side, all of one height, as a 24-bit bitmap; the
// bottom-left pixel's colour is transparent, as glyphs of buttons have it.
void PaintPictures(platform::TBitmap& bitmap, std::span<const TPixelPicture* const> pictures);

// A picture kept in the source under the name of its bitmap resource.
struct TNamedPicture {
    const char* Name;
    std::span<const std::string_view> Rows;
    std::span<const TPictureColor> Colors;
};

// Registers pictures as the process's bitmap resources of their names for as long as it lives,
// each painted as PaintPictures paints it when it is first loaded. The pictures must outlive it.
class TPictureResources {
public:
    explicit TPictureResources(std::span<const TNamedPicture> pictures);
    ~TPictureResources();
    TPictureResources(const TPictureResources&) = delete;
    TPictureResources& operator=(const TPictureResources&) = delete;

private:
    std::span<const TNamedPicture> pictures_;
};

} // namespace kovi
