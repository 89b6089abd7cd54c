// The document root form in process: rights from the rights text, the identity and the
// hosted-ness of the module, the start-up over the host's services, the stand-alone start, and
// the login with the rights it reads, and the steps of showing, painting, moving and closing.
#include "ServerFixture.h"
#include "forms/RadicalCF.h"
#include "platform/com/OleFactory.h"
#include "platform/data/DataSource.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/Dialogs.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::String;
using platform::TSet64;
using platform::VarArrayOf;
using platform::Variant;

// Builds an expected set from single elements and ranges whose ends both count: Elements({37},
// {{0, 14}}) holds 37 and the fifteen elements 0 to 14, sixteen in all.
TSet64 Elements(std::initializer_list<int> singles,
                std::initializer_list<std::pair<int, int>> ranges = {}) {
    TSet64 set(singles);
    for (const auto& [first, last] : ranges) {
        // Both bounds belong to the range, so {32, 33} adds two elements. A range whose last lies
        // below its first adds nothing.
        for (int element = first; element <= last; ++element)
            set.Include(element);
    }
    return set;
}

// --- Rights ----------------------------------------------------------------------------------

struct TPowerCase {
    // Becomes the last part of the test's name through the generator at the end of the
    // instantiation, so it must be unique and hold only letters and digits, which is what
    // GoogleTest accepts there.
    const char* Name;
    const char* PowerData;
    TSet64 Rights;
};

// Each case is a test of its own, so one wrong text does not hide the results of the others.
class PowerDataTest : public ::testing::TestWithParam<TPowerCase> {};

// Compares the whole bit pattern, so an element granted too much fails as surely as one that is
// missing.
TEST_P(PowerDataTest, GrantsWhatTheTextSays) {
    EXPECT_EQ(RightsOfPowerData(GetParam().PowerData).Bits(), GetParam().Rights.Bits())
        << GetParam().PowerData;
}

// The cases pin the text's layout. Items two and three give 30 and 31 in either letter case; the
// letters of item four count only as capitals. Its seventh and eighth letters give 32 and 33 for
// Y, but 34 and 35 for R. Items five and six count by position from 46 and 53: NYNNNNY gives 47
// and 52, YNNNNNN gives 53. A text that is not empty brings 0 to 14 and 37 even when later items
// are absent; an empty one gives 15 to 29 alone.
INSTANTIATE_TEST_SUITE_P(
    Rights, PowerDataTest,
    ::testing::Values(TPowerCase{"SixItems", "KOVI27,Y,N,NYYYYYYNY,,",
                                 Elements({30, 32, 36, 37, 38, 39, 40, 41, 42}, {{0, 14}})},
                      TPowerCase{"ThreeItems", "KOVI27,y,Y", Elements({30, 31, 37}, {{0, 14}})},
                      TPowerCase{"ReadOnlyGroups", "X,N,N,NNNNNNRR",
                                 Elements({34, 35, 37}, {{0, 14}})},
                      TPowerCase{"LowerCaseFunctionsGrantNothing", "X,N,N,nyyyyyyyyyyy",
                                 Elements({37}, {{0, 14}})},
                      TPowerCase{"OneItem", "KOVI27", Elements({37}, {{0, 14}})},
                      TPowerCase{"Everything", "KOVI27,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY",
                                 Elements({30, 31}, {{0, 14}, {32, 33}, {36, 59}})},
                      TPowerCase{"GroupItemsByPosition", "X,N,N,,NYNNNNY,YNNNNNN",
                                 Elements({37, 47, 52, 53}, {{0, 14}})},
                      TPowerCase{"Empty", "", Elements({}, {{15, 29}})}),
    [](const auto& info) { return String(info.param.Name); });

