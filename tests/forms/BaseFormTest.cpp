// The base document form in process over the host's services and the application server on a
// seeded database: the mode machine, the questions asked before unsaved work is given up, the
// enabling and checking of every command by mode, rights and the host's mask, the Esc key and
// the menu bar and the tool bar's pictures.
#include "DocumentFormFixture.h"
#include "datalayer/BaseCD.h"
#include "datalayer/MT_Doc.h"
#include "forms/BaseCF.h"
#include "platform/core/StringUtils.h"
#include "platform/data/DataSource.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/RecordingCanvas.h"
#include "platform/ui/ToolBar.h"

#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::mrCancel;
using platform::mrNo;
using platform::mrOk;
using platform::mrYes;
using platform::String;
using platform::VarArrayOf;

// As the program's data module names its server and the head's provider.
class TdmBaseProbe : public TdmBase {
    KOVI_CLASS(TdmBaseProbe, TdmBase)

public:
    // The base constructor runs first, so MIDAS and cdsMain exist when the body names the server
    // and the provider. Both names are in place before a form that uses this module opens its
    // head.
    explicit TdmBaseProbe(platform::TComponent* owner) : TdmBase(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
    }
    // The answer is worked out from the address MIDAS holds at the time of the call, so it changes
    // when a test points the connection elsewhere.
    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }
};

// A document level as the single-table form stores a document: post and apply the head.
class TfrmBaseProbe : public TfrmBase {
    KOVI_CLASS(TfrmBaseProbe, TfrmBase)

public:
    explicit TfrmBaseProbe(platform::TComponent* owner) : TfrmBase(owner) {}
    // Names TdmBaseProbe as the data module class of this form, which is how the server and
    // provider names set above reach the form under test.
    const platform::TClass* DataModuleClass() const override { return TdmBaseProbe::StaticClass(); }
    // Only the head goes to the server. A false result and a standard exception end the same way:
    // saved stays false, LastSaveFailed is set and the caller gets false, without a message from
    // here.
    bool DoSave() override {
        bool saved = false;
        try {
            saved = BaseDataModule()->ApplyDataSet(MainDataSet());
        } catch (const std::exception&) {
        }
        LastSaveFailed = !saved;
        // The form returns to browse mode only after a successful apply. After a refused save it
        // stays in its editing mode, so the user's changes can be corrected and sent again.
        if (saved)
            SetMode(DocumentMode::Browse);
        return saved;
    }
};

class BaseFormTest : public testing::DocumentFormTest<TfrmBaseProbe> {
protected:
    // Every test of this fixture and of those derived from it starts with the form already open on
    // the seeded head, so a right, mask or database row changed in a test body comes after the
    // first opening.
    void SetUp() override {
        ServerFixture::SetUp();
        OpenForm();
    }

    // Runs what the user does; true when the form went (a document form the user closes frees
    // itself once the messages queued meanwhile are handled).
    bool GoesAway(const std::function<void()>& userAction) {
        bool gone = false;
        // The handler writes to a local variable by reference, so it must not outlive this call. A
        // form that survives gets an empty handler again below; otherwise its later destruction
        // would write to a dead variable.
        Form().OnDestroy = [&gone](platform::TObject*) {
            gone = true;
        };
        userAction();
        // Closing only queues the freeing of the form. Without this pass through the queue the
        // flag would still be false for a form that is about to go.
        platform::Application->ProcessMessages();
        // A form that went has already destroyed itself, so form_ gives up its pointer without
        // deleting it. Letting form_ delete it at the end of the test would free the same object
        // twice.
        if (gone)
            static_cast<void>(form_.release());
        else
            Form().OnDestroy = {};
        return gone;
    }
    bool CloseAndSeeItGo() {
        return GoesAway([this] { Form().Close(); });
    }
    // Puts the form in edit mode and changes one field without posting or saving, so the next
    // command finds unsaved work while the server still holds the old name.
    void EditName(const char* name) {
        ASSERT_TRUE(Form().DoEdit());
        Head().FieldByName("TE002")->SetAsString(name);
    }
};

// --- Enabling and rights ---------------------------------------------------------------------

