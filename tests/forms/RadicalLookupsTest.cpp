// The document root form's lookups: the request messages and keys that reach its actions, the
// host's lookup window filling fields and the active edit, phrases, help, file properties,
// other programs, and the lookup combo's exchange, which answers without opening a window.
#include "controls/LookupRequest.h"
#include "controls/QmBtnDBCombo.h"
#include "forms/RadicalCF.h"
#include "platform/data/WwDataSets.h"
#include "platform/grids/DBGrid.h"
#include "platform/sys/Shell.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/DBCtrls.h"
#include "tests/datalayer/HostFakes.h"

#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::String;
using platform::VarArrayOf;
using platform::Variant;
using platform::Word;
using test::AsVariant;
using test::Shape;
using test::TRecordingService;

// A document form whose actions record what reaches them; its F2 action looks the field of the
// control up as a document form's does.
class TfrmLookupProbe : public TfrmRadical {
    KOVI_CLASS(TfrmLookupProbe, TfrmRadical)

public:
    explicit TfrmLookupProbe(platform::TComponent* owner) : TfrmRadical(owner) {}

    // One action as it arrived. Values are copied at the call because the capture state is reset
    // once a lookup is over.
    struct TAction {
        String Name;
        Word Key;
        platform::TWinControl* Control;
        platform::Byte CaptureState;
    };
    std::vector<TAction> Actions;
    // While null, F2 is recorded and passed to the base class but looks nothing up, so tests of
    // keys and messages need no answer from the lookup window.
    platform::TField* LookupField = nullptr;
    bool FailLookup = false;

    // Records before anything can fail, then either throws or looks the field up. What
    // OpenLookupWindow does depends on the form's capture state: 0 opens the window, 1 fills in
    // the combo's request, 2 takes the choice handed back.
    void F2Action(Word& Key, platform::TWinControl* Control) override {
        Record("F2", Key, Control);
        TfrmRadical::F2Action(Key, Control);
        if (FailLookup)
            throw platform::Exception("the lookup failed");
        if (LookupField != nullptr)
            OpenLookupWindow(*LookupField, "ACTMA", VarArrayOf({"P1"}), "01");
    }
    // Leaves out the base class, as do F4 and F11 below: these tests ask only whether the action
    // was reached and with what.
    void F3Action(Word& Key, platform::TWinControl* Control) override {
        Record("F3", Key, Control);
    }
    void F4Action(Word& Key, platform::TWinControl* Control) override {
        Record("F4", Key, Control);
    }
    void F11Action(Word& Key, platform::TWinControl* Control) override {
        Record("F11", Key, Control);
    }

private:
    void Record(const char* name, Word key, platform::TWinControl* control) {
        // Reads the capture state at this moment; after the call it would show 0 again.
        Actions.push_back({name, key, control, LookupCaptureState});
    }
};

// Records the file whose properties are shown instead of asking the desktop.
class TRecordingShell : public platform::TShellService {
public:
    // Keeps a reference to the caller's list, so the list must outlive the shell service.
    explicit TRecordingShell(std::vector<String>& shown) : shown_(shown) {}
    void Open(const String&) override {}
    void ShowProperties(const String& fileName) override { shown_.push_back(fileName); }

private:
    std::vector<String>& shown_;
};

