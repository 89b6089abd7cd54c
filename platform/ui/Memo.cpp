/*
 * Keeps three holders of a memo's text in step: the control's own text, the string list behind
 * Lines, and the Qt editor. A change from the editor, from the lines or from the program ends in
 * TControl::SetText, and TextChanged brings the other holders in line. Two guards stop the echo:
 * linesSyncing_ for the list, TSyncGuard for the widget. Settings are kept in fields, so they can
 * be made before a widget exists; SyncWidget then applies them.
 */
#include "platform/ui/Memo.h"

#include "platform/core/Strings.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TCustomMemo);
KOVI_REGISTER_CLASS(TMemo);

namespace {

// Our texts break lines with CR LF; the widget's with LF.
String ToWidgetText(const String& text) {
    String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a CR LF pair, which would otherwise count as a second break.
            // "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Expects bare LF breaks: a CR already in the text would be kept and doubled. Going byte by byte
// is fine in UTF-8, where no multi-byte character contains the LF byte.
String FromWidgetText(const QString& text) {
    String out;
    for (char c : text.toStdString()) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// A text of the program's own is a new text in the editor: the caret at the start, nothing to
// undo, the document unmodified. The document takes the text itself: the editor's setPlainText
// also selects the whole new text to format it, which lays out its last line, a layout the end
// of the change throws away.
void ShowProgramText(QPlainTextEdit& editor, const QString& text) {
    QTextDocument& document = *editor.document();
    document.setPlainText(text);
    document.setModified(false);
    editor.moveCursor(QTextCursor::Start);
}

} // namespace

TCustomMemo::TCustomMemo(TComponent* owner)
    : TWinControl(owner), lines_(MakeObject<TStringList>()) {
    SetBounds(0, 0, 185, 89);
    SetColor(clWindow);
    SetTabStop(true);
    lines_->OnChange = [this](TObject*) {
        LinesChanged();
    };
}

TCustomMemo::~TCustomMemo() {
    // The handler captures this, so it is removed before the members go; a late change of the list
    // would otherwise call into a memo being destroyed.
    lines_->OnChange = nullptr;
}

void TCustomMemo::DescribeClass(TClassBuilder<TCustomMemo>& c) {
    c.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
    c.Property("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength).Default(0);
    c.Property("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).Default(false);
    c.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    c.Property("Text", &TCustomMemo::Text, &TCustomMemo::SetText).TypeName("TCaption");
    c.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
        .Default(true);
    c.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
    c.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
    c.Property("OnChange", &TCustomMemo::OnChange);
}

TStrings* TCustomMemo::Lines() const {
    return lines_.get();
}

// Fills the existing list rather than replacing it, so the OnChange handler set in the constructor
// stays in place.
void TCustomMemo::SetLines(TStrings* lines) {
    lines_->Assign(lines);
}

QWidget* TCustomMemo::CreateWidget() {
    auto* editor = new QPlainTextEdit;
    ui_detail::ConnectGuarded(editor, &QPlainTextEdit::textChanged, this, [this] {
        // Text shown under a TSyncGuard fires textChanged too and must not be taken for typing.
        if (!WidgetSyncing())
            TextFromWidget();
    });
    return editor;
}

QPlainTextEdit* TCustomMemo::Editor() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

void TCustomMemo::SyncWidget() {
    inherited::SyncWidget();
    QPlainTextEdit* editor = Editor();
    ShowProgramText(*editor, ToQString(ToWidgetText(Text())));
    editor->setReadOnly(readOnly_);
    // Setting the fields to their own values looks redundant, but these setters also translate
    // them into Qt's modes and policies.
    SetWordWrap(wordWrap_);
    SetScrollBars(scrollBars_);
    editor->setTabChangesFocus(!wantTabs_);
}

// "a\nb" is stored as "a\r\nb". TextChanged compares the stored text with the editor's in CR LF
// form; with other breaks the two would differ and the editor would be reloaded.
void TCustomMemo::SetText(const String& text) {
    // One line break style inside: CR LF.
    TControl::SetText(FromWidgetText(ToQString(ToWidgetText(text))));
}

void TCustomMemo::TextChanged() {
    // Already set when the change comes from LinesChanged, so the list is not refilled in the
    // middle of its own notification.
    if (!linesSyncing_) {
        linesSyncing_ = true;
        lines_->SetText(Text());
        linesSyncing_ = false;
    }
    // After typing, the texts agree and the editor is not touched, which keeps the caret and the
    // undo history.
    if (QPlainTextEdit* editor = Editor();
        editor && FromWidgetText(editor->toPlainText()) != Text()) {
        TSyncGuard guard(*this);
        ShowProgramText(*editor, ToQString(ToWidgetText(Text())));
    }
    Change();
}

void TCustomMemo::LinesChanged() {
    if (linesSyncing_)
        return;
    // Only one break is removed: "a\r\nb\r\n" gives "a\r\nb", while "a\r\n\r\n" gives "a\r\n" and
    // so keeps its empty last line.
    String text = lines_->Text();
    // Lines end with a break each; the memo's text has none after the last.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    linesSyncing_ = true;
    TControl::SetText(text);
    linesSyncing_ = false;
}

void TCustomMemo::TextFromWidget() {
    QPlainTextEdit* editor = Editor();
    QString text = editor->toPlainText();
    // 0 means no limit. The length counts UTF-16 units with a line break as one, so "a\nb" is 3
    // here though its stored form has 4 characters.
    if (maxLength_ > 0 && text.size() > maxLength_) {
        TSyncGuard guard(*this);
        text.truncate(maxLength_);
        editor->setPlainText(text);
        // The cut is made at the end of the text wherever the typing took place, and setPlainText
        // puts the caret at the start, so it is moved to the end.
        editor->moveCursor(QTextCursor::End);
    }
    modified_ = true;
    TControl::SetText(FromWidgetText(text));
}

// Return and Tab follow their settings unless Ctrl is held, in which case the inherited rule
// decides. Escape is refused always.
bool TCustomMemo::WantsKey(Word key, TShiftState shift) const {
    if (key == VK_RETURN && !shift.Contains(ssCtrl))
        return wantReturns_;
    if (key == VK_TAB && !shift.Contains(ssCtrl))
        return wantTabs_;
    return key == VK_ESCAPE ? false : inherited::WantsKey(key, shift);
}

void TCustomMemo::SetReadOnly(bool v) {
    readOnly_ = v;
    if (QPlainTextEdit* editor = Editor())
        editor->setReadOnly(v);
}

void TCustomMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    if (QPlainTextEdit* editor = Editor())
        editor->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
    scrollBars_ = v;
    QPlainTextEdit* editor = Editor();
    if (!editor)
        return;
    // Each bar is either always on or always off, not shown as needed: ssVertical hides the
    // horizontal bar even when lines are wider than the view.
    const bool horz = v == ssHorizontal || v == ssBoth;
    const bool vert = v == ssVertical || v == ssBoth;
    editor->setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWantTabs(bool v) {
    wantTabs_ = v;
    // Qt's flag has the opposite sense: a memo that wants tabs must not let Tab move the focus.
    if (QPlainTextEdit* editor = Editor())
        editor->setTabChangesFocus(!v);
}

// Does nothing while there is no widget, and the request is not remembered.
void TCustomMemo::SelectAll() {
    if (QPlainTextEdit* editor = Editor())
        editor->selectAll();
}

} // namespace platform
