// The master-detail form's document commands in process over the host's services and the
// application server on a seeded database of report formats (ACTTE) and their lines (ACTTF):
// saving head and lines with the body-required test and the closing-date lock, what follows a
// save, deleting, printing and requerying.
#include "DocumentFormFixture.h"
#include "DoubleFormProbe.h"
#include "appserver/KoviServerObject.h"
#include "controls/FDBGrid.h"
#include "datalayer/DoubleCD.h"
#include "forms/DoubleCF.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::mrCancel;
using platform::mrOk;
using platform::String;
using platform::TFieldType;
using platform::VarArrayOf;
using platform::Variant;

using testing::TdmDoubleProbe;
using testing::TfrmDoubleProbe;

// Each test calls Open itself, so it can change the seeded database first. The accessors below
// dereference form_ unchecked and may be used only after Open has succeeded.
class DoubleFormCommandsTest : public testing::DocumentFormFixture {
protected:
    // The form goes first, because its data module holds a reference to the application server
    // that the base class then takes down.
    void TearDown() override {
        form_.reset();
        ServerFixture::TearDown();
    }

    // Opens the form as the host does; BodyRequired is item 8 of the program entry.
    void Open(const char* bodyRequired = "") {
        // Written before the form is created, so that the form opens with the setting in place;
        // the default is the empty string.
        Sql("UPDATE ADMMB SET MB010 = ?1 WHERE MB001 = 'KOVI27'", {String(bodyRequired)});
        form_ = OpenDocumentForm<TfrmDoubleProbe>();
        // The ASSERT_ macros leave the enclosing function with a plain return, so helpers that use
        // them have to return void.
        ASSERT_NE(form_, nullptr);
        // Room for the body page under the head pages, as on a screen.
        form_->SetBounds(0, 0, 800, 600);
        ASSERT_TRUE(Head().Active());
        ASSERT_TRUE(Body().Active());
        // Off by default here, so that saving a new document ends in Browse; the keep-on-add test
        // turns it on after Open.
        form_->IsKeepOnAdd = false;
    }

    // Runs text directly on the server's connection, past the form. Records the form has already
    // fetched don't change, so a test that calls this after Open has to open the head again. The
    // values are bound in order, from ?1 on.
    void Sql(const char* text, std::vector<appserver::SqlValue> values = {}) {
        services_->Database().Connection().Execute(text, values);
    }

    TfrmDoubleProbe& Form() { return *form_; }
    TdmDouble& Module() { return *Form().DoubleDataModule(); }
    platform::TClientDataSet& Head() { return *Form().MainDataSet(); }
    platform::TClientDataSet& Body() { return *Module().cdsBody1; }
    // The server runs in this process, so the dispatch behind AppServer can be cast to the
    // concrete server object and its session looked at directly.
    appserver::KoviServerSession& Session() {
        auto* const server =
            dynamic_cast<appserver::TKoviServerObject*>(Module().AppServer.AsDispatch().get());
        EXPECT_NE(server, nullptr);
        return server->Session();
    }
    // Moves the head to the record with this key. The edit, delete and print commands act on the
    // current record, so tests assert the result before going on.
    bool Locate(const char* key) { return Head().Locate("TE001", Variant(String(key))); }

    // A new report format with the given lines, as the user types it.
    void AddDocument(const char* key, std::initializer_list<const char*> lines) {
        // Lines are posted one by one, but the head record is left open for DoSave to deal with.
        // An empty list gives a document without lines.
        ASSERT_TRUE(Form().DoAdd(true));
        Head().FieldByName("TE001")->SetAsString(key);
        Head().FieldByName("TE002")->SetAsString("新报表");
        for (const char* line : lines) {
            // The line takes its report's number when the document is saved.
            Body().Append();
            Body().FieldByName("TF002")->SetAsString(line);
            Body().FieldByName("TF008")->SetAsString("项目");
            Body().Post();
        }
    }

    // Owned here, except in the cancelling test, where the form destroys itself and the pointer is
    // released.
    std::unique_ptr<TfrmDoubleProbe> form_;
};

// --- Saving ------------------------------------------------------------------------------------