TEST_F(BaseFormTest, CommandsFollowTheModeTheRightsAndTheMask) {
    // The first checks fix the starting point: with full rights and an untouched mask, browse mode
    // enables add, edit, delete and exit, and panel 0 of the status bar names the mode.
    TfrmBase& form = Form();
    EXPECT_TRUE(form.btnAdd->Enabled());
    EXPECT_TRUE(form.miEdit->Enabled());
    EXPECT_TRUE(form.btnDelete->Enabled());
    EXPECT_TRUE(form.miExit->Enabled());
    EXPECT_EQ(form.Status->Panels()->ItemAs<platform::TStatusPanel>(0)->Text(), "浏览");

    ASSERT_TRUE(form.DoEdit());
    EXPECT_EQ(form.Mode(), DocumentMode::Edit);
    EXPECT_EQ(form.Status->Panels()->ItemAs<platform::TStatusPanel>(0)->Text(), "更改");
    // The casts give the three buttons one common base type, which the braced list needs in order
    // to be iterated. Editing turns off the commands that would leave the record, and the exit
    // menu item with them.
    for (const platform::TControl* control : {static_cast<platform::TControl*>(form.btnAdd),
                                              static_cast<platform::TControl*>(form.btnEdit),
                                              static_cast<platform::TControl*>(form.btnFirst)})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_FALSE(form.miExit->Enabled());
    ASSERT_TRUE(form.DoCancel(false));

    // A cleared mask bit beats the right, in the controls and in the command itself.
    form.FunctionMask = FunctionBit::All & ~FunctionBit::Add & ~FunctionBit::Delete;
    // The mask is changed directly, so the controls are brought up to date by hand before their
    // state is read. The add button and the delete menu item stand for the two kinds of control
    // that follow it.
    form.UpdateControls();
    EXPECT_FALSE(form.btnAdd->Enabled());
    EXPECT_FALSE(form.miDelete->Enabled());
    EXPECT_FALSE(form.DoAdd(true));
    EXPECT_FALSE(form.DoDelete(false));
    // Three records and no message show that both refusals came before any work on the data and
    // without a word to the user.
    EXPECT_EQ(Head().RecordCount(), 3);
    EXPECT_TRUE(TakeMessages().empty());

    // Without the right the command refuses too, whatever the controls say.
    form.FunctionMask = FunctionBit::All;
    // The right is taken away but the menu item is switched on by force. The refusal that follows
    // can then only come from the command's own check, which matters because a command can be
    // called without its control.
    form.EditRight = false;
    form.miEdit->SetEnabled(true);
    EXPECT_FALSE(form.DoEdit());
    EXPECT_EQ(form.Mode(), DocumentMode::Browse);
}

// One row of the extra rights table. ExPower holds entries of the form name=value separated by
// semicolons, where the name is that of a control. The button's state and the command's permission
// are expected separately because they can differ: one row has the button off and the command
// allowed.
struct TExtraRightsCase {
    const char* Name;
    const char* ExPower;
    std::uint16_t Mask;
    bool AddRight;
    bool AddEnabled; // btnAdd in edit mode
    bool AddAllowed; // the add command
};

class BaseFormExtraRightsTest : public BaseFormTest,
                                public ::testing::WithParamInterface<TExtraRightsCase> {};

// The test enters edit mode first because the mode alone would switch the add button off there. An
// enabled button therefore proves that the entry btnAdd=Y overrides the mode, as well as a missing
// AddRight.
TEST_P(BaseFormExtraRightsTest, WidenTheUsersRightsButNeverTheHostsMask) {
    const TExtraRightsCase& c = GetParam();
    TfrmBase& form = Form();
    form.ExPower = c.ExPower;
    form.FunctionMask = c.Mask;
    form.AddRight = c.AddRight;
    ASSERT_TRUE(form.DoEdit());
    EXPECT_EQ(form.btnAdd->Enabled(), c.AddEnabled);
    // No row has an entry for the delete button, so it has to stay off in edit mode whatever is
    // said about the add button.
    EXPECT_TRUE(form.btnDelete->Enabled() == false);
    EXPECT_EQ(form.CommandAllowed(FunctionBit::Add), c.AddAllowed);
}

// The value is compared with case: btnAdd=y takes the add command away even though AddRight is
// true, while btnAdd=Y grants it with AddRight false. With the Add bit cleared in the mask,
// neither the Y nor the right helps. The function at the end turns Name into the test's name, so
// each Name must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, BaseFormExtraRightsTest,
    ::testing::Values(
        TExtraRightsCase{"YesEnablesEvenInEditMode", "btnAdd=Y", FunctionBit::All, false, true,
                         true},
        TExtraRightsCase{"OtherValuesDisable", "btnAdd=y", FunctionBit::All, true, false, false},
        TExtraRightsCase{"EmptyAndNamelessEntriesChangeNothing", ";=Y;;btnAdd=Y;nobody=Y",
                         FunctionBit::All, false, true, true},
        TExtraRightsCase{"TheMaskStaysCleared", "btnAdd=Y", FunctionBit::All & ~FunctionBit::Add,
                         true, false, false},
        TExtraRightsCase{"NoEntryLeavesTheRight", "", FunctionBit::All, true, false, true}),
    [](const auto& info) { return String(info.param.Name); });

// Record-level rights: the user's own records, the records of the user's groups and the
// records of other users each have their own elements; edit comes from the first of each five,
// delete from the second, confirm from the third.
struct TRecordRightsCase {
    const char* Name;
    const char* Creator;
    const char* Group;
    // The groups of the user as a comma-separated list in which each name stands in quotes, single
    // or double.
    const char* GroupList;
    // In each row exactly one of the three is true, since the rights chosen in the test give a
    // different command to each kind of ownership.
    bool Edit, Delete, Confirm;
};

class BaseFormRecordRightsTest : public BaseFormTest,
                                 public ::testing::WithParamInterface<TRecordRightsCase> {};

