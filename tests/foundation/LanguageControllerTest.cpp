/*
 * Finds translated texts in language files and puts them on a form's components. The interface
 * code page selects a language folder and the package name a file in it. Once active, a controller
 * hands out a reader that walks the form and sets properties from the attributes of elements named
 * after its components. Single messages are looked up in the same folders, with a default when
 * nothing is found. A controller has to be opened before its reader is fetched, and changing its
 * file or lines closes it. The last test compares the installed languages.
 */
#include "foundation/LanguageController.h"

#include "platform/core/Rtti.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/ListViews.h"
#include "platform/ui/Memo.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TreeViews.h"
#include "tests/foundation/LanguageTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace kovi;
using namespace kovi::testing;
using platform::NewComponent;
using platform::TForm;

namespace {

TEST(LanguageFolder, FollowsTheInterfaceCodePageAndNeedsTheFolder) {
    struct Case {
        const char* UICodePage;
        const char* Folder;   // created below the client folder; "" for none
        const char* Expected; // below the client folder; "" for the empty result
    };
    // Pages 936, 950 and 437 stand for CHS, CHT and ENG. Another page, such as 1252, gives an
    // empty result even though a language folder exists. Folder names are found regardless of case
    // and returned as spelled on disk, so the path also works where case matters.
    const Case cases[] = {
        {"936", "MultiLanguage/CHS", "MultiLanguage/CHS/"},
        {"950", "MultiLanguage/CHT", "MultiLanguage/CHT/"},
        {"437", "MultiLanguage/ENG", "MultiLanguage/ENG/"},
        {"950", "multilanguage/cht", "multilanguage/cht/"},
        {"950", "", ""},
        {"950", "MultiLanguage/CHS", ""},
        {"1252", "MultiLanguage/ENG", ""},
    };
    for (const Case& c : cases) {
        const LanguageMachine machine(c.UICodePage);
        if (*c.Folder != '\0')
            std::filesystem::create_directories(machine.ClientPath() + c.Folder);
        // An empty Expected means an empty result, so the client path must not be put in front of
        // it.
        const String expected = *c.Expected == '\0' ? String() : machine.ClientPath() + c.Expected;
        EXPECT_EQ(GetMultiLanguageDir(dtClient), expected) << c.UICodePage << " " << c.Folder;
    }
}

TEST(LanguageFolder, PackageNameNamesTheFileAndABareNameIsNeverRead) {
    const LanguageMachine machine("950");
    {
        std::filesystem::create_directories(machine.ClientPath() + "MultiLanguage/CHT");
        TQmLangController controller(nullptr);
        controller.SetLangPackageName("TfrmBase");
        EXPECT_EQ(controller.FileName(), machine.ClientPath() + "MultiLanguage/CHT/TfrmBase.Lng");
    }
    std::filesystem::remove_all(machine.ClientPath() + "MultiLanguage");
    // Without the folder the name is bare; a file of that name in the current folder stays
    // unread.
    machine.Folder().Write("cwd/TfrmBase.Lng", "<TfrmBase Caption=\"planted\"/>");
    const auto previous = std::filesystem::current_path();
    // The current folder is moved to where the planted file lies, so that a lookup by bare name
    // would really find it.
    std::filesystem::current_path(machine.Folder() / "cwd");
    TQmLangController controller(nullptr);
    controller.SetLangPackageName("TfrmBase");
    EXPECT_EQ(controller.FileName(), "TfrmBase.Lng");
    EXPECT_FALSE(LanguageFileExists(controller.FileName()));
    // The bare name counts as a missing file: opening throws, the controller stays closed, and the
    // message lookup below falls back to its default.
    EXPECT_THROW(controller.SetActive(true), LanguageControllerError);
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(GetLangMessage(dtClient, "TfrmBase", "TfrmBase", "default"), "default");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(previous);
}

// A controller reads the configuration once for its design type: a form's many package names
// and messages share the one reading, and a later change of the configuration waits for the
// next controller or design type.
TEST(LanguageFolder, IsReadOncePerControllerAndDesignType) {
    const LanguageMachine machine("950");
    machine.WriteClientFile("MultiLanguage/CHT/TdmSingle.Lng",
                            "<TdmSingle><sSaved Msg='已存檔'/></TdmSingle>");
    machine.WriteClientFile("MultiLanguage/CHS/TdmSingle.Lng",
                            "<TdmSingle><sSaved Msg='已存档'/></TdmSingle>");
    machine.Folder().Write("server/MultiLanguage/CHS/TdmSingle.Lng",
                           "<TdmSingle><sSaved Msg='服务器'/></TdmSingle>");
    TQmLangController controller(nullptr);
    // Setting the first package name makes the controller read the configuration, while the
    // interface page is still 950. The change to 936 on the next line comes too late for it.
    controller.SetLangPackageName("TfrmBase");
    machine.WriteClientFile("TarvixC.ini", "[CodePage]\nUICodePage=936\n");

    controller.SetLangPackageName("TfrmSingle");
    EXPECT_EQ(controller.FileName(), machine.ClientPath() + "MultiLanguage/CHT/TfrmSingle.Lng");
    // The message comes from the package named in the call, not from the controller's own
    // TfrmSingle, but from the same CHT folder that the controller already holds.
    EXPECT_EQ(controller.LangMessage("TdmSingle", "sSaved", "default"), "已存檔");
    EXPECT_EQ(controller.LangMessage("TdmSingle", "sMissing", "default"), "default");
    // A new controller and the free function both read the changed configuration, so they get the
    // CHS text 已存档 while the older controller still gives 已存檔.
    EXPECT_EQ(TQmLangController(nullptr).LangMessage("TdmSingle", "sSaved", "default"), "已存档");
    EXPECT_EQ(GetLangMessage(dtClient, "TdmSingle", "sSaved", "default"), "已存档");

    controller.SetDesignType(dtServer);
    EXPECT_EQ(controller.LangMessage("TdmSingle", "sSaved", "default"), "服务器");
    // Going to the server type and back drops the folder held before. The client configuration is
    // read again, and this controller now also gives the CHS text.
    controller.SetDesignType(dtClient);
    EXPECT_EQ(controller.LangMessage("TdmSingle", "sSaved", "default"), "已存档");
}

// A form with one of the platform's controls of each kind the language files address.
class LanguageFileTest : public ::testing::Test {
protected:
    // The sizes matter to the tests: one memo line, three columns, one list row, two tree nodes
    // and three combo items. Attributes with higher indexes therefore point past the end.
    LanguageFileTest() {
        form_->SetName("frmTest");
        button_->SetName("btnAdd");
        memo_->SetName("mmoNote");
        memo_->Lines()->Add("one");
        listView_->SetName("lvList");
        for (int i = 0; i < 3; ++i)
            listView_->AddColumn();
        listView_->Items()->Add()->SetCaption("item");
        tree_->SetName("tvTree");
        platform::TTreeNode* top = tree_->Items()->Add(nullptr, "top");
        tree_->Items()->AddChild(top, "child");
        panel_->SetName("pnlTop");
        combo_->SetName("cboKind");
        combo_->Items()->SetText("甲\n乙\n丙");
        combo_->SetItemIndex(1);
        inner_->SetName("lblInner");
    }

