// The single-table form's commands, pages and browse grid in process over the host's services
// and the application server on a seeded database: saving, adding, editing, deleting,
// cancelling and querying, the enabling of its own commands, the page rules and keys, the
// calculator keys, drill-down links, title sorts, the colour filter and the saved schemes.
#include "DocumentFormFixture.h"
#include "SingleFormProbe.h"
#include "controls/FDBGrid.h"
#include "datalayer/SingleCD.h"
#include "forms/SingleCF.h"
#include "platform/core/StringUtils.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"

#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::mrOk;
using platform::String;
using platform::TDataSetState;
using platform::VarArrayOf;
using platform::Variant;

// The form under test. It names TdmSingleProbe as its data module class and republishes the grid
// handlers and SetColorRules, so a test can call them without raising the grid's events. Those
// names are reachable only through TfrmSingleProbe, so tests that use them bind a TfrmSingleProbe&
// where the others take a TfrmSingle&.
class TfrmSingleProbe : public TfrmSingle {
    KOVI_CLASS(TfrmSingleProbe, TfrmSingle)

public:
    explicit TfrmSingleProbe(platform::TComponent* owner) : TfrmSingle(owner) {}
    const platform::TClass* DataModuleClass() const override {
        return testing::TdmSingleProbe::StaticClass();
    }
    using TfrmSingle::gdHeadCalcTitleAttributes;
    using TfrmSingle::gdHeadCalcTitleImage;
    using TfrmSingle::gdHeadKeyDown;
    using TfrmSingle::gdHeadTitleButtonClick;
    using TfrmSingle::SetColorRules;
};

// The query dialog as a user leaves it: OK or cancelled, with the texts it computed.
class TAnsweringQueryDialog : public IQueryDialog {
public:
    // The answer ExecuteQuery returns. The texts below are handed out whether it is true or false,
    // so a cancelled query also shows that the form leaves them unused.
    bool Ok = true;
    String Where, OrderBy;
    int TopRows = 0;
    // -1 means no scheme was applied; 0 would not do, since a scheme may name page 0.
    int SchemePage = -1;
    String SchemeText;

    void SetTopRows(int rows) override { TopRows = rows; }
    int GetTopRows() const override { return TopRows; }
    // Writes both outputs before it answers, even when Ok is false.
    bool ExecuteQuery(String& where, String& orderBy) override {
        where = Where;
        orderBy = OrderBy;
        return Ok;
    }
    // Only records what the form passed. The conditions are not turned into a query, so a test
    // that applies a scheme must also set Where to the text the scheme should yield.
    void ApplyScheme(int activePage, const String& conditions) override {
        SchemePage = activePage;
        SchemeText = conditions;
    }
    // Gives the same texts as ExecuteQuery, but has no OK or Cancel to report.
    void ComputeQuery(String& where, String& orderBy) override {
        where = Where;
        orderBy = OrderBy;
    }
    String GetWhereText() const override { return Where; }
    String OrderByText() const override { return OrderBy; }
};

// Colour rules with conditions of the browse grid and nothing else.
class TGridConditionRules : public IHeadColorRules {
public:
    // Takes the conditions by value and keeps them, so later selections change this object's list
    // and not the one the test built.
    explicit TGridConditionRules(std::vector<TGridColorCondition> conditions)
        : conditions_(std::move(conditions)) {}

    void SaveControlColors() override {}
    void RestoreControlColors() override {}
    void ApplyControlColors(platform::TDataSet&) override {}
    bool ApplyCellColors(platform::TwwDBGrid&, platform::TField*, platform::TBrush*,
                         platform::TFont*, platform::TDataSet&, const Variant&,
                         const String&) override {
        return true;
    }
    int GridConditionCount() const override { return static_cast<int>(conditions_.size()); }
    // Returns a copy, so changing its Selected has no effect on the rules; SelectGridCondition is
    // the way to do that. An index out of range throws from at(), and so does a negative one,
    // because the cast turns it into a huge value.
    TGridColorCondition GridCondition(int index) const override {
        return conditions_.at(static_cast<std::size_t>(index));
    }
    void SelectGridCondition(int index, bool selected) override {
        conditions_.at(static_cast<std::size_t>(index)).Selected = selected;
    }
    // Reports that no filter was run and leaves the caller's flag as it was.
    bool RunColorFilter(bool&) override { return false; }

private:
    std::vector<TGridColorCondition> conditions_;
};

// Every test starts with a freshly opened form over its own seeded database. The seed holds three
// head records, BS01, IS01 and DP01, and the last two have nature (TE003) 2; the record counts
// below depend on that.
class SingleFormCommandsTest : public testing::DocumentFormTest<TfrmSingleProbe> {
protected:
    // The server, registry and client configuration must be in place before OpenForm, because the
    // form logs in through them as it is initialized.
    void SetUp() override {
        ServerFixture::SetUp();
        OpenForm();
    }

