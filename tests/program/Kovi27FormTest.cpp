// The report-format form in process over the host's services and the application server on a
// seeded database: the key filters of the line columns, the lookups of F2 by column and mode,
// the copy command, the legend, and the form's texts in the three interface languages.
#include "../forms/ServerFixture.h"
#include "controls/FDBGrid.h"
#include "controls/LookupRequest.h"
#include "controls/QmcEdit.h"
#include "foundation/LibRTTI.h"
#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"
#include "platform/grids/DBCombos.h"
#include "platform/sys/SystemInfo.h"
#include "platform/text/ScriptConversion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StatusBar.h"
#include "program/Kovi27CD.h"
#include "program/Kovi27CF.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::String;
using platform::TClientDataSet;
using platform::VarArrayOf;
using platform::Variant;
using platform::Word;

class Kovi27FormTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        picker_ = host::RegisterAccountTreePicker(services_);
    }
    void TearDown() override {
        form_.reset();
        picker_ = {};
        ServerFixture::TearDown();
    }

    // The form as the controller opens and shows it, on the report numbered Report.
    void Open(const char* report = "BS01") {
        form_.reset(platform::MakeObject<TfrmKovi27>(nullptr).release());
        form_->SetModuleFileName("/opt/work/KOVI27C.so");
        form_->SetWorkManager(manager_.AsVariant());
        ASSERT_TRUE(form_->Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})));
        form_->Show();
        ASSERT_TRUE(Head().Locate("TE001", Variant(report)));
        ASSERT_TRUE(Lines().Active());
    }

    TfrmKovi27& Form() { return *form_; }
    TdmKovi27& Module() { return *form_->ReportDataModule(); }
    TClientDataSet& Head() { return *Module().cdsMain; }
    TClientDataSet& Lines() { return *Module().cdsBody1; }
    String Text(TClientDataSet& dataSet, const char* field) {
        return dataSet.FieldByName(field)->AsString();
    }
    // F2 on the line grid's column Field of the line numbered Line, as the grid asks for it.
    void LookUpInLines(const char* line, const char* field) {
        ASSERT_TRUE(Lines().Locate("TF002", Variant(line)));
        Form().gdBody1->SetSelectedField(Lines().FieldByName(field));
        try {
            platform::SendMessage(Form().Handle(), WM_F2ACTION, 0, ControlParam(*Form().gdBody1));
        } catch (const platform::EAbort&) {
            // A refused action ends silently, as the event loop ends it.
        }
    }

    platform::TScriptedDialogService messages_;
    platform::TDialogServiceScope messageScope_{messages_};
    platform::OleFactoryRegistration picker_;
    std::unique_ptr<TfrmKovi27> form_;
};

// --- Keys ------------------------------------------------------------------------------------