TEST_P(BaseFormRecordRightsTest, FollowTheRecordsCreatorAndGroup) {
    using namespace RightElement;
    const TRecordRightsCase& c = GetParam();
    // The statement has no condition, so all rows get the same creator and group and the result
    // does not depend on which record is current after the requery.
    services_->Database().Connection().Execute(String("UPDATE ACTTE SET CREATOR = '") + c.Creator +
                                               "', USR_GROUP = '" + c.Group + "'");
    TfrmBase& form = Form();
    // Each kind of owner gets one distinct command: Edit counts for the user's own records,
    // FirstOwnGroup + 2 gives delete for a group's records and FirstOtherGroup + 3 gives confirm
    // for those of others. The second and third element of a five are thus reached with +2 and +3,
    // so counting starts at 1.
    platform::TSet64 rights;
    for (const int element :
         {RecordLevel, Query, Print, Edit, FirstOwnGroup + 2, FirstOtherGroup + 3})
        rights.Include(element);
    form.RightsSet = rights;
    form.GroupList = c.GroupList;
    // The rights of a record are settled when it is read, so the rights set and the group list
    // must be in place before this call.
    form.Requery();
    ASSERT_EQ(Head().RecordCount(), 3);
    EXPECT_EQ(form.EditRight, c.Edit);
    EXPECT_EQ(form.DeleteRight, c.Delete);
    EXPECT_EQ(form.ConfirmRight, c.Confirm);
    EXPECT_FALSE(form.UnconfirmRight);
    EXPECT_FALSE(form.InvalidateRight);
    // The set has no element for adding, and adding concerns no existing record, so ownership
    // cannot bring this right back.
    EXPECT_FALSE(form.AddRight);
    EXPECT_TRUE(form.PrintRight) << "print follows its own element whoever owns the record";
    EXPECT_EQ(form.btnEdit->Enabled(), c.Edit);
    EXPECT_EQ(form.btnDelete->Enabled(), c.Delete);
    EXPECT_FALSE(form.btnAdd->Enabled());
    EXPECT_EQ(form.Status->Panels()->ItemAs<platform::TStatusPanel>(3)->Text(), "1/3");

    // A later ApplyRights keeps what the record gave.
    form.ApplyRights();
    // ApplyRights runs again without a new query. If it fell back on the plain elements, Edit
    // would be granted for another user's record too, and the rows that expect false would fail.
    EXPECT_EQ(form.EditRight, c.Edit);
    EXPECT_EQ(form.DeleteRight, c.Delete);
}

// The user logged in is ADMIN, so a record created by ADMIN is the user's own even though its
// group G09 is not in the list. Groups are compared as whole names: G0 is a part of 'G01' but does
// not match it, so that record counts as another user's and gives confirm.
INSTANTIATE_TEST_SUITE_P(
    Owners, BaseFormRecordRightsTest,
    ::testing::Values(
        TRecordRightsCase{"TheUsersOwn", "ADMIN", "G09", "", true, false, false},
        TRecordRightsCase{"NoCreatorIsNobodysOwn", "", "", "'G01'", false, false, true},
        TRecordRightsCase{"NoCreatorInTheUsersGroup", "", "G01", "'G01'", false, true, false},
        TRecordRightsCase{"GroupInSingleQuotes", "BOB", "G02", "'G01','G02'", false, true, false},
        TRecordRightsCase{"GroupInDoubleQuotes", "BOB", "G02", "\"G02\"", false, true, false},
        TRecordRightsCase{"GroupNamedOnlyInPart", "BOB", "G0", "'G01'", false, false, true},
        TRecordRightsCase{"AnotherUsersRecord", "BOB", "G03", "'G01'", false, false, true}),
    [](const auto& info) { return String(info.param.Name); });

TEST_F(BaseFormTest, WithoutRecordLevelRightsTheRecordsOwnerDoesNotMatter) {
    using namespace RightElement;
    // Another user becomes the creator of all records. With record-level rights this would hide
    // the plain Edit element; here RecordLevel is left out of the set, so Edit must still count.
    services_->Database().Connection().Execute("UPDATE ACTTE SET CREATOR = 'BOB'");
    TfrmBase& form = Form();
    platform::TSet64 rights;
    // FirstOtherGroup + 2 would give delete on another user's record if record-level rights were
    // on. DeleteRight staying false shows that the element is ignored without RecordLevel.
    for (const int element : {Edit, Invalidate, FirstOtherGroup + 2})
        rights.Include(element);
    form.RightsSet = rights;
    form.Requery();
    EXPECT_TRUE(form.EditRight);
    EXPECT_FALSE(form.DeleteRight);
    EXPECT_TRUE(form.InvalidateRight);
    EXPECT_FALSE(form.QueryRight);
}

TEST_F(BaseFormTest, NoCommandIsEnabledBeforeOrWithoutTheUsersRights) {
    // Checks both the right fields and the buttons, since a button left on would offer a command
    // whose right is gone. The text in when tells which of the three situations failed.
    const auto expectNothingAllowed = [](const TfrmBase& form, const char* when) {
        for (const bool right :
             {form.AddRight, form.QueryRight, form.EditRight, form.DeleteRight, form.ConfirmRight,
              form.UnconfirmRight, form.PrintRight, form.SignOffRight, form.InvalidateRight})
            EXPECT_FALSE(right) << when;
        for (const platform::TToolButton* button :
             {form.btnAdd, form.btnQuery, form.btnEdit, form.btnDelete, form.btnPrint})
            EXPECT_FALSE(button->Enabled()) << when << ": " << button->Name();
    };
    {
        // This form never goes through Initialize. It has no owner component, so the unique_ptr
        // must free it, and it does so at the end of the block before the fixture's own form is
        // used again.
        const std::unique_ptr<TfrmBaseProbe> fresh(
            platform::MakeObject<TfrmBaseProbe>(nullptr).release());
        fresh->UpdateControls();
        expectNothingAllowed(*fresh, "before the login");
    }
    TfrmBase& form = Form();
    // The right has to be present first; otherwise the check after the refused login would pass
    // without showing that anything was taken away.
    ASSERT_TRUE(form.AddRight);
    // A login the server refuses is not an exception: Initialize still returns true, and the
    // refusal shows only in the rights, which must all be gone.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"NOBODY", "DEMO", "DEMO", 0, 0})));
    expectNothingAllowed(form, "after a refused login");

    // A good login restores the rights, so the failed connection that follows again starts from a
    // form with something to lose.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})));
    ASSERT_TRUE(form.AddRight);
    Servers("localhost", 1); // nothing listens there
    // With no server to reach, Initialize throws. The rights of the earlier login must not survive
    // the exception, or the form would go on offering commands for a user who was not checked.
    EXPECT_THROW(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})), platform::Exception);
    expectNothingAllowed(form, "after a login that failed");
}