TEST_F(DoubleFormCommandsTest, SavingANewDocumentStoresItsHeadAndLines) {
    Open();
    // Checked before the save, so that the false found afterwards can only come from the save.
    ASSERT_TRUE(Session().IsSeq());
    AddDocument("NEW1", {"0010", "0020"});
    ASSERT_TRUE(Form().DoSave());

    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'NEW1'"), 1);
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'NEW1'"), 2);
    // The server is told before the apply how the lines of this connection are numbered.
    EXPECT_FALSE(Session().IsSeq());
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_FALSE(Form().LastSaveFailed);
    EXPECT_EQ(Head().ChangeCount(), 0);
    // With neither keep-on-add nor automatic confirmation, the save leaves the fetched documents
    // as they are and doesn't query again by key.
    EXPECT_FALSE(Form().RequeriedByKeys);
    EXPECT_TRUE(TakeMessages().empty());
}

// The same flag leads to two outcomes: after a new document DoSave ends with a fresh head record
// in Insert, after an edit it ends in Browse. RequeriedByKeys is set in both.
TEST_F(DoubleFormCommandsTest, WithKeepOnAddANewDocumentStartsTheNextAndAnEditReturnsToBrowse) {
    Open();
    Form().IsKeepOnAdd = true;
    AddDocument("NEW2", {"0010"});
    ASSERT_TRUE(Form().DoSave());
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'NEW2'"), 1);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsInsert);
    EXPECT_TRUE(Form().RequeriedByKeys);
    // Gives up the empty record the save has just started, so that the head can be opened again.
    ASSERT_TRUE(Form().DoCancel(false));

    // The head was last queried by keys, so the condition 1=1 fetches every document again and
    // IS01 can be located.
    ASSERT_TRUE(Form().OpenMain(&Head(), "1=1", ""));
    ASSERT_TRUE(Locate("IS01"));
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("本期利润表（改）");
    ASSERT_TRUE(Form().DoSave());
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_TRUE(Form().RequeriedByKeys);
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = '本期利润表（改）'"), 1);
}

TEST_F(DoubleFormCommandsTest, ANewDocumentConfirmedAfterItsSaveIsShownAlone) {
    Open();
    Form().AutoConfirmAfterInsert = 1;
    AddDocument("NEW6", {"0010"});
    ASSERT_TRUE(Form().DoSave());
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_TRUE(Form().RequeriedByKeys);
    // The head held the three seeded formats and NEW6 after the add; a count of 1 shows that it
    // was queried again by the new key, and its body with it.
    ASSERT_EQ(Head().RecordCount(), 1);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "NEW6");
    EXPECT_EQ(Body().RecordCount(), 1);
}

TEST_F(DoubleFormCommandsTest, EditedLinesAreSavedWithTheirHead) {
    Open();
    ASSERT_TRUE(Locate("DP01"));
    ASSERT_TRUE(Form().DoEdit());
    // With more than one line in the document, the count of 1 at the end also shows that the other
    // lines kept their text.
    ASSERT_GT(Body().RecordCount(), 1);
    Body().First();
    Body().Edit();
    Body().FieldByName("TF008")->SetAsString("改过的项目");
    // The line being edited is posted by the save itself.
    ASSERT_TRUE(Form().DoSave());
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'DP01' AND TF008 = '改过的项目'"), 1);
}

// One way of saving a document without lines. Name becomes the test's suffix, and an empty Message
// means that no dialog may appear.
struct TBodyRequiredCase {
    const char* Name;
    const char* Mode; // item 8 of the program entry
    // Empty where the case offers no choice; a message that is shown is then answered with mrOk.
    std::optional<platform::TModalResult> Answer;
    bool Saved;
    const char* Message;
};

// Takes the parameter through WithParamInterface, because TestWithParam derives from Test itself
// and would bring in a second copy of that base beside the fixture's.
class DoubleFormBodyRequiredTest : public DoubleFormCommandsTest,
                                   public ::testing::WithParamInterface<TBodyRequiredCase> {};

TEST_P(DoubleFormBodyRequiredTest, ADocumentWithoutLines) {
    const TBodyRequiredCase& c = GetParam();
    Open(c.Mode);
    AddDocument("NOL1", {});
    // An answer is queued only where a dialog is expected, so none is left over in the silent
    // cases.
    if (c.Message[0] != 0)
        dialogs_.Answer(c.Answer.value_or(mrOk));
    EXPECT_EQ(Form().DoSave(), c.Saved);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'NOL1'"), c.Saved ? 1 : 0);
    const std::vector<String> messages = TakeMessages();
    if (c.Message[0] != 0) {
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0], c.Message);
    } else {
        EXPECT_TRUE(messages.empty());
    }
    if (!c.Saved) {
        // The document stays in hand, editable, for the user to add lines or give it up.
        EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
        // Mode and State differ here: the form still treats the document as a new one, while the
        // data set holds its record in dsEdit rather than dsInsert.
        EXPECT_EQ(Head().State(), platform::TDataSetState::dsEdit);
        EXPECT_TRUE(Form().LastSaveFailed);
        EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "NOL1");
    }
}

