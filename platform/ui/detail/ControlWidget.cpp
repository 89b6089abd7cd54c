#include "platform/ui/detail/ControlWidget.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/detail/Guarded.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace platform::ui_detail {
namespace {

TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// The control under the mouse: a graphic child of the window, or the window itself.
TControl& MouseTarget(TWinControl& window, TPoint p) {
    TControl* child = window.ControlAtPos(p);
    if (child && !dynamic_cast<TWinControl*>(child) && child->IsEnabled())
        return *child;
    return window;
}

} // namespace

TWidgetBridge::TWidgetBridge(TWinControl& control, QWidget& widget)
    : QObject(&widget), control_(&control), widget_(&widget) {
    widget.installEventFilter(this);
}

TWidgetBridge::~TWidgetBridge() {
    if (control_ && control_->widget_ == widget_) {
        control_->widget_ = nullptr;
        control_->bridge_ = nullptr;
    }
}

bool TWidgetBridge::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_ || !control_)
        return false;
    // Nothing may escape into Qt's event loop: the exception ends the user action here.
    return RunGuarded(control_, true, [&] { return Filter(event); });
}

namespace {

// The widget's own handling, without Qt passing an ignored event on to the parents.
void DeliverTo(QWidget* widget, QEvent* event) {
    static_cast<QObject*>(widget)->event(event);
}

} // namespace

// Keys are handled by the control whose widget receives them and then given to that widget
// directly: a key the widget ignores must not travel on to the parent windows, whose controls
// have had their say through key preview already.
void TWidgetBridge::Key(QEvent* event) {
    // A handler may free the control (and so this bridge and the widget).
    const QPointer<TWidgetBridge> alive(this);
    const auto gone = [&] {
        return !alive || !control_;
    };
    const auto Deliver = [&](QEvent* e) {
        if (!gone())
            DeliverTo(widget_, e);
    };
    auto* key = static_cast<QKeyEvent*>(event);
    Word vk = VirtualKeyFromQt(key->key(), key->modifiers() & Qt::KeypadModifier);
    const TShiftState shift = ShiftStateFromQt(key->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        if (vk == 0 || !control_->HandleKeyUp(vk, shift))
            Deliver(event);
        return;
    }
    if ((vk != 0 && control_->HandleKeyDown(vk, shift)) || gone())
        return;
    const QString text = key->text();
    if (text.size() != 1 || text[0].unicode() >= 0x80 || text[0].unicode() == 0) {
        Deliver(event);
        return;
    }
    char ch = static_cast<char>(text[0].unicode());
    const char typed = ch;
    if (control_->HandleKeyPress(ch) || gone())
        return;
    if (ch == typed) {
        Deliver(event);
        return;
    }
    // A handler changed the character: the widget gets the new one instead.
    QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(ch)));
    Deliver(&changed);
}

bool TWidgetBridge::Filter(QEvent* event) {
    TWinControl& control = *control_;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        Key(event);
        event->accept(); // handled here: Qt must not pass it on to the parent windows
        return true;
    case QEvent::FocusIn:
        control.WidgetFocused();
        return false;
    case QEvent::Polish:
        control.WidgetPolishing();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        TControl& target = MouseTarget(control, {pos.x(), pos.y()});
        const int x = pos.x() - (&target == &control ? 0 : target.Left());
        const int y = pos.y() - (&target == &control ? 0 : target.Top());
        const TShiftState shift = ShiftStateFromQt(mouse->modifiers(), mouse->buttons());
        if (event->type() == QEvent::MouseButtonPress)
            target.MouseDownAt(ButtonOf(mouse->button()), shift, x, y);
        else if (event->type() == QEvent::MouseButtonRelease)
            target.MouseUpAt(ButtonOf(mouse->button()), shift, x, y);
        else if (event->type() == QEvent::MouseButtonDblClick)
            target.DoubleClickAt(shift, x, y);
        else
            target.MouseMoveAt(shift, x, y);
        return false;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        TControl& target = MouseTarget(control, {menu->pos().x(), menu->pos().y()});
        if (!target.PopupMenu())
            return false;
        target.ContextMenuAt(menu->pos().x(), menu->pos().y());
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move: {
        const QPoint pos = widget_->isWindow() ? widget_->pos() : widget_->geometry().topLeft();
        control.WidgetGeometryChanged(pos.x(), pos.y(), widget_->width(), widget_->height());
        return false;
    }
    case QEvent::Close:
        // The window manager asks: the form decides whether it closes, hides or frees itself.
        if (auto* form = dynamic_cast<TCustomForm*>(&control)) {
            event->ignore();
            form->Close();
            return true;
        }
        return false;
    case QEvent::WindowActivate:
        if (auto* form = dynamic_cast<TCustomForm*>(&control))
            form->Activated();
        return false;
    default:
        return false;
    }
}

void TControlWidget::paintEvent(QPaintEvent* event) {
    if (!control_)
        return;
    QPainter painter(this);
    const QRect r = event->rect();
    RunGuarded(control_, [&] {
        control_->PaintWidget(painter, Bounds(r.x(), r.y(), r.width(), r.height()));
    });
}

} // namespace platform::ui_detail
