#include "controls/ModuleBitmaps.h"

#include "controls/PixelPicture.h"
#include "platform/ui/Bitmap.h"

namespace kovi {

namespace {

const std::initializer_list<TPictureColor> BoxColors = {
    {'.', platform::clFuchsia}, {'k', platform::clBlack}, {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clWhite},
};

// A sunken 13 x 13 box; the inside of the grayed box is light grey, its mark grey.
const TPixelPicture& UncheckedBox() {
    static const TPixelPicture picture(
        {
            "...ddddddddddddw...",
            "...dkkkkkkkkkkgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dgggggggggggw...",
            "...wwwwwwwwwwwww...",
            "...................",
        },
        BoxColors);
    return picture;
}

const TPixelPicture& CheckedBox() {
    static const TPixelPicture picture(
        {
            "...ddddddddddddw...",
            "...dkkkkkkkkkkgw...",
            "...dkwwwwwwwwwgw...",
            "...dkwwwwwwwkwgw...",
            "...dkwwwwwwkkwgw...",
            "...dkwkwwwkkkwgw...",
            "...dkwkkwkkkwwgw...",
            "...dkwkkkkkwwwgw...",
            "...dkwwkkkwwwwgw...",
            "...dkwwwkwwwwwgw...",
            "...dkwwwwwwwwwgw...",
            "...dgggggggggggw...",
            "...wwwwwwwwwwwww...",
            "...................",
        },
        BoxColors);
    return picture;
}

const TPixelPicture& GrayedBox() {
    static const TPixelPicture picture(
        {
            "...ddddddddddddw...",
            "...dkkkkkkkkkkgw...",
            "...dkggggggggggw...",
            "...dkgggggggdggw...",
            "...dkggggggddggw...",
            "...dkgdgggdddggw...",
            "...dkgddgdddgggw...",
            "...dkgdddddggggw...",
            "...dkggdddgggggw...",
            "...dkgggdggggggw...",
            "...dkggggggggggw...",
            "...dgggggggggggw...",
            "...wwwwwwwwwwwww...",
            "...................",
        },
        BoxColors);
    return picture;
}

// Registers the module's bitmaps for as long as the module is loaded.
class TModuleBitmaps {
public:
    TModuleBitmaps() {
        Register(CheckedBitmapName, CheckedBox());
        Register(UncheckedBitmapName, UncheckedBox());
        Register(GrayedBitmapName, GrayedBox());
    }
    ~TModuleBitmaps() {
        for (const char* name : {CheckedBitmapName, UncheckedBitmapName, GrayedBitmapName})
            platform::UnregisterBitmapResource(name);
    }
    TModuleBitmaps(const TModuleBitmaps&) = delete;
    TModuleBitmaps& operator=(const TModuleBitmaps&) = delete;

private:
    static void Register(const char* name, const TPixelPicture& picture) {
        const std::vector<platform::Byte> file = picture.EncodeBitmapFile();
        platform::RegisterBitmapResource(name, file);
    }
};

const TModuleBitmaps moduleBitmaps;

} // namespace

} // namespace kovi
