/*
 * Checks how a bitmap stores its pixels, reports changes and copies itself, and how named bitmap
 * resources and image lists hand pictures out. The tests write through one route, such as
 * SetPixel, a raw scan line or the canvas, and read back through another, so they pin down that
 * the routes share one picture. Change tracking runs through the Modified flag and OnChange
 * together. Resources are registered under a name by free functions, outside any bitmap, so the
 * tests that register a good one also unregister it.
 */
#include "platform/ui/Bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

TEST(Bitmap, ScanLinesHaveTheClassicLayouts) {
    TBitmap bitmap(3, 2, TPixelFormat::pf24bit);
    bitmap.SetPixel(1, 0, RGB(10, 20, 30));
    const Byte* line = bitmap.ScanLine(0);
    ASSERT_NE(line, nullptr);
    // Pixel 1 starts at byte 1 * 3 = 3.
    EXPECT_EQ(line[3], 30); // blue, green, red
    EXPECT_EQ(line[4], 20);
    EXPECT_EQ(line[5], 10);
    // Rows are 0 and 1, so row 2 yields null instead of a pointer past the end.
    EXPECT_EQ(bitmap.ScanLine(2), nullptr);

    // The row layout changes with the format, so the pointer taken above is not used again and
    // ScanLine is asked anew.
    bitmap.SetPixelFormat(TPixelFormat::pf1bit);
    bitmap.SetPixel(0, 1, clBlack);
    EXPECT_EQ(bitmap.ScanLine(1)[0] & 0x80, 0); // leftmost pixel in the highest bit, black = 0
    // Pixel 1 of the row was never painted, so its bit is still 1, which is white.
    EXPECT_EQ(bitmap.ScanLine(1)[0] & 0x40, 0x40);
}

TEST(Bitmap, ScanLineWritesAreAnnouncedBySettingModified) {
    TBitmap bitmap(2, 1);
    std::vector<TColor> seen; // the pixel a listener finds at each change
    bitmap.OnChange = [&](TObject*) {
        seen.push_back(bitmap.Pixel(1, 0));
    };
    EXPECT_TRUE(bitmap.Modified()) << "made";
    bitmap.SetModified(false);
    EXPECT_FALSE(bitmap.Modified());
    // Bytes 3 to 5 are pixel 1 because a new bitmap here has three bytes a pixel.
    Byte* const line = bitmap.ScanLine(0);
    line[3] = 30;
    line[4] = 20;
    line[5] = 10;
    // The bitmap cannot notice writes through a raw pointer, so nothing is announced until
    // SetModified(true).
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(bitmap.Modified());
    bitmap.SetModified(true);
    EXPECT_EQ(seen, std::vector<TColor>{RGB(10, 20, 30)});
    EXPECT_TRUE(bitmap.Modified());
    bitmap.SetModified(false);
    bitmap.SetPixel(0, 0, clRed);
    EXPECT_TRUE(bitmap.Modified()) << "every change sets it";
    // One call came from SetModified(true) and one from SetPixel; clearing the flag calls no
    // listener.
    EXPECT_EQ(seen.size(), 2U);
}

TEST(Bitmap, MonochromeKeepsWhiteAndBlackensTheRest) {
    TBitmap bitmap(3, 1);
    bitmap.SetPixel(0, 0, clWhite);
    // One step off white in a single channel is enough to turn black; brightness does not count.
    bitmap.SetPixel(1, 0, RGB(254, 255, 255));
    bitmap.SetPixel(2, 0, clBlack);
    bitmap.SetMonochrome(true);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.Pixel(1, 0), clBlack);
    EXPECT_EQ(bitmap.Pixel(2, 0), clBlack);
    // Painting on a monochrome bitmap keeps it black and white.
    bitmap.Canvas().Brush().SetColor(clRed);
    bitmap.Canvas().FillRect(Rect(0, 0, 1, 1));
    // This pixel was white before the fill, so black shows that the red was painted and converted.
    EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
    EXPECT_TRUE(bitmap.Monochrome());
}

TEST(Bitmap, ResizeKeepsThePictureAndMakesNewPixelsWhite) {
    TBitmap bitmap(2, 2);
    bitmap.SetPixel(1, 1, clRed);
    bitmap.SetWidth(4);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(1, 1), clRed);
    EXPECT_EQ(bitmap.Pixel(3, 1), clWhite);
    // Columns now run from 0 to 3, and reading outside them gives clNone.
    EXPECT_EQ(bitmap.Pixel(4, 1), clNone);
    bitmap.SetPixel(9, 9, clRed); // outside: nothing happens
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelUnlessFixed) {
    TBitmap bitmap(2, 2);
    // In a bitmap of height 2 the bottom row is y = 1.
    bitmap.SetPixel(0, 1, clFuchsia);
    EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
    // Giving a colour also switches the mode to fixed, while clDefault below returns to the corner
    // pixel.
    bitmap.SetTransparentColor(clOlive);
    EXPECT_EQ(bitmap.TransparentMode(), TTransparentMode::tmFixed);
    EXPECT_EQ(bitmap.TransparentColor(), clOlive);
    bitmap.SetTransparentColor(clDefault);
    EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
}