// Having no rights is not the same as an empty set: elements 15 to 29 are present. Code must
// therefore ask for the element it needs and not test whether the set is empty.
TEST(NoRightsTest, RefusesEveryPageAndGrantsNoFunction) {
    const TSet64 none = NoRights();
    EXPECT_EQ(none.Bits(), Elements({}, {{15, 29}}).Bits());
    // Walks the numbers from Add to Invalidate, so a new element numbered between the two is
    // covered without a change here.
    for (int element = RightElement::Add; element <= RightElement::Invalidate; ++element)
        EXPECT_FALSE(none.Contains(element)) << element;
}

// --- Identity --------------------------------------------------------------------------------

TEST(ProgramIDTest, IsTheNameUpToItsLastDigitBeforeTheDot) {
    // The directory and extension go, the rest is cut after its last digit and put in capitals:
    // KOVI27C.so loses the C and gives KOVI27. With no digit, or with no dot to end the name, the
    // result is empty and not a partial name.
    EXPECT_EQ(TfrmRadical::ProgramIDOf("/opt/work/KOVI27C.so"), "KOVI27");
    EXPECT_EQ(TfrmRadical::ProgramIDOf("kovi27c.dll"), "KOVI27");
    EXPECT_EQ(TfrmRadical::ProgramIDOf("KOVIC.so"), "");
    EXPECT_EQ(TfrmRadical::ProgramIDOf("KOVI27C"), "");
    EXPECT_EQ(TfrmRadical::ProgramIDOf(""), "");
}

// A form shown and closed by the tests; the host's dialogs answer from the test.
// A root data module as the program's data module derives it.
class TdmLoginDocument : public TdmRadical {
    KOVI_CLASS(TdmLoginDocument, TdmRadical)

public:
    explicit TdmLoginDocument(platform::TComponent* owner) : TdmRadical(owner) {}
    // Decides from the address the connection is set to, so the answer follows the server the
    // fixture points the module at.
    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }
};

// A document form whose data module logs in.
class TfrmLoginDocument : public TfrmRadical {
    KOVI_CLASS(TfrmLoginDocument, TfrmRadical)

public:
    explicit TfrmLoginDocument(platform::TComponent* owner) : TfrmRadical(owner) {}
    // Names the class the form creates its data module from. This override is what makes
    // Initialize log in; a plain TfrmRadical starts without asking the server for rights.
    const platform::TClass* DataModuleClass() const override {
        return TdmLoginDocument::StaticClass();
    }
};

class RadicalFormTest : public testing::ServerFixture {
protected:
    // The variable is removed before any form exists, because the form's constructor reads it. A
    // value left in the environment would make each new form start itself and upset the tests of
    // hosted starts.
    void SetUp() override {
        ServerFixture::SetUp();
        ::unsetenv("KOVI_STANDALONE_USER");
    }
    void TearDown() override {
        // The form goes before the fixture's server is taken down, since a logged-in form still
        // holds open connections to it.
        form_.reset();
        ::unsetenv("KOVI_STANDALONE_USER");
        ServerFixture::TearDown();
    }

    // Hands ownership to form_ and returns the exact type for the test's use. A second call
    // destroys the earlier form, so references to that one must not be used afterwards. Set the
    // stand-alone variable and queue dialog answers before calling, as the constructor may need
    // both.
    template <class TForm = TfrmRadical> TForm& MakeForm() {
        TForm* const form = platform::MakeObject<TForm>(nullptr).release();
        form_.reset(form);
        return *form;
    }
    // The form as the controller hands it over: named after the module, with the host's manager.
    template <class TForm = TfrmRadical> TForm& HostedForm() {
        // Gives the form what a host gives it but does not start it. Tests call Initialize
        // themselves, or load rights first to see what a start does to them.
        TForm& form = MakeForm<TForm>();
        form.SetModuleFileName("/opt/work/KOVI27C.so");
        form.SetWorkManager(manager_.AsVariant());
        return form;
    }
    // Returns the messages in the order shown. Matched with ElementsAre, the list also proves that
    // no further dialog appeared.
    std::vector<String> ShownMessages() const {
        std::vector<String> texts;
        for (const platform::TDialogRequest& request : dialogs_.Shown())
            texts.push_back(request.Message);
        return texts;
    }

