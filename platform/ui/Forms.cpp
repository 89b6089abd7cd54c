/*
 * Runs a top-level window on a Qt widget, from creation through showing, focus, menu bar and
 * closing to freeing. SetVisible raises the handlers around the change of the visible flag, while
 * ApplyVisibility carries that flag to the widget. A modeless form runs its close handlers inside
 * Close; a modal one only records a result there, and ShowModal's loop runs the handlers through
 * CloseModal. Freeing on close goes through a posted CM_RELEASE message. Forms and data modules
 * enter themselves in the screen's lists after construction and leave them in their destructors.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/detail/QtText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QWidget>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TCustomForm);
KOVI_REGISTER_CLASS(TForm);
KOVI_REGISTER_CLASS(TDataModule);

namespace {

// A static inside the function is built on first use, so the slot is ready even if another static
// initialiser asks for it.
TModalDriver& ModalDriver() {
    static TModalDriver driver;
    return driver;
}

// A driver that leaves a form open after this many rounds is taken to be stuck.
constexpr int MaxModalDriverRounds = 100;

} // namespace

// Handing back the old driver is what lets TModalDriverScope objects nest: each puts back the one
// it found.
TModalDriver SetModalDriver(TModalDriver driver) {
    TModalDriver previous = std::move(ModalDriver());
    ModalDriver() = std::move(driver);
    return previous;
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // The qualified call goes past the form's own SetVisible, so no OnHide or focus work runs on a
    // half-built form.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    SetMessageHandler(WM_CLOSE, [this](TMessage&) { Close(); });
    // The form deletes itself here, so a form that is released must have been made with new.
    SetMessageHandler(CM_RELEASE, [this](TMessage&) { delete this; });
}

TCustomForm::~TCustomForm() {
    // The screen and the application hold plain pointers to the form; both are cleared so that
    // neither is left with a dead one.
    TheScreen().RemoveForm(this);
    if (TheApplication().MainForm() == this)
        TheApplication().SetMainForm(nullptr);
}

// The values given to Default repeat the member initialisers in Forms.h, such as bsSizeable and
// poDesigned; change them together.
void TCustomForm::DescribeClass(TClassBuilder<TCustomForm>& c) {
    c.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    c.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable);
    c.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    c.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    c.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal);
    c.Property("OnActivate", &TCustomForm::OnActivate);
    c.Property("OnClose", &TCustomForm::OnClose);
    c.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
    c.Property("OnCreate", &TCustomForm::OnCreate);
    c.Property("OnDeactivate", &TCustomForm::OnDeactivate);
    c.Property("OnDestroy", &TCustomForm::OnDestroy);
    c.Property("OnHide", &TCustomForm::OnHide);
    c.Property("OnPaint", &TCustomForm::OnPaint);
    c.Property("OnShow", &TCustomForm::OnShow);
}

// DoCreate comes last so that an OnCreate handler finds the form already listed on the screen. It
// is virtual, and by now the constructors of derived classes have run, so their overrides are
// reached.
void TCustomForm::AfterConstruction() {
    inherited::AfterConstruction();
    ApplyWindowFlags();
    TheScreen().AddForm(this);
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
    // Handlers may still use everything the form owns.
    try {
        // Hiding comes before DoDestroy, which gives the order OnHide, OnDestroy. An exception
        // from either goes to HandleUserActionException and destruction carries on.
        if (Visible())
            SetVisible(false);
        DoDestroy();
    } catch (...) {
        HandleUserActionException(this);
    }
    // Outside the try, so the screen lets go of the form even when a handler raised before
    // SetVisible could pick another active form.
    if (TheScreen().ActiveForm() == this)
        TheScreen().SetActiveForm(nullptr);
    inherited::BeforeDestruction();
}

void TCustomForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    if (!w)
        return;
    // bsSingle and bsSizeable keep this plain window type. bsNone adds a hint to it, while the
    // dialog and tool styles replace it.
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    // Qt hides a widget when its window flags are set, so whether it was shown is noted first and
    // the window is shown again afterwards.
    const bool shown = w->isVisible();
    w->setWindowFlags(flags);
    w->setWindowTitle(ToQString(Caption()));
    if (shown)
        w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    TSyncGuard guard(*this);
    ApplyWindowFlags();
}

namespace {

// Shows the window minimised, maximised or restored to its normal size.
void ShowInWindowState(QWidget& w, TWindowState state) {
    // Each of these Qt calls also makes the widget visible, so a form that is to stay hidden must
    // not get here.
    switch (state) {
    case wsMinimized:
        w.showMinimized();
        break;
    case wsMaximized:
        w.showMaximized();
        break;
    case wsNormal:
        w.showNormal();
        break;
    }
}

} // namespace

void TCustomForm::SetWindowState(TWindowState state) {
    // Stored even when the form is hidden: wsMaximized set before Show is applied later by
    // ShowWindow.
    windowState_ = state;
    QWidget* w = Widget();
    if (!w || !Visible())
        return;
    TSyncGuard guard(*this);
    ShowInWindowState(*w, state);
}

void TCustomForm::TextChanged() {
    if (QWidget* w = Widget())
        w->setWindowTitle(ToQString(Caption()));
}

// A window's Left and Top are where its frame is; Width and Height are its inside.
void TCustomForm::ApplyGeometry() {
    QWidget* w = Widget();
    if (!w)
        return;
    // A form placed inside another control is positioned like an ordinary child.
    if (Parent())
        return TWinControl::ApplyGeometry();
    w->move(Left(), Top());
    w->resize(Width(), Height());
    LayoutMenuBar();
}

// ---- The menu bar ---------------------------------------------------------------------------

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_)
        return;
    // Notifications are dropped for the old menu and requested for the new one, so that
    // Notification can clear menu_ when the menu is destroyed.
    if (menu_)
        menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_)
        menu_->FreeNotification(this);
    RefreshMenuBar();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == opRemove && component == menu_) {
        // Cleared before the refresh, which then finds no menu and removes the bar.
        menu_ = nullptr;
        RefreshMenuBar();
    }
}

void TCustomForm::RefreshMenuBar() {
    QWidget* w = Widget();
    if (!w || IsDestroying())
        return;
    const std::vector<TMenuItem*> tops =
        menu_ ? menu_->VisibleTopItems() : std::vector<TMenuItem*>{};
    // Hidden items and separator lines do not count: a menu with one hidden item and one line gets
    // no bar.
    const bool shows = std::any_of(tops.begin(), tops.end(), [](const TMenuItem* item) {
        return item->Visible() && !item->IsLine();
    });
    if (!shows) {
        delete menuBar_;
        menuBar_ = nullptr;
    } else {
        if (!menuBar_)
            menuBar_ = new QMenuBar(w);
        menu_->FillMenuBar(*menuBar_);
        menuBar_->show();
    }
    // ClientRect depends on whether the bar exists, so the aligned children are laid out again
    // after every rebuild.
    LayoutMenuBar();
    Realign();
}

void TCustomForm::LayoutMenuBar() {
    if (menuBar_)
        menuBar_->setGeometry(0, 0, Width(), menuBar_->sizeHint().height());
}

TRect TCustomForm::ClientRect() const {
    TRect area = TWinControl::ClientRect();
    // Uses the same height hint as LayoutMenuBar, so the client area starts where the bar ends.
    // The cap keeps the height from going negative: with Bottom at 10 and a bar of 22, Top becomes
    // 10.
    if (menuBar_)
        area.Top = std::min(area.Bottom, area.Top + menuBar_->sizeHint().height());
    return area;
}

void TCustomForm::ApplyVisibility() {
    if (Visible())
        ShowWindow();
    else
        HideWindow();
}

void TCustomForm::ShowWindow() {
    QWidget* w = Widget();
    if (!w)
        return;
    if (Parent())
        return TWinControl::ApplyVisibility();
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        // On a 1920 by 1080 screen a 320 by 240 form lands at Left 800, Top 420.
        SetBounds((TheScreen().Width() - Width()) / 2, (TheScreen().Height() - Height()) / 2,
                  Width(), Height());
        ApplyGeometry();
        break;
    default:
        break;
    }
    RefreshMenuBar();
    // Qt applies a change of modality only when the window is next shown, so this must precede the
    // call that shows it.
    w->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
    ShowInWindowState(*w, windowState_);
}

void TCustomForm::HideWindow() {
    if (QWidget* w = Widget())
        w->hide();
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == Visible())
        return;
    if (visible) {
        // OnShow runs while the form is still hidden; if it raises, the form stays hidden.
        DoShow();
        TControl::SetVisible(true);
        Activated();
        if (TWinControl* pending = activeControl_) {
            // A control chosen while the form was hidden is only a wish. Were it left in
            // activeControl_, FocusControl would take it as already focused and skip DoEnter.
            activeControl_ = nullptr;
            if (pending->CanFocus())
                FocusControl(pending);
        } else {
            SelectFirst();
        }
    } else {
        DoHide();
        TControl::SetVisible(false);
        if (TheScreen().ActiveForm() == this) {
            Deactivated();
            TCustomForm* next = nullptr;
            // Searches down from the highest index for another visible form; with none, the active
            // form becomes null.
            for (int i = TheScreen().FormCount() - 1; i >= 0 && !next; --i)
                if (TheScreen().Forms(i) != this && TheScreen().Forms(i)->Visible())
                    next = TheScreen().Forms(i);
            TheScreen().SetActiveForm(next);
        }
    }
}

bool TCustomForm::CloseQuery() {
    // Stays true when no handler is assigned, so the form may close.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A close handler that calls Close again returns here instead of running the handlers a second
    // time.
    if (closing_)
        return;
    if (modal_) {
        // The modal loop runs the close handlers.
        modalResult_ = mrCancel;
        return;
    }
    closing_ = true;
    // Clears the flag on every way out, exceptions included. The form still exists then even after
    // caFree, because Release only posts a message.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{closing_};
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (TheApplication().MainForm() == this)
        TheApplication().Terminate();
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release() {
    // One CM_RELEASE at most is posted through here; a second would be addressed to a form already
    // deleted.
    if (releasing_)
        return;
    releasing_ = true;
    PostMessage(Handle(), CM_RELEASE);
}

// A refused query and caNone both put the result back to mrNone, which keeps ShowModal looping.
// caHide needs no step here, since ShowModal hides the form as it ends.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    // Set before Show because ShowWindow reads it to choose the modality.
    modal_ = true;
    modalResult_ = mrNone;
    // Ends the modal state however ShowModal is left. Exceptions from Hide are caught because one
    // escaping a destructor would end the program.
    struct TEndModal {
        TCustomForm& form;
        ~TEndModal() {
            form.modal_ = false;
            if (form.Visible()) {
                try {
                    form.Hide();
                } catch (...) {
                    HandleUserActionException(&form);
                }
            }
        }
    } endModal{*this};
    Show();
    // Works on a copy, so the driver may install another one while it runs.
    if (const TModalDriver driver = ModalDriver()) {
        // Another round follows only when CloseModal refused the result. Rounds 0 to 99 call the
        // driver; the next one raises.
        for (int round = 0; modalResult_ == mrNone; ++round) {
            if (round == MaxModalDriverRounds)
                throw EInvalidOperation("The modal driver left " + ClassName() + " open");
            driver(*this);
            if (modalResult_ == mrNone)
                throw EInvalidOperation("The modal driver left " + ClassName() +
                                        " without a result");
            CloseModal();
        }
    } else {
        while (modalResult_ == mrNone) {
            // Sleeps until Qt has events, then handles the form messages posted meanwhile, such as
            // a WM_CLOSE that sets the result.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ProcessPostedMessages();
            // Termination counts as a cancel, but still passes through the close handlers in
            // CloseModal.
            if (TheApplication().Terminated())
                modalResult_ = mrCancel;
            if (modalResult_ != mrNone)
                CloseModal();
        }
    }
    // The value is read before endModal hides the form, so an OnHide handler cannot alter what is
    // returned.
    return modalResult_;
}

bool TCustomForm::Active() const {
    return TheScreen().ActiveForm() == this;
}

void TCustomForm::Activated() {
    // Show and the window manager may both report the same activation; OnActivate runs for the
    // first only.
    if (TheScreen().ActiveForm() == this)
        return;
    if (TCustomForm* previous = TheScreen().ActiveForm())
        previous->Deactivated();
    TheScreen().SetActiveForm(this);
    OnActivate(this);
}

void TCustomForm::Deactivated() {
    OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control && control->ParentForm() != this)
        throw EInvalidOperation("The active control must be on the form");
    // A control that cannot take the focus yet is only remembered, without OnExit or OnEnter.
    if (Showing() && (!control || control->CanFocus()))
        FocusControl(control);
    else
        activeControl_ = control;
}

namespace {

// The windowed controls from Control up to (not including) Stop, innermost first.
std::vector<TWinControl*> ChainUpTo(TWinControl* control, const TWinControl* stop) {
    std::vector<TWinControl*> chain;
    // For an edit in a panel on the form, with the form as Stop, this gives the edit, then the
    // panel.
    for (TWinControl* c = control; c && c != stop; c = c->Parent())
        chain.push_back(c);
    return chain;
}

// The innermost container that holds both (A itself when B lies inside it, as a grid's
// in-place editor does); the form when nothing nearer does.
TWinControl* CommonContainer(TWinControl* a, TWinControl* b, TWinControl* form) {
    if (!a || !b)
        return form;
    if (b->HasAsAncestor(a))
        return a;
    // Also covers B being a container of A. For edits in two panels on one page the result is the
    // page, so one panel is left and the other entered.
    for (TWinControl* c = a->Parent(); c; c = c->Parent())
        if (c == b || b->HasAsAncestor(c))
            return c;
    return form;
}

} // namespace

// Leaving runs OnExit of the control and then of each container it leaves, innermost first;
// entering runs OnEnter of each container entered, outermost first, then of the control.
void TCustomForm::FocusControl(TWinControl* control) {
    if (control == activeControl_) {
        if (control)
            control->FocusWidget();
        return;
    }
    if (control && control->ParentForm() != this)
        throw EInvalidOperation("The control is not on this form");
    TWinControl* previous = activeControl_;
    TWinControl* common = CommonContainer(previous, control, this);
    if (previous) {
        try {
            // activeControl_ still names the old control during the exits, which is how a handler
            // that moved the focus is noticed.
            for (TWinControl* leaving : ChainUpTo(previous, common)) {
                leaving->DoExit();
                if (activeControl_ != previous)
                    return; // an exit handler moved the focus itself
            }
        } catch (...) {
            // The widget focus may already have moved, so it is put back to match activeControl_
            // before the exception passes on.
            if (activeControl_ == previous)
                previous->FocusWidget();
            throw;
        }
    }
    // Set before FocusWidget, so a nested call for the same control takes the short branch at the
    // top and raises no second round of events.
    activeControl_ = control;
    if (control) {
        control->FocusWidget();
        std::vector<TWinControl*> entering = ChainUpTo(control, common);
        for (auto it = entering.rbegin(); it != entering.rend(); ++it)
            (*it)->DoEnter();
    }
}

void TCustomForm::ControlRemoved(TControl* control) {
    // Removing a container also drops a focused control inside it. No OnExit runs.
    if (activeControl_ && (activeControl_ == control ||
                           activeControl_->HasAsAncestor(dynamic_cast<TWinControl*>(control))))
        activeControl_ = nullptr;
}

bool TCustomForm::IsShortCut(Word key, TShiftState shift) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* handler = dynamic_cast<TShortCutHandler*>(Components(i)))
            if (handler->IsShortCut(key, shift))
                return true;
    return false;
}

bool TCustomForm::DialogKey(Word key, TShiftState shift) {
    return TWinControl::DialogKey(key, shift);
}

// ---------------------------------------------------------------------------------------------

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
}

TDataModule::~TDataModule() {
    TheScreen().RemoveDataModule(this);
}

void TDataModule::DescribeClass(TClassBuilder<TDataModule>& c) {
    c.Property("OnCreate", &TDataModule::OnCreate);
    c.Property("OnDestroy", &TDataModule::OnDestroy);
}

void TDataModule::AfterConstruction() {
    inherited::AfterConstruction();
    // Listed before DoCreate, as with forms, so an OnCreate handler finds the module on the
    // screen.
    TheScreen().AddDataModule(this);
    DoCreate();
}

void TDataModule::BeforeDestruction() {
    // A failing OnDestroy handler is reported and does not stop the destruction.
    try {
        DoDestroy();
    } catch (...) {
        HandleUserActionException(this);
    }
    inherited::BeforeDestruction();
}

} // namespace platform
