// The root of the document forms: the state the controller and the document forms share, the
// program identity taken from the module file name, the start-up with the host's parameter
// array (services, login, rights, caption), showing and closing, the code-page helpers the data
// layer calls on its owner form, and the empty steps that the document forms fill in.
#pragma once

#include "controls/InteraParam.h"
#include "datalayer/Brokers.h"
#include "datalayer/BrokersOwner.h"
#include "datalayer/DataModuleOwner.h"
#include "forms/QMForm.h"
#include "platform/core/Set64.h"
#include "platform/core/Variant.h"
#include "platform/data/Fields.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <optional>

namespace kovi {

class TdmRadical;

// Functions a host may allow; the form's function mask starts with all of them.
namespace FunctionBit {
inline constexpr std::uint16_t Add = 1, Edit = 2, Query = 4, Delete = 8, Print = 16, Confirm = 32,
                               Unconfirm = 64, Invalidate = 128, Reserved = 256;
inline constexpr std::uint16_t All = 511;
} // namespace FunctionBit

// Elements of the user's rights set.
namespace RightElement {
inline constexpr int FirstPage = 0, LastPage = 14;
// Page i is refused: element FirstRefusedPage + i.
inline constexpr int FirstRefusedPage = 15, LastRefusedPage = 29;
inline constexpr int Flag1 = 30, RecordLevel = 31;
inline constexpr int GroupAFull = 32, GroupBFull = 33, GroupAReadOnly = 34, GroupBReadOnly = 35;
inline constexpr int Add = 36, Query = 37, Edit = 38, Delete = 39, Confirm = 40, Unconfirm = 41,
                     Print = 42, SignOff = 43, Function11 = 44, Invalidate = 45;
// Seven elements each: the record's creator is of the user's own group, or of another group.
inline constexpr int FirstOwnGroup = 46, FirstOtherGroup = 53;
} // namespace RightElement

// Every page refused and no function right: the state before a login and after a refused one.
platform::TSet64 NoRights();
// The rights that a POWER_DATA text grants (the rights text as the server sends it).
platform::TSet64 RightsOfPowerData(const platform::String& powerData);

// Who runs the program and where: what the host's Open passed and the module file name gave.
struct TConnectionInfo {
    platform::String UserID;
    platform::String CompanyID;
    platform::String ProgramID;
    platform::String ProgramName;
};

// The identity under which a module that runs without a host starts itself: the settings
// KOVI_STANDALONE_USER, KOVI_STANDALONE_COMPANY and KOVI_STANDALONE_DATABASE. Without a user
// there is no stand-alone start.
struct TStandAloneSettings {
    platform::String UserID;
    platform::String CompanyID = "DEMO";
    platform::String DataBase = "DEMO";

    static std::optional<TStandAloneSettings> FromEnvironment();
};

// The automation class the stand-alone start creates as its manager object.
inline constexpr const char* StandAloneManagerClass = "VantorWorkCenter.Manager";

using TRadicalFormBase = TQMForm;

class TfrmRadical : public TRadicalFormBase, public IBrokersOwner, public IDataModuleOwner {
    KOVI_CLASS(TfrmRadical, TRadicalFormBase)

public:
    explicit TfrmRadical(platform::TComponent* owner);
    ~TfrmRadical() override;

    // Creates the data module, then runs the creation handlers.
    void AfterConstruction() override;

    // Fields the controller and the document forms share.
    int DateLayout = 1;
    platform::String DateSeparator;
    platform::String VersionText;
    platform::TSet64 RightsSet = NoRights();
    std::uint16_t FunctionMask = FunctionBit::All;
    int SQLDialect = 0;
    platform::Variant HostStartData;
    int HostProductCode = 0;
    platform::String HostCondition;
    platform::Variant HostConditionExtra;
    int StartMode = 0;
    platform::String PrintFormatID;
    platform::HWND HostWindow = 0;
    platform::String GroupList;
    platform::Variant StartParam;
    platform::Variant FormResult;
    std::int32_t CloseCode = 0;
    platform::String ModuleFileName;
    platform::String ExPower;
    platform::Byte LookupCaptureState = 0;
    bool FastInputEnabled = false;
    bool StandAloneFailed = false;