    // Declared before the scope that refers to it, so it is constructed first and destroyed last.
    // Answers must be queued before the call that shows the dialog.
    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};
    // Owns the form under test through its base class, whichever form class MakeForm created.
    std::unique_ptr<TfrmRadical> form_;
};

TEST_F(RadicalFormTest, HostedNessFollowsTheModuleFileNotTheProgramName) {
    TfrmRadical& form = MakeForm();
    EXPECT_FALSE(form.IsHosted()) << "this code lies in the test program itself";
    // Until a module name is set, the form takes the file its code lies in, which for a test is
    // the executable.
    EXPECT_EQ(form.ModuleFileName, platform::ExecutableFileName());
    // A library counts as hosted, while the .exe names below do not, however their letters are
    // cased. Only the name matters; no such file has to exist.
    form.SetModuleFileName("KOVI27C.dll");
    EXPECT_TRUE(form.IsHosted());
    for (const char* program : {"KOVI27C.exe", "Kovi27C.Exe", "KOVI27C.EXE"}) {
        form.SetModuleFileName(program);
        EXPECT_FALSE(form.IsHosted()) << program;
    }
}

TEST_F(RadicalFormTest, BeforeAnyLoginTheFormHoldsNoFunctionRight) {
    const TfrmRadical& form = MakeForm();
    // The constructor already puts the refusing set in place, so a form that never gets as far as
    // a login grants nothing by default.
    EXPECT_EQ(form.RightsSet.Bits(), NoRights().Bits());
    EXPECT_EQ(form.FunctionMask, FunctionBit::All);
    EXPECT_EQ(form.StartMode, 0);
    EXPECT_FALSE(form.StandAloneFailed);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(RadicalFormTest, InitializeTakesTheIdentityServicesAndCaption) {
    // The parameter must be in place before Initialize, which puts its value in brackets behind
    // the program name to form the caption.
    AddSystemParameter("QMC002", "演示公司");
    TfrmRadical& form = HostedForm();
    // Showing the form first gives the later visibility check its meaning: Initialize has to hide
    // it, not merely leave it hidden.
    form.Show();
    // The last item is the host's start data, which the form keeps unchanged as HostStartData.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start data"})));
    EXPECT_FALSE(form.Visible()) << "the host shows the form when it is ready";
    EXPECT_EQ(form.Caption(), "财务报表格式[演示公司]");
    EXPECT_EQ(form.HostStartData, Variant("start data"));
    EXPECT_EQ(form.HostProductCode, host::HostProductCode);
    EXPECT_EQ(form.DateLayout, 1);
    EXPECT_EQ(form.DateSeparator, "/");
    const TConnectionInfo info = form.ConnectionInfo();
    EXPECT_EQ(info.UserID, "ADMIN");
    EXPECT_EQ(info.CompanyID, "DEMO");
    EXPECT_EQ(info.ProgramID, "KOVI27");
    EXPECT_EQ(info.ProgramName, "财务报表格式");
    // The program and database must reach the brokers too, not just the form's own connection
    // info.
    EXPECT_EQ(form.Brokers().ProgramID, "KOVI27");
    EXPECT_EQ(form.Brokers().DataBase, "DEMO");
    EXPECT_EQ(form.HostWindow, 0u);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(RadicalFormTest, AHostedStartWithoutStartDataIsToldAndCloses) {
    TfrmRadical& form = HostedForm();
    form.Show();
    bool closed = false;
    // Records the close without changing the close action, so the form's normal closing goes on.
    form.OnClose = [&closed](platform::TObject*, platform::TCloseAction&) {
        closed = true;
    };
    dialogs_.Answer(platform::mrOk);
    // Four items mean no start data. Initialize still returns true, so callers cannot tell from
    // its result that the form is about to close.
    EXPECT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0})));
    EXPECT_THAT(ShownMessages(),
                ::testing::ElementsAre(::testing::HasSubstr("请从主菜单启动这个作业")));
    EXPECT_FALSE(closed) << "the close is posted, so Initialize finishes first";
    // Runs the posted close. Closing inside Initialize would pull the form from under the code
    // still starting it.
    platform::ProcessPostedMessages();
    EXPECT_TRUE(closed);
}

