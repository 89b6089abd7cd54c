// Integer types that have identifiers: colours (clRed, clBtnFace, ...), cursors (crHourGlass,
// ...) and font character sets (GB2312_CHARSET, ...). Properties of these types accept the
// identifiers when set from text, as forms, language files and settings write them.
#pragma once

#include "platform/core/TypeInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A colour: 0x00BBGGRR for a fixed colour; 0x80000000 | index for a system colour (which the
// screen resolves); clNone and clDefault are markers.
enum TColor : std::int32_t {};
// A cursor: the predefined ones are 0 and below; applications add positive ones.
enum TCursor : std::int16_t {};
// The fixed underlying type makes every value from 0 to 255 valid, including those without a
// constant below.
enum TFontCharset : std::uint8_t {};

// Red goes in the lowest byte, the reverse of the usual web notation: RGB(255, 128, 0) is
// 0x0080FF. The top byte stays 0, so the result is not taken for a system colour or one of the
// markers.
constexpr TColor RGB(Byte red, Byte green, Byte blue) {
    return TColor(red | (green << 8) | (blue << 16));
}

namespace detail {
// The OR is done in unsigned arithmetic because 0x80000000 does not fit a signed 32-bit integer;
// the cast then gives a negative TColor. SystemColor(15) is 0x8000000F. The index must stay below
// 0x01000000, or it spills into the top byte that IsSystemColor tests.
constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(
        static_cast<std::int32_t>(0x80000000U | static_cast<unsigned>(index)));
}
} // namespace detail

// The literals are written blue, green, red, so the last two hex digits are the red part: clMaroon
// is half red, clNavy half blue.
inline constexpr TColor clBlack = TColor(0x000000);
inline constexpr TColor clMaroon = TColor(0x000080);
inline constexpr TColor clGreen = TColor(0x008000);
inline constexpr TColor clOlive = TColor(0x008080);
inline constexpr TColor clNavy = TColor(0x800000);
inline constexpr TColor clPurple = TColor(0x800080);
inline constexpr TColor clTeal = TColor(0x808000);
inline constexpr TColor clGray = TColor(0x808080);
inline constexpr TColor clSilver = TColor(0xC0C0C0);
inline constexpr TColor clRed = TColor(0x0000FF);
inline constexpr TColor clLime = TColor(0x00FF00);
inline constexpr TColor clYellow = TColor(0x00FFFF);
inline constexpr TColor clBlue = TColor(0xFF0000);
inline constexpr TColor clFuchsia = TColor(0xFF00FF);
inline constexpr TColor clAqua = TColor(0xFFFF00);
// Shares its value with clSilver, so the two cannot be told apart once stored and cannot both be
// case labels in one switch.
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;
inline constexpr TColor clWhite = TColor(0xFFFFFF);
inline constexpr TColor clMoneyGreen = TColor(0xC0DCC0);
// Read from the left: blue F0, green CA, red A6.
inline constexpr TColor clSkyBlue = TColor(0xF0CAA6);
inline constexpr TColor clCream = TColor(0xF0FBFF);
inline constexpr TColor clMedGray = TColor(0xA4A0A0);
// The top byte is 0x1F, which neither a fixed nor a system colour has. Test for this marker before
// taking the colour apart, because its lower three bytes alone would read as white.
inline constexpr TColor clNone = TColor(0x1FFFFFFF);
// One above clNone; its lower three bytes alone would read as black.
inline constexpr TColor clDefault = TColor(0x20000000);

// The indices are those of the Windows system colours, in the order of its COLOR_ constants. They
// are part of the colour value and appear in text as numbers, so they must not be renumbered.
inline constexpr TColor clScrollBar = detail::SystemColor(0);
inline constexpr TColor clBackground = detail::SystemColor(1);
inline constexpr TColor clActiveCaption = detail::SystemColor(2);
inline constexpr TColor clInactiveCaption = detail::SystemColor(3);
inline constexpr TColor clMenu = detail::SystemColor(4);
inline constexpr TColor clWindow = detail::SystemColor(5);
inline constexpr TColor clWindowFrame = detail::SystemColor(6);
inline constexpr TColor clMenuText = detail::SystemColor(7);
inline constexpr TColor clWindowText = detail::SystemColor(8);
inline constexpr TColor clCaptionText = detail::SystemColor(9);
inline constexpr TColor clActiveBorder = detail::SystemColor(10);
inline constexpr TColor clInactiveBorder = detail::SystemColor(11);
inline constexpr TColor clAppWorkSpace = detail::SystemColor(12);
inline constexpr TColor clHighlight = detail::SystemColor(13);
inline constexpr TColor clHighlightText = detail::SystemColor(14);
inline constexpr TColor clBtnFace = detail::SystemColor(15);
inline constexpr TColor clBtnShadow = detail::SystemColor(16);
inline constexpr TColor clGrayText = detail::SystemColor(17);
inline constexpr TColor clBtnText = detail::SystemColor(18);
inline constexpr TColor clInactiveCaptionText = detail::SystemColor(19);
inline constexpr TColor clBtnHighlight = detail::SystemColor(20);
inline constexpr TColor cl3DDkShadow = detail::SystemColor(21);
inline constexpr TColor cl3DLight = detail::SystemColor(22);
inline constexpr TColor clInfoText = detail::SystemColor(23);
inline constexpr TColor clInfoBk = detail::SystemColor(24);
// No name is declared for index 25, so the numbering goes from 24 to 26; closing the gap would
// change the colours that follow.
inline constexpr TColor clHotLight = detail::SystemColor(26);
inline constexpr TColor clGradientActiveCaption = detail::SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = detail::SystemColor(28);
inline constexpr TColor clMenuHighlight = detail::SystemColor(29);
inline constexpr TColor clMenuBar = detail::SystemColor(30);

