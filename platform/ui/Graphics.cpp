#include "platform/ui/Graphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace platform {
namespace {

int MulDivRounded(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Chinese faces of the classic systems; every one is shown with the installed CJK font.
constexpr std::array<std::string_view, 22> ChineseFaces = {
    "宋体", "SimSun", "新宋体", "NSimSun", "黑体", "SimHei", "楷体", "楷体_GB2312", "KaiTi",
    "仿宋", "仿宋_GB2312", "FangSong", "细明体", "新细明体", "MingLiU", "PMingLiU",
    "標楷體", "DFKai-SB", "微软雅黑", "Microsoft YaHei", "幼圆", "隶书",
};

bool SameAsciiCaseless(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

void TPen::Assign(const TPen& other) {
    if (SameAs(other))
        return;
    color_ = other.color_;
    width_ = other.width_;
    style_ = other.style_;
    mode_ = other.mode_;
    Changed();
}

void TBrush::SetColor(TColor v) {
    if (color_ == v && style_ != TBrushStyle::bsClear)
        return;
    color_ = v;
    if (style_ == TBrushStyle::bsClear)
        style_ = TBrushStyle::bsSolid;
    Changed();
}

void TBrush::Assign(const TBrush& other) {
    if (SameAs(other))
        return;
    color_ = other.color_;
    style_ = other.style_;
    Changed();
}

int TFont::Size() const {
    return height_ < 0 ? MulDivRounded(-height_, 72, ScreenPixelsPerInch)
                       : MulDivRounded(height_, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int points) { SetHeight(-MulDivRounded(points, ScreenPixelsPerInch, 72)); }

void TFont::Assign(const TFont& other) {
    if (SameAs(other))
        return;
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    Changed();
}

bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

QFont TFont::ToQFont() const {
    QFont font(QString::fromStdString(MapFontFamily(name_)));
    // A positive height is the cell height, of which about a fifth is leading above the glyphs.
    const int pixels = height_ < 0 ? -height_ : std::max(1, MulDivRounded(height_, 4, 5));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(style_.Contains(TFontStyle::fsBold));
    font.setItalic(style_.Contains(TFontStyle::fsItalic));
    font.setUnderline(style_.Contains(TFontStyle::fsUnderline));
    font.setStrikeOut(style_.Contains(TFontStyle::fsStrikeOut));
    if (pitch_ == TFontPitch::fpFixed)
        font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

String InstalledCjkFamily() {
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
        if (SameAsciiCaseless(face, name))
            return InstalledCjkFamily();
    return name;
}

} // namespace platform
