/*
 * Carries a document form from creation to close. A controller names the module and calls
 * Initialize, or FormCreate finds no host and makes the same call with an identity from the
 * environment. Initialize gives the brokers that identity, loads system parameters, logs in
 * through the data module and turns the server's rights text into RightsSet before it applies
 * texts and fonts. StandAloneFailed carries a failed start from creation to the first paint, where
 * the form closes itself. HostWindow receives repaint requests when the form moves or resizes.
 */
#include "forms/RadicalCF.h"

#include "datalayer/RadicalCD.h"
#include "foundation/CodeConverter.h"
#include "foundation/LibStrs.h"
#include "foundation/TarvixIni.h"
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/Application.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace kovi {

using platform::String;
using platform::TSet64;
using platform::Variant;

namespace {

// Both ends are included, so Range(15, 29) holds fifteen elements; a last below first gives the
// empty set.
TSet64 Range(int first, int last) {
    TSet64 set;
    for (int element = first; element <= last; ++element)
        set.Include(element);
    return set;
}

// The character at a position counted from 1; a missing position is no character.
char CharAt(const String& item, std::size_t position) {
    // Position 0 is refused before the subtraction, which would wrap round in an unsigned type.
    // The '\0' returned matches no mark in the rights table, so a text that is too short grants
    // nothing for its absent positions.
    return position >= 1 && position <= item.size() ? item[position - 1] : '\0';
}

// Accepts both cases, unlike the position marks of items 3 to 5, which are compared with capitals.
bool IsYes(const String& flag) {
    return flag == "Y" || flag == "y";
}

// An unset variable and one set to nothing both give an empty text, so callers test just for
// empty.
String EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? String(value) : String();
}

} // namespace

// Elements 15 to 29, one refusal for each of the pages 0 to 14. Callers replace the whole set
// after a login, so no refusal lingers beside a granted page.
TSet64 NoRights() {
    return Range(RightElement::FirstRefusedPage, RightElement::LastRefusedPage);
}

TSet64 RightsOfPowerData(const String& powerData) {
    using namespace RightElement;
    // An empty text refuses the pages, whereas a text with any content grants all fifteen pages
    // and Query below, whatever its items say.
    if (powerData.empty())
        return NoRights();
    std::vector<String> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = powerData.find(',', start);
        // On the last item comma is npos, and the oversized length is cut at the end of the text.
        // A trailing comma therefore adds one empty item, and empty items between commas keep
        // their place in the numbering.
        items.push_back(powerData.substr(start, comma - start));
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    // Items are counted from 0 and item 0 is not read. An absent item reads as empty, so a
    // shortened text grants fewer rights instead of failing.
    const auto item = [&items](std::size_t index) {
        return index < items.size() ? items[index] : String();
    };
    TSet64 rights = Range(FirstPage, LastPage);
    if (IsYes(item(1)))
        rights.Include(Flag1);
    if (IsYes(item(2)))
        rights.Include(RecordLevel);
    rights.Include(Query);

    // Item 3: the functions by character position; "R" makes a field group read-only.
    struct TPositionRight {
        std::size_t Position;
        char Mark;
        int Element;
    };
    // Position 7 and position 8 appear twice with different marks; since one character cannot be
    // both Y and R, a group gets full access, read-only access or neither. With item 3 as "-YNY",
    // position 2 grants Edit, position 3 leaves Delete out and position 4 grants Confirm.
    static constexpr TPositionRight functions[] = {
        {2, 'Y', Edit},           {3, 'Y', Delete},
        {4, 'Y', Confirm},        {5, 'Y', Unconfirm},
        {6, 'Y', Print},          {7, 'Y', GroupAFull},
        {7, 'R', GroupAReadOnly}, {8, 'Y', GroupBFull},
        {8, 'R', GroupBReadOnly}, {9, 'Y', Add},
        {10, 'Y', SignOff},       {11, 'Y', Function11},
        {12, 'Y', Invalidate},
    };
    const String functionItem = item(3);
    for (const TPositionRight& right : functions) {
        if (CharAt(functionItem, right.Position) == right.Mark)
            rights.Include(right.Element);
    }
    // Items 4 and 5: seven rights each on records of the user's own group and of other groups.
    const String ownGroup = item(4);
    const String otherGroups = item(5);
    for (std::size_t position = 1; position <= 7; ++position) {
        // The offset turns a position into an element: position 3 gives 46 + 2 = 48 for the own
        // group and 53 + 2 = 55 for other groups. Position 7 ends at 52 and 59, so the two ranges
        // do not overlap and stay within the 64 elements of the set.
        const int offset = static_cast<int>(position) - 1;
        if (CharAt(ownGroup, position) == 'Y')
            rights.Include(FirstOwnGroup + offset);
        if (CharAt(otherGroups, position) == 'Y')
            rights.Include(FirstOtherGroup + offset);
    }
    return rights;
}