// --- Required fields and field rights --------------------------------------------------------

TEST(NormalFieldListTest, MergesEntriesByNameAndDropsEmptyAndRepeatedFields) {
    // In the third row the later CDSMAIN matches cdsMain without regard to case. The merged entry
    // takes the later place and spelling, while its fields keep the order in which they first
    // came: TE002 from the first entry, then TE003, and the repeated TE002 is dropped. Entries
    // without a colon, a name or a field vanish.
    const struct {
        const char* List;
        const char* Normal;
    } cases[] = {
        {"", ""},
        {" cdsMain : TE002 , TE003 ;", "cdsMain:TE002,TE003"},
        {"cdsMain:TE002;cdsDetail:TF003;CDSMAIN:TE003,TE002",
         "cdsDetail:TF003;CDSMAIN:TE002,TE003"},
        {":TE002;cdsMain:;cdsMain: , ;nocolon", ""},
        {"cdsMain:TE002,,TE002, TE003", "cdsMain:TE002,TE003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalFieldList(c.List), c.Normal) << c.List;
}

TEST_F(BaseFormTest, RequiredFieldsMergeIntoTheList) {
    TfrmBase& form = Form();
    form.SetRequiredFields("cdsMain:TE002");
    // cdsMain was listed first, but the new text names it again after cdsDetail. The merged entry
    // moves to that later place, and TE002, now given twice, appears once.
    form.AddRequiredFields("cdsDetail:TF003;cdsMain:TE002,TE004");
    EXPECT_EQ(form.RequiredFields, "cdsDetail:TF003;cdsMain:TE002,TE004");
}

TEST_F(BaseFormTest, AnEmptyRequiredFieldStopsThePostAndKeepsTheEdit) {
    TfrmBase& form = Form();
    // The form is still browsing here, so the check has to pass whatever TE004 holds. It counts
    // only once a record is being edited.
    form.SetRequiredFields("cdsMain:TE004");
    EXPECT_TRUE(form.ValidateRequired(&Head())) << "browse mode asks nothing";
    ASSERT_TRUE(form.DoEdit());
    // Two blanks count as empty, so a value the user cannot see does not satisfy a required field.
    Head().FieldByName("TE004")->SetAsString("  ");
    // The refusal shows a box, and its answer must be queued before the post that brings it up.
    dialogs_.Answer(mrOk);
    // EAbort stops the post without an error box of its own; the user has already been told. The
    // data set stays in dsEdit, so the same edit can be completed and posted below.
    EXPECT_THROW(Head().Post(), platform::EAbort);
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsEdit);
    const std::vector<String> messages = TakeMessages();
    // An assertion rather than an expectation, because the next line reads the first message and
    // must not run on an empty list.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("TE004"), String::npos) << messages[0];

    Head().FieldByName("TE004")->SetAsString("filled");
    // The post puts the value into the local data set only. DoSave then applies it, and the row
    // count is taken from the server's table, so it proves that the value arrived.
    EXPECT_NO_THROW(Head().Post());
    EXPECT_TRUE(form.DoSave());
    EXPECT_EQ(ServerRows("ACTTE", "TE004 = 'filled'"), 1);
}

TEST_F(BaseFormTest, FieldGroupRightsLockTheFieldsAndTheirControls) {
    using namespace RightElement;
    TfrmBase& form = Form();
    TdmBase& dataModule = *form.BaseDataModule();
    // Builds an edit bound to one field. The form owns the component, so the pointers returned
    // here stay valid as long as the form does and are not freed by the test.
    const auto editFor = [&](const char* field, platform::TDataSource* source) {
        auto* const edit = platform::NewComponent<platform::TDBEdit>(&form);
        edit->SetParent(&form);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        return edit;
    };
    platform::TDBEdit* const name = editFor("TE002", dataModule.dsMain);
    // The field name is in lower case on purpose of the check below: the control must still be
    // found for the entry cdsMain:TE004, so names are matched without regard to case.
    platform::TDBEdit* const remark = editFor("te004", dataModule.dsMain);
    // Another data set's field of the same name keeps its control.
    auto* const colourSource = platform::NewComponent<platform::TDataSource>(&form);
    // The second source points at another data set that also has a TE002. A search by field name
    // alone would lock its control as well.
    colourSource->SetDataSet(dataModule.cdsMainColor);
    platform::TDBEdit* const colourName = editFor("TE002", colourSource);

    form.FieldGroupA = "cdsMain:TE002";
    // The entry for nosuchset names a data set that does not exist. It must be passed over without
    // an error and without keeping TE004 of cdsMain from being handled.
    form.FieldGroupB = "cdsMain:TE004;nosuchset:TE004";
    // The set is emptied and given one element, so group A may only be read and group B has no
    // right at all. AfterStartSetup then carries both rules over to the fields and to the controls
    // bound to them.
    form.RightsSet = platform::TSet64{};
    form.RightsSet.Include(GroupAReadOnly);
    form.AfterStartSetup();
    EXPECT_TRUE(Head().FieldByName("TE002")->ReadOnly());
    // A control that may only be read is also taken out of the tab order and given the form's
    // colour, so it looks like part of the background and the keyboard passes it by.
    EXPECT_TRUE(name->ReadOnly());
    EXPECT_FALSE(name->TabStop());
    EXPECT_EQ(name->Color(), form.Color());
    EXPECT_FALSE(colourName->ReadOnly());
    // Group B has neither right: its field and control are gone.
    EXPECT_FALSE(Head().FieldByName("TE004")->Visible());
    // The binding is cut and the control switched off, so the value of a hidden field cannot be
    // read or typed through it.
    EXPECT_EQ(remark->DataField(), "");
    EXPECT_FALSE(remark->Enabled());
}

TEST_F(BaseFormTest, AUserOptionWithoutAnOptionsDocumentIsItsDefault) {
    // Asking twice with opposite defaults shows that the caller's value comes back, not a fixed
    // answer.
    EXPECT_TRUE(Form().GetUserOption("InputSettings001", "IsFocusPageOne", true));
    EXPECT_FALSE(Form().GetUserOption("InputSettings001", "IsFocusPageOne", false));
}

// --- Settings, grid views and the colour set ----------------------------------------------

TEST_F(BaseFormTest, RightsAndRequiredFieldsComeAfterTheUsersSettings) {
    using namespace RightElement;
    // The row is written after the fixture opened the form and still takes effect, because the
    // settings are read by the setup called below. It tries to make edTE002 writable and marks two
    // components as required with -1.
    services_->Database().Connection().Execute(
        "INSERT OR REPLACE INTO ADMMF (MF001, MF002, MF003) VALUES ('DEMO', 'KOVI27', "
        "'<MT_User><Components>"
        "<Component ID=\"edTE002\"><ReadOnly>False</ReadOnly><Required>-1</Required></Component>"
        "<Component ID=\"edTE004\"><Required>-1</Required></Component>"
        "</Components></MT_User>')");
    TfrmBase& form = Form();
    auto* const name = platform::NewComponent<platform::TDBEdit>(&form);
    name->SetName("edTE002");
    name->SetParent(&form);
    name->SetDataSource(form.BaseDataModule()->dsMain);
    name->SetDataField("TE002");
    form.FieldGroupA = "cdsMain:TE002";
    // Group A loses its full right and keeps the read-only one, so the setting that says ReadOnly
    // is False now contradicts the user's rights.
    form.RightsSet.Exclude(GroupAFull);
    form.RightsSet.Include(GroupAReadOnly);
    form.SetRequiredFields("cdsMain:TE003");
    // The order inside this step is what the test is about: the settings are applied first and the
    // rights after them. The other way round, the setting would unlock a field the user may only
    // read.
    form.AfterShowSetup();
    EXPECT_TRUE(name->ReadOnly()) << "a setting gives back no right";
    // The field set by code stays first and those from the settings follow in their order. TE004
    // is expected although the test makes no edit named edTE004.
    EXPECT_EQ(form.RequiredFields, "cdsMain:TE003,TE002,TE004");
    // Both calls must give the same object, so the document is kept by the form and a reference to
    // it is not left pointing at a replaced one.
    EXPECT_EQ(&form.SettingsDocument(), &form.SettingsDocument());
}

TEST_F(BaseFormTest, AnUnreadableSettingsTextGivesTheEmptyTemplate) {
    // The text breaks off inside a tag and cannot be parsed as XML. The form must go on with a
    // usable document instead of passing the error to its caller.
    services_->Database().Connection().Execute("INSERT OR REPLACE INTO ADMMF (MF001, MF002, MF003) "
                                               "VALUES ('DEMO', 'KOVI27', '<MT_User><unclosed')");
    TMT_Doc& document = Form().SettingsDocument();
    EXPECT_FALSE(document.Components().IsNull());
    // A property that is not in the document is reported with a marker, so that a caller can tell
    // it from a property that is present but blank.
    EXPECT_EQ(document.GetComponentProp("edTE002", "Caption"), NotFoundMarker);
}

TEST_F(BaseFormTest, TheCurrentRecordsColourRowsLeaveTheUsersQuery) {
    TfrmBase& form = Form();
    TdmBase& dataModule = *form.BaseDataModule();
    ASSERT_TRUE(form.OpenMain(&Head(), "TE003 = '1'", ""));
    // LastWhere holds the user's own query. It gets a known text here, so that the check after the
    // colour requery can tell whether it was overwritten.
    form.LastWhere = "TE003 = '1'";
    // The second key field does not exist in the head, and the condition built from the keys must
    // leave it out rather than fail.
    dataModule.KeyFields = "TE001,NOSUCHFIELD";
    const String key = Head().FieldByName("TE001")->AsString();
    Head().Edit();
    // A quote in a key value has to be doubled in the condition: O'K becomes 'O''K'. Otherwise it
    // would end the SQL text early. The table name goes in front of the field only when one is
    // set.
    Head().FieldByName("TE001")->SetAsString("O'K");
    EXPECT_EQ(form.CurrentRecordCondition(),
              (dataModule.TableName.empty() ? String() : dataModule.TableName + ".") +
                  "TE001='O''K'");
    // The edit served only to build the condition. It is dropped so that the colour queries and
    // the final comparison work on the original key.
    Head().Cancel();
    EXPECT_TRUE(form.RequeryColorForCurrent());
    EXPECT_EQ(form.LastWhere, "TE003 = '1'");
    EXPECT_TRUE(form.OpenColorSet("", ""));
    EXPECT_EQ(Head().FieldByName("TE001")->AsString(), key) << "the head is left as it was";
}

// --- Add, edit and cancel --------------------------------------------------------------------

TEST_F(BaseFormTest, AddOpensAnEmptyHeadWithOneNewRecord) {
    // Adding opens the head with the condition 1=2, which no row meets, so the new record is the
    // only one in it.
    ASSERT_TRUE(Form().DoAdd(true));
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsInsert);
    EXPECT_EQ(Form().LastWhere, "1=2");
    EXPECT_EQ(Form().Status->Panels()->ItemAs<platform::TStatusPanel>(0)->Text(), "新增");
    // Without changes Esc gives the record up at once.
    platform::Word key = platform::VK_ESCAPE;
    // The key is passed by reference so that the handler can change it, which is why it needs a
    // variable. No answer is queued: a record nobody has typed into is given up without a
    // question.
    Form().HandleKeyDown(key, {});
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BaseFormTest, AddWhileEditingAsksFirstAndKeepsTheEditOnCancel) {
    EditName("Changed");
    // Cancel means that the add itself is called off: the mode, the edit and the typed value must
    // all be as they were, and the user is asked only once.
    dialogs_.Answer(mrCancel);
    EXPECT_FALSE(Form().DoAdd(true));
    EXPECT_EQ(TakeMessages(), std::vector<String>{"修改的资料尚未保存, 是否保存?"});
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "Changed");

    // No gives the edit up without a second question and starts the new document.
    dialogs_.Answer(mrNo);
    // The edit is discarded before the new record opens. Since the question was already answered
    // with No, the cancel inside must not ask again, and one message in total proves it.
    EXPECT_TRUE(Form().DoAdd(true));
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = 'Changed'"), 0);
}

