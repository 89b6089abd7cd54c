#include "platform/ui/Colors.h"

#include <QColor>
#include <array>

namespace platform {
namespace {

// The classic three-dimensional look: grey faces, white highlights, navy selection.
constexpr std::array<TColor, SystemColorCount> DefaultSystemColors = {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // background
    RGB(10, 36, 106),   // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application work space
    RGB(10, 36, 106),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3-D dark shadow
    RGB(212, 208, 200), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(181, 181, 181), // (unused index 25)
    RGB(0, 0, 128),     // hot-tracked item
    RGB(166, 202, 240), // gradient of the active caption
    RGB(192, 192, 192), // gradient of the inactive caption
    RGB(10, 36, 106),   // menu highlight
    RGB(212, 208, 200), // menu bar
};

std::array<TColor, SystemColorCount>& Palette() {
    static std::array<TColor, SystemColorCount> palette = DefaultSystemColors;
    return palette;
}

int PaletteIndex(TSystemColorIndex index) {
    const int i = static_cast<int>(index);
    return (i >= 0 && i < SystemColorCount) ? i : static_cast<int>(TSystemColorIndex::BtnFace);
}

} // namespace

TColor GetSysColor(TSystemColorIndex index) {
    return Palette()[PaletteIndex(index)];
}

void SetSysColor(TSystemColorIndex index, TColor rgb) {
    Palette()[PaletteIndex(index)] = TColor(rgb & 0xFFFFFF);
}

void ResetSysColors() {
    Palette() = DefaultSystemColors;
}

TColor ColorToRGB(TColor color) {
    if (IsSystemColor(color))
        return GetSysColor(static_cast<TSystemColorIndex>(color & 0xFF));
    if (color == clNone || color == clDefault)
        return clBlack;
    return TColor(color & 0xFFFFFF);
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    return RGB(static_cast<Byte>(color.red()), static_cast<Byte>(color.green()),
               static_cast<Byte>(color.blue()));
}

} // namespace platform
