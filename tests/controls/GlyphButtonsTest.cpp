/*
 * Checks the numbered glyph pictures, the check box bitmaps and the two buttons that use the
 * glyphs, up to the lookup request a button sends. A TF2Button is bound to one edit and keeps
 * beside it; its click focuses the edit and sends WM_F2ACTION to the form that owns it. The
 * handler set by the GlyphButtons fixture notes the control asked for and whether it had the
 * focus, and a scripted dialog service records the messages shown.
 */
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/GlyphLibrary.h"
#include "controls/LookupRequest.h"
#include "controls/ModuleBitmaps.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/ui/UiFixture.h"

#include <vector>

using namespace platform;
using namespace kovi;
using platform::testing_ui::OnForm;

namespace {

TEST(GlyphLibrary, EveryNumberTheFrameworkPassesHasSquarePictures) {
    struct TCase {
        int Number;
        int Images;
    };
    // Images is the count of 16 by 16 pictures side by side: number 4 has two and is 32 wide.
    for (const TCase c : std::vector<TCase>{{4, 2},
                                            {8, 1},
                                            {9, 1},
                                            {11, 1},
                                            {28, 1},
                                            {29, 1},
                                            {30, 1},
                                            {31, 1},
                                            {39, 1},
                                            {47, 1}}) {
        SCOPED_TRACE(c.Number);
        TBitmap bitmap;
        ASSERT_TRUE(LoadBmp(bitmap, c.Number));
        EXPECT_LE(c.Number, GetMaxBmpID());
        EXPECT_EQ(bitmap.Height(), 16);
        EXPECT_EQ(bitmap.Width(), 16 * c.Images);
        EXPECT_TRUE(bitmap.Transparent());
        // The bottom left pixel gives the transparent colour, so that corner of a picture has to
        // be background.
        EXPECT_EQ(bitmap.TransparentColor(), bitmap.Pixel(0, 15));
        // A picture, not an empty square: some pixel differs from the transparent colour.
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = bitmap.Pixel(x, y) != bitmap.TransparentColor();
        EXPECT_TRUE(drawn);
    }
    TBitmap untouched(3, 3);
    // 5 lies below the highest number and still has no picture, so GetMaxBmpID alone does not tell
    // whether a load succeeds.
    EXPECT_FALSE(LoadBmp(untouched, 5));
    EXPECT_FALSE(LoadBmp(untouched, -1));
    EXPECT_EQ(untouched.Width(), 3) << "a number without a picture leaves the bitmap alone";
}

TEST(ModuleBitmaps, CheckBoxBitmapsAreResourcesOf19By14) {
    TBitmap checked;
    TBitmap unchecked;
    TBitmap grayed;
    checked.LoadFromResourceName(CheckedBitmapName);
    unchecked.LoadFromResourceName("unchecked");
    grayed.LoadFromResourceName(GrayedBitmapName);
    for (const TBitmap* bitmap : {&checked, &unchecked, &grayed}) {
        EXPECT_EQ(bitmap->Width(), 19);
        EXPECT_EQ(bitmap->Height(), 14);
    }
    // The mark is what tells them apart: the box's middle is white unchecked, dark checked.
    EXPECT_EQ(unchecked.Pixel(10, 7), clWhite);
    EXPECT_EQ(checked.Pixel(10, 7), clBlack);
    EXPECT_EQ(grayed.Pixel(10, 7), clGray);
    EXPECT_EQ(checked.Pixel(0, 13), unchecked.Pixel(0, 13)) << "one transparent colour";
}

class GlyphButtons : public OnForm {
protected:
    GlyphButtons() {
        form->SetBounds(0, 0, 400, 300);
        form->Show();
        edit = Add<TEdit>(100, 50);
        edit->SetBounds(100, 50, 80, 21);
        form->SetMessageHandler(WM_F2ACTION, [this](TMessage& message) {
            requests.push_back(ControlOfParam(*form, message.LParam));
            // Noted inside the handler, since the focus has to be there when the request arrives,
            // not only after the click.
            focusedWhenAsked = edit->Focused();
        });
    }
    TScriptedDialogService dialogs;
    // Declared after dialogs, so it is destroyed first and the service outlives its use.
    TDialogServiceScope dialogScope{dialogs};
    TEdit* edit = nullptr;
    std::vector<TWinControl*> requests;
    bool focusedWhenAsked = false;
};

TEST_F(GlyphButtons, GlyphIndexShowsThePictureOrTheNumber) {
    auto* button = Add<TGSpeedButton>();
    button->SetGlyphIndex(GlyphNumber::Lookup);
    EXPECT_EQ(button->Caption(), "");
    EXPECT_EQ(button->Glyph()->Width(), 16);
    EXPECT_EQ(button->NumGlyphs(), 1);

    // The strip is 32 by 16, so 32 / 16 gives two glyphs.
    button->SetGlyphIndex(GlyphNumber::Clear);
    EXPECT_EQ(button->NumGlyphs(), 2) << "width divided by height";

    button->SetGlyphIndex(0);
    EXPECT_TRUE(button->Glyph()->Empty());
    EXPECT_EQ(button->Caption(), "0");

    button->SetGlyphIndex(GetMaxBmpID() + 1);
    EXPECT_TRUE(button->Glyph()->Empty());
    EXPECT_EQ(button->Caption(), std::to_string(GetMaxBmpID() + 1));

    button->SetGlyphIndex(5);
    EXPECT_EQ(button->Caption(), "5") << "no picture for 5: the caption keeps the number";

    button->SetCaption("kept");
    // Loading again would put "5" back over the caption.
    button->SetGlyphIndex(5);
    EXPECT_EQ(button->Caption(), "kept") << "the same number again does nothing";
    EXPECT_EQ(dialogs.Shown().size(), 0u);
}

TEST_F(GlyphButtons, LookupButtonIsFlatWithTheLookupGlyphAndSitsBesideItsControl) {
    auto* button = Add<TF2Button>();
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->GlyphIndex(), GlyphNumber::Lookup);
    button->SetF2Control(edit);
    // Before SetGap the distance is 2: the edit ends at 100 + 80, so the button starts at 182. It
    // takes the edit's height of 21 for both its sides.
    EXPECT_EQ(button->Left(), 100 + 80 + 2);
    button->SetGap(10);
    EXPECT_EQ(button->Left(), 190);
    EXPECT_EQ(button->Top(), 50);
    EXPECT_EQ(button->Width(), 21);
    EXPECT_EQ(button->Height(), 21);

