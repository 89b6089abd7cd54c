/*
 * Keeps the text of a line edit in the shape of an edit mask. Editing keys go from the Qt widget
 * to TypeText, DeleteBackward or DeleteForward, which split the edit text into one string per mask
 * position, change that vector and hand it to StorePositions. Changes Qt makes by itself come back
 * through textChanged and are reshaped by SetEditText. Positions count characters while Qt's
 * cursor counts UTF-16 units, so cursor and selection are converted on the way in and out.
 */
#include "platform/ui/Mask.h"

#include "platform/core/UnicodeText.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TCustomMaskEdit);
KOVI_REGISTER_CLASS(TMaskEdit);

namespace {

// A line edit whose editing keys go to the masked edit while it has a mask; cursor movement
// stays Qt's.
class TMaskLineEdit : public QLineEdit {
public:
    // Keeps a reference, so the masked edit must outlive its widget.
    explicit TMaskLineEdit(TCustomMaskEdit& edit) : edit_(edit) {}

protected:
    void keyPressEvent(QKeyEvent* key) override {
        // TakeKey runs only for a masked, writable edit; in the other cases, and for keys it does
        // not take, Qt handles the key.
        if (!edit_.IsMasked() || edit_.ReadOnly() || !TakeKey(*key))
            QLineEdit::keyPressEvent(key);
    }

private:
    bool TakeKey(const QKeyEvent& key) {
        // A key the masked edit raised on counts as taken.
        return ui_detail::RunGuarded(&edit_, true, [&] {
            if (key.key() == Qt::Key_Backspace) {
                edit_.DeleteBackward();
                return true;
            }
            if (key.key() == Qt::Key_Delete) {
                edit_.DeleteForward();
                return true;
            }
            // Pasted text goes through TypeText, so each character is tested against the mask as
            // if typed.
            if (key.matches(QKeySequence::Paste)) {
                edit_.TypeText(Clipboard().AsText());
                return true;
            }
            if (key.matches(QKeySequence::Cut)) {
                // The copy comes first, because DeleteForward blanks the selected positions.
                Clipboard().SetAsText(edit_.SelText());
                edit_.DeleteForward();
                return true;
            }
            const QString text = key.text();
            // Enter, Tab and Escape carry no printable text, and Ctrl combinations such as copy
            // are left to Qt.
            if (!text.isEmpty() && text[0].isPrint() && !(key.modifiers() & Qt::ControlModifier)) {
                edit_.TypeText(text.toStdString());
                return true;
            }
            return false;
        });
    }

    TCustomMaskEdit& edit_;
};

} // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {
}

void TCustomMaskEdit::DescribeClass(TClassBuilder<TCustomMaskEdit>& c) {
    c.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
    c.Property("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetText).TypeName("TMaskedText");
}

QWidget* TCustomMaskEdit::CreateWidget() {
    auto* edit = new TMaskLineEdit(*this);
    ui_detail::ConnectGuarded(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Setting the widget's text under a TSyncGuard also fires textChanged; without this test,
        // TextChanged's own update would come back as an edit by the user.
        if (WidgetSyncing())
            return;
        // Changes the mask's own keys did not make (undo, a drop) are put back in its shape.
        if (IsMasked())
            SetEditText(text.toStdString());
        else
            TextFromWidget(text.toStdString());
    });
    return edit;
}

void TCustomMaskEdit::SyncWidget() {
    inherited::SyncWidget();
    // The widget needs EditText, with literals and blanks in place; Text() would give the field's
    // text.
    if (auto* edit = static_cast<QLineEdit*>(Widget()))
        edit->setText(ToQString(EditText()));
}

String TCustomMaskEdit::Text() const {
    return IsMasked() ? mask_.TextFromEditText(EditText()) : EditText();
}

void TCustomMaskEdit::SetText(const String& text) {
    SetEditText(IsMasked() ? mask_.FormatText(text, mask_.Blank()) : text);
}