std::optional<TStandAloneSettings> TStandAloneSettings::FromEnvironment() {
    TStandAloneSettings settings;
    settings.UserID = EnvironmentText("KOVI_STANDALONE_USER");
    if (settings.UserID.empty())
        return std::nullopt;
    // An empty company or database leaves the default from the declaration in place; the user
    // alone decides whether there is a start.
    if (const String company = EnvironmentText("KOVI_STANDALONE_COMPANY"); !company.empty())
        settings.CompanyID = company;
    if (const String database = EnvironmentText("KOVI_STANDALONE_DATABASE"); !database.empty())
        settings.DataBase = database;
    return settings;
}

// --- Creation ------------------------------------------------------------------------------

TfrmRadical::TfrmRadical(platform::TComponent* owner)
    : TRadicalFormBase(owner), brokers_(NewComponent<TBrokers>(this)) {
    OnCreate = platform::TNotifyEvent(this, &TfrmRadical::FormCreate);
    OnShow = platform::TNotifyEvent(this, &TfrmRadical::FormShow);
    OnPaint = platform::TNotifyEvent(this, &TfrmRadical::FormPaint);
    OnClose = platform::TCloseEvent(this, &TfrmRadical::FormClose);
    OnResize = platform::TNotifyEvent(this, &TfrmRadical::FormResize);
    InstallLookupHandlers();
    // The host's window follows the form's moves at once.
    auto movedBefore = SetMessageHandler(platform::WM_MOVE, nullptr);
    // The handler taken out by the call before is captured and run first, and without one the
    // message goes to the default handling. Dropping either branch would lose the form's normal
    // reaction to being moved.
    SetMessageHandler(platform::WM_MOVE, [this, movedBefore](platform::TMessage& message) {
        if (movedBefore)
            movedBefore(message);
        else
            DefaultHandler(message);
        RedrawHostWindow();
    });
}

TfrmRadical::~TfrmRadical() = default;

// DataModuleClass is virtual, so it is asked here and not in the constructor, where a derived
// form's override would not yet be reached. A null class leaves the form without a data module.
void TfrmRadical::AfterConstruction() {
    // The data module is made before the form's creation handlers run, so that they find it.
    if (const platform::TClass* dataModuleClass = DataModuleClass(); dataModuleClass != nullptr)
        dataModule_ = &dataModuleClass->Create(this)->As<platform::TDataModule>();
    TRadicalFormBase::AfterConstruction();
}

const platform::TClass* TfrmRadical::DataModuleClass() const {
    return platform::TDataModule::StaticClass();
}

// Null for a plain data module and also when there is none, so callers test the result before
// using it.
TdmRadical* TfrmRadical::DocumentDataModule() const {
    return dynamic_cast<TdmRadical*>(dataModule_);
}

void TfrmRadical::FormCreate(platform::TObject* sender) {
    TRadicalFormBase::FormCreate(sender);
    // The document form is translated when it is initialized.
    SetTranslateOnShow(false);
    // These resets come before the stand-alone start, because that start runs Initialize, which
    // fills RightsSet; resetting afterwards would wipe the rights just loaded.
    RightsSet = NoRights();
    FunctionMask = FunctionBit::All;
    HostCondition.clear();
    StartMode = 0;
    if (!IsHosted()) {
        if (const std::optional<TStandAloneSettings> settings =
                TStandAloneSettings::FromEnvironment())
            RunStandAloneStart(*settings);
    }
    // Hints come quickly and stay up while the user reads them.
    platform::Application->SetHintPause(100);
    platform::Application->SetHintHidePause(500000);
    LookupCaptureState = 0;
}