TEST_F(RadicalFormTest, AnEmptyRightsTextIsToldAndLeavesNoRights) {
    TfrmRadical& form = HostedForm();
    // A fifth item of 0 already counts as start data, so no message about the main menu comes up
    // here.
    form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0}));
    // Grants rights first, so that the empty text below has something to take away. The three
    // arguments are the rights text, the group list and the extra power text.
    form.LoadPowerData("KOVI27,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY", "'G01'", "X");
    EXPECT_TRUE(form.HoldsRight(RightElement::Add));
    EXPECT_EQ(form.GroupList, "'G01'");
    EXPECT_EQ(form.ExPower, "X");
    dialogs_.Answer(platform::mrOk);
    // An empty text must replace the earlier rights and groups, not leave them standing. The
    // message shows that this case is told to the user, unlike a login the server refuses.
    form.LoadPowerData("", "", "");
    EXPECT_EQ(form.RightsSet.Bits(), NoRights().Bits());
    EXPECT_EQ(form.GroupList, "");
    EXPECT_THAT(ShownMessages(),
                ::testing::ElementsAre(::testing::HasSubstr("您没有这个作业的使用权限")));
}

TEST_F(RadicalFormTest, ASecondStartForgetsTheRightsOfTheFirst) {
    TfrmRadical& form = HostedForm();
    // Rights loaded before the start stand in for those of an earlier start on the same form.
    form.LoadPowerData("KOVI27,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY", "'G01'", "X");
    // The form's data module does not log in, so nothing the server said stays granted.
    form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0}));
    EXPECT_EQ(form.RightsSet.Bits(), NoRights().Bits());
    EXPECT_EQ(form.GroupList, "");
    EXPECT_EQ(form.ExPower, "");
    EXPECT_EQ(form.SQLDialect, 0);
}

TEST_F(RadicalFormTest, ParametersMissingTheIdentityRaiseAndKeepTheFormHidden) {
    TfrmRadical& form = HostedForm();
    dialogs_.Answer(platform::mrOk);
    form.Show();
    // One item gives the user but no company or database. The form was visible before the call, so
    // the check that follows shows it is hidden even though the start ends in an exception.
    EXPECT_THROW(form.Initialize(VarArrayOf({"ADMIN"})), platform::Exception);
    EXPECT_FALSE(form.Visible());
}

// --- Login ----------------------------------------------------------------------------------

TEST_F(RadicalFormTest, AnAcceptedLoginReadsTheRightsGroupsAndDialect) {
    AddSystemParameter("QMC002", "演示公司");
    TfrmRadical& form = HostedForm<TfrmLoginDocument>();
    ASSERT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})));
    // The expected rights are worked out by the same parser from the text the server holds for
    // this user, so this checks the path from the server; the parser has its own tests above.
    EXPECT_EQ(form.RightsSet.Bits(),
              RightsOfPowerData("KOVI27,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY").Bits());
    // The list keeps its quotes and commas, while the brokers get the plain group G01.
    EXPECT_EQ(form.GroupList, "'G01','G02'");
    EXPECT_EQ(form.Brokers().UserGroup, "G01");
    EXPECT_EQ(form.SQLDialect, ServerSqlDialect);
    // The data module exists once Initialize has returned. It gets its own copy of the date
    // settings, so both places must agree.
    auto* const dataModule = form.DocumentDataModule();
    ASSERT_NE(dataModule, nullptr);
    EXPECT_EQ(dataModule->DateLayout, 1);
    EXPECT_EQ(dataModule->DateSeparator, "/");
    EXPECT_EQ(form.Caption(), "财务报表格式[演示公司]");
    EXPECT_TRUE(dialogs_.Shown().empty());

    // Closing the form ends its connections.
    form.Show();
    // The login leaves its connection open for the form's later work. Without this check, the two
    // that follow Close would also pass for a module that never connected.
    ASSERT_TRUE(dataModule->MIDAS->Connected());
    form.Close();
    EXPECT_FALSE(dataModule->MIDAS->Connected());
    EXPECT_FALSE(dataModule->scLookUpData->Connected());
}

