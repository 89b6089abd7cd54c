// The module controller in process, on a probe form that records what the controller does to it.
#include "FakeHost.h"
#include "forms/DLLFunc.h"
#include "forms/DLLMTCtrller.h"
#include "platform/ui/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::VarArrayOf;
using platform::Variant;
using ::testing::ElementsAre;

// Registering happens while the variable is initialized, before the tests run. GoogleTest takes
// over the environment and deletes it, and the variable exists only to make the call, so it is
// never read.
[[maybe_unused]] ::testing::Environment* const qt =
    ::testing::AddGlobalTestEnvironment(new testing::TQtEnvironment);

// What the probe form was asked to do and how it answers.
struct TProbe {
    // The first three fields are set by a test to steer the form; the remaining ones are filled in
    // by the form and read by the test.
    bool InitializeResult = true;
    bool CanClose = true;
    bool FreeOnClose = false;
    int Initializations = 0;
    int CloseQueries = 0;
    int UpdatesSeen = 0;
    // The value -1 stands for no update yet, which no start mode expected in these tests can be
    // mistaken for.
    int StartModeSeenByUpdate = -1;
    int OwnShows = 0;
};
// The controller creates the form itself from a class reference, so a test cannot hand anything to
// it. Both sides meet in this one object, which also outlives a form that has been freed.
TProbe probe;

class TProbeForm : public TfrmRadical {
    KOVI_CLASS(TProbeForm, TfrmRadical)

public:
    // The form sets its own handlers while it is being built, before the controller attaches. This
    // lets the tests show that the controller adds to them and does not replace them.
    explicit TProbeForm(platform::TComponent* owner) : TfrmRadical(owner) {
        VersionText = "123456";
        OnShow = platform::TNotifyEvent(this, &TProbeForm::FormShow);
        OnClose = platform::TCloseEvent(this, &TProbeForm::FormClose);
        OnCloseQuery = platform::TCloseQueryEvent(this, &TProbeForm::FormCloseQuery);
    }

    // The base class does its work first, but its answer is not used: the test decides the result.
    // FormResult gets a known value that can be recognised after the form has closed.
    bool Initialize(const Variant& Params) override {
        ++probe.Initializations;
        TfrmRadical::Initialize(Params);
        FormResult = Variant("done");
        return probe.InitializeResult;
    }
    // Records the start mode at the moment of the update, so a controller that updates the
    // controls before setting the mode is caught.
    void UpdateControls() override {
        ++probe.UpdatesSeen;
        probe.StartModeSeenByUpdate = StartMode;
    }

private:
    void FormShow(platform::TObject*) { ++probe.OwnShows; }
    void FormClose(platform::TObject*, platform::TCloseAction& action) {
        // Start modes 7 and 8 give close code 1 and all others 2. The tests find this code again
        // as the controller's ResultKind.
        CloseCode = StartMode == 7 || StartMode == 8 ? 1 : 2;
        if (probe.FreeOnClose)
            action = platform::caFree;
    }
    void FormCloseQuery(platform::TObject*, bool& canClose) {
        ++probe.CloseQueries;
        canClose = probe.CanClose;
    }
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe is global, so the counts of the previous test have to be wiped before a new
        // controller is made.
        probe = {};
        previousFormClass_ = frmRadicalClass;
        // The class reference tells the controller which form to create. It is replaced before the
        // first Open and the old value is kept for TearDown.
        frmRadicalClass = TProbeForm::StaticClass();
        controller_.reset(GetController());
        // The handler compares its sender with this plain pointer. While controller_ is being
        // reset it is already null, yet the controller still sends its last codes then, so asking
        // controller_ would fail.
        TDLLBaseController* const controller = controller_.get();
        controller_->Manager = Variant(manager_);
        controller_->OnNotify = [this, controller](std::int32_t code, TDLLBaseController* sender) {
            EXPECT_EQ(sender, controller);
            codes_.push_back(code);
        };
    }
    void TearDown() override {
        // The controller goes first, because closing its form still sends codes to codes_ and may
        // need the class and the dialog service. Left to the members' own order, codes_ would be
        // destroyed before controller_.
        controller_.reset();
        frmRadicalClass = previousFormClass_;
    }

    // The last element is the host's start data, which the form is expected to keep in
    // HostStartData.
    static Variant Params() { return VarArrayOf({"ADMIN", "DEMO", "DEMODB", 0, "start data"}); }
    TDLLMTCtrller& Controller() { return static_cast<TDLLMTCtrller&>(*controller_); }
    // Follows the controller's pointer without a check, so it may be used only while a form
    // exists.
    TfrmRadical& Form() { return *Controller().Form(); }
    void OpenForm() { ASSERT_EQ(controller_->Open(Params()), 0); }

    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};
    std::shared_ptr<testing::TFakeManager> manager_ = std::make_shared<testing::TFakeManager>();
    std::unique_ptr<TDLLBaseController> controller_;
    std::vector<std::int32_t> codes_;
    const platform::TClass* previousFormClass_ = nullptr;
};

