/*
 * Holds the button pictures as rows of characters and paints the one asked for by number. LoadBmp
 * looks the number up in a fixed table, turns the rows into palette indexes with TPixelPicture and
 * has PaintPictures fill the caller's bitmap. The tables are constants and nothing is cached, so
 * each call builds its picture anew. A glyph marked for it gets a second picture beside the first,
 * made from the same rows with a greyed palette.
 */
#include "controls/GlyphLibrary.h"

#include "controls/PixelPicture.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

namespace kovi {

using platform::RGB;

namespace {

// Every character used in the rows below needs an entry here, or building the TPixelPicture raises
// EInvalidGraphic. The dot is the background: each drawing has one in its bottom-left corner, and
// PaintPictures makes that pixel's colour transparent, so fuchsia must not be given to a visible
// part.
constexpr TPictureColor GlyphColors[] = {
    {'.', platform::clFuchsia}, {'k', platform::clBlack}, {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clWhite}, {'b', platform::clNavy},
    {'c', RGB(200, 232, 255)},  {'r', RGB(208, 32, 32)},  {'y', RGB(255, 216, 160)},
    {'n', RGB(32, 150, 48)},
};

// The disabled look of a picture drawn in GlyphColors: its outline grey, its inside light.
constexpr TPictureColor DisabledColors[] = {
    {'.', platform::clFuchsia}, {'k', platform::clGray},   {'d', platform::clGray},
    {'g', platform::clSilver},  {'w', platform::clSilver}, {'b', platform::clGray},
    {'c', platform::clSilver},  {'r', platform::clSilver}, {'y', platform::clSilver},
    {'n', platform::clSilver},
};

// A magnifying glass: look a value up.
constexpr std::string_view LookupRows[] = {
    "................", "....kkkkk.......", "...kccwwck......", "..kcccwwcck.....",
    "..kccccccck.....", "..kccccccck.....", "..kccccccck.....", "...kccccck......",
    "....kkkkkd......", ".........ddd....", "..........ddd...", "...........ddd..",
    "............ddd.", ".............dd.", "................", "................",
};

// A speech bubble with lines of text: pick a common phrase.
constexpr std::string_view PhraseRows[] = {
    "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwbbbbbbbbbwwk.",
    ".kwwwwwwwwwwwwk.", ".kwbbbbbbbwwwwk.", ".kwwwwwwwwwwwwk.", ".kwbbbbbbbbbbwk.",
    ".kwwwwwwwwwwwwk.", ".kkkkkwwkkkkkkk.", ".....kwk........", ".....kk.........",
    ".....k..........", "................", "................", "................",
};

// A calendar page with one day marked: pick a date.
constexpr std::string_view DateRows[] = {
    "................", "...k...k...k....", ".rrkrrrkrrrkrr..", ".rrrrrrrrrrrrr..",
    ".kwwwwwwwwwwwk..", ".kwkkwkkwkkwwk..", ".kwwwwwwwwwwwk..", ".kwkkwkkwkkwwk..",
    ".kwwwwwwwwwwwk..", ".kwkkwkkwrrwwk..", ".kwwwwwwwwwwwk..", ".kwkkwkkwkkwwk..",
    ".kwwwwwwwwwwwk..", ".kkkkkkkkkkkkk..", "................", "................",
};

// A page of text under a magnifying glass: find.
constexpr std::string_view FindRows[] = {
    "................", ".kkkkkkkkk......", ".kwwwwwwwkk.....", ".kwggggwwwwk....",
    ".kwwwwwwwwwk....", ".kwggggggkkkk...", ".kwwwwwwkccwwk..", ".kwgggggkcccck..",
    ".kwwwwwwkcccck..", ".kwgggggwkkkkd..", ".kwwwwwwwwwwwdd.", ".kkkkkkkkkkkkkdd",
    "................", "................", "................", "................",
};

// A green arrow down: find the next one.
constexpr std::string_view NextRows[] = {
    "................", "......nnnn......", "......nnnn......", "......nnnn......",
    "......nnnn......", "......nnnn......", "..nnnnnnnnnnnn..", "...nnnnnnnnnn...",
    "....nnnnnnnn....", ".....nnnnnn.....", "......nnnn......", ".......nn.......",
    "................", "................", "................", "................",
};

// A green arrow up: find the previous one.
constexpr std::string_view PreviousRows[] = {
    "................", "................", "................", "................",
    ".......nn.......", "......nnnn......", ".....nnnnnn.....", "....nnnnnnnn....",
    "...nnnnnnnnnn...", "..nnnnnnnnnnnn..", "......nnnn......", "......nnnn......",
    "......nnnn......", "......nnnn......", "......nnnn......", "................",
};

// A red cross: close.
constexpr std::string_view CloseRows[] = {
    "................", "................", "..rr........rr..", "..rrr......rrr..",
    "...rrr....rrr...", "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......",
    "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....", "...rrr....rrr...",
    "..rrr......rrr..", "..rr........rr..", "................", "................",
};

// A person: look a person up.
constexpr std::string_view PersonRows[] = {
    "................", "......kkkk......", ".....kyyyyk.....", "....kyyyyyyk....",
    "....kyyyyyyk....", "....kyyyyyyk....", ".....kyyyyk.....", "......kkkk......",
    "....kkbbbbkk....", "...kbbbbbbbbk...", "..kbbbbbbbbbbk..", "..kbbbbbbbbbbk..",
    "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................", "................",
};

// A list with its selected line and a red cross: delete the selected items.
constexpr std::string_view DeleteSelectedRows[] = {
    "................", ".kkkkkkkkkk.....", ".kwwwwwwwwk.....", ".kwggggggwk.....",
    ".kbbbbbbbbk.....", ".kbwwwwwwbkr...r", ".kbbbbbbbbk.r.r.", ".kwggggggwk..r..",
    ".kwwwwwwwwk.r.r.", ".kwggggggwkr...r", ".kwwwwwwwwk.....", ".kkkkkkkkkk.....",
    "................", "................", "................", "................",
};

// An eraser: clear the list. The button shows the second picture, greyed, while disabled.
constexpr std::string_view EraserRows[] = {
    "................", "................", "........kkkkk...", ".......krrrrrk..",
    "......krrrrrrk..", ".....krrrrrrk...", "....kwkrrrrk....", "...kwwwkrrk.....",
    "..kwwwwwkk......", "..kwwwwwk.......", "...kwwwk........", "....kkk.........",
    "..........kkkkk.", "................", "................", "................",
};

// One entry of the collection. Rows only views a character array, which must therefore outlive the
// entry; the arrays above are static, so they do.
struct TNumberedGlyph {
    int Number;
    std::span<const std::string_view> Rows;
    // True adds a greyed picture to the right of the normal one, which doubles the width of the
    // bitmap from 16 to 32 pixels.
    bool WithDisabledPicture;
};

// The order of the entries is free because LoadBmp compares the numbers one by one, but each
// number should occur once: of two equal ones only the first would be found.
constexpr TNumberedGlyph Collection[] = {
    {GlyphNumber::Clear, EraserRows, true},
    {GlyphNumber::Lookup, LookupRows, false},
    {GlyphNumber::Date, DateRows, false},
    {GlyphNumber::Phrase, PhraseRows, false},
    {GlyphNumber::Find, FindRows, false},
    {GlyphNumber::FindNext, NextRows, false},
    {GlyphNumber::FindPrevious, PreviousRows, false},
    {GlyphNumber::Close, CloseRows, false},
    {GlyphNumber::Person, PersonRows, false},
    {GlyphNumber::DeleteSelected, DeleteSelectedRows, false},
};

} // namespace

// Returns 47, the largest number in the table. If an entry with a higher number is added, that
// number must be returned here, since TGSpeedButton shows no glyph for anything above this value.
// Not every number up to it has a picture: 10, for instance, has none.
int GetMaxBmpID() {
    return GlyphNumber::DeleteSelected;
}

bool LoadBmp(platform::TBitmap& bitmap, int number) {
    const auto* const glyph =
        std::find_if(std::begin(Collection), std::end(Collection),
                     [number](const TNumberedGlyph& g) { return g.Number == number; });
    // Leaving before the bitmap is touched keeps the caller's old picture for a number without an
    // entry.
    if (glyph == std::end(Collection))
        return false;
    const TPixelPicture picture(glyph->Rows, GlyphColors);
    if (!glyph->WithDisabledPicture) {
        const TPixelPicture* const pictures[] = {&picture};
        PaintPictures(bitmap, pictures);
        return true;
    }
    // The same rows with the other palette give the same shape: in the eraser the black 'k'
    // outline turns grey and the red 'r' turns silver. Both palettes must know every character of
    // such a glyph.
    const TPixelPicture disabled(glyph->Rows, DisabledColors);
    // The normal picture comes first. Two pictures of 16 x 16 make a strip of 32 x 16, from which
    // TGSpeedButton works out 2 glyphs.
    const TPixelPicture* const pictures[] = {&picture, &disabled};
    PaintPictures(bitmap, pictures);
    return true;
}

} // namespace kovi
