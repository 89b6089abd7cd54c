#include "controls/GlyphLibrary.h"

#include "controls/PixelPicture.h"

#include <vector>

namespace kovi {

using platform::RGB;

namespace {

const std::initializer_list<TPictureColor> GlyphColors = {
    {'.', platform::clFuchsia}, {'k', platform::clBlack}, {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clWhite}, {'b', platform::clNavy},
    {'c', RGB(200, 232, 255)},  {'r', RGB(208, 32, 32)},  {'y', RGB(255, 216, 160)},
    {'n', RGB(32, 150, 48)},
};

// The disabled look of a picture drawn in GlyphColors: its outline grey, its inside light.
const std::initializer_list<TPictureColor> DisabledColors = {
    {'.', platform::clFuchsia}, {'k', platform::clGray},   {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clSilver}, {'b', platform::clGray},
    {'c', platform::clSilver},  {'r', platform::clSilver}, {'y', platform::clSilver},
    {'n', platform::clSilver},
};

// A magnifying glass: look a value up.
const TPixelPicture& LookupGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "....kkkkk.......",
            "...kccwwck......",
            "..kcccwwcck.....",
            "..kccccccck.....",
            "..kccccccck.....",
            "..kccccccck.....",
            "...kccccck......",
            "....kkkkkd......",
            ".........ddd....",
            "..........ddd...",
            "...........ddd..",
            "............ddd.",
            ".............dd.",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A speech bubble with lines of text: pick a common phrase.
const TPixelPicture& PhraseGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            ".kkkkkkkkkkkkkk.",
            ".kwwwwwwwwwwwwk.",
            ".kwbbbbbbbbbwwk.",
            ".kwwwwwwwwwwwwk.",
            ".kwbbbbbbbwwwwk.",
            ".kwwwwwwwwwwwwk.",
            ".kwbbbbbbbbbbwk.",
            ".kwwwwwwwwwwwwk.",
            ".kkkkkwwkkkkkkk.",
            ".....kwk........",
            ".....kk.........",
            ".....k..........",
            "................",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A calendar page with one day marked: pick a date.
const TPixelPicture& DateGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "...k...k...k....",
            ".rrkrrrkrrrkrr..",
            ".rrrrrrrrrrrrr..",
            ".kwwwwwwwwwwwk..",
            ".kwkkwkkwkkwwk..",
            ".kwwwwwwwwwwwk..",
            ".kwkkwkkwkkwwk..",
            ".kwwwwwwwwwwwk..",
            ".kwkkwkkwrrwwk..",
            ".kwwwwwwwwwwwk..",
            ".kwkkwkkwkkwwk..",
            ".kwwwwwwwwwwwk..",
            ".kkkkkkkkkkkkk..",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A page of text under a magnifying glass: find.
const TPixelPicture& FindGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            ".kkkkkkkkk......",
            ".kwwwwwwwkk.....",
            ".kwggggwwwwk....",
            ".kwwwwwwwwwk....",
            ".kwggggggkkkk...",
            ".kwwwwwwkccwwk..",
            ".kwgggggkcccck..",
            ".kwwwwwwkcccck..",
            ".kwgggggwkkkkd..",
            ".kwwwwwwwwwwwdd.",
            ".kkkkkkkkkkkkkdd",
            "................",
            "................",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A green arrow down: find the next one.
const TPixelPicture& NextGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "..nnnnnnnnnnnn..",
            "...nnnnnnnnnn...",
            "....nnnnnnnn....",
            ".....nnnnnn.....",
            "......nnnn......",
            ".......nn.......",
            "................",
            "................",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A green arrow up: find the previous one.
const TPixelPicture& PreviousGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "................",
            "................",
            "................",
            ".......nn.......",
            "......nnnn......",
            ".....nnnnnn.....",
            "....nnnnnnnn....",
            "...nnnnnnnnnn...",
            "..nnnnnnnnnnnn..",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "......nnnn......",
            "................",
        },
        GlyphColors);
    return picture;
}

// A red cross: close.
const TPixelPicture& CloseGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "................",
            "..rr........rr..",
            "..rrr......rrr..",
            "...rrr....rrr...",
            "....rrr..rrr....",
            ".....rrrrrr.....",
            "......rrrr......",
            "......rrrr......",
            ".....rrrrrr.....",
            "....rrr..rrr....",
            "...rrr....rrr...",
            "..rrr......rrr..",
            "..rr........rr..",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A person: look a person up.
const TPixelPicture& PersonGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            "......kkkk......",
            ".....kyyyyk.....",
            "....kyyyyyyk....",
            "....kyyyyyyk....",
            "....kyyyyyyk....",
            ".....kyyyyk.....",
            "......kkkk......",
            "....kkbbbbkk....",
            "...kbbbbbbbbk...",
            "..kbbbbbbbbbbk..",
            "..kbbbbbbbbbbk..",
            "..kbbbbbbbbbbk..",
            "..kkkkkkkkkkkk..",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// A list with its selected line and a red cross: delete the selected items.
const TPixelPicture& DeleteSelectedGlyph() {
    static const TPixelPicture picture(
        {
            "................",
            ".kkkkkkkkkk.....",
            ".kwwwwwwwwk.....",
            ".kwggggggwk.....",
            ".kbbbbbbbbk.....",
            ".kbwwwwwwbkr...r",
            ".kbbbbbbbbk.r.r.",
            ".kwggggggwk..r..",
            ".kwwwwwwwwk.r.r.",
            ".kwggggggwkr...r",
            ".kwwwwwwwwk.....",
            ".kkkkkkkkkk.....",
            "................",
            "................",
            "................",
            "................",
        },
        GlyphColors);
    return picture;
}

// An eraser: clear the list. The button shows the second picture while disabled.
const std::initializer_list<std::string_view> EraserRows = {
    "................", "................", "........kkkkk...", ".......krrrrrk..",
    "......krrrrrrk..", ".....krrrrrrk...", "....kwkrrrrk....", "...kwwwkrrk.....",
    "..kwwwwwkk......", "..kwwwwwk.......", "...kwwwk........", "....kkk.........",
    "..........kkkkk.", "................", "................", "................",
};

const TPixelPicture& ClearGlyph() {
    static const TPixelPicture picture(EraserRows, GlyphColors);
    return picture;
}

const TPixelPicture& ClearGlyphDisabled() {
    static const TPixelPicture picture(EraserRows, DisabledColors);
    return picture;
}

std::vector<const TPixelPicture*> PicturesOf(int number) {
    using namespace GlyphNumber;
    switch (number) {
    case Clear:
        return {&ClearGlyph(), &ClearGlyphDisabled()};
    case Lookup:
        return {&LookupGlyph()};
    case Date:
        return {&DateGlyph()};
    case Phrase:
        return {&PhraseGlyph()};
    case Find:
        return {&FindGlyph()};
    case FindNext:
        return {&NextGlyph()};
    case FindPrevious:
        return {&PreviousGlyph()};
    case Close:
        return {&CloseGlyph()};
    case Person:
        return {&PersonGlyph()};
    case DeleteSelected:
        return {&DeleteSelectedGlyph()};
    default:
        return {};
    }
}

} // namespace

int GetMaxBmpID() {
    return GlyphNumber::DeleteSelected;
}

bool LoadBmp(platform::TBitmap& bitmap, int number) {
    const std::vector<const TPixelPicture*> pictures = PicturesOf(number);
    if (pictures.empty())
        return false;
    PaintPictures(bitmap, pictures);
    return true;
}

} // namespace kovi