TEST_F(BaseFormTest, AddWhileEditingSavesWhenTheUserSaysYes) {
    EditName("Saved first");
    // Yes puts a full save before the add, so the changed name is on the server by the time the
    // form is in insert mode.
    dialogs_.Answer(mrYes);
    EXPECT_TRUE(Form().DoAdd(true));
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = 'Saved first'"), 1);
    EXPECT_EQ(Form().Mode(), DocumentMode::Insert);
}

TEST_F(BaseFormTest, EditNeedsARecord) {
    // The condition 1=2 leaves the head open but without a record. Editing must be refused,
    // because an edit on an empty data set would turn into a new record.
    ASSERT_TRUE(Form().OpenMain(&Head(), "1=2", ""));
    EXPECT_FALSE(Form().DoEdit());
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
}

TEST_F(BaseFormTest, CancelAnsweredCancelKeepsTheChangesEvenAfterAFailedSave) {
    EditName("Kept");
    // Once something was changed, Esc asks before it discards. Its question is about giving up the
    // changes, not about saving them as when adding.
    dialogs_.Answer(mrCancel);
    platform::Word key = platform::VK_ESCAPE;
    Form().HandleKeyDown(key, {});
    EXPECT_EQ(TakeMessages(), std::vector<String>{"资料已修改, 确定放弃修改吗?"});
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);

    // After a save the server refused, Cancel still keeps the edit.
    Form().LastSaveFailed = true;
    dialogs_.Answer(mrCancel);
    // The flag of a failed save must not open a shortcut that skips the question or discards the
    // edit. The argument true asks for the question.
    EXPECT_FALSE(Form().DoCancel(true));
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);
    EXPECT_EQ(Head().FieldByName("TE002")->AsString(), "Kept");

    dialogs_.Answer(mrOk);
    EXPECT_TRUE(Form().DoCancel(true));
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    // Cancelling empties the list of pending changes as well as restoring the value, so nothing is
    // left for a later save to send.
    EXPECT_EQ(Head().ChangeCount(), 0);
    EXPECT_NE(Head().FieldByName("TE002")->AsString(), "Kept");
}

