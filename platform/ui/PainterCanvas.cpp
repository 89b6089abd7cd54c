/*
 * Carries out a canvas's drawing operations with QPainter, either on a painter borrowed from the
 * caller or on the image of a paint surface. Operations run inside WithPainter, which sets hints
 * and clip and undoes state changes, or inside FillWithPainter, which skips that work for plain
 * fills. The canvas's pen, brush and font are translated to Qt at each operation, not kept in the
 * painter. Text drawing and measuring share a small cache of fonts, so measured and painted widths
 * agree.
 */
#include "platform/ui/PainterCanvas.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/detail/QtText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace platform {

using ui_detail::ToQString;
namespace {

QRect ToQRect(const TRect& r) {
    // Passes sizes rather than corners: Right and Bottom lie just outside the rectangle, while
    // QRect counts its far corner as inside.
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

QBrush ToQBrush(const TBrush& brush) {
    Qt::BrushStyle style = Qt::SolidPattern;
    switch (brush.Style()) {
    case TBrushStyle::bsSolid:
        style = Qt::SolidPattern;
        break;
    case TBrushStyle::bsClear:
        style = Qt::NoBrush;
        break;
    case TBrushStyle::bsHorizontal:
        style = Qt::HorPattern;
        break;
    case TBrushStyle::bsVertical:
        style = Qt::VerPattern;
        break;
    case TBrushStyle::bsFDiagonal:
        style = Qt::BDiagPattern;
        break;
    case TBrushStyle::bsBDiagonal:
        style = Qt::FDiagPattern;
        break;
    case TBrushStyle::bsCross:
        style = Qt::CrossPattern;
        break;
    case TBrushStyle::bsDiagCross:
        style = Qt::DiagCrossPattern;
        break;
    }
    return QBrush(ToQColor(brush.Color()), style);
}

// How many pixels a line steps along its major axis.
int Steps(TPoint from, TPoint to) {
    return std::max(std::abs(to.X - from.X), std::abs(to.Y - from.Y));
}

// The last point a line covers: one step before its end along the major axis.
TPoint LastPoint(TPoint from, TPoint to) {
    // Needs at least one step, as it divides by the count. From (0,0) to (10,4) there are 10
    // steps: X is 9, Y is 3.6 and rounds to 4, so the last point is (9,4).
    const int steps = Steps(from, to);
    const auto back = [steps](int start, int delta) {
        const double v = start + static_cast<double>(delta) * (steps - 1) / steps;
        // The cast cuts towards zero, so the half is added away from zero; otherwise -3.6 would
        // become -3 instead of -4.
        return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
    };
    return {back(from.X, to.X - from.X), back(from.Y, to.Y - from.Y)};
}

bool SameRgb(QRgb pixel, TColor key) {
    return qRed(pixel) == GetRValue(key) && qGreen(pixel) == GetGValue(key) &&
           qBlue(pixel) == GetBValue(key);
}

} // namespace

// A font as Qt shows it, with its metrics and the widths of the texts measured in it: Qt finds
// the font's engine once, and a text is shaped once however often it is measured.
class TPainterCanvas::TQtFont {
public:
    explicit TQtFont(const TFontData& data)
        : data_(data), font_(TFont::ToQFont(data)), metrics_(font_) {}

    // The colour is the pen's affair, not the font's.
    bool Shows(const TFontData& data) const {
        // Every field that affects the QFont has to be compared here, or the cache would return a
        // font made for other data.
        return data.Name == data_.Name && data.Height == data_.Height &&
               data.Style == data_.Style && data.Charset == data_.Charset &&
               data.Pitch == data_.Pitch;
    }
    const QFont& Font() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }

    int Width(const String& text) {
        if (text.empty())
            return 0;
        if (const auto found = widths_.find(text); found != widths_.end())
            return found->second;
        // Bounds the memory by dropping all widths at once: after 512 different texts, the next
        // new one starts an empty table. Texts still in use are simply measured again.
        if (widths_.size() >= MaxWidths)
            widths_.clear();
        const int width = metrics_.horizontalAdvance(ToQString(text));
        widths_.emplace(text, width);
        return width;
    }

private:
    static constexpr std::size_t MaxWidths = 512;

