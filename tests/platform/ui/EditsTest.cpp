/*
 * Tests the memo and the masked edit together with the Qt widgets beneath them. The memo's lines
 * and its text are one content, joined by CR LF on the control's side and by LF in the editor, and
 * a change on either side reaches the other. The masked edit sends typed, pasted and assigned text
 * through its mask, which decides where characters land, what Text returns and whether the focus
 * may leave. Tests that simulate keys show the form and focus the control first.
 */
#include "platform/core/Rtti.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/InputSimulation.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Memo.h"
#include "tests/platform/ui/UiFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

using Memos = OnForm;

TEST_F(Memos, LinesAndTextAreOneText) {
    auto* memo = Add<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject*) {
        ++changes;
    };
    memo->Lines()->Add("第一行");
    memo->Lines()->Add("second");
    EXPECT_EQ(memo->Text(), "第一行\r\nsecond");
    auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
    EXPECT_EQ(editor->toPlainText().toStdString(), "第一行\nsecond");
    // A single LF and a single CR each end a line, and both are read back as CR LF.
    memo->SetText("a\nb\rc");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc");
    editor->setPlainText("typed\nby user"); // as the user's typing reports it
    EXPECT_EQ(memo->Lines()->Get(1), "by user");
    EXPECT_TRUE(memo->Modified());
    // Two Add calls, one SetText and one setPlainText make four; a text of several lines counts
    // once.
    EXPECT_EQ(changes, 4);
    auto* lines = static_cast<TStrings*>(GetObjectProp(*memo, "Lines"));
    EXPECT_EQ(lines, memo->Lines());
}

TEST_F(Memos, LinesFilledInOneUpdateReachTheEditorOnce) {
    auto* memo = Add<TMemo>();
    memo->Lines()->Add("old");
    int changes = 0;
    memo->OnChange = [&](TObject*) {
        ++changes;
    };
    auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
    int editorTexts = 0;
    QObject::connect(editor, &QPlainTextEdit::textChanged, [&] { ++editorTexts; });
    {
        // While this object lives, Clear and Add alter only the list. Its destructor at the end of
        // the block hands the result over, so one OnChange and one textChanged stand for four
        // calls.
        const TStringsUpdate update(*memo->Lines());
        memo->Lines()->Clear();
        for (const char* line : {"一", "二", "三"})
            memo->Lines()->Add(line);
        EXPECT_EQ(memo->Text(), "old") << "the memo hears of the lines when the update ends";
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo->Text(), "一\r\n二\r\n三");
    EXPECT_EQ(editor->toPlainText().toStdString(), "一\n二\n三");
    EXPECT_EQ(editorTexts, 1);
}

TEST_F(Memos, ATextFromTheProgramIsANewTextInTheEditor) {
    // Whatever the user did before, a text the program sets leaves the caret at the start,
    // nothing selected, nothing to undo, the document unmodified and the view at the top left.
    struct Case {
        bool ReadOnly;
        bool WordWrap;
    };
    // The first case wraps and can be edited; the second is read-only and does not wrap, so its
    // long line can also scroll sideways.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        auto* memo = Add<TMemo>();
        memo->SetReadOnly(c.ReadOnly);
        memo->SetWordWrap(c.WordWrap);
        memo->SetScrollBars(ssBoth);
        // A negative height gives the character height in pixels, so -12 must still be 12 pixels
        // in the editor after the text is replaced.
        memo->Font()->SetHeight(-12);
        form->Show();
        auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
        editor->setPlainText(QString("a long line of text the user typed ").repeated(8) +
                             QString("\nline").repeated(40));
        // Puts the caret at the end with the last line selected, so the view has scrolled and
        // there is a selection to lose.
        editor->moveCursor(QTextCursor::End);
        editor->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        // Without this the later check for a scroll position of 0 would prove nothing.
        ASSERT_GT(editor->verticalScrollBar()->value(), 0);
        int editorTexts = 0;
        // The connection is kept so that it can be cut after SetText; the lambda refers to a
        // counter that is local to this pass.
        const QMetaObject::Connection counting =
            QObject::connect(editor, &QPlainTextEdit::textChanged, [&] { ++editorTexts; });
        memo->Lines()->SetText(String("first line of the program\r\n") + "second\r\n");
        QObject::disconnect(counting);
        SCOPED_TRACE(c.ReadOnly ? "read-only, no wrap" : "editable, wrapping");
        EXPECT_EQ(editor->toPlainText().toStdString(), "first line of the program\nsecond");
        EXPECT_EQ(editorTexts, 1);
        const QTextCursor caret = editor->textCursor();
        EXPECT_EQ(caret.position(), 0);
        EXPECT_FALSE(caret.hasSelection());
        EXPECT_FALSE(editor->document()->isUndoAvailable());
        EXPECT_FALSE(editor->document()->isRedoAvailable());
        EXPECT_FALSE(editor->document()->isModified());
        EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
        EXPECT_EQ(editor->horizontalScrollBar()->value(), 0);
        // The final CR LF ends the second line and does not begin a third, so there are two
        // blocks.
        EXPECT_EQ(editor->document()->blockCount(), 2);
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            EXPECT_EQ(block.charFormat(), QTextCharFormat()) << "no format of the old text";
        EXPECT_EQ(caret.charFormat(), QTextCharFormat());
        EXPECT_EQ(editor->font().pixelSize(), 12);
        delete memo;
    }

    // So too the text a memo had before its editor was made.
    auto* memo = NewComponent<TMemo>(form.get());
    memo->Lines()->SetText("kept\r\nlines\r\n");
    memo->SetParent(form.get());
    auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText().toStdString(), "kept\nlines");
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    EXPECT_FALSE(editor->document()->isModified());
}

