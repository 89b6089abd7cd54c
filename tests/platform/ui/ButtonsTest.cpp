/*
 * Checks buttons, panels, splitters, images, radio groups and scroll boxes placed on the fixture's
 * form. Add creates a control there or inside a given parent, and the tests then drive it through
 * setters, properties addressed by name, or mouse calls in the control's own coordinates. Results
 * are read from the control's state and bounds, or from a recording canvas that lists the drawing
 * calls made by PaintTo. Event handlers only count calls, which shows how often a change is
 * reported.
 */
#include "platform/ui/Buttons.h"

#include "platform/core/Rtti.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RecordingCanvas.h"
#include "tests/platform/ui/UiFixture.h"

#include <QColor>
#include <QImage>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// A glyph of Cells pictures of 4x4 pixels on a transparent (bottom-left) olive background,
// each with a black pixel at (1, 1).
std::unique_ptr<TBitmap> MakeGlyph(int cells) {
    // The pictures lie side by side in one strip, so two cells make a bitmap of 8x4.
    auto glyph = std::make_unique<TBitmap>(4 * cells, 4);
    for (int x = 0; x < glyph->Width(); ++x)
        for (int y = 0; y < 4; ++y)
            glyph->SetPixel(x, y, clOlive);
    for (int c = 0; c < cells; ++c)
        glyph->SetPixel(c * 4 + 1, 1, clBlack);
    return glyph;
}

using SpeedButtons = OnForm;

TEST_F(SpeedButtons, AGroupKeepsOneButtonDown) {
    auto* a = Add<TSpeedButton>(0, 0);
    auto* b = Add<TSpeedButton>(30, 0);
    // This one gets no group index, so it acts as a plain push button at the end of the test.
    auto* plain = Add<TSpeedButton>(60, 0);
    for (TSpeedButton* button : {a, b})
        button->SetGroupIndex(1);
    int clicks = 0;
    b->OnClick = [&](TObject*) {
        ++clicks;
    };
    // Setting Down from code must not count as a click, or the count of 1 below would fail.
    a->SetDown(true);
    b->MouseDownAt(mbLeft, {}, 5, 5);
    b->MouseUpAt(mbLeft, {}, 5, 5);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(clicks, 1);
    // Pressing the button that is already down still clicks, which is the second of the two clicks
    // counted at the end.
    b->MouseDownAt(mbLeft, {}, 5, 5);
    b->MouseUpAt(mbLeft, {}, 5, 5);
    EXPECT_TRUE(b->Down()) << "without AllowAllUp the last button stays down";
    // From here on the group may have no button down, so SetDown(false) takes effect.
    b->SetAllowAllUp(true);
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down()) << "an ungrouped button never stays down";
    b->MouseDownAt(mbLeft, {}, 5, 5);
    b->MouseUpAt(mbLeft, {}, 50, 50); // released outside: no click
    EXPECT_EQ(clicks, 2);
}

TEST_F(SpeedButtons, GlyphPicturesByState) {
    auto* button = Add<TSpeedButton>();
    const auto glyph = MakeGlyph(1);
    button->SetGlyph(glyph.get());
    EXPECT_EQ(button->NumGlyphs(), 1);
    // Paints the button afresh and returns its one bitmap copy. The expectation does not stop the
    // lambda, so an empty call is returned instead of reading the first element of an empty list.
    const auto drawnGlyph = [&] {
        TRecordingCanvas canvas(button->ClientRect());
        button->PaintTo(canvas);
        const auto copies = canvas.CallsOf(TCanvasOp::CopyBitmap);
        EXPECT_EQ(copies.size(), 1u);
        return copies.empty() ? TCanvasCall{} : copies[0];
    };
    const TCanvasCall up = drawnGlyph();
    // Halves are dropped: (23 - 4) / 2 = 9 across and (22 - 4) / 2 = 9 down.
    EXPECT_EQ(up.Rect, Bounds(9, 9, 4, 4)) << "centred on the 23x22 face";
    TButtonGlyph pictures;
    pictures.Glyph()->Assign(glyph.get());
    // With a single picture in the glyph, the disabled look is made from it by greying.
    const QImage greyed = pictures.Picture(bsDisabled);
    EXPECT_EQ(qAlpha(greyed.pixel(0, 0)), 0) << "the background stays transparent";
    EXPECT_EQ(QColor(greyed.pixel(1, 1)), ToQColor(clBtnShadow)) << "the picture is greyed";
    const auto two = MakeGlyph(2);
    // The second picture starts at x = 4, so this pixel is read back at (2, 2) of that picture.
    two->SetPixel(4 + 2, 2, clRed); // the disabled picture has a red pixel of its own
    pictures.Glyph()->Assign(two.get());
    // With two pictures the disabled state shows the second one as it is and no longer greys the
    // first.
    pictures.SetNumGlyphs(2);
    EXPECT_EQ(QColor(pictures.Picture(bsDisabled).pixel(2, 2)), QColor(Qt::red));
}

