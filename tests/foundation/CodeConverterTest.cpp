/*
 * Runs simplified and traditional Chinese text through the converter on forms, in variants and in
 * message dialogs, under simulated machines. The machine sets the interface, system and database
 * code pages, from which the converter derives its modes: 0 leaves the interface alone, 2 turns
 * simplified text into traditional, and 4 changes fonts, drawing styles and the form's caption.
 * The tests therefore create the machine before the converter and keep it to the end. Form tests
 * build one fixed set of controls, convert it and compare each control, value tests need no form,
 * and dialog tests use scripted answers.
 */
#include "foundation/CodeConverter.h"

#include "platform/core/Rtti.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/ListViews.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TreeViews.h"
#include "tests/foundation/LanguageTestSupport.h"

#include <gtest/gtest.h>

using namespace kovi;
using namespace kovi::testing;
using platform::NewComponent;
using platform::TForm;
using platform::VarArrayCreate;
using platform::VarArrayOf;
using platform::Variant;

namespace {

// A form with one of the platform's controls of each kind the converter knows, all holding
// simplified texts.
class ConvertFormTest : public ::testing::Test {
protected:
    // Can be called again within one test to get a fresh, unconverted form. Resetting form_
    // destroys the previous form with the components it owns, so each pointer kept from an earlier
    // call is invalid until it is assigned again here.
    void MakeForm() {
        form_.reset(NewComponent<TForm>(nullptr));
        form_->SetCaption("国");
        converter_ = NewComponent<TCodeConverter>(form_.get());
        label_ = Make<platform::TLabel>("lblName", "门", "书");
        combo_ = Make<platform::TComboBox>("cboKind", "", "");
        combo_->Items()->SetText("国\n门");
        // The second item is selected so that the tests can see whether index 1 survives new item
        // texts and a new style.
        combo_->SetItemIndex(1);
        emptyCombo_ = Make<platform::TComboBox>("cboEmpty", "", "");
        emptyCombo_->Items()->SetText("国");
        // This box has an item but no selection, which is the case where conversion is expected to
        // end on index 0.
        emptyCombo_->SetStyle(platform::csDropDownList);
        listBox_ = Make<platform::TListBox>("lstItems", "", "");
        memo_ = Make<platform::TMemo>("mmoNote", "", "");
        memo_->Lines()->SetText("国\n门");
        edit_ = Make<platform::TEdit>("edtName", "", "");
        edit_->SetText("书");
        listView_ = Make<platform::TListView>("lvList", "", "");
        listView_->AddColumn()->SetCaption("国");
        platform::TListItem* item = listView_->Items()->Add();
        item->SetCaption("门");
        item->SubItems()->Add("书");
        tree_ = Make<platform::TTreeView>("tvTree", "", "");
        platform::TTreeNode* top = tree_->Items()->Add(nullptr, "国");
        tree_->Items()->AddChild(top, "门");
        statusBar_ = Make<platform::TStatusBar>("sbStatus", "", "");
        statusBar_->AddPanel()->SetText("门");
        popupMenu_ = NewComponent<platform::TPopupMenu>(form_.get());
        mainMenu_ = NewComponent<platform::TMainMenu>(form_.get());
        // Unnamed.
        anonymous_ = Make<platform::TLabel>("", "国", "");
    }

    // Creates a component that the form owns. Caption and hint are set after the name, so the
    // given values are the last ones written even when they are empty. Controls with lines, items
    // or panels are filled after this call.
    template <class T> T* Make(const String& name, const String& caption, const String& hint) {
        T* component = NewComponent<T>(form_.get());
        component->SetName(name);
        component->SetCaption(caption);
        component->SetHint(hint);
        return component;
    }

    // The index runs over all nodes and not just the top level: 0 is the top node and 1 is its
    // child.
    String TreeText(int index) const { return tree_->Items()->Item(index)->Text(); }