    TFontData data_;
    // Must stay declared before metrics_, which is constructed from it; members are initialised in
    // declaration order.
    QFont font_;
    QFontMetrics metrics_;
    std::unordered_map<String, int> widths_;
};

// Keeps only a pointer, so the painter must outlive the canvas. Whether painter_ is set decides
// between the two ways of painting below.
TPainterCanvas::TPainterCanvas(QPainter& painter, const TRect& surface)
    : painter_(&painter), surfaceRect_(surface) {
}

TPainterCanvas::TPainterCanvas(TPaintSurface& surface) : surface_(&surface) {
}

// Defined here, where TQtFont is a complete type, as the owning pointers in fonts_ need that to
// delete it.
TPainterCanvas::~TPainterCanvas() = default;

TPainterCanvas::TQtFont& TPainterCanvas::QtFont() {
    // A grid's cells take turns with a few fonts (titles, data, the highlighted row).
    constexpr std::size_t MaxFonts = 4;
    const TFontData& data = Font().Values();
    const auto found = std::find_if(fonts_.begin(), fonts_.end(),
                                    [&data](const auto& font) { return font->Shows(data); });
    if (found != fonts_.end()) {
        // Moves the font found to the front and keeps the order of the rest: A, B, C with C found
        // becomes C, A, B. The last entry is thus the least recently used, the one dropped when a
        // fifth font is needed.
        std::rotate(fonts_.begin(), found, found + 1);
        return *fonts_.front();
    }
    if (fonts_.size() >= MaxFonts)
        fonts_.pop_back();
    // Each font has its own allocation, so reordering the list leaves references to it valid; only
    // its removal ends them.
    fonts_.insert(fonts_.begin(), std::make_unique<TQtFont>(data));
    return *fonts_.front();
}

TRect TPainterCanvas::SurfaceRect() const {
    return surface_ ? surface_->SurfaceBounds() : surfaceRect_;
}

template <typename Paint> void TPainterCanvas::WithPainter(Paint&& paint) {
    const auto prepare = [this](QPainter& p) {
        // Without smoothing a pixel is either painted or left alone, which one-pixel lines and the
        // inverting modes rely on.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // A borrowed painter may clip already (a graphic control on its parent's window).
        if (const QRegion* clip = ClipRegion())
            p.setClipRegion(*clip, painter_ ? Qt::IntersectClip : Qt::ReplaceClip);
    };
    if (painter_) {
        // The callbacks change pen, brush, clip and composition mode freely; save and restore keep
        // this from the painter's owner.
        painter_->save();
        prepare(*painter_);
        paint(*painter_);
        painter_->restore();
        return;
    }
    QImage& image = surface_->BeginPaint();
    {
        // The inner scope ends the painter before EndPaint is called, so painting on the image is
        // finished by then.
        QPainter p(&image);
        prepare(p);
        paint(p);
    }
    surface_->EndPaint();
}

template <typename Paint> void TPainterCanvas::FillWithPainter(Paint&& paint) {
    // Saving and restoring the state of a widget's painter costs more than a fill: a painter
    // that already paints as the canvas would have it is used as it is.
    constexpr auto hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
    // Nothing is restored on this path, so callbacks passed here must leave the painter's state
    // alone. Those below only call fillRect with an explicit colour or brush.
    if (painter_ && !ClipRegion() && !(painter_->renderHints() & hints)) {
        paint(*painter_);
        return;
    }
    WithPainter(std::forward<Paint>(paint));
}

