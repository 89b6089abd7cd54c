// The root of the document forms, as far as the module controller needs it: the state the
// controller reads and writes, the program identity taken from the module file name, and the
// virtual steps (Initialize, UpdateControls, the close query) that the document forms fill in.
#pragma once

#include "platform/core/Variant.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <cstdint>

namespace kovi {

// Functions a host may allow; the form's function mask starts with all of them.
namespace FunctionBit {
inline constexpr std::uint16_t Add = 1, Edit = 2, Query = 4, Delete = 8, Print = 16,
                               Confirm = 32, Unconfirm = 64, Invalidate = 128, Reserved = 256;
inline constexpr std::uint16_t All = 511;
} // namespace FunctionBit

// Who runs the program and where: what the host's Open passed and the module file name gave.
struct TConnectionInfo {
    platform::String UserID;
    platform::String CompanyID;
    platform::String ProgramID;
    platform::String ProgramName;
};

class TfrmRadical : public platform::TForm {
    KOVI_CLASS(TfrmRadical, platform::TForm)

public:
    explicit TfrmRadical(platform::TComponent* owner);

    // Fields the controller and the document forms share.
    platform::String VersionText;
    std::uint16_t FunctionMask = FunctionBit::All;
    platform::Variant HostStartData;
    int HostProductCode = 0;
    platform::String HostCondition;
    platform::Variant HostConditionExtra;
    int StartMode = 0;
    platform::HWND HostWindow = 0;
    platform::Variant StartParam;
    platform::Variant FormResult;
    std::int32_t CloseCode = 0;
    platform::String ModuleFileName;

    void SetModuleFileName(const platform::String& name) { ModuleFileName = name; }
    // The file name part of ModuleFileName up to and including the last digit before its first
    // ".", in upper case: "KOVI27C.so" gives "KOVI27". Empty without such a digit.
    platform::String GetProgramID() const;
    static platform::String ProgramIDOf(const platform::String& moduleFileName);

    // The host's manager object, handed on to the form's services.
    const platform::Variant& WorkManager() const { return workManager_; }
    void SetWorkManager(const platform::Variant& manager) { workManager_ = manager; }
    TConnectionInfo ConnectionInfo() const { return identity_; }
    const platform::String& DataBase() const { return dataBase_; }

    // Takes the host's parameter array; true when the form is ready to be shown. Failures raise.
    virtual bool Initialize(const platform::Variant& Params);
    // Makes the commands follow the function mask and the start mode.
    virtual void UpdateControls() {}

protected:
    // The program's caption for the identity; the program identifier until the program entry
    // is read.
    void SetProgramName(const platform::String& name) { identity_.ProgramName = name; }

private:
    platform::Variant workManager_;
    TConnectionInfo identity_;
    platform::String dataBase_;
};

} // namespace kovi