    // Takes the whole path in the required order. The text goes into Lines first, since changing
    // them closes the controller, then opening parses it, and only then is there a reader to walk
    // the form.
    void Apply(const String& xml) {
        controller_->Lines()->SetText(xml);
        controller_->SetActive(true);
        controller_->GetReader().ReadComponent(form_.get());
    }

    String ColumnCaption(int index) const { return listView_->Column(index)->Caption(); }

    // Declared first so that the simulated machine exists before any component is created and
    // outlives them all. The form has to follow next, because the members after it are created
    // with the form as their owner.
    LanguageMachine machine_{"936"};
    std::unique_ptr<TForm> form_{NewComponent<TForm>(nullptr)};
    TQmLangController* controller_ = NewComponent<TQmLangController>(form_.get());
    platform::TButton* button_ = NewComponent<platform::TButton>(form_.get());
    platform::TMemo* memo_ = NewComponent<platform::TMemo>(form_.get());
    platform::TListView* listView_ = NewComponent<platform::TListView>(form_.get());
    platform::TTreeView* tree_ = NewComponent<platform::TTreeView>(form_.get());
    platform::TPanel* panel_ = NewComponent<platform::TPanel>(form_.get());
    platform::TComboBox* combo_ = NewComponent<platform::TComboBox>(form_.get());
    // Owned by the panel, so that excluding the panel still reaches it.
    platform::TLabel* inner_ = NewComponent<platform::TLabel>(panel_);
};

TEST_F(LanguageFileTest, AttributesSetPropertiesByPath) {
    // A dot steps into a sub-object and _n picks an element counted from 0, so Items_0.SubItems_0
    // is the first subitem of the first row. The root element stands for the form itself although
    // it is called Lang and not frmTest. Unknown properties and indexes without an element are
    // passed over, and the attributes after them still apply.
    Apply(R"(<?xml version="1.0" encoding="UTF-8"?>
<Lang Caption="窗体" Hint="根">
  <btnAdd Caption="新增" Hint="新增一笔" Font.Name="Tahoma" Unknown="x" Font.Missing="y"/>
  <mmoNote Lines_3="四"/>
  <lvList Columns_1.Caption="第二" Columns_9.Caption="无" Items_0.Caption="项" Items_0.SubItems_0="子"/>
  <tvTree Items_1.Text="子节点" Items_5.Text="无"/>
  <pnlTop Color="clRed" Caption="上"/>
  <cboKind Items_0="首"/>
  <nested><lblInner Caption="内"/></nested>
  <btnAdd Caption="second element is not used"/>
</Lang>)");
    EXPECT_EQ(form_->Caption(), "窗体");
    EXPECT_EQ(form_->Hint(), "根");
    EXPECT_EQ(button_->Caption(), "新增");
    EXPECT_EQ(button_->Hint(), "新增一笔");
    EXPECT_EQ(button_->Font()->Name(), "Tahoma");
    // The memo had one line. Setting index 3 fills 1 and 2 with empty lines, which gives four
    // lines in all.
    ASSERT_EQ(memo_->Lines()->Count(), 4);
    EXPECT_EQ(memo_->Lines()->Text(), "one\r\n\r\n\r\n四\r\n");
    EXPECT_EQ(ColumnCaption(1), "第二");
    // Neither Columns_1 nor the missing Columns_9 may touch the neighbouring columns or add new
    // ones.
    EXPECT_EQ(ColumnCaption(0), "");
    EXPECT_EQ(ColumnCaption(2), "");
    EXPECT_EQ(listView_->Items()->Item(0)->Caption(), "项");
    EXPECT_EQ(listView_->Items()->Item(0)->SubItems()->Text(), "子\r\n");
    EXPECT_EQ(tree_->Items()->Item(0)->Text(), "top");
    EXPECT_EQ(tree_->Items()->Item(1)->Text(), "子节点");
    EXPECT_EQ(panel_->Color(), platform::clRed);
    EXPECT_EQ(panel_->Caption(), "上");
    EXPECT_EQ(combo_->Items()->Get(0), "首");
    // Writing a new text to item 0 must not disturb the selection on item 1.
    EXPECT_EQ(combo_->ItemIndex(), 1);
    // The label is owned by the panel, and its element lies inside another one that matches no
    // component. Neither level keeps the two from being matched by name.
    EXPECT_EQ(inner_->Caption(), "内");
}

// A collection that a property holds is indexed through Items, as the status bar's panels are.
TEST_F(LanguageFileTest, ItemsIndexesACollectionThePathReached) {
    auto* const status = NewComponent<platform::TStatusBar>(form_.get());
    status->SetName("Status");
    for (int i = 0; i < 2; ++i)
        status->Panels()->AddItem<platform::TStatusPanel>()->SetText("old");
    // Panels leads to the collection and Items_1 to its second element. Index 7 has no panel and
    // is skipped.
    Apply(R"(<Lang><Status Panels.Items_1.Text="Browse" Panels.Items_7.Text="none"/></Lang>)");
    EXPECT_EQ(status->Panels()->ItemAs<platform::TStatusPanel>(0)->Text(), "old");
    EXPECT_EQ(status->Panels()->ItemAs<platform::TStatusPanel>(1)->Text(), "Browse");
    // Unlike a list of lines, a collection is not padded to reach a high index, so there are still
    // two panels.
    EXPECT_EQ(status->Panels()->Count(), 2);
}

TEST_F(LanguageFileTest, LinesSetByOneElementReachTheirControlOnce) {
    int changes = 0;
    memo_->OnChange = [&changes](platform::TObject*) {
        ++changes;
    };
    // Indexes 0, 2 and 4 are set, and 1 and 3 become empty lines. The lines are gathered and
    // handed to the memo together, so OnChange fires once and not once for each attribute.
    Apply(R"(<Lang><mmoNote Lines_0="一" Lines_2="三" Lines_4="五"/></Lang>)");
    EXPECT_EQ(memo_->Lines()->Text(), "一\r\n\r\n三\r\n\r\n五\r\n");
    // The control's own text has no line end after the last line, while the text of its Lines has
    // one.
    EXPECT_EQ(memo_->Text(), "一\r\n\r\n三\r\n\r\n五");
    EXPECT_EQ(changes, 1);
}

TEST_F(LanguageFileTest, ALineFarPastTheListIsReportedOnceAndNotPadded) {
    // Padding up to the first index would take about a billion empty lines, so that attribute is
    // logged and dropped. The one after it must still work: Lines_2 adds one empty line and then
    // "near".
    Apply(R"(<Lang><mmoNote Lines_999999999="far" Lines_2="near"/></Lang>)");
    EXPECT_EQ(memo_->Lines()->Text(), "one\r\n\r\nnear\r\n");
    const String logFolder = machine_.ClientPath() + "Log";
    // Checked with ASSERT because going through a folder that does not exist would throw.
    ASSERT_TRUE(std::filesystem::is_directory(logFolder));
    String log;
    // All files in the folder are joined, so the test does not depend on the name of the log file.
    for (const auto& entry : std::filesystem::directory_iterator(logFolder))
        log += machine_.Folder().Read("client/Log/" + entry.path().filename().string());
    // One line end means one log line, which shows that the attribute was reported a single time.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("mmoNote"), String::npos) << log;
    EXPECT_NE(log.find("Lines_999999999"), String::npos) << log;
}

TEST_F(LanguageFileTest, BadValuesAreIgnoredAndExcludedComponentsKeepTheirTexts) {
    panel_->SetColor(platform::clBlue);
    platform::TStringList excluded;
    excluded.Add("btnAdd");
    controller_->SetExcludeControls(&excluded);
    controller_->Lines()->SetText(R"(<Lang><pnlTop Color="clRedd" Caption="上"/>
        <lblInner Color="clRedd" Caption="内"/><btnAdd Color="clBlack" Caption="新增"/></Lang>)");
    controller_->SetActive(true);
    // The open reader takes changes made to the list itself.
    controller_->ExcludeControls()->SetText("  PNLTOP ");
    // By now the list names only the panel, in capitals and with blanks around the name, and
    // neither may prevent the match. The button, excluded before the list was changed, is
    // translated again.
    controller_->GetReader().ReadComponent(form_.get());
    EXPECT_EQ(panel_->Color(), platform::clBlue);
    EXPECT_EQ(panel_->Caption(), "");
    // Excluding the panel does not exclude the label it owns. The label's colour name is not a
    // known one, so the colour stays as it was while the caption beside it is still applied.
    EXPECT_EQ(inner_->Caption(), "内");
    EXPECT_EQ(inner_->Color(), platform::clBtnFace);
    EXPECT_EQ(button_->Caption(), "新增");
    EXPECT_EQ(button_->Color(), platform::clBlack);
}

TEST_F(LanguageFileTest, LoadEventsSurroundEachElement) {
    std::vector<String> calls;
    controller_->BeforeLoadComponent = [&](TComponent* c, const XmlNode& n) {
        calls.push_back("before " + c->Name() + " " + n.NodeName());
    };
    controller_->AfterLoadComponent = [&](TComponent* c, const XmlNode& n) {
        calls.push_back("after " + c->Name() + " " + n.NodeName());
    };
    Apply("<Lang><btnAdd Caption='a'/></Lang>");
    // The form comes first, under the name of the root element. Its pair of events is complete
    // before the button's begins, so the pairs do not nest. Components without an element cause no
    // events.
    const std::vector<String> expected = {"before frmTest Lang", "after frmTest Lang",
                                          "before btnAdd btnAdd", "after btnAdd btnAdd"};
    EXPECT_EQ(calls, expected);
}

TEST(LanguageController, OpeningAndClosing) {
    const LanguageMachine machine("936");
    TQmLangController controller(nullptr);
    std::vector<String> events;
    controller.BeforeOpen = [&](platform::TObject*) {
        events.push_back("BeforeOpen");
    };
    controller.AfterOpen = [&](platform::TObject*) {
        events.push_back("AfterOpen");
    };
    controller.BeforeClose = [&](platform::TObject*) {
        events.push_back("BeforeClose");
    };
    controller.AfterClose = [&](platform::TObject*) {
        events.push_back("AfterClose");
    };

    try {
        controller.SetActive(true);
        // Without this line the test would pass silently if opening did not throw.
        FAIL() << "opened without a file";
    } catch (const LanguageControllerError& error) {
        EXPECT_EQ(error.Message, "Cannot Find File !");
    }
    EXPECT_THROW(controller.GetReader(), LanguageControllerError);

    // The inner element is never closed. The file exists but cannot be parsed, and that too must
    // end in an exception and a closed controller.
    const String broken = machine.WriteClientFile("Broken.Lng", "<Lang><a></Lang>");
    controller.SetFileName(broken);
    EXPECT_THROW(controller.SetActive(true), LanguageControllerError);
    EXPECT_FALSE(controller.Active());

    const String good = machine.WriteClientFile("Good.Lng", "<Lang/>");
    controller.SetFileName(good);
    // The failed attempts above may have left events in the list, so it is emptied to count just
    // the successful opening and what follows.
    events.clear();
    controller.SetActive(true);
    EXPECT_TRUE(controller.Active());
    // Opening an active controller does nothing, which is why only one BeforeOpen is expected
    // below.
    controller.SetActive(true);
    // Changing the file closes.
    controller.SetFileName(broken);
    // A new name closes the controller at once but does not read the file, so the broken one
    // causes no exception here.
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(events,
              (std::vector<String>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));

    // Lines take over from the file and clear its name.
    controller.Lines()->SetText("<Lang/>");
    EXPECT_EQ(controller.FileName(), "");
    controller.SetActive(true);
    EXPECT_TRUE(controller.Active());
    // Even an XML comment, which changes none of the texts, counts as a change of the lines and
    // closes the controller.
    controller.Lines()->Add("<!-- changed -->");
    EXPECT_FALSE(controller.Active());
}

TEST(LanguageController, StreamedActiveWaitsForLoaded) {
    const LanguageMachine machine("936");
    TQmLangController controller(nullptr);
    controller.Lines()->SetText("<Lang/>");
    // While a component is loading, Active is only remembered and takes effect at EndLoading.
    // Opening at once could fail, since properties that it needs may not have been loaded yet.
    controller.BeginLoading();
    // Set through the property name, as a streamed form would do it, and not through SetActive.
    platform::SetPropValue(controller, "Active", platform::Variant(true));
    EXPECT_FALSE(controller.Active());
    controller.EndLoading();
    EXPECT_TRUE(controller.Active());
}

TEST(LanguageMessages, ComeFromTheMsgAttributeOrTheDefault) {
    const LanguageMachine machine("936");
    // The escapes are GB2312 bytes, as the XML declaration says. M001 reads as 保存 only if the
    // parser converts from that encoding.
    machine.WriteClientFile("MultiLanguage/CHS/TfrmBase.Lng",
                            R"(<?xml version="1.0" encoding="GB2312"?>)"
                            "\n<Lang><M001 Msg=\"\xB1\xA3\xB4\xE6\"/><M002 Msg=\"\"/>"
                            "<M003 Caption=\"x\"/></Lang>");
    struct Case {
        const char* Package;
        const char* Id;
        const char* Expected;
    };
    const Case cases[] = {
        {"TfrmBase", "M001", "保存"},       // read in the declared encoding
        {"TfrmBase", "M002", ""},           // present but empty
        {"TfrmBase", "M003", "default"},    // no Msg attribute
        {"TfrmBase", "M004", "default"},    // no element
        {"TfrmOther", "M001", "default"},   // no file
        {"TfrmBase", "bad id[", "default"}, // no name: the expression does not parse
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLangMessage(dtClient, c.Package, c.Id, "default"), c.Expected) << c.Id;
}

// The files the build lays out beside the module: every language has the same files, entries and
// attributes, and each attribute has a text.
TEST(ShippedLanguageFiles, HoldTheSameMessagesInEveryLanguage) {
    const String installation = platform::ExtractFilePath(platform::ExecutableFileName());
    // Holds the result of the first language, against which the later ones are compared.
    std::map<String, std::vector<String>> messagesByFile;
    for (const char* language : {"CHS", "CHT", "ENG"}) {
        const auto folder = std::filesystem::path(installation) / "MultiLanguage" / language;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        // Sorted by file name, so the comparison does not depend on the order in which the folder
        // lists its files.
        std::map<String, std::vector<String>> messages;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            platform::XmlDocument document;
            ASSERT_TRUE(document.Load(entry.path().string())) << entry.path();
            const XmlNode root = document.DocumentElement();
            // A package's root element must carry the name of its file, so a file TfrmBase.Lng
            // starts with TfrmBase.
            EXPECT_EQ(root.NodeName() + ".Lng", entry.path().filename().string());
            // A message ("Msg") or a component's texts ("Caption", "Hint", ...): every language
            // names the same entries with the same attributes, and none is left empty.
            // The root's attributes are the form's own texts (its caption).
            std::vector<String>& ids = messages[entry.path().filename().string()];
            // The root goes in first so that its attributes are checked like those of the entries.
            // Only its direct children follow, and deeper elements are not compared.
            std::vector<XmlNode> entries{root};
            for (const XmlNode& message : root.ChildNodes())
                entries.push_back(message);
            for (const XmlNode& message : entries) {
                // Builds a key from the element name and its attribute names, such as "sSaved
                // Msg". The keys keep their order in the file, so languages that list the same
                // entries or attributes in a different order count as different.
                String id = message.NodeName();
                for (int i = 0; i < message.AttributeCount(); ++i) {
                    const XmlNode attribute = message.Attribute(i);
                    id += " " + attribute.NodeName();
                    EXPECT_FALSE(attribute.Text().empty())
                        << entry.path() << " " << message.NodeName() << " " << attribute.NodeName();
                }
                ids.push_back(id);
            }
        }
        if (messagesByFile.empty())
            messagesByFile = messages;
        else
            EXPECT_EQ(messages, messagesByFile) << language;
    }
    // Three empty folders would compare as equal, so this makes sure that at least one file was
    // really checked.
    EXPECT_FALSE(messagesByFile.empty());
}

} // namespace