void TPainterCanvas::ApplyPen(QPainter& p) const {
    const TPen& pen = Pen();
    // Either setting means no outline, and the early return leaves the composition mode untouched.
    if (pen.Style() == TPenStyle::psClear || pen.Mode() == TPenMode::pmNop) {
        p.setPen(Qt::NoPen);
        return;
    }
    // Also serves the styles not listed below, such as psSolid and psInsideFrame.
    Qt::PenStyle style = Qt::SolidLine;
    switch (pen.Style()) {
    case TPenStyle::psDash:
        style = Qt::DashLine;
        break;
    case TPenStyle::psDot:
        style = Qt::DotLine;
        break;
    case TPenStyle::psDashDot:
        style = Qt::DashDotLine;
        break;
    case TPenStyle::psDashDotDot:
        style = Qt::DashDotDotLine;
        break;
    default:
        break;
    }
    QPen qpen(ToQColor(pen.Color()), pen.Width(), style, Qt::SquareCap, Qt::MiterJoin);
    if (pen.Width() == 1)
        qpen.setWidth(0); // cosmetic: exactly one pixel
    p.setPen(qpen);
    // The mode stays on the painter and affects whatever is drawn afterwards, so this method
    // belongs inside WithPainter, which undoes it. pmNot inverts what is there, whatever the pen's
    // colour.
    switch (pen.Mode()) {
    case TPenMode::pmXor:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case TPenMode::pmNot:
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case TPenMode::pmMask:
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case TPenMode::pmMerge:
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    default:
        break;
    }
}

void TPainterCanvas::DrawLineExcludingEnd(QPainter& p, TPoint from, TPoint to) const {
    const int steps = Steps(from, to);
    // A line without length covers nothing, and LastPoint could not divide by its zero steps.
    if (steps == 0)
        return;
    if (steps == 1) {
        p.drawPoint(from.X, from.Y);
        return;
    }
    // Leaving out the end lets joined segments share a corner without painting it twice, which in
    // pmXor mode would erase it. In A, B, C the point B belongs to the second segment, and C stays
    // unpainted.
    const TPoint last = LastPoint(from, to);
    p.drawLine(from.X, from.Y, last.X, last.Y);
}

bool TPainterCanvas::DrawsPlainLines() const {
    const TPen& pen = Pen();
    // Only a solid one-pixel pen without a raster mode looks the same as a filled rectangle.
    if (pen.Width() != 1 ||
        (pen.Style() != TPenStyle::psSolid && pen.Style() != TPenStyle::psInsideFrame))
        return false;
    switch (pen.Mode()) {
    case TPenMode::pmNop:
    case TPenMode::pmXor:
    case TPenMode::pmNot:
    case TPenMode::pmMask:
    case TPenMode::pmMerge:
        return false;
    default:
        break;
    }
    // A borrowed painter may bring its own mode or scaling, and scaling would make the rectangle
    // thicker than a pixel. The painter made for a surface is new and starts with neither.
    return !painter_ || (painter_->compositionMode() == QPainter::CompositionMode_SourceOver &&
                         painter_->transform().type() <= QTransform::TxTranslate);
}

void TPainterCanvas::DrawLines(std::span<const TPoint> points) {
    // One slanted segment is enough to send the whole polyline to the stroking path.
    const auto alongAxes = [points] {
        for (std::size_t i = 1; i < points.size(); ++i)
            if (points[i].X != points[i - 1].X && points[i].Y != points[i - 1].Y)
                return false;
        return true;
    };
    if (DrawsPlainLines() && alongAxes()) {
        // A plain one-pixel line along an axis covers a one-pixel-wide rectangle, which Qt
        // fills far faster than it strokes the line.
        const QColor color = ToQColor(Pen().Color());
        FillWithPainter([&](QPainter& p) {
            for (std::size_t i = 1; i < points.size(); ++i) {
                const TPoint from = points[i - 1];
                if (Steps(from, points[i]) == 0)
                    continue;
                // Lines may run leftwards or upwards, hence the minimum and maximum below. From
                // (5,2) to (1,2) the last point is (2,2), and the rectangle covers columns 2 to 5,
                // as this QRect form includes both corners.
                const TPoint last = LastPoint(from, points[i]);
                p.fillRect(QRect(QPoint(std::min(from.X, last.X), std::min(from.Y, last.Y)),
                                 QPoint(std::max(from.X, last.X), std::max(from.Y, last.Y))),
                           color);
            }
        });
        return;
    }
    WithPainter([&](QPainter& p) {
        ApplyPen(p);
        for (std::size_t i = 1; i < points.size(); ++i)
            DrawLineExcludingEnd(p, points[i - 1], points[i]);
    });
}

