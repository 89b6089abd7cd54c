// A canvas that draws nothing and records every operation with the state it was drawn in, with
// fixed text metrics, so that tests can check what a control paints on any machine.
#pragma once

#include "platform/ui/Canvas.h"

#include <vector>

namespace platform {

enum class TCanvasOp {
    Line,
    Polyline,
    Polygon,
    FillRect,
    FrameRect,
    Rectangle,
    FocusRect,
    TextOut,
    DrawText,
    CopyBitmap
};

struct TCanvasCall {
    TCanvasOp Op;
    TRect Rect;                 // the rectangle drawn in, or the destination of a copy
    std::vector<TPoint> Points; // line and polygon points; the origin of a text
    String Text;
    unsigned Flags = 0;           // DrawText flags
    std::vector<TTextLine> Lines; // DrawText's laid-out lines
    std::optional<TRect> Clip;    // TextRect's and DrawText's clip rectangle
    TRect SourceRect;             // bitmap copies
    TColor Key = clNone;          // the transparent colour of a copy that has one
    int CopyMode = 0;             // TCanvas::TCopyMode of a copy, as a number
    // The state of the canvas at the call.
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    String FontName;
    int FontHeight = 0;
    TColor FontColor = clBlack;
    TFontStyles FontStyle;
    std::optional<TRect> ClipBounds; // bounds of the canvas's clip region, when it has one
};

// Fixed metrics: a narrow (ASCII) character, a wide character and a line.
struct TFixedTextMetrics {
    int NarrowWidth = 6;
    int WideWidth = 12;
    int LineHeight = 12;
};

class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(const TRect& surface = Rect(0, 0, 1000, 1000),
                              TFixedTextMetrics metrics = {})
        : surface_(surface), metrics_(metrics) {}

    const std::vector<TCanvasCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // The recorded calls of one kind, in order.
    std::vector<TCanvasCall> CallsOf(TCanvasOp op) const;
    // The texts drawn (by TextOut, TextRect and each line of DrawText), in order.
    std::vector<String> Texts() const;

    TRect SurfaceRect() const override { return surface_; }

protected:
    void DoLine(TPoint from, TPoint to) override;
    void DoPolyline(const std::vector<TPoint>& points, bool closed) override;
    void DoFillRect(const TRect& rect) override;
    void DoFrameRect(const TRect& rect) override;
    void DoRectangle(const TRect& rect) override;
    void DoDrawFocusRect(const TRect& rect) override;
    void DoTextOut(int x, int y, const String& text, const TTextOutOptions& options) override;
    void DoDrawText(const String& text, const TRect& rect, unsigned flags,
                    const std::vector<TTextLine>& lines) override;
    void DoCopyBitmap(const TRect& dest, const TBitmap& bitmap, const TRect& source, TCopyMode mode,
                      TColor key) override;
    int MeasureWidth(const String& text) override;
    int MeasureHeight(const String& text) override;

private:
    TCanvasCall& Record(TCanvasOp op, const TRect& rect = {});

    TRect surface_;
    TFixedTextMetrics metrics_;
    std::vector<TCanvasCall> calls_;
};

} // namespace platform