class RadicalLookups : public ::testing::Test {
protected:
    RadicalLookups() {
        // The manager hands out the other services by name, so its answers must be set before the
        // brokers attach. The product number 7 turns up again in the lookup request.
        manager->Returns("Com_Validator", AsVariant(validator))
            .Returns("Com_F2Window", AsVariant(f2Window))
            .Returns("Com_Counter", AsVariant(counter))
            .Returns("ProductID", 7)
            .Returns("CallHelp", Variant())
            .On("ExecWork", [](platform::TAutomationObject::Arguments& args) {
                // Writes into the caller's argument, as the host does to hand back a text beside
                // the numeric result.
                args[4] = "done";
                return Variant(3);
            });
        // Attaching writes these properties on the validator, so the fake has to accept them.
        validator->Returns("CheckValue", false).Writable("ProductID").Writable("BaseLimited");
        form->SetModuleFileName("/opt/work/KOVI27C.so");
        form->SetWorkManager(AsVariant(manager));
        // The database and the limit flag are set before the services attach; both later appear in
        // the lookup request, as KOVIDB and N.
        form->Brokers().DataBase = "KOVIDB";
        form->Brokers().SetServerData("BaseLimited", "N");
        // Needs the work manager set above. An ASSERT macro cannot stand in a constructor, because
        // it returns from the function, so EXPECT is used.
        EXPECT_TRUE(form->Brokers().AttachServices());

        data = platform::NewComponent<platform::TwwClientDataSet>(form.get());
        data->SetName("cdsMain");
        data->FieldDefs().Add("TE001", platform::TFieldType::ftString, 10);
        data->FieldDefs().Add("TE003", platform::TFieldType::ftString, 10);
        data->FieldDefs().Add("TE010", platform::TFieldType::ftFloat);
        // Creates the in-memory table from the field definitions, which therefore have to be
        // complete by now.
        data->CreateDataSet();
        source = platform::NewComponent<platform::TwwDataSource>(form.get());
        source->SetDataSet(data);
        // Placed before the second edit, so Enter moves from this one to that one.
        edit = Place<platform::TDBEdit>();
        edit->SetDataSource(source);
        edit->SetDataField("TE003");
        other = Place<platform::TDBEdit>();
        other->SetTop(40);
        form->SetBounds(0, 0, 400, 300);
        // Focus and key handling need a form that is shown and active, so this comes after all
        // controls are in place.
        form->Show();
        form->Activated();
    }
    ~RadicalLookups() override {
        // The form goes first, so calls it makes while closing are among those cleared below. The
        // raw pointers to its components are invalid from here on.
        form.reset();
        for (const auto& service : {manager, validator, f2Window, counter})
            service->ClearCalls();
    }
    // The form is both owner, which frees the control, and parent, which lets it be shown and take
    // the focus.
    template <class T> T* Place() {
        T* control = platform::NewComponent<T>(form.get());
        control->SetParent(form.get());
        return control;
    }
    // The lookup window answers with the rows.
    void Chooses(Variant rows) { f2Window->Returns("F2GetData", std::move(rows)); }
    // Moves the focus to the bound edit before sending the key, whatever was active before.
    // Handlers get the key by reference, so the result shows what they left of it.
    Word Press(Word key, platform::TShiftState shift = {}) {
        edit->SetFocus();
        edit->HandleKeyDown(key, shift);
        return key;
    }
    // SendMessage returns after the message has been handled, so the action can be checked
    // straight away.
    platform::LRESULT Request(platform::Cardinal message, platform::LPARAM control) {
        return platform::SendMessage(form->Handle(), message, 0, control);
    }

    platform::TScriptedDialogService dialogs;
    platform::TDialogServiceScope dialogScope{dialogs};
    std::shared_ptr<TRecordingService> manager = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> validator = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> f2Window = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> counter = std::make_shared<TRecordingService>();
    // Declared after the services and dialogs it uses, so that it would be destroyed before them
    // even without the explicit reset.
    std::unique_ptr<TfrmLookupProbe> form{platform::MakeObject<TfrmLookupProbe>(nullptr)};
    // This pointer and the ones below refer to components the form owns and are never deleted
    // here.
    platform::TwwClientDataSet* data = nullptr;
    platform::TwwDataSource* source = nullptr;
    platform::TDBEdit* edit = nullptr;
    platform::TDBEdit* other = nullptr;
};