TEST_F(ControllerTest, OpenCreatesTheFormOnceAndInitializesItEachTime) {
    OpenForm();
    EXPECT_FALSE(controller_->IsEmpty());
    EXPECT_EQ(Form().WorkManager().AsDispatch(), manager_);
    EXPECT_EQ(Form().HostStartData, Variant("start data"));
    TfrmRadical* const first = &Form();
    OpenForm();
    EXPECT_EQ(&Form(), first);
    EXPECT_EQ(probe.Initializations, 2);
    // Code 256 tells the host that the form was made and attached. The second Open initializes the
    // same form again and must not send it twice.
    EXPECT_THAT(codes_, ElementsAre(256));

    // The form's own handlers still run, and each show is told once.
    controller_->SetVisible(-1);
    controller_->SetVisible(0);
    controller_->SetVisible(-1);
    EXPECT_EQ(probe.OwnShows, 2);
    EXPECT_THAT(codes_, ElementsAre(256, 272, 288, 272));
    EXPECT_EQ(controller_->GetVisible(), LongTrue);
    EXPECT_NE(controller_->GetHandle(), 0u);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(ControllerTest, InitializeFailingGivesMinusOneAndKeepsTheForm) {
    // The form was created and passed its check, and only its initialization said no. The caller
    // learns this from -1, not from an exception.
    probe.InitializeResult = false;
    EXPECT_EQ(controller_->Open(Params()), -1);
    EXPECT_FALSE(controller_->IsEmpty());
}

struct TVersionCase {
    // The value is empty for a manager that does not offer the version method at all, which is a
    // different failure from a wrong number.
    std::optional<int> Version; // none: the manager has no such method
    const char* Shown;
    const char* Raised; // the start of the exception's text
};

class VersionCheckTest : public ControllerTest,
                         public ::testing::WithParamInterface<TVersionCase> {};

TEST_P(VersionCheckTest, AFailedCheckShowsOneBoxRaisesAndKeepsTheForm) {
    const TVersionCase& c = GetParam();
    // Replaces the manager from SetUp before the form exists, so Open makes its check against this
    // case's version.
    controller_->Manager = Variant(std::make_shared<testing::TFakeManager>(c.Version));
    dialogs_.Answer(platform::mrOk);
    try {
        controller_->Open(Params());
        FAIL() << "Open passed the version check";
    } catch (const platform::Exception& e) {
        EXPECT_THAT(e.Message, ::testing::StartsWith(c.Raised));
        if (!c.Version) {
            // When the version could not be asked for, the exception carries the error behind the
            // fixed text, so it has to be longer than the text shown in the box.
            EXPECT_GT(e.Message.size(), std::string_view(c.Raised).size()) << "no error text";
        }
    }
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Message, c.Shown);
    // No code and no initialization: the check comes before both, so the host never hears of a
    // form that did not pass, although the object is still held.
    EXPECT_TRUE(codes_.empty());
    EXPECT_FALSE(controller_->IsEmpty());
    EXPECT_EQ(probe.Initializations, 0);
}

// The versions 7999 and 8001 fail on either side of 8000, which passes in the next test. A lower
// number blames the host and a higher one this program. The third text differs from the first only
// in its last character.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheckTest,
    ::testing::Values(TVersionCase{7999, "VantorWorkCenter version too old,please update.",
                                   "VantorWorkCenter version too old,please update."},
                      TVersionCase{8001, "This program's version is too old, please update.",
                                   "This program's version is too old, please update."},
                      TVersionCase{std::nullopt, "VantorWorkCenter version too old,please update!",
                                   "VantorWorkCenter version too old,please update!"}));