void TPainterCanvas::DoLine(TPoint from, TPoint to) {
    const TPoint points[] = {from, to};
    DrawLines(points);
}

void TPainterCanvas::DoPolyline(const std::vector<TPoint>& points, bool closed) {
    // An open polyline is only stroked and leaves out its last point; a closed one is also filled
    // with the brush.
    if (!closed) {
        DrawLines(points);
        return;
    }
    WithPainter([&](QPainter& p) {
        ApplyPen(p);
        QPolygon polygon;
        for (const TPoint& pt : points)
            polygon << QPoint(pt.X, pt.Y);
        p.setBrush(ToQBrush(Brush()));
        p.drawPolygon(polygon);
    });
}

void TPainterCanvas::DoFillRect(const TRect& rect) {
    if (Brush().Style() == TBrushStyle::bsClear)
        return;
    FillWithPainter([&](QPainter& p) { p.fillRect(ToQRect(rect), ToQBrush(Brush())); });
}

void TPainterCanvas::DoFrameRect(const TRect& rect) {
    FillWithPainter([&](QPainter& p) {
        // Uses the brush's colour whatever its style, and ignores the pen: the frame is one pixel
        // wide even with a wide pen or a clear brush.
        const QColor color = ToQColor(Brush().Color());
        p.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), color);
        // Bottom and Right are exclusive, so for 0, 0, 10, 5 the far edges are row 4 and column 9.
        p.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), color);
        p.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), color);
        p.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), color);
    });
}

void TPainterCanvas::DoRectangle(const TRect& rect) {
    WithPainter([&](QPainter& p) {
        const bool outlined = Pen().Style() != TPenStyle::psClear;
        // With a pen, the fill stays inside the outline: 20 by 10 with a pen of 3 fills 14 by 4
        // from (3,3). With a clear pen it is one pixel short at the right and bottom, 19 by 9. A
        // pmNop pen still counts as an outline, so its band is left unpainted.
        const int inset = outlined ? Pen().Width() : 0;
        if (Brush().Style() != TBrushStyle::bsClear) {
            const QRect inner =
                outlined ? QRect(rect.Left + inset, rect.Top + inset, rect.Width() - 2 * inset,
                                 rect.Height() - 2 * inset)
                         : QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
            // A wide pen can use up a small rectangle: 4 by 4 with a pen of 3 leaves a size of -2,
            // and nothing is filled.
            if (inner.isValid())
                p.fillRect(inner, ToQBrush(Brush()));
        }
        if (!outlined)
            return;
        // Applied after the fill, so that a raster mode of the pen affects the outline only.
        ApplyPen(p);
        p.setBrush(Qt::NoBrush);
        // Qt centres a wide outline on its path. For 20 by 10 and a pen of 3 the path is 17 by 7
        // from (1,1), and the stroke covers columns 0 to 19.
        const int w = Pen().Width();
        // The outline lies inside the rectangle, so that the rectangle covers exactly its area.
        p.drawRect(QRect(rect.Left + (w - 1) / 2, rect.Top + (w - 1) / 2, rect.Width() - w,
                         rect.Height() - w));
    });
}

void TPainterCanvas::DoDrawFocusRect(const TRect& rect) {
    WithPainter([&](QPainter& p) {
        // Inverted dots, so that drawing the same rectangle twice removes it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QColor white(255, 255, 255);
        for (int x = rect.Left; x < rect.Right; x += 2) {
            p.fillRect(QRect(x, rect.Top, 1, 1), white);
            // In a rectangle one pixel high both rows are the same, and a second XOR would remove
            // the dots just drawn. The width test below does the same for the columns.
            if (rect.Height() > 1)
                p.fillRect(QRect(x, rect.Bottom - 1, 1, 1), white);
        }
        // Leaves out the top and bottom rows, which the first loop has drawn, so that no corner
        // dot is inverted twice.
        for (int y = rect.Top + 2; y < rect.Bottom - 1; y += 2) {
            p.fillRect(QRect(rect.Left, y, 1, 1), white);
            if (rect.Width() > 1)
                p.fillRect(QRect(rect.Right - 1, y, 1, 1), white);
        }
    });
}