TEST(Kovi27LineKeys, TheCodeColumnsTakeOnlyTheirKeys) {
    struct TCase {
        const char* Field;
        char Key;
        bool Taken;
    };
    const TCase cases[] = {
        {"TF002", '7', true},  {"TF002", 'a', false}, {"TF002", '\b', true}, {"TF011", '5', false},
        {"TF011", '+', true},  {"TF015", '-', true},  {"TF019", '0', true},  {"TF019", 'R', false},
        {"TF020", 'R', true},  {"TF020", '%', true},  {"TF020", '1', false}, {"TF010", 'R', true},
        {"tf012", '9', false}, {"TF008", 'x', true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TfrmKovi27::LineColumnAccepts(c.Field, c.Key), c.Taken)
            << c.Field << " '" << c.Key << "'";
}

TEST_F(Kovi27FormTest, TheLineGridDropsWhatItsColumnRefuses) {
    Open();
    TFDBGrid& grid = *Form().gdBody1;
    for (const auto& [field, typed, kept] :
         {std::tuple{"TF011", '5', '\0'}, std::tuple{"TF011", '+', '+'},
          std::tuple{"TF020", 'R', 'R'}, std::tuple{"TF008", '5', '5'}}) {
        grid.SetSelectedField(Lines().FieldByName(field));
        ASSERT_EQ(grid.SelectedField()->FieldName(), field);
        char key = typed;
        grid.OnKeyPress(&grid, key);
        EXPECT_EQ(key, kept) << field << " '" << typed << "'";
    }
}

// --- Lookups ---------------------------------------------------------------------------------

TEST_F(Kovi27FormTest, F2OnTheAccountGivesTheTreeTheEditorsTextAndTakesTheChoice) {
    Open();
    ASSERT_TRUE(Form().DoEdit());
    dialogs_->Account = "1002";
    ASSERT_TRUE(Lines().Locate("TF002", Variant("0020")));
    // The account column edits through its combo dialog; the user has typed "100" into it.
    TFDBGrid& grid = *Form().gdBody1;
    grid.SetSelectedField(Lines().FieldByName("TF007"));
    grid.ShowEditor();
    ASSERT_EQ(grid.ActiveCustomEditor(), Form().cboTF007G);
    Form().cboTF007G->SetText("100");
    Word key = platform::VK_F2;
    Form().F2Action(key, &grid);
    EXPECT_EQ(dialogs_->ShownAccountText, "100") << "the text being typed, not the stored one";
    EXPECT_EQ(Text(Lines(), "TF007"), "1002");
    EXPECT_EQ(Text(Lines(), "TF008"), "银行存款");
    EXPECT_THAT(dialogs_->ShownAccounts, ::testing::Contains("660101"));
}

TEST_F(Kovi27FormTest, APickerThatCannotBeMadeEndsTheLookupAndChangesNothing) {
    Open();
    ASSERT_TRUE(Form().DoEdit());
    picker_ = {};
    ASSERT_TRUE(Lines().Locate("TF002", Variant("0020")));
    Form().gdBody1->SetSelectedField(Lines().FieldByName("TF007"));
    Word key = platform::VK_F2;
    EXPECT_THROW(Form().F2Action(key, Form().gdBody1), platform::Exception);
    EXPECT_EQ(Text(Lines(), "TF007"), "1001");
}

TEST_F(Kovi27FormTest, F2InBrowseModeOpensNothingAndChangesNothing) {
    Open();
    dialogs_->Account = "1002";
    dialogs_->Phrase = "合计";
    LookUpInLines("0020", "TF007");
    LookUpInLines("0020", "TF008");
    // The combo dialog's button asks for the lookup without a key while browsing.
    Form().cboTF007G->ButtonClick();
    EXPECT_TRUE(dialogs_->ShownAccounts.empty());
    EXPECT_EQ(Text(Lines(), "TF007"), "1001");
    EXPECT_EQ(Text(Lines(), "TF008"), "库存现金");
    EXPECT_EQ(Lines().State(), platform::TDataSetState::dsBrowse);
}

TEST_F(Kovi27FormTest, F2PicksPhrasesForNamesAndDepartmentsOnlyForAccountsKeptByDepartment) {
    Open("DP01");
    ASSERT_TRUE(Form().DoEdit());
    dialogs_->Phrase = "合计";
    LookUpInLines("0010", "TF009");
    EXPECT_EQ(Text(Lines(), "TF009"), "合计");

    // A line of an account kept by department asks the host's window for departments.
    ASSERT_TRUE(Lines().Locate("TF002", Variant("0020")));
    ASSERT_EQ(Text(Lines(), "TF007C"), "Y");
    dialogs_->Rows = std::vector<std::size_t>{1};
    Form().gdBody1->SetSelectedField(Lines().FieldByName("TF021"));
    Word key = platform::VK_F2;
    Form().F2Action(key, Form().gdBody1);
    EXPECT_EQ(dialogs_->RowPickers, 1);

    // Without department management nothing opens.
    Lines().FieldByName("TF007")->SetAsString("1002");
    ASSERT_EQ(Text(Lines(), "TF007C"), "N");
    Form().F2Action(key, Form().gdBody1);
    EXPECT_EQ(dialogs_->RowPickers, 1);
}

TEST_F(Kovi27FormTest, F2OnTheHeadNamePicksAPhrase) {
    Open();
    ASSERT_TRUE(Form().DoEdit());
    dialogs_->Phrase = "期末余额";
    Word key = platform::VK_F2;
    Form().F2Action(key, Form().edTE002);
    EXPECT_EQ(Text(Head(), "TE002"), "期末余额");
    Form().F2Action(key, Form().edTE001);
    EXPECT_EQ(Text(Head(), "TE001"), "BS01");
}

// --- Commands and checks ---------------------------------------------------------------------

TEST_F(Kovi27FormTest, TheCopyCommandIsOfferedOnlyWhileBrowsing) {
    Open();
    EXPECT_TRUE(Form().mnuCopy->Visible());
    EXPECT_TRUE(Form().mnuCopy->Enabled());
    ASSERT_TRUE(Form().DoEdit());
    EXPECT_FALSE(Form().mnuCopy->Enabled());
    ASSERT_TRUE(Form().DoCancel(false));
    EXPECT_TRUE(Form().mnuCopy->Enabled());
}

TEST_F(Kovi27FormTest, ALineWithANameButNoAliasTakesTheNameWhenPosted) {
    Open();
    ASSERT_TRUE(Form().DoEdit());
    ASSERT_TRUE(Lines().Locate("TF002", Variant("0010")));
    Lines().Edit();
    Lines().FieldByName("TF009")->SetAsString(" ");
    Lines().Post();
    EXPECT_EQ(Text(Lines(), "TF009"), Text(Lines(), "TF008"));
}

TEST_F(Kovi27FormTest, TheSumColumnsHaveTheOneCharacterMaskAndTheSourceNone) {
    Open();
    EXPECT_EQ(Lines().FieldByName("TF011")->EditMask(), "#;1; ");
    EXPECT_EQ(Lines().FieldByName("TF012")->EditMask(), "#;1; ");
    EXPECT_EQ(Lines().FieldByName("TF010")->EditMask(), "") << "two-character codes";
    EXPECT_EQ(Form().VersionText, "900102");
    EXPECT_EQ(Form().GetProgramID(), "KOVI27");
}

// --- Texts -----------------------------------------------------------------------------------

// Every text the user can read on a form: captions, hints, list items, memo lines, grid column
// titles, menu captions and status panels. The values of data-bound controls are data.
void CollectTexts(platform::TComponent& component, std::vector<String>& texts) {
    // A data-aware control's caption is its field's value; the labelled ones show their
    // caption in their own label, which is walked as their component.
    const bool dataAware = HasPropByName(&component, "DataField");
    for (const char* property : {"Caption", "Hint", "ButtonHint"})
        if (HasPropByName(&component, property) && !(dataAware && String(property) == "Caption"))
            texts.push_back(GetStrPropByName(&component, property));
    for (const char* property : {"Items", "Lines"})
        if (const auto* lines =
                dynamic_cast<platform::TStrings*>(GetObjectPropByName(&component, property)))
            for (int i = 0; i < lines->Count(); ++i)
                texts.push_back(lines->Strings(i));
    if (const auto* grid = dynamic_cast<const platform::TwwDBGrid*>(&component))
        for (int i = 0; i < grid->ColumnCount(); ++i)
            texts.push_back(grid->Columns(i).Title);
    if (const auto* status = dynamic_cast<const platform::TStatusBar*>(&component))
        for (int i = 0; i < status->Panels()->Count(); ++i)
            texts.push_back(status->Panels()->ItemAs<platform::TStatusPanel>(i)->Text());
    for (int i = 0; i < component.ComponentCount(); ++i)
        CollectTexts(*component.Components(i), texts);
}

// Whether a character (UTF-8) is a Chinese one: the CJK blocks and the full-width forms.
bool IsChinese(std::string_view character) {
    const platform::WideString wide = platform::Utf8ToUtf16(character);
    if (wide.size() != 1)
        return false;
    const char16_t c = wide.front();
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// The Chinese characters of Text; with Simplified only those written in the simplified script.
String ChineseCharacters(const String& text, bool simplified) {
    String found;
    for (const std::string_view character : platform::SplitCharacters(text)) {
        if (IsChinese(character) &&
            (!simplified || platform::SimplifiedToTraditional(character) != character))
            found += character;
    }
    return found;
}

class Kovi27FormLanguageTest : public Kovi27FormTest,
                               public ::testing::WithParamInterface<const char*> {
protected:
    // A traditional interface runs on a machine of the traditional code page, whose window
    // captions take BIG5; an English one on the machine of the fixture.
    platform::ScopedSystemCodePage machine_{
        static_cast<platform::CodePage>(String(GetParam()) == "950" ? 950 : 936)};

    void SetUp() override {
        Kovi27FormTest::SetUp();
        const std::filesystem::path client = folder_ / "client";
        std::ofstream(client / "TarvixC.ini", std::ios::binary)
            << "[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n[CodePage]\n"
               "UICodePage="
            << GetParam() << "\n";
        // The language files and the code table the build lays out beside the programs.
        const std::filesystem::path shipped =
            std::filesystem::path(platform::ExecutableFileName()).parent_path();
        for (const char* name : {"MultiLanguage", "Language"})
            std::filesystem::create_symlink(shipped / name, client / name);
    }
};

TEST_P(Kovi27FormLanguageTest, TheFormShowsNoSimplifiedText) {
    Open();
    const bool english = String(GetParam()) == "437";
    // The caption is the program's name from the host's program table, in the interface's
    // language, and the company's name (data of the company).
    EXPECT_THAT(Form().Caption(),
                ::testing::StartsWith(english ? "Financial report formats[" : "財務報表格式["));
    // As the form opens, and while a report is edited (the status bar and the enabling change).
    for (const bool editing : {false, true}) {
        if (editing) {
            ASSERT_TRUE(Form().DoEdit());
        }
        std::vector<String> texts;
        for (int i = 0; i < Form().ComponentCount(); ++i) {
            CollectTexts(*Form().Components(i), texts);
        }
        for (const String& text : texts)
            EXPECT_EQ(ChineseCharacters(text, !english), "")
                << (editing ? "editing: " : "") << text;
        EXPECT_GT(texts.size(), 100u) << "the walk reached the form's components";
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, Kovi27FormLanguageTest, ::testing::Values("950", "437"));

TEST_F(Kovi27FormTest, TheSimplifiedInterfaceShowsTheLegendAndTheLineTitles) {
    Open();
    ASSERT_EQ(Form().Memo1->Lines()->Count(), 7);
    EXPECT_THAT(Form().Memo1->Lines()->Strings(0), ::testing::StartsWith("打印1:0.不印(不空行)"));
    EXPECT_EQ(Form().gdBody1->Columns(0).Title, "序号");
    EXPECT_EQ(Form().cboTF010G->Items()->Count(), 26);
    EXPECT_EQ(Form().cboTF010G->ItemDisplay(13), "8: 当期贷方发生额");
}

} // namespace
} // namespace kovi
