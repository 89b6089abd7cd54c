/*
 * Checks what the canvas paints, how it lays out text, and how colours and fonts are resolved.
 * Shapes, clips and copies are painted into small bitmaps or through a borrowed QPainter and
 * compared pixel by pixel. Text layout goes to a recording canvas with fixed character widths
 * instead, so the expected positions do not depend on installed fonts. Pen, brush, font and clip
 * are state of the canvas: a test sets them first, and the next drawing call uses them. The system
 * palette is shared by the whole program, so the test that changes it also resets it.
 */
#include "platform/ui/Bitmap.h"
#include "platform/ui/RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

// A white 20 x 20 bitmap to paint on; pixels are read back as colours.
class PaintedBitmap : public testing::Test {
protected:
    // The fixture is built anew for each test, so no paint carries over, but the brush is left
    // white: a test that fills must choose its own colour first.
    PaintedBitmap() : bitmap(20, 20) {
        bitmap.Canvas().Brush().SetColor(clWhite);
        bitmap.Canvas().FillRect(Rect(0, 0, 20, 20));
    }
    TBitmap bitmap;
};

TEST_F(PaintedBitmap, FilledRectangleLeavesOutRightAndBottomEdge) {
    bitmap.Canvas().Brush().SetColor(clRed);
    // Covers columns 2 to 5 and rows 3 to 7; the checks below sit on both sides of each far edge.
    bitmap.Canvas().FillRect(Rect(2, 3, 6, 8));
    EXPECT_EQ(bitmap.Pixel(2, 3), clRed);
    EXPECT_EQ(bitmap.Pixel(5, 7), clRed);
    EXPECT_EQ(bitmap.Pixel(6, 7), clWhite);
    EXPECT_EQ(bitmap.Pixel(5, 8), clWhite);
    EXPECT_EQ(bitmap.Pixel(1, 3), clWhite);
}

TEST_F(PaintedBitmap, RectangleOutlinesWithPenAndFillsWithBrushInsideItsArea) {
    TCanvas& c = bitmap.Canvas();
    c.Pen().SetColor(clBlue);
    c.Brush().SetColor(clYellow);
    // The right and bottom bounds are left out here too, so the outline runs through column 7 and
    // row 7, not 8.
    c.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(bitmap.Pixel(2, 2), clBlue);
    EXPECT_EQ(bitmap.Pixel(7, 7), clBlue);
    EXPECT_EQ(bitmap.Pixel(7, 4), clBlue);
    EXPECT_EQ(bitmap.Pixel(4, 4), clYellow);
    EXPECT_EQ(bitmap.Pixel(8, 8), clWhite);
    EXPECT_EQ(bitmap.Pixel(8, 4), clWhite);
}

TEST_F(PaintedBitmap, LineLeavesOutItsLastPoint) {
    TCanvas& c = bitmap.Canvas();
    c.Pen().SetColor(clBlack);
    c.MoveTo(1, 5);
    c.LineTo(10, 5);
    EXPECT_EQ(bitmap.Pixel(1, 5), clBlack);
    EXPECT_EQ(bitmap.Pixel(9, 5), clBlack);
    EXPECT_EQ(bitmap.Pixel(10, 5), clWhite);
    // The pen moves to the end point although it was not painted, so a line drawn on from there
    // paints that pixel once.
    EXPECT_EQ(c.PenPos(), Point(10, 5));
}