TEST(Bitmap, ResourcesAreFoundByNameIgnoringCase) {
    QImage image(19, 14, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // The span points into bytes, which stays alive until the name is unregistered below.
    RegisterBitmapResource("CHECKED", std::span(reinterpret_cast<const Byte*>(bytes.constData()),
                                                static_cast<std::size_t>(bytes.size())));
    TBitmap bitmap;
    bitmap.LoadFromResourceName("checked");
    EXPECT_EQ(bitmap.Width(), 19);
    EXPECT_EQ(bitmap.Pixel(3, 3), clRed);
    UnregisterBitmapResource("Checked");
    EXPECT_THROW(bitmap.LoadFromResourceName("CHECKED"), EResNotFound);
    const Byte garbage[] = {1, 2, 3};
    // Unreadable data is refused on registering, not at the first load.
    EXPECT_THROW(RegisterBitmapResource("BAD", garbage), EInvalidGraphic);
}

TEST(Bitmap, PaintedResourceIsPaintedOnceWhenFirstLoaded) {
    int paints = 0;
    bool fail = true;
    // The painter holds references to paints and fail, so it must be unregistered before they go
    // out of scope.
    RegisterBitmapResource("Painted", [&](TBitmap& bitmap) {
        ++paints;
        if (fail)
            throw EInvalidGraphic("not yet");
        bitmap.SetSize(4, 3);
        bitmap.SetPixel(1, 2, clNavy);
    });
    EXPECT_EQ(paints, 0) << "registering paints nothing";
    TBitmap bitmap(2, 2);
    EXPECT_THROW(bitmap.LoadFromResourceName("PAINTED"), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 2) << "a failed paint leaves the bitmap as it was";
    fail = false;
    // Only the first of these loads runs the painter: one failed run plus this one makes 2.
    for (int load = 0; load < 2; ++load) {
        TBitmap loaded;
        loaded.LoadFromResourceName("painted");
        EXPECT_EQ(loaded.Width(), 4);
        EXPECT_EQ(loaded.Height(), 3);
        EXPECT_EQ(loaded.Pixel(1, 2), clNavy);
    }
    EXPECT_EQ(paints, 2) << "painted again after the failure, then kept";
    UnregisterBitmapResource("PAINTED");
    EXPECT_THROW(bitmap.LoadFromResourceName("PAINTED"), EResNotFound);
}

TEST(Bitmap, CanvasDrawingIsSeenInPixelsAtOnce) {
    TBitmap bitmap(5, 5);
    bitmap.Canvas().Brush().SetColor(clBlue);
    bitmap.Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(bitmap.Pixel(4, 4), clBlue);
    TBitmap copy;
    int changes = 0;
    copy.OnChange = [&](TObject*) {
        ++changes;
    };
    // The cast picks the overload that takes any persistent object, where the type is checked at
    // run time.
    copy.Assign(static_cast<const TPersistent*>(&bitmap));
    bitmap.SetPixel(0, 0, clRed);
    // The copy has pixels of its own, so painting the source afterwards does not reach it.
    EXPECT_EQ(copy.Pixel(0, 0), clBlue);
    EXPECT_EQ(changes, 1);
    copy.Assign(static_cast<const TPersistent*>(nullptr));
    EXPECT_TRUE(copy.Empty());
    TFont font;
    // A font cannot be turned into a bitmap, so the assignment throws.
    EXPECT_THROW(copy.Assign(&font), EConvertError);
}

TEST(ImageList, CutsBitmapsIntoCellsAndDrawsByIndex) {
    TBitmap strip(32, 16);
    strip.Canvas().Brush().SetColor(clRed);
    strip.Canvas().FillRect(Rect(0, 0, 16, 16));
    strip.Canvas().Brush().SetColor(clLime);
    strip.Canvas().FillRect(Rect(16, 0, 32, 16));
    TImageList list(16, 16);
    // Add returns the index of the first new cell; a 32 pixel strip gives 32 / 16 = 2 cells.
    EXPECT_EQ(list.Add(strip), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap target(16, 16);
    list.Draw(target.Canvas(), 0, 0, 1);
    EXPECT_EQ(target.Pixel(5, 5), clLime);
    // Valid indexes are 0 and 1, and the first one past the end throws.
    EXPECT_THROW(list.Draw(target.Canvas(), 0, 0, 2), EInvalidOperation);
}

} // namespace
