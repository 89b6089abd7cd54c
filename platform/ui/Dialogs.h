// Message dialogs, message boxes and input queries. All of them go through one replaceable
// dialog service: the standard one shows Qt dialogs, and tests install a scripted one that
// answers without blocking.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Messages.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

KOVI_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
KOVI_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
          mbYesToAll, mbHelp)
KOVI_SET(TMsgDlgButtons, TMsgDlgBtn)
inline const TMsgDlgButtons mbYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
inline const TMsgDlgButtons mbYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo,
                                          TMsgDlgBtn::mbCancel};
inline const TMsgDlgButtons mbOKCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                               TMsgDlgBtn::mbIgnore};

// Message box flags and answers, as the classic system numbers them.
constexpr Cardinal MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10,
                   MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                   MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
                   MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The modal result of a button.
TModalResult ModalResultOf(TMsgDlgBtn button);

// What a dialog shows, handed to the dialog service.
struct TDialogRequest {
    enum class TKind { MessageDialog, MessageBox, ShowMessage, InputQuery };
    TKind Kind = TKind::MessageDialog;
    String Caption;
    String Message; // the prompt of an input query
    TMsgDlgType DialogType = TMsgDlgType::mtInformation;
    std::vector<TMsgDlgBtn> Buttons; // in the order they are shown
    std::map<TMsgDlgBtn, String> ButtonCaptions;
    std::optional<TMsgDlgBtn> DefaultButton;
    std::optional<TMsgDlgBtn> CancelButton;
    TFontData Font;
    String Value; // an input query's initial text
};

struct TDialogAnswer {
    TModalResult Result = mrNone;
    String Value; // an input query's text when answered with mrOk
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    virtual TDialogAnswer Show(const TDialogRequest& request) = 0;
};

// The service in use: the one installed, else the standard Qt one.
TDialogService& DialogService();
// Installs a service (not owned; nullptr restores the standard one); returns the previous one.
TDialogService* SetDialogService(TDialogService* service);

// Installs a service for a scope.
class TDialogServiceScope {
public:
    explicit TDialogServiceScope(TDialogService& service) : previous_(SetDialogService(&service)) {}
    ~TDialogServiceScope() { SetDialogService(previous_); }
    TDialogServiceScope(const TDialogServiceScope&) = delete;
    TDialogServiceScope& operator=(const TDialogServiceScope&) = delete;

private:
    TDialogService* previous_;
};

// Answers dialogs from a script, in order, and keeps what was shown. A dialog the script has no
// answer for raises EScriptedDialog, so that a test never waits on a dialog it did not expect.
class TScriptedDialogService : public TDialogService {
public:
    TScriptedDialogService& Answer(TModalResult result);
    // An input query accepted with the text.
    TScriptedDialogService& AnswerInput(String value);
    // Answer handed the request, for a script that acts on what is shown.
    TScriptedDialogService& AnswerWith(std::function<TDialogAnswer(const TDialogRequest&)> answer);

    TDialogAnswer Show(const TDialogRequest& request) override;

    const std::vector<TDialogRequest>& Shown() const { return shown_; }
    std::size_t PendingAnswers() const { return steps_.size(); }
    // Dialogs shown with no answer left; they raised EScriptedDialog, which the edge of a user
    // action may have swallowed, so a test checks this count.
    std::size_t Unanswered() const { return unanswered_; }

private:
    struct TStep {
        std::optional<TDialogAnswer> Fixed;
        std::function<TDialogAnswer(const TDialogRequest&)> Callback;
    };
    std::deque<TStep> steps_;
    std::size_t unanswered_ = 0;
    std::vector<TDialogRequest> shown_;
};

KOVI_DECLARE_EXCEPTION(EScriptedDialog, Exception);

// A message dialog made ready to show; its caption, font and button captions may be changed
// first.
class TMessageDialog {
public:
    TMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                   std::optional<TMsgDlgBtn> defaultButton = std::nullopt);

    const String& Caption() const { return request_.Caption; }
    void SetCaption(const String& caption) { request_.Caption = caption; }
    const String& Message() const { return request_.Message; }
    TFont& Font() { return font_; }
    const String& ButtonCaption(TMsgDlgBtn button) const;
    void SetButtonCaption(TMsgDlgBtn button, const String& caption);
    const std::vector<TMsgDlgBtn>& Buttons() const { return request_.Buttons; }
    std::optional<TMsgDlgBtn> DefaultButton() const { return request_.DefaultButton; }

    TModalResult ShowModal();

private:
    TDialogRequest request_;
    TFont font_;
};

// The standard caption of a dialog type ("Warning", "Error", "Information", "Confirm"), or the
// application's title for mtCustom.
String DialogTypeCaption(TMsgDlgType type);
// Set by the application, for mtCustom captions and message boxes without a caption.
void SetDialogApplicationTitle(const String& title);

std::unique_ptr<TMessageDialog> CreateMessageDialog(const String& message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons);
TModalResult MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext = 0);
// The message box with classic flags; answers IDOK, IDCANCEL, ...
int MessageBox(HWND owner, const String& text, const String& caption, Cardinal flags);
void ShowMessage(const String& message);
// True and the new text in value when the user accepts; value unchanged otherwise.
bool InputQuery(const String& caption, const String& prompt, String& value);
String InputBox(const String& caption, const String& prompt, const String& defaultValue);

} // namespace platform
