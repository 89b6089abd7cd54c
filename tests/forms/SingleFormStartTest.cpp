// The single-table form started as the host starts it, through the controller, over the host's
// services and the application server on a seeded database: the start modes with the user's
// rights and the host's mask, the values the host passes, the host's condition, the import of
// documents, and the close code the host reads.
#include "DocumentFormFixture.h"
#include "DoubleFormProbe.h"
#include "SingleFormProbe.h"
#include "controls/FDBGrid.h"
#include "datalayer/SingleCD.h"
#include "forms/DLLFunc.h"
#include "forms/DLLMTCtrller.h"
#include "forms/DoubleCF.h"
#include "forms/SingleCF.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::mrCancel;
using platform::mrNo;
using platform::mrOk;
using platform::String;
using platform::VarArrayOf;
using platform::Variant;

// The controller names the test program as the module; the program is the report-format
// program, as the module's file would name it.
template <typename Form, typename DataModule> class TStartProbe : public Form {
public:
    // The data module class is a template argument, so one shell serves both the single-table and
    // the master-detail form; the owner is handed straight through to the form under test.
    explicit TStartProbe(platform::TComponent* owner) : Form(owner) {}
    const platform::TClass* DataModuleClass() const override { return DataModule::StaticClass(); }
    // TheUsersInputOptionsAreReadAtStartUp stores its options under this same id, so the two
    // strings must change together.
    String GetProgramID() const override { return "KOVI27"; }
};

// KOVI_CLASS names TfrmSingle as the parent and not TStartProbe, because the template in between
// declares no class of its own to the class registry.
class TfrmSingleStartProbe : public TStartProbe<TfrmSingle, testing::TdmSingleProbe> {
    KOVI_CLASS(TfrmSingleStartProbe, TfrmSingle)

public:
    using TStartProbe::TStartProbe;
    static void DescribeClass(platform::TClassBuilder<TfrmSingleStartProbe>&) {}
};

class TfrmDoubleStartProbe : public TStartProbe<TfrmDouble, testing::TdmDoubleProbe> {
    KOVI_CLASS(TfrmDoubleStartProbe, TfrmDouble)

public:
    using TStartProbe::TStartProbe;
    static void DescribeClass(platform::TClassBuilder<TfrmDoubleStartProbe>&) {}
};

// Names in row 0, values in row 1, as the host passes them.
Variant HostValues(const std::vector<std::pair<String, Variant>>& pairs) {
    return platform::VarNameValueArray(pairs);
}

// The low eight bits set. The refused cases clear one of them: 255 & ~1 = 254 takes away adding,
// 255 & ~8 = 247 editing and 255 & ~16 = 239 printing.
constexpr std::int32_t AllRights = 255;