TEST_F(RadicalFormTest, AReadOnlyUserGetsOnlyWhatTheServerGrants) {
    TfrmRadical& form = HostedForm<TfrmLoginDocument>();
    // Only the user differs from the accepted login above, so the narrower rights come from the
    // server's answer and not from the form.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"CLERK", "DEMO", "DEMO", 0, 0})));
    EXPECT_TRUE(form.HoldsRight(RightElement::Query));
    EXPECT_TRUE(form.HoldsRight(RightElement::Print));
    EXPECT_TRUE(form.HoldsRight(RightElement::GroupAReadOnly));
    EXPECT_TRUE(form.HoldsRight(RightElement::GroupBReadOnly));
    for (const int refused : {RightElement::Add, RightElement::Edit, RightElement::Delete,
                              RightElement::Confirm, RightElement::Invalidate})
        EXPECT_FALSE(form.HoldsRight(refused)) << refused;
}

TEST_F(RadicalFormTest, ARefusedLoginLeavesNoRightEvenAfterAnAcceptedOne) {
    TfrmRadical& form = HostedForm<TfrmLoginDocument>();
    // Starts the same form twice, so rights, groups or dialect left over from the first user would
    // show up after the refusal.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})));
    ASSERT_TRUE(form.HoldsRight(RightElement::Add));
    ASSERT_EQ(form.Brokers().UserGroup, "G01");
    // The server refuses an unknown user; the form opens with nothing allowed and says nothing.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"NOBODY", "DEMO", "DEMO", 0, 0})));
    EXPECT_EQ(form.RightsSet.Bits(), NoRights().Bits());
    EXPECT_EQ(form.GroupList, "");
    EXPECT_EQ(form.ExPower, "");
    EXPECT_EQ(form.Brokers().UserGroup, "");
    EXPECT_EQ(form.SQLDialect, 0);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(RadicalFormTest, ALoginThatCannotReachTheServerRaisesAndGrantsNothing) {
    // Must come before the start, which is when the form connects. An unreachable server raises,
    // whereas a refused user opens the form with no rights.
    Servers("localhost", 1); // nothing listens there
    TfrmRadical& form = HostedForm<TfrmLoginDocument>();
    EXPECT_THROW(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})), platform::Exception);
    // The exception must not leave the form half granted: the refusing set has to stand whichever
    // way the start ends.
    EXPECT_EQ(form.RightsSet.Bits(), NoRights().Bits());
    for (int element = RightElement::Add; element <= RightElement::Invalidate; ++element)
        EXPECT_FALSE(form.HoldsRight(element)) << element;
}

// --- Stand-alone start -----------------------------------------------------------------------