TEST_F(ControllerTest, ARetriedOpenChecksAgainAndThenAttachesTheFormOnce) {
    manager_->Version = 7999;
    dialogs_.Answer(platform::mrOk);
    EXPECT_THROW(controller_->Open(Params()), platform::Exception);
    // The form left by the failed Open can be shown and hidden, but the controller's handlers are
    // not attached to it yet, so the host gets no codes.
    controller_->SetVisible(-1);
    controller_->SetVisible(0);
    EXPECT_TRUE(codes_.empty()) << "handlers of a form that failed its check";

    manager_->Version = 8000;
    OpenForm();
    EXPECT_EQ(Form().WorkManager().AsDispatch(), manager_);
    controller_->SetVisible(-1);
    OpenForm(); // initializing hides the form
    // The retry attaches the handlers exactly once: 256 for the open, 272 for the show and 288
    // because the last Open hides the form. Attached twice, each code would come double.
    EXPECT_THAT(codes_, ElementsAre(256, 272, 288));
}

TEST_F(ControllerTest, ShowModalFormNotifiesCloseThenDestroyAndFreesTheForm) {
    OpenForm();
    // The driver stands in for the user and ends the modal loop with a result; without it the call
    // would wait for input.
    platform::TModalDriverScope driver(
        [](platform::TCustomForm& form) { form.SetModalResult(platform::mrOk); });
    Variant result;
    controller_->ShowModalForm(result);
    // The order is a promise to the host: opened, shown, closing with 320, hidden, and last 304
    // once the form is gone. The result is read before that, so it is still there afterwards.
    EXPECT_THAT(codes_, ElementsAre(256, 272, 320, 288, 304));
    EXPECT_EQ(result, Variant("done"));
    EXPECT_EQ(controller_->ResultKind, 2);
    EXPECT_EQ(controller_->ResultValue, Variant("done"));
    EXPECT_TRUE(controller_->IsEmpty());
}

TEST_F(ControllerTest, ResultKindIsOneAfterAStartModeWithTheHostsValues) {
    OpenForm();
    // Start mode 7 makes the form close with code 1. The form was never shown, so the codes 272
    // and 288 are missing from the list.
    controller_->SetStartMode(7, 255, Variant("values"));
    controller_->CloseForm(false);
    EXPECT_EQ(controller_->ResultKind, 1);
    EXPECT_THAT(codes_, ElementsAre(256, 320, 304));
}

TEST_F(ControllerTest, FreeingTheControllerClosesAVisibleForm) {
    OpenForm();
    controller_->SetVisible(-1);
    // Deleting the controller runs the whole closing sequence, including one close query, and
    // every code still reaches the host before the object is gone.
    controller_.reset();
    EXPECT_THAT(codes_, ElementsAre(256, 272, 320, 288, 304));
    EXPECT_EQ(probe.CloseQueries, 1);
}

TEST_F(ControllerTest, CloseFormRunsTheCloseQueryFirst) {
    OpenForm();
    probe.CanClose = false;
    // The refused query ends the close at once: nothing is sent and the form stays, so the same
    // call can succeed later.
    controller_->CloseForm(false);
    EXPECT_FALSE(controller_->IsEmpty()) << "a refused close query keeps the document";
    EXPECT_THAT(codes_, ElementsAre(256));

    probe.CanClose = true;
    controller_->CloseForm(false);
    EXPECT_TRUE(controller_->IsEmpty());
    EXPECT_THAT(codes_, ElementsAre(256, 320, 304));
    EXPECT_EQ(probe.CloseQueries, 2);
}

TEST_F(ControllerTest, CloseFormWithoutNotifyStillTakesTheFormsCloseCode) {
    OpenForm();
    // The argument true leaves out the closing code 320 only. The form still runs its own close
    // handler, which gives ResultKind its 2, and its destruction is still reported with 304.
    controller_->CloseForm(true);
    EXPECT_THAT(codes_, ElementsAre(256, 304));
    EXPECT_EQ(controller_->ResultKind, 2);
    controller_->CloseForm(false); // no form: nothing happens
    EXPECT_THAT(codes_, ElementsAre(256, 304));
}

TEST_F(ControllerTest, AFormTheUserClosesFreesItselfAndTheControllerForgetsIt) {
    OpenForm();
    probe.FreeOnClose = true;
    controller_->SetVisible(-1);
    Form().Close();
    // The form frees itself from the message queue, so the controller can drop its pointer only
    // after the messages have been handled.
    platform::Application->ProcessMessages();
    EXPECT_TRUE(controller_->IsEmpty());
    EXPECT_THAT(codes_, ElementsAre(256, 272, 320, 288, 304));
    EXPECT_EQ(controller_->ResultKind, 2);
}

