// The system colour palette that resolves the system colours (0x80000000 | index) of the core's
// TColor, and the conversion of colours to Qt.
#pragma once

#include "platform/core/Identifiers.h"
#include "platform/core/Types.h"

class QColor;

namespace platform {

// Indexes of the system colours, as the classic system numbers them.
enum class TSystemColorIndex : int {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkSpace = 12,
    Highlight = 13,
    HighlightText = 14,
    BtnFace = 15,
    BtnShadow = 16,
    GrayText = 17,
    BtnText = 18,
    InactiveCaptionText = 19,
    BtnHighlight = 20,
    DkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBk = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHighlight = 29,
    MenuBar = 30,
};
constexpr int SystemColorCount = 31;

constexpr Byte GetRValue(TColor c) {
    return static_cast<Byte>(c & 0xFF);
}
constexpr Byte GetGValue(TColor c) {
    return static_cast<Byte>((c >> 8) & 0xFF);
}
constexpr Byte GetBValue(TColor c) {
    return static_cast<Byte>((c >> 16) & 0xFF);
}

// The process's system colour palette. Controls repaint through these values, so changing one
// (as a theme change would) shows everywhere on the next paint.
TColor GetSysColor(TSystemColorIndex index);
void SetSysColor(TSystemColorIndex index, TColor rgb);
void ResetSysColors();

// A plain 0x00BBGGRR value: system colours resolved through the palette, clNone and clDefault
// to black.
TColor ColorToRGB(TColor color);

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

} // namespace platform