    TdmSingle& DataModule() { return *form_->SingleDataModule(); }
    void Execute(const String& sql) { services_->Database().Connection().Execute(sql); }
    // Moves the head to the record with this key. A failed ASSERT in a helper leaves only the
    // helper, so the test would go on at the wrong record after reporting it.
    void GoTo(const char* key) { ASSERT_TRUE(Head().Locate("TE001", Variant(String(key)))); }
    // Puts a data-bound edit on a page as a program form would. The form is passed as the owner,
    // so the test keeps a plain pointer. The name matters: the Enter key test finds the last
    // control of a page by it.
    platform::TDBEdit* EditOn(platform::TWinControl* parent, const char* name, const char* field) {
        auto* const edit = platform::NewComponent<platform::TDBEdit>(&Form());
        edit->SetName(name);
        edit->SetParent(parent);
        edit->SetDataSource(DataModule().dsMain);
        edit->SetDataField(field);
        return edit;
    }
    // A second entry page after the first, as a program form adds its own pages.
    platform::TTabSheet* AddEntryPage() {
        auto* const page = platform::NewComponent<platform::TTabSheet>(&Form());
        page->SetName("tbsHead2");
        page->SetPageControl(Form().pgHead);
        // Index 1 is directly after tbsHead1, which makes this page number 1 for the page rights.
        page->SetPageIndex(1);
        // With the UDF page hidden, the new page is the last entry page and the browse page is its
        // next visible neighbour. The wrapping and Enter tests rely on both.
        Form().tbsUDF->SetTabVisible(false);
        return page;
    }
    // Sends a key to the form and tells whether the form used it up. HandleKeyDown sets its
    // by-reference argument to 0 for a key it handled, so the result says nothing about what the
    // key did; tests check the page or mode as well.
    bool Key(platform::Word key, platform::TShiftState shift = {}) {
        Form().HandleKeyDown(key, shift);
        return key == 0;
    }
    // Returns the character as the form left it: 0 when the form swallowed it, the same character
    // when it should go on to the control.
    char Press(char key) {
        Form().HandleKeyPress(key);
        return key;
    }
};

// --- Enabling --------------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, CommandsAndPagesFollowTheMode) {
    TfrmSingle& form = Form();
    // The browse page comes last, so the entry pages are numbered from 0 without a gap.
    EXPECT_EQ(form.pgHead->Pages(form.pgHead->PageCount() - 1), form.tbsBrowse);
    EXPECT_EQ(form.gdHead->DataSource(), DataModule().dsMain);
    EXPECT_FALSE(form.btnOK->Enabled());
    EXPECT_FALSE(form.miCancel->Enabled());
    EXPECT_TRUE(form.tbsBrowse->TabVisible());
    EXPECT_TRUE(form.tbsBrowse->Enabled());
    EXPECT_FALSE(form.tbsHead1->Enabled()) << "entry pages wait for an edit";

    ASSERT_TRUE(form.DoEdit());
    EXPECT_TRUE(form.btnOK->Enabled());
    EXPECT_TRUE(form.miOK->Enabled());
    EXPECT_TRUE(form.btnCancel->Enabled());
    EXPECT_FALSE(form.tbsBrowse->TabVisible());
    EXPECT_FALSE(form.tbsBrowse->Enabled());
    EXPECT_TRUE(form.tbsHead1->Enabled());
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsHead1);
    ASSERT_TRUE(form.DoCancel(false));
    EXPECT_FALSE(form.btnOK->Enabled());
    EXPECT_TRUE(form.tbsBrowse->TabVisible());
}

// Starts with everything enabled and then takes away one condition at a time, restoring it before
// the next, so each refusal has a single cause. Assigning PrintFormatID or FunctionMask does not
// touch the buttons, hence the UpdateControls call after each change.
TEST_F(SingleFormCommandsTest, PrintingNeedsBrowseModeRecordsAndAReportWhileExportNeedsTheRight) {
    TfrmSingle& form = Form();
    form.PrintFormatID = "KOVI27";
    form.UpdateControls();
    EXPECT_TRUE(form.btnPrint->Enabled());
    EXPECT_TRUE(form.miPreview->Enabled());
    EXPECT_TRUE(form.miTable2Excel->Enabled());

    ASSERT_TRUE(form.DoEdit());
    EXPECT_FALSE(form.btnPrint->Enabled()) << "every right, but editing";
    EXPECT_FALSE(form.miPrint->Enabled());
    EXPECT_FALSE(form.miTable2Excel2->Enabled());
    ASSERT_TRUE(form.DoCancel(false));

    // The host's print bit governs printing, not exporting.
    form.FunctionMask = FunctionBit::All & ~FunctionBit::Print;
    form.UpdateControls();
    EXPECT_FALSE(form.btnPrint->Enabled());
    EXPECT_TRUE(form.miTable2Excel->Enabled());
    form.FunctionMask = FunctionBit::All;

    // A condition no record meets opens the head successfully but empty, which differs from a
    // failed open.
    ASSERT_TRUE(form.OpenMain(&Head(), "1=2", ""));
    form.UpdateControls();
    EXPECT_FALSE(form.btnPrint->Enabled()) << "an empty head prints nothing";
    EXPECT_FALSE(form.miTable2Excel->Enabled());

    form.PrintFormatID.clear();
    // Opening without a condition brings the records back, so the missing report is the only thing
    // left that can disable printing.
    ASSERT_TRUE(form.OpenMain(&Head(), "", ""));
    form.UpdateControls();
    EXPECT_FALSE(form.btnPrint->Enabled()) << "no report to print";
}

// TE001 is the head's key and TE002 an ordinary field. Editing locks the first and leaves the
// second open, while adding must let the key be typed. The edit is cancelled first so that the add
// starts from browse mode.
TEST_F(SingleFormCommandsTest, KeyControlsAreTypedWhenAddingAndFixedWhenEditing) {
    platform::TDBEdit* const key = EditOn(Form().tbsHead1, "edTE001", "TE001");
    platform::TDBEdit* const name = EditOn(Form().tbsHead1, "edTE002", "TE002");
    ASSERT_TRUE(Form().DoEdit());
    EXPECT_FALSE(key->Enabled());
    EXPECT_TRUE(name->Enabled());
    ASSERT_TRUE(Form().DoCancel(false));
    ASSERT_TRUE(Form().DoAdd(true));
    EXPECT_TRUE(key->Enabled());
}

