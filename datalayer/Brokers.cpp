/*
 * Carries a form's requests to late-bound host objects and turns their answers into plain values.
 * AttachServices must run first, with WorkManager, ComList and the identity fields already set: it
 * obtains the service objects that the later calls test for, then reads the program entry through
 * one of them. Operations that get data back through an argument build a vector, make the call and
 * read the changed slot afterwards. Some operations turn a host failure into an empty or false
 * answer, while others let the exception reach the caller.
 */
#include "datalayer/Brokers.h"

#include "datalayer/HostArrays.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Clipboard.h"

#include <algorithm>

namespace kovi {

using namespace platform;

namespace {

// The number returned in place of a document number the host could not give.
constexpr const char* UnknownNumber = "unKnow";

// Error texts of StartProgram by result, from -1 down; "%s" is the program's name.
constexpr const char* StartProgramErrors[] = {
    "[%s]作业程序文档不存在!",
    "[%s]作业程序文档装入失败!",
    "[%s]作业程序启动时无法录入公用元件!",
    "[%s]作业程序启动时取作业权限错误!",
    "[%s]作业程序无运行作业权限!",
    "[%s]作业程序起始化错误!",
    "[%s]作业程序发生不可预知的错误!",
};

String StartProgramErrorText(int value) {
    // Maps -1 to index 0 and -7 to index 6. Zero, positive values and values below -7 have no
    // entry and give an empty text.
    const int index = -value - 1;
    if (index < 0 || index >= static_cast<int>(std::size(StartProgramErrors)))
        return {};
    return StartProgramErrors[index];
}

Byte BodyRequiredModeOf(const String& letter) {
    if (letter == "W")
        return 1;
    if (letter == "E")
        return 2;
    if (letter == "Z")
        return 3;
    return 0;
}

// An answer that holds nothing: no value, or an array without elements.
bool IsEmptyAnswer(const Variant& answer) {
    // HasElements is asked only once the answer is known to be an array; a scalar value therefore
    // counts as an answer.
    return answer.IsEmpty() || answer.IsNull() || (IsElementArray(answer) && !HasElements(answer));
}

// What an answer of the wrong shape was, for the log: its type and, for an array, its rows.
String DescribeAnswer(const Variant& answer) {
    if (!IsElementArray(answer))
        return VarTypeAsText(answer.Type());
    const int dimensions = VarArrayDimCount(answer);
    // Both bounds are inclusive, hence the + 1: bounds 0 and 1 make two rows. Only the first
    // dimension is counted.
    return Format("an array of %d dimension(s) with %d row(s)",
                  {dimensions, VarArrayHighBound(answer, 1) - VarArrayLowBound(answer, 1) + 1});
}

// The alert log of the brokers' dealings with the host.
constexpr const char* SysInfoLogName = "Class Brokers";

} // namespace

TBrokers::TBrokers(TComponent* owner)
    : TComponent(owner), sysParams_(std::make_unique<TStringList>()),
      serverData_(std::make_unique<TStringList>()) {
    // The cast gives null for a missing owner as well as for one without the interface. The
    // pointer then refers to the member defaultOwner_, so OwnerForm can always be dereferenced.
    auto* form = dynamic_cast<IBrokersOwner*>(owner);
    ownerForm_ = form != nullptr ? form : &defaultOwner_;
}

TBrokers::~TBrokers() = default;

// --- Identity and lists -------------------------------------------------------------------

void TBrokers::SetSysParam(const String& name, const String& value) {
    if (!name.empty())
        sysParams_->SetValues(name, value);
}

String TBrokers::GetSysParam(const String& name) const {
    return name.empty() ? String() : sysParams_->Values(name);
}

void TBrokers::SetServerData(const String& name, const String& value) {
    if (!name.empty())
        serverData_->SetValues(name, value);
}

String TBrokers::GetServerData(const String& name) const {
    return name.empty() ? String() : serverData_->Values(name);
}

String TBrokers::GetTransServer() const {
    // The separator is present even when both parts are empty, so the result is ";" before an
    // entry has been loaded; a test for an empty text would not detect that.
    return transServer_[0] + ";" + transServer_[1];
}

int TBrokers::MaxRecord() const {
    constexpr int Cap = 40;
    // A missing or unreadable setting gives 0, "25" gives 25 and "500" gives 40.
    return std::min(StrToIntDef(GetServerData("MAX_RECORD"), 0), Cap);
}

// --- Connection to the host ---------------------------------------------------------------

bool TBrokers::AttachServices() {
    if (!IsOleObject(WorkManager))
        return false;
    // Each row holds a reference to the member, so the assignment in the loop below fills
    // validator_, f2Window_ or counter_ directly.
    const struct {
        Byte flag;
        const char* method;
        Variant& service;
    } services[] = {
        {bsValidator, "Com_Validator", validator_},
        {bsF2Window, "Com_F2Window", f2Window_},
        {bsCounter, "Com_Counter", counter_},
    };
    try {
        const OleObject manager(WorkManager);
        // A service obtained before a failure is kept; the next attach asks for the others.
        for (const auto& s : services) {
            // A service is fetched only when its flag is set and it is not held yet, so a repeated
            // attach keeps the objects already in use.
            if ((ComList & s.flag) != 0 && !IsOleObject(s.service))
                s.service = manager.Call(s.method);
        }
        // This goes through validator_, so it has to follow the loop. A program entry that is not
        // found does not make the attach fail.
        LoadProgramInfo();
        return true;
    } catch (const std::exception&) {
        for (int i = 0; i < 3; ++i)
            MessageBeep();
        return false;
    }
}

int TBrokers::HostProductID() const {
    return OleObject(WorkManager).Call("ProductID").AsInteger();
}

bool TBrokers::LoadSysParams() {
    Variant info;
    if (IsOleObject(counter_))
        info = OleObject(counter_).Call("GetSysInfo", {CompanyID});
    // Without a counter service the answer stays empty and the method ends here, with nothing
    // written to the log.
    if (IsEmptyAnswer(info))
        return false;
    // Anything but two rows of names and values is the host's fault: the parameters read before
    // stay, and the start goes on with them.
    if (!HasElements(info) || VarArrayDimCount(info) != 2 ||
        VarArrayHighBound(info, 1) - VarArrayLowBound(info, 1) != 1) {
        WriteAlertLog(SysInfoLogName,
                      "GetSysInfo(" + CompanyID +
                          ") answered no two rows of names and values: " + DescribeAnswer(info),
                      "D");
        return false;
    }
    // The lower bounds are read from the array, not assumed to be 0. With rows 0 and 1, the name
    // in {0, 3} belongs to the value in {1, 3}. Columns with an empty name are dropped by
    // SetSysParam.
    const int nameRow = VarArrayLowBound(info, 1);
    for (int column = VarArrayLowBound(info, 2); column <= VarArrayHighBound(info, 2); ++column)
        SetSysParam(VarToStr(info.At({nameRow, column})), VarToStr(info.At({nameRow + 1, column})));
    return true;
}

void TBrokers::LoadProgramInfo() {
    // Only the caption is reset up front. When no entry is found, the other fields keep the values
    // of an earlier load.
    programCaption_.clear();
    Variant entry;
    if (!CheckRecord("ADMMB", "06", entry, VarArrayOf({ProgramID, DataBase})) ||
        !HasElements(entry))
        return;
    programCaption_ = ItemText(entry, 0);
    printFormatID_ = ItemText(entry, 1);
    transServer_[0] = ItemText(entry, 2);
    transServer_[1] = ItemText(entry, 3);
    QuarvelDataBase = ItemText(entry, 4);
    QuarvelSite = ItemText(entry, 5);
    QuarvelIP = ItemText(entry, 6);
    signOffEnabled_ = ItemText(entry, 7) == "Y";
    bodyRequiredMode_ = BodyRequiredModeOf(ItemText(entry, 8));
    // Item 9 is a second caption for code page "437". The count is tested first because an entry
    // may end before it; the caption from item 0 then stays.
    if (ItemCount(entry) > 9 && OwnerForm().GetUICodePage() == "437")
        programCaption_ = ItemText(entry, 9);
}

// --- Validation service -------------------------------------------------------------------

void TBrokers::PrepareValidator() {
    // This line stands outside the try blocks, so callers check validator_ beforehand and call
    // from within their own try.
    const OleObject validator(validator_);
    try {
        validator.Set("ProductID", OwnerForm().GetHostProductCode());
    } catch (const std::exception&) {
    }
    // A separate try, so that a service refusing ProductID still receives BaseLimited.
    try {
        validator.Set("BaseLimited", GetServerData("BaseLimited"));
    } catch (const std::exception&) {
    }
}

bool TBrokers::CallValidation(const String& method, const String& table, const String& code,
                              Variant& result, const Variant& params) {
    if (!IsOleObject(validator_))
        return false;
    try {
        PrepareValidator();
        // The last slot receives the service's answer. It is moved to Result even when the call
        // reports false; after an exception Result keeps what it held before.
        std::vector<Variant> args{table, code, DataBase, params, Variant()};
        const bool found = OleObject(validator_).Call(method, args).AsBoolean();
        result = std::move(args[4]);
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

bool TBrokers::CheckRecord(const String& table, const String& code, Variant& result,
                           const Variant& params) {
    return CallValidation("CheckValue", table, code, result, params);
}

bool TBrokers::QueryRecord(const String& table, const String& code, Variant& result,
                           const Variant& params) {
    return CallValidation("QueryData", table, code, result, params);
}

bool TBrokers::QueryNextNo(const TDataSet& dataSet, const String& table, String& number,
                           const String& dateText, const String& keyFields) {
    // Set before the first exit, so that each return of false below leaves the placeholder in
    // Number.
    number = UnknownNumber;
    if (!IsOleObject(validator_))
        return false;
    try {
        // Every key field but the last, which is the number asked for, then one empty slot.
        std::vector<Variant> values;
        // Token positions start at 1. For three key fields the loop runs for 1 and 2, and the
        // empty slot added after it takes the place of the third.
        const int fieldCount = CountFields(keyFields, ",");
        for (int i = 1; i < fieldCount; ++i)
            values.emplace_back(dataSet.FieldByName(GetToken(keyFields, ",", i))->AsString());
        values.emplace_back(String());
        PrepareValidator();
        std::vector<Variant> args{table,    keyFields, VarArrayOf(std::move(values)),
                                  dateText, ProgramID, DataBase,
                                  Variant()};
        if (!OleObject(validator_).Call("QueryMaxSeq", args).AsBoolean())
            return false;
        number = VarToStr(args[6]);
        return true;
    } catch (const std::exception&) {
        number = UnknownNumber;
        return false;
    }
}

// --- Lookup-window service ----------------------------------------------------------------

Variant TBrokers::LookupRequest(const TLookupCall& call) {
    // HostProductID raises when the manager is missing or fails. The lookup then goes on with 3,
    // the same code IBrokersOwner gives by default.
    int productCode = 3;
    try {
        productCode = HostProductID();
    } catch (const std::exception&) {
    }
    const IBrokersOwner& form = OwnerForm();
    // A window named by the caller wins over the form's. The call uses ownerForm_ because form is
    // a const reference and OwnerWindowHandle is not a const method.
    const HWND handle = call.Handle != 0 ? call.Handle : ownerForm_->OwnerWindowHandle();
    // The service receives these items by position, so an item added or removed in the middle
    // would shift the meaning of those after it.
    return VarArrayOf({
        call.Table,                                 // 0
        call.QueryCode,                             // 1
        call.Params,                                // 2
        false,                                      // 3
        call.CurrentText,                           // 4
        CompanyID,                                  // 5
        DataBase,                                   // 6
        static_cast<Int64>(handle),                 // 7
        1,                                          // 8
        call.ByCodeEntry,                           // 9
        productCode,                                // 10
        call.RefFieldID,                            // 11
        call.F2FieldID,                             // 12
        call.F2Field,                               // 13
        GetServerData("BaseLimited"),               // 14
        form.HoldsRight(33) || form.HoldsRight(35), // 15
        form.HoldsRight(32) || form.HoldsRight(34), // 16
        WorkManager,                                // 17
        UserID,                                     // 18
    });
}

void TBrokers::LookupData(const String& table, const String& queryCode, Variant& result,
                          const Variant& params, const String& currentText, HWND handle,
                          bool byCodeEntry, const String& refFieldID, const String& f2FieldID,
                          const String& f2Field) {
    const TLookupCall call{table,       queryCode,  params,    currentText, handle,
                           byCodeEntry, refFieldID, f2FieldID, f2Field};
    result.Clear();
    // The form is asked before the service is checked, so it can answer a lookup even when no
    // lookup service is held. Result is already cleared, so a call nobody answers returns empty.
    if (OwnerForm().CaptureLookup(call, result))
        return;
    if (!IsOleObject(f2Window_))
        return;
    result = OleObject(f2Window_).Call("F2GetData", {LookupRequest(call)});
}

String TBrokers::InputDay(bool rocYear, const String& text) {
    if (!IsOleObject(f2Window_))
        return {};
    // Nothing is caught here: a failing host call raises to the caller, unlike in Calculator.
    return VarToStr(
        OleObject(f2Window_).Call("ShowInputDay", {VarArrayOf({rocYear, text, DataBase})}));
}

String TBrokers::GetPhrase(const String& text) {
    if (!IsOleObject(f2Window_))
        return {};
    // The last slot carries the text in and the phrase out. A negative return value gives an empty
    // text instead of that slot.
    std::vector<Variant> args{UserID, CompanyID,
                              static_cast<Int64>(OwnerForm().OwnerWindowHandle()), text};
    if (OleObject(f2Window_).Call("GetPhrase2", args).AsInteger() < 0)
        return {};
    return VarToStr(args[3]);
}

void TBrokers::ShowCharWindow(int kind, bool flag, Variant& result, HWND handle,
                              const String& company, const String& user) {
    result.Clear();
    if (!IsOleObject(f2Window_))
        return;
    const HWND window = handle != 0 ? handle : OwnerForm().OwnerWindowHandle();
    // The user comes before the company, the reverse of this method's parameters. The flag travels
    // as -1 or 0, and the window handle as decimal text, not as a number.
    std::vector<Variant> args{user.empty() ? UserID : user, company.empty() ? CompanyID : company,
                              kind, flag ? -1 : 0, std::to_string(window)};
    result = OleObject(f2Window_).Call("ShowCharaters", args);
}

String TBrokers::Calculator(const String& text) {
    if (!IsOleObject(f2Window_))
        return {};
    try {
        std::vector<Variant> args{text, static_cast<Int64>(OwnerForm().OwnerWindowHandle())};
        return VarToStr(OleObject(f2Window_).Call("GetCalcValue", args));
    } catch (const std::exception&) {
        // Reached when the service is held but the call raises; a service that is not held returns
        // empty above without a message.
        ShowMsg("E", "000032", {DisplayText("请更新" + LookupClientLibrary)});
        return {};
    }
}

// --- Counter service ----------------------------------------------------------------------

void TBrokers::CallCounter(const String& name, const Variant& params, Variant& result) {
    // Result is cleared before Params is read, so the two must not be the same variant.
    result.Clear();
    if (!IsOleObject(counter_))
        return;
    std::vector<Variant> args{name, params, VarArrayOf({CompanyID, DataBase})};
    result = OleObject(counter_).Call("GETCOUNTER", args);
}

String TBrokers::LookupProgramName(const String& programID) {
    // The identifier comes from the module's file name: quoted, so that it stays one literal.
    const String sql =
        "SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001=" + QuotedStr(programID);
    Variant rows;
    CallCounter("SimpleSQL", VarArrayOf({sql, "MB002,MB011,MB012,MB013", DataBase, "N"}), rows);
    // The expected answer is a one-dimensional array of rows, each itself an array of columns. Any
    // other shape falls back to the identifier.
    if (!HasElements(rows) || VarArrayDimCount(rows) != 1)
        return programID;
    const Variant& first = rows[VarArrayLowBound(rows, 1)];
    // Column 1 is MB011, used for code page "437"; column 0 is MB002. The count check below covers
    // a row too short for the chosen column.
    const int column = OwnerForm().GetUICodePage() == "437" ? 1 : 0;
    if (!HasElements(first) || ItemCount(first) <= column)
        return programID;
    return ItemText(first, column);
}

// --- Manager object -----------------------------------------------------------------------

String TBrokers::MessageText(const String& kind, const String& code) {
    if (!IsOleObject(WorkManager))
        return {};
    return VarToStr(OleObject(WorkManager).Call("GetMessage", {kind, code}));
}

int TBrokers::StartProgram(const String& programID, const Variant& condition,
                           const Variant& options, Variant& result, bool showErrors) {
    // Returns ahead of the message step, so nothing is shown here whatever ShowErrors says, and
    // Result is left as it was.
    if (!IsOleObject(WorkManager))
        return -1;
    const Variant who = VarArrayOf(
        {UserID, CompanyID, programID, static_cast<Int64>(OwnerForm().OwnerWindowHandle())});
    // Empty or null options are replaced by a default set; other options go to the host unchanged.
    const Variant workOptions =
        options.IsEmpty() || options.IsNull() ? VarArrayOf({0, 4, Variant()}) : options;
    std::vector<Variant> args{who, condition, workOptions, 2, Variant()};
    const int value = OleObject(WorkManager).Call("ExecWork", args).AsInteger();
    // Taken over before the value is examined, so the caller gets the host's output for negative
    // results too.
    result = std::move(args[4]);
    if (value < 0 && showErrors) {
        const String name = DisplayText(LookupProgramName(programID));
        // A value of -3 picks the third text. The template is converted before the name is filled
        // in, because the name has already been converted on its own.
        ShowMsg("E", "000032", {Format(DisplayText(StartProgramErrorText(value)), {name})});
    }
    return value;
}

bool TBrokers::ExecPrint(const Variant& who, const Variant& value) {
    if (!IsOleObject(WorkManager))
        return false;
    std::vector<Variant> args{who, Variant(), VarArrayOf({6, 0, value}), 0, Variant()};
    // The host's return value is dropped: true says only that the call returned. An exception
    // passes on to the caller.
    OleObject(WorkManager).Call("ExecWork", args);
    return true;
}

String TBrokers::DisplayText(const String& text) const {
    const IBrokersOwner& form = OwnerForm();
    return VarToStr(form.ConvertVariant(form.GetUIConvertMode(), text));
}

} // namespace kovi
