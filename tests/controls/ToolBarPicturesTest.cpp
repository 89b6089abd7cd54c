// The document forms' tool pictures: one drawn 18 x 18 picture at each image index, each its own.
#include "controls/ToolBarPictures.h"

#include "platform/ui/Bitmap.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;
using namespace kovi;

namespace {

// Every image of the list: 18 x 18, transparent around a picture of its own.
void ExpectDistinctDrawnPictures(const TImageList& images) {
    // Each image is compared with those before it, so each pair is compared once and a failure
    // names both.
    std::vector<std::vector<TColor>> seen;
    for (int index = 0; index < images.Count(); ++index) {
        SCOPED_TRACE(index);
        TBitmap bitmap;
        images.GetBitmap(index, bitmap);
        // The size is asserted because the loops below read a fixed 18 x 18 pixels. A failed
        // assertion leaves this helper only; the calling test goes on.
        ASSERT_EQ(bitmap.Width(), 18);
        ASSERT_EQ(bitmap.Height(), 18);
        EXPECT_TRUE(bitmap.Transparent());
        EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
        EXPECT_EQ(bitmap.Pixel(0, 17), clFuchsia) << "the corner stays transparent";
        std::vector<TColor> pixels;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                pixels.push_back(bitmap.Pixel(x, y));
        const auto drawn = std::count_if(pixels.begin(), pixels.end(),
                                         [](TColor pixel) { return pixel != clFuchsia; });
        // The integer division gives 324 / 8 = 40, so at least 41 pixels must be drawn.
        EXPECT_GT(drawn, 18 * 18 / 8) << "a picture, not a speck";
        for (std::size_t other = 0; other < seen.size(); ++other)
            EXPECT_NE(pixels, seen[other]) << "the same picture as image " << other;
        seen.push_back(std::move(pixels));
    }
}

TEST(ToolBarPictures, EveryIndexHasItsOwnPictureAndTheSingleFormsFollow) {
    TImageList images(18, 18);
    AddDocumentToolPictures(images);
    ASSERT_EQ(images.Count(), DocumentToolImageCount);
    EXPECT_EQ(images.Count(), SignOffToolImage + 1);

    // The return value is the index of the first picture added, equal to the count before the
    // call. The two new ones follow the document pictures without moving them.
    EXPECT_EQ(AddSingleFormToolPictures(images), DocumentToolImageCount);
    ASSERT_EQ(images.Count(), DocumentToolImageCount + 2);
    ExpectDistinctDrawnPictures(images);
}

TEST(ToolBarPictures, AListOfAnotherSizeIsRefusedAndStaysEmpty) {
    // The middle size is wrong in its height alone, so checking only the width would let it
    // through.
    for (const auto& [width, height] : {std::pair{16, 16}, std::pair{18, 16}, std::pair{24, 18}}) {
        SCOPED_TRACE(width * 100 + height);
        TImageList images(width, height);
        EXPECT_THROW(AddDocumentToolPictures(images), EInvalidGraphic);
        EXPECT_THROW(AddSingleFormToolPictures(images), EInvalidGraphic);
        // The refusal comes before anything is added, so a caller never gets a partly filled list.
        EXPECT_EQ(images.Count(), 0);
    }
}

} // namespace