TEST_F(SpeedButtons, BitmapButtonKinds) {
    auto* ok = Add<TBitBtn>();
    // The kind is set by property and value name, and it brings the caption, the modal result and
    // the Default flag with it.
    SetEnumProp(*ok, "Kind", "bkOK");
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    auto* cancel = Add<TBitBtn>();
    cancel->SetKind(bkCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    const auto glyph = MakeGlyph(2);
    ok->SetGlyph(glyph.get());
    // The count follows from the shape: 8 pixels wide by 4 high makes two square pictures.
    EXPECT_EQ(ok->NumGlyphs(), 2);
}

using Containers = OnForm;

TEST_F(Containers, PanelClientAreaIsInsideItsBevels) {
    auto* panel = Add<TPanel>(0, 0);
    panel->SetBounds(0, 0, 100, 40);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    // Each side loses 1 for the outer bevel, 1 for the inner bevel and 2 for the border, 4 in all.
    EXPECT_EQ(panel->ClientRect(), Rect(4, 4, 96, 36));
    auto* child = Add<TPanel>(0, 0, panel);
    child->SetAlign(alClient);
    // Children are placed in the panel's own coordinates, so a child that fills it starts at (4,
    // 4) and not at (0, 0).
    EXPECT_EQ(child->BoundsRect(), Rect(4, 4, 96, 36));
    panel->SetCaption("合计");
    TRecordingCanvas canvas(panel->ClientRect());
    panel->PaintTo(canvas);
    EXPECT_EQ(canvas.Texts(), (std::vector<String>{"合计"}));
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::Polyline).size(), 4u) << "two bevels of two edges";
}

TEST_F(Containers, SplitterResizesTheControlBesideIt) {
    auto* left = Add<TPanel>();
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* splitter = Add<TSplitter>();
    // Left must lie beyond the panel's right edge at 100 before aligning, so that the splitter is
    // docked after the panel; alignment then pulls it back to 100.
    splitter->SetLeft(150);
    splitter->SetAlign(alLeft);
    auto* rest = Add<TPanel>();
    rest->SetAlign(alClient);
    ASSERT_EQ(splitter->Left(), 100);
    EXPECT_EQ(splitter->FindControl(), left);
    int moved = 0;
    splitter->OnMoved = [&](TObject*) {
        ++moved;
    };
    splitter->MouseDownAt(mbLeft, {}, 1, 10);
    // The drag goes from x = 1 to x = 41, so the panel grows by 40, from 100 to 140.
    splitter->MouseMoveAt({ssLeft}, 41, 10);
    EXPECT_EQ(left->Width(), 140);
    // The remaining panel starts after the splitter, which is 3 wide: 140 + 3.
    EXPECT_EQ(rest->Left(), 143);
    // A drag far past the left edge stops at the minimum size and never gives a negative width.
    splitter->MouseMoveAt({ssLeft}, -500, 10);
    EXPECT_EQ(left->Width(), 30) << "MinSize";
    splitter->MouseUpAt(mbLeft, {}, -500, 10);
    // Two moves and a release report once, so OnMoved stands for the whole drag and not for each
    // step.
    EXPECT_EQ(moved, 1);
}

