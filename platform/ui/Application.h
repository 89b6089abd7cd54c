// The process's application object and screen: Application->ProcessMessages(),
// Screen->ActiveForm(). Both are made on first use and live as long as the process.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <vector>

class QApplication;

namespace platform {

class TCustomForm;
class TDataModule;

using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E), "TExceptionEvent">;

class TApplication : public TComponent {
    KOVI_CLASS(TApplication, TComponent)

public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // Makes the Qt application object when the process has none yet.
    void Initialize();

    const String& Title() const { return title_; }
    void SetTitle(const String& title);
    String ExeName() const;

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor c) { hintColor_ = c; }

    // Handles the pending window-system events and the posted messages, then returns.
    void ProcessMessages();
    // Runs the event loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }

    // The edge of a user action: the current exception is shown (OnException when assigned),
    // except the silent abort. Call only inside a catch handler.
    void HandleException(TObject* sender);
    void ShowException(const Exception& e);
    int MessageBox(const String& text, const String& caption, Cardinal flags = MB_OK);

    // Frees the forms still open, the last made first.
    void DestroyForms();

    TExceptionEvent OnException;

private:
    String title_;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    TColor hintColor_ = clInfoBk;
    bool terminated_ = false;
    TCustomForm* mainForm_ = nullptr;
};

class TScreen : public TComponent {
    KOVI_CLASS(TScreen, TComponent)

public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<std::size_t>(index)); }
    int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
    TDataModule* DataModules(int index) const {
        return dataModules_.at(static_cast<std::size_t>(index));
    }

    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;

    TFont* IconFont() const { return iconFont_.get(); }
    TFont* HintFont() const { return hintFont_.get(); }
    TFont* MenuFont() const { return menuFont_.get(); }

    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

    TCursor Cursor() const { return cursor_; }
    // crHourGlass and the others override every window's cursor; crDefault ends that.
    void SetCursor(TCursor cursor);

    // Kept by the forms and data modules themselves.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void AddDataModule(TDataModule* module);
    void RemoveDataModule(TDataModule* module);
    void SetActiveForm(TCustomForm* form);

private:
    std::vector<TCustomForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    TCustomForm* activeForm_ = nullptr;
    std::unique_ptr<TFont> iconFont_;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TFont> menuFont_;
    TCursor cursor_ = crDefault;
};

TApplication& TheApplication();
TScreen& TheScreen();

// `Application->X` and `Screen->X`, as the classic globals are written.
struct TApplicationAccess {
    TApplication* operator->() const { return &TheApplication(); }
};
struct TScreenAccess {
    TScreen* operator->() const { return &TheScreen(); }
};
inline constexpr TApplicationAccess Application{};
inline constexpr TScreenAccess Screen{};

} // namespace platform