// A line along an axis covers exactly the pixels from its first point up to the one before its
// last, in either direction, on a bitmap and through a moved and clipped widget painter alike.
TEST(PaintedLines, AxisLinesCoverTheirPixelsUpToTheEnd) {
    struct TCase {
        TPoint From;
        TPoint To;
    };
    // Covers both directions on both axes, a line of two pixels and one of a single pixel, and
    // lines that touch the bitmap's edges. Several run beyond the 20 x 24 clip, so the widget
    // painter has to cut them.
    const TCase cases[] = {
        {{2, 3}, {30, 3}},  {{30, 5}, {2, 5}},  {{4, 1}, {4, 25}}, {{6, 25}, {6, 1}},
        {{10, 8}, {12, 8}}, {{10, 9}, {11, 9}}, {{0, 0}, {39, 0}}, {{8, 29}, {8, 0}},
    };
    const TPoint origin{3, 2};      // where the borrowed painter's control sits
    const TRect clip{0, 0, 20, 24}; // the part of it the painter may paint
    const QRgb white = qRgb(255, 255, 255);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.From.X << "," << c.From.Y << " to " << c.To.X << "," << c.To.Y);
        // Works out the expected pixels without the canvas. For the line from (30, 5) to (2, 5)
        // there are 28 steps of -1 in x, giving x = 30 down to 3 and leaving out 2. The division
        // yields a unit step only because one of the two differences is zero, so this does not
        // serve slanted lines.
        const auto covered = [&c](int x, int y) {
            const int steps = std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y));
            for (int i = 0; i < steps; ++i)
                if (x == c.From.X + (c.To.X - c.From.X) / steps * i &&
                    y == c.From.Y + (c.To.Y - c.From.Y) / steps * i)
                    return true;
            return false;
        };
        // Nothing fills this bitmap first; the comparison relies on new pixels being white.
        TBitmap bitmap(40, 30);
        bitmap.Canvas().Pen().SetColor(clNavy);
        bitmap.Canvas().MoveTo(c.From.X, c.From.Y);
        bitmap.Canvas().LineTo(c.To.X, c.To.Y);

        // Large enough for the 40 x 30 area moved by (3, 2), so the reads below stay inside the
        // image.
        QImage widget(50, 40, QImage::Format_RGB32);
        widget.fill(white);
        {
            QPainter painter(&widget);
            painter.translate(origin.X, origin.Y);
            // Set after the move, so the clip counts in the control's coordinates; in the image it
            // covers x from 3 to 22 and y from 2 to 25.
            painter.setClipRect(clip.Left, clip.Top, clip.Width(), clip.Height());
            // The canvas only borrows the painter, so it is declared after it and is destroyed
            // first.
            TPainterCanvas canvas(painter, Rect(0, 0, 40, 30));
            canvas.Pen().SetColor(clNavy);
            canvas.MoveTo(c.From.X, c.From.Y);
            canvas.LineTo(c.To.X, c.To.Y);
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool on = covered(x, y);
                ASSERT_EQ(bitmap.Pixel(x, y), on ? clNavy : clWhite) << x << "," << y;
                // The clip is tested before the origin is added. On the line at y = 3, pixel (19,
                // 3) shows up at (22, 5) of the image, while (20, 3) is cut off.
                const bool shown = on && clip.Contains({x, y});
                ASSERT_EQ(widget.pixel(x + origin.X, y + origin.Y),
                          shown ? ToQColor(clNavy).rgb() : white)
                    << "through the widget painter at " << x << "," << y;
            }
    }
}