TEST_F(RadicalLookups, RequestMessagesRunTheActionsOnTheirControl) {
    struct TCase {
        platform::Cardinal Message;
        const char* Action;
        Word Key;
    };
    for (const TCase& c : std::vector<TCase>{{WM_F2ACTION, "F2", 113},
                                             {WM_F3ACTION, "F3", 114},
                                             {WM_F4ACTION, "F4", 115},
                                             {WM_F11ACTION, "F11", 122}}) {
        SCOPED_TRACE(c.Action);
        form->Actions.clear();
        // Starts from a state other than normal, so it shows whether a request resets it: F2 must
        // record 0, the others must still see 2.
        form->LookupCaptureState = 2;
        Request(c.Message, ControlParam(*edit));
        ASSERT_EQ(form->Actions.size(), 1u);
        EXPECT_EQ(form->Actions[0].Name, c.Action);
        EXPECT_EQ(form->Actions[0].Key, c.Key);
        EXPECT_EQ(form->Actions[0].Control, edit);
        EXPECT_EQ(form->Actions[0].CaptureState, c.Message == WM_F2ACTION ? 0 : 2)
            << "only the F2 request starts from the normal state";
    }
    // The last request leaves the 2 in place, so the normal state is put back by hand.
    form->LookupCaptureState = 0;
}

TEST_F(RadicalLookups, RequestForAControlOfNoFormOfOursIsIgnored) {
    // Has neither owner nor parent, so it belongs to no form. The two numbers after it are no
    // controls at all, and the form must find that out without using them as pointers.
    const auto stranger = platform::MakeObject<platform::TEdit>(nullptr);
    Request(WM_F2ACTION, ControlParam(*stranger));
    Request(WM_F2ACTION, 12345);
    Request(WM_F2ACTION, 0);
    EXPECT_TRUE(form->Actions.empty());
}

TEST_F(RadicalLookups, ActionFocusesItsControlUnlessItIsInAGrid) {
    // Puts the focus elsewhere first, so that finding it on edit shows the action moved it.
    other->SetFocus();
    Request(WM_F2ACTION, ControlParam(*edit));
    EXPECT_TRUE(edit->Focused());

    auto* grid = Place<platform::TwwDBGrid>();
    grid->SetBounds(0, 100, 300, 100);
    auto* inGrid = platform::NewComponent<platform::TEdit>(form.get());
    // Owned by the form but parented to the grid: it is the parent that decides whether the focus
    // stays put.
    inGrid->SetParent(grid);
    other->SetFocus();
    Request(WM_F2ACTION, ControlParam(*inGrid));
    EXPECT_TRUE(other->Focused()) << "a control inside a grid is left where it is";
}

TEST_F(RadicalLookups, FunctionKeysRunTheActionsOnTheActiveControl) {
    // Each press sets the focus to edit again, so each of the four actions should name it as its
    // control.
    for (const Word key : {platform::VK_F2, platform::VK_F3, platform::VK_F4, platform::VK_F11})
        Press(key);
    ASSERT_EQ(form->Actions.size(), 4u);
    for (const auto& action : form->Actions)
        EXPECT_EQ(action.Control, edit);
    EXPECT_EQ(form->Actions[3].Name, "F11");
}

TEST_F(RadicalLookups, EnterMovesToTheNextControlOutsideGrids) {
    edit->SetFocus();
    char enter = '\r';
    edit->HandleKeyPress(enter);
    // The key is passed by reference and set to 0, so the edit does not go on to treat Enter as
    // typed text.
    EXPECT_EQ(enter, 0) << "consumed";
    EXPECT_TRUE(other->Focused());
}

TEST_F(RadicalLookups, CtrlAltVShowsTheModuleFilesProperties) {
    std::vector<String> shown;
    const platform::TShellServiceOverride shell(std::make_unique<TRecordingShell>(shown));
    form->ModuleFileName = platform::ExecutableFileName();
    // With Shift held as well nothing happens: the combination must match exactly, not merely
    // include Ctrl and Alt.
    Press('V', {platform::ssCtrl, platform::ssAlt, platform::ssShift});
    EXPECT_TRUE(shown.empty());
    Press('V', {platform::ssCtrl, platform::ssAlt});
    EXPECT_EQ(shown, std::vector<String>{platform::ExecutableFileName()});
}