    // Owns every component that the pointers below refer to, so none of them may be deleted
    // separately.
    std::unique_ptr<TForm> form_;
    TCodeConverter* converter_ = nullptr;
    platform::TLabel* label_ = nullptr;
    platform::TComboBox* combo_ = nullptr;
    platform::TComboBox* emptyCombo_ = nullptr;
    platform::TListBox* listBox_ = nullptr;
    platform::TMemo* memo_ = nullptr;
    platform::TEdit* edit_ = nullptr;
    platform::TListView* listView_ = nullptr;
    platform::TTreeView* tree_ = nullptr;
    platform::TStatusBar* statusBar_ = nullptr;
    platform::TPopupMenu* popupMenu_ = nullptr;
    platform::TMainMenu* mainMenu_ = nullptr;
    // Without a name, this label can be matched only by an exclusion entry that is an empty
    // string.
    platform::TLabel* anonymous_ = nullptr;
};

TEST_F(ConvertFormTest, NoConversionChangesNothing) {
    const LanguageMachine machine("936");
    MakeForm();
    // The name is taken before the conversion, so the later check does not depend on what the
    // platform's default font is.
    const String fontName = label_->Font()->Name();
    converter_->ConvertForm(form_.get(), false, true);
    EXPECT_EQ(converter_->UIConvertMode(), 0);
    EXPECT_EQ(form_->Caption(), "国");
    EXPECT_EQ(label_->Caption(), "门");
    EXPECT_EQ(label_->Font()->Name(), fontName);
    EXPECT_EQ(combo_->Style(), platform::csDropDown);
    EXPECT_FALSE(popupMenu_->OwnerDraw());
    EXPECT_FALSE(mainMenu_->OwnerDraw());
    // The array mixes text and a number. In mode 0 it must come back equal as a whole, with the 1
    // still a number.
    const Variant value = VarArrayOf({"国", 1});
    EXPECT_TRUE(converter_->ConvertToUI(value) == value);
    // On a traditional interface, mode 2 turns this same text into 國. The mode passed in is
    // therefore not enough on its own: with interface mode 0 the text stays.
    EXPECT_EQ(converter_->ConvertValue(2, "国").AsString(), "国");
}

TEST_F(ConvertFormTest, TraditionalInterfaceConvertsEveryText) {
    const LanguageMachine machine("950", platform::CP_BIG5);
    MakeForm();
    converter_->ConvertForm(form_.get(), false, false);
    EXPECT_EQ(converter_->UIConvertMode(), 2);
    EXPECT_EQ(form_->Caption(), "國");
    EXPECT_EQ(label_->Caption(), "門");
    EXPECT_EQ(label_->Hint(), "書");
    EXPECT_EQ(label_->Font()->Name(), "SimSun");
    EXPECT_EQ(label_->Font()->Charset(), platform::CHINESEBIG5_CHARSET);
    EXPECT_EQ(combo_->Items()->Text(), "國\r\n門\r\n");
    EXPECT_EQ(combo_->Style(), platform::csOwnerDrawFixed);
    // Index 1 stood for 门 and must now stand for 門. Items and text have to be converted together,
    // since otherwise the text would match none of the items and the selection would be lost.
    EXPECT_EQ(combo_->ItemIndex(), 1) << "the caption, which is the text, is converted too";
    EXPECT_EQ(combo_->Text(), "門");
    EXPECT_EQ(emptyCombo_->Style(), platform::csOwnerDrawFixed);
    // Nothing was selected before the conversion, and afterwards the first item is.
    EXPECT_EQ(emptyCombo_->ItemIndex(), 0);
    EXPECT_EQ(listBox_->Style(), platform::lbOwnerDrawFixed);
    EXPECT_EQ(memo_->Lines()->Text(), "國\r\n門\r\n");
    EXPECT_EQ(edit_->Text(), "書");
    EXPECT_EQ(listView_->Column(0)->Caption(), "國");
    EXPECT_EQ(listView_->Items()->Item(0)->Caption(), "門");
    EXPECT_EQ(listView_->Items()->Item(0)->SubItems()->Text(), "書\r\n");
    EXPECT_EQ(statusBar_->Panel(0)->Text(), "門");
    EXPECT_TRUE(popupMenu_->OwnerDraw());
    EXPECT_TRUE(mainMenu_->OwnerDraw());
    // Tree views only with Deep, every node of them.
    EXPECT_EQ(TreeText(0), "国");
    // This second run meets texts that are already traditional. Only the tree still holds
    // simplified ones, because the first run was made without Deep.
    converter_->ConvertForm(form_.get(), false, true);
    EXPECT_EQ(TreeText(0), "國");
    EXPECT_EQ(TreeText(1), "門");
}

TEST_F(ConvertFormTest, GbInterfaceOnABig5SystemOnlyChangesFontsAndTheCaption) {
    const LanguageMachine machine("936", platform::CP_BIG5);
    MakeForm();
    converter_->ConvertForm(form_.get(), false, true);
    EXPECT_EQ(converter_->UIConvertMode(), 4);
    // The caption follows the BIG5 system, while the label, memo, tree and status bar checked
    // below keep their simplified texts and the label's font gets the GB2312 charset.
    EXPECT_EQ(form_->Caption(), "國");
    EXPECT_EQ(label_->Caption(), "门");
    EXPECT_EQ(memo_->Lines()->Text(), "国\r\n门\r\n");
    EXPECT_EQ(TreeText(0), "国");
    EXPECT_EQ(statusBar_->Panel(0)->Text(), "门");
    EXPECT_EQ(label_->Font()->Name(), "SimSun");
    EXPECT_EQ(label_->Font()->Charset(), platform::GB2312_CHARSET);
    // Mode 4 gives the combo box the variable owner-drawn style, where mode 2 gives it the fixed
    // one. The list box is fixed in both modes.
    EXPECT_EQ(combo_->Style(), platform::csOwnerDrawVariable);
    EXPECT_EQ(combo_->ItemIndex(), 1);
    EXPECT_EQ(listBox_->Style(), platform::lbOwnerDrawFixed);
    EXPECT_TRUE(popupMenu_->OwnerDraw());
    EXPECT_TRUE(mainMenu_->OwnerDraw());
}

TEST_F(ConvertFormTest, ExclusionsKeepNamedComponentsAndProperties) {
    const LanguageMachine machine("950", platform::CP_BIG5);
    // One exclusion value with the state expected of lblName after the conversion. FontConverted
    // tells whether its font has become SimSun.
    struct Case {
        const char* Name;
        Variant Exclusions;
        const char* Caption;
        const char* Hint;
        bool FontConverted;
    };
    // A plain string in the array excludes a whole component, font included, and its case does not
    // matter: LBLNAME matches lblName. An inner array starts with a component name and then lists
    // what to keep, either directly or in one more array. An entry such as TitleFont, which
    // contains Font, keeps the font too. An empty text excludes nothing.
    const Case cases[] = {
        {"empty text", Variant(""), "門", "書", true},
        {"the empty name", VarArrayOf({""}), "門", "書", true},
        {"whole component", VarArrayOf({"LBLNAME"}), "门", "书", false},
        {"caption kept", VarArrayOf({VarArrayOf({"lblName", "Caption"})}), "门", "書", true},
        {"title font keeps font", VarArrayOf({VarArrayOf({"lblName", "TitleFont"})}), "門", "書",
         false},
        {"nested", VarArrayOf({VarArrayOf({"lblName", VarArrayOf({"Hint", "Caption"})})}), "门",
         "书", true},
    };
    for (const Case& c : cases) {
        MakeForm();
        // The label starts out with its parent's font, so the font check also covers a font that
        // is inherited and not set on the label itself.
        label_->SetParentFont(true);
        const String fontName = label_->Font()->Name();
        converter_->ConvertFormExcept(form_.get(), c.Exclusions, false);
        EXPECT_EQ(label_->Caption(), c.Caption) << c.Name;
        EXPECT_EQ(label_->Hint(), c.Hint) << c.Name;
        EXPECT_EQ(label_->Font()->Name() == "SimSun", c.FontConverted) << c.Name;
        // The edit box is named in none of the cases. Its conversion shows that an exclusion does
        // not spread to other components.
        EXPECT_EQ(edit_->Text(), "書") << c.Name;
    }
    // The empty name keeps the unnamed component's texts only.
    MakeForm();
    converter_->ConvertFormExcept(form_.get(), VarArrayOf({""}), false);
    EXPECT_EQ(anonymous_->Caption(), "国");
    EXPECT_FALSE(anonymous_->ParentFont());
    EXPECT_EQ(label_->Caption(), "門");
    // Only the listed properties count, never the component's own name.
    MakeForm();
    // The new name contains the word Caption while only Hint is listed. If the name were searched
    // along with the properties, the caption would wrongly stay simplified.
    label_->SetName("lblCaption");
    converter_->ConvertFormExcept(form_.get(), VarArrayOf({VarArrayOf({"lblCaption", "Hint"})}),
                                  false);
    EXPECT_EQ(label_->Caption(), "門");
    EXPECT_EQ(label_->Hint(), "书");

    MakeForm();
    // Exclusions have to be text or an array. A number raises a variant error and is not taken as
    // an empty list.
    EXPECT_THROW(converter_->ConvertFormExcept(form_.get(), Variant(3), false),
                 platform::EVariantError);
}

TEST(CodeConverterValues, ConvertByModeKeepingNullsAndNesting) {
    const LanguageMachine machine("950", platform::CP_BIG5);
    TCodeConverter converter(nullptr);

    // The bounds are pairs of lowest and highest index: rows 0 to 0 and columns 0 to 2, which
    // makes one row of three cells.
    Variant grid = VarArrayCreate({0, 0, 0, 2}, platform::varVariant);
    grid.SetElement({0, 0}, "国");
    grid.SetElement({0, 1}, 12);
    grid.SetElement({0, 2}, platform::Null());
    const Variant converted = converter.ConvertValue(2, grid);
    EXPECT_EQ(converted.Element({0, 0}).AsString(), "國");
    // When a conversion takes place, a number inside an array comes back as text, here 12 as "12".
    // Null has no text form and stays Null, so callers can still tell a missing value from an
    // empty one.
    EXPECT_TRUE(converted.Element({0, 1}).IsText());
    EXPECT_EQ(converted.Element({0, 1}).AsString(), "12");
    EXPECT_TRUE(converted.Element({0, 2}).IsNull());

    // Mode 1 goes the other way, from traditional to simplified, and reaches into nested arrays as
    // well.
    const Variant list = converter.ConvertValue(
        1, VarArrayOf({"國", platform::Null(), Variant(), VarArrayOf({"門"})}));
    EXPECT_EQ(list.Element({0}).AsString(), "国");
    EXPECT_TRUE(list.Element({1}).IsNull());
    // An Empty element inside an array becomes text, whereas an Empty value passed on its own
    // stays Empty, as checked further down.
    EXPECT_TRUE(list.Element({2}).IsText());
    EXPECT_EQ(list.Element({3}).Element({0}).AsString(), "门");

    const Variant ole = converter.ConvertValue(2, Variant::FromOleStr("国"));
    // The text is converted but the variant keeps its OLE string type, so code that depends on the
    // type is not affected.
    EXPECT_EQ(ole.Type(), platform::varOleStr);
    EXPECT_EQ(ole.AsString(), "國");
    // These two bytes are the GBK code of 国. They still come back unchanged, because a byte array
    // counts as data and not as text.
    const Variant bytes = Variant::FromBytes(std::vector<platform::Byte>{0xB9, 0xFA});
    EXPECT_TRUE(converter.ConvertValue(2, bytes) == bytes);
    // Six bounds make three dimensions with one element each. Conversion must keep that shape even
    // beyond the two dimensions of a grid.
    const Variant cube = VarArrayCreate({0, 0, 0, 0, 0, 0}, platform::varVariant);
    EXPECT_EQ(converter.ConvertValue(2, cube).DimCount(), 3);
    EXPECT_TRUE(converter.ConvertValue(2, Variant()).IsEmpty());
    // Mode 4 is about fonts and styles, so a value passed with it keeps its simplified text.
    EXPECT_EQ(converter.ConvertValue(4, "国").AsString(), "国");

    // Mode 2: the interface shows BIG5, so its input goes back to GB.
    EXPECT_EQ(converter.ConvertToUI("国").AsString(), "國");
    EXPECT_EQ(converter.ConvertFromUI("國").AsString(), "国");
    EXPECT_EQ(converter.GBToBIG5Text(""), "");
}

TEST(CodeConverterValues, DatabaseConversionDoesNotDependOnTheInterface) {
    // A GB interface on a GB system reading a BIG5 database.
    const LanguageMachine machine("936", platform::CP_GBK, "950");
    TCodeConverter converter(nullptr);
    EXPECT_EQ(converter.UIConvertMode(), 0);
    // The mode numbers mean the same as in ConvertValue: 1 turns traditional text into simplified
    // when reading. ConvertToDB does the reverse, so 國 is read as 国 and written back as 國.
    EXPECT_EQ(converter.DBConvertMode(), 1);
    EXPECT_EQ(converter.ConvertFromDB("國").AsString(), "国");
    EXPECT_EQ(converter.ConvertToDB("国").AsString(), "國");
    EXPECT_EQ(converter.ConvertToUI("国").AsString(), "国");
}

// One simulated machine with the dialog it should produce. Message is the text as shown, including
// blanks added at its end.
struct DialogCase {
    const char* UICodePage;
    platform::CodePage System;
    const char* Message;
    const char* OkCaption;
    platform::TFontCharset Charset;
};

TEST(CodeConverterDialogs, ShowWithTheFormCaptionAndChineseButtons) {
    // Two settings act separately here. The system page decides the padding, since only the GBK
    // rows have blanks after the message. The interface page decides the button: 936 gives 确定, 950
    // gives 確定 and 437 leaves OK.
    const DialogCase cases[] = {
        {"936", platform::CP_GBK, "已保存      ", "确定", platform::GB2312_CHARSET},
        {"950", platform::CP_BIG5, "已保存", "確定", platform::CHINESEBIG5_CHARSET},
        {"437", platform::CP_GBK, "已保存      ", "OK", platform::GB2312_CHARSET},
        {"437", platform::CP_US, "已保存", "OK", platform::GB2312_CHARSET},
    };
    for (const DialogCase& c : cases) {
        const LanguageMachine machine(c.UICodePage, c.System);
        platform::TScriptedDialogService dialogs;
        const platform::TDialogServiceScope scope(dialogs);
        // Only one answer is supplied although two calls follow. The call with an empty message
        // returns 0 without showing a dialog, so it must leave the answer for the second call.
        dialogs.Answer(platform::mrOk);
        std::unique_ptr<TForm> form(NewComponent<TForm>(nullptr));
        form->SetCaption("凭证");
        form->SetWindowState(platform::wsMinimized);
        auto* converter = NewComponent<TCodeConverter>(form.get());

        EXPECT_EQ(converter->ShowMessageDlg("", platform::mtError, {platform::mbOK}), 0);
        EXPECT_EQ(converter->ShowMessageDlg("已保存", platform::mtInformation,
                                            {platform::mbOK, platform::mbCancel}),
                  platform::mrOk);
        // Checked with ASSERT because the next line takes element 0, which must not happen on an
        // empty list.
        ASSERT_EQ(dialogs.Shown().size(), 1u) << c.UICodePage;
        const platform::TDialogRequest& shown = dialogs.Shown()[0];
        EXPECT_EQ(shown.Message, c.Message) << c.UICodePage;
        EXPECT_EQ(shown.Caption, "凭证");
        EXPECT_EQ(shown.ButtonCaptions.at(platform::mbOK), c.OkCaption) << c.UICodePage;
        EXPECT_EQ(shown.Font.Name, "SimSun");
        EXPECT_EQ(shown.Font.Charset, c.Charset) << c.UICodePage;
        // The form was minimized before the call, so showing a message must also bring its window
        // back to the normal state.
        EXPECT_EQ(form->WindowState(), platform::wsNormal);
    }
}

} // namespace