    button->SetAutoAlign(false);
    edit->SetLeft(10);
    // With AutoAlign on, this would move the button to 10 + 80 + 3 = 93.
    button->SetGap(3);
    EXPECT_EQ(button->Left(), 190) << "without AutoAlign the button stays where it is";
}

TEST_F(GlyphButtons, SecondButtonOnTheSameControlIsRefused) {
    auto* first = Add<TF2Button>();
    auto* second = Add<TF2Button>();
    first->SetF2Control(edit);
    // The answer is queued beforehand, because the dialog opens within the setter.
    dialogs.Answer(mrOk);
    second->SetF2Control(edit);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Message, "不能同时有两个 F2Button 指到同一个 Edit.");
    EXPECT_EQ(second->F2Control(), nullptr);
    first->SetF2Control(edit);
    EXPECT_EQ(dialogs.Shown().size(), 1u) << "binding the same button again is silent";
    EXPECT_EQ(first->F2Control(), edit);
}

TEST_F(GlyphButtons, ButtonForgetsAFreedControl) {
    auto* button = Add<TF2Button>();
    button->SetF2Control(edit);
    // The button must drop its pointer when the edit goes; the gap and the click below would
    // otherwise reach a freed control.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(button->F2Control(), nullptr);
    button->SetGap(9);
    button->Click();
    EXPECT_TRUE(requests.empty());
}

TEST_F(GlyphButtons, ClickFocusesTheControlAndAsksItsFormSynchronously) {
    auto* button = Add<TF2Button>();
    button->SetF2Control(edit);
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
    };
    button->Click();
    // No messages are pumped between the click and this check, so a posted request would not have
    // arrived yet.
    ASSERT_EQ(requests.size(), 1u) << "sent, so the lookup is over when Click returns";
    EXPECT_EQ(requests[0], edit);
    EXPECT_TRUE(focusedWhenAsked);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GlyphButtons, ClickSendsNothingWhenTheControlCannotBeAsked) {
    struct TCase {
        const char* Name;
        std::function<void(TEdit&, TF2Button&)> Arrange;
    };
    const std::vector<TCase> cases = {
        {"disabled",
         [](TEdit& e, TF2Button&) {
             e.SetEnabled(false);
         }},
        {"hidden",
         [](TEdit& e, TF2Button&) {
             e.Hide();
         }},
        {"button without parent",
         [](TEdit&, TF2Button& b) {
             b.SetParent(nullptr);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        requests.clear();
        // Undoes what the previous case did to the shared edit.
        edit->SetEnabled(true);
        edit->Show();
        auto* button = Add<TF2Button>();
        button->SetF2Control(edit);
        int clicks = 0;
        button->OnClick = [&](TObject*) {
            ++clicks;
        };
        c.Arrange(*edit, *button);
        button->Click();
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(clicks, 1) << "OnClick runs first in any case";
        // The edit takes one button at a time, so this one has to go before the next case binds
        // its own.
        delete button;
    }
}

TEST_F(GlyphButtons, ControlWithoutAFormOwnerSendsNothing) {
    auto owner = MakeObject<TDataModule>(nullptr);
    auto* orphan = NewComponent<TEdit>(owner.get());
    // The form is the parent but the data module is the owner. The request looks for the form
    // through the owner, so being placed on a form is not enough.
    orphan->SetParent(form.get());
    auto* button = Add<TF2Button>();
    button->SetF2Control(orphan);
    button->Click();
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(SendLookupRequest(*orphan));
    // Taken off the form before owner frees it at the end of the test.
    orphan->SetParent(nullptr);
}

} // namespace