TEST_F(RadicalLookups, HelpTopicComesFromTheProgramAndTheField) {
    struct TCase {
        const char* Module;
        const char* Call; // the CallHelp argument; empty: no help
    };
    // The topic joins a four-digit program part, ending in the program's number, and four digits
    // for the field. KOVI27C.so gives 1127 and TE003 gives 1003, so 11271003. The last three names
    // yield no program part, and F1 must then do nothing, without raising.
    const std::vector<TCase> cases = {
        {"KOVI27C.so", "[[\"KOV\", \"11271003\"]]"},
        {"ACTA05C.so", "[[\"ACT\", \"64051003\"]]"},
        {"ACTM12.so", "[[\"ACT\", \"84121003\"]]"},
        {"KOVX27C.so", ""},
        {"AB1.so", ""},
        {"KOVC.so", ""},
    };
    edit->SetFocus();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Module);
        // The manager keeps its calls from one case to the next, so they are dropped before each
        // press.
        manager->ClearCalls();
        form->SetModuleFileName(c.Module);
        EXPECT_NO_THROW(Press(platform::VK_F1));
        const auto calls = manager->CallsOf("CallHelp");
        if (String(c.Call).empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(Shape(VarArrayOf(calls[0].Args)), c.Call);
        }
    }
}

TEST_F(RadicalLookups, HelpContextOfAGridColumnAndOfAControlWithoutField) {
    String context;
    other->SetFocus();
    form->GetHelpContext("1127", context);
    // A control without a field adds 0000, which leaves the topic of the program as a whole.
    EXPECT_EQ(context, "11270000");

    auto* body = platform::NewComponent<platform::TwwClientDataSet>(form.get());
    body->FieldDefs().Add("TF010", platform::TFieldType::ftString, 4);
    body->CreateDataSet();
    auto* bodySource = platform::NewComponent<platform::TwwDataSource>(form.get());
    bodySource->SetDataSet(body);
    auto* grid = Place<platform::TwwDBGrid>();
    grid->SetBounds(0, 100, 300, 100);
    grid->SetDataSource(bodySource);
    // With a grid active the field comes from its current column: TF010 adds 2010, where the
    // edit's TE003 adds 1003.
    grid->SetFocus();
    form->GetHelpContext("1127", context);
    EXPECT_EQ(context, "11272010");
}

TEST_F(RadicalLookups, LookupWindowFillsTheFieldAndTheActiveEdit) {
    data->Append();
    data->FieldByName("TE010")->SetAsFloat(1234.5);
    // Not bound to any data, so it takes the chosen value only because it is the active edit; the
    // field is filled separately.
    auto* amount = Place<platform::TEdit>();
    amount->SetText("1,234.5");
    amount->SetFocus();
    // The answer is a list of rows, each a list of columns. One row fills the current record, and
    // its first column goes into the field.
    Chooses(VarArrayOf({VarArrayOf({"42", "ignored"})}));
    form->OpenLookupWindow(*data->FieldByName("TE010"), "ACTMA", VarArrayOf({"P"}), "01");
    ASSERT_EQ(f2Window->CallsOf("F2GetData").size(), 1u);
    const Variant request = f2Window->CallsOf("F2GetData")[0].Args.at(0);
    EXPECT_EQ(platform::VarToStr(request[0]), "ACTMA");
    // The current text travels with the request so that the window can start from it; 1,234.5 is
    // sent as 1234.5.
    EXPECT_EQ(platform::VarToStr(request[4]), "1234.5") << "a float's text without commas";
    EXPECT_EQ(amount->Text(), "42");
    EXPECT_EQ(data->FieldByName("TE010")->AsFloat(), 42);

    // The field's own name picks the value: a text field takes it.
    edit->SetFocus();
    Chooses(VarArrayOf({VarArrayOf({"K7"})}));
    form->OpenLookupWindow(*data->FieldByName("TE003"), "ACTMA", Variant(), "01");
    EXPECT_EQ(data->FieldByName("TE003")->AsString(), "K7");
    EXPECT_EQ(edit->Text(), "K7");

    // A field edited in grid cells by a combo dialog shows the value there too.
    auto* dialog = Place<platform::TwwDBComboDlg>();
    dialog->SetName("cdTE001");
    // Ties the field to its cell editor by component name, so the entry must match the name set
    // just above.
    data->ControlType().Add("TE001;CustomEdit;cdTE001");
    Chooses(VarArrayOf({VarArrayOf({"D5"})}));
    form->OpenLookupWindow(*data->FieldByName("TE001"), "ACTMA", Variant(), "01");
    EXPECT_EQ(dialog->Text(), "D5");
    EXPECT_EQ(data->FieldByName("TE001")->AsString(), "D5");
    // The active edit takes the value only when it has no field or shows the one being filled;
    // otherwise TE003 would be overwritten with D5.
    EXPECT_EQ(edit->Text(), "K7") << "the active edit is bound to another field: left alone";
    EXPECT_EQ(data->FieldByName("TE003")->AsString(), "K7");
}