// Takes character i of the text for mask position i, with no shifting. With a digit, a literal '-'
// and a digit as the mask and '_' as the blank, "1x" becomes "1-_": the literal replaces the x,
// and the missing third character turns into a blank. Characters past the mask's length are
// dropped.
void TCustomMaskEdit::SetEditText(const String& text) {
    if (!IsMasked()) {
        TControl::SetText(text);
        return;
    }
    // Whatever is set, the edit text keeps the mask's shape.
    std::vector<String> positions;
    const std::vector<std::string_view> characters = SplitCharacters(text);
    for (int i = 0; i < mask_.Length(); ++i) {
        const std::string_view c = static_cast<std::size_t>(i) < characters.size()
                                       ? characters[static_cast<std::size_t>(i)]
                                       : std::string_view{};
        if (mask_.IsLiteral(i))
            positions.push_back(mask_.Literal(i));
        else if (!c.empty() && mask_.Accepts(i, c))
            positions.push_back(mask_.ConvertCase(i, c));
        else
            positions.push_back(mask_.Blank());
    }
    // The cursor is read before StorePositions changes anything, so it stays at its position.
    StorePositions(positions, CursorPosition());
}

void TCustomMaskEdit::SetEditMask(const String& mask) {
    // Must be read before mask_ is replaced: Text() would otherwise take the old layout apart by
    // the new mask.
    const String fieldText = Text();
    maskText_ = mask;
    mask_ = TEditMask(mask);
    if (auto* edit = static_cast<QLineEdit*>(Widget()))
        edit->setMaxLength(IsMasked() ? mask_.Length() : (MaxLength() > 0 ? MaxLength() : 32767));
    SetText(fieldText);
}

void TCustomMaskEdit::TextChanged() {
    // When the change came from the widget, the two texts already agree and the widget is left
    // alone.
    if (auto* edit = static_cast<QLineEdit*>(Widget());
        edit && edit->text().toStdString() != EditText()) {
        TSyncGuard guard(*this);
        const int cursor = edit->cursorPosition();
        edit->setText(ToQString(EditText()));
        // setText moves the cursor to the end, so the old place is restored, limited to the new
        // length: cursor 8 in a text of 5 becomes 5.
        edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
    }
    Change();
}

std::vector<String> TCustomMaskEdit::Positions() const {
    std::vector<String> positions;
    const String text = EditText(); // the characters are views into it
    for (std::string_view c : SplitCharacters(text))
        positions.emplace_back(c);
    // Pads a short text with blanks and cuts a long one, so callers can index the result with any
    // valid mask position.
    positions.resize(static_cast<std::size_t>(mask_.Length()), mask_.Blank());
    return positions;
}

int TCustomMaskEdit::CursorPosition() const {
    const auto* edit = static_cast<const QLineEdit*>(Widget());
    if (!edit)
        return 0;
    // Positions count characters; the widget counts UTF-16 units.
    const QString prefix = edit->text().left(edit->cursorPosition());
    // A letter followed by a surrogate pair takes 3 units but counts as 2 characters.
    return static_cast<int>(prefix.toUcs4().size());
}

void TCustomMaskEdit::SetCursorPosition(int position) {
    auto* edit = static_cast<QLineEdit*>(Widget());
    if (!edit)
        return;
    const String text = EditText(); // the characters are views into it
    const std::vector<std::string_view> characters = SplitCharacters(text);
    // The reverse of CursorPosition: adds up the UTF-16 units of the characters before the
    // position. A position past the end stops at the end.
    int units = 0;
    for (int i = 0; i < position && static_cast<std::size_t>(i) < characters.size(); ++i)
        units +=
            static_cast<int>(ToQString(String(characters[static_cast<std::size_t>(i)])).size());
    edit->setCursorPosition(units);
}

void TCustomMaskEdit::StorePositions(const std::vector<String>& positions, int cursor) {
    String text;
    for (const String& p : positions)
        text += p;
    // The base setter is called by name, because this class's SetText would lead through
    // SetEditText back here. The cursor follows, since SetCursorPosition measures the text just
    // stored.
    TControl::SetText(text);
    SetCursorPosition(cursor);
}