// E refuses the save outright, W leaves it to the user's answer, and Z or an empty setting saves
// without asking.
INSTANTIATE_TEST_SUITE_P(
    Modes, DoubleFormBodyRequiredTest,
    ::testing::Values(TBodyRequiredCase{"ErrorRefuses", "E", std::nullopt, false, "单身没有资料"},
                      TBodyRequiredCase{"WarningAnsweredOk", "W", mrOk, true, "单身没有资料"},
                      TBodyRequiredCase{"WarningAnsweredCancel", "W", mrCancel, false,
                                        "单身没有资料"},
                      TBodyRequiredCase{"ZeroAsksNothing", "Z", std::nullopt, true, ""},
                      TBodyRequiredCase{"UnsetAsksNothing", "", std::nullopt, true, ""}),
    [](const auto& info) { return String(info.param.Name); });

TEST_F(DoubleFormCommandsTest, ALineWithoutItsNumberIsRefusedBeforeItIsPosted) {
    Open();
    ASSERT_TRUE(Form().DoAdd(true));
    Head().FieldByName("TE001")->SetAsString("NEW3");
    Body().Append();
    // Makes the number null whatever the append may have put there, so the required-field test has
    // something to refuse.
    Body().FieldByName("TF002")->Clear();
    dialogs_.Answer(mrOk);
    // The refusal shows its message and then raises EAbort, which stops the post; the line stays
    // in dsInsert with what was typed.
    EXPECT_THROW(Body().Post(), platform::EAbort);
    EXPECT_EQ(Body().State(), platform::TDataSetState::dsInsert);
    const std::vector<String> messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    // Only the field's name is looked for, so the wording around it may change without breaking
    // the test.
    EXPECT_NE(messages[0].find("TF002"), String::npos) << messages[0];
}

TEST_F(DoubleFormCommandsTest, TheSettingsDocumentMakesBodyFieldsRequiredOnShow) {
    // Stored before Open, so the form finds it. The component edTE002 has to end up as the entry
    // cdsMain:TE002, and field TF008 of grid gdBody1 as cdsBody1:TF008.
    Sql("UPDATE ADMMF SET MF003 = ?1 WHERE MF001 = 'DEMO' AND MF002 = 'KOVI27'",
        {String("<?xml version=\"1.0\"?><MT_User CompanyID=\"DEMO\" ProgID=\"KOVI27\">"
                "<Components><Component ID=\"edTE002\"><Required>-1</Required></Component>"
                "</Components><gdBody1><Field ID=\"TF008\"><Required>-1</Required></Field>"
                "</gdBody1></MT_User>")});
    Open();
    Form().Show();
    EXPECT_NE(Form().RequiredFields.find("cdsBody1:TF008"), String::npos) << Form().RequiredFields;
    EXPECT_NE(Form().RequiredFields.find("cdsMain:TE002"), String::npos) << Form().RequiredFields;

    ASSERT_TRUE(Form().DoAdd(true));
    Head().FieldByName("TE001")->SetAsString("NEW4");
    Head().FieldByName("TE002")->SetAsString("新报表");
    Body().Append();
    // The number is filled in and TF008 left empty, so the refusal below comes from the settings
    // document and not from the missing number.
    Body().FieldByName("TF002")->SetAsString("0010");
    dialogs_.Answer(mrOk);
    EXPECT_THROW(Body().Post(), platform::EAbort);
    EXPECT_EQ(TakeMessages().size(), 1U);
    Form().Hide();
}

TEST_F(DoubleFormCommandsTest, ANewDocumentIsPrintedAfterItsFirstSaveWhenTheProgramAsks) {
    Open();
    Form().PrintAfterSave = 1;
    Form().PreviewOnPrint = true;
    AddDocument("NEW5", {"0010"});
    // Empties the log after the document is typed, so that what it holds later was written by the
    // save alone.
    log_.clear();
    ASSERT_TRUE(Form().DoSave());
    // Printed at once, without a preview, with the keys of the document just stored.
    ASSERT_EQ(log_.size(), 1U);
    // The first element is the preview flag, False although PreviewOnPrint is on; the second is
    // the list of key values.
    EXPECT_EQ(log_[0], "print [False, [NEW5]]");

    // An edited document is not printed again (reopened first: the server filled in the
    // columns the new record left empty).
    Form().Requery();
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("改过的报表");
    log_.clear();
    ASSERT_TRUE(Form().DoSave());
    EXPECT_TRUE(log_.empty());
}