TEST_F(BaseFormTest, CancelInCloseAfterSaveModeClearsTheResultAndClosesTheHead) {
    Form().CloseAfterSave = true;
    // A result is put in place by hand so that its removal can be seen. Whoever opened the form to
    // get a new document must not take a cancelled one for a result.
    Form().FormResult = platform::Variant(1);
    ASSERT_TRUE(Form().DoAdd(true));
    EXPECT_TRUE(Form().DoCancel(false));
    EXPECT_TRUE(Form().FormResult.IsEmpty());
    EXPECT_FALSE(Head().Active());
}

// --- Delete ----------------------------------------------------------------------------------

TEST_F(BaseFormTest, DeleteAsksAndReachesTheServer) {
    // The key is read beforehand because the current record is another one once the delete has
    // gone through.
    const String key = Head().FieldByName("TE001")->AsString();
    dialogs_.Answer(mrCancel);
    EXPECT_FALSE(Form().DoDelete(true));
    EXPECT_EQ(Head().RecordCount(), 3);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);

    dialogs_.Answer(mrOk);
    EXPECT_TRUE(Form().DoDelete(true));
    // The messages of both attempts are collected here, and the last one belongs to the second.
    // The change count of 0 below shows that the delete was applied at once instead of waiting for
    // a save.
    EXPECT_EQ(TakeMessages().back(), "确定要删除这笔资料吗?");
    EXPECT_EQ(Head().RecordCount(), 2);
    EXPECT_EQ(Head().ChangeCount(), 0);
    EXPECT_EQ(ServerRows("ACTTE", "TE001 = '" + key + "'"), 0);
}