// Fills through a widget's painter keep to its clip and the canvas's, and leave the painter as
// its widget set it up.
TEST(PaintedFills, FillsThroughAWidgetPainterKeepToBothClipsAndLeaveThePainterAlone) {
    QImage widget(40, 30, QImage::Format_RGB32);
    widget.fill(Qt::white);
    // Stays open to the end of the test, because its own state is examined after the canvas is
    // gone.
    QPainter painter(&widget);
    painter.translate(2, 1);
    painter.setClipRect(0, 0, 30, 20);
    // Pen and brush get colours that the canvas never uses, so any trace it leaves on the painter
    // would show.
    painter.setPen(Qt::red);
    painter.setBrush(Qt::green);
    // Takes the control's coordinates and adds the painter's move of (2, 1).
    const auto colourAt = [&widget](int x, int y) {
        return QColor(widget.pixel(x + 2, y + 1));
    };
    {
        // The canvas lives in a block of its own, so the painter is checked after the canvas has
        // been destroyed.
        TPainterCanvas canvas(painter, Rect(0, 0, 38, 29));
        canvas.Brush().SetColor(clNavy);
        // Asks for columns 0 to 35, but the painter's clip ends after column 29.
        canvas.FillRect(Rect(0, 0, 36, 4));
        canvas.Brush().SetColor(clMaroon);
        canvas.FrameRect(Rect(4, 6, 10, 12));
        // This clip adds to the painter's and does not replace it: columns 0 to 7 and rows 14 to
        // 27 meet the painter's rows 0 to 19, which leaves rows 14 to 19.
        canvas.SetClipRect(Rect(0, 14, 8, 28));
        canvas.Brush().SetColor(clOlive);
        // Starts above the canvas's clip and ends below the painter's, so one fill tests both: row
        // 13 is held back by the first and row 20 by the second.
        canvas.FillRect(Rect(0, 12, 36, 28));
    }
    EXPECT_EQ(colourAt(29, 3), ToQColor(clNavy));
    EXPECT_EQ(colourAt(30, 3), QColor(Qt::white)) << "outside the widget painter's clip";
    EXPECT_EQ(colourAt(4, 6), ToQColor(clMaroon));
    EXPECT_EQ(colourAt(9, 11), ToQColor(clMaroon));
    EXPECT_EQ(colourAt(5, 7), QColor(Qt::white)) << "a frame leaves its inside";
    EXPECT_EQ(colourAt(7, 14), ToQColor(clOlive));
    EXPECT_EQ(colourAt(7, 13), QColor(Qt::white)) << "outside the canvas's clip";
    EXPECT_EQ(colourAt(7, 20), QColor(Qt::white)) << "outside the widget painter's clip";
    EXPECT_EQ(colourAt(8, 14), QColor(Qt::white)) << "outside the canvas's clip";
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
    // Qt gives this rectangle in the painter's moved coordinates, so it equals the one set above
    // without the (2, 1).
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(2, 1));
}

TEST_F(PaintedBitmap, FrameRectDrawsOnePixelBorderWithTheBrush) {
    bitmap.Canvas().Brush().SetColor(clGreen);
    // Uses the brush and not the pen; the border runs through rows and columns 3 and 8.
    bitmap.Canvas().FrameRect(Rect(3, 3, 9, 9));
    EXPECT_EQ(bitmap.Pixel(3, 3), clGreen);
    EXPECT_EQ(bitmap.Pixel(8, 8), clGreen);
    EXPECT_EQ(bitmap.Pixel(5, 5), clWhite);
    EXPECT_EQ(bitmap.Pixel(9, 9), clWhite);
}

TEST_F(PaintedBitmap, ClipRegionAndExcludedRectanglesKeepPixels) {
    TCanvas& c = bitmap.Canvas();
    c.SetClipRect(Rect(0, 0, 10, 10));
    // The exclusion is cut out of the clip set just before, so the order of the two calls matters.
    c.ExcludeClipRect(Rect(4, 4, 6, 6));
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
    EXPECT_EQ(bitmap.Pixel(4, 4), clWhite);
    EXPECT_EQ(bitmap.Pixel(12, 12), clWhite);
    // ClipRect reports the surrounding rectangle, so the hole does not show in it.
    EXPECT_EQ(c.ClipRect(), Rect(0, 0, 10, 10));
}

TEST_F(PaintedBitmap, SavedStateComesBackWithClipAndTools) {
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clRed);
    const int depth = c.SaveState();
    c.Brush().SetColor(clBlue);
    c.Font().SetName("Tahoma");
    c.SetClipRect(Rect(0, 0, 2, 2));
    // The depth returned by SaveState names the state to go back to, and everything set since is
    // undone in one call.
    c.RestoreState(depth);
    EXPECT_EQ(c.Brush().Color(), clRed);
    EXPECT_EQ(c.Font().Name(), "宋体");
    // No clip was set when the state was saved, so restoring removes the clip altogether.
    EXPECT_FALSE(c.HasClip());
}

