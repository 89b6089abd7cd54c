/*
 * Turns drawing operations into entries of calls_ instead of painting. The drawing overrides go
 * through Record, which captures pen, brush, font and clip at that moment, and then add what is
 * particular to their operation. CallsOf and Texts read the list back in drawing order.
 */
#include "platform/ui/RecordingCanvas.h"

#include "platform/ui/Utf8Chars.h"

namespace platform {

// The returned reference points into calls_ and holds only until the next Record or Clear, because
// push_back may move the elements. Callers fill it in at once and do not keep it.
TCanvasCall& TRecordingCanvas::Record(TCanvasOp op, const TRect& rect) {
    TCanvasCall call;
    call.Op = op;
    call.Rect = rect;
    call.PenColor = Pen().Color();
    call.PenWidth = Pen().Width();
    call.PenStyle = Pen().Style();
    call.BrushColor = Brush().Color();
    call.BrushStyle = Brush().Style();
    call.FontName = Font().Name();
    call.FontHeight = Font().Height();
    call.FontColor = Font().Color();
    call.FontStyle = Font().Style();
    if (HasClip())
        call.ClipBounds = ClipRect();
    calls_.push_back(std::move(call));
    return calls_.back();
}

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(TCanvasOp op) const {
    std::vector<TCanvasCall> result;
    for (const TCanvasCall& call : calls_)
        if (call.Op == op)
            result.push_back(call);
    return result;
}

// A DrawText call counts by its laid-out lines, not by its whole text: one wrapped into two lines
// gives two entries.
std::vector<String> TRecordingCanvas::Texts() const {
    std::vector<String> texts;
    for (const TCanvasCall& call : calls_) {
        if (call.Op == TCanvasOp::TextOut)
            texts.push_back(call.Text);
        else if (call.Op == TCanvasOp::DrawText)
            for (const TTextLine& line : call.Lines)
                texts.push_back(line.Text);
    }
    return texts;
}

void TRecordingCanvas::DoLine(TPoint from, TPoint to) {
    Record(TCanvasOp::Line).Points = {from, to};
}

void TRecordingCanvas::DoPolyline(const std::vector<TPoint>& points, bool closed) {
    Record(closed ? TCanvasOp::Polygon : TCanvasOp::Polyline).Points = points;
}

void TRecordingCanvas::DoFillRect(const TRect& rect) {
    Record(TCanvasOp::FillRect, rect);
}
void TRecordingCanvas::DoFrameRect(const TRect& rect) {
    Record(TCanvasOp::FrameRect, rect);
}
void TRecordingCanvas::DoRectangle(const TRect& rect) {
    Record(TCanvasOp::Rectangle, rect);
}
void TRecordingCanvas::DoDrawFocusRect(const TRect& rect) {
    Record(TCanvasOp::FocusRect, rect);
}

void TRecordingCanvas::DoTextOut(int x, int y, const String& text, const TTextOutOptions& options) {
    TCanvasCall& call = Record(TCanvasOp::TextOut);
    call.Points = {{x, y}};
    call.Text = text;
    call.Clip = options.Clip;
    // Rect takes the clip rectangle only when it is to be filled as well; Clip holds it in either
    // case.
    if (options.FillClip && options.Clip)
        call.Rect = *options.Clip;
}

void TRecordingCanvas::DoDrawText(const String& text, const TRect& rect, unsigned flags,
                                  const std::vector<TTextLine>& lines) {
    TCanvasCall& call = Record(TCanvasOp::DrawText, rect);
    call.Text = text;
    call.Flags = flags;
    call.Lines = lines;
    // Clip stays empty for a DrawText call exactly when DT_NOCLIP was given.
    if (!(flags & DT_NOCLIP))
        call.Clip = rect;
}

// The bitmap itself is not recorded, only where it was copied from and to, and how.
void TRecordingCanvas::DoCopyBitmap(const TRect& dest, const TBitmap&, const TRect& source,
                                    TCopyMode mode, TColor key) {
    TCanvasCall& call = Record(TCanvasOp::CopyBitmap, dest);
    call.SourceRect = source;
    call.CopyMode = static_cast<int>(mode);
    // For the other modes Key stays clNone, whatever colour the caller passed.
    if (mode == TCopyMode::KeyShowsBrush || mode == TCopyMode::KeyShowsDestination)
        call.Key = key;
}

// A piece of one byte is narrow and a longer one wide: with the default metrics, two narrow and
// one wide measure 6 + 6 + 12 = 24.
int TRecordingCanvas::MeasureWidth(const String& text) {
    int width = 0;
    for (std::string_view c : ui_detail::SplitCharacters(text))
        width += (c.size() == 1) ? metrics_.NarrowWidth : metrics_.WideWidth;
    return width;
}

int TRecordingCanvas::MeasureHeight(const String&) {
    return metrics_.LineHeight;
}

} // namespace platform
