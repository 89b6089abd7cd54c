/*
 * Exercises the root form class: translation from language files, one-time text conversion, fonts
 * and input methods by code page, and disabled glyphs for buttons. The tests of the form set up a
 * LanguageMachine with a code page first, write any language files under its client path, and then
 * make the form that has to find them. Small classes derived from one another supply the class
 * levels that translation walks through. The glyph test needs no such machine and compares bitmaps
 * pixel by pixel.
 */
#include "forms/QMForm.h"

#include "controls/QmcEdit.h"
#include "platform/core/Rtti.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Colors.h"
#include "platform/ui/StdCtrls.h"
#include "tests/foundation/LanguageTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kovi;
using namespace kovi::testing;
using platform::NewComponent;
using platform::TBitmap;
using platform::TColor;
using platform::TSpeedButton;

namespace {

class TfrmLevel1 : public TQMForm {
    KOVI_CLASS(TfrmLevel1, TQMForm)
public:
    explicit TfrmLevel1(TComponent* owner) : TQMForm(owner) {
        // A label in spite of its name. The component name is what matters, since the btnAdd
        // elements of the language files are matched to it, and the form owns the label and frees
        // it.
        btnAdd = NewComponent<platform::TLabel>(this);
        btnAdd->SetName("btnAdd");
        btnAdd->SetCaption("新增");
    }
    platform::TLabel* btnAdd;
};

// Adds nothing but its own class name, which gives translation a further level with a language
// file of its own.
class TfrmLevel2 : public TfrmLevel1 {
    KOVI_CLASS(TfrmLevel2, TfrmLevel1)
public:
    using TfrmLevel1::TfrmLevel1;
};

class TdmLevel : public platform::TDataModule {
    KOVI_CLASS(TdmLevel, platform::TDataModule)
public:
    using TDataModule::TDataModule;
};

// An edit with an input-method name, as the edits of the class library publish it.
class TImeEdit : public platform::TEdit {
    KOVI_CLASS(TImeEdit, platform::TEdit)
public:
    using TEdit::TEdit;
    const String& ImeName() const { return imeName_; }
    void SetImeName(const String& name) { imeName_ = name; }
    // Publishes the property under its name, so that the form can reach it on a control whose
    // class it does not know.
    static void DescribeClass(platform::TClassBuilder<TImeEdit>& c) {
        c.Property("ImeName", &TImeEdit::ImeName, &TImeEdit::SetImeName);
    }

private:
    // Starts with a name, so that finding it empty later proves that the form cleared it.
    String imeName_ = "Chinese (Simplified) - US Keyboard";
};

template <class Form> std::unique_ptr<Form> MakeForm() {
    // Without an owner component the unique_ptr is the one that frees the form.
    return std::unique_ptr<Form>(NewComponent<Form>(nullptr));
}

TEST(RootForm, TranslatesEveryClassLevelRootFirst) {
    const LanguageMachine machine("950", platform::CP_BIG5);
    machine.WriteClientFile("MultiLanguage/CHT/TQMForm.Lng",
                            "<TQMForm><btnAdd Caption='root' Hint='from the root'/></TQMForm>");
    machine.WriteClientFile(
        "MultiLanguage/CHT/TfrmLevel2.Lng",
        "<TfrmLevel2 Caption='Level 2'><btnAdd Caption='level 2'/></TfrmLevel2>");
    auto form = MakeForm<TfrmLevel2>();
    std::vector<String> opened;
    // Records the files in the order they are opened. TfrmLevel1 has no file and does not appear,
    // so a level without one is passed over. The later file wins for the caption, while the hint
    // stays as the root's file set it.
    form->LangController->BeforeOpen = [&](platform::TObject*) {
        opened.push_back(platform::ExtractFileName(form->LangController->FileName()));
    };
    EXPECT_TRUE(form->TranslateOnShow());
    form->Show();
    EXPECT_EQ(opened, (std::vector<String>{"TQMForm.Lng", "TfrmLevel2.Lng"}));
    EXPECT_EQ(form->btnAdd->Caption(), "level 2");
    EXPECT_EQ(form->btnAdd->Hint(), "from the root");
    EXPECT_EQ(form->Caption(), "Level 2");

    // Only the instance's class.
    form->btnAdd->SetHint("");
    // With false the root's file is not read, and the file of TfrmLevel2 has no hint for the
    // label, so the cleared hint stays empty.
    form->TranslateForm(form.get(), false);
    EXPECT_EQ(form->btnAdd->Hint(), "");
}

TEST(RootForm, DataModulesAndMissingFolders) {
    const LanguageMachine machine("936");
    machine.WriteClientFile("MultiLanguage/CHS/TdmLevel.Lng", "<TdmLevel Tag='7'/>");
    machine.WriteClientFile("MultiLanguage/CHS/TQMForm.Lng", "<TQMForm Tag='9'/>");
    auto form = MakeForm<TfrmLevel1>();
    std::unique_ptr<TdmLevel> module(NewComponent<TdmLevel>(nullptr));
    form->TranslateComponent(module.get(), true);
    EXPECT_EQ(module->Tag(), 7);
    // The walk of a form stops before the root form's class.
    form->TranslateComponent(form.get(), true);
    // The tag would be 9 if the root's file had been applied. Translate, called next, does include
    // that level.
    EXPECT_EQ(form->Tag(), 0);
    form->Translate(true);
    EXPECT_EQ(form->Tag(), 9);

    // Without the language folder nothing is read, not even a file in the current folder.
    std::filesystem::remove_all(machine.ClientPath() + "MultiLanguage");
    machine.Folder().Write("cwd/TQMForm.Lng", "<TQMForm Tag='5'/>");
    // The current folder belongs to the whole process, so it is restored before the check.
    // Otherwise later tests would run inside this test's folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(machine.Folder() / "cwd");
    auto other = MakeForm<TfrmLevel1>();
    other->Translate(true);
    std::filesystem::current_path(previous);
    EXPECT_EQ(other->Tag(), 0);
}

TEST(RootForm, EnglishInterfaceFontsAndInputMethods) {
    for (const char* codePage : {"437", "936"}) {
        const LanguageMachine machine(codePage);
        auto form = MakeForm<TfrmLevel1>();
        auto* edit = NewComponent<TImeEdit>(form.get());
        form->FormCreate(form.get());
        const bool english = String(codePage) == "437";
        EXPECT_EQ(form->btnAdd->Font()->Name(), english ? "Tahoma" : "宋体") << codePage;
        EXPECT_EQ(edit->Font()->Charset(),
                  english ? platform::GB2312_CHARSET : platform::DEFAULT_CHARSET)
            << codePage;
        EXPECT_EQ(edit->ImeName(), "");
    }
}

TEST(RootForm, OneGlyphButtonsGetADisabledGlyph) {
    const LanguageMachine machine("936");
    auto form = MakeForm<TfrmLevel1>();
    // A button with one 16-pixel glyph ends up with 32 pixels holding two. The button that already
    // declares two glyphs has to stay at 16, or its picture would be widened again.
    TBitmap glyph(16, 16);
    auto* single = NewComponent<platform::TSpeedButton>(form.get());
    single->SetGlyph(&glyph);
    auto* twice = NewComponent<platform::TSpeedButton>(form.get());
    twice->SetGlyph(&glyph);
    twice->SetNumGlyphs(2);
    // The button inside this edit is not created by the test, so it shows that the form also
    // reaches buttons within other controls.
    auto* edit = NewComponent<TQmBtnDBEdit>(form.get());
    form->FormCreate(form.get());
    EXPECT_EQ(single->Glyph()->Width(), 32);
    EXPECT_EQ(single->NumGlyphs(), 2);
    EXPECT_EQ(twice->Glyph()->Width(), 16);
    EXPECT_EQ(edit->Button()->Glyph()->Width(), 32);
    EXPECT_EQ(edit->Button()->NumGlyphs(), 2);
}

TEST(DisabledGlyph, OutlinesTheShapeAndItsDarkParts) {
    // A 7 x 7 glyph: transparent (the bottom-left colour) around a white 5 x 5 square with one
    // black pixel.
    const TColor transparent = platform::RGB(255, 0, 255);
    TBitmap glyph(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            glyph.SetPixel(x, y,
                           x >= 1 && x <= 5 && y >= 1 && y <= 5 ? platform::clWhite : transparent);
    glyph.SetPixel(3, 2, platform::clBlack);
    const auto disabled = TQMForm::MakeDisabledGlyph(glyph);
    // System colours are resolved to real ones first, because pixels read from a bitmap hold real
    // colours and would not compare equal to the symbolic ones.
    const TColor face = platform::ColorToRGB(platform::clBtnFace);
    const TColor shadow = platform::ColorToRGB(platform::clBtnShadow);
    const TColor highlight = platform::ColorToRGB(platform::clBtnHighlight);
    struct Case {
        int X, Y;
        TColor Expected;
        const char* Why;
    };
    // A marked pixel gives a highlight one step right and down unless that place is marked itself.
    // The black pixel at (3, 2) lights (4, 3), and the corner at (5, 5) lights (6, 6), outside the
    // shape.
    const Case cases[] = {
        {3, 3, face, "white inside the shape is not marked"},
        {1, 3, shadow, "white at the border of the shape is marked"},
        {3, 2, shadow, "a dark pixel is marked"},
        {4, 3, highlight, "below and right of the dark pixel"},
        {0, 0, face, "transparent"},
        {6, 6, highlight, "below and right of the shape's corner"},
    };
    ASSERT_EQ(disabled->Width(), 7);
    for (const Case& c : cases)
        EXPECT_EQ(disabled->Pixel(c.X, c.Y), c.Expected) << c.Why;

    // The whole picture: . face, S shadow, H highlight.
    const char* const picture[] = {".......", ".SSSSS.", ".SHSHSH", ".SH.HSH",
                                   ".SH..SH", ".SSSSSH", "..HHHHH"};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const char expected = picture[y][x];
            EXPECT_EQ(disabled->Pixel(x, y), expected == 'S'   ? shadow
                                             : expected == 'H' ? highlight
                                                               : face)
                << x << "," << y;
        }

    // Listeners of the glyph (its button) find the finished picture when told of the change.
    TBitmap two(7, 7);
    two.Assign(glyph);
    int changes = 0;
    TColor lastSeen = platform::clNone;
    // Attached after Assign, so that the copy itself is not counted. The pixel read, x = 7 + 4, is
    // (4, 3) of the added half, a highlight that exists only once the disabled picture is drawn.
    two.OnChange = [&](platform::TObject*) {
        ++changes;
        lastSeen = two.Pixel(7 + 4, 3);
    };
    TQMForm::AddDisabledGlyph(two);
    ASSERT_EQ(two.Width(), 14);
    ASSERT_EQ(two.Height(), 7);
    EXPECT_EQ(two.PixelFormat(), platform::TPixelFormat::pf24bit);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(two.Pixel(x, y), glyph.Pixel(x, y)) << x << "," << y;
            EXPECT_EQ(two.Pixel(7 + x, y), disabled->Pixel(x, y)) << x << "," << y;
        }
    EXPECT_GE(changes, 1);
    EXPECT_EQ(lastSeen, highlight);
}