class SingleFormStartTest : public testing::DocumentFormFixture {
protected:
    // The form class is a global, so it is swapped before the controller opens the form and the
    // old value is kept for TearDown. A fatal failure here makes googletest skip the test body but
    // still run TearDown.
    void SetUp() override {
        ServerFixture::SetUp();
        previousFormClass_ = frmRadicalClass;
        frmRadicalClass = FormClass();
        // The fixture owns the controller that GetController returns and destroys it in TearDown,
        // while the server behind it is still up.
        controller_.reset(static_cast<TDLLMTCtrller*>(GetController()));
        controller_->Manager = manager_.AsVariant();
        // The callback captures the fixture and writes to codes_, so the controller must not
        // outlive the fixture; the reset in TearDown sees to that.
        controller_->OnNotify = [this](std::int32_t code, TDLLBaseController*) {
            codes_.push_back(code);
        };
        ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "host"})), 0);
        ASSERT_TRUE(Head().Active());
        // The seed holds three head rows. Later counts build on this: 5 after two imported
        // documents, 4 after one, 3 when nothing may be stored.
        ASSERT_EQ(Head().RecordCount(), 3);
    }
    // The answer is queued before the reset because destroying the controller closes the form, and
    // a form in insert or edit mode asks about its document. The controller goes before the form
    // class is restored and before the server is taken down.
    void TearDown() override {
        // A host leaving closes a form still open; a document in hand is given up.
        if (!controller_->IsEmpty() && Form().Mode() != DocumentMode::Browse)
            dialogs_.Answer(mrNo);
        controller_.reset();
        frmRadicalClass = previousFormClass_;
        ServerFixture::TearDown();
    }

    // The form the host opens.
    virtual const platform::TClass* FormClass() const {
        return TfrmSingleStartProbe::StaticClass();
    }
    // Good only while the controller holds a form: once Settle has let a form close itself, tests
    // turn to IsEmpty, ResultValue and ResultKind. The cast also has to hold for TfrmDouble, since
    // SetUp reaches the head through it for both form classes.
    TfrmSingle& Form() { return dynamic_cast<TfrmSingle&>(*controller_->Form()); }
    platform::TClientDataSet& Head() { return *Form().MainDataSet(); }
    // Hands the mode over without running it; the action takes place in the next Show, which is
    // where a refusal or an exception appears. A failed assertion leaves this helper and not the
    // calling test.
    void Start(std::int32_t action, std::int32_t rights = AllRights, Variant param = {}) {
        ASSERT_EQ(controller_->SetStartMode(action, rights, param), 0);
    }
    // The text travels in the second element, with the first left empty. Action 13 takes its
    // import XML by this same route, so Condition carries either a where clause or a document
    // text.
    void Condition(const String& condition) {
        ASSERT_EQ(controller_->SetCondition(VarArrayOf({Variant(), Variant(condition)})), 0);
    }
    // Runs the start mode last set. Any dialog the show raises needs its answer queued beforehand,
    // because the call does not come back until the dialog is answered.
    void Show() { controller_->SetVisible(-1); }
    void Hide() { controller_->SetVisible(0); }
    // Lets the messages queued meanwhile run (a form that closed itself goes then).
    static void Settle() { platform::Application->ProcessMessages(); }
    // Asks the server's database and not the form's dataset, so a match proves that the value was
    // stored and not just shown.
    String ServerValue(const String& column, const String& key) {
        return appserver::ValueText(services_->Database().Connection().QueryValue(
            "SELECT " + column + " FROM ACTTE WHERE TE001 = '" + key + "'"));
    }
    // The alert log files of a log name written so far.
    int AlertLogs(const String& name) {
        // The underscore after the name ends the match: a log called "Class BaseCF-4761" is not
        // counted for "Class BaseCF-476".
        int count = 0;
        const std::filesystem::path folder = folder_ / "client" / "Log";
        // With an error code the iterator does not throw on a folder that is missing; it starts at
        // its end and the count stays 0, which is right before the first alert is written.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            count += entry.path().filename().string().starts_with("Alert_" + name + "_") ? 1 : 0;
        return count;
    }

    const platform::TClass* previousFormClass_ = nullptr;
    std::unique_ptr<TDLLMTCtrller> controller_;
    // Codes in order of arrival since SetUp. A test that looks at the first code of some step has
    // to clear the list just before it.
    std::vector<std::int32_t> codes_;
};

// --- Start modes -----------------------------------------------------------------------------

struct TStartCase {
    const char* Name;
    std::int32_t Action;
    // The document mode expected once the show has finished, not the mode asked for.
    platform::Byte Mode;
};

class SingleFormStartModeTest : public SingleFormStartTest,
                                public ::testing::WithParamInterface<TStartCase> {};

// Each action has to reach its mode without a dialog and report Shown as the last code to the
// host.
TEST_P(SingleFormStartModeTest, RunsOnEveryShow) {
    const TStartCase& c = GetParam();
    Start(c.Action);
    // Set to true so that action 5 has something to switch off; without this the later check could
    // pass on a value that was false from the start.
    Form().PreviewOnPrint = true;
    Show();
    EXPECT_EQ(Form().Mode(), c.Mode);
    EXPECT_TRUE(Form().Visible());
    EXPECT_TRUE(TakeMessages().empty());
    if (c.Action == 5) {
        EXPECT_FALSE(Form().PreviewOnPrint) << "print without preview";
    }
    EXPECT_EQ(codes_.back(), NotifyCode::Shown);
}