TEST_F(SingleFormCommandsTest, PagesFollowTheirRights) {
    using namespace RightElement;
    platform::TTabSheet* const second = AddEntryPage();
    TfrmSingle& form = Form();
    // Rights count pages by index: element 1 is the page AddEntryPage put at index 1, so tbsHead1
    // at index 0 stays usable.
    form.RightsSet.Exclude(1);
    ASSERT_TRUE(form.DoEdit());
    EXPECT_TRUE(form.tbsHead1->Enabled());
    EXPECT_FALSE(second->Enabled()) << "page 1 is not usable";

    // A refused change to page 1 goes back to the page it came from.
    form.RightsSet.Include(FirstRefusedPage + 1);
    // The key counts as handled even though the page change is refused, so only the active page
    // below shows the refusal.
    EXPECT_TRUE(Key(platform::VK_TAB, {platform::ssCtrl}));
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsHead1);
}

// --- Saving ----------------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, SaveStoresTheEditAndReturnsToBrowse) {
    GoTo("IS01");
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("损益表");
    EXPECT_TRUE(Form().DoSave());
    EXPECT_FALSE(Form().LastSaveFailed);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    // Looks in the server's table and not in the form's data set, which would show the new text
    // even if it had never been sent.
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'IS01' AND TE002 = '损益表'"), 1);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SingleFormCommandsTest, ASavedNewDocumentStartsTheNextOneWithoutAsking) {
    // Each round needs its own key: NEW1 is stored by the first round, and saving it again would
    // be refused as a duplicate.
    for (const bool keepOnAdd : {true, false}) {
        Form().IsKeepOnAdd = keepOnAdd;
        const String key = keepOnAdd ? "NEW1" : "NEW2";
        ASSERT_TRUE(Form().DoAdd(true));
        Head().FieldByName("TE001")->SetAsString(key);
        Head().FieldByName("TE002")->SetAsString("新报表");
        EXPECT_TRUE(Form().DoSave());
        EXPECT_EQ(ServerRows("ACTTE", "TE001 = '" + key + "'"), 1);
        // With IsKeepOnAdd the save leads straight into the next new document, so both the form
        // and the head are inserting again; without it both return to browse.
        EXPECT_EQ(Form().Mode(), keepOnAdd ? DocumentMode::Insert : DocumentMode::Browse);
        EXPECT_EQ(Head().State(), keepOnAdd ? TDataSetState::dsInsert : TDataSetState::dsBrowse);
        EXPECT_TRUE(TakeMessages().empty()) << "nothing is asked about the stored document";
        // The form has already begun another document, which has to be given up before the next
        // round can add one.
        if (keepOnAdd) {
            ASSERT_TRUE(Form().DoCancel(false));
        }
    }
}

TEST_F(SingleFormCommandsTest, ARefusedSaveKeepsTheDocumentInHand) {
    ASSERT_TRUE(Form().DoAdd(true));
    Head().FieldByName("TE001")->SetAsString("BS01"); // taken
    Head().FieldByName("TE002")->SetAsString("重复");
    // Two answers are queued because a refused save may show two messages: the reason, then the
    // form's general failure text, which is checked as the last one.
    dialogs_.Answer(mrOk).Answer(mrOk);
    EXPECT_FALSE(Form().DoSave());
    const std::vector<String> messages = TakeMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "资料保存失败!");
    EXPECT_TRUE(Form().LastSaveFailed);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_NE(Head().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "重复");
    // The typed name exists only in the form, so the user can correct the key and save again
    // without retyping the rest.
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = '重复'"), 0);
}

TEST_F(SingleFormCommandsTest, AnEmptyKeyStopsThePostBeforeTheRequiredFields) {
    // Makes TE004 required as well. The document below lacks both TE001 and TE004, so the single
    // message naming TE001 proves that the key is checked first.
    Form().SetRequiredFields("cdsMain:TE004");
    ASSERT_TRUE(Form().DoAdd(true));
    Head().FieldByName("TE002")->SetAsString("无编号");
    dialogs_.Answer(mrOk);
    // An empty key leaves DoSave by an EAbort, unlike the taken key above, which makes it return
    // false. A caller must be ready for both, and LastSaveFailed is set in either case.
    EXPECT_THROW(Form().DoSave(), platform::EAbort);
    const std::vector<String> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << "one field at a time, the key first";
    EXPECT_NE(messages[0].find("TE001"), String::npos) << messages[0];
    EXPECT_TRUE(Form().LastSaveFailed);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = '无编号'"), 0);
    EXPECT_TRUE(Form().CheckKeyFields(&Head(), ""));
}

// --- Delete and cancel -----------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, DeleteTakesTheDocumentsAttachmentsAlong) {
    // Gives two documents an attachment each, so the test can tell deleting one document's rows
    // from emptying the table.
    for (const char* key : {"BS01", "IS01"})
        Execute(String("INSERT INTO ATTACH (Parent, KeyValues, CompanyID, SeqNo) VALUES "
                       "('KOVI27', '") +
                key + "', 'DEMO', 1)");
    // The form keeps its own list of the keys that have attachments, apart from the ATTACH table.
    // A delete has to remove the key from the list as well as the rows from the table.
    Form().AttachmentKeys().Add("BS01");
    Form().AttachmentKeys().Add("IS01");
    GoTo("BS01");
    EXPECT_TRUE(Form().DoDelete(false));
    EXPECT_EQ(Form().AttachmentKeys().IndexOf("BS01"), -1);
    EXPECT_EQ(Form().AttachmentKeys().Count(), 1);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'BS01'"), 0);
    EXPECT_EQ(ServerRows("ATTACH", "KeyValues = 'BS01'"), 0);
    EXPECT_EQ(ServerRows("ATTACH", "KeyValues = 'IS01'"), 1) << "another document's stay";
    EXPECT_EQ(Head().RecordCount(), 2);
}