TEST_F(ControllerTest, AFormFreedBeforeItsCheckPassedDoesNotDangle) {
    manager_->Version = 1;
    dialogs_.Answer(platform::mrOk);
    EXPECT_THROW(controller_->Open(Params()), platform::Exception);
    // This form never had the controller's handlers attached. The controller must still notice its
    // destruction, or the calls below would use a deleted object.
    delete Controller().Form();
    EXPECT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->GetHandle(), 0u);
}

TEST_F(ControllerTest, OperationsWithoutAFormAnswerTheirEmptyResults) {
    Variant info = Variant("kept");
    platform::WideString version = u"kept";
    // Without a form the call answers -1 and leaves the output argument untouched, which is why
    // each one is filled with a recognisable value beforehand.
    EXPECT_EQ(controller_->GetConnectionInfo(info), -1);
    EXPECT_EQ(info, Variant("kept"));
    controller_->GetVersion(version);
    EXPECT_EQ(version, u"kept");
    EXPECT_EQ(controller_->SetCondition(VarArrayOf({0, "A=1"})), -1);
    EXPECT_EQ(controller_->SetStartMode(1, 255, Variant()), -1);
    EXPECT_EQ(controller_->GetVisible(), LongFalse);
    EXPECT_EQ(controller_->GetHandle(), 0u);
    controller_->SetVisible(-1);
    Variant result = Variant("kept");
    controller_->ShowModalForm(result);
    EXPECT_EQ(result, Variant("kept"));
    EXPECT_TRUE(controller_->IsEmpty());
}

