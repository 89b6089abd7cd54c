// Pens, brushes and fonts: the drawing tools of a canvas and the fonts of controls. Each is a
// persistent object that reports its changes (OnChange), so that its owner can repaint; its
// values travel as a plain record (TPenData, ...) where a copy is kept.
#pragma once

#include "platform/core/Persistent.h"
#include "platform/core/Types.h"
#include "platform/ui/Colors.h"

class QFont;

namespace platform {

KOVI_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
KOVI_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
          pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
KOVI_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
          bsCross, bsDiagCross)
KOVI_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
KOVI_SET(TFontStyles, TFontStyle)
KOVI_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)

// Screen resolution the font sizes are computed with.
constexpr int ScreenPixelsPerInch = 96;

struct TPenData {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    friend bool operator==(const TPenData&, const TPenData&) = default;
};

struct TBrushData {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrushData&, const TBrushData&) = default;
};

struct TFontData {
    String Name = "宋体";
    int Height = -12; // negative: the character height in pixels; positive: the cell height
    TFontStyles Style;
    TColor Color = clWindowText;
    TFontCharset Charset = DEFAULT_CHARSET;
    TFontPitch Pitch = fpDefault;
    friend bool operator==(const TFontData&, const TFontData&) = default;
};

// A drawing tool: its values in a record, and OnChange after each change.
template <class Data> class TGraphicsTool {
public:
    const Data& Values() const { return data_; }

protected:
    template <class T> bool Change(T Data::*field, T value) {
        if (data_.*field == value)
            return false;
        data_.*field = std::move(value);
        return true;
    }
    bool ChangeAll(const Data& data) {
        if (data_ == data)
            return false;
        data_ = data;
        return true;
    }
    Data data_;
};

class TGraphicsObject : public TPersistent {
    KOVI_CLASS(TGraphicsObject, TPersistent)

public:
    TNotifyEvent OnChange;

protected:
    void Changed() { OnChange(this); }
};

class TPen : public TGraphicsObject, public TGraphicsTool<TPenData> {
    KOVI_CLASS(TPen, TGraphicsObject)

public:
    TColor Color() const { return data_.Color; }
    void SetColor(TColor v) { Set(&TPenData::Color, v); }
    int Width() const { return data_.Width; }
    void SetWidth(int v) { Set(&TPenData::Width, v < 1 ? 1 : v); }
    TPenStyle Style() const { return data_.Style; }
    void SetStyle(TPenStyle v) { Set(&TPenData::Style, v); }
    TPenMode Mode() const { return data_.Mode; }
    void SetMode(TPenMode v) { Set(&TPenData::Mode, v); }
    void SetValues(const TPenData& data) {
        if (ChangeAll(data))
            Changed();
    }

    // Copies the values, never the change handler.
    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TPen>& c);

private:
    template <class T> void Set(T TPenData::*f, T v) {
        if (Change(f, v))
            Changed();
    }
};

class TBrush : public TGraphicsObject, public TGraphicsTool<TBrushData> {
    KOVI_CLASS(TBrush, TGraphicsObject)

public:
    TColor Color() const { return data_.Color; }
    // Setting a colour on a clear brush makes it solid, as the classic brush does.
    void SetColor(TColor v);
    TBrushStyle Style() const { return data_.Style; }
    void SetStyle(TBrushStyle v) {
        if (Change(&TBrushData::Style, v))
            Changed();
    }
    void SetValues(const TBrushData& data) {
        if (ChangeAll(data))
            Changed();
    }

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TBrush>& c);
};

class TFont : public TGraphicsObject, public TGraphicsTool<TFontData> {
    KOVI_CLASS(TFont, TGraphicsObject)

public:
    String Name() const { return data_.Name; }
    void SetName(String v) { Set(&TFontData::Name, std::move(v)); }
    int Height() const { return data_.Height; }
    void SetHeight(int v) { Set(&TFontData::Height, v); }
    // Points, derived from the height at the screen resolution.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return data_.Style; }
    void SetStyle(TFontStyles v) { Set(&TFontData::Style, v); }
    TColor Color() const { return data_.Color; }
    void SetColor(TColor v) { Set(&TFontData::Color, v); }
    TFontCharset Charset() const { return data_.Charset; }
    void SetCharset(TFontCharset v) { Set(&TFontData::Charset, v); }
    TFontPitch Pitch() const { return data_.Pitch; }
    void SetPitch(TFontPitch v) { Set(&TFontData::Pitch, v); }
    void SetValues(const TFontData& data) {
        if (ChangeAll(data))
            Changed();
    }

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TFont>& c);

    // The Qt font that shows this one, its family mapped to an installed font.
    QFont ToQFont() const;
    static QFont ToQFont(const TFontData& data);

private:
    template <class T> void Set(T TFontData::*f, T v) {
        if (Change(f, std::move(v)))
            Changed();
    }
};

// The installed family that shows a font name: the Chinese faces the module's forms name
// ("宋体", "SimSun", "新细明体", ...) map to the installed CJK font; other names stay.
String MapFontFamily(const String& name);

// The family every Chinese face maps to.
String InstalledCjkFamily();

} // namespace platform
