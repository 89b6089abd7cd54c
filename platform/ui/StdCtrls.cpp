/*
 * Implements the label, the edit field and the push button. The label paints itself on the canvas,
 * while the other two wrap a Qt widget: their setters store a value and pass it on if the widget
 * exists, and SyncWidget applies the stored values to it. Edit text flows both ways, with user
 * input arriving through TextFromWidget and changes by program going out through TextChanged.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QLineEdit>
#include <QPushButton>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TLabel);
KOVI_REGISTER_CLASS(TCustomEdit);
KOVI_REGISTER_CLASS(TEdit);
KOVI_REGISTER_CLASS(TButton);

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}

void TLabel::DescribeClass(TClassBuilder<TLabel>& c) {
    c.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    c.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    c.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    c.Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
    c.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    c.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    c.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

// Paint and AdjustBounds both use these flags, so the size measured is the size the text takes
// when painted.
unsigned TLabel::DrawTextFlags() const {
    unsigned flags = wordWrap_ ? DT_WORDBREAK : 0;
    if (!showAccelChar_)
        flags |= DT_NOPREFIX;
    switch (alignment_) {
    case taRightJustify:
        flags |= DT_RIGHT;
        break;
    case taCenter:
        flags |= DT_CENTER;
        break;
    default:
        break;
    }
    return flags;
}

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    const TRect client = ClientRect();
    if (!transparent_) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(client);
    }
    // A clear brush keeps the text from filling its own background, which matters most for a
    // transparent label.
    canvas.Brush().SetStyle(bsClear);
    const unsigned flags = DrawTextFlags();
    TRect textRect = client;
    if (layout_ != tlTop) {
        TRect measured = client;
        // DT_CALCRECT draws nothing and only adjusts measured to the text. For a label 40 high and
        // a text 12 high the offset is 28, so tlCenter starts the text 14 pixels down and the
        // remaining layout 28.
        canvas.DrawText(Caption(), measured, flags | DT_CALCRECT);
        const int offset = client.Height() - measured.Height();
        textRect.Top += layout_ == tlCenter ? offset / 2 : offset;
    }
    if (!IsEnabled()) {
        // Embossed: highlight one pixel down and right, then the shadow in place.
        canvas.Font().SetColor(clBtnHighlight);
        TRect shifted = textRect.Offset(1, 1);
        canvas.DrawText(Caption(), shifted, flags);
        canvas.Font().SetColor(clBtnShadow);
    }
    canvas.DrawText(Caption(), textRect, flags);
}

void TLabel::AdjustBounds() {
    if (!autoSize_)
        return;
    // A wrapping label keeps its width and changes only in height; otherwise the rectangle starts
    // at width 0 and measuring widens it to the text.
    TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
    // An empty caption is measured as one letter, so that the label does not collapse to no
    // height.
    CurrentCanvas().DrawText(Caption().empty() ? String("W") : Caption(), r,
                             DrawTextFlags() | DT_CALCRECT);
    const int width = wordWrap_ ? Width() : r.Width();
    int left = Left();
    // A right-aligned label keeps its right edge: at left 100, shrinking from width 65 to 40 moves
    // it to left 125.
    if (alignment_ == taRightJustify)
        left += Width() - width;
    SetBounds(left, Top(), width, r.Height());
}

// Turning it off leaves the current size as it is, since AdjustBounds then returns at once.
void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::TextChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* control) {
    // The label does not own the control. It asks to be told when the control is freed, and first
    // withdraws that request from the previous one.
    if (focusControl_)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control)
        control->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // Clears the pointer when the control goes away, so that FocusControl does not return a
    // dangling one.
    if (operation == opRemove && component == focusControl_)
        focusControl_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

void TCustomEdit::DescribeClass(TClassBuilder<TCustomEdit>& c) {
    c.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    c.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
    c.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar);
    c.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
    c.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText).TypeName("TCaption");
    c.Property("OnChange", &TCustomEdit::OnChange);
}

QWidget* TCustomEdit::CreateWidget() {
    auto* edit = new QLineEdit;
    ui_detail::ConnectGuarded(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text set by program also emits textChanged. Without this check it would come back as if
        // typed and set modified_.
        if (!WidgetSyncing())
            TextFromWidget(text.toStdString());
    });
    return edit;
}

// Null until the widget exists, so callers outside SyncWidget test it. The cast relies on
// CreateWidget making a QLineEdit; an override has to do the same.
QLineEdit* TCustomEdit::Edit() const {
    return static_cast<QLineEdit*>(Widget());
}

void TCustomEdit::SyncWidget() {
    inherited::SyncWidget();
    QLineEdit* edit = Edit();
    edit->setText(ToQString(Text()));
    // A maxLength_ of 0 means no limit of its own, so QLineEdit gets its usual maximum of 32767.
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    edit->setReadOnly(readOnly_);
    // The widget only learns whether a password character is set; the mask it shows is Qt's own.
    edit->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::TextFromWidget(const String& text) {
    modified_ = true;
    const String cased = WithCharCase(text);
    if (cased == Text())
        return;
    // With ecUpperCase, typing b after A gives Ab in the field but stores AB; TextChanged finds
    // the two different and rewrites the field.
    TControl::SetText(cased);
}

// The conversion goes through QString so that letters outside ASCII change case too, which a
// bytewise conversion of UTF-8 would not do.
String TCustomEdit::WithCharCase(const String& text) const {
    if (charCase_ == ecNormal)
        return text;
    const QString q = ToQString(text);
    return (charCase_ == ecUpperCase ? q.toUpper() : q.toLower()).toStdString();
}

void TCustomEdit::TextChanged() {
    // The field is rewritten only if it differs, because QLineEdit::setText moves the cursor to
    // the end and clears the undo history, which would disturb ordinary typing.
    if (QLineEdit* edit = Edit(); edit && edit->text().toStdString() != Text()) {
        TSyncGuard guard(*this);
        const int cursor = edit->cursorPosition();
        edit->setText(ToQString(Text()));
        // The cursor goes back to its place, or to the end if the new text is shorter: from
        // position 10 in a text that now has 4 characters, it goes to 4.
        edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
    }
    Change();
}

void TCustomEdit::SetMaxLength(int v) {
    // A negative length becomes 0 and so means no limit.
    maxLength_ = std::max(0, v);
    if (QLineEdit* edit = Edit()) {
        TSyncGuard guard(*this);
        edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    }
}

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    if (QLineEdit* edit = Edit())
        edit->setReadOnly(v);
}

void TCustomEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    if (QLineEdit* edit = Edit())
        edit->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
    charCase_ = v;
    // Text already present is converted at once. Going back to ecNormal leaves it as it is, since
    // the earlier case is not kept.
    SetText(WithCharCase(Text()));
}

int TCustomEdit::SelStart() const {
    QLineEdit* edit = Edit();
    if (!edit)
        return 0;
    // The cursor may stand at either end of a selection, so the start is taken from the selection
    // when there is one.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomEdit::SetSelStart(int v) {
    if (QLineEdit* edit = Edit())
        edit->setCursorPosition(v);
}

// Counts QString's UTF-16 units, not the bytes of a String: a selected é counts as 1 here but
// takes 2 bytes in SelText.
int TCustomEdit::SelLength() const {
    QLineEdit* edit = Edit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}

// Set SelStart before SelLength, because moving the cursor drops the selection. Start 2 and then
// length 3 selects the characters at 2, 3 and 4.
void TCustomEdit::SetSelLength(int v) {
    if (QLineEdit* edit = Edit())
        edit->setSelection(SelStart(), v);
}

String TCustomEdit::SelText() const {
    QLineEdit* edit = Edit();
    return edit ? edit->selectedText().toStdString() : String();
}

void TCustomEdit::SelectAll() {
    if (QLineEdit* edit = Edit())
        edit->selectAll();
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::DescribeClass(TClassBuilder<TButton>& c) {
    c.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    c.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    c.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
}

QWidget* TButton::CreateWidget() {
    auto* button = new QPushButton;
    // Our click comes from the mouse and key handling of the control, so that a click made by
    // program and one made by the user run the same way.
    button->setAutoDefault(false);
    return button;
}

// Null until the widget exists; the cast relies on CreateWidget making a QPushButton.
QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

void TButton::SyncWidget() {
    inherited::SyncWidget();
    Button()->setText(ToQString(Caption()));
    Button()->setDefault(default_);
}

void TButton::TextChanged() {
    if (QPushButton* b = Button())
        b->setText(ToQString(Caption()));
}

// Qt's flag is set for the widget, while DialogKey decides by default_ whether Return clicks this
// button.
void TButton::SetDefault(bool v) {
    default_ = v;
    if (QPushButton* b = Button())
        b->setDefault(v);
}

void TButton::Click() {
    // The form gets the result before the inherited Click, so code that runs from there can still
    // replace it.
    if (TCustomForm* form = ParentForm(); form && modalResult_ != mrNone)
        form->SetModalResult(modalResult_);
    inherited::Click();
}

void TButton::KeyDown(Word& key, TShiftState shift) {
    // The inherited handler runs first and can set key to 0, in which case no click follows.
    inherited::KeyDown(key, shift);
    if (key == VK_RETURN || key == VK_SPACE) {
        // The key is cleared to tell the caller that it has been used.
        key = 0;
        Click();
    }
}

// Answers a key for the whole form and returns true if it led to a click. A hidden or disabled
// button leaves the key alone.
bool TButton::DialogKey(Word key, TShiftState) {
    if (!Showing() || !IsEnabled())
        return false;
    const TCustomForm* form = ParentForm();
    // A focused button handles Return in its own KeyDown, so the default button stands back for
    // it. Escape has no such condition and reaches the cancel button wherever the focus is.
    const bool focusOnButton = form && dynamic_cast<TButton*>(form->ActiveControl());
    if ((key == VK_RETURN && default_ && !focusOnButton) || (key == VK_ESCAPE && cancel_)) {
        Click();
        return true;
    }
    return false;
}

} // namespace platform
