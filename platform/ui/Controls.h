// The control base: TControl (position, visibility, colour, font, hints, mouse), TWinControl
// (a window: one Qt widget, a handle that receives messages, children, focus, keys, tab order),
// TGraphicControl (painted on its parent's window) and TCustomControl (a window that paints
// itself through a canvas).
//
// Our properties are the truth: the module's logic reads and writes them, and the widget
// mirrors them. Input on the widget comes back as our events (OnKeyDown with a Key a handler may
// clear, OnKeyPress, OnEnter, OnExit, OnClick, mouse events) and moves our properties (bounds
// after a user resize, the text of an edit).
//
// Writing a control:
// - Painted on its parent (a label, a bevel): derive from TGraphicControl and override Paint,
//   drawing on Canvas() in client coordinates.
// - A window that paints itself (a grid, a check box of bitmaps): derive from TCustomControl and
//   override Paint the same way; the default widget calls it from its paint event, and tests
//   call PaintTo(recordingCanvas).
// - A window over a Qt widget (an edit, a combo box): derive from TWinControl, override
//   CreateWidget (runs in AfterConstruction, never in a constructor: components are made only
//   through NewComponent or their class, so it always runs), push your properties in
//   SyncWidget and in each setter (under TSyncGuard, so the widget's signals do not echo back),
//   and turn the widget's signals into your events, ignoring them while WidgetSyncing().
//   Keys, focus, mouse, geometry and closing reach the control through its widget's bridge.
// - Publish properties in a static DescribeClass; handle messages with SetMessageHandler.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class QPainter;

namespace platform {

class TWinControl;
class TCustomForm;
class TBitmap;
namespace ui_detail {
class TWidgetBridge;
class TControlWidget;
} // namespace ui_detail

KOVI_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
KOVI_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
KOVI_SET(TAnchors, TAnchorKind)

// The library's own messages.
constexpr Cardinal CM_BASE = 0xB000;
constexpr Cardinal CM_RELEASE = CM_BASE + 33;

using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift), "TKeyEvent">;
// Characters of the ASCII range go through OnKeyPress; other text reaches the control as typed.
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key), "TKeyPressEvent">;
using TMouseEvent =
    TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y),
           "TMouseEvent">;
using TMouseMoveEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y), "TMouseMoveEvent">;
// Asked before a page control or an up-down changes; clearing AllowChange refuses the change.
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange), "TTabChangingEvent">;

// What a control's PopupMenu property refers to; the menu classes derive from it.
class TCustomPopupMenu : public TComponent {
    KOVI_CLASS(TCustomPopupMenu, TComponent)

public:
    explicit TCustomPopupMenu(TComponent* owner) : TComponent(owner) {}
    // Shows the menu at a screen position.
    virtual void Popup(int x, int y) = 0;
    // The control the menu was last opened on.
    TComponent* PopupComponent = nullptr;
};

class TControl : public TComponent {
    KOVI_CLASS(TControl, TComponent)

public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form the control is on (itself for a form); null when it is on none.
    TCustomForm* ParentForm() const;
    bool HasAsAncestor(const TWinControl* control) const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Enabled, and so are all its parents: children follow their parent.
    bool IsEnabled() const;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    const String& Hint() const { return hint_; }
    void SetHint(const String& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    // Whether the hint shows: ShowHint, or the parent's when ParentShowHint.
    bool EffectiveShowHint() const;

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    TCustomPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TCustomPopupMenu* menu);

    // The text of the control: its caption, or the text of an edit.
    const String& Caption() const { return text_; }
    void SetCaption(const String& text) { SetText(text); }
    virtual String Text() const { return text_; }
    virtual void SetText(const String& text);

    virtual void Invalidate();
    virtual void Repaint();
    void Update() { Repaint(); }
    void BringToFront();

