// The module's controller: owns the entry form, forwards its show, hide, close and destroy
// events to the host as notifications and copies its close code and result for the host.
#pragma once

#include "forms/DLLBaseCtrller.h"
#include "forms/RadicalCF.h"

#include <memory>

namespace kovi {

// Which controller GetController makes and which form the controller opens. Empty until the
// module's start-up units set them.
extern const platform::TClass* DLLControllerClass;
extern const platform::TClass* frmRadicalClass;

class TDLLMTCtrller : public TDLLBaseController {
    KOVI_CLASS(TDLLMTCtrller, TDLLBaseController)

public:
    TDLLMTCtrller();
    ~TDLLMTCtrller() override;
    // A form still open is closed as the host's CloseForm(false) would close it.
    void BeforeDestruction() override;

    void GetVersion(platform::WideString& Version) override;
    LongBool GetVisible() override;
    void SetVisible(WordBool Visible) override;
    platform::HWND GetHandle() override;
    std::int32_t Open(const platform::Variant& Params) override;
    std::int32_t SetCondition(const platform::Variant& Condition) override;
    std::int32_t SetStartMode(std::int32_t Action, std::int32_t Rights,
                              const platform::Variant& Param) override;
    void ShowModalForm(platform::Variant& Result) override;
    void CloseForm(bool NoNotify) override;
    std::int32_t GetConnectionInfo(platform::Variant& Info) override;
    bool IsEmpty() override;

    void DoFormShow(platform::TObject* Sender) override;
    void DoFormHide(platform::TObject* Sender) override;
    void DoFormDestroy(platform::TObject* Sender) override;
    void DoFormClose(platform::TObject* Sender, platform::TCloseAction& Action) override;

    TfrmRadical* Form() const { return form_; }

    // The host's start action turned into the form's start mode, and whether the host's start
    // parameter is kept with it.
    struct TStartModeOf {
        int StartMode;
        bool KeepsParam;
    };
    static TStartModeOf StartModeOf(std::int32_t action);
    // The form's function mask after clearing the functions the host's rights deny.
    static std::uint16_t MaskAfterRights(std::uint16_t mask, std::int32_t rights);

private:
    class TFormLink;

    void CreateForm();
    // Raises, after one message box, unless the manager's DependencyVersion is the one required.
    void CheckHostVersion();
    // Runs once per form, after its version check passed.
    void AttachForm();
    void InstallHandlers();
    void FreeForm();
    void ForgetForm();

    TfrmRadical* form_ = nullptr;
    // Watches form_ so that a form freed behind the controller's back never dangles.
    std::unique_ptr<TFormLink> link_;
    // The form passed the version check and got the manager, the 256 and the handlers.
    bool attached_ = false;
    bool freeingForm_ = false;
    platform::TNotifyEvent savedOnShow_;
    platform::TNotifyEvent savedOnHide_;
    platform::TNotifyEvent savedOnDestroy_;
    platform::TCloseEvent savedOnClose_;
};

} // namespace kovi
