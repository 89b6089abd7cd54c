#include "controls/PixelPicture.h"

#include "platform/ui/Colors.h"

#include <algorithm>

namespace kovi {

using platform::Byte;
using platform::EInvalidGraphic;
using platform::TColor;

namespace {

void PutLittleEndian(std::vector<Byte>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<Byte>((value >> (8 * i)) & 0xFF));
}

} // namespace

TPixelPicture::TPixelPicture(std::span<const std::string_view> rows,
                             std::span<const TPictureColor> palette)
    : rows_(rows.begin(), rows.end()), palette_(palette.begin(), palette.end()) {
    if (rows_.empty() || rows_.front().empty())
        throw EInvalidGraphic("A picture needs at least one pixel");
    if (palette_.empty() || palette_.size() > 16)
        throw EInvalidGraphic("A picture has 1 to 16 colours");
    width_ = static_cast<int>(rows_.front().size());
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        if (static_cast<int>(rows_[y].size()) != width_)
            throw EInvalidGraphic("Picture row " + std::to_string(y) + " has another width");
        for (int x = 0; x < width_; ++x)
            IndexAt(x, static_cast<int>(y));
    }
}

int TPixelPicture::IndexAt(int x, int y) const {
    const char key = rows_.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
    const auto found = std::find_if(palette_.begin(), palette_.end(),
                                    [key](const TPictureColor& c) { return c.Key == key; });
    if (found == palette_.end())
        throw EInvalidGraphic(platform::String("Picture character '") + key + "' has no colour");
    return static_cast<int>(found - palette_.begin());
}

std::vector<Byte> TPixelPicture::EncodeBitmapFile() const {
    // Rows of two pixels a byte, bottom row first, each padded to four bytes.
    const int rowBytes = ((width_ + 1) / 2 + 3) / 4 * 4;
    const std::uint32_t paletteBytes = 16 * 4;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * Height());
    std::vector<Byte> bytes;
    bytes.reserve(offset + imageBytes);
    bytes.push_back('B');
    bytes.push_back('M');
    PutLittleEndian(bytes, offset + imageBytes, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, offset, 4);
    PutLittleEndian(bytes, 40, 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(width_), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(Height()), 4);
    PutLittleEndian(bytes, 1, 2); // planes
    PutLittleEndian(bytes, 4, 2); // bits a pixel
    PutLittleEndian(bytes, 0, 4); // no compression
    PutLittleEndian(bytes, imageBytes, 4);
    PutLittleEndian(bytes, 3780, 4); // 96 dots an inch
    PutLittleEndian(bytes, 3780, 4);
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 0, 4);
    for (std::size_t i = 0; i < 16; ++i) {
        const TColor color =
            i < palette_.size() ? platform::ColorToRGB(palette_[i].Color) : platform::clBlack;
        bytes.push_back(platform::GetBValue(color));
        bytes.push_back(platform::GetGValue(color));
        bytes.push_back(platform::GetRValue(color));
        bytes.push_back(0);
    }
    for (int y = Height() - 1; y >= 0; --y) {
        std::vector<Byte> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < width_; ++x) {
            const Byte index = static_cast<Byte>(IndexAt(x, y));
            row[static_cast<std::size_t>(x / 2)] |= x % 2 == 0 ? Byte(index << 4) : index;
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

void PaintPictures(platform::TBitmap& bitmap, std::span<const TPixelPicture* const> pictures) {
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
    bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    int left = 0;
    for (const TPixelPicture* picture : pictures) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < picture->Width(); ++x)
                bitmap.SetPixel(left + x, y, picture->ColorAt(x, y));
        left += picture->Width();
    }
    bitmap.SetTransparentMode(platform::TTransparentMode::tmAuto);
    bitmap.SetTransparent(true);
}

} // namespace kovi