// Actions 2, 5, 10 and 12 are expected to end in Browse just like 0, so for them the mode shows
// that no document was begun.
INSTANTIATE_TEST_SUITE_P(Actions, SingleFormStartModeTest,
                         ::testing::Values(TStartCase{"Add", 1, DocumentMode::Insert},
                                           TStartCase{"Edit", 3, DocumentMode::Edit},
                                           TStartCase{"PrintDirectly", 5, DocumentMode::Browse},
                                           TStartCase{"Browse", 0, DocumentMode::Browse},
                                           TStartCase{"NothingSpecial", 2, DocumentMode::Browse},
                                           TStartCase{"ParameterOnly", 10, DocumentMode::Browse},
                                           TStartCase{"NoUserSettings", 12, DocumentMode::Browse}),
                         [](const auto& info) { return String(info.param.Name); });

struct TRefusedCase {
    const char* Name;
    std::int32_t Action;
    std::int32_t Rights; // the host's rights bits
    // Taken out of the form's own rights set, while Rights is the mask the host passes. Each case
    // uses one of the two ways, which proves that either one alone is enough to refuse.
    int RefusedElement;  // a right the user lacks; -1 for none
};

class SingleFormRefusedStartTest : public SingleFormStartTest,
                                   public ::testing::WithParamInterface<TRefusedCase> {};

// A refusal must leave no trace: one message, browse mode, no close after saving, no import marked
// as done, and three rows both in the dataset and on the server.
TEST_P(SingleFormRefusedStartTest, DoesNothingButSaySo) {
    const TRefusedCase& c = GetParam();
    if (c.RefusedElement >= 0)
        Form().RightsSet.Exclude(c.RefusedElement);
    // An import without text does nothing and says nothing, so the masked import needs a valid
    // document; otherwise the refusal message could not be expected.
    if (c.Action == 13)
        Condition("<dataimport headfields=\"TE001\"><d><head><row TE001=\"NEW1\"/></head></d>"
                  "</dataimport>");
    Start(c.Action, c.Rights, HostValues({{"TE002", Variant("From host")}}));
    dialogs_.Answer(mrOk);
    Show();
    EXPECT_EQ(TakeMessages(), std::vector<String>{"您没有这个作业的使用权限!"});
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_FALSE(Form().CloseAfterSave);
    EXPECT_FALSE(Form().ImportDone());
    EXPECT_EQ(Head().RecordCount(), 3);
    EXPECT_EQ(ServerRows("ACTTE"), 3);
}

// The import is refused through bit 1, the same bit that covers adding, and the actions with
// values, 7 and 8, fall under the add and edit rights of 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    RightsAndMask, SingleFormRefusedStartTest,
    ::testing::Values(TRefusedCase{"AddMasked", 1, AllRights & ~1, -1},
                      TRefusedCase{"AddWithoutTheRight", 1, AllRights, RightElement::Add},
                      TRefusedCase{"EditMasked", 3, AllRights & ~8, -1},
                      TRefusedCase{"EditWithoutTheRight", 3, AllRights, RightElement::Edit},
                      TRefusedCase{"PrintMasked", 5, AllRights & ~16, -1},
                      TRefusedCase{"AddWithValuesMasked", 7, AllRights & ~1, -1},
                      TRefusedCase{"EditWithValuesWithoutTheRight", 8, AllRights,
                                   RightElement::Edit},
                      TRefusedCase{"ImportMasked", 13, AllRights & ~1, -1}),
    [](const auto& info) { return String(info.param.Name); });