TEST_F(SingleFormCommandsTest, OnlyAGivenUpAddWidensTheColourFiltersQuery) {
    ASSERT_TRUE(Form().OpenMain(&Head(), "TE003 = '2'", ""));
    ASSERT_TRUE(Form().DoEdit());
    EXPECT_TRUE(Form().DoCancel(false));
    EXPECT_EQ(Form().LastWhere, "TE003 = '2'");
    ASSERT_TRUE(Form().DoAdd(true));
    EXPECT_TRUE(Form().DoCancel(false));
    // A given-up add replaces the last query with a condition that is true for every record, so a
    // colour filter run afterwards is no longer limited to nature 2. The cancelled edit above left
    // the query alone.
    EXPECT_EQ(Form().LastWhere, "1=1");
}

// --- Query -----------------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, AQueryAnswersTrueOnlyWhenTheHeadOpened) {
    TfrmSingle& form = Form();
    // Editing and cancelling leaves the form on an entry page, so the check below shows that
    // DoQuery itself moves to the browse page, even without a dialog.
    ASSERT_TRUE(form.DoEdit());
    ASSERT_TRUE(form.DoCancel(false));
    EXPECT_FALSE(form.DoQuery()) << "no query dialog";
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsBrowse);

    TAnsweringQueryDialog dialog;
    // The form keeps only a pointer to this local dialog and outlives the test body, so the dialog
    // has to be detached before the end of the test.
    form.SetQueryDialog(&dialog);
    dialog.Ok = false;
    EXPECT_FALSE(form.DoQuery());
    EXPECT_EQ(dialog.TopRows, 100) << "SYS151";
    // Cancelling the dialog does not reopen the head; all three seeded records are still there.
    EXPECT_EQ(Head().RecordCount(), 3);

    dialog.Ok = true;
    dialog.Where = "TE003 = '2'";
    dialog.OrderBy = "TE001";
    // An index set before the query is what gets remembered: HeadDefaultOrder becomes TE002
    // although the query itself asks for TE001.
    Head().SetIndexFieldNames("TE002");
    EXPECT_TRUE(form.DoQuery());
    EXPECT_EQ(Head().RecordCount(), 2);
    EXPECT_EQ(form.LastWhere, "TE003 = '2'");
    EXPECT_EQ(DataModule().HeadDefaultOrder, "TE002") << "the order a sort reset restores";

    // A field the server does not know makes the open fail. Two messages follow in a fixed order,
    // the error naming the field and then the form's own text, and DoQuery returns false with the
    // form still in browse mode.
    dialog.Where = "NOSUCHFIELD = 1";
    dialogs_.Answer(mrOk).Answer(mrOk);
    EXPECT_FALSE(form.DoQuery());
    const std::vector<String> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("NOSUCHFIELD"), String::npos) << messages[0];
    EXPECT_EQ(messages[1], "查询失败, 请检查查询条件!");
    EXPECT_EQ(form.Mode(), DocumentMode::Browse);
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsBrowse);
    form.SetQueryDialog(nullptr);
}

TEST_F(SingleFormCommandsTest, SavedSchemesMakeTheQueryButtonADropDown) {
    TfrmSingle& form = Form();
    form.BuildConditionMenu();
    EXPECT_EQ(form.btnQuery->Style(), platform::tbsButton);
    EXPECT_EQ(form.mnCondition->Items()->Count(), 0);

    // Two schemes belong to ADMIN, who is logged in, and one to CLERK. The menu must show two
    // items, so another user's scheme is left out.
    Execute("INSERT INTO DOCUS (NCONDITION, PROGRAMME, VCONDITION, ActivePage, CREATOR) VALUES "
            "('按性质', 'KOVI27', 'nature', 1, 'ADMIN'), ('全部', 'KOVI27', 'all', 0, 'ADMIN'), "
            "('别人的', 'KOVI27', 'x', 0, 'CLERK')");
    form.BuildConditionMenu();
    EXPECT_EQ(form.btnQuery->Style(), platform::tbsDropDown);
    EXPECT_EQ(form.btnQuery->DropdownMenu(), form.mnCondition);
    ASSERT_EQ(form.mnCondition->Items()->Count(), 2);
    // Item names are made from the position and not from the scheme's caption, which is free text.
    // The test therefore looks up the scheme it wants by caption.
    EXPECT_EQ(form.mnCondition->Items()->Items(0)->Name(), "mnu0");

    TAnsweringQueryDialog dialog;
    dialog.Where = "TE003 = '2'";
    form.SetQueryDialog(&dialog);
    platform::TMenuItem* const nature = form.mnCondition->Items()->Find("按性质");
    ASSERT_NE(nature, nullptr);
    nature->Click();
    // The click passes the saved page and text to the dialog and then runs the query at once. The
    // two records come from dialog.Where, since the dialog does not interpret "nature".
    EXPECT_EQ(dialog.SchemePage, 1);
    EXPECT_EQ(dialog.SchemeText, "nature");
    EXPECT_EQ(Head().RecordCount(), 2);
    form.SetQueryDialog(nullptr);
}

