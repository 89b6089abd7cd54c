/*
 * Turns character drawings into tool button images and adds them to image lists. Each drawing is
 * an array of rows whose letters are looked up in ToolColors, and two tables of drawings fix the
 * order of the images. Both public functions hand their table to AddPictures, which checks the
 * list's image size, builds the pictures, paints them into one bitmap and adds that with fuchsia
 * as the mask. The tables are constant and the working objects are local, so no state is kept
 * between calls and a second call adds the images again.
 */
#include "controls/ToolBarPictures.h"

#include "controls/PixelPicture.h"
#include "platform/ui/Bitmap.h"

#include <span>
#include <string_view>
#include <vector>

namespace kovi {

namespace {

// Width and height in pixels of each drawing, one character to a pixel: 18 strings of 18
// characters. Changing it means redrawing all the row arrays, and the message in AddPictures names
// the size as well. Letters are case-sensitive in the palette: 'g' is gray and 'G' is green.
constexpr int PictureSize = 18;

// One palette for every picture; '.' is the transparent blank around them.
constexpr TPictureColor ToolColors[] = {
    {'.', platform::clFuchsia}, {'k', platform::clBlack},  {'g', platform::clGray},
    {'s', platform::clSilver},  {'w', platform::clWhite},  {'n', platform::clNavy},
    {'b', platform::clBlue},    {'y', platform::clYellow}, {'o', platform::clOlive},
    {'r', platform::clRed},     {'m', platform::clMaroon}, {'G', platform::clGreen},
    {'l', platform::clLime},    {'a', platform::clAqua},
};

// A new page with a green plus.
constexpr std::string_view AddRows[] = {
    "..................", "..kkkkkkkk........", "..kwwwwwwkk.......", "..kwwwwwwksk......",
    "..kwwwwwwkssk.....", "..kwwwwwwkkkkk....", "..kwwwwwwwwwwk....", "..kwwwwwwwwwwk....",
    "..kwwwwwwwwwwk....", "..kwwwwwwwwwGlG...", "..kwwwwwwwwwGlG...", "..kwwwwwwwwwGlG...",
    "..kwwwwwwGGGGlGGGG", "..kwwwwwwlllllllll", "..kwwwwwwGGGGlGGGG", "..kwwwwwwwwwGlG...",
    "..kkkkkkkkkkGlG...", "............GlG...",
};

// A magnifying glass.
constexpr std::string_view QueryRows[] = {
    "..................", ".....kkkk.........", "...kkkkkkkk.......", "..kkkaaaakkk......",
    "..kkwwwaaakk......", ".kkawwwaaaakk.....", ".kkawwwaaaakk.....", ".kkaaaaaaaakk.....",
    ".kkaaaaaaaakk.....", "..kkaaaaaakk......", "..kkkaaaakkkm.....", "...kkkkkkkkomm....",
    ".....kkkk.mmomm...", "...........mmomm..", "............mmomm.", ".............mmomm",
    "..............mmmm", "...............mmm",
};

// A pencil writing on a page.
constexpr std::string_view EditRows[] = {
    "..............kkkk", ".kkkkkkkk....kkrrk", ".kwwwwwwkk..kkrrrk", ".kwwwwwwkskkkkrrkk",
    ".kwwwwwwkskkykkkk.", ".kwwwwwwkkkyyykk..", ".kwgggggkkyyykk...", ".kwwwwwkkyyykk....",
    ".kwgggkkyyykk.....", ".kwwwkksyykkk.....", ".kwggkysskkwk.....", ".kwwwksskkwwk.....",
    ".kwggkskkwwwk.....", ".kwwwkwwwwwwk.....", ".kwggggggwwwk.....", ".kwwwwwwwwwwk.....",
    ".kkkkkkkkkkkk.....", "..................",
};

// A red cross.
constexpr std::string_view DeleteRows[] = {
    "..................", "..rr..........rr..", ".rrrr........rrrr.", ".rrmrr......rrmrr.",
    "..rrmrr....rrmrr..", "...rrmrr..rrmrr...", "....rrmrrrrmrr....", ".....rrmrrmrr.....",
    "......rrmmrr......", "......rrmmrr......", ".....rrmrrmrr.....", "....rrmrrrrmrr....",
    "...rrmrr..rrmrr...", "..rrmrr....rrmrr..", ".rrmrr......rrmrr.", ".rrrr........rrrr.",
    "..rr..........rr..", "..................",
};

// A printer with a sheet in and one out.
constexpr std::string_view PrintRows[] = {
    "..................", "....kkkkkkkkkk....", "....kwwwwwwwwk....", "....kwggggggwk....",
    "....kwwwwwwwwk....", "....kwggggggwk....", ".kkkkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwwwk.",
    ".kssssssssssssssk.", ".ksssssssssssGlsk.", ".ksggggggggggggsk.", ".ksgkkkkkkkkkkgsk.",
    ".kkkkwwwwwwwwkkkk.", "....kwggggggwk....", "....kwwwwwwwwk....", "....kwggggggwk....",
    "....kkkkkkkkkk....", "..................",
};

// To the first record: a bar and a triangle pointing left.
constexpr std::string_view FirstRows[] = {
    "..................", "..................", "..................", "...nnn.......bb...",
    "...nnn......bbb...", "...nnn....bbbbb...", "...nnn...bbbbbb...", "...nnn.bbbbbbbb...",
    "...nnnbbbbbbbbb...", "...nnn.bbbbbbbb...", "...nnn...bbbbbb...", "...nnn....bbbbb...",
    "...nnn......bbb...", "...nnn.......bb...", "...nnn............", "..................",
    "..................", "..................",
};

// To the record before: a triangle pointing left.
constexpr std::string_view PriorRows[] = {
    "..................", "..................", "..................", "...........bb.....",
    "..........bbb.....", "........bbbbb.....", ".......bbbbbb.....", ".....bbbbbbbb.....",
    "....bbbbbbbbb.....", ".....bbbbbbbb.....", ".......bbbbbb.....", "........bbbbb.....",
    "..........bbb.....", "...........bb.....", "..................", "..................",
    "..................", "..................",
};

// To the record after: a triangle pointing right.
constexpr std::string_view NextRows[] = {
    "..................", "..................", "..................", ".....b............",
    ".....bbb..........", ".....bbbb.........", ".....bbbbbb.......", ".....bbbbbbb......",
    ".....bbbbbbbbb....", ".....bbbbbbb......", ".....bbbbbb.......", ".....bbbb.........",
    ".....bbb..........", ".....b............", "..................", "..................",
    "..................", "..................",
};

// To the last record: a triangle pointing right and a bar.
constexpr std::string_view LastRows[] = {
    "..................", "..................", "..................", "...b........nnn...",
    "...bbb......nnn...", "...bbbb.....nnn...", "...bbbbbb...nnn...", "...bbbbbbb..nnn...",
    "...bbbbbbbbbnnn...", "...bbbbbbb..nnn...", "...bbbbbb...nnn...", "...bbbb.....nnn...",
    "...bbb......nnn...", "...b........nnn...", "............nnn...", "..................",
    "..................", "..................",
};

// A round arrow.
constexpr std::string_view RefreshRows[] = {
    ".........G........", ".........GG.......", ".......G.GGGG.....", ".....GGl.GGGGG....",
    "....Glll.GGGG.....", "...GllGG.GG.......", "..GGlG...G....GG..", "..GlG........GlG..",
    "..GlG........GlG..", "..GlG........GlG..", "..GlG........GlG..", "..GlG........GlG..",
    "..GGlG......GlGG..", "...GllGG..GGllG...", "....GlllGGlllG....", ".....GGllllGG.....",
    ".......GGGG.......", "..................",
};

// A diskette.
constexpr std::string_view SaveRows[] = {
    "..................", ".kkkkkkkkkkkkkkkk.", ".knnkwwwwwwwwknnk.", ".knnkggggggggknnk.",
    ".knnkwwwwwwwwknnk.", ".knnkggggggggknnk.", ".knnkwwwwwwwwknnk.", ".knnkkkkkkkkkknnk.",
    ".knnnnnnnnnnnnnnk.", ".knnnnnnnnnnnnnnk.", ".knnnkkkkkkkknnnk.", ".knnnknnssssknnnk.",
    ".knnnknnssssknnnk.", ".knnnknnssssknnnk.", ".knnnknnssssknnnk.", ".knnnknnssssknnnk.",
    "..kkkkkkkkkkkkkkk.", "..................",
};

// An arrow turning back.
constexpr std::string_view CancelRows[] = {
    "......r...........", ".....rr...........", "....rrr...........", "...rrrrrrr........",
    ".rrrrrrrrrrrr.....", "...rrrrrrrrrrr....", "....rrrrrrrrrrr...", ".....rr.....rrr...",
    "......r.....rrr...", ".............rrr..", ".............rrr..", "............rrr...",
    "............rrr...", ".....rrr..rrrrr...", "....rrrrrrrrrr....", ".....rrrrrrrr.....",
    "........rr........", "..................",
};

// A green tick.
constexpr std::string_view ConfirmRows[] = {
    "..................", "..................", "..................", "..................",
    "...............l..", "..............ll..", ".............llG..", "............llG...",
    "...........llG....", "..l.......llG.....", "..ll.....llG......", "..Gll...llG.......",
    "...Gll.llG........", "....GlllG.........", ".....GlG..........", "......G...........",
    "..................", "..................",
};

// A greyed tick, crossed out.
constexpr std::string_view UnConfirmRows[] = {
    "..................", "..................", "..................", "..................",
    "...............s..", "..............ss..", ".............ssg..", "............ssg...",
    "...........ssg....", "..s.......ssg.....", "..ss.....srr....rr", "..gss...ssgrr..rr.",
    "...gss.ssg..rrrr..", "....gsssg....rr...", ".....gsg....rrrr..", "......g....rr..rr.",
    "..........rr....rr", "..................",
};

// A page with a red no-entry sign.
constexpr std::string_view InvalidRows[] = {
    "..................", "..kkkkkkkk........", "..kwwwwwwkk.......", "..kwwwwwwksk......",
    "..kwwwwwwkssk.....", "..kwggggggkkkk....", "..kwwwwwwwwwwk....", "..kwgggggrrrrrr...",
    "..kwwwwwrrrrrrrr..", "..kwgggrrrrwwkrrr.", "..kwwwwrrrrrwk.rr.", "..kwwwwrrwrrrk.rr.",
    "..kwwwwrrwwrrr.rr.", "..kwwwwrrwwwrrrrr.", "..kwwwwrrrwwwrrrr.", "..kwwwwwrrrrrrrr..",
    "..kkkkkkkrrrrrr...", "..................",
};

// Three boxes of a flow chart.
constexpr std::string_view FlowRows[] = {
    "..................", ".nnnnnnn..........", ".naaaaan..........", ".naaaaankkkkkk....",
    ".naaaaan....kkk...", ".nnnnnnn.....k....", "....k.....nnnnnnn.", "....k.....naaaaan.",
    "....k.....naaaaan.", "....k.....naaaaan.", "...kkk....nnnnnnn.", "....k........k....",
    ".nnnnnnn.....k....", ".naaaaan.k...k....", ".naaaaankkkkkk....", ".naaaaan.k........",
    ".nnnnnnn..........", "..................",
};

// A paper clip.
constexpr std::string_view AttachRows[] = {
    "..................", "........kggg......", "........g.k.g.....", ".......kg..kg.....",
    ".....kgkg..kg.....", ".....kgkgkgkg.....", ".....kgkgkgkg.....", ".....kgkgkgkg.....",
    ".....kgkgkgkg.....", ".....kgkgkgkg.....", ".....kgkgkgkg.....", ".....kgkgkgkg.....",
    ".....kgkgggkg.....", ".....kg....kg.....", ".....kg....kg.....", "......kg..kg......",
    ".......kggg.......", "..................",
};

// A paper clip on a page: the document has attachments.
constexpr std::string_view AttachedRows[] = {
    ".............kggg.", "............k.g.g.", ".kkkkkkkk...kg..kg", ".kwwwwwwkkkgkg..kg",
    ".kwwwwwwkskgkgkgkg", ".kwwwwwwkskgkgkgkg", ".kwwwwwwkkkgkgkgkg", ".kwggggggwkgkgkgkg",
    ".kwwwwwwwwkgkgkgkg", ".kwggggggwkgkgkgkg", ".kwwwwwwwwkgkgkgkg", ".kwggggggwkgkgggkg",
    ".kwwwwwwwwkgk...kg", ".kwggggggwkgk...kg", ".kwwwwwwwwwkg..kg.", ".kwggggggwwwkggg..",
    ".kwwwwwwwwwwk.....", "..kkkkkkkkkkk.....",
};

// A signed page with a red seal.
constexpr std::string_view SignOffRows[] = {
    "..................", ".kkkkkkkk.........", ".kwwwwwwkk........", ".kwwwwwwksk.......",
    ".kwwwwwwkssk......", ".kwggggggkkkk.....", ".kwwwwwwwwwwk.....", ".kwggggggwwwk.....",
    ".kwwwwwwwwwrrrr...", ".kwggggggwrrwwrr..", ".kwwwwwwwrrwwwwrr.", ".kwwbwbwwrwwrrrwr.",
    ".kwwbwbwrrwwrwrwrr", ".kwbwbwbwrwwrwrwr.", ".kwwwwwwwrrwrrrrr.", ".kwwwwwwwwrrwwrr..",
    ".kkkkkkkkkkrrrr...", "..................",
};

// A pocket calculator.
constexpr std::string_view CalculatorRows[] = {
    "..kkkkkkkkkkkkkk..", "..kssssssssssssk..", "..kskkkkkkkkkksk..", "..ksklllGGGGGksk..",
    "..ksklllllGGGksk..", "..kskkkkkkkkkksk..", "..kssssssssssssk..", "..kswwswwswwsrrk..",
    "..kswwswwswwsrrk..", "..kssssssssssssk..", "..kswwswwswwsrrk..", "..kswwswwswwsrrk..",
    "..kssssssssssssk..", "..kswwswwswwsrrk..", "..kswwswwswwsrrk..", "..kssssssssssssk..",
    "..kssssssssssssk..", "..kkkkkkkkkkkkkk..",
};

// A funnel of coloured bands.
constexpr std::string_view ColorFilterRows[] = {
    "..................", ".kkkkkkkkkkkkkkkk.", "..krrrrrrrrrrrrk..", "...krrrrrrrrrrk...",
    "....kyyyyyyyyk....", ".....kyyyyyyk.....", "......kllllk......", ".......llll.......",
    ".......kllk.......", ".......kbbk.......", ".......kbbk.......", ".......kbbk.......",
    ".......kbbk.......", ".......kbbk.......", ".......kbbk.......", ".......kbkk.......",
    ".......kk.........", "..................",
};
using TPictureRows = std::span<const std::string_view>;

// In the order of their image indexes.
constexpr TPictureRows DocumentPictures[] = {
    AddRows,     QueryRows, EditRows,    DeleteRows,   PrintRows,   FirstRows,   PriorRows,
    NextRows,    LastRows,  RefreshRows, SaveRows,     CancelRows,  ConfirmRows, UnConfirmRows,
    InvalidRows, FlowRows,  AttachRows,  AttachedRows, SignOffRows,
};
// The position in the table is the image index: AddRows is 0, PrintRows 4, SaveRows 10 and
// SignOffRows 18, which makes 19 in all. The check stops the build when a drawing is added or
// removed without changing the count. It does not notice two entries that changed places, so new
// drawings are best put at the end, where they shift no existing index.
static_assert(std::size(DocumentPictures) == DocumentToolImageCount);

// These drawings have a table of their own because they are added to a list separately from the
// document set, and are found by an offset from the index that AddSingleFormToolPictures returns.
constexpr TPictureRows SingleFormPictures[] = {CalculatorRows, ColorFilterRows};
// Ties the offsets to the order of the table above: the calculator must stay first and the funnel
// second. The check sees the constants but not the table, so swapping the two entries would still
// compile and show each button with the other's picture.
static_assert(CalculatorToolImageOffset == 0 && ColorFilterToolImageOffset == 1);

// Shared by both public functions. The steps run from rows to pictures, from pictures to one
// bitmap and from the bitmap to the image list. The list is touched in the last step alone, so an
// exception in an earlier one leaves it as it was. The result is the one AddMasked gives, passed
// on unchanged.
int AddPictures(platform::TImageList& images, std::span<const TPictureRows> rows) {
    // The size is tested before any painting, since the drawings are not scaled: a list of 16 x 16
    // images raises EInvalidGraphic here, and so does one of 18 x 16, because either side being
    // wrong is enough.
    if (images.Width() != PictureSize || images.Height() != PictureSize)
        throw platform::EInvalidGraphic("The tool pictures are 18 x 18 pixels");
    std::vector<TPixelPicture> pictures;
    // Room for all the pictures at once, 19 for the document table and 2 for the single-form
    // table, so the vector does not move its elements while it grows.
    pictures.reserve(rows.size());
    // Follows the order of the table, which the image indexes depend on. Every picture gets the
    // same palette, so a letter new to a drawing needs an entry in ToolColors first.
    for (const TPictureRows& pictureRows : rows)
        pictures.emplace_back(pictureRows, ToolColors);
    // PaintPictures takes pointers, not the pictures themselves. They are gathered in a second
    // loop, after the last emplace_back: adding to the vector later could move its elements and
    // leave the pointers dangling.
    std::vector<const TPixelPicture*> strip;
    // The loop variable has to be a reference. A copy would end with each turn of the loop, and
    // its address would be worthless by the time of painting.
    for (const TPixelPicture& picture : pictures)
        strip.push_back(&picture);
    platform::TBitmap bitmap;
    // One bitmap receives all the pictures, so the list is extended by a single call rather than
    // once per picture. The vector that owns the pictures is still in scope here, as the pointers
    // in strip require.
    PaintPictures(bitmap, strip);
    // The mask colour must be the one '.' has in ToolColors. If just one of them were changed, the
    // blank around the drawings would show as a coloured square. For the same reason a drawing
    // cannot use fuchsia as a visible colour.
    return images.AddMasked(bitmap, platform::clFuchsia);
}

} // namespace

// The index of the first new image is not handed back, so the fixed document indexes hold for a
// list that was empty before the call. In a list that already has 5 images, AddRows would be image
// 5 and SaveRows 15.
void AddDocumentToolPictures(platform::TImageList& images) {
    AddPictures(images, DocumentPictures);
}

// May be used on a list that already has images, provided the caller keeps the result and adds the
// offsets to it: with 7 returned, the calculator is image 7 + 0 and the colour filter 7 + 1 = 8. A
// list of the wrong image size raises EInvalidGraphic instead of giving an index.
int AddSingleFormToolPictures(platform::TImageList& images) {
    return AddPictures(images, SingleFormPictures);
}

} // namespace kovi