// Start is called once and Show three times, so the add action has to run again on a later show.
// Hiding keeps the unsaved document; Cancel then returns to it, while No drops it.
TEST_F(SingleFormStartTest, AReShowThatAddsAsksBeforeGivingUpTheDocumentInHand) {
    Start(1);
    Show();
    Head().FieldByName("TE001")->SetAsString("HALF");
    Hide();
    dialogs_.Answer(mrCancel);
    Show();
    EXPECT_EQ(TakeMessages(), std::vector<String>{"新增的资料尚未保存, 是否保存?"});
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "HALF");

    // No gives it up and the show starts the next document.
    Hide();
    dialogs_.Answer(mrNo);
    Show();
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    // The mode is Insert both before and after the answer, so the empty key is what tells the new
    // document from the one given up.
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "");
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'HALF'"), 0);
}

// Action 7 normally sets CloseAfterSave and fills in the host's values. Cancel has to stop both,
// or the form would close on the user when they save their own document.
TEST_F(SingleFormStartTest, AReShowThatAddsWithValuesKeepsTheDocumentInHandApart) {
    Start(1);
    Show();
    Head().FieldByName("TE001")->SetAsString("MINE");
    Hide();
    Start(7, AllRights, HostValues({{"TE002", Variant("From host")}}));
    dialogs_.Answer(mrCancel);
    Show();
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "MINE");
    EXPECT_FALSE(Form().CloseAfterSave) << "saving the user's document must not close the form";
}

// Action 12 shows the form without loading a settings document. The second show, with action 0,
// loads it, so the omission belongs to the start mode and does not stick to the form.
TEST_F(SingleFormStartTest, StartMode10LeavesTheUserSettingsAlone) {
    Start(12);
    Show();
    EXPECT_EQ(Form().LoadedSettingsDocument(), nullptr);
    Hide();
    Start(0);
    Show();
    EXPECT_NE(Form().LoadedSettingsDocument(), nullptr);
}

// --- Values passed by the host ---------------------------------------------------------------

TEST_F(SingleFormStartTest, AddWithValuesFillsTheNewDocumentButNeverItsAuditFields) {
    // Three kinds of names are mixed: plain fields are written, CREATOR, COMPANY and FLAG are
    // passed over, and a name the table lacks is skipped without an error.
    Start(7, AllRights,
          HostValues({{"TE001", Variant("HV01")},
                      {"TE002", Variant("From host")},
                      {"CREATOR", Variant("FORGED")},
                      {"COMPANY", Variant("OTHER")},
                      {"FLAG", Variant(5)},
                      {"NOSUCHFIELD", Variant("ignored")}}));
    Show();
    ASSERT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_TRUE(Form().CloseAfterSave);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "HV01");
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "From host");
    // ADMIN and DEMO come from the login values SetUp gives to Open; the audit fields keep what
    // the new document was given instead of the host's values.
    EXPECT_EQ(Head().FieldByName("CREATOR")->AsString(), "ADMIN");
    EXPECT_EQ(Head().FieldByName("COMPANY")->AsString(), "DEMO");
    EXPECT_EQ(Head().FieldByName("FLAG")->AsInteger(), -1);
}

TEST_F(SingleFormStartTest, ValuesThatAreNoTableOfNamesAndValuesReachTheHost) {
    // SetStartMode accepts the malformed value, as Start asserts a result of 0; the error is
    // raised in Show, when the values are to be written.
    Start(7, AllRights, Variant("TE002=From host"));
    EXPECT_THROW(Show(), platform::EDatabaseError);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse) << "no document is left half made";
    // The form's mode and the dataset's state are separate, so both are checked: a form back in
    // Browse could still sit on a dataset left in insert.
    EXPECT_NE(Head().State(), platform::TDataSetState::dsInsert);
    EXPECT_FALSE(Form().Visible());
}