// --- Numbering -------------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, AFailedDocumentNumberIsNoKey) {
    String number;
    EXPECT_TRUE(Form().NextDocumentNumber(number));
    EXPECT_FALSE(number.empty());
    EXPECT_NE(number, "unKnow");

    // A table that does not exist makes the numbering fail.
    DataModule().TableName = "NOSUCHTABLE";
    dialogs_.Answer(mrOk);
    EXPECT_FALSE(Form().NextDocumentNumber(number));
    // The variable still held the number from the successful call. It is cleared on failure, so a
    // caller that ignores the result gets neither an old number nor an error text as a key.
    EXPECT_EQ(number, "");
    EXPECT_EQ(TakeMessages(), std::vector<String>{"取单据编号失败!"});
}

// --- Pages and keys --------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, EnterMovesThroughThePagesAndSavesOnTheLastControl) {
    platform::TTabSheet* const second = AddEntryPage();
    platform::TDBEdit* const name = EditOn(Form().tbsHead1, "edTE002", "TE002");
    platform::TDBEdit* const remark = EditOn(second, "edTE004", "TE004");
    // Has to run after the edits are placed, as it works out the last control of each page from
    // the controls present at that moment.
    Form().ComputePageLastControls();
    EXPECT_EQ(Form().PageLastControls.front(), "edTE002");
    EXPECT_EQ(Form().LastEntryControl, "edTE004");
    Form().Show();
    GoTo("DP01");
    ASSERT_TRUE(Form().DoEdit());
    Form().SetActiveControl(name);
    name->SetText("部门费用表");
    // edTE002 is the last control of its page, so Enter goes on to the next page and the form
    // swallows the key.
    EXPECT_EQ(Press('\r'), 0);
    EXPECT_EQ(Form().pgHead->ActivePage(), second);
    Form().SetActiveControl(remark);
    // edTE004 is the last control of the last entry page, so here Enter saves. The row found on
    // the server also shows that the text set in the first edit reached its field.
    EXPECT_EQ(Press('\r'), 0);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'DP01' AND TE002 = '部门费用表'"), 1);
}

TEST_F(SingleFormCommandsTest, PageKeysWrapWithinTheEntryPagesWhileEditing) {
    platform::TTabSheet* const second = AddEntryPage();
    TfrmSingle& form = Form();
    ASSERT_TRUE(form.DoEdit());
    // The form has entry pages 0 and 1 and, while editing, no visible browse page. Going back from
    // 0 therefore wraps to 1, and going forward from 1 wraps to 0.
    EXPECT_TRUE(Key(platform::VK_PRIOR, {platform::ssCtrl}));
    EXPECT_EQ(form.pgHead->ActivePage(), second) << "from the first page to the last entry page";
    EXPECT_TRUE(Key(platform::VK_TAB, {platform::ssCtrl}));
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsHead1) << "never the browse page";
    EXPECT_TRUE(Key(platform::VK_NEXT, {platform::ssCtrl}));
    EXPECT_EQ(form.pgHead->ActivePage(), second);
    ASSERT_TRUE(form.DoCancel(false));
    // After the cancel the browse page is visible again, so the same key that wrapped from the
    // second page to the first now goes on to the browse page.
    EXPECT_TRUE(Key(platform::VK_TAB, {platform::ssCtrl}));
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsBrowse) << "browsing reaches the browse page";

    // Enter in the browse grid opens the record on the first page.
    form.Show();
    form.SetActiveControl(form.gdHead);
    EXPECT_TRUE(Key(platform::VK_RETURN));
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsHead1);
}

TEST_F(SingleFormCommandsTest, CalculatorKeysOpenTheCalculatorOnNumberFieldsOnly) {
    platform::TDBEdit* const amount = EditOn(Form().tbsHead1, "edUDF51", "UDF51");
    platform::TDBEdit* const percent = EditOn(Form().tbsHead1, "edUDF52", "UDF52");
    platform::TDBEdit* const name = EditOn(Form().tbsHead1, "edTE002", "TE002");
    platform::TField& rate = *Head().FieldByName("UDF52");
    // Attaching this display handler is what marks UDF52 as a percentage; UDF51 has none and takes
    // the result unchanged.
    rate.OnGetText = platform::TFieldGetTextEvent(&DataModule(), &TdmRadical::PercentFieldGetText);
    Form().Show();
    ASSERT_TRUE(Form().DoEdit());
    // The qualified name is needed because plain dialogs_ means another member in this fixture,
    // the one that answers message boxes. Calculated is the result the calculator will return.
    HostFixture::dialogs_->Calculated = "12.5";
    Form().SetActiveControl(amount);
    EXPECT_EQ(Press('*'), 0);
    EXPECT_DOUBLE_EQ(Head().FieldByName("UDF51")->AsFloat(), 12.5);

    // A percentage shown with "%" takes the result in hundredths.
    rate.SetAsFloat(0.1);
    Form().SetActiveControl(percent);
    EXPECT_EQ(Press('+'), 0);
    // 12.5 is stored as 12.5 * 100 = 1250. The earlier 0.1 is replaced and not added to, so '+'
    // only opens the calculator.
    EXPECT_DOUBLE_EQ(rate.AsFloat(), 1250);

    Form().SetActiveControl(name);
    EXPECT_EQ(Press('*'), '*') << "a text field takes the character";

    // Without a result nothing changes.
    HostFixture::dialogs_->Calculated.reset();
    Form().SetActiveControl(amount);
    // The key is still swallowed when the calculator gives no result; otherwise a '/' would end up
    // in the number.
    EXPECT_EQ(Press('/'), 0);
    EXPECT_DOUBLE_EQ(Head().FieldByName("UDF51")->AsFloat(), 12.5);

    // Browsing, the calculator changes no record.
    ASSERT_TRUE(Form().DoCancel(false));
    HostFixture::dialogs_->Calculated = "99";
    Form().RunCalculator();
    // Even with a result waiting, the head is not put into edit state, so no change can begin
    // outside DoEdit.
    EXPECT_EQ(Head().State(), TDataSetState::dsBrowse);
}