void TfrmRadical::RunStandAloneStart(const TStandAloneSettings& settings) {
    try {
        // The manager has to be in the brokers before Initialize, which attaches the services. The
        // array passed on has the host's layout with 0 as host window, so no repaint requests are
        // sent in this mode.
        SetWorkManager(platform::CreateOleObject(StandAloneManagerClass));
        platform::OleObject(WorkManager()).Call("Connect");
        StandAloneFailed = !Initialize(platform::VarArrayOf(
            {settings.UserID, settings.CompanyID, settings.DataBase, 0, String()}));
    } catch (const std::exception& e) {
        // A platform exception carries its text in Message; other exceptions give theirs through
        // what(). None leaves this method, so creation completes and FormPaint closes the form.
        const auto* const exception = dynamic_cast<const platform::Exception*>(&e);
        platform::Application->MessageBox(exception != nullptr ? exception->Message : e.what(),
                                          "Error!!", platform::MB_OK | platform::MB_ICONERROR);
        StandAloneFailed = true;
    }
}

// --- Identity ------------------------------------------------------------------------------

String TfrmRadical::ProgramIDOf(const String& moduleFileName) {
    const String name = std::filesystem::path(moduleFileName).filename().string();
    const std::size_t dot = name.find('.');
    if (dot == String::npos)
        return {};
    // The search runs backwards from the first dot, so digits behind it do not count:
    // "ab12x.3.dll" gives "AB12".
    const std::size_t lastDigit = name.find_last_of("0123456789", dot);
    if (lastDigit == String::npos)
        return {};
    return platform::UpperCase(name.substr(0, lastDigit + 1));
}

String TfrmRadical::GetProgramID() const {
    return ProgramIDOf(ModuleFileName);
}

String TfrmRadical::OwnModuleFileName() {
    // The address of a function compiled into this module identifies the file it was loaded from.
    // A static method serves because its address is an ordinary function pointer.
    return platform::ModuleFileName(reinterpret_cast<const void*>(&TfrmRadical::ProgramIDOf));
}

bool TfrmRadical::IsHosted() {
    // Decided by where this code lives, not by the name of whoever loaded it: code inside the
    // running program is a stand-alone start until a controller names the module.
    if (ModuleFileName.empty()) {
        ModuleFileName = OwnModuleFileName();
        std::error_code error;
        // Worked out once and kept while a module name is set; SetModuleFileName overrides it. An
        // unknown file counts as the program. If the comparison fails, the error code keeps it
        // from throwing and the result is false, leaving the decision to the extension.
        moduleIsProgram_ =
            ModuleFileName.empty() ||
            std::filesystem::equivalent(ModuleFileName, platform::ExecutableFileName(), error);
    }
    const String extension = std::filesystem::path(ModuleFileName).extension().string();
    return !moduleIsProgram_ && platform::UpperCase(extension) != ".EXE";
}

TConnectionInfo TfrmRadical::ConnectionInfo() const {
    TConnectionInfo info{brokers_->UserID, brokers_->CompanyID, brokers_->ProgramID, programName_};
    // The name falls back in steps: the one set by the form, then the program's caption, then the
    // program ID.
    if (info.ProgramName.empty())
        info.ProgramName = brokers_->GetProgramCaption();
    if (info.ProgramName.empty())
        info.ProgramName = info.ProgramID;
    return info;
}

String TfrmRadical::GetProgramName(const String& ProgramID) {
    return brokers_->LookupProgramName(ProgramID);
}

// --- Start-up ------------------------------------------------------------------------------