TEST_F(SingleFormStartTest, EditWithValuesWritesThemIntoTheCurrentDocument) {
    // Key and creator are read before the show, as the edit takes place on this very row and both
    // must come out unchanged.
    const String key = Head().FieldByName("TE001")->AsString();
    const String creator = Head().FieldByName("CREATOR")->AsString();
    Start(8, AllRights,
          HostValues({{"TE002", Variant("Edited by host")}, {"CREATOR", Variant("FORGED")}}));
    Show();
    ASSERT_EQ(Form().Mode(), DocumentMode::Edit);
    EXPECT_TRUE(Form().CloseAfterSave);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), key);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "Edited by host");
    EXPECT_EQ(Head().FieldByName("CREATOR")->AsString(), creator);
}

// --- The host's condition --------------------------------------------------------------------

TEST_F(SingleFormStartTest, TheHostsConditionOpensTheHeadOnceOnTheServer) {
    Condition("TE001 = 'IS01'");
    Show();
    EXPECT_TRUE(Form().OpenedByCondition());
    // The show consumes the condition, while LastWhere keeps the text that was used.
    EXPECT_TRUE(Form().HostCondition.empty());
    EXPECT_FALSE(Form().HostConditionPending());
    EXPECT_EQ(Form().LastWhere, "TE001 = 'IS01'");
    ASSERT_EQ(Head().RecordCount(), 1);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "IS01");

    // The next show has no condition: the head stays as it is.
    Hide();
    // Requery brings the head from 1 row back to 3. If the next show applied the old condition
    // again, the count would drop to 1, so 3 proves it was used once.
    Form().Requery();
    ASSERT_EQ(Head().RecordCount(), 3);
    Show();
    EXPECT_FALSE(Form().OpenedByCondition());
    EXPECT_EQ(Head().RecordCount(), 3);
}

// The exception passes through Show to the caller and the form stays hidden. The condition is
// cleared on failure too; otherwise the following show would fail on it again.
TEST_F(SingleFormStartTest, AConditionTheServerRefusesReachesTheHost) {
    Condition("NOSUCHCOLUMN = 1");
    EXPECT_THROW(Show(), platform::Exception);
    EXPECT_FALSE(Form().Visible());
    EXPECT_TRUE(TakeMessages().empty()) << "the host reports it, not the form";
    EXPECT_EQ(AlertLogs("Class BaseCF-476"), 1);
    EXPECT_TRUE(Form().HostCondition.empty()) << "a condition is used once";

    // The next show goes on without it.
    Start(1);
    EXPECT_NO_THROW(Show());
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
}

TEST_F(SingleFormStartTest, ANewConditionWhileEditingAsksFirst) {
    Start(3);
    Show();
    Head().FieldByName("TE002")->SetAsString("Being edited");
    Hide();
    Condition("TE001 = 'IS01'");
    // Action 0 replaces the edit action, so the question that follows comes from the new condition
    // and not from a second start of editing.
    Start(0);
    dialogs_.Answer(mrCancel);
    Show();
    EXPECT_EQ(TakeMessages(), std::vector<String>{"修改的资料尚未保存, 是否保存?"});
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "Being edited");
    // Cancel drops the condition instead of keeping it for later. The head still has 3 rows, where
    // the condition would have left the single row IS01.
    EXPECT_TRUE(Form().HostCondition.empty());
    EXPECT_EQ(Head().RecordCount(), 3);
}

// --- Import ----------------------------------------------------------------------------------

TEST_F(SingleFormStartTest, AnImportWithoutTextLeavesTheFormOpen) {
    // No condition is set, so there is no text to import. Settle runs before the checks to give a
    // queued close its chance, which shows that none was queued.
    Start(13);
    Show();
    Settle();
    EXPECT_FALSE(controller_->IsEmpty());
    EXPECT_TRUE(Form().Visible());
    EXPECT_FALSE(Form().ImportDone());
    EXPECT_TRUE(TakeMessages().empty());
}