// --- Browse grid -----------------------------------------------------------------------------

TEST_F(SingleFormCommandsTest, TitlesMarkTheKeysAndSortTheHeadButNotBySelection) {
    TfrmSingleProbe& form = Form();
    platform::TBrush brush;
    platform::TAlignment alignment = platform::taLeftJustify;
    // The lower-case name still finds the key TE001, so key names are compared without regard to
    // case, but as whole names.
    form.gdHeadCalcTitleAttributes(form.gdHead, "te001", nullptr, &brush, alignment);
    EXPECT_EQ(brush.Color(), platform::RGB(0, 200, 200));
    platform::TBrush other;
    const platform::TColor before = other.Color();
    form.gdHeadCalcTitleAttributes(form.gdHead, "TE0", nullptr, &other, alignment);
    EXPECT_EQ(other.Color(), before) << "part of a key name is no key";

    form.BrowseSortEnabled = true;
    // Asks for the title image with fresh attributes each time, so a mark from an earlier call
    // cannot linger. The result is 0 for ascending, 1 for descending and -1 for a column that is
    // not sorted.
    const auto markOf = [&](const char* field) {
        platform::TTitleImageAttributes attributes;
        form.gdHeadCalcTitleImage(form.gdHead, Head().FieldByName(field), attributes);
        return attributes.ImageIndex;
    };
    form.gdHeadTitleButtonClick(form.gdHead, "TE002");
    EXPECT_EQ(Head().IndexFieldNames(), "TE002");
    EXPECT_EQ(markOf("TE002"), 0) << "ascending";
    EXPECT_EQ(markOf("TE001"), -1);
    // A second click on the same title reverses the order.
    form.gdHeadTitleButtonClick(form.gdHead, "TE002");
    EXPECT_EQ(markOf("TE002"), 1) << "descending";
    form.gdHeadTitleButtonClick(form.gdHead, "MultiSelected");
    EXPECT_EQ(markOf("TE002"), 1) << "the selection column sorts nothing";
}

TEST_F(SingleFormCommandsTest, SpaceOnTheSelectionColumnSelectsTheRecord) {
    TfrmSingleProbe& form = Form();
    // The selection column shows with the batch commands, which need a report.
    form.PrintFormatID = "KOVI27";
    // Reopening the head lets the form work out its commands again, now that a report is set.
    ASSERT_TRUE(form.OpenMain(&Head(), "", ""));
    ASSERT_TRUE(form.miBBSelectAll->Enabled());
    form.gdHead->SetSelectedField(DataModule().MultiSelectedField);
    ASSERT_EQ(form.gdHead->SelectedField(), DataModule().MultiSelectedField);
    platform::Word space = platform::VK_SPACE;
    form.gdHeadKeyDown(form.gdHead, space, {});
    EXPECT_EQ(space, 0);
    EXPECT_TRUE(form.gdHead->IsSelectedRecord());
    EXPECT_EQ(DataModule().MultiSelectedField->DisplayText(), "Y");
    // The handler cleared the variable when it used the first press, so it must be filled again
    // for the second, which takes the selection back.
    space = platform::VK_SPACE;
    form.gdHeadKeyDown(form.gdHead, space, {});
    EXPECT_FALSE(form.gdHead->IsSelectedRecord());
}

TEST_F(SingleFormCommandsTest, LinkFieldsAreWholeNames) {
    Execute("INSERT INTO ADMMR (MR001, MR002, MR004, MR005) VALUES "
            "('KOVI27', 'L1', 'TE001', 'TE002'), ('KOVI27', 'L2', 'TE00', 'TE001'), "
            "('OTHER', 'L3', 'TE004', '')");
    Form().ReadLinkFields();
    // Both fields of each link are listed in order of first appearance. TE001 occurs in L1 and L2
    // but is listed once, and the link of the other program contributes nothing.
    EXPECT_EQ(Form().LinkFields(), (std::vector<String>{"TE001", "TE002", "TE00"}));
    EXPECT_TRUE(Form().IsLinkField("te001"));
    // TE0 is the beginning of every listed name and would match in a plain text search, so names
    // must be compared whole.
    EXPECT_FALSE(Form().IsLinkField("TE0"));
    EXPECT_FALSE(Form().IsLinkField("TE004"));
}

// One link and the condition it should give. Equal sources mean a single source field and equal
// targets a single target field. An empty Condition means the link cannot be followed.
struct TLinkCase {
    const char* Name;
    int Dialect;
    const char* Source1;
    const char* Source2;
    const char* Target1;
    const char* Target2;
    const char* Separator;
    const char* Remark; // TE004 of the record
    const char* Condition;
};

