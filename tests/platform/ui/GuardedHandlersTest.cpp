// What a handler raises while Qt calls into a control (a signal, the event filter, a widget's
// own event handler) ends that user action and reaches the application's exception handling;
// it never unwinds through Qt.
#include "platform/ui/Application.h"
#include "platform/ui/CheckCtrls.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/ui/UiFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// A self-painting control whose painting fails.
class FailingPainter : public TCustomControl {
    KOVI_CLASS(FailingPainter, TCustomControl)

public:
    using TCustomControl::TCustomControl;

protected:
    // The message begins with "raised by", the prefix the test looks for, just as the messages
    // from Raise do.
    void Paint() override { throw EInvalidOperation("raised by painting"); }
};

// Plays both steps of an input method: a preedit text that is still being composed, then an event
// with no preedit that commits the same text. sendEvent delivers at once on this thread, so an
// exception that nobody caught on the way would come out of this call.
void TypeThroughInputMethod(QWidget* widget, const QString& text) {
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(widget, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QCoreApplication::sendEvent(widget, &committed);
}

// A case has two stages. Arrange runs outside the no-throw check and may set up whatever it needs;
// the function it returns runs inside it and does nothing but provoke the handler. Kind names the
// case in the failure message.
struct TRaisingHandler {
    const char* Kind;
    // Makes the control on the form, lets one of its handlers raise, and returns what makes Qt
    // call that handler.
    std::function<std::function<void()>(TForm& form)> Arrange;
};

class GuardedHandlers : public OnForm, public ::testing::WithParamInterface<TRaisingHandler> {};

// Collects what reaches OnException while the trigger runs. Both halves matter: an exception that
// is swallowed leaves the list empty, and one that passes through Qt fails EXPECT_NO_THROW.
TEST_P(GuardedHandlers, ReportTheExceptionThroughTheApplication) {
    std::vector<String> reported;
    Application->OnException = [&](TObject*, const Exception& e) {
        reported.push_back(e.Message);
    };
    const std::function<void()> trigger = GetParam().Arrange(*form);
    EXPECT_NO_THROW(trigger()) << "nothing unwinds through Qt";
    // The handler refers to the local vector, so it is detached here, before ASSERT_FALSE can
    // leave the test early.
    Application->OnException = nullptr;
    // More than one report is accepted, and just the first is compared.
    ASSERT_FALSE(reported.empty()) << GetParam().Kind;
    // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
    EXPECT_EQ(reported.front().rfind("raised by", 0), 0u) << reported.front();
}

// Makes a handler that takes arguments of whatever number and type, so one helper fits OnChange,
// OnKeyDown, OnClick and OnDropDown alike. It keeps the pointer and not a copy of the text, so
// what must outlive the handler; the string literals passed here do.
const auto Raise = [](const char* what) {
    return [what](auto&&...) {
        throw EInvalidOperation(String("raised by ") + what);
    };
};

// An edit of class Edit whose OnChange raises, typed into through an input method.
template <class Edit> TRaisingHandler TypingThroughAnInputMethod(const char* kind) {
    // The returned trigger keeps a bare pointer to the edit. The form owns the edit, so the
    // trigger may run only while the form lives.
    return {kind, [](TForm& form) -> std::function<void()> {
                auto* edit = NewComponent<Edit>(&form);
                edit->SetParent(&form);
                edit->OnChange = Raise("an edit");
                return [edit] {
                    TypeThroughInputMethod(edit->Widget(), "中文");
                };
            }};
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfHandler, GuardedHandlers,
    ::testing::Values(
        TypingThroughAnInputMethod<TEdit>(
            "an edit's OnChange while typing through an input method"),
        TypingThroughAnInputMethod<TMaskEdit>("a masked edit's OnChange (the data-aware edit's) "
                                              "while typing through an input method"),
        TRaisingHandler{"a key handler, through the widget's event filter",
                        [](TForm& form) -> std::function<void()> {
                            auto* edit = NewComponent<TEdit>(&form);
                            edit->SetParent(&form);
                            edit->OnKeyDown = Raise("a key");
                            return [edit] {
                                // The event is sent straight to the widget, so the case needs
                                // neither focus nor a visible form, and the widget's event filters
                                // still see it first.
                                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
                                QCoreApplication::sendEvent(edit->Widget(), &key);
                            };
                        }},
        TRaisingHandler{"a check box's OnClick, through its clicked signal",
                        [](TForm& form) -> std::function<void()> {
                            auto* box = NewComponent<TCheckBox>(&form);
                            box->SetParent(&form);
                            box->OnClick = Raise("a check box");
                            return [box] {
                                // click() emits clicked before it returns, so the exception is
                                // raised within the trigger.
                                static_cast<QAbstractButton*>(box->Widget())->click();
                            };
                        }},
        TRaisingHandler{"a combo box's OnDropDown, as its list opens",
                        [](TForm& form) -> std::function<void()> {
                            auto* combo = NewComponent<TComboBox>(&form);
                            combo->SetParent(&form);
                            // Qt's own showPopup does nothing for a combo box without items, so
                            // the list is filled first.
                            combo->Items()->SetCommaText("人民币,美元");
                            combo->OnDropDown = Raise("a combo box");
                            return [combo] {
                                auto* widget = static_cast<QComboBox*>(combo->Widget());
                                widget->showPopup();
                                // Closes the list again so that no open popup is left behind.
                                widget->hidePopup();
                            };
                        }},
        TRaisingHandler{"painting, through the widget's paint event",
                        [](TForm& form) -> std::function<void()> {
                            auto* painter = NewComponent<FailingPainter>(&form);
                            painter->SetParent(&form);
                            painter->SetBounds(0, 0, 40, 20);
                            return [painter] {
                                // The event covers the same 40 by 20 area as the bounds set above,
                                // and sending it directly spares showing the form and waiting for
                                // a repaint.
                                QPaintEvent paint(QRect(0, 0, 40, 20));
                                QCoreApplication::sendEvent(painter->Widget(), &paint);
                            };
                        }}),
    [](const ::testing::TestParamInfo<TRaisingHandler>& info) {
        // Test names may hold just letters, digits and underscores, which the sentences in Kind do
        // not keep to, so the index is used: Case0, Case1 and so on.
        return "Case" + std::to_string(info.index);
    });

} // namespace