TEST_F(BaseFormTest, ADeleteTheServerRefusesBringsTheRecordBackAndLeavesNothingToSend) {
    // The trigger makes the database abort each delete from ACTTE, so the local delete succeeds
    // and fails only at the server.
    services_->Database().Connection().Execute(
        "CREATE TRIGGER keep_formats BEFORE DELETE ON ACTTE BEGIN "
        "SELECT RAISE(ABORT, 'formats are kept'); END");
    dialogs_.Answer(mrOk);
    // The argument false leaves out the question, so the one queued answer is for the box that
    // reports the failure.
    EXPECT_FALSE(Form().DoDelete(false));
    EXPECT_EQ(TakeMessages(), std::vector<String>{"资料删除失败!"});
    // The record must be back locally and its delete gone from the pending changes, or the form
    // would show fewer records than the server holds.
    EXPECT_EQ(Head().RecordCount(), 3);
    EXPECT_EQ(Head().ChangeCount(), 0);
    EXPECT_EQ(Form().Mode(), DocumentMode::Browse);
    EXPECT_EQ(ServerRows("ACTTE"), 3);

    // A later save sends no delete.
    services_->Database().Connection().Execute("DROP TRIGGER keep_formats");
    EditName("After refusal");
    ASSERT_TRUE(Form().DoSave());
    EXPECT_EQ(ServerRows("ACTTE"), 3);
}

// --- Closing and keys ------------------------------------------------------------------------

TEST_F(BaseFormTest, ClosingWhileEditingAsksOnceAndNoGivesTheEditUp) {
    Form().Show();
    EditName("Dropped");
    dialogs_.Answer(mrCancel);
    // Cancel in the question refuses the close, so the form stays visible with its edit and the
    // same form can be closed again below.
    EXPECT_FALSE(CloseAndSeeItGo());
    EXPECT_TRUE(Form().Visible());
    dialogs_.Answer(mrNo);
    EXPECT_TRUE(CloseAndSeeItGo());
    // Two attempts to close and two messages: each attempt asks once, so giving up the edit while
    // closing does not bring up the cancel question as well.
    EXPECT_EQ(TakeMessages().size(), 2u);
    EXPECT_EQ(ServerRows("ACTTE", "TE002 = 'Dropped'"), 0);
}

TEST_F(BaseFormTest, EscInBrowseModeClosesTheForm) {
    Form().Show();
    // The form frees itself here, so the key press has to run inside GoesAway; otherwise the
    // fixture would free it again.
    EXPECT_TRUE(GoesAway([this] {
        platform::Word key = platform::VK_ESCAPE;
        Form().HandleKeyDown(key, {});
    }));
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BaseFormTest, ShortcutsRunTheCommandsOnlyWhileTheyAreEnabled) {
    Form().Show();
    // IsShortCut returns true when the key was taken and the command has run. F7 is the edit
    // command, which the mode confirms.
    EXPECT_TRUE(Form().IsShortCut(platform::VK_F7, {}));
    EXPECT_EQ(Form().Mode(), DocumentMode::Edit);
    // Add is disabled while editing: F5 is not taken.
    EXPECT_FALSE(Form().IsShortCut(platform::VK_F5, {}));
    EXPECT_TRUE(Form().DoCancel(false));
    // Ctrl+S hides the tool bar, and the check mark of its menu item has to follow.
    EXPECT_TRUE(Form().IsShortCut('S', {platform::ssCtrl}));
    EXPECT_FALSE(Form().ToolBar1->Visible());
    EXPECT_FALSE(Form().miToolBar->Checked());
}

TEST_F(BaseFormTest, ADateEditorLeftWithOnlySeparatorsClearsItsDateField) {
    TdmBase& dataModule = *Form().BaseDataModule();
    platform::TField& date = *Head().FieldByName("CREATE_DATE");
    // The mask puts separators into the editor, so a date the user has wiped out still leaves
    // slashes and blanks behind instead of an empty text.
    date.SetEditMask(dataModule.DateFieldEditMask());
    auto* const editor = platform::NewComponent<platform::TwwDBComboDlg>(&Form());
    editor->SetParent(&Form());
    editor->SetDataSource(dataModule.dsMain);
    editor->SetDataField("CREATE_DATE");
    ASSERT_TRUE(Form().DoEdit());
    date.SetAsString("20240105");
    const struct {
        const char* Text;
        bool Cleared;
    } cases[] = {{"2024/01/05", false}, {" / / ", true}};
    for (const auto& c : cases) {
        // The date is set again for each case, because a cleared field would otherwise make the
        // next case pass or fail for the wrong reason.
        date.SetAsString("20240105");
        editor->SetText(c.Text);
        // The exit handler is called directly with the editor as its sender; it finds the field to
        // clear through that editor. A complete date must be left alone.
        Form().DateFieldDBComboDlgExit(editor);
        EXPECT_EQ(date.IsNull(), c.Cleared) << c.Text;
    }
}