void TPainterCanvas::DoTextOut(int x, int y, const String& text, const TTextOutOptions& options) {
    TQtFont& font = QtFont();
    WithPainter([&](QPainter& p) {
        const QFontMetrics& metrics = font.Metrics();
        if (options.Clip) {
            // The clip box is filled even for an empty text, since the return comes later; this
            // clears a cell that has nothing to show.
            if (options.FillClip)
                p.fillRect(ToQRect(*options.Clip), ToQBrush(Brush()));
            p.setClipRect(ToQRect(*options.Clip),
                          ClipRegion() ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        if (text.empty())
            return;
        // Without FillClip only the text's own box gets a background, in the brush's plain colour
        // even if the brush is hatched. A clear brush leaves what is behind the text.
        if (!options.FillClip && Brush().Style() != TBrushStyle::bsClear)
            p.fillRect(QRect(x, y, font.Width(text), metrics.height()), ToQColor(Brush().Color()));
        const QString qtext = ToQString(text);
        p.setFont(font.Font());
        p.setPen(ToQColor(Font().Color()));
        // Here x and y are the top left corner of the text, while Qt wants the baseline, hence the
        // added ascent.
        p.drawText(QPoint(x, y + metrics.ascent()), qtext);
        // The index counts positions in the converted QString; a negative one or one past the end
        // draws no underline.
        if (options.AcceleratorIndex >= 0 && options.AcceleratorIndex < qtext.size()) {
            const int left = x + metrics.horizontalAdvance(qtext.left(options.AcceleratorIndex));
            const int width = metrics.horizontalAdvance(qtext.mid(options.AcceleratorIndex, 1));
            const int underline = y + metrics.ascent() + 1;
            // drawLine includes its end point, hence the -1: a character 7 pixels wide is
            // underlined from left to left + 6.
            p.drawLine(left, underline, left + width - 1, underline);
        }
    });
}

void TPainterCanvas::DoCopyBitmap(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                                  TCopyMode mode, TColor key) {
    // Works on a copy, so the bitmap keeps its pixels. In this format each pixel is one QRgb with
    // an alpha, which the loops below read and write directly.
    QImage image = bitmap.Image().copy(ToQRect(source)).convertToFormat(QImage::Format_ARGB32);
    const QRgb brush = ToQColor(Brush().Color()).rgb();
    if (mode != TCopyMode::Opaque) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // BrushWhereBlack tests for black and ignores the key. The comparison leaves out
                // alpha.
                const bool keyed = mode == TCopyMode::BrushWhereBlack ? SameRgb(line[x], clBlack)
                                                                      : SameRgb(line[x], key);
                switch (mode) {
                case TCopyMode::KeyShowsDestination:
                    // Zero is a fully transparent pixel, so the destination shows through when the
                    // image is drawn.
                    if (keyed)
                        line[x] = 0;
                    break;
                case TCopyMode::KeyShowsBrush:
                    if (keyed)
                        line[x] = brush;
                    break;
                case TCopyMode::BrushWhereBlack:
                    // Works as a stencil: black pixels take the brush's colour and all others
                    // become transparent.
                    line[x] = keyed ? brush : 0;
                    break;
                case TCopyMode::Opaque:
                    break;
                }
            }
        }
    }
    // Scales the image when dest and source differ in size. Smoothing is off in WithPainter, so
    // colours replaced above are not blended with their neighbours.
    WithPainter([&](QPainter& p) { p.drawImage(ToQRect(dest), image); });
}

int TPainterCanvas::MeasureWidth(const String& text) {
    // Needs no painter, so texts can be measured outside painting as well.
    return QtFont().Width(text);
}

int TPainterCanvas::MeasureHeight(const String&) {
    // The height of a line in the current font, the same for every text, an empty one included.
    return QtFont().Metrics().height();
}

} // namespace platform