    // --- Identity ---------------------------------------------------------------------------
    // The controller names the module it was loaded from: the form runs inside a host.
    void SetModuleFileName(const platform::String& name) {
        ModuleFileName = name;
        moduleIsProgram_ = false;
    }
    // The file name part of ModuleFileName up to and including the last digit before its first
    // ".", in upper case: "KOVI27C.so" gives "KOVI27". Empty without such a digit.
    platform::String GetProgramID() const override;
    static platform::String ProgramIDOf(const platform::String& moduleFileName);
    virtual platform::String DoGetProgramID() const { return GetProgramID(); }
    // Whether the module runs inside a host: true unless the module file's extension is ".exe"
    // (in any case). Without a module file name it takes the file of its own code, and code
    // that lies in the running executable rather than in a loaded library is not hosted.
    bool IsHosted();
    // The file that holds this code: the module when it is loaded by a host, else the program.
    static platform::String OwnModuleFileName();

    // The host's manager object, handed on to the form's services.
    const platform::Variant& WorkManager() const { return brokers_->WorkManager; }
    void SetWorkManager(const platform::Variant& manager) { brokers_->WorkManager = manager; }
    TConnectionInfo ConnectionInfo() const;
    const platform::String& DataBase() const { return brokers_->DataBase; }
    TBrokers& Brokers() const { return *brokers_; }
    platform::TDataModule* DataModule() const { return dataModule_; }
    // The data module as the root data module; null when it is the platform's plain one.
    TdmRadical* DocumentDataModule() const;

    // The client configuration as the last ReadClientConfig found it.
    const platform::String& ClientConfigFolder() const { return clientConfigFolder_; }
    const platform::String& ClientConfigFile() const { return clientConfigFile_; }
    const platform::String& SignOffImageFlag() const { return signOffImageFlag_; }

    // --- Start-up ---------------------------------------------------------------------------
    // Takes the host's parameter array [user, company, database, host window, start data];
    // true when the form is ready to be shown. Failures raise and leave the form hidden.
    virtual bool Initialize(const platform::Variant& Params);
    // Reads the date layout, the login and the user's rights.
    virtual void LoadUserRights();
    // Parses the rights text and keeps the group list and the extra rights text.
    void LoadPowerData(const platform::String& PowerData, const platform::String& GroupList,
                       const platform::String& ExPower);
    virtual void ReadClientConfig();
    virtual platform::String GetProgramName(const platform::String& ProgramID);
    // The class of the form's data module: the platform's plain data module, which does not log
    // in; the program's form names its own, a root data module.
    virtual const platform::TClass* DataModuleClass() const;

    // --- Steps the document forms fill in ---------------------------------------------------
    virtual void AfterShowSetup() {}
    virtual void ApplyLevelSettings() {}
    virtual void AfterStartSetup() {}
    virtual void LoadUserSettings() {}
    virtual void SetupUDFFields() {}
    // Makes the commands follow the function mask and the start mode.
    virtual void UpdateControls() {}

    // --- Texts ------------------------------------------------------------------------------
    void ApplyFormTexts();
    void ApplyDataModuleTexts();
    platform::Variant ConvertVariant(TConvertMode mode,
                                     const platform::Variant& value) const override;
    platform::Variant ConvertDataText(const platform::Variant& value) const;
    platform::Variant ConvertUIText(const platform::Variant& value) const override;
    platform::Variant UnconvertUIText(const platform::Variant& value) const override;
    // Points every component of the form whose DataSource names a component called like
    // Component at Component.
    void RelinkDataSource(platform::TComponent& component);

