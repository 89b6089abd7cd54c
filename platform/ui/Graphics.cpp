/*
 * Copies the values of pens, brushes and fonts, describes their properties and turns a font into
 * its Qt counterpart. The setters go through Change or ChangeAll, which tell whether a value
 * really differed, so OnChange stays silent when the same value is set again. A font stores just
 * its height; the size in points is computed from it. On the way to Qt the family name passes
 * through MapFontFamily.
 */
#include "platform/ui/Graphics.h"

#include "platform/core/StringUtils.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace platform {

KOVI_REGISTER_CLASS(TPen);
KOVI_REGISTER_CLASS(TBrush);
KOVI_REGISTER_CLASS(TFont);

namespace {

// Works in double, so the product can't overflow an int, and rounds halves away from zero.
int MulDivRounded(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Chinese faces of the classic systems; every one is shown with the installed CJK font.
constexpr std::array<std::string_view, 22> ChineseFaces = {
    "宋体",     "SimSun",          "新宋体",  "NSimSun",  "黑体",        "SimHei",
    "楷体",     "楷体_GB2312",     "KaiTi",   "仿宋",     "仿宋_GB2312", "FangSong",
    "细明体",   "新细明体",        "MingLiU", "PMingLiU", "標楷體",      "DFKai-SB",
    "微软雅黑", "Microsoft YaHei", "幼圆",    "隶书",
};

} // namespace

void TPen::Assign(const TPersistent* source) {
    // The whole record goes over in one step, so a copy raises at most one OnChange. A null source
    // or one of another class fails the cast and is left to the inherited method.
    if (const auto* pen = dynamic_cast<const TPen*>(source))
        return SetValues(pen->Values());
    inherited::Assign(source);
}

void TPen::DescribeClass(TClassBuilder<TPen>& c) {
    c.Property("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
    c.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    c.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    c.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TBrush::SetColor(TColor v) {
    // Both fields are set before the single notice, so a handler sees the new colour and the solid
    // style together. A clear white brush set to white still reports, because its style changed.
    // The colour stays the left operand below so that it is stored in either case.
    const bool styleChanged = data_.Style == bsClear && Change(&TBrushData::Style, bsSolid);
    if (Change(&TBrushData::Color, v) || styleChanged)
        Changed();
}

void TBrush::Assign(const TPersistent* source) {
    if (const auto* brush = dynamic_cast<const TBrush*>(source))
        return SetValues(brush->Values());
    inherited::Assign(source);
}

void TBrush::DescribeClass(TClassBuilder<TBrush>& c) {
    c.Property("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
    c.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

// Drops the sign: heights -12 and 12 both give 12 * 72 / 96 = 9 points. Rounding makes this no
// exact inverse of SetSize: -14 reads as 11 points, and setting 11 stores -15.
int TFont::Size() const {
    return MulDivRounded(data_.Height < 0 ? -data_.Height : data_.Height, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int points) {
    SetHeight(-MulDivRounded(points, ScreenPixelsPerInch, 72));
}

void TFont::Assign(const TPersistent* source) {
    if (const auto* font = dynamic_cast<const TFont*>(source))
        return SetValues(font->Values());
    inherited::Assign(source);
}

void TFont::DescribeClass(TClassBuilder<TFont>& c) {
    c.Property("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    c.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText);
    c.Property("Height", &TFont::Height, &TFont::SetHeight);
    c.Property("Name", &TFont::Name, &TFont::SetName).TypeName("TFontName");
    c.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    c.Property("Size", &TFont::Size, &TFont::SetSize);
    c.Property("Style", &TFont::Style, &TFont::SetStyle);
}

QFont TFont::ToQFont() const {
    return ToQFont(data_);
}

QFont TFont::ToQFont(const TFontData& data) {
    QFont font(QString::fromStdString(MapFontFamily(data.Name)));
    // A positive height is the cell height, of which about a fifth is leading above the glyphs.
    const int pixels =
        data.Height < 0 ? -data.Height : std::max(1, MulDivRounded(data.Height, 4, 5));
    // Qt wants a pixel size above zero, so a height of 0 ends as 1 pixel. A height of -12 gives 12
    // pixels, one of 20 gives 16.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(data.Style.Contains(fsBold));
    font.setItalic(data.Style.Contains(fsItalic));
    font.setUnderline(data.Style.Contains(fsUnderline));
    font.setStrikeOut(data.Style.Contains(fsStrikeOut));
    if (data.Pitch == fpFixed)
        font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

String InstalledCjkFamily() {
    // Worked out at the first call and kept for the program's life. Qt's font database needs the
    // GUI application object, so that call must come after it is created. If no candidate is
    // installed the first name is returned anyway, and Qt picks a substitute.
    static const String family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN"})
            if (families.contains(QString::fromUtf8(candidate)))
                return String(candidate);
        return String("WenQuanYi Zen Hei");
    }();
    return family;
}

String MapFontFamily(const String& name) {
    for (std::string_view face : ChineseFaces)
        if (SameText(face, name))
            return InstalledCjkFamily();
    return name;
}

} // namespace platform