// --- The closing-date lock and locked documents -------------------------------------------------

class DoubleFormLockTest : public DoubleFormCommandsTest {
protected:
    // Puts one document on each side of the closing date, 10 January and 20 February against 31
    // January, and leaves DP01 undated. The dates are stored before Open, so the head is fetched
    // with them; the lock is set on the form afterwards.
    void SetUp() override {
        DoubleFormCommandsTest::SetUp();
        Sql("UPDATE ACTTE SET CREATE_DATE = '20260110' WHERE TE001 = 'BS01'");
        Sql("UPDATE ACTTE SET CREATE_DATE = '20260220' WHERE TE001 = 'IS01'");
        Open();
        Form().DocumentDateFieldName = "CREATE_DATE";
        Form().ClosingDateLockOn = true;
        // The half makes this noon on 31 January, so the closing date carries a time of day while
        // the documents' dates don't.
        Form().ClosingDate = platform::EncodeDate(2026, 1, 31) + 0.5;
    }
};

TEST_F(DoubleFormLockTest, ADocumentDatedOnOrBeforeTheClosingDateCannotBeChanged) {
    ASSERT_TRUE(Locate("BS01"));
    EXPECT_FALSE(Form().CheckClosingDate());
    // Two answers, one for the edit and one for the delete: each shows the message before it
    // raises EAbort.
    dialogs_.Answer(mrOk).Answer(mrOk);
    EXPECT_THROW(Form().DoEdit(), platform::EAbort);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_THROW(Form().DoDelete(false), platform::EAbort);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'BS01'"), 1);
    EXPECT_EQ(TakeMessages(), (std::vector<String>{"单据日期已在关帐日之前, 不可修改!",
                                                   "单据日期已在关帐日之前, 不可修改!"}));

    // A document without a date counts as dated 0; without the lock every date passes.
    ASSERT_TRUE(Locate("DP01"));
    EXPECT_FALSE(Form().CheckClosingDate());
    Form().ClosingDateLockOn = false;
    EXPECT_TRUE(Form().CheckClosingDate());
}

// The lock is tested twice, on starting an edit and on saving. IS01 passes the first with 20260220
// and fails the second once its date is 20260131, the closing day itself. Here DoSave returns
// false, where DoEdit raises EAbort.
TEST_F(DoubleFormLockTest, ALaterDocumentIsEditedButNotSavedIntoTheClosedPeriod) {
    ASSERT_TRUE(Locate("IS01"));
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("CREATE_DATE")->SetAsString("20260131");
    dialogs_.Answer(mrOk);
    EXPECT_FALSE(Form().DoSave());
    EXPECT_EQ(TakeMessages(), (std::vector<String>{"单据日期已在关帐日之前, 不可修改!"}));
    EXPECT_TRUE(Form().LastSaveFailed);
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);

    // Drops the refused date, so the second edit starts from 20260220 and its save goes through.
    ASSERT_TRUE(Form().DoCancel(false));
    ASSERT_TRUE(Locate("IS01"));
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("二月的利润表");
    EXPECT_TRUE(Form().DoSave());
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = '二月的利润表'"), 1);
}

TEST_F(DoubleFormCommandsTest, AConfirmedDocumentIsNeitherEditedDeletedNorSaved) {
    Open();
    Sql("UPDATE ACTTE SET TE004 = 'Y' WHERE TE001 = 'BS01'");
    // The update went straight to the server, so the head is opened again to fetch the new TE004.
    ASSERT_TRUE(Form().OpenMain(&Head(), "1=1", ""));
    ASSERT_TRUE(Locate("BS01"));
    // A plain pointer to a field that belongs to the head, so it is cleared at the end of the
    // test, before the form is destroyed.
    Form().ConfirmField = Head().FieldByName("TE004");
    EXPECT_TRUE(Form().IsDocumentLocked());
    // Refused without a message: the list checked below holds only the text from the delete.
    EXPECT_FALSE(Form().DoEdit());
    dialogs_.Answer(mrOk);
    EXPECT_FALSE(Form().DoDelete(false));
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'BS01'"), 1);
    EXPECT_EQ(TakeMessages(), (std::vector<String>{"资料删除失败!"}));

    // Confirmed meanwhile: the save refuses it too.
    ASSERT_TRUE(Locate("IS01"));
    ASSERT_TRUE(Form().DoEdit());
    // IS01 was open to editing when the edit began; the value is set afterwards, so only the test
    // made by the save can catch it.
    Head().FieldByName("TE004")->SetAsString("Y");
    dialogs_.Answer(mrOk);
    EXPECT_FALSE(Form().DoSave());
    EXPECT_EQ(TakeMessages(), (std::vector<String>{"资料保存失败!"}));
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'IS01' AND TE004 = 'Y'"), 0);
    Form().ConfirmField = nullptr;
}