TEST_F(PaintedBitmap, BrushCopyShowsTheBrushWhereTheBitmapHasTheTransparentColour) {
    TBitmap glyph(4, 4);
    glyph.Canvas().Brush().SetColor(clFuchsia);
    glyph.Canvas().FillRect(Rect(0, 0, 4, 4));
    glyph.SetPixel(1, 1, clNavy);
    bitmap.Canvas().Brush().SetColor(clYellow);
    // The glyph's fuchsia pixels take the canvas's brush colour and the others are copied, so
    // glyph pixel (1, 1) lands as navy on (11, 11).
    bitmap.Canvas().BrushCopy(Rect(10, 10, 14, 14), glyph, Rect(0, 0, 4, 4), clFuchsia);
    EXPECT_EQ(bitmap.Pixel(10, 10), clYellow);
    EXPECT_EQ(bitmap.Pixel(11, 11), clNavy);
    EXPECT_EQ(bitmap.Pixel(14, 14), clWhite);
}

TEST_F(PaintedBitmap, MaskRasterOperationPaintsBrushWhereMaskIsBlack) {
    TBitmap mask(4, 4);
    // Made monochrome before it is drawn on, so the red pixel below is stored as black.
    mask.SetMonochrome(true);
    mask.SetPixel(0, 0, clBlack);
    mask.SetPixel(3, 3, clRed); // any colour but white is black in a mask
    bitmap.Canvas().Brush().SetColor(clBlue);
    // Black mask pixels paint the brush and white ones leave the destination. Mask pixels (0, 0)
    // and (3, 3) land on (5, 5) and (8, 8), while (6, 6) lies under a white one.
    bitmap.Canvas().CopyBitmap(Rect(5, 5, 9, 9), mask, Point(0, 0), ROP_DSPDxax);
    EXPECT_EQ(bitmap.Pixel(5, 5), clBlue);
    EXPECT_EQ(bitmap.Pixel(8, 8), clBlue);
    EXPECT_EQ(bitmap.Pixel(6, 6), clWhite);
    // A raster operation that the canvas does not know throws instead of painting something else.
    EXPECT_THROW(bitmap.Canvas().CopyBitmap(Rect(0, 0, 1, 1), mask, Point(0, 0), 0x00660046),
                 EInvalidOperation);
}

TEST_F(PaintedBitmap, TransparentDrawKeepsTheDestinationUnderTheTransparentColour) {
    TBitmap glyph(2, 2);
    glyph.Canvas().Brush().SetColor(clLime);
    glyph.Canvas().FillRect(Rect(0, 0, 2, 2));
    glyph.SetPixel(1, 0, clRed);
    glyph.SetTransparent(true); // automatic: the bottom-left pixel's colour
    // The bottom-left pixel is lime, so the three lime pixels are skipped and only the red one is
    // painted.
    bitmap.Canvas().Draw(0, 0, glyph);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.Pixel(1, 0), clRed);
}

TEST_F(PaintedBitmap, TextIsDrawnInTheFontColour) {
    TCanvas& c = bitmap.Canvas();
    // A clear brush paints no background behind the text, so the pixels counted below belong to
    // the characters.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Font().SetColor(clBlack);
    c.Font().SetHeight(-16);
    c.TextOut(1, 1, "国");
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            dark += bitmap.Pixel(x, y) != clWhite;
    EXPECT_GT(dark, 10);
    EXPECT_GT(c.TextWidth("国国"), c.TextWidth("国"));
}