// Whether Color names a system colour (0x80000000 | index) rather than a fixed one.
constexpr bool IsSystemColor(TColor color) {
    // Compares the whole top byte and not just the highest bit. clBtnFace, 0x8000000F, passes;
    // clNone leaves 0x1F000000 and clDefault 0x20000000, so neither marker does.
    return (static_cast<std::uint32_t>(color) & 0xFF000000U) == 0x80000000U;
}

// Zero, so a zero-initialised TCursor is the default cursor.
inline constexpr TCursor crDefault = TCursor(0);
inline constexpr TCursor crNone = TCursor(-1);
inline constexpr TCursor crArrow = TCursor(-2);
inline constexpr TCursor crCross = TCursor(-3);
inline constexpr TCursor crIBeam = TCursor(-4);
// -5 has no name: the values go from -4 to -6 here. Such a cursor is written as its number.
inline constexpr TCursor crSizeNESW = TCursor(-6);
inline constexpr TCursor crSizeNS = TCursor(-7);
inline constexpr TCursor crSizeNWSE = TCursor(-8);
inline constexpr TCursor crSizeWE = TCursor(-9);
inline constexpr TCursor crUpArrow = TCursor(-10);
inline constexpr TCursor crHourGlass = TCursor(-11);
inline constexpr TCursor crDrag = TCursor(-12);
inline constexpr TCursor crNoDrop = TCursor(-13);
inline constexpr TCursor crHSplit = TCursor(-14);
inline constexpr TCursor crVSplit = TCursor(-15);
inline constexpr TCursor crMultiDrag = TCursor(-16);
inline constexpr TCursor crSQLWait = TCursor(-17);
inline constexpr TCursor crNo = TCursor(-18);
inline constexpr TCursor crAppStart = TCursor(-19);
inline constexpr TCursor crHelp = TCursor(-20);
inline constexpr TCursor crHandPoint = TCursor(-21);
inline constexpr TCursor crSizeAll = TCursor(-22);
// A second name for the same value; the cursor reads back as crSizeAll, which comes first in the
// table.
inline constexpr TCursor crSize = crSizeAll;

// The numbers are the Windows GDI character set codes, which explains the gaps. Zero is
// ANSI_CHARSET, so a zero-initialised field does not mean DEFAULT_CHARSET, which is 1.
inline constexpr TFontCharset ANSI_CHARSET = TFontCharset(0);
inline constexpr TFontCharset DEFAULT_CHARSET = TFontCharset(1);
inline constexpr TFontCharset SYMBOL_CHARSET = TFontCharset(2);
inline constexpr TFontCharset MAC_CHARSET = TFontCharset(77);
inline constexpr TFontCharset SHIFTJIS_CHARSET = TFontCharset(128);
inline constexpr TFontCharset HANGEUL_CHARSET = TFontCharset(129);
inline constexpr TFontCharset JOHAB_CHARSET = TFontCharset(130);
inline constexpr TFontCharset GB2312_CHARSET = TFontCharset(134);
inline constexpr TFontCharset CHINESEBIG5_CHARSET = TFontCharset(136);
inline constexpr TFontCharset GREEK_CHARSET = TFontCharset(161);
inline constexpr TFontCharset TURKISH_CHARSET = TFontCharset(162);
inline constexpr TFontCharset VIETNAMESE_CHARSET = TFontCharset(163);
inline constexpr TFontCharset HEBREW_CHARSET = TFontCharset(177);
inline constexpr TFontCharset ARABIC_CHARSET = TFontCharset(178);
inline constexpr TFontCharset BALTIC_CHARSET = TFontCharset(186);
inline constexpr TFontCharset RUSSIAN_CHARSET = TFontCharset(204);
inline constexpr TFontCharset THAI_CHARSET = TFontCharset(222);
inline constexpr TFontCharset EASTEUROPE_CHARSET = TFontCharset(238);
// The largest value the 8-bit type can hold.
inline constexpr TFontCharset OEM_CHARSET = TFontCharset(255);

// These return references to tables that live until the program ends, so callers may keep the
// address, as the type descriptors do.
const TIdentTable& ColorIdents();
const TIdentTable& CursorIdents();
const TIdentTable& CharsetIdents();

// Identifier conversions, ignoring case on the way in. The ...ToString forms fall back to the
// number ("$00BBGGRR" for colours), the String... forms also accept numbers and raise
// EConvertError for anything else.
std::optional<String> ColorToIdent(TColor color);
// Takes names only: a number in the text gives nullopt here, where StringToColor would accept it.
std::optional<TColor> IdentToColor(std::string_view ident);
String ColorToString(TColor color);
TColor StringToColor(std::string_view text);
std::optional<String> CursorToIdent(TCursor cursor);
std::optional<TCursor> IdentToCursor(std::string_view ident);
// Writes a cursor without a name in decimal, not in hex as for colours.
String CursorToString(TCursor cursor);
TCursor StringToCursor(std::string_view text);
std::optional<String> CharsetToIdent(TFontCharset charset);
// Character sets have no forms that fall back to a number, so callers must deal with nullopt
// themselves.
std::optional<TFontCharset> IdentToCharset(std::string_view ident);

// The published types (used by the class builder through argument-dependent lookup).
const TTypeInfo* KoviTypeInfo(TColor*);
const TTypeInfo* KoviTypeInfo(TCursor*);
const TTypeInfo* KoviTypeInfo(TFontCharset*);

} // namespace platform
