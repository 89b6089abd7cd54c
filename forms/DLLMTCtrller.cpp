#include "forms/DLLMTCtrller.h"

#include "platform/com/OleObject.h"
#include "platform/core/UnicodeText.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/Application.h"

#include <array>

namespace kovi {

using platform::String;
using platform::Variant;

const platform::TClass* DLLControllerClass = nullptr;
const platform::TClass* frmRadicalClass = nullptr;

namespace {

// The unit's start-up: GetController makes this module's controller.
[[maybe_unused]] const bool controllerClassSet =
    (DLLControllerClass = TDLLMTCtrller::StaticClass(), true);

const char* const NewerHostText = "This program's version is too old, please update.";
const char* const OlderHostText = "VantorWorkCenter version too old,please update.";
const char* const NoHostVersionText = "VantorWorkCenter version too old,please update!";

[[noreturn]] void ReportVersionFailure(const String& shown, const String& raised) {
    platform::Application->MessageBox(shown, platform::Application->Title(),
                                      platform::MB_OK | platform::MB_ICONERROR);
    throw platform::Exception(raised);
}

} // namespace

// Tells the controller when its form goes, however it goes.
class TDLLMTCtrller::TFormLink : public platform::TComponent {
public:
    explicit TFormLink(TDLLMTCtrller& controller)
        : platform::TComponent(nullptr), controller_(controller) {}

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override {
        platform::TComponent::Notification(component, operation);
        if (operation == platform::opRemove && component == controller_.form_)
            controller_.ForgetForm();
    }

private:
    TDLLMTCtrller& controller_;
};

TDLLMTCtrller::TDLLMTCtrller() : link_(MakeObject<TFormLink>(*this)) {
}

TDLLMTCtrller::~TDLLMTCtrller() = default;

void TDLLMTCtrller::BeforeDestruction() {
    if (form_ != nullptr)
        CloseForm(false);
    // The host is leaving: a form whose close query refused still goes.
    FreeForm();
    TDLLBaseController::BeforeDestruction();
}

void TDLLMTCtrller::GetVersion(platform::WideString& Version) {
    if (form_ != nullptr)
        Version = platform::Utf8ToUtf16(form_->VersionText);
}

LongBool TDLLMTCtrller::GetVisible() {
    return form_ != nullptr && form_->Visible() ? LongTrue : LongFalse;
}

void TDLLMTCtrller::SetVisible(WordBool Visible) {
    if (form_ == nullptr)
        return;
    if (Visible == 0) {
        form_->Hide();
        return;
    }
    if (form_->WindowState() == platform::wsMinimized)
        form_->SetWindowState(platform::wsNormal);
    form_->Show();
    form_->BringToFront();
}

platform::HWND TDLLMTCtrller::GetHandle() {
    return form_ != nullptr ? form_->Handle() : 0;
}

std::int32_t TDLLMTCtrller::Open(const Variant& Params) {
    std::int32_t result = -1;
    if (form_ == nullptr)
        CreateForm();
    // A form whose version check failed on an earlier Open is checked again here, so that a
    // host retrying Open never gets a form without services or notifications.
    if (!attached_) {
        CheckHostVersion();
        AttachForm();
    }
    if (form_->Initialize(Params))
        result = 0;
    return result;
}

void TDLLMTCtrller::CreateForm() {
    if (frmRadicalClass == nullptr)
        throw platform::Exception(
            "QMC DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible");
    if (!frmRadicalClass->InheritsFrom(TfrmRadical::StaticClass()))
        throw platform::Exception(
            "QMC DLL Internal Error :\r\"frmRadicalClass\" is no form of the module");
    std::unique_ptr<platform::TObject> made(frmRadicalClass->Create(nullptr));
    TfrmRadical& form = made->As<TfrmRadical>();
    static_cast<void>(made.release()); // owned by the controller as form_ from here on
    form_ = &form;
    attached_ = false;
    link_->FreeNotification(form_);
    form_->SetModuleFileName(platform::ModuleFileName(reinterpret_cast<const void*>(&StartModeOf)));
}

void TDLLMTCtrller::CheckHostVersion() {
    int version = 0;
    try {
        version = platform::OleObject(Manager).Call("DependencyVersion").AsInteger();
    } catch (const platform::Exception& e) {
        ReportVersionFailure(NoHostVersionText, String(NoHostVersionText) + e.Message);
    }
    if (version > RequiredHostVersion)
        ReportVersionFailure(NewerHostText, NewerHostText);
    if (version < RequiredHostVersion)
        ReportVersionFailure(OlderHostText, OlderHostText);
}

void TDLLMTCtrller::AttachForm() {
    form_->SetWorkManager(Manager);
    DoCreated();
    InstallHandlers();
    attached_ = true;
}

void TDLLMTCtrller::InstallHandlers() {
    savedOnShow_ = form_->OnShow;
    savedOnHide_ = form_->OnHide;
    savedOnDestroy_ = form_->OnDestroy;
    savedOnClose_ = form_->OnClose;
    form_->OnShow = platform::TNotifyEvent(this, &TDLLMTCtrller::DoFormShow);
    form_->OnHide = platform::TNotifyEvent(this, &TDLLMTCtrller::DoFormHide);
    form_->OnDestroy = platform::TNotifyEvent(this, &TDLLMTCtrller::DoFormDestroy);
    form_->OnClose = platform::TCloseEvent(this, &TDLLMTCtrller::DoFormClose);
}

std::int32_t TDLLMTCtrller::SetCondition(const Variant& Condition) {
    if (form_ == nullptr || !Condition.IsArray())
        return -1;
    try {
        const Variant& value = Condition[1];
        String condition;
        Variant extra;
        if (!value.IsArray()) {
            condition = platform::VarToStr(value);
        } else {
            condition = platform::VarToStr(value[0]);
            extra = value[1];
        }
        form_->HostCondition = condition;
        if (value.IsArray())
            form_->HostConditionExtra = extra;
        return 0;
    } catch (const platform::Exception&) {
        return -1;
    }
}

TDLLMTCtrller::TStartModeOf TDLLMTCtrller::StartModeOf(std::int32_t action) {
    switch (action) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return {action, false};
    case 7:
    case 8:
        return {action, true};
    case 10:
        return {9, true};
    case 12:
        return {10, false};
    case 13:
        return {11, false};
    default:
        return {0, false};
    }
}