TEST_F(RadicalFormTest, TheStandAloneStartRunsOnlyWhenItsIdentityIsSet) {
    // Kept in a variable so that the registration lasts for the whole test; the stand-alone start
    // finds its work manager through it.
    const auto registration = host::RegisterWorkManager(services_);
    MakeForm();
    // A registered manager alone is not enough: without the variable the constructor leaves the
    // identity empty.
    EXPECT_EQ(form_->Brokers().UserID, "") << "no identity set: no start of its own";

    ::setenv("KOVI_STANDALONE_USER", "ADMIN", 1);
    // A new form is needed because the variable is read during construction; the form made above
    // would not notice it.
    TfrmRadical& form = MakeForm();
    EXPECT_FALSE(form.StandAloneFailed);
    EXPECT_EQ(form.Brokers().UserID, "ADMIN");
    EXPECT_EQ(form.Brokers().CompanyID, "DEMO");
    EXPECT_EQ(form.Brokers().DataBase, "DEMO");
    // The identity taken from the test program's name matches no known program, so just the
    // bracketed company part is left.
    EXPECT_EQ(form.Caption(), "[演示公司]") << "the test program is no program of the suite";
    // The stand-alone start supplies start data of its own, so the message about the main menu is
    // not shown.
    EXPECT_TRUE(form.HostStartData.IsArray());
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(RadicalFormTest, AFailedStandAloneStartIsToldClosesAtFirstPaintUnlessAHostTakesOver) {
    ::setenv("KOVI_STANDALONE_USER", "ADMIN", 1);
    // Queued before the form is made, since the failure is told from inside the constructor.
    dialogs_.Answer(platform::mrOk);
    // The failed start does not throw: the form is constructed, the error is shown once and the
    // flag is set for the first paint to act on.
    TfrmRadical& form = MakeForm(); // no manager class is registered
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Caption, "Error!!");
    EXPECT_EQ(dialogs_.Shown()[0].DialogType, platform::TMsgDlgType::mtError);
    EXPECT_TRUE(form.StandAloneFailed);

    // A host that opens the form anyway owns its start: the failure is forgotten.
    form.SetModuleFileName("KOVI27C.so");
    form.SetWorkManager(manager_.AsVariant());
    // Initialize clears the flag. Otherwise the host's form would close at its first paint because
    // of a failure that no longer matters.
    ASSERT_TRUE(form.Initialize(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})));
    EXPECT_FALSE(form.StandAloneFailed);

    bool closed = false;
    form.OnClose = [&closed](platform::TObject*, platform::TCloseAction&) {
        closed = true;
    };
    form.Show();
    static_cast<platform::TControl&>(form).Repaint();
    // Lets posted messages run, so that a wrongly posted close would be seen here and not missed.
    platform::Application->ProcessMessages();
    EXPECT_FALSE(closed);
    // Set by hand to bring back the failed state on a form already shown; the next paint is then
    // enough to close it.
    form.StandAloneFailed = true;
    static_cast<platform::TControl&>(form).Repaint();
    platform::Application->ProcessMessages();
    EXPECT_TRUE(closed) << "a failed stand-alone start closes at the first paint";
}

// --- Showing --------------------------------------------------------------------------------

class TfrmShowProbe : public TfrmRadical {
    KOVI_CLASS(TfrmShowProbe, TfrmRadical)

public:
    explicit TfrmShowProbe(platform::TComponent* owner) : TfrmRadical(owner) {}
    // Counts the calls and leaves out the base class's setup, so the number shows how often a show
    // reaches this hook.
    void AfterShowSetup() override { ++Setups; }
    int Setups = 0;
};

TEST_F(RadicalFormTest, EveryShowRestoresAMinimisedFormAndRunsTheShowSetup) {
    auto& form = MakeForm<TfrmShowProbe>();
    form.Show();
    EXPECT_EQ(form.Setups, 1);
    form.Hide();
    // Minimised while hidden, so the next Show alone is responsible for the normal state checked
    // below.
    form.SetWindowState(platform::wsMinimized);
    form.Show();
    // The setup runs once per show and not once per form, so whatever is put there must bear
    // repeating.
    EXPECT_EQ(form.Setups, 2);
    EXPECT_EQ(form.WindowState(), platform::wsNormal);
}

// --- Data sources -----------------------------------------------------------------------------

