// Pens, brushes and fonts: the drawing tools of a canvas and the fonts of controls.
#pragma once

#include "platform/core/Types.h"
#include "platform/ui/Colors.h"
#include "platform/ui/EnumSet.h"

#include <functional>

class QFont;

namespace platform {

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmCopy, pmNot, pmXor, pmMask, pmMerge, pmNop };
enum class TBrushStyle {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnumSet<TFontStyle>;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                       GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136;

// Screen resolution the font sizes are computed with.
constexpr int ScreenPixelsPerInch = 96;

// A drawing tool whose changes are reported, so that an owner can repaint.
class TGraphicsObject {
public:
    virtual ~TGraphicsObject() = default;
    std::function<void()> OnChange;

protected:
    void Changed() const {
        if (OnChange)
            OnChange();
    }
};

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { Set(color_, v); }
    int Width() const { return width_; }
    void SetWidth(int v) { Set(width_, v < 1 ? 1 : v); }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v) { Set(style_, v); }
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode v) { Set(mode_, v); }
    // Copies the values, not the change handler.
    void Assign(const TPen& other);
    bool SameAs(const TPen& o) const {
        return color_ == o.color_ && width_ == o.width_ && style_ == o.style_ && mode_ == o.mode_;
    }

private:
    template <typename T> void Set(T& field, T v) { if (field != v) { field = v; Changed(); } }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = TPenStyle::psSolid;
    TPenMode mode_ = TPenMode::pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    // Setting a colour on a clear brush makes it solid, as the classic brush does.
    void SetColor(TColor v);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v) { if (style_ != v) { style_ = v; Changed(); } }
    void Assign(const TBrush& other);
    bool SameAs(const TBrush& o) const { return color_ == o.color_ && style_ == o.style_; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
};

class TFont : public TGraphicsObject {
public:
    const String& Name() const { return name_; }
    void SetName(const String& v) { Set(name_, v); }
    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return height_; }
    void SetHeight(int v) { Set(height_, v); }
    // Points, derived from the height at the screen resolution.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v) { Set(style_, v); }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { Set(color_, v); }
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset v) { Set(charset_, v); }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v) { Set(pitch_, v); }

    void Assign(const TFont& other);
    bool SameAs(const TFont& o) const;

    // The Qt font that shows this one, its family mapped to an installed font.
    QFont ToQFont() const;

private:
    template <typename T> void Set(T& field, const T& v) { if (!(field == v)) { field = v; Changed(); } }
    String name_ = "宋体";
    int height_ = -12;
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = TFontPitch::fpDefault;
};

// The installed family that shows a font name: the Chinese faces the module's forms name
// ("宋体", "SimSun", "新细明体", ...) map to the installed CJK font; other names stay.
String MapFontFamily(const String& name);

// The family every Chinese face maps to.
String InstalledCjkFamily();

} // namespace platform