    // --- What the brokers ask of their form -------------------------------------------------
    platform::HWND OwnerWindowHandle() override { return Handle(); }
    platform::String OwnerCaption() const override { return Caption(); }
    platform::String GetUICodePage() const override;
    platform::String GetSystemCodePage() const override;
    TConvertMode GetUIConvertMode() const override;
    bool HoldsRight(int element) const override { return RightsSet.Contains(element); }
    int GetHostProductCode() const override { return HostProductCode; }

    // --- Lookups, keys and host commands ----------------------------------------------------
    // The actions of F2, F3, F4 and F11 (and of the lookup requests controls send) on Control;
    // here they give it the focus when it can take it and is not inside a grid. Key may be
    // changed.
    virtual void F2Action(platform::Word& Key, platform::TWinControl* Control);
    virtual void F3Action(platform::Word& Key, platform::TWinControl* Control);
    virtual void F4Action(platform::Word& Key, platform::TWinControl* Control);
    virtual void F11Action(platform::Word& Key, platform::TWinControl* Control);
    // Opens the host's lookup window for Field and fills it, and the active edit, from the
    // chosen rows; several rows fill the record and appended ones.
    void OpenLookupWindow(platform::TField& Field, const platform::String& Table,
                          const platform::Variant& Params, const platform::String& QueryCode);
    // Puts the common phrase the user picks into Field.
    void PickPhrase(platform::TField& Field);
    // Help for the program, the active control and its field (F1).
    void ShowHelp();
    virtual void GetHelpContext(const platform::String& Topic, platform::String& Context);
    // Starts another program through the host; its result.
    int RunProgram(const platform::String& ProgramID, const platform::String& Condition);
    void ShowFileProperties(const platform::String& FileName);
    // Published: the lookup combo asks how to open its lookup window, and hands back the rows
    // chosen there; both run the F2 action without opening the host's window.
    void GetBaseClassParam(platform::TObject* Sender, TInteraParam& Param);
    void SetReturn(platform::TObject* Sender, const platform::Variant& Value);
    // The conversions the lookup combo is given.
    void ConvertUITextInPlace(platform::String& text) const;
    void ConvertDataTextInPlace(platform::String& text) const;
    // The request the last captured lookup made; empty before one.
    const platform::Variant& CapturedLookupRequest() const { return capturedRequest_; }
    bool CaptureLookup(const TLookupCall& call, platform::Variant& result) override;

    static void DescribeClass(platform::TClassBuilder<TfrmRadical>& c);

    // --- What the data module asks of its form ----------------------------------------------
    platform::TModalResult ShowFormMessage(const platform::String& text,
                                           platform::TMsgDlgType dialogType,
                                           platform::TMsgDlgButtons buttons) override;
    platform::String GetLangText(const platform::String& className, const platform::String& key,
                                 const platform::String& defaultText) const override;

protected:
    // The program's caption for the identity; the program's caption from its entry otherwise.
    void SetProgramName(const platform::String& name) { programName_ = name; }

    // The form's handlers; a derived form that installs handlers of its own calls these first.
    void FormCreate(platform::TObject* sender);
    void FormShow(platform::TObject* sender);
    void FormPaint(platform::TObject* sender);
    void FormClose(platform::TObject* sender, platform::TCloseAction& action);
    void FormResize(platform::TObject* sender);
    void FormKeyDown(platform::TObject* sender, platform::Word& key, platform::TShiftState shift);
    void FormKeyPress(platform::TObject* sender, char& key);

private:
    // The lookup request messages and the key handlers.
    void InstallLookupHandlers();
    void FocusForAction(platform::TWinControl* control);
    void RunStandAloneStart(const TStandAloneSettings& settings);
    void RedrawHostWindow() const;
    TCodeConverter& Converter() const { return *QmConverter; }

    TBrokers* brokers_;
    platform::TDataModule* dataModule_ = nullptr;
    bool moduleIsProgram_ = false;
    platform::String programName_;
    platform::String dataBaseCopy_;
    platform::String clientConfigFolder_;
    platform::String clientConfigFile_;
    platform::String signOffImageFlag_ = "Y";
    platform::Variant capturedRequest_;
    platform::Variant lookupReturnValue_;
};

} // namespace kovi