TEST_F(Containers, ImageDrawsItsPictureTransparentOrNot) {
    auto* image = Add<TImage>();
    image->SetBounds(0, 0, 40, 30);
    TBitmap picture(10, 8);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect(Rect(0, 0, 10, 8));
    image->SetPicture(&picture);
    ASSERT_EQ(image->Picture()->Width(), 10);
    TRecordingCanvas canvas(image->ClientRect());
    image->PaintTo(canvas);
    auto copies = canvas.CallsOf(TCanvasOp::CopyBitmap);
    ASSERT_EQ(copies.size(), 1u);
    // The picture keeps its own size in the top left corner and is not stretched to 40x30.
    EXPECT_EQ(copies[0].Rect, Rect(0, 0, 10, 8));
    EXPECT_EQ(copies[0].Key, clNone) << "opaque";

    image->SetTransparent(true);
    image->SetCenter(true);
    // The canvas keeps adding calls, so the earlier copy has to go before the next painting is
    // counted.
    canvas.Clear();
    image->PaintTo(canvas);
    copies = canvas.CallsOf(TCanvasOp::CopyBitmap);
    ASSERT_EQ(copies.size(), 1u);
    // Centred in 40x30: (40 - 10) / 2 = 15 and (30 - 8) / 2 = 11.
    EXPECT_EQ(copies[0].Rect, Rect(15, 11, 25, 19));
    EXPECT_EQ(copies[0].Key, clRed) << "the bottom-left pixel's colour shows the parent";

    image->SetPicture(nullptr);
    // Picture still returns an object after null was set; it is only empty, and painting it copies
    // nothing.
    EXPECT_TRUE(image->Picture()->Empty());
    canvas.Clear();
    image->PaintTo(canvas);
    EXPECT_TRUE(canvas.CallsOf(TCanvasOp::CopyBitmap).empty());
}

TEST_F(Containers, RadioGroupChecksItsItemIndex) {
    auto* group = Add<TRadioGroup>();
    group->Items()->SetCommaText("月,季,年");
    // One radio button is made for each item of the list.
    ASSERT_EQ(group->ButtonCount(), 3);
    int clicks = 0;
    group->OnClick = [&](TObject*) {
        ++clicks;
    };
    // Setting the index from code fires OnClick too, just as checking a button does.
    SetOrdProp(*group, "ItemIndex", 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 1);
    group->Buttons(2)->SetChecked(true); // as the user's click does
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 2);
    // Removing an item before the checked one moves the index from 2 to 1, so the same item stays
    // checked.
    group->Items()->Delete(0);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(group->Buttons(1)->Caption(), "年");
    group->SetColumns(2);
    // Two buttons are left, and in two columns they stand side by side.
    EXPECT_GT(group->Buttons(1)->Left(), group->Buttons(0)->Left());
}

TEST_F(Containers, ScrollBoxMovesItsChildren) {
    auto* box = Add<TScrollBox>(0, 0);
    box->SetBounds(0, 0, 100, 100);
    auto* far = Add<TPanel>(10, 250, box);
    far->SetWidth(50);
    // The bars must be worked out again after the child was placed, as the client area read next
    // depends on them.
    box->UpdateScrollBars();
    // The bar takes 16 of the 100 pixels.
    EXPECT_EQ(box->ClientRect().Right, 84) << "a vertical bar shows";
    box->ScrollInView(far);
    EXPECT_EQ(box->VertPosition(), 191);
    // Scrolling moves the children themselves: 250 - 191 = 59.
    EXPECT_EQ(far->Top(), 59);
    box->ScrollBy(0, 1000);
    // A positive distance moves the contents down, so the position falls; 191 - 1000 is held at 0,
    // and the child returns to its first place.
    EXPECT_EQ(box->VertPosition(), 0);
    EXPECT_EQ(far->Top(), 250);
}

} // namespace