class SingleFormLinkTest : public SingleFormCommandsTest,
                           public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(SingleFormLinkTest, BuildsTheTargetsCondition) {
    const TLinkCase& c = GetParam();
    GoTo("BS01");
    // The edit only puts values into the record in hand and is cancelled at the end, so nothing is
    // stored. The apostrophe in O'K has to come out doubled, or it would end the SQL text early.
    Head().Edit();
    Head().FieldByName("TE002")->SetAsString("O'K");
    Head().FieldByName("TE004")->SetAsString(c.Remark);
    Form().SQLDialect = c.Dialect;
    // Elements 2 and 3 are the source fields, 5 and 6 the target fields and 7 the separator.
    const Variant link = VarArrayOf(
        {"L1", "", c.Source1, c.Source2, "ACTI01", c.Target1, c.Target2, c.Separator, "", "1"});
    EXPECT_EQ(Form().LinkCondition(link, Head()), c.Condition);
    Head().Cancel();
}

// In the dialect 0 split, 明细-B2 has two characters on each side of the separator, hence
// SUBSTRING(..., 1, 2) twice; the Chinese ones count as one each. Without a separator the value is
// cut to 15 characters: ten numerals and ABCDEFG make 17, so FG is dropped, while AB stays whole.
// Dialect 1 joins with || where dialect 0 uses +. A blank value or a target that is not a plain
// field name gives an empty condition.
INSTANTIATE_TEST_SUITE_P(
    Links, SingleFormLinkTest,
    ::testing::Values(
        TLinkCase{"SameSourcesAndTargets", 0, "TE001", "TE001", "TA001", "TA001", "", "",
                  "TA001 = 'BS01'"},
        TLinkCase{"TwoSourcesTwoTargets", 0, "TE001", "TE002", "TA001", "TA002", "", "",
                  "TA001 = 'BS01' and TA002 = 'O''K'"},
        TLinkCase{"TwoSourcesOneTarget", 0, "TE001", "TE002", "TA001", "TA001", "-", "",
                  "TA001 = 'BS01-O''K'"},
        TLinkCase{"SplitAtTheSeparatorDialect0", 0, "TE004", "TE004", "TA001", "TA002", "-",
                  "明细-B2", "SUBSTRING(TA001, 1, 2) + '-' + SUBSTRING(TA002, 1, 2) = '明细-B2'"},
        TLinkCase{"SplitAtTheSeparatorDialect1", 1, "TE004", "TE004", "TA001", "TA002", "-", "A-B",
                  "TA001 || '-' || TA002 = 'A-B'"},
        TLinkCase{"WithoutSeparatorFifteenCharacters", 0, "TE004", "TE004", "TA001", "TA002", "",
                  "一二三四五六七八九十ABCDEFG", "TA001 + TA002 = '一二三四五六七八九十ABCDE'"},
        TLinkCase{"WithoutSeparatorAShortValue", 1, "TE004", "TE004", "TA001", "TA002", "", "AB",
                  "TA001 || TA002 = 'AB'"},
        TLinkCase{"ABlankValueLeadsNowhere", 0, "TE004", "TE004", "TA001", "TA001", "", "", ""},
        TLinkCase{"ATargetThatIsNoNameLeadsNowhere", 0, "TE001", "TE001", "TA001 OR 1=1",
                  "TA001 OR 1=1", "", "", ""}),
    [](const auto& info) { return String(info.param.Name); });

TEST_F(SingleFormCommandsTest, FollowingALinkStartsTheProgramTheSelectorChooses) {
    // Both links start from TE001 and differ in the selector value: MR003 names the field TE003,
    // and MR010 holds the value that chooses the link. IS01 has 2 there, so PROFIT is started and
    // not BALANCE.
    Execute("INSERT INTO ADMMR (MR001, MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR010, "
            "MR011) VALUES "
            "('KOVI27', 'L1', 'TE003', 'TE001', 'TE001', 'BALANCE', 'TA001', 'TA001', '1', '1'), "
            "('KOVI27', 'L2', 'TE003', 'TE001', 'TE001', 'PROFIT', 'TB001', 'TB001', '2', '2')");
    GoTo("IS01"); // nature 2
    Form().gdHead->SetSelectedField(Head().FieldByName("TE001"));
    dialogs_.Answer(mrOk); // the stand-in host starts no other program and says so
    // True means that a link was found and its program asked for, even though the host then starts
    // nothing.
    EXPECT_TRUE(Form().FollowLink(Form().gdHead, &Head()));
    EXPECT_NE(
        std::find_if(log_.begin(), log_.end(),
                     [](const String& line) { return line.find("\"PROFIT\"") != String::npos; }),
        log_.end());

    Form().gdHead->SetSelectedField(Head().FieldByName("TE002"));
    EXPECT_FALSE(Form().FollowLink(Form().gdHead, &Head())) << "no link on that field";
}