std::uint16_t TDLLMTCtrller::MaskAfterRights(std::uint16_t mask, std::int32_t rights) {
    // The host numbers add, delete, query and edit in another order than the form.
    struct TRightBit {
        std::int32_t Host;
        std::uint16_t Form;
    };
    static constexpr std::array<TRightBit, 8> bits{{{1, FunctionBit::Add},
                                                    {2, FunctionBit::Delete},
                                                    {4, FunctionBit::Query},
                                                    {8, FunctionBit::Edit},
                                                    {16, FunctionBit::Print},
                                                    {32, FunctionBit::Confirm},
                                                    {64, FunctionBit::Unconfirm},
                                                    {128, FunctionBit::Invalidate}}};
    for (const TRightBit& bit : bits) {
        if ((rights & bit.Host) == 0)
            mask = static_cast<std::uint16_t>(mask & ~bit.Form);
    }
    return mask;
}

std::int32_t TDLLMTCtrller::SetStartMode(std::int32_t Action, std::int32_t Rights,
                                         const Variant& Param) {
    if (form_ == nullptr)
        return -1;
    form_->FunctionMask = MaskAfterRights(form_->FunctionMask, Rights);
    const TStartModeOf mode = StartModeOf(Action);
    form_->StartMode = mode.StartMode;
    if (mode.KeepsParam)
        form_->StartParam = Param;
    // After the start mode is stored, so that the commands follow the new mode at once.
    form_->UpdateControls();
    return 0;
}

void TDLLMTCtrller::ShowModalForm(Variant& Result) {
    if (form_ == nullptr)
        return;
    form_->ShowModal();
    Result = form_->FormResult;
    FreeForm();
}

void TDLLMTCtrller::CloseForm(bool NoNotify) {
    if (form_ == nullptr || form_->IsDestroying())
        return;
    // The host never heard of a form that failed its version check (no 256, no handlers), so
    // it hears nothing of its end either.
    if (!attached_) {
        FreeForm();
        return;
    }
    // A document being added or edited is not dropped unasked: the form's close query offers to
    // save it, and a refusal keeps the form open.
    if (!form_->CloseQuery())
        return;
    platform::TCloseAction action = platform::caNone;
    if (NoNotify)
        // The form's own close step still runs, so that its close code reaches ResultKind.
        savedOnClose_(form_, action);
    else
        DoFormClose(form_, action);
    FreeForm();
}

void TDLLMTCtrller::FreeForm() {
    if (form_ == nullptr || freeingForm_)
        return;
    freeingForm_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{freeingForm_};
    TfrmRadical* const form = form_;
    delete form; // OnDestroy (DoFormDestroy) forgets the form, or the link does
    ForgetForm();
}

void TDLLMTCtrller::ForgetForm() {
    // A form being destroyed drops the link itself.
    if (form_ != nullptr && !form_->IsDestroying())
        link_->RemoveFreeNotification(form_);
    form_ = nullptr;
    attached_ = false;
    savedOnShow_ = nullptr;
    savedOnHide_ = nullptr;
    savedOnDestroy_ = nullptr;
    savedOnClose_ = nullptr;
}

std::int32_t TDLLMTCtrller::GetConnectionInfo(Variant& Info) {
    if (form_ == nullptr)
        return -1;
    const TConnectionInfo info = form_->ConnectionInfo();
    Info = platform::VarArrayOf({info.UserID, info.CompanyID, info.ProgramID, info.ProgramName});
    return 0;
}

bool TDLLMTCtrller::IsEmpty() {
    return form_ == nullptr;
}

void TDLLMTCtrller::DoFormShow(platform::TObject* Sender) {
    savedOnShow_(Sender);
    TDLLBaseController::DoFormShow(Sender);
}

void TDLLMTCtrller::DoFormHide(platform::TObject* Sender) {
    savedOnHide_(Sender);
    TDLLBaseController::DoFormHide(Sender);
}

void TDLLMTCtrller::DoFormClose(platform::TObject* Sender, platform::TCloseAction& Action) {
    savedOnClose_(Sender, Action);
    TDLLBaseController::DoFormClose(Sender, Action);
}

void TDLLMTCtrller::DoFormDestroy(platform::TObject* Sender) {
    if (form_ != nullptr) {
        ResultKind = form_->CloseCode;
        ResultValue = form_->FormResult;
        const platform::TNotifyEvent savedOnDestroy = savedOnDestroy_;
        savedOnDestroy(Sender);
        TDLLBaseController::DoFormDestroy(Sender);
    }
    ForgetForm();
}

} // namespace kovi
