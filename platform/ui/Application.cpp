#include "platform/ui/Application.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TApplication);
KOVI_REGISTER_CLASS(TScreen);

namespace {

// Made by Initialize when the process has no Qt application object of its own.
std::unique_ptr<QApplication>& OwnQtApplication() {
    static std::unique_ptr<QApplication> app;
    return app;
}

} // namespace

TApplication& TheApplication() {
    static const std::unique_ptr<TApplication> application = MakeObject<TApplication>(nullptr);
    return *application;
}

TScreen& TheScreen() {
    static const std::unique_ptr<TScreen> screen = MakeObject<TScreen>(nullptr);
    return *screen;
}

void HandleUserActionException(TObject* sender) noexcept {
    try {
        TheApplication().HandleException(sender);
    } catch (...) {
        // Showing the error failed as well (a dialog script ran out): nothing more can be done
        // at the edge of the event loop.
    }
}

namespace {

// Qt's defaults become the controls' default font and colours, so that a control of the
// default look inherits them instead of setting a font and palette of its own.
void ShareControlDefaults() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const auto font = MakeObject<TFont>();
    QApplication::setFont(font->ToQFont());
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    palette.setColor(QPalette::WindowText, ToQColor(font->Color()));
    palette.setColor(QPalette::Text, ToQColor(font->Color()));
    QApplication::setPalette(palette);
}

// Qt's raster painter splits a fill of more than about a hundred spans into pieces for the
// global thread pool, which starts up to seven threads at a form's first paint (the scroll bars of
// its grids are enough). A form's fills are small: with one pool thread the host's start-up takes
// a few per cent less time and processor time. Nothing else of the program uses the pool.
void KeepFillsOffManyThreads() {
    if (QCoreApplication::instance())
        QThreadPool::globalInstance()->setMaxThreadCount(1);
}

// What the platform sets in the Qt application it runs on.
void AdaptQtApplication() {
    ShareControlDefaults();
    KeepFillsOffManyThreads();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    AdaptQtApplication();
    SetPostedMessageExceptionHandler([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (...) {
            HandleException(this);
        }
    });
}

TApplication::~TApplication() {
    SetPostedMessageExceptionHandler(nullptr);
}

void TApplication::Initialize() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kovi";
    static char* argv[] = {name, nullptr};
    OwnQtApplication() = std::make_unique<QApplication>(argc, argv);
    AdaptQtApplication();
}

void TApplication::SetTitle(const String& title) {
    title_ = title;
    SetDialogApplicationTitle(title);
}

String TApplication::ExeName() const {
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath().toStdString()
                                        : String();
}

void TApplication::SetShowHint(bool v) {
    if (v == showHint_)
        return;
    showHint_ = v;
    for (int i = 0; i < TheScreen().FormCount(); ++i)
        TheScreen().Forms(i)->SetParentShowHint(TheScreen().Forms(i)->ParentShowHint());
}

void TApplication::ProcessMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ProcessPostedMessages();
}

void TApplication::Run() {
    terminated_ = false;
    while (!terminated_) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ProcessPostedMessages();
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->exit(0);
}

void TApplication::HandleException(TObject* sender) {
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const EAbort&) {
        // The silent abort: the user action just ends.
    } catch (const Exception& e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        const Exception wrapped(e.what());
        if (OnException)
            OnException(sender, wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& e) {
    String message = e.Message;
    if (!message.empty() && message.back() != '.' && message.back() != '\n')
        message += '.';
    MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& text, const String& caption, Cardinal flags) {
    const TCustomForm* active = TheScreen().ActiveForm();
    HWND owner = 0;
    if (active)
        owner = const_cast<TCustomForm*>(active)->Handle();
    return platform::MessageBox(owner, text, caption, flags);
}

void TApplication::DestroyForms() {
    while (TheScreen().FormCount() > 0)
        delete TheScreen().Forms(TheScreen().FormCount() - 1);
}

// ---------------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), iconFont_(MakeObject<TFont>()), hintFont_(MakeObject<TFont>()),
      menuFont_(MakeObject<TFont>()) {
}

TScreen::~TScreen() = default;

TWinControl* TScreen::ActiveControl() const {
    return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

int TScreen::Width() const {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen())
            return s->geometry().width();
    return 1024;
}

int TScreen::Height() const {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen())
            return s->geometry().height();
    return 768;
}

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_)
        return;
    const bool wasOverridden = cursor_ != crDefault;
    cursor_ = cursor;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (wasOverridden)
        QApplication::restoreOverrideCursor();
    if (cursor != crDefault)
        QApplication::setOverrideCursor(QCursor(
            cursor == crHourGlass || cursor == crSQLWait ? Qt::WaitCursor : Qt::ArrowCursor));
}

void TScreen::AddForm(TCustomForm* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
        forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    std::erase(forms_, form);
    if (activeForm_ == form)
        activeForm_ = nullptr;
}

void TScreen::AddDataModule(TDataModule* module) {
    if (std::find(dataModules_.begin(), dataModules_.end(), module) == dataModules_.end())
        dataModules_.push_back(module);
}

void TScreen::RemoveDataModule(TDataModule* module) {
    std::erase(dataModules_, module);
}

void TScreen::SetActiveForm(TCustomForm* form) {
    activeForm_ = form;
}

} // namespace platform