// The names in headfields are split at the bar and each is looked up as an attribute of the row.
// Two documents on top of the seed make 3 + 2 = 5 rows, and the host reads 2 as the result.
TEST_F(SingleFormStartTest, AnImportSavesEveryDocumentAndTheHostCountsThem) {
    Condition("<dataimport headfields=\"TE001|TE002|CREATOR|COMPANY|FLAG\">"
              "<d><head><row TE001=\"IM01\" TE002=\"First\" CREATOR=\"FORGED\" COMPANY=\"OTHER\""
              " FLAG=\"7\"/></head></d>"
              "<d><head><row TE001=\"IM02\" TE002=\"Second\" CREATOR=\"FORGED\" COMPANY=\"OTHER\""
              " FLAG=\"7\"/></head></d></dataimport>");
    Start(13);
    Show();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(ServerRows("ACTTE"), 5);
    EXPECT_EQ(ServerValue("TE002", "IM02"), "Second");
    // The import text does not say who made the documents, nor for which company.
    EXPECT_EQ(ServerValue("CREATOR", "IM01"), "ADMIN");
    EXPECT_EQ(ServerValue("COMPANY", "IM01"), "DEMO");
    // The form does not close inside Show; the close waits in the message queue until here. The
    // controller's results are read after that.
    Settle();
    ASSERT_TRUE(controller_->IsEmpty()) << "the form closes after the import";
    EXPECT_EQ(controller_->ResultValue.AsInteger(), 2);
    EXPECT_EQ(controller_->ResultKind, 2);
}

// BS01 is already in the table, so the second document fails. The first stays stored, 3 + 1 = 4
// rows, the third is not tried, and the result is 1.
TEST_F(SingleFormStartTest, ASaveTheServerRefusesEndsTheImportAndTheHostSeesWhatWasSaved) {
    Condition("<dataimport headfields=\"TE001|TE002\">"
              "<d><head><row TE001=\"IM01\" TE002=\"First\"/></head></d>"
              "<d><head><row TE001=\"BS01\" TE002=\"A second BS01\"/></head></d>"
              "<d><head><row TE001=\"IM03\" TE002=\"Never reached\"/></head></d></dataimport>");
    Start(13);
    // Three answers are queued to cover the dialogs of the failed save; the test does not fix
    // their number and just looks for the save message among them.
    for (int i = 0; i < 3; ++i)
        dialogs_.Answer(mrOk);
    Show();
    const std::vector<String> messages = TakeMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "资料保存失败!"), messages.end());
    EXPECT_EQ(ServerRows("ACTTE"), 4);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'IM03'"), 0);
    EXPECT_NE(ServerValue("TE002", "BS01"), "A second BS01");
    Settle();
    ASSERT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->ResultValue.AsInteger(), 1);
}

// CloseAfterSave set by action 7 takes effect after DoSave: the form is still there when the save
// returns and goes in Settle.
TEST_F(SingleFormStartTest, SavingTheHostsValuesClosesTheFormWithCloseCode1) {
    Start(7, AllRights, HostValues({{"TE001", Variant("HV01")}, {"TE002", Variant("From host")}}));
    Show();
    ASSERT_TRUE(Form().DoSave());
    Settle();
    ASSERT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->ResultKind, 1);
    EXPECT_EQ(ServerValue("TE002", "HV01"), "From host");
}

// The master-detail form imports the lines of each document with it.
class DoubleFormImportTest : public SingleFormStartTest {
protected:
    // SetUp calls this, not a constructor, so the override is in force by then and the whole
    // fixture runs on the master-detail form.
    const platform::TClass* FormClass() const override {
        return TfrmDoubleStartProbe::StaticClass();
    }
};

// No row or field list mentions TF001, yet the lines are found under IM10: they take the key from
// their head. CREATOR is listed in bodyfields but its value is not stored. The result is 1 because
// documents are counted, not lines.
TEST_F(DoubleFormImportTest, TheBodyRowsOfADocumentAreSavedWithIt) {
    Condition("<dataimport headfields=\"TE001|TE002\" bodyfields=\"TF002|TF008|CREATOR\">"
              "<d><head><row TE001=\"IM10\" TE002=\"With lines\"/></head><body>"
              "<row TF002=\"0010\" TF008=\"First line\" CREATOR=\"FORGED\"/>"
              "<row TF002=\"0020\" TF008=\"Second line\" CREATOR=\"FORGED\"/>"
              "</body></d></dataimport>");
    Start(13);
    Show();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'IM10'"), 1);
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'IM10'"), 2);
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'IM10' AND TF008 = 'Second line'"), 1);
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'IM10' AND CREATOR = 'FORGED'"), 0);
    Settle();
    ASSERT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->ResultValue.AsInteger(), 1);
}