TEST_F(RadicalLookups, SeveralRowsFillTheRecordAndAppendedOnes) {
    data->Append();
    // The first row goes into the record being inserted, the other two into appended ones, and one
    // more empty record is left open for typing.
    Chooses(VarArrayOf({VarArrayOf({"R1"}), VarArrayOf({"R2"}), VarArrayOf({"R3"})}));
    form->OpenLookupWindow(*data->FieldByName("TE001"), "ACTMA", Variant(), "01");
    EXPECT_EQ(data->State(), platform::TDataSetState::dsInsert) << "a fourth, empty record";
    EXPECT_TRUE(data->FieldByName("TE001")->IsNull());
    // Drops the open empty record, so the loop below meets just the three filled ones.
    data->Cancel();
    std::vector<String> values;
    for (data->First(); !data->Eof(); data->Next())
        values.push_back(data->FieldByName("TE001")->AsString());
    EXPECT_EQ(values, (std::vector<String>{"R1", "R2", "R3"}));
}

TEST_F(RadicalLookups, FillingErrorIsRaisedAgainAfterTheEarlierFields) {
    data->Append();
    // A text that the float field cannot take. The error must reach the caller and not be
    // swallowed while filling.
    Chooses(VarArrayOf({VarArrayOf({"not a number"})}));
    EXPECT_ANY_THROW(form->OpenLookupWindow(*data->FieldByName("TE010"), "ACTMA", Variant(), "01"));
    EXPECT_EQ(other->Text(), "") << "no edit was active";
}

TEST_F(RadicalLookups, PhraseGoesIntoTheFieldWhenOneIsPicked) {
    data->Append();
    data->FieldByName("TE001")->SetAsString("old");
    f2Window->On("GetPhrase2", [](platform::TAutomationObject::Arguments& args) {
        // The fourth argument goes both ways: it brings the field's present text and takes the
        // phrase. A result of 0 means one was picked, while -1 leaves the field alone.
        args[3] = "常用语";
        return Variant(0);
    });
    form->PickPhrase(*data->FieldByName("TE001"));
    EXPECT_EQ(data->FieldByName("TE001")->AsString(), "常用语");
    // The recorded call still holds the text from before the handler replaced it, so this shows
    // what the form sent.
    EXPECT_EQ(platform::VarToStr(f2Window->CallsOf("GetPhrase2")[0].Args[3]), "old");

    f2Window->Returns("GetPhrase2", -1);
    form->PickPhrase(*data->FieldByName("TE001"));
    EXPECT_EQ(data->FieldByName("TE001")->AsString(), "常用语") << "nothing picked";
}

TEST_F(RadicalLookups, RunProgramAsksTheHostToStartIt) {
    // The host's own result, 3, is passed on to the caller.
    EXPECT_EQ(form->RunProgram("KOVI28", "TE001='A'"), 3);
    const auto calls = manager->CallsOf("ExecWork");
    ASSERT_EQ(calls.size(), 1u);
    // The start data goes to the host as it was given; the outer quotes come from Shape and are
    // not part of it.
    EXPECT_EQ(Shape(calls[0].Args[1]), "\"TE001='A'\"");
    EXPECT_EQ(Shape(calls[0].Args[2]), "[0, 0, Empty]");
}

