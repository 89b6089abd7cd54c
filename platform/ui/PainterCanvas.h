// The canvas over QPainter: on a widget during its paint event, or on an image (a bitmap), for
// which a painter is opened for each operation so that the pixels can be read between them.
#pragma once

#include "platform/ui/Canvas.h"

#include <span>

class QImage;
class QPainter;

namespace platform {

// An image that a canvas paints on: BeginPaint hands out the image, EndPaint takes it back.
class TPaintSurface {
public:
    virtual ~TPaintSurface() = default;
    virtual QImage& BeginPaint() = 0;
    virtual void EndPaint() = 0;
    virtual TRect SurfaceBounds() const = 0;
};

class TPainterCanvas : public TCanvas {
public:
    // Paints with a painter that is already active on its device (a paint event's painter).
    TPainterCanvas(QPainter& painter, const TRect& surface);
    explicit TPainterCanvas(TPaintSurface& surface);
    ~TPainterCanvas() override;

    TRect SurfaceRect() const override;

protected:
    void DoLine(TPoint from, TPoint to) override;
    void DoPolyline(const std::vector<TPoint>& points, bool closed) override;
    void DoFillRect(const TRect& rect) override;
    void DoFrameRect(const TRect& rect) override;
    void DoRectangle(const TRect& rect) override;
    void DoDrawFocusRect(const TRect& rect) override;
    void DoTextOut(int x, int y, const String& text, const TTextOutOptions& options) override;
    void DoCopyBitmap(const TRect& dest, const TBitmap& bitmap, const TRect& source, TCopyMode mode,
                      TColor key) override;
    int MeasureWidth(const String& text) override;
    int MeasureHeight(const String& text) override;

private:
    class TQtFont;

    // The Qt font of the canvas's font, made once for each font the canvas draws with.
    TQtFont& QtFont();
    template <typename Paint> void WithPainter(Paint&& paint);
    // For Paint that only fills: it leaves the painter's state as it found it.
    template <typename Paint> void FillWithPainter(Paint&& paint);
    void ApplyPen(QPainter& p) const;
    void DrawLineExcludingEnd(QPainter& p, TPoint from, TPoint to) const;
    // Whether the pen's lines cover whole pixels in the pen's colour, as rectangles would.
    bool DrawsPlainLines() const;
    // The lines from each point to the next, each leaving out its last point.
    void DrawLines(std::span<const TPoint> points);

    QPainter* painter_ = nullptr;
    TPaintSurface* surface_ = nullptr;
    TRect surfaceRect_;
    std::vector<std::unique_ptr<TQtFont>> fonts_; // the most recently used first
};

} // namespace platform