struct TImportFailureCase {
    const char* Name;
    const char* Text;
    const char* Shown; // a part of the message shown
};

class SingleFormImportFailureTest : public SingleFormStartTest,
                                    public ::testing::WithParamInterface<TImportFailureCase> {};

// A failed import counts as done, unlike a refused one: it shows one message, stores nothing,
// closes the form and reports 0 with close code 2.
TEST_P(SingleFormImportFailureTest, EndsTheImportShowsWhyAndCloses) {
    const TImportFailureCase& c = GetParam();
    Condition(c.Text);
    Start(13);
    dialogs_.Answer(mrOk);
    Show();
    const std::vector<String> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.Shown), String::npos) << messages[0];
    EXPECT_TRUE(Form().ImportDone());
    EXPECT_EQ(ServerRows("ACTTE"), 3);
    Settle();
    ASSERT_TRUE(controller_->IsEmpty()) << "the form closes after the show";
    EXPECT_EQ(controller_->ResultValue.AsInteger(), 0);
    EXPECT_EQ(controller_->ResultKind, 2);
}

// Each text breaks at a later stage than a plain parse error where it can. In AMissingAttribute,
// headfields asks for TE001 and TE002 but the row has just TE001, so the message must name TE002.
INSTANTIATE_TEST_SUITE_P(
    Texts, SingleFormImportFailureTest,
    ::testing::Values(
        TImportFailureCase{"NoXml", "<dataimport headfields=", "no XML"},
        TImportFailureCase{"NoImportElement", "<other/>", "dataimport"},
        TImportFailureCase{"NoHeadRow", "<dataimport headfields=\"TE001\"><d/></dataimport>",
                           "head/row"},
        TImportFailureCase{"AMissingAttribute",
                           "<dataimport headfields=\"TE001|TE002\"><d><head>"
                           "<row TE001=\"N1\"/></head></d></dataimport>",
                           "TE002"},
        TImportFailureCase{"AFieldTheHeadLacks",
                           "<dataimport headfields=\"TE001|NOSUCH\"><d><head>"
                           "<row TE001=\"N1\" NOSUCH=\"x\"/></head></d></dataimport>",
                           "NOSUCH"},
        TImportFailureCase{"BodyRowsWithoutABody",
                           "<dataimport headfields=\"TE001\" bodyfields=\"TF002\"><d><head>"
                           "<row TE001=\"N1\"/></head><body><row TF002=\"1\"/></body></d>"
                           "</dataimport>",
                           "no body"}),
    [](const auto& info) { return String(info.param.Name); });

// --- Closing ---------------------------------------------------------------------------------

struct TCloseCase {
    const char* Name;
    std::int32_t Action;
    // The code the host reads in ResultKind: 1 for the actions with values, 2 for the others.
    std::int32_t ResultKind;
};

class SingleFormCloseTest : public SingleFormStartTest,
                            public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(SingleFormCloseTest, AFormTheUserClosesReachesTheHostWithItsCloseCode) {
    const TCloseCase& c = GetParam();
    // Values go along with actions 0 and 1 as well, and those still end with 2, so the close code
    // follows the action and not the presence of values.
    Start(c.Action, AllRights, HostValues({{"TE002", Variant("From host")}}));
    Show();
    // Drops the codes of opening and showing, so that front() is the first code of the close
    // itself.
    codes_.clear();
    // A document in hand is given up when the user says so.
    if (Form().Mode() != DocumentMode::Browse)
        dialogs_.Answer(mrNo);
    Form().Close();
    Settle();
    ASSERT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->ResultKind, c.ResultKind);
    // With two codes at least, front() and back() are different entries, so Closed and Destroyed
    // are both really seen, in that order.
    ASSERT_GE(codes_.size(), 2u);
    EXPECT_EQ(codes_.front(), NotifyCode::Closed);
    EXPECT_EQ(codes_.back(), NotifyCode::Destroyed);
}