// A canvas keeps what it knows of the fonts it drew with; text must come out as a fresh canvas
// draws it, whichever fonts came before and in whatever order.
TEST(PaintedText, TextLooksTheSameWhateverTheCanvasDrewBefore) {
    struct TCase {
        TFontData Font;
        TBrushStyle Brush;
        unsigned Align;
        String Text;
    };
    const auto font = [](const char* name, int height, TFontStyles style, TColor color) {
        TFontData data;
        data.Name = name;
        data.Height = height;
        data.Style = style;
        data.Color = color;
        return data;
    };
    // Neighbouring cases change style, height, colour, family or alignment, so a canvas that
    // reuses a remembered font wrongly gives a different picture. The last case has no text, and
    // there only the cell's background can appear.
    const TCase cases[] = {
        {font("宋体", -12, {}, clBlack), TBrushStyle::bsSolid, DT_RIGHT, "1,234.50"},
        {font("宋体", -12, {}, clRed), TBrushStyle::bsSolid, DT_CENTER, "1,234.50"},
        {font("宋体", -12, {fsBold}, clBlack), TBrushStyle::bsSolid, DT_LEFT, "资产 Wg"},
        {font("宋体", -16, {}, clNavy), TBrushStyle::bsClear, DT_RIGHT, "资产 Wg"},
        {font("宋体", -12, {fsItalic, fsUnderline}, clBlack), TBrushStyle::bsSolid, DT_LEFT,
         "Wg 资产"},
        {font("Sans", -12, {}, clBlack), TBrushStyle::bsSolid, DT_CENTER, "Wg 资产"},
        {font("宋体", 15, {}, clMaroon), TBrushStyle::bsSolid, DT_RIGHT, "0"},
        {font("宋体", -12, {}, clBlack), TBrushStyle::bsSolid, DT_LEFT, ""},
    };
    // Clears the picture, sets up the tools and draws the text both through DrawText and through
    // TextOut, returning its width. Fresh and shared canvases go through the same steps, so a
    // difference can only come from what the canvas remembers.
    const auto paint = [](TCanvas& canvas, const TCase& c) {
        canvas.Brush().SetColor(clWhite);
        // Must wipe the whole picture, or remains of the previous case would make the shared
        // bitmap differ from the fresh one.
        canvas.FillRect(Rect(0, 0, 90, 40));
        canvas.Font().SetValues(c.Font);
        canvas.Brush().SetColor(clYellow);
        canvas.Brush().SetStyle(c.Brush);
        // Made anew for each call, as DrawText takes a rectangle that it can change.
        TRect cell = Rect(2, 2, 88, 20);
        canvas.DrawText(c.Text, cell, c.Align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        canvas.TextOut(2, 22, c.Text);
        return canvas.TextWidth(c.Text);
    };
    // The reference pictures and widths, one per case, each from a canvas that has drawn nothing
    // else.
    std::vector<QImage> fresh;
    std::vector<int> freshWidths;
    for (const TCase& c : cases) {
        TBitmap bitmap(90, 40);
        freshWidths.push_back(paint(bitmap.Canvas(), c));
        fresh.push_back(bitmap.Image());
    }
    TBitmap shared(90, 40);
    // The second round meets each font again after all the others were used, and its first case
    // follows the last one of the round before.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", case " << i);
            EXPECT_EQ(paint(shared.Canvas(), cases[i]), freshWidths[i]);
            EXPECT_TRUE(shared.Image() == fresh[i]);
        }
    EXPECT_FALSE(fresh[0] == fresh[1]) << "the colour alone tells the first two apart";
    // These two cases have the same text, bold at -12 and plain at -16, so equal widths would mean
    // that one was measured with the other's font.
    EXPECT_NE(freshWidths[2], freshWidths[3]);
}

// DrawText layout with the fixed metrics: 6 pixels a narrow character, 12 a wide one, lines of 12.
struct DrawTextCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    String text;
    TRect rect;
    unsigned flags;
    std::vector<String> lines;
    // Goes with lines index by index: the place where each line starts.
    std::vector<TPoint> origins;
};

class DrawTextLayout : public testing::TestWithParam<DrawTextCase> {};

