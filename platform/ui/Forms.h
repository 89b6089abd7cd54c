// Forms and data modules.
//
// A form is a top-level window. Forms are made without an owner and belong to whoever made
// them until they close with caFree, when they free themselves once their close handlers have
// run (Release). Closing runs OnCloseQuery, then OnClose with the close action, then hides
// (OnHide) or frees (OnHide if visible, then OnDestroy).
//
// ShowModal runs a modal loop, or, when a modal driver is installed (tests), hands the form to
// the driver, which acts on it and sets its ModalResult; nothing waits.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <functional>

class QMenuBar;

namespace platform {

class TMainMenu;

KOVI_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
KOVI_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
          poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
KOVI_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
KOVI_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action), "TCloseEvent">;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose), "TCloseQueryEvent">;

// A component of a form that takes key combinations before the focused control sees them (a
// menu, an action list).
class TShortCutHandler {
public:
    virtual bool IsShortCut(Word key, TShiftState shift) = 0;

protected:
    ~TShortCutHandler() = default;
};

class TCustomForm : public TWinControl {
    KOVI_CLASS(TCustomForm, TWinControl)

public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // OnCreate runs here, once the whole form is made.
    void AfterConstruction() override;
    // OnHide (when visible) and OnDestroy run here, before any destructor.
    void BeforeDestruction() override;

    void SetVisible(bool visible) override;
    void Close();
    // Frees the form once the messages queued now have been handled, so that the handler that
    // asked for it can finish first.
    void Release();
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    virtual bool CloseQuery();

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // On a form that is showing, moves the focus there (OnExit, OnEnter); otherwise the
    // control takes the focus when the form is shown.
    void SetActiveControl(TWinControl* control);
    // Moves the focus to Control, which must be on this form. When the control that has the
    // focus refuses to let go (its OnExit raises), the focus stays and the exception passes on.
    void FocusControl(TWinControl* control);
    bool Active() const;

    TCanvas& Canvas() { return CurrentCanvas(); }

    // The main menu, whose top items the form shows in a bar above its client area. The bar
    // is built again when the menu is set, merged or unmerged and each time the form shows;
    // the items under the top items are read whenever a menu opens.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    void RefreshMenuBar();
    // The menu bar while the menu has top items to show, else null.
    QMenuBar* MenuBar() const { return menuBar_; }
    // Below the menu bar.
    TRect ClientRect() const override;

    // Offers a key combination to the shortcut handlers the form owns, in creation order; true
    // when one of them took it.
    virtual bool IsShortCut(Word key, TShiftState shift);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;

    static void DescribeClass(TClassBuilder<TCustomForm>& c);

    // The window became the active one (the window manager, or Show).
    void Activated();
    void Deactivated();
    bool DialogKey(Word key, TShiftState shift) override;

protected:
    friend class TWinControl;

    virtual void DoCreate() { OnCreate(this); }
    virtual void DoDestroy() { OnDestroy(this); }
    virtual void DoShow() { OnShow(this); }
    virtual void DoHide() { OnHide(this); }
    virtual void DoClose(TCloseAction& action) { OnClose(this, action); }
    void Paint() override { OnPaint(this); }

    void ApplyGeometry() override;
    void ApplyVisibility() override;
    void TextChanged() override;

    // A control leaves the form: it can no longer have the focus.
    void ControlRemoved(TControl* control);
    void Notification(TComponent* component, TOperation operation) override;

private:
    void LayoutMenuBar();
    void ShowWindow();
    void HideWindow();
    void CloseModal();
    void ApplyWindowFlags();

    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool keyPreview_ = false;
    TWinControl* activeControl_ = nullptr;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool closing_ = false;
    bool positioned_ = false;
    bool releasing_ = false;
    TMainMenu* menu_ = nullptr;
    // Owned by the form's widget.
    QMenuBar* menuBar_ = nullptr;
};

class TForm : public TCustomForm {
    KOVI_CLASS(TForm, TCustomForm)

public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Runs a modal form instead of the modal loop: it acts on the form and sets its ModalResult.
using TModalDriver = std::function<void(TCustomForm& form)>;
// Returns the previous driver; an empty driver restores the modal loop.
TModalDriver SetModalDriver(TModalDriver driver);

class TModalDriverScope {
public:
    explicit TModalDriverScope(TModalDriver driver)
        : previous_(SetModalDriver(std::move(driver))) {}
    ~TModalDriverScope() { SetModalDriver(std::move(previous_)); }
    TModalDriverScope(const TModalDriverScope&) = delete;
    TModalDriverScope& operator=(const TModalDriverScope&) = delete;

private:
    TModalDriver previous_;
};

// A container of non-visual components with creation and destruction handlers.
class TDataModule : public TComponent {
    KOVI_CLASS(TDataModule, TComponent)

public:
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    static void DescribeClass(TClassBuilder<TDataModule>& c);

protected:
    virtual void DoCreate() { OnCreate(this); }
    virtual void DoDestroy() { OnDestroy(this); }
};

} // namespace platform
