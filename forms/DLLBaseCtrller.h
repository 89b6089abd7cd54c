// The controller a host drives: the declaration the module and every host share.
//
// This header is all a host needs of the module. It holds no code that lives in the module
// (every operation is either pure or defined here), so a host includes it, loads KOVI27C.so at
// run time, calls GetController and talks to the returned object through these virtuals only;
// it never links the module. Both sides use the one shared platform library, so the fields'
// types (Variant, events) are the same types on both sides.
//
// The order of the fields and of the 18 virtual operations below is part of the interface:
// hosts built against this declaration rely on it. Add nothing in between.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Event.h"
#include "platform/core/Variant.h"
#include "platform/ui/Forms.h"

#include <cstdint>

namespace kovi {

class TDLLBaseController;

// Booleans of the host interface, as wide as the host reads them: -1 for true, 0 for false.
using LongBool = std::int32_t;
using WordBool = std::int16_t;
inline constexpr LongBool LongTrue = -1;
inline constexpr LongBool LongFalse = 0;

using TControllerNotifyEvent =
    platform::TEvent<void(std::int32_t Code, TDLLBaseController* Controller),
                     "TControllerNotifyEvent">;

// What the controller tells the host through OnNotify.
namespace NotifyCode {
inline constexpr std::int32_t Created = 256;   // Open made the form and the version check passed
inline constexpr std::int32_t Shown = 272;     // after the form's own OnShow
inline constexpr std::int32_t Hidden = 288;    // after the form's own OnHide
inline constexpr std::int32_t Destroyed = 304; // ResultKind and ResultValue are set
inline constexpr std::int32_t Closed = 320;    // after the form's own OnClose
} // namespace NotifyCode

// The only value of the host's DependencyVersion that lets the module open.
inline constexpr int RequiredHostVersion = 8000;

class TDLLBaseController : public platform::TObject {
    KOVI_CLASS(TDLLBaseController, platform::TObject)

public:
    // The host's manager object; filled by the host before Open.
    platform::Variant Manager;
    // The close code of the last destroyed form: 1 after the start modes that add or edit with
    // the host's values, 2 otherwise; 0 until a form has been destroyed.
    std::int32_t ResultKind = 0;
    // The result value of the last destroyed form.
    platform::Variant ResultValue;
    // May stay unset; notifications are then dropped.
    TControllerNotifyEvent OnNotify;

    // 1-11: the controller's operations.
    virtual void GetVersion(platform::WideString& Version) = 0;
    virtual LongBool GetVisible() = 0;
    virtual void SetVisible(WordBool Visible) = 0;
    virtual platform::HWND GetHandle() = 0;
    // [user, company, database, host window, host start data]; 0 when the form initialized.
    virtual std::int32_t Open(const platform::Variant& Params) = 0;
    virtual std::int32_t SetCondition(const platform::Variant& Condition) = 0;
    virtual std::int32_t SetStartMode(std::int32_t Action, std::int32_t Rights,
                                      const platform::Variant& Param) = 0;
    virtual void ShowModalForm(platform::Variant& Result) = 0;
    virtual void CloseForm(bool NoNotify) = 0;
    // [user, company, program identifier, program name]; 0, or -1 without a form.
    virtual std::int32_t GetConnectionInfo(platform::Variant& Info) = 0;
    virtual bool IsEmpty() = 0;

    // 12-18: the notifications, with the signatures of the form events they are installed as.
    virtual void DoCreated() { Notify(NotifyCode::Created); }
    virtual void DoFormShow(platform::TObject* /*Sender*/) { Notify(NotifyCode::Shown); }
    virtual void DoFormHide(platform::TObject* /*Sender*/) { Notify(NotifyCode::Hidden); }
    virtual void DoFormDestroy(platform::TObject* /*Sender*/) { Notify(NotifyCode::Destroyed); }
    virtual void DoFormClose(platform::TObject* /*Sender*/, platform::TCloseAction& /*Action*/) {
        Notify(NotifyCode::Closed);
    }
    virtual void Notify(std::int32_t Code) { OnNotify(Code, this); }
    virtual void Reserved() {}
};

// The library's export; the host owns and frees what it returns.
using TGetControllerFunction = TDLLBaseController* (*)();
inline constexpr const char* GetControllerExportName = "GetController";

} // namespace kovi