    // Delivers a message at once, as SendMessage does to a window.
    LRESULT Perform(Cardinal msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handlers by message number; a class installs its own in its constructor, so a derived
    // class's handler replaces its base's and may call the one it replaced.
    using TMessageHandler = std::function<void(TMessage&)>;
    TMessageHandler SetMessageHandler(Cardinal msg, TMessageHandler handler);
    virtual void WndProc(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // Paints the control on a canvas (a graphic or custom control; others paint nothing).
    void PaintTo(TCanvas& canvas);

    // Mouse input as a window reports it, in client coordinates.
    void MouseDownAt(TMouseButton button, TShiftState shift, int x, int y);
    void MouseUpAt(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMoveAt(TShiftState shift, int x, int y);
    void DoubleClickAt(TShiftState shift, int x, int y);
    void ContextMenuAt(int x, int y);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    static void DescribeClass(TClassBuilder<TControl>& c);

protected:
    friend class TWinControl;

    virtual void Click() { OnClick(this); }
    virtual void DblClick() { OnDblClick(this); }
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize() { OnResize(this); }

    // The canvas while the control paints; outside painting a canvas that only measures.
    TCanvas& CurrentCanvas();
    virtual void Paint() {}

    // Hooks that mirror a property change into what shows it.
    virtual void BoundsChanged(int oldWidth, int oldHeight);
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    virtual void HintChanged() {}
    virtual void CursorChanged() {}
    // The parent's colour, font or hint setting changed.
    virtual void ParentPropertiesChanged();

    void Notification(TComponent* component, TOperation operation) override;

private:
    void FontChangedByUser();

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool copyingParentFont_ = false;
    String hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TCustomPopupMenu* popupMenu_ = nullptr;
    String text_;
    bool leftButtonDown_ = false;
    std::map<Cardinal, TMessageHandler> messageHandlers_;
    TCanvas* paintCanvas_ = nullptr;
    std::unique_ptr<TBitmap> measureSurface_;
};

class TWinControl : public TControl, public TMessageTarget {
    KOVI_CLASS(TWinControl, TControl)

public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Creates the widget and mirrors every property into it.
    void AfterConstruction() override;

    void SetParent(TWinControl* parent) override;
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
    bool ContainsControl(const TControl* control) const;
    // The topmost visible child at a client point, or null.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;

    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    QWidget* Widget() const { return widget_; }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    // The position among the parent's windowed children in tab order; -1 without parent.
    int TabOrder() const;
    void SetTabOrder(int order);
    // Windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
    // Moves the focus to the next control in tab order; false when there is none.
    bool SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    bool SelectFirst();

    virtual bool CanFocus() const;
    // Raises EInvalidOperation when the control cannot take the focus. When the control that
    // has it refuses to let go (its OnExit raises), the focus stays and the exception reaches
    // the caller.
    void SetFocus();
    bool Focused() const;

    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void Realign() { AlignControls(); }

    // TMessageTarget
    void DispatchWindowMessage(TMessage& message) override { WndProc(message); }
    String WindowClassName() const override;
    String WindowText() const override { return Caption(); }
    bool IsTopLevelWindow() const override { return Parent() == nullptr; }
    // The class name FindWindow knows the window by; the class's name unless set.
    void SetWindowClassName(const String& name) { windowClassName_ = name; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    static void DescribeClass(TClassBuilder<TWinControl>& c);

    // Keys as the widget reports them; true when a handler swallowed the key.
    bool HandleKeyDown(Word& key, TShiftState shift);
    bool HandleKeyPress(char& key);
    bool HandleKeyUp(Word& key, TShiftState shift);
    // The widget got the focus (a click, the window manager).
    void WidgetFocused();
    // The widget was resized or moved by the user or the window manager.
    void WidgetGeometryChanged(int left, int top, int width, int height);
    // The widget is about to show or be measured for the first time.
    void WidgetPolishing();
    // The window's widget paints: background, the control itself, graphic children.
    void PaintWidget(QPainter& painter, const TRect& area);

    // Takes a dialog key (Enter, Escape) offered by the form; the default offers it to the
    // children. A default or cancel button answers true.
    virtual bool DialogKey(Word key, TShiftState shift);
    void FocusWidget();

protected:
    friend class TControl;
    friend class TCustomForm;

    // The widget this control owns; the default is a plain container that paints through
    // the control.
    virtual QWidget* CreateWidget();
    // Pushes every property into the widget.
    virtual void SyncWidget();
    // Whether Color is also the background of the text (edits, memos), not only the face.
    virtual bool ColorsTextBackground() const { return false; }
    // Keys the control handles itself instead of the form (Tab in a multi-line editor).
    virtual bool WantsKey(Word key, TShiftState shift) const;

    virtual void DoEnter() { OnEnter(this); }
    virtual void DoExit() { OnExit(this); }
    virtual void KeyDown(Word& key, TShiftState shift) { OnKeyDown(this, key, shift); }
    virtual void KeyUp(Word& key, TShiftState shift) { OnKeyUp(this, key, shift); }
    virtual void KeyPress(char& key) { OnKeyPress(this, key); }

    // Lays out the aligned children in the client area.
    virtual void AlignControls();
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    void BoundsChanged(int oldWidth, int oldHeight) override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void ColorChanged() override;
    void FontChanged() override;
    void TextChanged() override;
    void HintChanged() override;
    void CursorChanged() override;
    void Invalidate() override;
    void Repaint() override;

    // The widget is being built or torn down: its signals must not reach the control.
    bool WidgetSyncing() const { return syncing_ > 0; }
    class TSyncGuard {
    public:
        explicit TSyncGuard(TWinControl& c) : c_(c) { ++c_.syncing_; }
        ~TSyncGuard() { --c_.syncing_; }
        TSyncGuard(const TSyncGuard&) = delete;
        TSyncGuard& operator=(const TSyncGuard&) = delete;

    private:
        TWinControl& c_;
    };
    // Geometry of the widget in its parent widget (top-level windows: on the screen).
    virtual void ApplyGeometry();
    virtual void ApplyVisibility();

private:
    // Places the widget in the parent's (none: a window of its own), as the control sits.
    void AttachWidgetToParent();
    // Mirrors colour and font into the widget's font and palette.
    void RefreshPalette();
    void ApplyPalette(QWidget& widget);
    void ApplyChildPalettes();
    void AnchorChildren(int dw, int dh);
    void ControlRemovedFromTree(TControl* control);

    std::vector<TControl*> controls_;   // z-order and creation order
    std::vector<TWinControl*> tabList_; // windowed children in tab order
    friend class ui_detail::TWidgetBridge;
    QWidget* widget_ = nullptr;                  // cleared by the bridge when Qt deletes it
    ui_detail::TWidgetBridge* bridge_ = nullptr; // owned by the widget
    HWND handle_ = 0;
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    int syncing_ = 0;
    bool palettePending_ = false;
    String windowClassName_;
};

// A control without a window of its own, painted on its parent's.
class TGraphicControl : public TControl {
    KOVI_CLASS(TGraphicControl, TControl)

public:
    explicit TGraphicControl(TComponent* owner);
    TCanvas& Canvas() { return CurrentCanvas(); }
};

// A window that paints itself through its canvas (Paint).
class TCustomControl : public TWinControl {
    KOVI_CLASS(TCustomControl, TWinControl)

public:
    explicit TCustomControl(TComponent* owner);
    TCanvas& Canvas() { return CurrentCanvas(); }
};

// Reports an exception that ended a user action (a key, a click, a posted message): the
// application shows it unless it is the silent abort.
void HandleUserActionException(TObject* sender) noexcept;

} // namespace platform
