// Pictures written as rows of characters: how they are read, how they are painted side by side,
// and every picture the module carries, pixel for pixel.
#include "controls/PixelPicture.h"

#include "controls/GlyphLibrary.h"
#include "controls/ModuleBitmaps.h"
#include "controls/SortPictures.h"
#include "controls/StatusPictures.h"
#include "controls/ToolBarPictures.h"
#include "platform/ui/Bitmap.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using namespace platform;
using namespace kovi;

namespace {

// The order gives the indexes: '.' is 0 and 'k' is 1. The expected tables below rely on it.
constexpr TPictureColor TwoColors[] = {{'.', clFuchsia}, {'k', clBlack}};

TEST(PixelPicture, RowsAreReadAsPaletteIndexes) {
    constexpr std::string_view rows[] = {".k.", "kk."};
    const TPixelPicture picture(rows, TwoColors);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    const int expected[2][3] = {{0, 1, 0}, {1, 1, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(picture.IndexAt(x, y), expected[y][x]) << x << "," << y;
            EXPECT_EQ(picture.ColorAt(x, y), expected[y][x] ? clBlack : clFuchsia);
        }
    // The limits are exclusive: with a width of 3 and a height of 2, the last valid pixel is (2,
    // 1).
    EXPECT_THROW(picture.IndexAt(3, 0), std::out_of_range);
    EXPECT_THROW(picture.IndexAt(0, 2), std::out_of_range);
    EXPECT_THROW(picture.IndexAt(-1, 0), std::out_of_range);
}

TEST(PixelPicture, MalformedPicturesAreRefused) {
    constexpr std::string_view ragged[] = {"..", "..."};
    constexpr std::string_view unknown[] = {"..", ".x"};
    constexpr std::string_view emptyRow[] = {""};
    constexpr std::string_view fine[] = {".k"};
    std::vector<TPictureColor> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({static_cast<char>('a' + i), clBlack});
    // The spans only refer to the arrays above and own nothing. The vector of colours is filled
    // before a span is taken from it, since a later push_back could move its elements.
    struct TCase {
        const char* What;
        std::span<const std::string_view> Rows;
        std::span<const TPictureColor> Palette;
    };
    for (const TCase& c :
         {TCase{"no rows", {}, TwoColors}, TCase{"an empty row", emptyRow, TwoColors},
          TCase{"rows of two widths", ragged, TwoColors},
          TCase{"a character without a colour", unknown, TwoColors}, TCase{"no colours", fine, {}},
          TCase{"seventeen colours", fine, seventeen}}) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(TPixelPicture(c.Rows, c.Palette), EInvalidGraphic);
    }
}

TEST(PixelPicture, PicturesArePaintedSideBySideWithTheCornerTransparent) {
    constexpr std::string_view left[] = {"k.", ".."};
    constexpr std::string_view right[] = {"kkk", "k.k"};
    constexpr std::string_view tall[] = {"k", "k", "k"};
    const TPixelPicture a(left, TwoColors);
    const TPixelPicture b(right, TwoColors);
    const TPixelPicture c(tall, TwoColors);
    // Both pictures are 2 rows high, as a strip requires; their widths, 2 and 3, may differ.
    const TPixelPicture* const strip[] = {&a, &b};

    // Starts with another size and pixel format than the result, so the checks below show that
    // PaintPictures replaces both.
    TBitmap bitmap(7, 7, TPixelFormat::pf32bit);
    int changes = 0;
    bitmap.OnChange = [&](TObject*) {
        ++changes;
    };
    PaintPictures(bitmap, strip);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    // Only asks for at least one notice, so painting may report its steps singly or together.
    EXPECT_GT(changes, 0) << "who shows the bitmap hears of its new pictures";
    const std::string_view expected[] = {"k.kkk", "..k.k"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), expected[y][x] == 'k' ? clBlack : clFuchsia)
                << x << "," << y;
    EXPECT_TRUE(bitmap.Transparent());
    // Of the four corners of the finished strip only the bottom left one is fuchsia, so this also
    // tells which corner gives the transparent colour.
    EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);

    // Heights of 2 and 3 cannot share a strip and are refused, whereas an empty strip is allowed
    // and leaves an empty bitmap.
    const TPixelPicture* const uneven[] = {&a, &c};
    EXPECT_THROW(PaintPictures(bitmap, uneven), EInvalidGraphic);
    PaintPictures(bitmap, {});
    EXPECT_TRUE(bitmap.Empty());
}