// --- Deleting, cancelling, printing --------------------------------------------------------------

TEST_F(DoubleFormCommandsTest, DeletingADocumentRemovesItsLinesToo) {
    Open();
    ASSERT_TRUE(Locate("DP01"));
    // With false no question is asked: no answer is queued and no message is expected.
    ASSERT_TRUE(Form().DoDelete(false));
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = 'DP01'"), 0);
    EXPECT_EQ(ServerRows("ACTTF", "TF001 = 'DP01'"), 0);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DoubleFormCommandsTest, CancellingAnAddWithTheHostsValuesClosesTheForm) {
    Open();
    Form().CloseAfterSave = true;
    Form().FormResult = Variant("kept");
    ASSERT_TRUE(Form().DoAdd(true));
    bool gone = false;
    // Records that the form was destroyed, since form_ itself can't tell.
    Form().OnDestroy = [&gone](platform::TObject*) {
        gone = true;
    };
    Form().Show();
    EXPECT_TRUE(Form().DoCancel(false));
    // Lets pending messages run, so that a destruction put off until then has happened before gone
    // is tested.
    platform::Application->ProcessMessages();
    // The form has already deleted itself; release drops the pointer without deleting it a second
    // time.
    if (gone)
        static_cast<void>(form_.release());
    EXPECT_TRUE(gone);
}

TEST_F(DoubleFormCommandsTest, PrintingHandsTheHostTheDocumentsKeys) {
    Open();
    ASSERT_TRUE(Locate("IS01"));
    Variant info, keys;
    // Fills both variants. Element 3 of info is the form's window handle; keys holds the preview
    // flag at 0 and the array of key values at 1.
    ASSERT_TRUE(Form().BuildPrintParams(info, keys));
    EXPECT_EQ(platform::VarToStr(info[0]), "ADMIN");
    EXPECT_EQ(platform::VarToStr(info[1]), "DEMO");
    EXPECT_EQ(info[3].AsInt64(), static_cast<platform::Int64>(Form().Handle()));
    EXPECT_FALSE(keys[0].AsBoolean());
    EXPECT_EQ(platform::VarToStr(keys[1][0]), "IS01");

    log_.clear();
    EXPECT_TRUE(Form().DoPrint());
    ASSERT_EQ(log_.size(), 1U);
    // rfind with position 0 matches only at the start, so this tests that the entry begins with
    // print.
    EXPECT_EQ(log_[0].rfind("print", 0), 0U) << log_[0];

    // Without the host the print call is never made.
    Form().SetWorkManager(Variant());
    EXPECT_FALSE(Form().DoPrint());
}

TEST_F(DoubleFormCommandsTest, APreviewIsAskedForInTheKeyPart) {
    Open();
    ASSERT_TRUE(Locate("BS01"));
    // The flag rides in element 0 of what the host receives as its print value.
    Form().PreviewOnPrint = true;
    log_.clear();
    EXPECT_TRUE(Form().DoPrint());
    ASSERT_EQ(log_.size(), 1U);
    // The key BS01 doesn't contain this word, so it can only come from the preview flag.
    EXPECT_NE(log_[0].find("True"), String::npos) << log_[0];
}

// --- Requery
// ---------------------------------------------------------------------------------------

