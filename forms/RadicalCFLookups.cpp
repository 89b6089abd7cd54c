// The document root form's lookups: the lookup request messages of its controls, the function
// keys, the host's lookup window and phrase picker, help, file properties, starting another
// program, and the exchange with the lookup combo.
#include "controls/LookupRequest.h"
#include "datalayer/HostArrays.h"
#include "forms/RadicalCF.h"
#include "foundation/AlertLog.h"
#include "foundation/LibVCLs.h"
#include "platform/com/OleObject.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/data/WwDataSets.h"
#include "platform/grids/DBCombos.h"
#include "platform/grids/DBGrid.h"
#include "platform/sys/Shell.h"

namespace kovi {

using platform::String;
using platform::TWinControl;
using platform::Variant;
using platform::Word;

namespace {

bool IsGrid(const platform::TControl* control) {
    return dynamic_cast<const platform::TCustomGrid*>(control) != nullptr;
}

// The search starts at the parent, so a grid on its own does not count as inside one; FormKeyPress
// therefore asks IsGrid as well. The control must not be null, since it is dereferenced at once.
bool IsInsideGrid(const platform::TControl* control) {
    for (const platform::TControl* parent = control->Parent(); parent != nullptr;
         parent = parent->Parent())
        if (IsGrid(parent))
            return true;
    return false;
}

// The data grid a control is, or stands in.
const platform::TwwDBGrid* GridOf(const platform::TControl* control) {
    // Unlike IsInsideGrid, this walk begins with the control itself, so both a focused grid and an
    // editor placed inside it lead to the same grid.
    for (const platform::TControl* c = control; c != nullptr; c = c->Parent())
        if (const auto* grid = dynamic_cast<const platform::TwwDBGrid*>(c))
            return grid;
    return nullptr;
}

// The types whose edit text may carry thousands separators; OpenLookupWindow strips the commas for
// them before the lookup.
bool IsFloatField(const platform::TField& field) {
    using platform::TFieldType;
    return field.DataType() == TFieldType::ftFloat || field.DataType() == TFieldType::ftCurrency ||
           field.DataType() == TFieldType::ftBCD;
}

// Whether the active edit may show a value chosen for Field: a plain edit, or one bound to that
// field. An edit bound to another field would write the value into that field when it is left.
bool EditShowsField(const platform::TCustomEdit& edit, const platform::TField& field) {
    if (!platform::IsPublishedProp(&edit, "DataField"))
        return true;
    const String bound = platform::GetStrProp(edit, "DataField");
    // An edit with a DataField property that is empty counts as a plain edit. Field names are
    // compared without regard to case.
    return bound.empty() || platform::SameText(bound, field.FieldName());
}

// Characters 3 to 5 of a field name when its third character is a digit, as help contexts
// number the fields; empty otherwise.
String FieldNumber(const String& fieldName) {
    if (fieldName.size() < 3 || !platform::IsAsciiDigit(fieldName[2]))
        return {};
    // "AB012" gives "012". A shorter name gives what it has, so "AB0" gives "0", while "REMARK"
    // fails the digit test above and gives an empty text.
    return fieldName.substr(2, 3);
}

// The F2 action in a lookup-capture state: the state is 0 again however the action ends.
class TCaptureScope {
public:
    // The scope keeps a reference, so the state variable has to outlive it; here that is a member
    // of the form.
    TCaptureScope(platform::Byte& state, platform::Byte value) : state_(state) { state_ = value; }
    ~TCaptureScope() { state_ = 0; }
    // A copy would reset the state when it is destroyed, while the original scope is still running
    // its action.
    TCaptureScope(const TCaptureScope&) = delete;
    TCaptureScope& operator=(const TCaptureScope&) = delete;

private:
    platform::Byte& state_;
};

} // namespace

void TfrmRadical::DescribeClass(platform::TClassBuilder<TfrmRadical>& c) {
    c.Method("GetBaseClassParam", &TfrmRadical::GetBaseClassParam);
    c.Method("SetReturn", &TfrmRadical::SetReturn);
    c.Method("FormKeyDown", &TfrmRadical::FormKeyDown);
    c.Method("FormKeyPress", &TfrmRadical::FormKeyPress);
}

// The actions are reached by two routes: a key press goes through FormKeyDown with the active
// control, a request message comes here with the control named in its LParam. Both end in the same
// F2Action to F11Action methods.
void TfrmRadical::InstallLookupHandlers() {
    OnKeyDown = platform::TKeyEvent(this, &TfrmRadical::FormKeyDown);
    OnKeyPress = platform::TKeyPressEvent(this, &TfrmRadical::FormKeyPress);
    struct TRequest {
        platform::Cardinal Message;
        Word Key;
        void (TfrmRadical::*Action)(Word&, TWinControl*);
    };
    static constexpr TRequest requests[] = {
        {WM_F2ACTION, platform::VK_F2, &TfrmRadical::F2Action},
        {WM_F3ACTION, platform::VK_F3, &TfrmRadical::F3Action},
        {WM_F4ACTION, platform::VK_F4, &TfrmRadical::F4Action},
        {WM_F11ACTION, platform::VK_F11, &TfrmRadical::F11Action},
    };
    for (const TRequest& request : requests) {
        // The table entry is captured by value, so each handler keeps its own message, key and
        // action after the loop has moved on.
        SetMessageHandler(request.Message, [this, request](platform::TMessage& message) {
            // A requested F2 is an ordinary lookup, neither a capture nor a replay. The state is
            // cleared before the control is checked, so it is 0 even when the message is then
            // ignored.
            if (request.Message == WM_F2ACTION)
                LookupCaptureState = 0;
            // Only a control of this form is acted on: the parameter is compared with the
            // form's controls before it is used as one.
            TWinControl* const control = ControlOfParam(*this, message.LParam);
            if (control == nullptr)
                return;
            // The actions take the key by reference; this local gives them something to change,
            // and a change made to it goes no further.
            Word key = request.Key;
            (this->*request.Action)(key, control);
        });
    }
}

// --- Actions ---------------------------------------------------------------------------------

// At this level an action only brings its control forward; a control inside a grid stays as
// the grid has it.
void TfrmRadical::FocusForAction(TWinControl* control) {
    // Null is accepted because ActiveControl can be null, and so can the cast of the sender in
    // GetBaseClassParam and SetReturn.
    if (control != nullptr && !IsInsideGrid(control) && control->CanFocus())
        control->SetFocus();
}

// GetBaseClassParam and SetReturn also run this action, with LookupCaptureState at 1 or 2. This
// body does not call CaptureLookup, so at this level nothing is captured and the returned value is
// not taken up.
void TfrmRadical::F2Action(Word&, TWinControl* Control) {
    FocusForAction(Control);
}

void TfrmRadical::F3Action(Word&, TWinControl* Control) {
    FocusForAction(Control);
}

void TfrmRadical::F4Action(Word&, TWinControl* Control) {
    FocusForAction(Control);
}

void TfrmRadical::F11Action(Word&, TWinControl* Control) {
    FocusForAction(Control);
}

void TfrmRadical::FormKeyDown(platform::TObject*, Word& key, platform::TShiftState shift) {
    switch (key) {
    case platform::VK_F1:
        ShowHelp();
        return;
    case platform::VK_F2:
        // F2 from the keyboard must open a real lookup; with 1 or 2 left here CaptureLookup would
        // answer in its place.
        LookupCaptureState = 0;
        F2Action(key, ActiveControl());
        return;
    case platform::VK_F3:
        F3Action(key, ActiveControl());
        return;
    case platform::VK_F4:
        F4Action(key, ActiveControl());
        return;
    case platform::VK_F11:
        F11Action(key, ActiveControl());
        return;
    default:
        break;
    }
    // Ctrl+Alt+V without Shift. The key is a virtual key code, so 'V' stands for the letter key
    // whatever the case typed.
    if (key == 'V' && shift.Contains(platform::ssCtrl) && shift.Contains(platform::ssAlt) &&
        !shift.Contains(platform::ssShift))
        ShowFileProperties(ModuleFileName);
}

void TfrmRadical::FormKeyPress(platform::TObject*, char& key) {
    TWinControl* const control = ActiveControl();
    // Enter moves on to the next control like Tab, except in a grid or an editor inside one, where
    // the key is left for the grid.
    if (key != '\r' || control == nullptr || IsGrid(control) || IsInsideGrid(control))
        return;
    // Clearing the character keeps the focused control from handling the Enter too.
    key = 0;
    SelectNext(control, true, true);
}

// --- The host's lookup window and phrases -----------------------------------------------------

void TfrmRadical::OpenLookupWindow(platform::TField& Field, const String& Table,
                                   const Variant& Params, const String& QueryCode) {
    // The edit is used only while the form is active; otherwise the lookup starts from the field's
    // own text and no edit is filled.
    auto* const edit = Active() ? dynamic_cast<platform::TCustomEdit*>(ActiveControl()) : nullptr;
    String text = edit != nullptr ? edit->Text() : Field.Text();
    // "1,234.50" is looked up as "1234.50".
    if (edit != nullptr && IsFloatField(Field))
        std::erase(text, ',');
    Variant rows;
    brokers_->LookupData(Table, QueryCode, rows, Params, text, Handle(), false);
    platform::TDataSet* const dataSet = Field.DataSet();
    // When the lookup brings back no rows, the edit and the fields stay as they were.
    if (!HasElements(rows) || dataSet == nullptr)
        return;
    // One field may carry several names, such as "A,B", and so receive several values from each
    // chosen row.
    const std::vector<String> fieldNames = platform::SplitAndTrim(Field.FieldName(), ',');
    const int rowCount = ItemCount(rows);
    // Declared outside the row loop, so the edit takes one value at most. A plain edit gets the
    // first value of the first row, and later fields and rows do not overwrite it.
    bool editFilled = false;
    try {
        for (int r = 0; r < rowCount; ++r) {
            const Variant& row = rows[platform::VarArrayLowBound(rows, 1) + r];
            // The names whose field exists take the row's values in turn.
            int position = 0;
            for (const String& name : fieldNames) {
                platform::TField* const target = dataSet->FindField(name);
                if (target == nullptr)
                    continue;
                // The position advances only for fields that exist: with names "A,B,C" and no
                // field B, A takes value 0 and C takes value 1.
                const String value = ItemText(row, position++);
                if (edit != nullptr && !editFilled && EditShowsField(*edit, *target)) {
                    edit->SetText(value);
                    edit->SelectAll();
                    editFilled = true;
                }
                platform::TwwControlType type;
                const auto* const controls = dynamic_cast<platform::TwwControlTypeList*>(dataSet);
                // A field whose control type is "CustomEdit" names its combo in the type's
                // parameters; that combo is given the text as well as the field.
                if (controls != nullptr && controls->FindControlType(target->FieldName(), type) &&
                    platform::SameText(type.Kind, "CustomEdit")) {
                    if (auto* combo = dynamic_cast<platform::TwwDBComboDlg*>(
                            FindComponent(platform::Trim(type.Parameters))))
                        combo->SetText(value);
                }
                SetFieldText(target, value);
            }
            // A single row stays in the current record, unposted. With several, each row is posted
            // and a new record is appended for the next, so three rows end with a fresh record
            // after the third.
            if (rowCount > 1) {
                dataSet->Post();
                dataSet->Append();
            }
        }
    } catch (const std::exception& error) {
        const auto* const failure = dynamic_cast<const platform::Exception*>(&error);
        WriteAlertLog("Class RadicalCF-461", failure != nullptr ? failure->Message : error.what(),
                      "D");
        // Rethrowing without an operand keeps the original exception type for the caller; the log
        // entry is only an addition.
        throw;
    }
}

void TfrmRadical::PickPhrase(platform::TField& Field) {
    const String phrase = brokers_->GetPhrase(Field.Text());
    // An empty phrase leaves the field unchanged, so a field cannot be emptied this way.
    if (!phrase.empty())
        SetFieldText(&Field, phrase);
}

// Lets a lookup action run without opening a window. State 1 records the call in capturedRequest_
// for GetBaseClassParam, state 2 hands back the value stored by SetReturn, and any other state
// answers false. The result is written only in state 2.
bool TfrmRadical::CaptureLookup(const TLookupCall& call, Variant& result) {
    switch (LookupCaptureState) {
    case 1: {
        // The host's code stands in when the broker raises while being asked for its own.
        int productCode = HostProductCode;
        try {
            productCode = brokers_->HostProductID();
        } catch (const std::exception&) {
        }
        const bool withReference = !call.RefFieldID.empty();
        // Without a reference field its three places hold empty variants instead of being left
        // out, so the later elements keep their index: the "BaseLimited" value is element 10
        // either way, and the last is element 13.
        capturedRequest_ = platform::VarArrayOf({
            call.Table,
            call.QueryCode,
            call.Params,
            1,
            call.CurrentText,
            brokers_->DataBase,
            productCode,
            withReference ? Variant(call.RefFieldID) : Variant(),
            withReference ? Variant(call.F2FieldID) : Variant(),
            withReference ? Variant(call.F2Field) : Variant(),
            brokers_->GetServerData("BaseLimited"),
            Variant(),
            Variant(),
            "9",
        });
        return true;
    }
    case 2:
        result = lookupReturnValue_;
        return true;
    default:
        return false;
    }
}

// --- The lookup combo -------------------------------------------------------------------------

void TfrmRadical::GetBaseClassParam(platform::TObject* Sender, TInteraParam& Param) {
    {
        // The inner block ends the capture, so the state is back at 0 before the rest of Param is
        // filled.
        const TCaptureScope capture(LookupCaptureState, 1);
        // Without this, an action that captures nothing would pass on the request of an earlier
        // call.
        capturedRequest_.Clear();
        Word key = platform::VK_F2;
        F2Action(key, dynamic_cast<TWinControl*>(Sender));
    }
    Param.SetFF2OpenParam(capturedRequest_);
    Param.DateLayout = DateLayout;
    Param.DateSeparator = DateSeparator;
    // Either right, full or read-only, is enough to set the group's flag.
    Param.FieldGroupA = RightsSet.Contains(RightElement::GroupAFull) ||
                        RightsSet.Contains(RightElement::GroupAReadOnly);
    Param.FieldGroupB = RightsSet.Contains(RightElement::GroupBFull) ||
                        RightsSet.Contains(RightElement::GroupBReadOnly);
    Param.FastInputEnabled = FastInputEnabled;
    // Both converters hold a plain pointer to this form, so Param's functions must not be called
    // after the form is gone.
    Param.ConvertUIText = [this](String& text) {
        ConvertUITextInPlace(text);
    };
    Param.ConvertDataText = [this](String& text) {
        ConvertDataTextInPlace(text);
    };
    Param.Caption = Caption();
    Param.UICodePage = GetUICodePage();
}

void TfrmRadical::SetReturn(platform::TObject* Sender, const Variant& Value) {
    const TCaptureScope replay(LookupCaptureState, 2);
    // Stored before the action runs, because CaptureLookup reads it during F2Action.
    lookupReturnValue_ = Value;
    Word key = platform::VK_F2;
    F2Action(key, dynamic_cast<TWinControl*>(Sender));
}

void TfrmRadical::ConvertUITextInPlace(String& text) const {
    text = platform::VarToStr(ConvertUIText(text));
}

void TfrmRadical::ConvertDataTextInPlace(String& text) const {
    text = platform::VarToStr(ConvertDataText(text));
}

// --- Help, file properties, other programs ----------------------------------------------------

void TfrmRadical::ShowHelp() {
    // The topic is read from the fourth and the last two characters of the program identifier;
    // an identifier without them has no help.
    const String programID = GetProgramID();
    // The length test also covers the index 3 and the two-character tail taken below.
    if (programID.size() < 4 || !platform::IsOleObject(WorkManager()))
        return;
    const char kind = platform::AsciiUpper(programID[3]);
    String prefix;
    switch (kind) {
    case 'I':
    case 'Q':
        prefix = "1";
        break;
    case 'A':
        prefix = "6";
        break;
    case 'M':
        prefix = "8";
        break;
    default:
        return;
    }
    // "ABCQ05" gives "1" + "4" + "05", that is "1405"; "ABCI05" gives "1105".
    const String topic =
        prefix + (kind == 'I' ? "1" : "4") + programID.substr(programID.size() - 2);
    String context;
    GetHelpContext(topic, context);
    platform::OleObject(WorkManager())
        .Call("CallHelp", {platform::VarArrayOf({programID.substr(0, 3), context})});
}

void TfrmRadical::GetHelpContext(const String& Topic, String& Context) {
    // The fallback for every early return below: topic "1405" becomes "14050000".
    Context = Topic + "0000";
    TWinControl* const control = Active() ? ActiveControl() : nullptr;
    if (control == nullptr)
        return;
    if (platform::IsPublishedProp(control, "HelpContext")) {
        // A control's own non-zero help context replaces the whole number, topic included; zero
        // means it has none.
        if (const platform::Int64 own = platform::GetOrdProp(*control, "HelpContext"); own != 0) {
            Context = std::to_string(own);
            return;
        }
    }
    // Grid fields are marked with "2": topic "1405" and field "AB012" give "14052012". A grid
    // whose field has no number keeps the fallback.
    if (const platform::TwwDBGrid* grid = GridOf(control)) {
        const platform::TField* const field = grid->SelectedField();
        if (const String number = field ? FieldNumber(field->FieldName()) : String();
            !number.empty())
            Context = Topic + "2" + number;
        return;
    }
    if (!platform::IsPublishedProp(control, "DataField") ||
        !platform::IsPublishedProp(control, "DataSource"))
        return;
    const auto* const source =
        dynamic_cast<const platform::TDataSource*>(platform::GetObjectProp(*control, "DataSource"));
    // Only controls bound to the head data set get a field number of their own, marked with "1",
    // as in "14051012".
    if (source == nullptr || source->DataSet() == nullptr || source->DataSet()->Name() != "cdsMain")
        return;
    if (const String number = FieldNumber(platform::GetStrProp(*control, "DataField"));
        !number.empty())
        Context = Topic + "1" + number;
}

void TfrmRadical::ShowFileProperties(const String& FileName) {
    platform::ShellShowProperties(FileName);
}

// Only the broker's integer answer is returned; whatever the call leaves in result is dropped.
int TfrmRadical::RunProgram(const String& ProgramID, const String& Condition) {
    Variant result;
    return brokers_->StartProgram(ProgramID, Variant(Condition),
                                  platform::VarArrayOf({0, 0, Variant()}), result, true);
}

} // namespace kovi
