/*
 * Turns message boxes, message dialogs and input prompts into a TDialogRequest and passes it to
 * the current dialog service, whose answer becomes the function's result. MessageRequest does the
 * common work of ordering buttons, giving captions and choosing the default and cancel buttons;
 * callers then adjust the request. The service is one shared pointer, replaceable with
 * SetDialogService. TScriptedDialogService is a service that replays queued answers instead of
 * asking anyone.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/QtDialogService.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Returns a reference to the pointer so that SetDialogService can assign through it. Null means
// that the standard service is used.
TDialogService*& InstalledService() {
    static TDialogService* service = nullptr;
    return service;
}

String& ApplicationTitle() {
    static String title;
    return title;
}

// The order in which a request lists its buttons, whatever order the set was written in.
// MessageBox counts its default button in this order, and a button left out of the array would
// never reach a request.
constexpr std::array<TMsgDlgBtn, 11> ButtonOrder = {
    TMsgDlgBtn::mbYes,     TMsgDlgBtn::mbNo,       TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbCancel,
    TMsgDlgBtn::mbAbort,   TMsgDlgBtn::mbRetry,    TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbAll,
    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,
};

const char* StandardButtonCaption(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return "Yes";
    case TMsgDlgBtn::mbNo:
        return "No";
    case TMsgDlgBtn::mbOK:
        return "OK";
    case TMsgDlgBtn::mbCancel:
        return "Cancel";
    case TMsgDlgBtn::mbAbort:
        return "Abort";
    case TMsgDlgBtn::mbRetry:
        return "Retry";
    case TMsgDlgBtn::mbIgnore:
        return "Ignore";
    case TMsgDlgBtn::mbAll:
        return "All";
    case TMsgDlgBtn::mbNoToAll:
        return "No to All";
    case TMsgDlgBtn::mbYesToAll:
        return "Yes to All";
    case TMsgDlgBtn::mbHelp:
        return "Help";
    }
    return "";
}

// The first of OK and Yes is the default, the first of Cancel and No answers Escape.
void ChooseDefaultAndCancel(TDialogRequest& request) {
    const auto has = [&](TMsgDlgBtn b) {
        return std::find(request.Buttons.begin(), request.Buttons.end(), b) !=
               request.Buttons.end();
    };
    // A default chosen by the caller is kept. Otherwise Yes, No, Cancel gives Yes, while Abort,
    // Retry, Ignore has neither OK nor Yes and falls back to its first button, Abort.
    if (!request.DefaultButton) {
        for (TMsgDlgBtn b : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes})
            if (has(b)) {
                request.DefaultButton = b;
                break;
            }
        if (!request.DefaultButton && !request.Buttons.empty())
            request.DefaultButton = request.Buttons.front();
    }
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo})
        if (has(b)) {
            request.CancelButton = b;
            break;
        }
    // A lone button also answers Escape. Several buttons without Cancel or No, such as Abort,
    // Retry, Ignore, leave the cancel button unset.
    if (!request.CancelButton && request.Buttons.size() == 1)
        request.CancelButton = request.Buttons.front();
}

TDialogRequest MessageRequest(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                              std::optional<TMsgDlgBtn> defaultButton) {
    TDialogRequest request;
    request.Message = message;
    request.DialogType = type;
    request.Caption = DialogTypeCaption(type);
    for (TMsgDlgBtn b : ButtonOrder)
        if (buttons.Contains(b))
            request.Buttons.push_back(b);
    // Only the buttons present get a caption entry; ButtonCaption and SetButtonCaption use that to
    // tell which buttons the dialog has.
    for (TMsgDlgBtn b : request.Buttons)
        request.ButtonCaptions[b] = StandardButtonCaption(b);
    request.DefaultButton = defaultButton;
    // Must come after the buttons are filled in, since both choices are made from that list.
    ChooseDefaultAndCancel(request);
    return request;
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    // Help is not an answer to the dialog, so it has no result of its own.
    case TMsgDlgBtn::mbHelp:
        return mrNone;
    }
    return mrNone;
}

TDialogService& DialogService() {
    // Looked up on each call, so a newly set service takes effect with the next dialog.
    if (TDialogService* service = InstalledService())
        return *service;
    return StandardDialogService();
}

// Returns the previous service so that the caller can put it back; null stands for the standard
// one in both directions. Nothing here deletes a service, so it must live as long as it is
// installed.
TDialogService* SetDialogService(TDialogService* service) {
    TDialogService* previous = InstalledService();
    InstalledService() = service;
    return previous;
}

TScriptedDialogService& TScriptedDialogService::Answer(TModalResult result) {
    steps_.push_back({TDialogAnswer{result, {}}, {}});
    return *this;
}

TScriptedDialogService& TScriptedDialogService::AnswerInput(String value) {
    // The result is mrOk because InputQuery takes the value only with that result.
    steps_.push_back({TDialogAnswer{mrOk, std::move(value)}, {}});
    return *this;
}

TScriptedDialogService&
TScriptedDialogService::AnswerWith(std::function<TDialogAnswer(const TDialogRequest&)> answer) {
    // An empty Fixed answer is what makes Show call the function instead.
    steps_.push_back({std::nullopt, std::move(answer)});
    return *this;
}

TDialogAnswer TScriptedDialogService::Show(const TDialogRequest& request) {
    // Recorded before the check, so a dialog without an answer is listed too. The count in
    // unanswered_ remains even if the exception is caught on the way up.
    shown_.push_back(request);
    if (steps_.empty()) {
        ++unanswered_;
        throw EScriptedDialog("No scripted answer for the dialog \"" + request.Message + "\"");
    }
    // The step leaves the queue before its callback runs, so a callback that opens another dialog
    // gets the next step and not itself again.
    TStep step = std::move(steps_.front());
    steps_.pop_front();
    return step.Fixed ? *step.Fixed : step.Callback(request);
}

TMessageDialog::TMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                               std::optional<TMsgDlgBtn> defaultButton)
    : request_(MessageRequest(message, type, buttons, defaultButton)) {
}

const String& TMessageDialog::ButtonCaption(TMsgDlgBtn button) const {
    // The function returns a reference, so the empty caption for a button the dialog lacks needs
    // an object that outlives the call.
    static const String none;
    const auto it = request_.ButtonCaptions.find(button);
    return it == request_.ButtonCaptions.end() ? none : it->second;
}

void TMessageDialog::SetButtonCaption(TMsgDlgBtn button, const String& caption) {
    // Captions for buttons the dialog lacks are ignored; without the test, operator[] would add an
    // entry for them.
    if (request_.ButtonCaptions.contains(button))
        request_.ButtonCaptions[button] = caption;
}

TModalResult TMessageDialog::ShowModal() {
    // The font is taken at each showing, so changes made to it after construction still count.
    request_.Font = font_.Values();
    return DialogService().Show(request_).Result;
}

String DialogTypeCaption(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirm";
    case TMsgDlgType::mtCustom:
        // Read when the request is built, so a title set later does not reach dialogs that already
        // exist.
        return ApplicationTitle();
    }
    return {};
}

void SetDialogApplicationTitle(const String& title) {
    ApplicationTitle() = title;
}

std::unique_ptr<TMessageDialog> CreateMessageDialog(const String& message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons) {
    // The caller owns the dialog and can change captions or the font before ShowModal.
    return std::make_unique<TMessageDialog>(message, type, buttons);
}

TModalResult MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    return TMessageDialog(message, type, buttons).ShowModal();
}

int MessageBox(HWND, const String& text, const String& caption, Cardinal flags) {
    TMsgDlgButtons buttons;
    // The flags pack three fields: the low four bits choose the buttons, the next four the icon
    // and the next four the default button. Unlisted button values give a single OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons = mbOKCancel;
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = mbAbortRetryIgnore;
        break;
    case MB_YESNOCANCEL:
        buttons = mbYesNoCancel;
        break;
    case MB_YESNO:
        buttons = mbYesNo;
        break;
    case MB_RETRYCANCEL:
        buttons = {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel};
        break;
    default:
        buttons = {TMsgDlgBtn::mbOK};
        break;
    }
    TMsgDlgType type = TMsgDlgType::mtCustom;
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        type = TMsgDlgType::mtError;
        break;
    case MB_ICONQUESTION:
        type = TMsgDlgType::mtConfirmation;
        break;
    case MB_ICONWARNING:
        type = TMsgDlgType::mtWarning;
        break;
    case MB_ICONINFORMATION:
        type = TMsgDlgType::mtInformation;
        break;
    default:
        break;
    }
    TDialogRequest request = MessageRequest(text, type, buttons, std::nullopt);
    request.Kind = TDialogRequest::TKind::MessageBox;
    request.Caption = caption.empty() ? ApplicationTitle() : caption;
    // For MB_YESNO with 0x100 added, the index is 1 and the default becomes No. An index beyond
    // the last button leaves the default that MessageRequest chose.
    const std::size_t defaultIndex = (flags & 0xF00) >> 8;
    if (defaultIndex < request.Buttons.size())
        request.DefaultButton = request.Buttons[defaultIndex];
    return DialogService().Show(request).Result;
}

void ShowMessage(const String& message) {
    TDialogRequest request =
        MessageRequest(message, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}, std::nullopt);
    request.Kind = TDialogRequest::TKind::ShowMessage;
    // The answer is dropped, as OK is the only button and also answers Escape.
    DialogService().Show(request);
}

bool InputQuery(const String& caption, const String& prompt, String& value) {
    TDialogRequest request =
        MessageRequest(prompt, TMsgDlgType::mtCustom, mbOKCancel, std::nullopt);
    request.Kind = TDialogRequest::TKind::InputQuery;
    request.Caption = caption;
    request.Value = value;
    const TDialogAnswer answer = DialogService().Show(request);
    // The caller's value is written only after OK; with any other result it keeps what it held.
    if (answer.Result != mrOk)
        return false;
    value = answer.Value;
    return true;
}

String InputBox(const String& caption, const String& prompt, const String& defaultValue) {
    String value = defaultValue;
    // Cancelling gives the default back, so the caller cannot tell it from accepting the default;
    // InputQuery can.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

} // namespace platform