// The 7 and 8 cases close without saving, as the document is answered with No, and still report 1;
// the code does not tell the host that anything was stored.
INSTANTIATE_TEST_SUITE_P(StartModes, SingleFormCloseTest,
                         ::testing::Values(TCloseCase{"Browse", 0, 2}, TCloseCase{"Add", 1, 2},
                                           TCloseCase{"AddWithValues", 7, 1},
                                           TCloseCase{"EditWithValues", 8, 1}),
                         [](const auto& info) { return String(info.param.Name); });

// Both options are first checked at their defaults and then stored as the opposite, so the change
// after the second Open can come from nothing but the stored settings.
TEST_F(SingleFormStartTest, TheUsersInputOptionsAreReadAtStartUp) {
    EXPECT_FALSE(Form().IsColorManage);
    EXPECT_TRUE(Form().FastInputEnabled);
    const struct {
        const char* Path;
        const char* Value;
    } options[] = {{"InputSettings003/IsColorManage", "True"},
                   {"InputSettings004/FastInputEnabled", "False"}};
    // SetUserDefine answers with an empty string when the option is stored. The user, company and
    // program id must match those the form starts with, or it would not find the options.
    for (const auto& option : options)
        ASSERT_EQ(platform::VarToStr(
                      Counter("SetUserDefine",
                              VarArrayOf({"DEMO", "ADMIN", "KOVI27", option.Path, option.Value}))),
                  "");
    // Started again, as a host opening the form again starts it.
    ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "host"})), 0);
    EXPECT_TRUE(Form().IsColorManage);
    EXPECT_TRUE(Form().ColorManagementOn());
    EXPECT_FALSE(Form().FastInputEnabled);
    Show();
    // The option alone does not bring up the button: colour management is on here and the button
    // stays hidden all the same.
    EXPECT_FALSE(Form().btnColorQuery->Visible()) << "no colour filter without its dialog";
}

// --- Tool bar --------------------------------------------------------------------------------

TEST_F(SingleFormStartTest, TheCalculatorSitsAfterTheFirstGroupAndTheColourFilterWaits) {
    Show();
    const platform::TToolBar& bar = *Form().ToolBar1;
    int calculator = -1;
    for (int i = 0; i < bar.ButtonCount(); ++i)
        if (bar.Buttons(i) == Form().btnCalc)
            calculator = i;
    // Catches a missing button, which leaves -1, and keeps calculator - 2 a valid index. With the
    // calculator at 5, the separator is at 3, the colour filter at 4 and btnFirst at 6.
    ASSERT_GT(calculator, 1);
    EXPECT_EQ(bar.Buttons(calculator - 1), Form().btnColorQuery);
    EXPECT_TRUE(bar.Buttons(calculator - 2)->IsSeparator());
    EXPECT_EQ(bar.Buttons(calculator + 1), Form().btnFirst);
    EXPECT_TRUE(Form().btnCalc->Visible());
    EXPECT_FALSE(Form().btnColorQuery->Visible()) << "no colour management without the option";
    EXPECT_EQ(Form().btnCalc->Hint(), "计算器");
    EXPECT_EQ(Form().btnColorQuery->Hint(), "颜色筛选");
    EXPECT_TRUE(Form().FastInputEnabled);
    EXPECT_TRUE(Form().TitleSortEnabled()) << "the browse grid sorts by its titles";
    EXPECT_FALSE(Form().gdHead->Options().Contains(platform::dgMultiSelect));
    EXPECT_EQ(Form().pgHead->ActivePageIndex(), 0);
    EXPECT_FALSE(Form().tbsUDF->TabVisible());
}

} // namespace
} // namespace kovi