TEST_F(ControllerTest, ConnectionInfoAndVersionComeFromTheForm) {
    OpenForm();
    Variant info;
    ASSERT_EQ(controller_->GetConnectionInfo(info), 0);
    // A highest index of 3 means four elements counted from 0, and the loop below asks that each
    // of them is a text.
    ASSERT_EQ(platform::VarArrayHighBound(info, 1), 3);
    EXPECT_EQ(info[0], Variant("ADMIN"));
    EXPECT_EQ(info[1], Variant("DEMO"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(info[i].IsText()) << i;
    platform::WideString version;
    controller_->GetVersion(version);
    EXPECT_EQ(version, u"123456");
}

struct TRightsCase {
    // Rights are the bits as the host passes them, and Mask is the form's own function mask
    // expected from them.
    std::int32_t Rights;
    std::uint16_t Mask;
};

class RightsTest : public ControllerTest, public ::testing::WithParamInterface<TRightsCase> {};

TEST_P(RightsTest, ClearedHostBitsClearTheirFormBits) {
    OpenForm();
    ASSERT_EQ(controller_->SetStartMode(0, GetParam().Rights, Variant()), 0);
    EXPECT_EQ(Form().FunctionMask, GetParam().Mask);
}

// The two sides number their bits differently: host bit 2 becomes form bit 8 and host bit 8
// becomes form bit 2, while 1 and 4 keep their values. Bit 256 is always kept, so host value 2
// gives 256 + 8 = 264. In 0x1FF00 the lower eight bits are clear and the higher ones are ignored,
// which leaves 256.
INSTANTIATE_TEST_SUITE_P(Masks, RightsTest,
                         ::testing::Values(TRightsCase{255, 511}, TRightsCase{0, 256},
                                           TRightsCase{2, 264}, TRightsCase{8, 258},
                                           TRightsCase{1, 257}, TRightsCase{4, 260},
                                           TRightsCase{0x1FF00, 256}));

TEST_F(ControllerTest, ASecondRightsCallOnlyClearsFurther) {
    OpenForm();
    controller_->SetStartMode(0, 2 | 8, Variant());
    // The first call leaves only two host bits and the second passes all of them. The mask stays
    // at 256 + 8 + 2 = 266, so a right once taken away does not return on the same form.
    controller_->SetStartMode(0, 255, Variant());
    EXPECT_EQ(Form().FunctionMask, 256 | 8 | 2);
}

struct TStartCase {
    std::int32_t Action;
    int StartMode;
    // True for the actions whose parameter the form has to receive; for the others StartParam
    // stays empty even though one was passed.
    bool KeepsParam;
};

class StartModeTest : public ControllerTest, public ::testing::WithParamInterface<TStartCase> {};

TEST_P(StartModeTest, TheActionGivesTheStartModeBeforeControlsUpdate) {
    OpenForm();
    controller_->SetStartMode(GetParam().Action, 255, Variant("param"));
    EXPECT_EQ(Form().StartMode, GetParam().StartMode);
    EXPECT_EQ(Form().StartParam, GetParam().KeepsParam ? Variant("param") : Variant());
    // The value seen during the update must equal the final one, so the mode is set before the
    // controls are refreshed.
    EXPECT_EQ(probe.StartModeSeenByUpdate, GetParam().StartMode);
}

// The action is not simply copied: 10, 12 and 13 become 9, 10 and 11. Actions without a start
// mode, among them the negative one, give 0.
INSTANTIATE_TEST_SUITE_P(Actions, StartModeTest,
                         ::testing::Values(TStartCase{1, 1, false}, TStartCase{5, 5, false},
                                           TStartCase{7, 7, true}, TStartCase{8, 8, true},
                                           TStartCase{10, 9, true}, TStartCase{12, 10, false},
                                           TStartCase{13, 11, false}, TStartCase{0, 0, false},
                                           TStartCase{6, 0, false}, TStartCase{9, 0, false},
                                           TStartCase{11, 0, false}, TStartCase{-3, 0, false}));

TEST_F(ControllerTest, SetConditionTakesATextOrATextWithItsExtraValue) {
    OpenForm();
    EXPECT_EQ(controller_->SetCondition(VarArrayOf({Variant(), "TE001='BS01'"})), 0);
    EXPECT_EQ(Form().HostCondition, "TE001='BS01'");

    // Element 1 may itself be an array of the condition and an extra value. Element 0 has no
    // influence here: an empty value above and a 0 here are both accepted.
    EXPECT_EQ(controller_->SetCondition(VarArrayOf({0, VarArrayOf({"TE003='1'", 42})})), 0);
    EXPECT_EQ(Form().HostCondition, "TE003='1'");
    EXPECT_EQ(Form().HostConditionExtra, Variant(42));

    // All rows run on the same form, so their order counts. The rejected arguments must leave the
    // earlier condition in place, and the row with Null at element 1 comes last because it is
    // accepted and replaces that condition.
    struct {
        Variant Argument;
        std::int32_t Result;
        const char* Condition;
    } const cases[] = {
        {Variant("plain text"), -1, "TE003='1'"},
        {platform::Null(), -1, "TE003='1'"},
        {VarArrayOf({0}), -1, "TE003='1'"},                    // no element 1
        {VarArrayOf({0, VarArrayOf({"X"})}), -1, "TE003='1'"}, // no extra value
        {VarArrayOf({0, platform::Null()}), 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controller_->SetCondition(c.Argument), c.Result);
        EXPECT_EQ(Form().HostCondition, c.Condition);
    }
    // A condition that comes without an extra value does not reset the earlier one, so 42 is still
    // there.
    EXPECT_EQ(Form().HostConditionExtra, Variant(42));
}

TEST_F(ControllerTest, MissingClassReferencesRaiseTheInternalErrors) {
    // The reference is read when the form is created, not when the controller is, so clearing it
    // now still affects Open. TearDown puts the original back.
    frmRadicalClass = nullptr;
    try {
        controller_->Open(Params());
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message, "QMC DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible");
    }
    // TearDown restores only the form class, so the controller class is saved here and put back at
    // the end for the tests that follow.
    const platform::TClass* const controllerClass = DLLControllerClass;
    DLLControllerClass = nullptr;
    try {
        delete GetController();
        // Records the failure without leaving the test, unlike FAIL above, so the line that
        // restores the class still runs.
        ADD_FAILURE();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message, "QMC DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    }
    DLLControllerClass = controllerClass;
}

TEST(ProgramIDTest, IsTheFileNameUpToTheLastDigitBeforeTheDot) {
    // For KOVI27C.so the part before the dot is KOVI27C and its last digit is the 7, so the C is
    // cut off. The result is in capitals, as ab12.so shows with AB12. In a1b2cd only what follows
    // the last digit goes, which leaves A1B2. A digit in a folder name such as v2 does not count.
    const struct {
        const char* File;
        const char* ID;
    } cases[] = {{"KOVI27C.so", "KOVI27"},
                 {"/opt/vantor/kovi27c.dll", "KOVI27"},
                 {"ab12.so", "AB12"},
                 {"a1b2cd.x.y", "A1B2"},
                 {"abc.so", ""},
                 {"KOVI27C", ""},
                 {"", ""},
                 {"/opt/v2/abc.so", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmRadical::ProgramIDOf(c.File), c.ID) << c.File;
}

} // namespace
} // namespace kovi