TEST_F(DoubleFormCommandsTest, RequeryShowsTheSavedDocumentAloneThenTheDocumentsFromItOn) {
    Open();
    ASSERT_TRUE(Locate("DP01"));
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("部门费用表");
    ASSERT_TRUE(Form().DoSave());
    ASSERT_FALSE(Form().RequeriedByKeys);

    // The first call narrows the head to the current document by its key. It also sets
    // RequeriedByKeys, which makes the next call ask for the documents from this one on.
    Form().Requery();
    EXPECT_EQ(Head().RecordCount(), 1);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "DP01");
    EXPECT_TRUE(Form().RequeriedByKeys);
    EXPECT_EQ(Form().LastWhere, "ACTTE.TE001 = 'DP01'");

    Form().Requery();
    // The second part compares the key filled with blanks to the field's width: DP01 has four
    // characters and gets two more, for six.
    EXPECT_EQ(Form().LastWhere, "ACTTE.TE001>='DP01' and ACTTE.TE001>='DP01  '");
    // Of BS01, DP01 and IS01 the first sorts before DP01 and drops out.
    ASSERT_EQ(Head().RecordCount(), 2);
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), "DP01");
}

TEST_F(DoubleFormCommandsTest, RequeryNeverDropsADocumentInHand) {
    Open();
    ASSERT_TRUE(Locate("IS01"));
    ASSERT_TRUE(Form().DoEdit());
    Head().FieldByName("TE002")->SetAsString("未保存");
    // Has to leave the head alone while it is being edited: fetching again would replace the
    // record and lose the text just typed.
    Form().Requery();
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsEdit);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "未保存");
}

// The head's current record for the condition from it on.
struct TKeyCase {
    const char* Name;
    const char* Keys;
    // Chooses how text keys are joined: 0 uses + on the bare columns, 1 uses || and fills each
    // column with RPAD.
    int Dialect;
    // The query's own condition. It is put in parentheses, because and binds tighter than or and
    // would otherwise split a condition such as T.X = 1 or T.Y = 2.
    const char* Where;
    const char* Condition;
};

class FromCurrentDocumentConditionTest : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(FromCurrentDocumentConditionTest, Builds) {
    const TKeyCase& c = GetParam();
    // A data set built in memory, so the function is tested without a server or a form.
    platform::TClientDataSet head;
    head.FieldDefs().Add("NO", TFieldType::ftInteger);
    // The widths matter: in the joined comparison each text key is filled with blanks to its
    // field's size.
    head.FieldDefs().Add("CODE", TFieldType::ftString, 6);
    head.FieldDefs().Add("LINE", TFieldType::ftString, 4);
    head.CreateDataSet();
    head.Append();
    head.FieldByName("NO")->SetAsInteger(12);
    // The quote has to be doubled in the SQL literal, yet it counts once for the width: O'K is
    // three characters and gets three blanks.
    head.FieldByName("CODE")->SetAsString("O'K");
    head.FieldByName("LINE")->SetAsString("10");
    head.Post();
    EXPECT_EQ(FromCurrentDocumentCondition(head, c.Keys, "T", c.Dialect, c.Where), c.Condition);
}

// Every key but the last is compared with = and the last with >=. If all are text, a joined
// comparison follows: O'K and 10 at widths 6 and 4 give O'K, three blanks, 10 and two blanks. A
// numeric key leaves that part out. A name the head lacks is skipped, so CODE after GONE counts as
// the only key. Without keys just the query's condition remains.
INSTANTIATE_TEST_SUITE_P(
    Keys, FromCurrentDocumentConditionTest,
    ::testing::Values(
        TKeyCase{"OneNumericKey", "NO", 0, "T.X = 1 or T.Y = 2",
                 "T.NO>=12 and (T.X = 1 or T.Y = 2)"},
        TKeyCase{"TextKeysUnderDialect0", "CODE,LINE", 0, "",
                 "T.CODE='O''K' and T.LINE>='10' and T.CODE+T.LINE>='O''K   10  '"},
        TKeyCase{
            "TextKeysUnderDialect1", "CODE,LINE", 1, "",
            "T.CODE='O''K' and T.LINE>='10' and RPAD(T.CODE,6,' ')||RPAD(T.LINE,4,' ')>='O''K   "
            "10  '"},
        TKeyCase{"ANumericKeyDropsTheTextOrder", "NO,CODE", 0, "", "T.NO=12 and T.CODE>='O''K'"},
        TKeyCase{"MissingKeysArePassedOver", "GONE, CODE", 0, "",
                 "T.CODE>='O''K' and T.CODE>='O''K   '"},
        TKeyCase{"NoKeyLeavesTheQuery", "", 0, "T.X = 1", "(T.X = 1)"}),
    [](const auto& info) { return String(info.param.Name); });

} // namespace
} // namespace kovi
