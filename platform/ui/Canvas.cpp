/*
 * Does the part of drawing that needs no particular device: it checks arguments, lays out text,
 * tracks the pen position and keeps the clip region, then passes the work to Do... methods. Text
 * goes through prefix stripping, splitting into paragraphs, wrapping, ellipsis and alignment
 * before any line is drawn. Bitmap calls are reduced to one copy operation with a mode and a key
 * colour. The clip is a shared constant region that is replaced and not edited, so saved states
 * can hold it without copying. A null clip stands for the whole surface.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Utf8Chars.h"

#include <QRegion>
#include <algorithm>

namespace platform {

using ui_detail::CodePoint;
using ui_detail::IsWideCharacter;
using ui_detail::SplitCharacters;

namespace {

// Passes width and height because TRect's right and bottom edges lie outside the rectangle, while
// QRect's lie inside it.
QRegion ToRegion(const TRect& r) {
    return QRegion(r.Left, r.Top, r.Width(), r.Height());
}

// The index counts in Text, after the prefixes are gone; -1 means no accelerator.
struct TPrefixedText {
    String Text;
    int AcceleratorIndex = -1; // in characters
};

// "&x" marks x as the accelerator and "&&" stands for one ampersand.
TPrefixedText StripPrefixes(const String& text) {
    TPrefixedText result;
    int characters = 0;
    const auto chars = SplitCharacters(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == "&" && i + 1 < chars.size()) {
            ++i;
            if (chars[i] != "&" && result.AcceleratorIndex < 0)
                result.AcceleratorIndex = characters;
        }
        result.Text.append(chars[i]);
        ++characters;
    }
    return result;
}

// Takes CR, LF and CR LF each as one break. The result has at least one entry, and a break at the
// end adds an empty one. Going byte by byte suits UTF-8, whose multibyte characters never contain
// these values.
std::vector<String> SplitParagraphs(const String& text) {
    std::vector<String> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(c);
        }
    }
    return paragraphs;
}

// Breaks vanish without leaving a blank: "a", LF, "b" gives "ab".
String WithoutLineBreaks(const String& text) {
    String out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

String TrimTrailingBlanks(String s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

TCanvas::TCanvas() = default;

// The pen ends at the new point, so successive calls draw a connected path. Polyline moves it
// likewise, while Polygon leaves it where it was.
void TCanvas::LineTo(int x, int y) {
    DoLine(penPos_, {x, y});
    penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2)
        return;
    DoPolyline(points, false);
    penPos_ = points.back();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2)
        return;
    DoPolyline(points, true);
}

void TCanvas::FillRect(const TRect& rect) {
    if (!rect.IsEmpty())
        DoFillRect(rect);
}

void TCanvas::FrameRect(const TRect& rect) {
    if (!rect.IsEmpty())
        DoFrameRect(rect);
}

void TCanvas::Rectangle(const TRect& rect) {
    if (!rect.IsEmpty())
        DoRectangle(rect);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    if (!rect.IsEmpty())
        DoDrawFocusRect(rect);
}

void TCanvas::TextOut(int x, int y, const String& text) {
    DoTextOut(x, y, text, {});
    // The pen moves to the right end of the text, so a following TextOut can carry on from there.
    penPos_ = {x + MeasureWidth(text), y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text) {
    TTextOutOptions options;
    options.Clip = rect;
    // The rectangle is filled behind the text unless the brush is clear.
    options.FillClip = brush_.Style() != TBrushStyle::bsClear;
    DoTextOut(x, y, text, options);
}

// Breaks after blanks and on either side of a wide (CJK) character; a word too long for the line
// is broken only in edit-control mode, otherwise it overflows and is clipped.
std::vector<String> TCanvas::WrapParagraph(const String& paragraph, int maxWidth,
                                           bool breakLongWords) {
    const auto chars = SplitCharacters(paragraph);
    const std::size_t n = chars.size();
    const auto wideAt = [&](std::size_t k) {
        return k < n && IsWideCharacter(CodePoint(chars[k]));
    };
    const auto join = [&](std::size_t from, std::size_t to) {
        String s;
        for (std::size_t k = from; k < to; ++k)
            s.append(chars[k]);
        return TrimTrailingBlanks(std::move(s));
    };
    std::vector<String> lines;
    std::size_t i = 0;
    while (i < n) {
        // Blanks at a break are dropped only on continuation lines; the first line keeps its
        // indent.
        if (!lines.empty())
            while (i < n && chars[i] == " ")
                ++i;
        if (i >= n)
            break;
        const std::size_t start = i;
        std::size_t lastBreak = 0;
        std::size_t j = i;
        String line;
        while (j < n) {
            String candidate = line + String(chars[j]);
            // The first character is accepted whatever its width, so each pass moves forward even
            // when maxWidth is smaller than one character. Blanks at the end are not measured, as
            // they are cut off later.
            if (j > start && MeasureWidth(TrimTrailingBlanks(candidate)) > maxWidth)
                break;
            line = std::move(candidate);
            ++j;
            if (chars[j - 1] == " " || wideAt(j - 1) || wideAt(j))
                lastBreak = j;
        }
        if (j >= n) {
            lines.push_back(TrimTrailingBlanks(std::move(line)));
            break;
        }
        // Breaks at the last allowed place. If there was none, the word is cut at j in
        // edit-control mode, or else taken whole up to the next blank or wide character.
        std::size_t end = j;
        if (lastBreak > start) {
            end = lastBreak;
        } else if (!breakLongWords) {
            while (end < n && chars[end] != " " && !wideAt(end))
                ++end;
        }
        lines.push_back(join(start, end));
        i = end;
    }
    // Only an empty paragraph gets here without lines; it still has to take up a line.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// Returns the lines with their positions and sets textHeight to the height of all of them, which
// may exceed the rectangle.
std::vector<TTextLine> TCanvas::LayOutText(const String& text, const TRect& rect, unsigned flags,
                                           int& textHeight) {
    TPrefixedText prefixed{text, -1};
    if (!(flags & DT_NOPREFIX))
        prefixed = StripPrefixes(text);

    std::vector<String> lines;
    if (flags & DT_SINGLELINE) {
        lines.push_back(WithoutLineBreaks(prefixed.Text));
    } else {
        const int maxWidth = rect.Width();
        for (const String& paragraph : SplitParagraphs(prefixed.Text)) {
            if (!(flags & DT_WORDBREAK) || MeasureWidth(paragraph) <= maxWidth) {
                lines.push_back(paragraph);
                continue;
            }
            for (String& wrapped :
                 WrapParagraph(paragraph, maxWidth, (flags & DT_EDITCONTROL) != 0))
                lines.push_back(std::move(wrapped));
        }
    }

    if (flags & DT_END_ELLIPSIS) {
        // Shortens each line that is too wide by whole characters, so no UTF-8 sequence is split.
        // At 10 a character in a width of 60, "Settings" becomes "Set...". If not even the dots
        // fit, they stay alone.
        for (String& line : lines) {
            if (MeasureWidth(line) <= rect.Width())
                continue;
            auto chars = SplitCharacters(line);
            String cut;
            while (!chars.empty()) {
                chars.pop_back();
                cut.clear();
                for (auto c : chars)
                    cut.append(c);
                if (MeasureWidth(cut + "...") <= rect.Width())
                    break;
            }
            line = cut + "...";
        }
    }

    // A capital and a letter with a descender stand for the full height, so lines are evenly
    // spaced whatever they contain.
    const int lineHeight = MeasureHeight("Wg");
    textHeight = lineHeight * static_cast<int>(lines.size());
    int y = rect.Top;
    // Vertical alignment applies to single-line text alone; several lines start at the top.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = rect.Top + (rect.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
    }

    std::vector<TTextLine> laidOut;
    laidOut.reserve(lines.size());
    for (String& line : lines) {
        int x = rect.Left;
        if (flags & DT_CENTER)
            x = rect.Left + (rect.Width() - MeasureWidth(line)) / 2;
        else if (flags & DT_RIGHT)
            x = rect.Right - MeasureWidth(line);
        laidOut.push_back({{x, y}, std::move(line), -1});
        y += lineHeight;
    }
    // The index counts through the whole text, so it fits a line only when that line is all there
    // is.
    if (laidOut.size() == 1)
        laidOut.front().AcceleratorIndex = prefixed.AcceleratorIndex;
    return laidOut;
}

int TCanvas::DrawText(const String& text, TRect& rect, unsigned flags) {
    int height = 0;
    std::vector<TTextLine> lines = LayOutText(text, rect, flags, height);
    // Measures and draws nothing. The width passed in still limits wrapping, then Right and Bottom
    // are overwritten to fit the result; Left and Top stay.
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const TTextLine& line : lines)
            widest = std::max(widest, MeasureWidth(line.Text));
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }
    DoDrawText(text, rect, flags, lines);
    return height;
}

// Ignores the original text, as the lines already hold it with prefixes and breaks resolved.
void TCanvas::DoDrawText(const String&, const TRect& rect, unsigned flags,
                         const std::vector<TTextLine>& lines) {
    TTextOutOptions options;
    if (!(flags & DT_NOCLIP))
        options.Clip = rect;
    for (const TTextLine& line : lines) {
        options.AcceleratorIndex = line.AcceleratorIndex;
        DoTextOut(line.Origin.X, line.Origin.Y, line.Text, options);
    }
}

// Draws at the bitmap's own size. Pixels of the key colour leave the destination showing only when
// the bitmap is marked transparent.
void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty())
        return;
    const TRect source = Rect(0, 0, bitmap.Width(), bitmap.Height());
    DoCopyBitmap(source.Offset(x, y), bitmap, source,
                 bitmap.Transparent() ? TCopyMode::KeyShowsDestination : TCopyMode::Opaque,
                 bitmap.TransparentColor());
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (bitmap.Empty() || dest.IsEmpty())
        return;
    DoCopyBitmap(dest, bitmap, Rect(0, 0, bitmap.Width(), bitmap.Height()),
                 bitmap.Transparent() ? TCopyMode::KeyShowsDestination : TCopyMode::Opaque,
                 bitmap.TransparentColor());
}

// Pixels of the given colour show the canvas's brush and not what was there before. The bitmap's
// own transparency settings play no part.
void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                        TColor transparent) {
    if (bitmap.Empty() || dest.IsEmpty() || source.IsEmpty())
        return;
    DoCopyBitmap(dest, bitmap, source, TCopyMode::KeyShowsBrush, ColorToRGB(transparent));
}

// The source area takes the size of dest, so nothing is scaled. The operation is checked before
// the empty cases, so an unsupported one raises even when there is nothing to copy.
void TCanvas::CopyBitmap(const TRect& dest, const TBitmap& bitmap, TPoint sourceOrigin,
                         Cardinal rop) {
    TCopyMode mode;
    if (rop == SRCCOPY)
        mode = TCopyMode::Opaque;
    else if (rop == ROP_DSPDxax)
        mode = TCopyMode::BrushWhereBlack;
    else
        throw EInvalidOperation("Unsupported raster operation");
    if (bitmap.Empty() || dest.IsEmpty())
        return;
    DoCopyBitmap(dest, bitmap, Bounds(sourceOrigin.X, sourceOrigin.Y, dest.Width(), dest.Height()),
                 mode, clBlack);
}

void TCanvas::SetClipRect(const TRect& rect) {
    clip_ = std::make_shared<const QRegion>(ToRegion(rect));
}

// Builds a new region because a saved state may share the current one, which must not change under
// it.
void TCanvas::ExcludeClipRect(const TRect& rect) {
    const QRegion current = clip_ ? *clip_ : ToRegion(SurfaceRect());
    clip_ = std::make_shared<const QRegion>(current.subtracted(ToRegion(rect)));
}

void TCanvas::IntersectClipRect(const TRect& rect) {
    const QRegion current = clip_ ? *clip_ : ToRegion(SurfaceRect());
    clip_ = std::make_shared<const QRegion>(current.intersected(ToRegion(rect)));
}

// Gives the bounding box, which can cover excluded parts: cutting a hole in the middle of the
// surface leaves the result unchanged.
TRect TCanvas::ClipRect() const {
    if (!clip_)
        return SurfaceRect();
    const QRect r = clip_->boundingRect();
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

// Returns the depth to pass to RestoreState, 1 for the first save.
int TCanvas::SaveState() {
    saved_.push_back({pen_.Values(), brush_.Values(), font_.Values(), penPos_, clip_});
    return static_cast<int>(saved_.size());
}

// Returns to the given save and drops it with all later ones: with three saved, RestoreState(1)
// leaves none. A depth that is not on the stack is ignored.
void TCanvas::RestoreState(int depth) {
    if (depth < 1 || depth > static_cast<int>(saved_.size()))
        return;
    while (static_cast<int>(saved_.size()) > depth)
        saved_.pop_back();
    TSavedState& state = saved_.back();
    pen_.SetValues(state.Pen);
    brush_.SetValues(state.Brush);
    font_.SetValues(state.Font);
    penPos_ = state.PenPos;
    clip_ = std::move(state.Clip);
    // Has to come last, because state refers to this entry.
    saved_.pop_back();
}

} // namespace platform