TEST(RootForm, ConvertsOnceAndLooksUpLanguageTexts) {
    const LanguageMachine machine("950", platform::CP_BIG5);
    machine.WriteClientFile("MultiLanguage/CHT/TdmSingle.Lng",
                            "<TdmSingle><sFailedSave Msg='保存失敗'/></TdmSingle>");
    auto form = MakeForm<TfrmLevel1>();
    form->SetCaption("国");
    form->ConvertFormTexts();
    EXPECT_EQ(form->Caption(), "國");
    EXPECT_EQ(form->btnAdd->Caption(), "新增");
    // The same simplified text is set again to show that a second call changes nothing once the
    // form counts as converted. The caption left here is also the one expected on the dialog at
    // the end.
    form->SetCaption("国");
    form->ConvertFormTexts();
    EXPECT_EQ(form->Caption(), "国");
    EXPECT_TRUE(form->Converted());

    String text;
    // A text found in the file replaces the default. For a missing one the default is used, and
    // the flag decides whether it is converted: true gives 國 and false leaves 国.
    form->GetLangText("TdmSingle", "sFailedSave", text, true, "保存失败");
    EXPECT_EQ(text, "保存失敗");
    form->GetLangText("TdmSingle", "sMissing", text, true, "国");
    EXPECT_EQ(text, "國");
    form->GetLangText("TdmSingle", "sMissing", text, false, "国");
    EXPECT_EQ(text, "国");
    EXPECT_EQ(form->GetUICodePage(), "950");
    EXPECT_EQ(form->GetSystemCodePage(), "950");
    EXPECT_EQ(form->GetDBCodePage(), "936");
    EXPECT_EQ(form->GetUIConvertMode(), 2);
    EXPECT_EQ(form->GetDataConvertMode(), 2);

    platform::TScriptedDialogService dialogs;
    const platform::TDialogServiceScope scope(dialogs);
    dialogs.Answer(platform::mrOk);
    EXPECT_EQ(form->ShowFormMessage("錯誤", platform::mtError, {platform::mbOK}), platform::mrOk);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Caption, "国");
}

} // namespace
