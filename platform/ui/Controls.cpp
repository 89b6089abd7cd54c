/*
 * Keeps a tree of controls, with parent, bounds, colours, font and input state, and mirrors its
 * windowed part onto Qt widgets. A windowed control owns a widget made in AfterConstruction; a
 * graphic control has none and is painted by its parent in PaintWidget. Setters change the
 * control's fields first and then call a virtual "Changed" method, which updates the widget, the
 * children or the parent's layout. Changes that start in Qt come back through methods such as
 * WidgetGeometryChanged and WidgetFocused, and TSyncGuard marks updates under way so that the two
 * directions do not feed each other. Colour, font and hint settings flow from parent to child
 * while the child's Parent flags are set. Mouse and key input passes through the "At" and "Handle"
 * methods, which settle clicks, shortcuts and focus moves around the overridable handlers.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PainterCanvas.h"
#include "platform/ui/detail/ControlWidget.h"
#include "platform/ui/detail/QtText.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TControl);
KOVI_REGISTER_CLASS(TWinControl);
KOVI_REGISTER_CLASS(TGraphicControl);
KOVI_REGISTER_CLASS(TCustomControl);

namespace {

// Several cursors share one Qt shape, and a value without a case gets the arrow. CursorChanged
// deals with crDefault before it calls this.
Qt::CursorShape CursorShapeOf(TCursor cursor) {
    switch (cursor) {
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    case crNone:
        return Qt::BlankCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// "short|long": the part before the bar shows as the tooltip.
String ShortHint(const String& hint) {
    // "Open|Opens a file" gives "Open", and a hint without a bar is shown whole. "|Opens a file"
    // gives an empty string, which means no tooltip.
    const auto bar = hint.find('|');
    return bar == String::npos ? hint : hint.substr(0, bar);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(MakeObject<TFont>()) {
    // The font reports its changes here whether a caller edited it or ParentPropertiesChanged
    // copied the parent's values into it. The copyingParentFont_ flag tells the two apart.
    font_->OnChange = [this](TObject*) {
        FontChangedByUser();
    };
}

// The parent's child list holds a plain pointer to this control, so it must be taken out here. A
// parent destroyed first has already set parent_ to null.
TControl::~TControl() {
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::DescribeClass(TClassBuilder<TControl>& c) {
    c.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    c.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors);
    c.Property("Caption", &TControl::Caption, &TControl::SetCaption).TypeName("TCaption");
    c.Property("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace);
    c.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
    c.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    c.Property("Font", &TControl::Font, &TControl::SetFont);
    c.Property("Height", &TControl::Height, &TControl::SetHeight);
    c.Property("Hint", &TControl::Hint, &TControl::SetHint);
    c.Property("Left", &TControl::Left, &TControl::SetLeft);
    c.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    c.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    c.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Default(true);
    c.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    c.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    c.Property("Top", &TControl::Top, &TControl::SetTop);
    c.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    c.Property("Width", &TControl::Width, &TControl::SetWidth);
    c.Property("OnClick", &TControl::OnClick);
    c.Property("OnDblClick", &TControl::OnDblClick);
    c.Property("OnMouseDown", &TControl::OnMouseDown);
    c.Property("OnMouseMove", &TControl::OnMouseMove);
    c.Property("OnMouseUp", &TControl::OnMouseUp);
    c.Property("OnResize", &TControl::OnResize);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // Checked before anything changes, so a refused parent leaves the control where it was. For a
    // control that is not a TWinControl the cast gives null and HasAsAncestor answers false, as
    // such a control can have no children.
    if (parent == this || (parent && parent->HasAsAncestor(dynamic_cast<TWinControl*>(this))))
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
    // Runs once parent_ is set, because the colour, font and hint setting are read from the new
    // parent. Without a parent the control keeps the values it had.
    ParentPropertiesChanged();
}

// Climbs to the top of the tree and tests that control alone. The result is null when the top is
// not a form; a form without parent returns itself, which is why callers compare the result with
// this.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

// A control is not its own ancestor; ContainsControl adds that case.
bool TControl::HasAsAncestor(const TWinControl* control) const {
    if (!control)
        return false;
    for (const TWinControl* p = parent_; p; p = p->parent_)
        if (p == control)
            return true;
    return false;
}

// Negative sizes become 0, so a width of -5 is stored as 0. Unchanged bounds return early, which
// also ends the chain of layout calls once everything is in place.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const int oldWidth = width_;
    const int oldHeight = height_;
    // The parent repaints because the control may uncover a part of it; the control's own
    // Invalidate covers just the new place.
    if (parent_ && (width != width_ || height != height_ || left != left_ || top != top_))
        parent_->Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // The new bounds are stored by now, and the old size is passed along so that overrides can
    // work out the difference, as AnchorChildren needs.
    BoundsChanged(oldWidth, oldHeight);
}

// An aligned control that changes its bounds makes the parent lay out again. This does not recurse
// when the parent's AlignControls caused the change, since that holds alignDisabled_ above 0
// meanwhile. A pure move does not call Resize.
void TControl::BoundsChanged(int oldWidth, int oldHeight) {
    Invalidate();
    if (parent_ && align_ != alNone)
        parent_->AlignControls();
    if (oldWidth != width_ || oldHeight != height_)
        Resize();
}

// Adds Left and Top of the control and its ancestors, the topmost one's being taken as its place
// on the screen. Point (5, 5) in a control at (10, 20) on a form at (300, 200) becomes (315, 225).
TPoint TControl::ClientToScreen(TPoint p) const {
    for (const TControl* c = this; c; c = c->parent_) {
        p.X += c->left_;
        p.Y += c->top_;
    }
    return p;
}

// Finds where the control's own (0, 0) lies on the screen and subtracts it: with an origin of
// (310, 220), screen point (315, 225) gives (5, 5).
TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint origin = ClientToScreen({0, 0});
    return {p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign align) {
    if (align == align_)
        return;
    // The parent lays out even when the new value is alNone: this control then keeps its bounds
    // and its siblings take up the room it held.
    align_ = align;
    if (parent_)
        parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    VisibleChanged();
}

// AlignControls passes over hidden controls, so hiding an aligned one gives its room to the others
// and showing it takes the room back.
void TControl::VisibleChanged() {
    if (parent_) {
        parent_->Invalidate();
        if (align_ != alNone)
            parent_->AlignControls();
    }
}

// Visible is the control's own flag; this also asks the ancestors, so a visible control on a
// hidden panel is not showing. IsEnabled does the same for Enabled.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged() {
    Invalidate();
}

bool TControl::IsEnabled() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

void TControl::SetColor(TColor color) {
    // Cleared before the comparison: setting a colour explicitly cuts the tie to the parent's even
    // if the colour happens to be the same.
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    // The control's own palette is settled before the children are asked to follow, as their
    // widgets inherit from this one.
    ColorChanged();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentPropertiesChanged();
}

// Turning the flag on takes the parent's colour at once; turning it off keeps the present colour
// and just stops following.
void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v)
        ParentPropertiesChanged();
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v)
        ParentPropertiesChanged();
}

// A change made by a caller ends ParentFont, while a copy of the parent's font leaves it on. In
// both cases the children are told, and those with ParentFont copy the new values, so a font
// change runs down the tree through this method.
void TControl::FontChangedByUser() {
    if (!copyingParentFont_)
        parentFont_ = false;
    FontChanged();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->controls_)
            child->ParentPropertiesChanged();
}

// Brings the control in line with its parent where the Parent flags ask for it. The comparisons
// stop the walk down the tree at controls that already match.
void TControl::ParentPropertiesChanged() {
    if (!parent_)
        return;
    if (parentColor_ && parent_->color_ != color_) {
        color_ = parent_->color_;
        ColorChanged();
        // Colour has to be passed on by hand here, because color_ is set directly and not through
        // SetColor, which would clear parentColor_.
        if (auto* win = dynamic_cast<TWinControl*>(this))
            for (TControl* child : win->controls_)
                child->ParentPropertiesChanged();
    }
    if (parentFont_ && !(parent_->font_->Values() == font_->Values())) {
        // Set around the copy because SetValues leads back into FontChangedByUser, which would
        // otherwise take it for a caller's change and clear parentFont_.
        copyingParentFont_ = true;
        font_->SetValues(parent_->font_->Values()); // passes on to the children
        copyingParentFont_ = false;
    }
    if (parentShowHint_)
        HintChanged();
}

void TControl::SetHint(const String& hint) {
    if (hint == hint_)
        return;
    hint_ = hint;
    HintChanged();
}

void TControl::SetShowHint(bool v) {
    parentShowHint_ = false;
    showHint_ = v;
    HintChanged();
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    HintChanged();
}

// Climbs as long as the control defers to its parent, and uses the ShowHint of the first one that
// does not. A control without parent answers with its own value, whatever its ParentShowHint.
bool TControl::EffectiveShowHint() const {
    const TControl* c = this;
    while (c->parentShowHint_ && c->parent_)
        c = c->parent_;
    return c->showHint_;
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    CursorChanged();
}

void TControl::SetPopupMenu(TCustomPopupMenu* menu) {
    if (menu == popupMenu_)
        return;
    // The request for a free notification is withdrawn from the old menu and made to the new one,
    // so the control hears of the destruction of the menu it points to.
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // The menu is going away; without this, ContextMenuAt would follow a dangling pointer.
    if (operation == opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::SetText(const String& text) {
    if (text == text_)
        return;
    text_ = text;
    TextChanged();
}

// A control without a widget of its own is drawn on its parent's, so its bounds there are marked.
// update() paints later and can merge requests, while Repaint paints before it returns.
void TControl::Invalidate() {
    if (parent_ && parent_->Widget())
        parent_->Widget()->update(left_, top_, width_, height_);
}

void TControl::Repaint() {
    if (parent_ && parent_->Widget())
        parent_->Widget()->repaint(left_, top_, width_, height_);
}

// The end of controls_ is the front: PaintWidget draws in list order and ControlAtPos searches
// from the back. AlignControls follows the same list, so this can also change the order in which
// controls of equal Align are placed. The tab order is kept in tabList_ and stays as it is.
void TControl::BringToFront() {
    if (!parent_)
        return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* win = dynamic_cast<TWinControl*>(this); win && win->Widget())
        win->Widget()->raise();
    Invalidate();
}

// Sends the message straight to WndProc and returns its Result, which is 0 unless a handler sets
// it. The message is a local, so the result can be read even after a handler has freed the
// control.
LRESULT TControl::Perform(Cardinal msg, WPARAM wParam, LPARAM lParam) {
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

// Returns the handler it replaces, empty if there was none, so that the new one can call it or the
// caller can put it back. Setting an empty handler sends the message to DefaultHandler again.
TControl::TMessageHandler TControl::SetMessageHandler(Cardinal msg, TMessageHandler handler) {
    TMessageHandler previous = std::move(messageHandlers_[msg]);
    messageHandlers_[msg] = std::move(handler);
    return previous;
}

void TControl::WndProc(TMessage& message) {
    const auto it = messageHandlers_.find(message.Msg);
    if (it != messageHandlers_.end() && it->second) {
        // A copy: the handler may replace itself or free the control.
        const TMessageHandler handler = it->second;
        // Nothing of the control may be used after this call, as the handler may have freed it.
        handler(message);
        return;
    }
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage&) {
}

// While PaintTo runs this is the canvas being painted on. At other times it is the canvas of a 1
// by 1 bitmap, made on first use, which serves for measuring text; drawing on it shows nowhere.
// Its font is assigned on each call so that measurements follow the current font.
TCanvas& TControl::CurrentCanvas() {
    if (paintCanvas_)
        return *paintCanvas_;
    if (!measureSurface_)
        measureSurface_ = std::make_unique<TBitmap>(1, 1);
    TCanvas& canvas = measureSurface_->Canvas();
    canvas.Font().Assign(font_.get());
    return canvas;
}

void TControl::PaintTo(TCanvas& canvas) {
    // The former canvas is put back on both ways out, after an exception too. Otherwise
    // CurrentCanvas would go on returning a canvas that may no longer exist.
    TCanvas* previous = paintCanvas_;
    paintCanvas_ = &canvas;
    canvas.Font().Assign(font_.get());
    canvas.Brush().SetColor(color_);
    try {
        Paint();
    } catch (...) {
        paintCanvas_ = previous;
        throw;
    }
    paintCanvas_ = previous;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    OnMouseMove(this, shift, x, y);
}

void TControl::MouseDownAt(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft)
        leftButtonDown_ = true;
    MouseDown(button, shift, x, y);
}

void TControl::MouseUpAt(TMouseButton button, TShiftState shift, int x, int y) {
    // Decided before MouseUp runs, and the flag is cleared first too, so a handler finds the press
    // already finished. A click needs the left button pressed and released on this control: a
    // press followed by a release outside ClientRect gives MouseUp but no Click.
    const bool click = button == mbLeft && leftButtonDown_;
    if (button == mbLeft)
        leftButtonDown_ = false;
    MouseUp(button, shift, x, y);
    if (click && ClientRect().Contains({x, y}))
        Click();
}

void TControl::MouseMoveAt(TShiftState shift, int x, int y) {
    MouseMove(shift, x, y);
}

void TControl::DoubleClickAt(TShiftState shift, int x, int y) {
    // The release that follows a double click is no click of its own.
    leftButtonDown_ = false;
    // Calls MouseDown and not MouseDownAt, which would set leftButtonDown_ again. Press, release,
    // double click, release thus gives one Click and one DblClick.
    MouseDown(mbLeft, shift + TShiftState{ssDouble}, x, y);
    DblClick();
}

void TControl::ContextMenuAt(int x, int y) {
    if (!popupMenu_)
        return;
    // Set before the menu opens, so that code run by the menu can see which control it was opened
    // for.
    popupMenu_->PopupComponent = this;
    const TPoint screen = ClientToScreen({x, y});
    popupMenu_->Popup(screen.X, screen.Y);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
}

TWinControl::~TWinControl() {
    // Children outlive their parent's widget unharmed: their widgets leave it first, so that
    // Qt does not delete what their controls own.
    for (TControl* child : controls_) {
        // The link is cut directly, since RemoveControl would erase from the list this loop is
        // walking.
        child->parent_ = nullptr;
        if (auto* win = dynamic_cast<TWinControl*>(child); win && win->Widget())
            win->Widget()->setParent(nullptr);
    }
    controls_.clear();
    tabList_.clear();
    // The bridge and the widget are detached before the delete, because Qt can still deliver
    // events while a widget is being destroyed and this control is already partly gone.
    if (bridge_)
        bridge_->Detach();
    if (auto* w = dynamic_cast<ui_detail::TControlWidget*>(widget_))
        w->Detach();
    delete widget_;
    if (handle_)
        ReleaseWindowHandle(handle_);
}

void TWinControl::DescribeClass(TClassBuilder<TWinControl>& c) {
    c.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
    c.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Property("OnEnter", &TWinControl::OnEnter);
    c.Property("OnExit", &TWinControl::OnExit);
    c.Property("OnKeyDown", &TWinControl::OnKeyDown);
    c.Property("OnKeyPress", &TWinControl::OnKeyPress);
    c.Property("OnKeyUp", &TWinControl::OnKeyUp);
}

// The widget is made here and not in the constructor because CreateWidget and SyncWidget are
// virtual: during the base constructor a derived class's overrides would not be called. Until then
// Widget-dependent methods find no widget and do nothing to it.
void TWinControl::AfterConstruction() {
    inherited::AfterConstruction();
    // The application catches what posted messages to this window raise.
    TheApplication();
    {
        TSyncGuard guard(*this);
        widget_ = CreateWidget();
        bridge_ = new ui_detail::TWidgetBridge(*this, *widget_);
        // The control owns the widget and deletes it in its destructor, so closing the window must
        // not delete it first.
        widget_->setAttribute(Qt::WA_DeleteOnClose, false);
        SyncWidget();
    }
    // Children given to this control in a derived constructor came before its widget.
    for (TControl* child : controls_)
        if (auto* win = dynamic_cast<TWinControl*>(child); win && win->Widget())
            win->AttachWidgetToParent();
}

QWidget* TWinControl::CreateWidget() {
    return new ui_detail::TControlWidget(*this);
}

// Pushes the control's whole state to a new widget. The parent comes first, since RefreshPalette
// checks for it and Qt hides a widget whose parent changes; visibility comes last, so that the
// widget appears with its final place and colours.
void TWinControl::SyncWidget() {
    QWidget* w = Widget();
    if (!w)
        return;
    if (Parent() && Parent()->Widget())
        w->setParent(Parent()->Widget());
    ApplyGeometry();
    w->setEnabled(Enabled());
    RefreshPalette();
    HintChanged();
    CursorChanged();
    w->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
    ApplyVisibility();
}

// A widget gets a font or palette of its own only where the one it inherits differs: a control
// of its parent's colours and font shares the parent's, as plain Qt widgets do.
void TWinControl::ApplyPalette(QWidget& widget) {
    const QFont font = Font()->ToQFont();
    if (widget.font() != font)
        widget.setFont(font);
    const QColor face = ToQColor(Color());
    const QColor text = ToQColor(Font()->Color());
    // Qt's text fields fill their background with the Base role. It takes the control's colour
    // just where ColorsTextBackground asks for it, and otherwise keeps the inherited one.
    const bool base = ColorsTextBackground();
    const QPalette& shown = widget.palette();
    if (shown.color(QPalette::Window) == face && shown.color(QPalette::WindowText) == text &&
        shown.color(QPalette::Text) == text && (!base || shown.color(QPalette::Base) == face))
        return;
    QPalette palette = shown;
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    if (base)
        palette.setColor(QPalette::Base, face);
    widget.setPalette(palette);
}

void TWinControl::RefreshPalette() {
    QWidget* w = Widget();
    if (!w)
        return;
    // A control works its palette out against what its widget inherits: once the widget sits in
    // its parent's (SetParent takes the parent's font and colour first and moves the widget
    // there next), or before its window first shows; a form without parent at once. A font set
    // before the move would be the widget's own for good, and costly to set.
    const bool attached = Parent() ? Parent()->Widget() && w->parentWidget() == Parent()->Widget()
                                   : dynamic_cast<TCustomForm*>(this) != nullptr;
    // A pending palette is applied when AttachWidgetToParent calls this again, or at the latest by
    // WidgetPolishing. Changes of colour or font made meanwhile need no record, as ApplyPalette
    // reads the current values.
    palettePending_ = !attached;
    if (palettePending_)
        return;
    ApplyPalette(*w);
    ApplyChildPalettes();
}

void TWinControl::WidgetPolishing() {
    if (palettePending_)
        if (QWidget* w = Widget()) {
            palettePending_ = false;
            ApplyPalette(*w);
        }
}

void TWinControl::ApplyChildPalettes() {
    // Qt has passed this widget's new palette on to the children that inherit it; those whose
    // own colours differ now need theirs.
    for (TControl* child : controls_)
        if (auto* win = dynamic_cast<TWinControl*>(child); win && win->Widget()) {
            win->ApplyPalette(*win->Widget());
            win->ApplyChildPalettes();
        }
}

void TWinControl::ApplyGeometry() {
    if (QWidget* w = Widget())
        w->setGeometry(Left(), Top(), Width(), Height());
}

void TWinControl::ApplyVisibility() {
    QWidget* w = Widget();
    if (!w)
        return;
    // A window without parent shows only as a form does; a child follows its parent.
    if (Parent())
        w->setVisible(Visible());
}

String TWinControl::WindowClassName() const {
    return windowClassName_.empty() ? ClassName() : windowClassName_;
}

// The handle is allocated on first request, so a control nobody asks for one has none. It stays
// the same until the destructor releases it.
HWND TWinControl::Handle() {
    if (!handle_)
        handle_ = AllocateWindowHandle(*this);
    return handle_;
}

void TWinControl::SetParent(TWinControl* parent) {
    // Throws for an impossible parent before the widget is touched, and otherwise sets Parent(),
    // which the next call reads.
    inherited::SetParent(parent);
    AttachWidgetToParent();
}

void TWinControl::AttachWidgetToParent() {
    if (QWidget* w = Widget()) {
        TSyncGuard guard(*this);
        // Qt hides the widget and moves it to (0, 0) when its parent changes, so geometry and
        // visibility are applied again below. Without a parent ApplyVisibility does nothing and
        // the widget stays hidden.
        w->setParent(Parent() ? Parent()->Widget() : nullptr);
        RefreshPalette();
        ApplyGeometry();
        ApplyVisibility();
    }
}

// The new control goes to the end of both lists, which puts it in front of its siblings and last
// in the tab order. SetParent has taken it out of its former parent before this.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* win = dynamic_cast<TWinControl*>(control))
        tabList_.push_back(win);
    if (control->align_ != alNone)
        AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    // The form is told while the control still has its parent, so questions such as HasAsAncestor
    // still get the old answer.
    ControlRemovedFromTree(control);
    std::erase(controls_, control);
    if (auto* win = dynamic_cast<TWinControl*>(control))
        std::erase(tabList_, win);
    control->parent_ = nullptr;
    Invalidate();
}

void TWinControl::ControlRemovedFromTree(TControl* control) {
    if (TCustomForm* form = ParentForm())
        form->ControlRemoved(control);
}

bool TWinControl::ContainsControl(const TControl* control) const {
    return control && (control == this || control->HasAsAncestor(this));
}

// Searches direct children from front to back, with the point in this control's coordinates. When
// disabled controls are not allowed they are passed over, and one lying behind can be found
// instead.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p))
            return c;
    }
    return nullptr;
}

void TWinControl::SetTabStop(bool v) {
    tabStop_ = v;
    if (QWidget* w = Widget())
        w->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const {
    if (!Parent())
        return -1;
    const auto& list = Parent()->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The control leaves the list first, so the position counts among the others. In A, B, C, giving A
// the order 1 leaves B, C and inserts to B, A, C; an order of 99 is clamped to 2, the end. Without
// a parent the call has no effect.
void TWinControl::SetTabOrder(int order) {
    if (!Parent())
        return;
    auto& list = Parent()->tabList_;
    std::erase(list, this);
    const auto index =
        static_cast<std::size_t>(std::clamp(order, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

// A control comes before its own children, and these before its next sibling, so Tab goes through
// a panel's contents before moving on.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* child : tabList_) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

// Walks the flattened tab order in a circle from current, taking n steps at most, and returns null
// when no other control qualifies. A null current starts at the first control, or at the last
// going backwards.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward,
                                          bool checkTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t start = std::find(list.begin(), list.end(), current) - list.begin();
    if (start == n)
        start = forward ? -1 : n; // not in the list: start before the first or after the last
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        std::ptrdiff_t i = forward ? start + step : start - step;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder. With three controls, going back from index 0 gives -1, then 2, the last one.
        i = ((i % n) + n) % n;
        TWinControl* candidate = list[static_cast<std::size_t>(i)];
        if (candidate == current)
            continue;
        if ((!checkTabStop || candidate->TabStop()) && candidate->CanFocus())
            return candidate;
    }
    return nullptr;
}

bool TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    TWinControl* next = FindNextControl(current, forward, checkTabStop);
    if (!next)
        return false;
    next->SetFocus();
    return true;
}

bool TWinControl::SelectFirst() {
    return SelectNext(nullptr, true, true);
}

// The loop includes the form, so nothing on a hidden or disabled form can take the focus. TabStop
// plays no part: a control outside the tab order can still be focused.
bool TWinControl::CanFocus() const {
    const TCustomForm* form = ParentForm();
    if (!form)
        return false;
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* form = ParentForm();
    if (form == this) {
        BringToFront();
        return;
    }
    // CanFocus is also false without a form, so form is not null below this check.
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    form->FocusControl(this);
}

bool TWinControl::Focused() const {
    const TCustomForm* form = ParentForm();
    return form && form != this && form->ActiveControl() == this;
}

void TWinControl::FocusWidget() {
    if (QWidget* w = Widget())
        w->setFocus(Qt::OtherFocusReason);
}

// Passes a focus that Qt gave the widget, by a mouse click for example, on to the form. When the
// form already has this control as its active one there is nothing left to do.
void TWinControl::WidgetFocused() {
    TCustomForm* form = ParentForm();
    if (!form || form == this || form->ActiveControl() == this)
        return;
    form->FocusControl(this);
}

bool TWinControl::WantsKey(Word, TShiftState) const {
    return false;
}

// Returns true when the key is used up and the widget must not see it. The key goes to shortcuts,
// then to the form if KeyPreview is on, then to this control, and last to focus and dialog
// handling; a handler stops the sequence by setting key to 0.
bool TWinControl::HandleKeyDown(Word& key, TShiftState shift) {
    TCustomForm* form = ParentForm();
    // Shortcuts come first, as a menu's accelerator works wherever the focus is.
    if (form && form->IsShortCut(key, shift)) {
        key = 0;
        return true;
    }
    if (form && form != this && form->KeyPreview()) {
        form->KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    KeyDown(key, shift);
    if (key == 0)
        return true;
    // A control that wants the key, such as Tab or Return for itself, leaves it to its widget, and
    // the dialog handling below is skipped.
    if (!form || WantsKey(key, shift))
        return false;
    if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        form->SelectNext(form == this ? nullptr : this, !shift.Contains(ssShift), true);
        // Tab counts as used even when SelectNext found no control to go to, which keeps Qt from
        // moving the focus in its own order.
        return true;
    }
    if (key == VK_RETURN || key == VK_ESCAPE)
        return form->DialogKey(key, shift);
    return false;
}

// A handler swallows the character by setting it to 0; the form sees it first when KeyPreview is
// on, and can keep it from the control. HandleKeyUp works the same way.
bool TWinControl::HandleKeyPress(char& key) {
    TCustomForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyPress(key);
        if (key == 0)
            return true;
    }
    KeyPress(key);
    return key == 0;
}

bool TWinControl::HandleKeyUp(Word& key, TShiftState shift) {
    TCustomForm* form = ParentForm();
    if (form && form != this && form->KeyPreview()) {
        form->KeyUp(key, shift);
        if (key == 0)
            return true;
    }
    KeyUp(key, shift);
    return key == 0;
}

// Offers the key to the windowed children in list order, each passing it on to its own, until one
// accepts it. A hidden or disabled child is skipped together with everything in it.
bool TWinControl::DialogKey(Word key, TShiftState shift) {
    for (TControl* child : controls_)
        if (auto* win = dynamic_cast<TWinControl*>(child);
            win && win->Showing() && win->IsEnabled())
            if (win->DialogKey(key, shift))
                return true;
    return false;
}

void TWinControl::WidgetGeometryChanged(int left, int top, int width, int height) {
    // The change comes from the control setting its own widget, so its fields already hold the new
    // bounds.
    if (WidgetSyncing())
        return;
    const bool moved = left != Left() || top != Top();
    if (!moved && width == Width() && height == Height())
        return;
    {
        // Keeps BoundsChanged from setting the geometry on the widget it has just come from.
        TSyncGuard guard(*this);
        SetBounds(left, top, width, height);
    }
    // Packs the position as Windows does, with left in the low 16 bits and top in the high ones:
    // (10, 20) gives 20 * 65536 + 10 = 1310730. The masks keep the sign bits of a negative left
    // out of the upper half; -5 becomes 0xFFFB.
    if (moved)
        Perform(WM_MOVE, 0, static_cast<LPARAM>((top & 0xFFFF) << 16 | (left & 0xFFFF)));
}

// The widget is sized first, then the children are placed, and the inherited part comes last, so
// Resize finds the children already in their new places.
void TWinControl::BoundsChanged(int oldWidth, int oldHeight) {
    if (!WidgetSyncing()) {
        TSyncGuard guard(*this);
        ApplyGeometry();
    }
    AnchorChildren(Width() - oldWidth, Height() - oldHeight);
    AlignControls();
    inherited::BoundsChanged(oldWidth, oldHeight);
}

// Applies the change of the parent's size to children without Align. If the parent grows by 50, a
// child at left 300 and 80 wide becomes 130 wide with both akLeft and akRight, moves to left 350
// with akRight alone, and otherwise stays. Height works the same way with akTop and akBottom.
void TWinControl::AnchorChildren(int dw, int dh) {
    if (dw == 0 && dh == 0)
        return;
    for (TControl* c : controls_) {
        if (c->Align() != alNone)
            continue;
        const TAnchors a = c->Anchors();
        int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                width += dw;
            else
                left += dw;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                height += dh;
            else
                top += dh;
        }
        c->SetBounds(left, top, width, height);
    }
}

// The counter allows nested pauses, and the layout runs when the last one ends. AlignControls does
// not record that it was called during a pause, so the layout is done here in any case. A surplus
// call is ignored.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
        AlignControls();
}

void TWinControl::AlignControls() {
    if (alignDisabled_ > 0)
        return;
    ++alignDisabled_; // children's bounds changes must not realign again
    TRect area = ClientRect();
    // The order of this list decides who gets the corners: top and bottom controls take the full
    // width, left and right ones the height that remains, and client ones the rest. In 300 by 200,
    // a top control 30 high leaves 170; a left one 50 wide then gets (0, 30) and height 170, and
    // the client one (50, 30) with 250 by 170.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            if (c->Align() != align || !c->Visible())
                continue;
            switch (align) {
            case alTop:
                c->SetBounds(area.Left, area.Top, area.Width(), c->Height());
                // Read again after SetBounds, so the area shrinks by the height the control really
                // has now.
                area.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(area.Left, area.Bottom - c->Height(), area.Width(), c->Height());
                area.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(area.Left, area.Top, c->Width(), area.Height());
                area.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(area.Right - c->Width(), area.Top, c->Width(), area.Height());
                area.Right -= c->Width();
                break;
            case alClient:
                // The area is not reduced here, so several client controls lie on top of one
                // another.
                c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
                break;
            default:
                break;
            }
        }
    }
    // Lowered directly and not through EnableAlign, which would start another layout at 0.
    --alignDisabled_;
}

void TWinControl::VisibleChanged() {
    {
        TSyncGuard guard(*this);
        ApplyVisibility();
    }
    inherited::VisibleChanged();
}

void TWinControl::EnabledChanged() {
    // The control's own flag is enough, as Qt disables the child widgets of a disabled widget
    // itself.
    if (QWidget* w = Widget())
        w->setEnabled(Enabled());
    inherited::EnabledChanged();
}

void TWinControl::ColorChanged() {
    RefreshPalette();
    Invalidate();
}

void TWinControl::FontChanged() {
    RefreshPalette();
    Invalidate();
}

void TWinControl::TextChanged() {
    Invalidate();
}

void TWinControl::HintChanged() {
    // The tooltip needs both the application's ShowHint and the one in effect for this control; an
    // empty text removes it. Children that follow their parent are updated below, because their
    // effective setting may have changed with this one.
    if (QWidget* w = Widget())
        w->setToolTip(TheApplication().ShowHint() && EffectiveShowHint()
                          ? ToQString(ShortHint(Hint()))
                          : QString());
    for (TControl* child : controls_)
        if (child->ParentShowHint())
            child->HintChanged();
}

void TWinControl::CursorChanged() {
    if (QWidget* w = Widget()) {
        // Unsetting lets the widget show its parent's cursor, which setting an arrow would
        // override.
        if (Cursor() == crDefault)
            w->unsetCursor();
        else
            w->setCursor(CursorShapeOf(Cursor()));
    }
}

void TWinControl::Invalidate() {
    if (QWidget* w = Widget())
        w->update();
}

void TWinControl::Repaint() {
    if (QWidget* w = Widget())
        w->repaint();
}

// Paints in layers: background, the control's own Paint, then the graphic children in list order,
// so later ones cover earlier ones. Windowed children are left out because Qt paints their widgets
// itself.
void TWinControl::PaintWidget(QPainter& painter, const TRect& area) {
    painter.fillRect(QRect(area.Left, area.Top, area.Width(), area.Height()), ToQColor(Color()));
    {
        TPainterCanvas canvas(painter, ClientRect());
        PaintTo(canvas);
    }
    for (TControl* child : controls_) {
        if (dynamic_cast<TWinControl*>(child) || !child->Visible())
            continue;
        const TRect bounds = child->BoundsRect();
        if (bounds.Intersect(area).IsEmpty())
            continue;
        // The child paints as if its top left corner were (0, 0), and the clip, cut with the one
        // in force, keeps it inside its bounds. The restore undoes both before the next child,
        // whose bounds count from the parent's corner again.
        painter.save();
        painter.translate(bounds.Left, bounds.Top);
        painter.setClipRect(0, 0, bounds.Width(), bounds.Height(), Qt::IntersectClip);
        TPainterCanvas canvas(painter, child->ClientRect());
        child->PaintTo(canvas);
        painter.restore();
    }
}

// ---------------------------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
}

} // namespace platform