// A digest of a bitmap's size and pixels (FNV-1a).
std::uint64_t Digest(const TBitmap& bitmap) {
    std::uint64_t hash = 1469598103934665603ULL;
    // Takes each value byte by byte, lowest first, using shifts, so the digest does not depend on
    // the machine's byte order. The product wraps around in 64 bits, which is well defined for
    // unsigned numbers.
    const auto add = [&hash](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 1099511628211ULL;
        }
    };
    // The size goes in before the pixels, so a 2 x 3 and a 3 x 2 bitmap with the same run of
    // pixels get different digests. The stored digests depend on this order and on walking row by
    // row.
    add(static_cast<std::uint32_t>(bitmap.Width()));
    add(static_cast<std::uint32_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            add(static_cast<std::uint32_t>(bitmap.Pixel(x, y)));
    return hash;
}

// Folds the digests of all images into one number. Multiplying by 31 before each addition makes
// the order count, so two swapped pictures change the result. An empty list gives 0.
std::uint64_t DigestOfList(const std::function<void(TImageList&)>& fill, int size) {
    TImageList images(size, size);
    fill(images);
    std::uint64_t hash = 0;
    for (int index = 0; index < images.Count(); ++index) {
        TBitmap bitmap;
        images.GetBitmap(index, bitmap);
        hash = hash * 31 + Digest(bitmap);
    }
    return hash;
}

// The pictures as they were first drawn: a change to how pictures are read or painted must
// leave every pixel as it was.
TEST(PixelPicture, EveryPictureOfTheModuleKeepsItsPixels) {
    struct TResourceCase {
        const char* Name;
        std::uint64_t Digest;
    };
    // These pictures are loaded by resource name and have a digest each, so a failure names the
    // picture that changed.
    for (const TResourceCase& c : {
             TResourceCase{CheckedBitmapName, 6668813933537468955ULL},
             TResourceCase{UncheckedBitmapName, 12976466752377632582ULL},
             TResourceCase{GrayedBitmapName, 3233186826092015627ULL},
             TResourceCase{ConfirmedPictureName, 18409630225388808258ULL},
             TResourceCase{InvalidPictureName, 3261909885917733418ULL},
             TResourceCase{NoGoodPictureName, 1485961527016955722ULL},
             TResourceCase{ConfirmedEnglishPictureName, 3423221061026393154ULL},
             TResourceCase{InvalidEnglishPictureName, 17984802767982065538ULL},
             TResourceCase{NoGoodEnglishPictureName, 13121595306268233914ULL},
         }) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        bitmap.LoadFromResourceName(c.Name);
        EXPECT_EQ(Digest(bitmap), c.Digest);
    }

    std::uint64_t glyphs = 0;
    // The highest number is included. A number for which LoadBmp returns false adds nothing, and
    // the others are folded in ascending order into one digest.
    for (int number = 0; number <= GetMaxBmpID(); ++number) {
        TBitmap bitmap;
        if (LoadBmp(bitmap, number))
            glyphs = glyphs * 31 + Digest(bitmap);
    }
    EXPECT_EQ(glyphs, 13697285805157499437ULL) << "the numbered glyphs";
    EXPECT_EQ(DigestOfList(AddDocumentToolPictures, 18), 2603431258324883342ULL)
        << "the document tool pictures";
    // The lambda calls the function with the list alone, which gives it the shape DigestOfList
    // expects.
    EXPECT_EQ(DigestOfList([](TImageList& images) { AddSingleFormToolPictures(images); }, 18),
              9213290564514459021ULL)
        << "the single form's tool pictures";
    EXPECT_EQ(DigestOfList(AddSortPictures, 8), 2217409649117085792ULL) << "the sort marks";
}

} // namespace