// --- The lookup combo -------------------------------------------------------------------------

TEST_F(RadicalLookups, LookupComboGetsTheRequestAndHandsBackTheChoiceWithoutAWindow) {
    // Settings that differ from the defaults, so that finding them in the request shows they were
    // copied from the form.
    form->DateLayout = 3;
    form->DateSeparator = "-";
    form->RightsSet.Include(RightElement::GroupAReadOnly);
    form->FastInputEnabled = true;
    form->SetCaption("报表格式");
    // Gives the F2 action something to look up; without it the combo's request would stay
    // unfilled.
    form->LookupField = data->FieldByName("TE001");
    auto* combo = Place<TQmBtnDBCombo>();
    data->Append();

    TInteraParam param;
    // Runs the same F2 action in capture state 1, so OpenLookupWindow fills param with what it
    // would have sent to the window.
    ASSERT_TRUE(combo->PrepareLookup(param));
    EXPECT_TRUE(f2Window->CallsOf("F2GetData").empty()) << "no window opened";
    // The request holds the table, the code and the parameters first, then the current text, here
    // empty, followed by the database, the product number 7 and the limit flag N set up in the
    // fixture.
    EXPECT_EQ(Shape(param.FF2OpenParam()), "[\"ACTMA\", \"01\", [\"P1\"], 1, \"\", \"KOVIDB\", 7, "
                                           "Empty, Empty, Empty, \"N\", Empty, Empty, \"9\"]");
    EXPECT_EQ(param.DateLayout, 3);
    EXPECT_EQ(param.DateSeparator, "-");
    // Just the read-only right for group A was included, so the two flags must differ.
    EXPECT_TRUE(param.FieldGroupA);
    EXPECT_FALSE(param.FieldGroupB);
    EXPECT_TRUE(param.FastInputEnabled);
    EXPECT_EQ(param.Caption, "报表格式");
    EXPECT_EQ(param.UICodePage, "936");
    String text = "x";
    // The converter must be set before it is called. For this code page it leaves the text as it
    // is.
    ASSERT_TRUE(param.ConvertUIText);
    param.ConvertUIText(text);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(form->LookupCaptureState, 0);
    EXPECT_EQ(form->Actions.back().CaptureState, 1);

    // Runs the action a second time in state 2, where the rows given here, shaped like the
    // window's answer, are used to fill the field.
    ASSERT_TRUE(combo->ReturnChosen(VarArrayOf({VarArrayOf({"C9"})})));
    EXPECT_TRUE(f2Window->CallsOf("F2GetData").empty());
    EXPECT_EQ(data->FieldByName("TE001")->AsString(), "C9");
    EXPECT_EQ(form->Actions.back().CaptureState, 2);
    EXPECT_EQ(form->LookupCaptureState, 0);
}

TEST_F(RadicalLookups, CaptureStateIsNormalAgainWhenTheActionFails) {
    form->FailLookup = true;
    auto* combo = Place<TQmBtnDBCombo>();
    TInteraParam param;
    // The action's error reaches the combo's caller, but the state must be reset on the way out.
    EXPECT_THROW(combo->PrepareLookup(param), platform::Exception);
    EXPECT_EQ(form->LookupCaptureState, 0);
    // The value does not matter, since the action throws before using it.
    EXPECT_THROW(combo->ReturnChosen(Variant("x")), platform::Exception);
    EXPECT_EQ(form->LookupCaptureState, 0) << "a later lookup opens its window again";

    form->FailLookup = false;
    form->LookupField = data->FieldByName("TE001");
    data->Append();
    Chooses(VarArrayOf({VarArrayOf({"W1"})}));
    // A normal F2 after both failures must open the window once and fill the field. A state left
    // at 1 or 2 would have skipped the window.
    Press(platform::VK_F2);
    EXPECT_EQ(f2Window->CallsOf("F2GetData").size(), 1u);
    EXPECT_EQ(data->FieldByName("TE001")->AsString(), "W1");
}

} // namespace
} // namespace kovi
