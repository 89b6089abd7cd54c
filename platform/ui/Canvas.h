// The drawing surface of controls, forms and bitmaps. TCanvas keeps the drawing state (pen,
// brush, font, pen position, clip region, saved states) and lays text out; an implementation
// only carries out the primitive operations: over QPainter for the screen and bitmaps, or
// recorded, with fixed text metrics, for tests.
//
// The classic rule holds everywhere: a rectangle covers its Left and Top edges but not its Right
// and Bottom ones, and a line leaves out its last point.
#pragma once

#include "platform/core/Types.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphics.h"

#include <memory>
#include <optional>
#include <vector>

class QRegion;

namespace platform {

class TBitmap;

// DrawText flags, numbered as the classic system numbers them.
constexpr unsigned DT_LEFT = 0x0, DT_TOP = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                   DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                   DT_EDITCONTROL = 0x2000, DT_END_ELLIPSIS = 0x8000;

// Raster operations a canvas carries out when copying bitmaps.
constexpr Cardinal SRCCOPY = 0x00CC0020;
// The brush where the source (a mask) is black; the destination elsewhere.
constexpr Cardinal ROP_DSPDxax = 0x00E20746;

// One laid-out line of DrawText: where it starts and what it shows (prefixes removed).
struct TTextLine {
    TPoint Origin;
    String Text;
    int AcceleratorIndex = -1; // character index to underline, -1 for none
};

class TCanvas {
public:
    TCanvas();
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFont& Font() const { return font_; }

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);

    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) {
        Rectangle(Rect(left, top, right, bottom));
    }
    void DrawFocusRect(const TRect& rect);

    void TextOut(int x, int y, const String& text);
    // Text at (x, y) clipped to the rectangle; an opaque brush fills the whole rectangle.
    void TextRect(const TRect& rect, int x, int y, const String& text);
    // Lays the text out in the rectangle by the DT_ flags and draws it; returns the text height.
    // With DT_CALCRECT nothing is drawn and the rectangle is set to the extent of the text.
    int DrawText(const String& text, TRect& rect, unsigned flags);
    int TextWidth(const String& text) { return MeasureWidth(text); }
    int TextHeight(const String& text) { return MeasureHeight(text); }

    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // Copies part of a bitmap, showing the brush where the bitmap has the given colour.
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                   TColor transparent);
    // Copies part of a bitmap with a raster operation: SRCCOPY or ROP_DSPDxax.
    void CopyBitmap(const TRect& dest, const TBitmap& bitmap, TPoint sourceOrigin, Cardinal rop);

    // Clipping: everything drawn afterwards stays inside the clip region.
    void SetClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);
    void IntersectClipRect(const TRect& rect);
    void ResetClip() { clip_.reset(); }
    // The bounding rectangle of the clip region; the whole surface when nothing clips.
    TRect ClipRect() const;
    bool HasClip() const { return clip_ != nullptr; }
    // The clip region; null when nothing clips.
    const QRegion* ClipRegion() const { return clip_.get(); }

    // Saves pen, brush, font, pen position and clip region; returns the depth to restore to.
    int SaveState();
    // Restores the state saved by the SaveState call that returned depth.
    void RestoreState(int depth);

    // The size of the surface, for ClipRect when nothing clips.
    virtual TRect SurfaceRect() const = 0;

protected:
    struct TTextOutOptions {
        std::optional<TRect> Clip; // clip the text to this rectangle
        bool FillClip = false;     // fill the clip rectangle with the brush first
        int AcceleratorIndex = -1;
    };

    virtual void DoLine(TPoint from, TPoint to) = 0;
    virtual void DoPolyline(const std::vector<TPoint>& points, bool closed) = 0;
    virtual void DoFillRect(const TRect& rect) = 0;
    virtual void DoFrameRect(const TRect& rect) = 0;
    virtual void DoRectangle(const TRect& rect) = 0;
    virtual void DoDrawFocusRect(const TRect& rect) = 0;
    virtual void DoTextOut(int x, int y, const String& text, const TTextOutOptions& options) = 0;
    // DrawText once laid out; the default draws each line with DoTextOut.
    virtual void DoDrawText(const String& text, const TRect& rect, unsigned flags,
                            const std::vector<TTextLine>& lines);
    // How a bitmap's pixels reach the surface.
    enum class TCopyMode {
        Opaque,              // every pixel as it is
        KeyShowsDestination, // pixels of the key colour are left out
        KeyShowsBrush,       // pixels of the key colour show the brush
        BrushWhereBlack,     // the brush where the bitmap is black, the destination elsewhere
    };
    // Copies source (in bitmap pixels) to dest, stretching when their sizes differ.
    virtual void DoCopyBitmap(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                              TCopyMode mode, TColor key) = 0;
    virtual int MeasureWidth(const String& text) = 0;
    virtual int MeasureHeight(const String& text) = 0;

private:
    struct TSavedState {
        TPenData Pen;
        TBrushData Brush;
        TFontData Font;
        TPoint PenPos;
        std::shared_ptr<const QRegion> Clip;
    };

    std::vector<String> WrapParagraph(const String& paragraph, int maxWidth, bool breakLongWords);
    std::vector<TTextLine> LayOutText(const String& text, const TRect& rect, unsigned flags,
                                      int& textHeight);

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    // Shared with the saved states; a change makes a new region.
    std::shared_ptr<const QRegion> clip_;
    std::vector<TSavedState> saved_;
};

// Saves a canvas's state for a scope.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TCanvas& canvas) : canvas_(canvas), depth_(canvas.SaveState()) {}
    ~TCanvasStateGuard() { canvas_.RestoreState(depth_); }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TCanvas& canvas_;
    int depth_;
};

} // namespace platform
