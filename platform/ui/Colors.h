// Colours as the classic library numbers them: 0x00BBGGRR for a plain colour, and
// 0x80000000 | index for a system colour, which the palette below resolves.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>

class QColor;

namespace platform {

// Kept in this one file so that it can follow the core's colour type when that arrives.
using TColor = std::int32_t;

constexpr TColor SystemColorFlag = static_cast<TColor>(0x80000000u);

// Indexes of the system colours, as the classic system numbers them.
enum class TSystemColorIndex : int {
    ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4, Window = 5,
    WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9, ActiveBorder = 10,
    InactiveBorder = 11, AppWorkSpace = 12, Highlight = 13, HighlightText = 14, BtnFace = 15,
    BtnShadow = 16, GrayText = 17, BtnText = 18, InactiveCaptionText = 19, BtnHighlight = 20,
    DkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBk = 24,
};
constexpr int SystemColorCount = 25;

constexpr TColor SystemColor(TSystemColorIndex index) {
    return SystemColorFlag | static_cast<TColor>(index);
}

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                 clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000,
                 clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00,
                 clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF,
                 clAqua = 0xFFFF00, clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0,
                 clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
                 clLtGray = 0xC0C0C0, clDkGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(TSystemColorIndex::ScrollBar);
constexpr TColor clBackground = SystemColor(TSystemColorIndex::Background);
constexpr TColor clActiveCaption = SystemColor(TSystemColorIndex::ActiveCaption);
constexpr TColor clInactiveCaption = SystemColor(TSystemColorIndex::InactiveCaption);
constexpr TColor clMenu = SystemColor(TSystemColorIndex::Menu);
constexpr TColor clWindow = SystemColor(TSystemColorIndex::Window);
constexpr TColor clWindowFrame = SystemColor(TSystemColorIndex::WindowFrame);
constexpr TColor clMenuText = SystemColor(TSystemColorIndex::MenuText);
constexpr TColor clWindowText = SystemColor(TSystemColorIndex::WindowText);
constexpr TColor clCaptionText = SystemColor(TSystemColorIndex::CaptionText);
constexpr TColor clActiveBorder = SystemColor(TSystemColorIndex::ActiveBorder);
constexpr TColor clInactiveBorder = SystemColor(TSystemColorIndex::InactiveBorder);
constexpr TColor clAppWorkSpace = SystemColor(TSystemColorIndex::AppWorkSpace);
constexpr TColor clHighlight = SystemColor(TSystemColorIndex::Highlight);
constexpr TColor clHighlightText = SystemColor(TSystemColorIndex::HighlightText);
constexpr TColor clBtnFace = SystemColor(TSystemColorIndex::BtnFace);
constexpr TColor clBtnShadow = SystemColor(TSystemColorIndex::BtnShadow);
constexpr TColor clGrayText = SystemColor(TSystemColorIndex::GrayText);
constexpr TColor clBtnText = SystemColor(TSystemColorIndex::BtnText);
constexpr TColor clInactiveCaptionText = SystemColor(TSystemColorIndex::InactiveCaptionText);
constexpr TColor clBtnHighlight = SystemColor(TSystemColorIndex::BtnHighlight);
constexpr TColor cl3DDkShadow = SystemColor(TSystemColorIndex::DkShadow3D);
constexpr TColor cl3DLight = SystemColor(TSystemColorIndex::Light3D);
constexpr TColor clInfoText = SystemColor(TSystemColorIndex::InfoText);
constexpr TColor clInfoBk = SystemColor(TSystemColorIndex::InfoBk);

constexpr TColor RGB(Byte red, Byte green, Byte blue) {
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) |
           (static_cast<TColor>(blue) << 16);
}
constexpr Byte GetRValue(TColor c) { return static_cast<Byte>(c & 0xFF); }
constexpr Byte GetGValue(TColor c) { return static_cast<Byte>((c >> 8) & 0xFF); }
constexpr Byte GetBValue(TColor c) { return static_cast<Byte>((c >> 16) & 0xFF); }

constexpr bool IsSystemColor(TColor c) { return (c & SystemColorFlag) != 0; }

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