TEST_P(DrawTextLayout, LaysOutLines) {
    const DrawTextCase& c = GetParam();
    TRecordingCanvas canvas;
    // A copy, because the parameter is constant and DrawText wants a rectangle it can change.
    TRect rect = c.rect;
    const int height = canvas.DrawText(c.text, rect, c.flags);
    const auto calls = canvas.CallsOf(TCanvasOp::DrawText);
    // All lines of one DrawText are recorded as a single call, and reading calls[0] below depends
    // on it.
    ASSERT_EQ(calls.size(), 1u);
    std::vector<String> lines;
    std::vector<TPoint> origins;
    for (const TTextLine& line : calls[0].Lines) {
        lines.push_back(line.Text);
        origins.push_back(line.Origin);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(origins, c.origins);
    // The returned height counts the lines laid out and not the height of the rectangle.
    EXPECT_EQ(height, 12 * static_cast<int>(c.lines.size()));
}

// Expected places follow from the fixed metrics. Centred, "ab" is 12 wide and starts at (100 - 12)
// / 2 = 44 and (40 - 12) / 2 = 14. At the bottom right, two wide characters start at 100 - 24 = 76
// and 40 - 12 = 28. Breaking at 45 keeps "aaa bbb" with 7 * 6 = 42, and at 40 keeps three wide
// characters with 36. The ellipsis keeps three letters, as 6 * 6 = 36 fits into 40 but one more
// letter makes 42.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextLayout,
    testing::Values(
        DrawTextCase{"LeftTop", "ab", Rect(10, 10, 100, 50), DT_LEFT, {"ab"}, {{10, 10}}},
        DrawTextCase{"CentreVertical",
                     "ab",
                     Rect(0, 0, 100, 40),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     {"ab"},
                     {{44, 14}}},
        DrawTextCase{"RightBottom",
                     "中文",
                     Rect(0, 0, 100, 40),
                     DT_RIGHT | DT_BOTTOM | DT_SINGLELINE,
                     {"中文"},
                     {{76, 28}}},
        DrawTextCase{
            "PrefixRemoved", "&Save", Rect(0, 0, 100, 20), DT_SINGLELINE, {"Save"}, {{0, 0}}},
        DrawTextCase{"NoPrefixKeepsAmpersand",
                     "A&&B",
                     Rect(0, 0, 100, 20),
                     DT_SINGLELINE | DT_NOPREFIX,
                     {"A&&B"},
                     {{0, 0}}},
        DrawTextCase{
            "DoubleAmpersand", "A&&B", Rect(0, 0, 100, 20), DT_SINGLELINE, {"A&B"}, {{0, 0}}},
        DrawTextCase{
            "LineBreaks", "one\r\ntwo", Rect(0, 0, 100, 50), 0, {"one", "two"}, {{0, 0}, {0, 12}}},
        DrawTextCase{"SingleLineIgnoresBreaks",
                     "one\r\ntwo",
                     Rect(0, 0, 100, 50),
                     DT_SINGLELINE,
                     {"onetwo"},
                     {{0, 0}}},
        DrawTextCase{"WordBreakAtBlanks",
                     "aaa bbb ccc",
                     Rect(0, 0, 45, 50),
                     DT_WORDBREAK,
                     {"aaa bbb", "ccc"},
                     {{0, 0}, {0, 12}}},
        DrawTextCase{"WordBreakBetweenChineseCharacters",
                     "一二三四五",
                     Rect(0, 0, 40, 50),
                     DT_WORDBREAK,
                     {"一二三", "四五"},
                     {{0, 0}, {0, 12}}},
        DrawTextCase{"LongWordOverflows",
                     "abcdefghij",
                     Rect(0, 0, 30, 50),
                     DT_WORDBREAK,
                     {"abcdefghij"},
                     {{0, 0}}},
        DrawTextCase{"EndEllipsis",
                     "abcdefghij",
                     Rect(0, 0, 40, 20),
                     DT_SINGLELINE | DT_END_ELLIPSIS,
                     {"abc..."},
                     {{0, 0}}},
        DrawTextCase{"FittingTextKeepsNoEllipsis",
                     "abc",
                     Rect(0, 0, 40, 20),
                     DT_SINGLELINE | DT_END_ELLIPSIS,
                     {"abc"},
                     {{0, 0}}}),
    [](const auto& info) { return String(info.param.name); });