bool TfrmRadical::Initialize(const Variant& Params) {
    Hide();
    const bool hosted = IsHosted();
    if (!hosted) {
        // Four empty elements, 0 to 3, stand where a host would have passed its start data.
        HostStartData = platform::VarArrayCreate({0, 3}, platform::varVariant);
    } else {
        // A hosted start that succeeds is the host's: an earlier stand-alone failure no longer
        // closes the form.
        StandAloneFailed = false;
        // A high bound of 4 means five elements, counted from 0, with the start data last.
        if (platform::VarArrayHighBound(Params, 1) >= 4) {
            HostStartData = Params[4];
        } else {
            brokers_->ShowMsg("E", "000038");
            // Posted, not sent: the close waits in the message queue while the remaining steps
            // here run.
            platform::PostMessage(Handle(), platform::WM_CLOSE);
        }
    }
    try {
        // Failing to learn the product does not stop the start; the code then becomes 3.
        HostProductCode = brokers_->HostProductID();
    } catch (const std::exception&) {
        HostProductCode = 3;
    }
    ReadClientConfig();
    // The order from here on matters: the identity is set before the services attach, and the
    // system parameters are loaded before LoadUserRights and the caption read them.
    brokers_->UserID = platform::VarToStr(Params[0]);
    brokers_->CompanyID = platform::VarToStr(Params[1]);
    brokers_->DataBase = platform::VarToStr(Params[2]);
    brokers_->ProgramID = platform::UpperCase(DoGetProgramID());
    brokers_->AttachServices();
    brokers_->LoadSysParams();
    LoadUserRights();
    ApplyFormTexts();
    ApplyDataModuleTexts();
    SetCaption(brokers_->GetProgramCaption() + "[" + brokers_->GetSysParam("QMC002") + "]");
    Converter().ConvertForm(this, true, false);
    AfterStartSetup();
    // Set late, so on a first start the moves and resizes during setup send nothing to the host.
    HostWindow = static_cast<platform::HWND>(Params[3].AsInt64());
    // A blank format ID leaves PrintFormatID as it was.
    if (const String printFormat = platform::Trim(brokers_->GetPrintFormatID());
        !printFormat.empty())
        PrintFormatID = printFormat;
    dataBaseCopy_ = brokers_->DataBase;
    return true;
}

void TfrmRadical::ReadClientConfig() {
    const TTarvixIniC configuration;
    clientConfigFile_ = configuration.IniFileName;
    // The closing slash lets a file name be appended directly; without a configuration file the
    // folder stays empty instead of becoming "/".
    clientConfigFolder_ =
        clientConfigFile_.empty()
            ? String()
            : std::filesystem::path(clientConfigFile_).parent_path().string() + "/";
    signOffImageFlag_ = configuration.CreateGifBeforeSendXQ;
}

void TfrmRadical::LoadUserRights() {
    // A missing or non-numeric layout becomes 1.
    DateLayout = platform::StrToIntDef(brokers_->GetSysParam("SYS001"), 1);
    DateSeparator = brokers_->GetSysParam("SYS002");
    // Nothing is granted until the server accepts the login.
    RightsSet = NoRights();
    // Cleared before the early returns below, so a repeated call whose login is refused keeps
    // nothing from the previous user.
    GroupList.clear();
    ExPower.clear();
    brokers_->UserGroup.clear();
    SQLDialect = 0;
    TdmRadical* const dataModule = DocumentDataModule();
    if (dataModule == nullptr)
        return;
    // The data module gets the brokers before Login. A form with a plain data module has already
    // returned, without a login and with its pages refused.
    dataModule->SetBrokers(brokers_);
    if (!dataModule->Login())
        return;
    brokers_->UserGroup = brokers_->GetServerData("USER_GROUP");
    LoadPowerData(brokers_->GetServerData("POWER_DATA"), brokers_->GetServerData("GROUP_LIST"),
                  brokers_->GetServerData("EX_POWER"));
    dataModule->DateLayout = DateLayout;
    dataModule->DateSeparator = DateSeparator;
    // Asked of the server after a successful login; in the other cases SQLDialect stays 0.
    SQLDialect = platform::OleObject(dataModule->AppServer).Call("WhatIs", {"SQLTYPE"}).AsInteger();
}

void TfrmRadical::LoadPowerData(const String& PowerData, const String& GroupList,
                                const String& ExPower) {
    // The parameters hide the fields of the same name, hence the explicit this.
    this->GroupList = GroupList;
    this->ExPower = ExPower;
    RightsSet = RightsOfPowerData(PowerData);
    // RightsOfPowerData has already refused the pages for an empty text; the message tells the
    // user why nothing is available.
    if (PowerData.empty())
        brokers_->ShowMsg("E", "000004");
}

// --- Texts ---------------------------------------------------------------------------------

void TfrmRadical::ApplyFormTexts() {
    ConvertFormTexts();
    Translate(true);
    const TConvertMode mode = GetUIConvertMode();
    platform::TScreen& screen = platform::TheScreen();
    // These fonts belong to the screen, not to this form, so the change reaches other forms of the
    // application too.
    for (platform::TFont* font : {screen.IconFont(), screen.HintFont(), screen.MenuFont()})
        TCodeConverter::SetChineseFont(mode, font);
    // The hint window takes the new font only when it is made again.
    platform::TApplication& application = platform::TheApplication();
    application.SetShowHint(false);
    application.SetShowHint(true);
}