// Without a selection, both arguments stay as they are. With one, the cursor moves to its start
// even if it covers only literals.
bool TCustomMaskEdit::ClearSelection(std::vector<String>& positions, int& cursor) {
    const auto* edit = static_cast<const QLineEdit*>(Widget());
    if (!edit || !edit->hasSelectedText())
        return false;
    const QString text = edit->text();
    const int start = static_cast<int>(text.left(edit->selectionStart()).toUcs4().size());
    const int end = static_cast<int>(text.left(edit->selectionEnd()).toUcs4().size());
    for (int i = start; i < end && i < mask_.Length(); ++i)
        if (!mask_.IsLiteral(i))
            positions[static_cast<std::size_t>(i)] = mask_.Blank();
    cursor = start;
    return true;
}

// Example with a digit, '/' and a digit, cursor at 0: typing "12" puts 1 at position 0, passes the
// literal and puts 2 at position 2. Typing "1/2" gives the same, as the '/' merely steps over its
// literal.
void TCustomMaskEdit::TypeText(const String& text) {
    std::vector<String> positions = Positions();
    int cursor = CursorPosition();
    ClearSelection(positions, cursor);
    for (std::string_view c : SplitCharacters(text)) {
        int at = cursor;
        while (at < mask_.Length() && mask_.IsLiteral(at)) {
            if (mask_.Literal(at) == c) // typing a literal steps over it
                break;
            ++at;
        }
        // No input position is left, so the rest of the text is dropped.
        if (at >= mask_.Length())
            break;
        if (mask_.IsLiteral(at)) {
            cursor = at + 1;
            continue;
        }
        // A refused character leaves the cursor where it was, and the next one tries the same
        // position.
        if (!mask_.Accepts(at, c)) {
            MessageBeep();
            continue;
        }
        positions[static_cast<std::size_t>(at)] = mask_.ConvertCase(at, c);
        cursor = at + 1;
    }
    while (cursor < mask_.Length() && mask_.IsLiteral(cursor))
        ++cursor;
    // DoExit validates only a modified edit, so without this the typed text would go unchecked.
    SetModified(true);
    StorePositions(positions, cursor);
}

// With a digit, '/' and a digit and the cursor at 2, steps back over the literal, blanks position
// 0 and leaves the cursor there. With nothing but literals to the left, returns without marking
// the edit modified.
void TCustomMaskEdit::DeleteBackward() {
    std::vector<String> positions = Positions();
    int cursor = CursorPosition();
    if (!ClearSelection(positions, cursor)) {
        int at = cursor - 1;
        while (at >= 0 && mask_.IsLiteral(at))
            --at;
        if (at < 0)
            return;
        positions[static_cast<std::size_t>(at)] = mask_.Blank();
        cursor = at;
    }
    SetModified(true);
    StorePositions(positions, cursor);
}

// Blanks the next input position without pulling later characters back; the cursor stays put
// unless a selection was cleared.
void TCustomMaskEdit::DeleteForward() {
    std::vector<String> positions = Positions();
    int cursor = CursorPosition();
    if (!ClearSelection(positions, cursor)) {
        int at = cursor;
        while (at < mask_.Length() && mask_.IsLiteral(at))
            ++at;
        if (at >= mask_.Length())
            return;
        positions[static_cast<std::size_t>(at)] = mask_.Blank();
    }
    SetModified(true);
    StorePositions(positions, cursor);
}

void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked())
        return;
    const int invalid = mask_.FirstInvalidPosition(EditText());
    if (invalid < 0)
        return;
    // Placed before the throw, so the cursor already stands at the offending position when the
    // error surfaces.
    SetCursorPosition(invalid);
    throw EDBEditError("Invalid input value. Use escape key to abandon changes");
}

void TCustomMaskEdit::DoExit() {
    // An edit left untouched is not checked: a new record's empty field may stay empty.
    if (Modified())
        ValidateEdit();
    // Not reached when ValidateEdit throws, so the inherited exit handling does not run for an
    // invalid text.
    inherited::DoExit();
}

} // namespace platform