TEST(DrawText, CalcRectMeasuresWithoutDrawing) {
    TRecordingCanvas canvas;
    // Starts with no height, and DT_CALCRECT is expected to set the right and bottom edges.
    TRect rect = Rect(5, 5, 200, 5);
    EXPECT_EQ(canvas.DrawText("ab\ncdef", rect, DT_CALCRECT), 24);
    // The wider line "cdef" takes 4 * 6 = 24, so right is 5 + 24 = 29; two lines of 12 put the
    // bottom at 29 as well.
    EXPECT_EQ(rect, Rect(5, 5, 29, 29));
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(DrawText, AcceleratorIsMarkedAndClipIsTheRectangle) {
    TRecordingCanvas canvas;
    TRect rect = Rect(0, 0, 80, 20);
    canvas.DrawText("文件(&F)", rect, DT_SINGLELINE);
    const auto call = canvas.CallsOf(TCanvasOp::DrawText).at(0);
    // Counts characters from zero in the text without its ampersand: two Chinese characters, the
    // bracket, then F at 3.
    EXPECT_EQ(call.Lines.at(0).AcceleratorIndex, 3);
    EXPECT_EQ(call.Clip, rect);
    rect = Rect(0, 0, 80, 20);
    canvas.DrawText("x", rect, DT_NOCLIP);
    // The second recorded call; with DT_NOCLIP it carries no clip at all, not even an empty one.
    EXPECT_FALSE(canvas.CallsOf(TCanvasOp::DrawText).at(1).Clip.has_value());
}

TEST(RecordingCanvas, RecordsTheStateOfEachCall) {
    TRecordingCanvas canvas;
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(Rect(0, 0, 10, 10));
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().SetColor(clRed);
    canvas.TextRect(Rect(0, 0, 10, 10), 1, 2, "x");
    canvas.FillRect(Rect(3, 3, 3, 9)); // empty: nothing to record
    ASSERT_EQ(canvas.Calls().size(), 2u);
    // The brush was changed after this fill, so each call must keep its own copy of the state. The
    // system colour is recorded as it was set and not resolved to RGB.
    EXPECT_EQ(canvas.Calls()[0].BrushColor, clBtnFace);
    EXPECT_EQ(canvas.Calls()[1].BrushStyle, TBrushStyle::bsClear);
    EXPECT_EQ(canvas.Calls()[1].FontColor, clRed);
    EXPECT_EQ(canvas.Calls()[1].Points.at(0), Point(1, 2));
    EXPECT_EQ(canvas.Texts(), std::vector<String>{"x"});
}

TEST(Colors, SystemColoursComeFromOnePalette) {
    // System colours have the highest bit set, which makes them negative as a signed TColor and
    // sets them apart from plain RGB values.
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0x8000000Fu);
    EXPECT_LT(clBtnFace, 0);
    const TColor face = ColorToRGB(clBtnFace);
    SetSysColor(TSystemColorIndex::BtnFace, clRed);
    EXPECT_EQ(ColorToRGB(clBtnFace), clRed);
    // The palette is common to all tests, so without this later ones would see a red button face.
    ResetSysColors();
    EXPECT_EQ(ColorToRGB(clBtnFace), face);
    // Red is in the lowest byte: 1 + 2 * 256 + 3 * 65536 = 0x030201.
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), 0x030201);
}

TEST(Fonts, ChineseFacesMapToTheInstalledCjkFont) {
    // Chinese and Latin names of the faces are both known, and upper or lower case makes no
    // difference.
    for (const char* name : {"宋体", "SimSun", "simsun", "新细明体", "黑体"})
        EXPECT_EQ(MapFontFamily(name), InstalledCjkFamily()) << name;
    EXPECT_EQ(MapFontFamily("Tahoma"), "Tahoma");
    TFont font;
    font.SetHeight(-13);
    // A negative height is in pixels and converts at 96 per inch: 13 * 72 / 96 = 9.75, rounded to
    // 10. The other way, size 9 gives 9 * 96 / 72 = 12, stored as -12.
    EXPECT_EQ(font.Size(), 10);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
}

} // namespace