TEST_F(Memos, EnterAndTabStayInTheMemoAsAsked) {
    auto* memo = Add<TMemo>();
    auto* after = Add<TMemo>(10, 120);
    form->Show();
    memo->SetFocus();
    SimulateKey(*memo, VK_TAB);
    EXPECT_TRUE(after->Focused()) << "without WantTabs Tab moves on";
    after->SetWantTabs(true);
    // The last argument is the text the key produces; with WantTabs set the memo inserts it and
    // keeps the focus.
    SimulateKey(*after, VK_TAB, {}, "\t");
    EXPECT_TRUE(after->Focused());
    EXPECT_EQ(after->Text(), "\t");
}

using MaskEdits = OnForm;

TEST_F(MaskEdits, TypingFillsInputPositionsAndStepsOverLiterals) {
    auto* edit = Add<TMaskEdit>();
    // The parts after the semicolons say that literals are not saved (0) and which character marks
    // a blank (_). "2026-12" on the screen is therefore "202612" in Text.
    edit->SetEditMask("!9999-99;0;_");
    EXPECT_EQ(edit->EditText(), "____-__");
    EXPECT_EQ(edit->Text(), "      ") << "blanks read as spaces";
    form->Show();
    edit->SetFocus();
    // The x is refused and the 1 steps over the dash, so six of the seven characters land.
    SimulateTyping(*edit, "2026x12");
    EXPECT_EQ(edit->EditText(), "2026-12") << "a refused character leaves the text alone";
    EXPECT_EQ(edit->Text(), "202612") << "the literals are not saved";
    // The first two remove 2 and 1; the third passes the dash and removes the 6.
    SimulateKey(*edit, VK_BACK);
    SimulateKey(*edit, VK_BACK);
    SimulateKey(*edit, VK_BACK);
    EXPECT_EQ(edit->EditText(), "202_-__") << "backspace skips the literal";
    EXPECT_TRUE(edit->Modified());
}

TEST_F(MaskEdits, TextGoesThroughTheMaskBothWays) {
    auto* edit = Add<TMaskEdit>();
    // The > turns letters into capitals, and the 1 saves the literals, so Text and EditText agree.
    edit->SetEditMask(">LL-000;1; ");
    edit->SetText("ab-123");
    EXPECT_EQ(edit->EditText(), "AB-123");
    EXPECT_EQ(edit->Text(), "AB-123");
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->text().toStdString(), "AB-123");
    SetStrProp(*edit, "EditMask", "");
    EXPECT_EQ(edit->Text(), "AB-123") << "dropping the mask keeps the text";
    SetStrProp(*edit, "Text", "free text");
    EXPECT_EQ(edit->EditText(), "free text");
}

TEST_F(MaskEdits, LeavingWithARequiredPositionBlankKeepsTheFocus) {
    auto* edit = Add<TMaskEdit>();
    auto* other = Add<TMaskEdit>(10, 50);
    // Each 0 is a digit that must be filled, unlike the 9 used in the masks above.
    edit->SetEditMask("000;1;_");
    form->Show();
    edit->SetFocus();
    other->SetFocus(); // untouched: no check
    EXPECT_TRUE(other->Focused());
    edit->SetFocus();
    SimulateTyping(*edit, "12");
    // The check runs as part of leaving, so the error comes out of the other control's SetFocus.
    // One of three digits is still blank.
    EXPECT_THROW(other->SetFocus(), EDBEditError);
    EXPECT_TRUE(edit->Focused());
    SimulateTyping(*edit, "3");
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
}

TEST_F(MaskEdits, PasteTypesTheClipboardThroughTheMask) {
    auto* edit = Add<TMaskEdit>();
    edit->SetEditMask("99/99;1;_");
    form->Show();
    edit->SetFocus();
    Clipboard().SetAsText("1a2b3");
    // The pasted characters take the same way as typed ones: 1 lands, a is refused, 2 lands, 3
    // goes behind the slash and b is refused.
    SimulateKey(*edit, 'V', {ssCtrl});
    EXPECT_EQ(edit->EditText(), "12/3_");
}

} // namespace