void TfrmRadical::ApplyDataModuleTexts() {
    if (dataModule_ != nullptr)
        TranslateComponent(dataModule_, true);
}

platform::TModalResult TfrmRadical::ShowFormMessage(const String& text,
                                                    platform::TMsgDlgType dialogType,
                                                    platform::TMsgDlgButtons buttons) {
    // The qualified call is needed: this override answers the data module's interface, and an
    // unqualified call would call itself without end.
    return TRadicalFormBase::ShowFormMessage(text, dialogType, buttons);
}

String TfrmRadical::GetLangText(const String& className, const String& key,
                                const String& defaultText) const {
    String text;
    // The base version hands its text back through a parameter; this one returns it, as the data
    // module's interface expects.
    TRadicalFormBase::GetLangText(className, key, text, false, defaultText);
    return text;
}

Variant TfrmRadical::ConvertVariant(TConvertMode mode, const Variant& value) const {
    return Converter().ConvertValue(mode, value);
}

Variant TfrmRadical::ConvertDataText(const Variant& value) const {
    return Converter().ConvertValue(GetDataConvertMode(), value);
}

Variant TfrmRadical::ConvertUIText(const Variant& value) const {
    return Converter().ConvertToUI(value);
}

Variant TfrmRadical::UnconvertUIText(const Variant& value) const {
    return Converter().ConvertFromUI(value);
}

String TfrmRadical::GetUICodePage() const {
    return Converter().UICodePage();
}
String TfrmRadical::GetSystemCodePage() const {
    return Converter().SystemCodePage();
}
TConvertMode TfrmRadical::GetUIConvertMode() const {
    return Converter().UIConvertMode();
}

void TfrmRadical::RelinkDataSource(platform::TComponent& component) {
    for (int i = 0; i < ComponentCount(); ++i) {
        platform::TComponent* const candidate = Components(i);
        // Skips components without a published DataSource before the property is read by name.
        if (!platform::IsPublishedProp(candidate, "DataSource"))
            continue;
        const auto* const current = dynamic_cast<const platform::TComponent*>(
            platform::GetObjectProp(*candidate, "DataSource"));
        // The match is by name, so controls tied to a different object of the same name move over
        // to this one. Unlinked controls and those already pointing at it are left alone.
        if (current != nullptr && current != &component && current->Name() == component.Name())
            platform::SetObjectProp(*candidate, "DataSource", &component);
    }
}

// --- Showing and closing -------------------------------------------------------------------

void TfrmRadical::FormShow(platform::TObject* sender) {
    TRadicalFormBase::FormShow(sender);
    // Restored before AfterShowSetup, so that a derived form's step does not work on a minimized
    // window.
    if (WindowState() == platform::wsMinimized)
        SetWindowState(platform::wsNormal);
    AfterShowSetup();
    BringToFront();
}

void TfrmRadical::FormPaint(platform::TObject*) {
    // The failure arises during creation, before the form is on screen, so the flag is acted on at
    // the first paint. A later hosted Initialize clears it.
    if (StandAloneFailed)
        Close();
}

void TfrmRadical::FormClose(platform::TObject*, platform::TCloseAction& action) {
    // A document form the user closes is gone, not hidden: it frees itself, and the close code
    // tells the host whether it ran one of the start modes with values the host passed.
    action = platform::caFree;
    // Start modes 7 and 8 give 1 and the others 2, so a form closed in mode 0 reports 2.
    CloseCode = StartMode == 7 || StartMode == 8 ? 1 : 2;
    if (TdmRadical* const dataModule = DocumentDataModule()) {
        // The form's connections to the server end with it; one that was never opened is skipped.
        for (platform::TSocketConnection* connection :
             {dataModule->MIDAS, dataModule->scLookUpData}) {
            if (connection->Connected())
                connection->Close();
        }
    }
}

void TfrmRadical::FormResize(platform::TObject*) {
    RedrawHostWindow();
}

void TfrmRadical::RedrawHostWindow() const {
    // HostWindow is 0 in a stand-alone start and before Initialize has set it. SendMessage returns
    // after the host's window has handled the message, so the repaint keeps pace with a drag.
    if (HostWindow != 0)
        platform::SendMessage(HostWindow, platform::WM_PAINT);
}

} // namespace kovi