TEST_F(BaseFormTest, LookupKeysStopSilentlyOnAReadOnlyControl) {
    auto* const edit = platform::NewComponent<platform::TDBEdit>(&Form());
    edit->SetParent(&Form());
    using TAction = void (TfrmBase::*)(platform::Word&, platform::TWinControl*);
    // Pointers to the member functions let one loop hold the three handlers to the same rule. The
    // key value is the same for all of them, since only its being changed or left alone matters.
    for (const TAction action : {&TfrmBase::F2Action, &TfrmBase::F3Action, &TfrmBase::F4Action}) {
        edit->SetReadOnly(false);
        platform::Word key = platform::VK_F2;
        EXPECT_NO_THROW((Form().*action)(key, edit));
        EXPECT_EQ(key, platform::VK_F2);
        // On a read-only control the handler ends with EAbort and sets the key to 0, so the key is
        // used up and no lookup can write into the locked field. An editable control leaves the
        // key as it came.
        edit->SetReadOnly(true);
        EXPECT_THROW((Form().*action)(key, edit), platform::EAbort);
        EXPECT_EQ(key, 0);
    }
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BaseFormTest, BrowseModeHelpIsThePagesOwn) {
    String context;
    Form().GetHelpContext("6127", context);
    // In browse mode the context is the page number followed by four zeros: 6127 becomes 61270000.
    EXPECT_EQ(context, "61270000");
}

// --- Menu bar --------------------------------------------------------------------------------

TEST_F(BaseFormTest, TheMenusShowAboveTheToolBarAndMergeByGroupIndex) {
    Form().Show();
    ASSERT_NE(Form().MenuBar(), nullptr);
    // The menu bar takes its height from the top of the window, so the client area begins below 0
    // and the tool bar sits directly at its upper edge.
    EXPECT_GT(Form().ClientRect().Top, 0);
    EXPECT_EQ(Form().ToolBar1->Top(), Form().ClientRect().Top);

    // A host's menu of group index 12 takes the place of the function menu.
    auto host = platform::MakeObject<platform::TMainMenu>(nullptr);
    // The item belongs to the host's menu and goes with it. Its group index decides the merge: an
    // item of the same index replaces the form's own, and the others keep their places around it,
    // which gives the order expected below.
    auto* const window = platform::NewComponent<platform::TMenuItem>(host.get());
    window->SetCaption("窗口(&W)");
    window->SetGroupIndex(12);
    host->Items()->Add(window);
    Form().MainMenu->Merge(host.get());
    std::vector<String> captions;
    for (const platform::TMenuItem* item : Form().MainMenu->VisibleTopItems())
        captions.push_back(item->Caption());
    EXPECT_EQ(captions, (std::vector<String>{"资料(&D)", "窗口(&W)", "退出(&X)"}));
}

// --- Tool bar --------------------------------------------------------------------------------

TEST_F(BaseFormTest, EveryToolButtonShowsItsPictureGreyedWhileDisabled) {
    const platform::TToolBar& bar = *Form().ToolBar1;
    int buttons = 0;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        platform::TToolButton* const button = bar.Buttons(i);
        if (button->IsSeparator())
            continue;
        SCOPED_TRACE(button->Name());
        ++buttons;
        // The recording canvas keeps the drawing calls instead of only pixels, so the test can ask
        // for exactly one picture and its place. A picture of 18 on a face of 25 leaves 7, and
        // half of that rounded down is 3.
        platform::TRecordingCanvas canvas(button->ClientRect());
        button->PaintTo(canvas);
        const auto copies = canvas.CallsOf(platform::TCanvasOp::CopyBitmap);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].Rect, platform::Bounds(3, 3, 18, 18)) << "centred on the 25x25 face";
    }
    // The count guards the loop itself: without it, a tool bar with no buttons or only separators
    // would pass.
    EXPECT_EQ(buttons, 10);

    // The platform greys a disabled button's picture: no colour is left in it.
    const auto coloured = [&](platform::TToolButton& button) {
        // Paints the button into a bitmap and counts the pixels whose red, green and blue parts
        // are not all equal. A grey pixel has three equal parts, so a fully greyed picture gives
        // 0.
        platform::TBitmap face(button.Width(), button.Height());
        button.PaintTo(face.Canvas());
        int count = 0;
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x) {
                const platform::TColor pixel = face.Pixel(x, y);
                count += platform::GetRValue(pixel) != platform::GetGValue(pixel) ||
                                 platform::GetGValue(pixel) != platform::GetBValue(pixel)
                             ? 1
                             : 0;
            }
        return count;
    };
    platform::TToolButton& add = *Form().btnAdd;
    ASSERT_TRUE(add.Enabled());
    // The enabled button must show some colour first; otherwise the 0 after disabling would prove
    // nothing.
    EXPECT_GT(coloured(add), 0);
    add.SetEnabled(false);
    EXPECT_EQ(coloured(add), 0);
}

} // namespace
} // namespace kovi
