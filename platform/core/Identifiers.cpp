/*
 * Maps colours, cursors and font character sets to their identifiers and back. One table per type
 * is built when its accessor is first called, and both the conversions and the type descriptors at
 * the end use it, so a new table row reaches both. Text is looked up as an identifier first and,
 * for colours and cursors, read as a number when no name matches. In the other direction a value
 * without a name is written as a number that the reading side takes back.
 */
#include "platform/core/Identifiers.h"

#include "platform/core/RttiText.h"
#include "platform/core/StringUtils.h"

namespace platform {

// A local static is built on first use, with initialisation guarded by the language, so other
// static initialisers can call this in any order. The order of rows matters where two names share
// a value: clLtGray equals clSilver, which stands earlier, so that value is written as "clSilver"
// while both names are still read.
const TIdentTable& ColorIdents() {
    // Fixed colours first, so a colour that has an alias reads back under its first name.
    static const TIdentTable table{
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clActiveBorder, "clActiveBorder"},
        {clActiveCaption, "clActiveCaption"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clBackground, "clBackground"},
        {clBtnFace, "clBtnFace"},
        {clBtnHighlight, "clBtnHighlight"},
        {clBtnShadow, "clBtnShadow"},
        {clBtnText, "clBtnText"},
        {clCaptionText, "clCaptionText"},
        {clGradientActiveCaption, "clGradientActiveCaption"},
        {clGradientInactiveCaption, "clGradientInactiveCaption"},
        {clGrayText, "clGrayText"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clHotLight, "clHotLight"},
        {clInactiveBorder, "clInactiveBorder"},
        {clInactiveCaption, "clInactiveCaption"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clInfoBk, "clInfoBk"},
        {clInfoText, "clInfoText"},
        {clMenu, "clMenu"},
        {clMenuBar, "clMenuBar"},
        {clMenuHighlight, "clMenuHighlight"},
        {clMenuText, "clMenuText"},
        {clScrollBar, "clScrollBar"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clWindowText, "clWindowText"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clLtGray, "clLtGray"},
        {clDkGray, "clDkGray"},
    };
    return table;
}

// crSize has the value of crSizeAll and must stay below it, so that the value is written as
// "crSizeAll".
const TIdentTable& CursorIdents() {
    static const TIdentTable table{
        {crDefault, "crDefault"},
        {crArrow, "crArrow"},
        {crCross, "crCross"},
        {crIBeam, "crIBeam"},
        {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},
        {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"},
        {crUpArrow, "crUpArrow"},
        {crHourGlass, "crHourGlass"},
        {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},
        {crHSplit, "crHSplit"},
        {crVSplit, "crVSplit"},
        {crMultiDrag, "crMultiDrag"},
        {crSQLWait, "crSQLWait"},
        {crNo, "crNo"},
        {crAppStart, "crAppStart"},
        {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"},
        {crSizeAll, "crSizeAll"},
        {crNone, "crNone"},
        {crSize, "crSize"},
    };
    return table;
}

// The values here are all different, so the order of rows does not affect the name a character set
// reads back under.
const TIdentTable& CharsetIdents() {
    static const TIdentTable table{
        {ANSI_CHARSET, "ANSI_CHARSET"},
        {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
        {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {MAC_CHARSET, "MAC_CHARSET"},
        {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
        {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
        {JOHAB_CHARSET, "JOHAB_CHARSET"},
        {GB2312_CHARSET, "GB2312_CHARSET"},
        {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
        {GREEK_CHARSET, "GREEK_CHARSET"},
        {TURKISH_CHARSET, "TURKISH_CHARSET"},
        {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
        {HEBREW_CHARSET, "HEBREW_CHARSET"},
        {ARABIC_CHARSET, "ARABIC_CHARSET"},
        {BALTIC_CHARSET, "BALTIC_CHARSET"},
        {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
        {THAI_CHARSET, "THAI_CHARSET"},
        {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
        {OEM_CHARSET, "OEM_CHARSET"},
    };
    return table;
}

namespace {

// Blanks around the name are trimmed before the lookup. The table holds values of T widened to an
// integer, so casting a found one back loses nothing; an unknown name gives nullopt and leaves the
// fallback to the caller.
template <class T> std::optional<T> IdentTo(const TIdentTable& table, std::string_view ident) {
    if (const auto value = table.ToInt(Trim(ident)))
        return static_cast<T>(*value);
    return std::nullopt;
}

} // namespace

std::optional<String> ColorToIdent(TColor color) {
    return ColorIdents().ToIdent(color);
}

std::optional<TColor> IdentToColor(std::string_view ident) {
    return IdentTo<TColor>(ColorIdents(), ident);
}

String ColorToString(TColor color) {
    if (auto ident = ColorToIdent(color))
        return *ident;
    // The cast to unsigned makes a system colour, which is negative as a TColor, come out as its
    // plain bit pattern. A fixed colour without a name, such as 0x123456, gives "$00123456".
    return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

TColor StringToColor(std::string_view text) {
    if (const auto color = IdentToColor(text))
        return *color;
    // The range spans both the signed and the unsigned reading of 32 bits. "$80000005" and
    // "-2147483643" are the same bits, and after the cast both equal clWindow.
    return static_cast<TColor>(detail::TextToInteger(text, INT32_MIN, UINT32_MAX));
}

std::optional<String> CursorToIdent(TCursor cursor) {
    return CursorIdents().ToIdent(cursor);
}

std::optional<TCursor> IdentToCursor(std::string_view ident) {
    return IdentTo<TCursor>(CursorIdents(), ident);
}

String CursorToString(TCursor cursor) {
    if (auto ident = CursorToIdent(cursor))
        return *ident;
    // Reached by values with no row in the table, such as -5 or the positive cursors of an
    // application; these are written in decimal.
    return std::to_string(static_cast<int>(cursor));
}

TCursor StringToCursor(std::string_view text) {
    if (const auto cursor = IdentToCursor(text))
        return *cursor;
    // The range is that of the type beneath TCursor, so the cast cannot cut a number that was
    // accepted.
    return static_cast<TCursor>(detail::TextToInteger(text, INT16_MIN, INT16_MAX));
}

std::optional<String> CharsetToIdent(TFontCharset charset) {
    return CharsetIdents().ToIdent(charset);
}

std::optional<TFontCharset> IdentToCharset(std::string_view ident) {
    return IdentTo<TFontCharset>(CharsetIdents(), ident);
}

// The pointer parameter serves to pick the overload and is not read, so a null of the right type
// will do. Callers get the same descriptor address on each call. Its initialiser calls
// ColorIdents(), so the table is complete before the descriptor and is destroyed after it.
const TTypeInfo* KoviTypeInfo(TColor*) {
    static const TTypeInfo info =
        TTypeInfo::Ordinal(tkInteger, "TColor", INT32_MIN, INT32_MAX, &ColorIdents());
    return &info;
}

const TTypeInfo* KoviTypeInfo(TCursor*) {
    static const TTypeInfo info =
        TTypeInfo::Ordinal(tkInteger, "TCursor", INT16_MIN, INT16_MAX, &CursorIdents());
    return &info;
}

// The range covers the whole byte, although the table names just some of its values.
const TTypeInfo* KoviTypeInfo(TFontCharset*) {
    static const TTypeInfo info =
        TTypeInfo::Ordinal(tkInteger, "TFontCharset", 0, 255, &CharsetIdents());
    return &info;
}

} // namespace platform
