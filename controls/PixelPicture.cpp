/*
 * Turns pictures written as characters into bitmaps. The TPixelPicture constructor checks the rows
 * and stores one palette index a pixel, PaintPictures turns the indexes into colour bytes in a
 * strip and assigns it to the target, and TPictureResources offers the same painting under
 * resource names. Wrong rows or palettes are refused with exceptions before a target bitmap is
 * changed.
 */
#include "controls/PixelPicture.h"

#include "platform/ui/Colors.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kovi {

using platform::Byte;
using platform::EInvalidGraphic;

TPixelPicture::TPixelPicture(std::span<const std::string_view> rows,
                             std::span<const TPictureColor> palette)
    : palette_(palette.begin(), palette.end()) {
    if (rows.empty() || rows.front().empty())
        throw EInvalidGraphic("A picture needs at least one pixel");
    // PaintPictures has a table of 16 colours for the indexes, so a larger palette would run past
    // it.
    if (palette_.empty() || palette_.size() > 16)
        throw EInvalidGraphic("A picture has 1 to 16 colours");
    // The palette index of each character, the first colour of a character winning.
    constexpr Byte NoColor = 0xFF;
    std::array<Byte, 256> indexOf;
    indexOf.fill(NoColor);
    // Going backwards lets the lower index overwrite the higher: if 'k' stood at 1 and 4, indexOf
    // would end with 1. The unsigned cast keeps characters above 127 from becoming negative
    // subscripts.
    for (std::size_t i = palette_.size(); i-- > 0;)
        indexOf[static_cast<unsigned char>(palette_[i].Key)] = static_cast<Byte>(i);
    width_ = static_cast<int>(rows.front().size());
    height_ = static_cast<int>(rows.size());
    indexes_.reserve(static_cast<std::size_t>(width_) * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (static_cast<int>(rows[y].size()) != width_)
            throw EInvalidGraphic("Picture row " + std::to_string(y) + " has another width");
        for (const char key : rows[y]) {
            const Byte index = indexOf[static_cast<unsigned char>(key)];
            if (index == NoColor)
                throw EInvalidGraphic(platform::String("Picture character '") + key +
                                      "' has no colour");
            indexes_.push_back(index);
        }
    }
}

std::span<const Byte> TPixelPicture::Row(int y) const {
    if (y < 0 || y >= height_)
        throw std::out_of_range("Picture row " + std::to_string(y) + " is outside the picture");
    // The rows lie end to end: in a picture 16 wide, row 2 starts at index 32. The span points
    // into the picture and is valid only while the picture lives.
    return std::span(indexes_).subspan(static_cast<std::size_t>(y * width_),
                                       static_cast<std::size_t>(width_));
}

int TPixelPicture::IndexAt(int x, int y) const {
    // Row raises the exception for a bad y, so only x is left to check.
    const std::span<const Byte> row = Row(y);
    if (x < 0 || x >= width_)
        throw std::out_of_range("Picture column " + std::to_string(x) + " is outside the picture");
    return row[static_cast<std::size_t>(x)];
}

void PaintPictures(platform::TBitmap& bitmap, std::span<const TPixelPicture* const> pictures) {
    // No pictures give an empty bitmap; front() below needs at least one.
    if (pictures.empty()) {
        bitmap.SetSize(0, 0);
        return;
    }
    const int height = pictures.front()->Height();
    int width = 0;
    for (const TPixelPicture* picture : pictures) {
        if (picture->Height() != height)
            throw EInvalidGraphic("Pictures side by side have one height");
        width += picture->Width();
    }
    // Painted apart and handed over whole, so that who watches the bitmap hears of it once,
    // with every picture in place.
    platform::TBitmap strip(width, height, platform::TPixelFormat::pf24bit);
    constexpr int PixelBytes = 3;
    int left = 0;
    for (const TPixelPicture* picture : pictures) {
        // Each colour as a 24-bit row holds it: blue, green, red.
        std::array<std::array<Byte, PixelBytes>, 16> bytesOf{};
        const auto& palette = picture->Palette();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const platform::TColor rgb = platform::ColorToRGB(palette[i].Color);
            bytesOf[i] = {platform::GetBValue(rgb), platform::GetGValue(rgb),
                          platform::GetRValue(rgb)};
        }
        for (int y = 0; y < height; ++y) {
            // A picture starts after the ones to its left: with left at 16, its rows begin at byte
            // 48.
            Byte* pixel = strip.ScanLine(y) + left * PixelBytes;
            for (const Byte index : picture->Row(y))
                pixel = std::copy(bytesOf[index].begin(), bytesOf[index].end(), pixel);
        }
        left += picture->Width();
    }
    strip.SetTransparentMode(platform::TTransparentMode::tmAuto);
    strip.SetTransparent(true);
    bitmap.Assign(strip);
}

TPictureResources::TPictureResources(std::span<const TNamedPicture> pictures)
    : pictures_(pictures) {
    for (const TNamedPicture& named : pictures_) {
        // The lambda keeps its own copy of the entry, but the name, rows and colours in it still
        // point to the caller's data, which is read at load time.
        platform::RegisterBitmapResource(named.Name, [named](platform::TBitmap& bitmap) {
            const TPixelPicture picture(named.Rows, named.Colors);
            const TPixelPicture* const strip[] = {&picture};
            PaintPictures(bitmap, strip);
        });
    }
}

TPictureResources::~TPictureResources() {
    for (const TNamedPicture& named : pictures_)
        platform::UnregisterBitmapResource(named.Name);
}

} // namespace kovi