// A control bound to a data source, as the data-aware controls publish it.
class TBoundProbe : public platform::TComponent {
    KOVI_CLASS(TBoundProbe, platform::TComponent)

public:
    explicit TBoundProbe(platform::TComponent* owner) : platform::TComponent(owner) {}
    platform::TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(platform::TDataSource* source) { dataSource_ = source; }
    // Publishing the property under this name is what lets the form find and set it: the form
    // knows nothing of this class, which shares only TComponent with real controls.
    static void DescribeClass(platform::TClassBuilder<TBoundProbe>& c) {
        c.Property("DataSource", &TBoundProbe::DataSource, &TBoundProbe::SetDataSource);
    }

private:
    // Not owned. Null means unbound, and relinking must leave it so.
    platform::TDataSource* dataSource_ = nullptr;
};

TEST_F(RadicalFormTest, RelinkDataSourcePointsTheControlsOfTheSameNameAtTheNewSource) {
    TfrmRadical& form = MakeForm();
    // The form owns the sources and probes, so they live until the form is destroyed and are found
    // among its components.
    auto* const designed = platform::NewComponent<platform::TDataSource>(&form);
    designed->SetName("dsMain");
    auto* const other = platform::NewComponent<platform::TDataSource>(&form);
    other->SetName("dsBody");
    auto* const head = platform::NewComponent<TBoundProbe>(&form);
    head->SetDataSource(designed);
    auto* const body = platform::NewComponent<TBoundProbe>(&form);
    body->SetDataSource(other);
    auto* const unbound = platform::NewComponent<TBoundProbe>(&form);

    platform::TDataSource replacement(nullptr);
    // Matching goes by the source's name and not by object: head moves from one dsMain to this
    // one, while body stays with dsBody.
    replacement.SetName("dsMain");
    form.RelinkDataSource(replacement);
    EXPECT_EQ(head->DataSource(), &replacement);
    EXPECT_EQ(body->DataSource(), other);
    EXPECT_EQ(unbound->DataSource(), nullptr);
    // The replacement ends with this test but the form and its probe live until TearDown, so the
    // pointer is cleared while it is still valid.
    head->SetDataSource(nullptr);
}

// --- Moving and sizing -----------------------------------------------------------------------

// A window that counts the paint requests it receives.
class TPaintCounter : public platform::TMessageTarget {
public:
    // Registers this object as the receiver of the handle's messages; the destructor gives the
    // handle back, so none arrive after it is gone.
    TPaintCounter() : handle_(platform::AllocateWindowHandle(*this)) {}
    ~TPaintCounter() override { platform::ReleaseWindowHandle(handle_); }
    // Counts paint messages and drops the others, as nothing here depends on their default
    // handling.
    void DispatchWindowMessage(platform::TMessage& message) override {
        if (message.Msg == platform::WM_PAINT)
            ++Paints;
    }
    String WindowClassName() const override { return "TPaintCounter"; }
    bool IsTopLevelWindow() const override { return true; }
    platform::HWND Handle() const { return handle_; }
    int Paints = 0;

private:
    platform::HWND handle_;
};

TEST_F(RadicalFormTest, MovingOrSizingRedrawsTheHostWindowAtOnce) {
    TPaintCounter hostWindow;
    TfrmRadical& form = MakeForm();
    form.Show();
    // The window manager tells of a move; a new size comes through the form's bounds.
    form.Perform(platform::WM_MOVE);
    form.SetBounds(10, 10, 300, 200);
    EXPECT_EQ(hostWindow.Paints, 0) << "without a host window nothing else is redrawn";
    form.HostWindow = hostWindow.Handle();
    form.Perform(platform::WM_MOVE);
    // No message loop runs in between, so the count proves that the host window was painted during
    // the call and not just marked for later.
    EXPECT_EQ(hostWindow.Paints, 1);
    // The new size alone must cause exactly one paint, which takes the count from 1 to 2.
    form.SetBounds(10, 10, 320, 220);
    EXPECT_EQ(hostWindow.Paints, 2);
}

} // namespace
} // namespace kovi