TEST_F(SingleFormCommandsTest, ALinkCellArmsWithCtrlAndAPressFollowsIt) {
    Execute("INSERT INTO ADMMR (MR001, MR002, MR004, MR005, MR006, MR007, MR008) VALUES "
            "('KOVI27', 'L1', 'TE001', 'TE001', 'BALANCE', 'TA001', 'TA001')");
    TfrmSingle& form = Form();
    // The link was inserted after the form had opened, so its field names must be read again
    // before the grid can recognise the cell.
    form.ReadLinkFields();
    form.SetBounds(0, 0, 800, 500);
    form.Show();
    form.pgHead->SetActivePage(form.tbsBrowse);
    int column = -1;
    // Columns(i) counts data columns only, while CellRect counts the indicator column too, so its
    // offset is added. TitleOffset likewise gives the first record row below the titles.
    for (int i = 0; i < form.gdHead->ColumnCount(); ++i)
        if (form.gdHead->Columns(i).FieldName == "TE001")
            column = i + form.gdHead->IndicatorOffset();
    ASSERT_GE(column, 0);
    const platform::TRect cell = form.gdHead->CellRect(column, form.gdHead->TitleOffset());
    const int x = cell.Left + 2, y = cell.Top + 2;

    form.gdHead->MouseMoveAt({}, x, y);
    EXPECT_EQ(form.gdHead->Hint(), "按住CTRL并单击鼠标以跟踪链接");
    EXPECT_EQ(form.gdHead->Cursor(), platform::crDefault) << "armed only with Ctrl";
    form.gdHead->MouseMoveAt({platform::ssCtrl}, x, y);
    EXPECT_EQ(form.gdHead->Cursor(), platform::crHandPoint);
    dialogs_.Answer(mrOk); // the stand-in host starts no other program and says so
    form.gdHead->MouseDownAt(platform::mbLeft, {platform::ssCtrl}, x, y);
    form.gdHead->MouseUpAt(platform::mbLeft, {platform::ssCtrl}, x, y);
    // Press and release together must follow the link exactly once.
    EXPECT_EQ(
        std::count_if(log_.begin(), log_.end(),
                      [](const String& line) { return line.find("\"BALANCE\"") != String::npos; }),
        1);
    EXPECT_EQ(form.gdHead->Cursor(), platform::crDefault);

    // Off the link column nothing is armed.
    const platform::TRect title = form.gdHead->CellRect(column, 0);
    // Row 0 is the title of the same column, so this shows that only record cells arm the link.
    // Leaving the cell also clears the hint, even with Ctrl held.
    form.gdHead->MouseMoveAt({platform::ssCtrl}, title.Left + 2, title.Top + 2);
    EXPECT_EQ(form.gdHead->Hint(), "");
    EXPECT_EQ(form.gdHead->Cursor(), platform::crDefault);
}

TEST_F(SingleFormCommandsTest, TheColourFilterCombinesTheRulesWithTheLastQuery) {
    TfrmSingleProbe& form = Form();
    form.SetColorRules(std::make_unique<TGridConditionRules>(std::vector<TGridColorCondition>{
        {"性质二", "TE003 = '2'", "255", "", false},
        {"有明细", "EXISTS (SELECT 1 FROM $$ACTTF WHERE TF001 = TE001)", "", "65280", false}}));
    // The quoted $$ is part of the user's value. Replacing $$ with the company's database in the
    // whole text would corrupt it, so only the rule's condition may be expanded.
    form.LastWhere = "TE004 <> '$$'";
    EXPECT_EQ(form.ColorFilterWhere(), "TE004 <> '$$'") << "nothing chosen: the query alone";

    form.ColorRules()->SelectGridCondition(1, true);
    EXPECT_EQ(form.ColorFilterWhere(),
              "(TE004 <> '$$') and ( ( EXISTS (SELECT 1 FROM DEMO..ACTTF WHERE TF001 = TE001) ))")
        << "the rule's tables are named, the user's text is kept";
    form.LastWhere = "";
    form.ColorRules()->SelectGridCondition(0, true);
    // With no last query there is nothing to join by "and". The chosen rules are joined by "or" in
    // their own order, although rule 1 was chosen before rule 0.
    EXPECT_EQ(form.ColorFilterWhere(),
              " ( TE003 = '2' ) or  ( EXISTS (SELECT 1 FROM DEMO..ACTTF WHERE TF001 = TE001) )");

    form.BuildColorMenu();
    ASSERT_EQ(form.pmColorCondition->Items()->Count(), 2);
    EXPECT_EQ(form.pmColorCondition->Items()->Items(0)->Name(), "mnuColor0");
    // The query leaves BS01 and IS01. The first rule asks for nature 2, which only IS01 has, so
    // one record remains.
    ASSERT_TRUE(form.OpenMain(&Head(), "TE001 <> 'DP01'", ""));
    form.pmColorCondition->Items()->Items(0)->Click();
    EXPECT_EQ(Head().RecordCount(), 1) << "IS01: nature 2 within the last query";
    // LastWhere keeps the user's query without the filter; otherwise each further filter would
    // narrow the one before it.
    EXPECT_EQ(form.LastWhere, "TE001 <> 'DP01'");
    // Rule 1 was still chosen from above. Clicking a menu item chooses that rule alone.
    EXPECT_FALSE(form.ColorRules()->GridCondition(1).Selected);
}

TEST_F(SingleFormCommandsTest, AColourFilterTheServerRefusesReopensTheLastQuery) {
    TfrmSingleProbe& form = Form();
    // The rule is created already selected, because ApplyColorFilter works with the current
    // selection and no menu is clicked here.
    form.SetColorRules(std::make_unique<TGridConditionRules>(
        std::vector<TGridColorCondition>{{"坏", "NOSUCHFIELD = 1", "", "", true}}));
    ASSERT_TRUE(form.OpenMain(&Head(), "TE003 = '2'", ""));
    dialogs_.Answer(mrOk);
    form.ApplyColorFilter();
    EXPECT_EQ(TakeMessages(), std::vector<String>{"颜色筛选出错！！"});
    // The two records of the last query are back, so a refused filter leaves the user with neither
    // an empty nor a closed grid.
    EXPECT_EQ(Head().RecordCount(), 2);
    EXPECT_EQ(form.LastWhere, "TE003 = '2'");
    EXPECT_EQ(form.pgHead->ActivePage(), form.tbsBrowse);
}

} // namespace
} // namespace kovi
