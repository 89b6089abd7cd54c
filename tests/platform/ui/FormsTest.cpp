/*
 * Tests forms from focus and keys through closing, modal runs and window messages to data modules
 * and the application's error handling. Nothing waits for a user: keys are simulated, a script
 * answers dialogs, and a driver function acts on a modal form while ShowModal runs. Many tests let
 * event handlers append to a log and compare it, because the order of events is what they check.
 * Posted messages and the release of a closed form take effect only when messages are processed,
 * so the state is checked on both sides of that call.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/Application.h"
#include "platform/ui/InputSimulation.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// A shown form with three edits in creation order, dialogs answered by a script.
class FormWithEdits : public testing::Test {
protected:
    FormWithEdits() {
        form.reset(NewComponent<TForm>(nullptr));
        for (int i = 0; i < 3; ++i) {
            TEdit* edit = NewComponent<TEdit>(form.get());
            edit->SetName("Edit" + std::to_string(i + 1));
            // Joining the form in loop order gives Edit1, Edit2 and Edit3 the tab orders 0, 1 and
            // 2. Tests that call SetTabOrder move an edit within that order.
            edit->SetParent(form.get());
            edit->SetBounds(10, 10 + 30 * i, 100, 21);
            edits.push_back(edit);
        }
    }
    // Frees the form while the log, the list of edits and the dialog scope still exist, since
    // handlers that run during its destruction may use them.
    ~FormWithEdits() override { form.reset(); }

    std::vector<String> log;
    TScriptedDialogService dialogs;
    TDialogServiceScope dialogScope{dialogs};
    std::unique_ptr<TForm> form;
    // The form owns the edits; these pointers are valid only as long as it lives.
    std::vector<TEdit*> edits;
};

TEST_F(FormWithEdits, ShowingFocusesTheFirstControlInTabOrder) {
    // Moves Edit2 to the front and so pushes Edit1 back, which shows that tab order counts and not
    // creation order.
    edits[1]->SetTabOrder(0);
    form->Show();
    EXPECT_EQ(form->ActiveControl(), edits[1]);
    EXPECT_TRUE(edits[1]->Focused());
    EXPECT_EQ(Screen->ActiveForm(), form.get());
}

TEST_F(FormWithEdits, TabAndShiftTabFollowTabOrderSkippingWhatCannotTakeFocus) {
    edits[2]->SetTabOrder(0); // order: Edit3, Edit1, Edit2
    edits[1]->SetEnabled(false);
    form->Show();
    ASSERT_EQ(form->ActiveControl(), edits[2]);
    SimulateKey(*edits[2], VK_TAB);
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    SimulateKey(*edits[0], VK_TAB); // Edit2 is disabled: round to Edit3
    EXPECT_EQ(form->ActiveControl(), edits[2]);
    SimulateKey(*edits[2], VK_TAB, {ssShift});
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    edits[1]->SetEnabled(true);
    // The edit is enabled again but is no tab stop, and that alone makes Tab pass it by.
    edits[1]->SetTabStop(false);
    SimulateKey(*edits[0], VK_TAB);
    EXPECT_EQ(form->ActiveControl(), edits[2]);
    // Being skipped does not renumber the others: Edit3 stays at 0 and Edit1 at 1.
    EXPECT_EQ(edits[2]->TabOrder(), 0);
    EXPECT_EQ(edits[0]->TabOrder(), 1);
}

TEST_F(FormWithEdits, EnterAndExitRunInOrderWhenTheFocusMoves) {
    form->Show();
    // The handlers are set after Show, so the entry into Edit1 that showing causes is not in the
    // log.
    for (TEdit* e : edits) {
        e->OnEnter = [this, e](TObject*) {
            log.push_back("enter " + e->Name());
        };
        e->OnExit = [this, e](TObject*) {
            log.push_back("exit " + e->Name());
        };
    }
    edits[2]->SetFocus();
    EXPECT_EQ(log, (std::vector<String>{"exit Edit1", "enter Edit3"}));
}

TEST_F(FormWithEdits, ExitHandlerThatRaisesKeepsTheFocus) {
    form->Show();
    edits[0]->OnExit = [](TObject*) {
        Abort();
    };
    edits[1]->OnEnter = [this](TObject*) {
        log.push_back("entered");
    };
    // When code moves the focus, the exception from the exit handler reaches the caller. Edit2's
    // enter handler must not have run, because leaving comes before entering.
    EXPECT_THROW(edits[1]->SetFocus(), EAbort);
    EXPECT_EQ(form->ActiveControl(), edits[0]);

    // From the keyboard the abort is silent and the focus stays too.
    SimulateKey(*edits[0], VK_TAB);
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(dialogs.Shown().empty());

    // Any other error is shown, and the focus still stays.
    edits[0]->OnExit = [](TObject*) {
        throw EConvertError("日期不对");
    };
    // The answer has to be queued first, as the script raises on a dialog it has no answer for.
    dialogs.Answer(mrOk);
    SimulateKey(*edits[0], VK_TAB);
    EXPECT_EQ(form->ActiveControl(), edits[0]);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The application adds a full stop to the message it shows.
    EXPECT_EQ(dialogs.Shown()[0].Message, "日期不对.");
}

TEST_F(FormWithEdits, KeyPreviewLetsTheFormSeeKeysFirstAndSwallowThem) {
    form->SetKeyPreview(true);
    form->Show();
    // The key is passed by reference: setting it to 0 ends its way, and a different value is what
    // the edit receives.
    form->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
        log.push_back("form " + std::to_string(key));
        if (key == VK_F2)
            key = 0;
    };
    edits[0]->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
        log.push_back("edit " + std::to_string(key));
    };
    form->OnKeyPress = [](TObject*, char& key) {
        if (key == '#')
            key = 0;
        else if (key == 'a')
            key = 'b';
    };
    SimulateKey(*edits[0], VK_F2);
    SimulateKey(*edits[0], VK_F3);
    // F2 is 113 and stops at the form; F3 is 114 and goes on to the edit.
    EXPECT_EQ(log, (std::vector<String>{"form 113", "form 114", "edit 114"}));
    // The # is swallowed, the a becomes b and the 1 passes, which leaves "b1".
    SimulateTyping(*edits[0], "#a1");
    EXPECT_EQ(edits[0]->Text(), "b1");

    // The form's handler is still assigned, but without the preview it is no longer called for the
    // edit's keys.
    form->SetKeyPreview(false);
    log.clear();
    SimulateKey(*edits[0], VK_F2);
    EXPECT_EQ(log, std::vector<String>{"edit 113"});
}

TEST_F(FormWithEdits, ControlThatClearsTheKeyKeepsItFromTheWidget) {
    form->Show();
    int changes = 0;
    edits[0]->OnChange = [&](TObject*) {
        ++changes;
    };
    edits[0]->OnKeyPress = [](TObject*, char& key) {
        if (key < '0' || key > '9')
            key = 0;
    };
    // The x is cleared before it reaches the widget, so only two of the three characters raise
    // OnChange.
    SimulateTyping(*edits[0], "1x2");
    EXPECT_EQ(edits[0]->Text(), "12");
    EXPECT_EQ(changes, 2);
    edits[0]->SetText("99"); // code changes raise OnChange too, and show in the widget
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(edits[0]->Text().empty());
}

// ---------------------------------------------------------------------------------------------
// Closing

class ClosingForm : public testing::Test {
protected:
    // The handlers read allowClose and action when they run, so a test sets both before it closes
    // the form. Each handler logs its name, which makes the log the order of events.
    ClosingForm() {
        form = NewComponent<TForm>(nullptr);
        form->OnCloseQuery = [this](TObject*, bool& canClose) {
            log.push_back("CloseQuery");
            canClose = allowClose;
        };
        form->OnClose = [this](TObject*, TCloseAction& a) {
            log.push_back("Close");
            a = action;
        };
        form->OnHide = [this](TObject*) {
            log.push_back("Hide");
        };
        form->OnDestroy = [this](TObject*) {
            log.push_back("Destroy");
        };
        form->Show();
    }
    // A form closed with caFree is already gone by now, and deleting it again would be an error.
    // Otherwise the handlers still run here, and the log outlives this body.
    ~ClosingForm() override {
        if (!freed())
            delete form;
    }
    // Looks for the form in the screen's list and compares pointers only, so it may be called
    // after the form has been destroyed.
    bool freed() const {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == form)
                return false;
        return true;
    }

    // A plain pointer, because the form may free itself.
    TForm* form;
    std::vector<String> log;
    TCloseAction action = caHide;
    bool allowClose = true;
};

TEST_F(ClosingForm, FreeActionReleasesTheFormAfterItsCloseHandlers) {
    action = caFree;
    form->Close();
    EXPECT_EQ(log, (std::vector<String>{"CloseQuery", "Close"}));
    // Close only asks for the release, so code that is still running in the form's handlers does
    // not lose the form under it. Hide and Destroy follow once messages are processed.
    EXPECT_FALSE(freed());
    Application->ProcessMessages();
    EXPECT_TRUE(freed());
    EXPECT_EQ(log, (std::vector<String>{"CloseQuery", "Close", "Hide", "Destroy"}));
}

TEST_F(ClosingForm, HideActionHidesAndKeepsTheForm) {
    form->Close();
    // Gives a release that was wrongly posted the chance to run before the form is checked.
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<String>{"CloseQuery", "Close", "Hide"}));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(freed());
}

TEST_F(ClosingForm, NoneActionAndRefusedQueryKeepTheFormOpen) {
    action = caNone;
    form->Close();
    // caNone still lets the close handler run and then keeps the form open; a refused query below
    // stops before that handler.
    EXPECT_EQ(log, (std::vector<String>{"CloseQuery", "Close"}));
    EXPECT_TRUE(form->Visible());
    log.clear();
    allowClose = false;
    form->Close();
    EXPECT_EQ(log, std::vector<String>{"CloseQuery"});
    EXPECT_TRUE(form->Visible());
}

TEST_F(ClosingForm, PostedCloseClosesWhenMessagesAreProcessed) {
    action = caFree;
    PostMessage(form->Handle(), WM_CLOSE);
    EXPECT_TRUE(log.empty());
    // One call has to cover messages that are posted while it runs, or the form would still exist
    // here.
    Application->ProcessMessages(); // the close, then the release it posted
    EXPECT_TRUE(freed());
    EXPECT_EQ(log.back(), "Destroy");
}

TEST_F(ClosingForm, FreeingAVisibleFormHidesItFirst) {
    // Deleting is not closing: neither the query nor the close handler is asked.
    delete form;
    EXPECT_EQ(log, (std::vector<String>{"Hide", "Destroy"}));
}

// ---------------------------------------------------------------------------------------------
// Modal forms and messages

TEST(ModalForms, DriverActsOnTheFormAndSetsItsResult) {
    std::unique_ptr<TForm> dialog(NewComponent<TForm>(nullptr));
    TEdit* edit = NewComponent<TEdit>(dialog.get());
    edit->SetParent(dialog.get());
    std::vector<String> log;
    dialog->OnShow = [&](TObject*) {
        log.push_back("Show");
    };
    dialog->OnClose = [&](TObject*, TCloseAction&) {
        log.push_back("Close");
    };
    dialog->OnHide = [&](TObject*) {
        log.push_back("Hide");
    };
    // The driver is called when the form is visible and modal. Setting the result is what ends the
    // modal run, and ShowModal returns it.
    TModalDriverScope driver([&](TCustomForm& form) {
        EXPECT_TRUE(form.Visible());
        EXPECT_TRUE(form.Modal());
        SimulateTyping(*edit, "abc");
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // ShowModal hides the form but does not free it, so its controls can be read afterwards.
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(log, (std::vector<String>{"Show", "Close", "Hide"}));
}

TEST(ModalForms, CloseOnAModalFormCancelsAndARefusedCloseAsksTheDriverAgain) {
    std::unique_ptr<TForm> dialog(NewComponent<TForm>(nullptr));
    int queries = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) {
        // The first query gives 1 > 1 and refuses; the second gives 2 > 1 and allows. The refused
        // close leaves no result, so the driver is called once more.
        canClose = ++queries > 1;
    };
    int rounds = 0;
    TModalDriverScope driver([&](TCustomForm& form) {
        ++rounds;
        form.Close();
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(rounds, 2);
}

TEST(ModalForms, DriverThatLeavesNoResultRaisesInsteadOfWaiting) {
    std::unique_ptr<TForm> dialog(NewComponent<TForm>(nullptr));
    TModalDriverScope driver([](TCustomForm&) {});
    // With no result set the run could not end. The error has to leave the form hidden and no
    // longer modal, which the next two lines check.
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->Modal());
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation); // a visible form cannot go modal
}

TEST(ModalForms, SendInsideSendRunsAModalDialogBeforeReturning) {
    std::unique_ptr<TForm> owner(NewComponent<TForm>(nullptr));
    std::unique_ptr<TForm> lookup(NewComponent<TForm>(nullptr));
    TEdit* edit = NewComponent<TEdit>(owner.get());
    edit->SetParent(owner.get());
    std::vector<String> log;
    // The owner form answers the lookup request with a modal dialog; the dialog reports back
    // with a message of its own while it is open.
    owner->SetMessageHandler(WM_USER + 11, [&](TMessage& m) {
        log.push_back("nested " + std::to_string(m.WParam));
        m.Result = 7;
    });
    // The message carries a pointer to the edit in LParam. That works because the sender waits in
    // the same process until the handler returns.
    owner->SetMessageHandler(WM_USER + 10, [&](TMessage& m) {
        EXPECT_EQ(reinterpret_cast<TEdit*>(m.LParam), edit);
        log.push_back("lookup");
        if (lookup->ShowModal() == mrOk)
            edit->SetText("1001");
        m.Result = 1;
    });
    TModalDriverScope driver([&](TCustomForm& form) {
        log.push_back("dialog");
        // Sent while the owner's first handler is still inside ShowModal, so the owner must accept
        // a message within a message. The 7 comes back through Result.
        EXPECT_EQ(SendMessage(owner->Handle(), WM_USER + 11, 5), 7);
        form.SetModalResult(mrOk);
    });
    // The handler sets its result after the dialog has closed, so getting 1 here means the whole
    // exchange is over.
    EXPECT_EQ(SendMessage(owner->Handle(), WM_USER + 10, 0, reinterpret_cast<LPARAM>(edit)), 1);
    EXPECT_EQ(log, (std::vector<String>{"lookup", "dialog", "nested 5"}));
    EXPECT_EQ(edit->Text(), "1001");
}

TEST(ModalForms, FindWindowFindsFormsByClassOrTheClassNameSet) {
    std::unique_ptr<TForm> shell(NewComponent<TForm>(nullptr));
    shell->SetWindowClassName("QMC_Tarvix_MainMenu");
    EXPECT_EQ(FindWindow("QMC_Tarvix_MainMenu"), shell->Handle());
    std::unique_ptr<TForm> other(NewComponent<TForm>(nullptr));
    other->SetCaption("单据");
    // No class name was set on this form, so it is found by "TForm" together with its caption.
    EXPECT_EQ(FindWindow("TForm", "单据"), other->Handle());
    TEdit* child = NewComponent<TEdit>(other.get());
    child->SetParent(other.get());
    // Asking for the handle first makes sure that the search below fails because the edit is a
    // child and not because it has no window.
    child->Handle();
    EXPECT_EQ(FindWindow("TEdit"), 0u); // not a top-level window
}

// ---------------------------------------------------------------------------------------------

TEST(DataModules, CreationAndDestructionHandlersRunOutsideConstructors) {
    std::vector<String> log;
    class Module : public TDataModule {
    public:
        Module(TComponent* owner, std::vector<String>& log) : TDataModule(owner), log_(log) {
            // Assigned inside the constructor and still called, so the create event fires after
            // construction is complete. ClassName reports TDataModule, as Module declares no name
            // of its own.
            OnCreate = [this](TObject*) {
                log_.push_back("create " + ClassName());
            };
            OnDestroy = [this](TObject*) {
                log_.push_back("destroy");
            };
        }
        // Refers to the test's log, so the "destroy" entry can be read after the module is gone.
        std::vector<String>& log_;
    };
    auto* module = NewComponent<Module>(nullptr, log);
    // The screen counts modules for the whole process; 1 and 0 hold only if no other module is
    // alive.
    EXPECT_EQ(Screen->DataModuleCount(), 1);
    delete module;
    EXPECT_EQ(log, (std::vector<String>{"create TDataModule", "destroy"}));
    EXPECT_EQ(Screen->DataModuleCount(), 0);
}

TEST(ApplicationObject, HandleExceptionShowsErrorsAndIgnoresTheSilentAbort) {
    TScriptedDialogService dialogs;
    TDialogServiceScope scope(dialogs);
    dialogs.Answer(mrOk);
    Application->SetTitle("凭证");
    try {
        Abort();
    } catch (...) {
        // No exception is passed in: the call works on the one being handled, so it has to stay
        // inside the catch block.
        Application->HandleException(nullptr);
    }
    try {
        throw EDatabaseError("连接失败");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // One dialog for two exceptions: the abort was dropped and only the database error was shown.
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Message, "连接失败.");
    EXPECT_EQ(dialogs.Shown()[0].Caption, "凭证");
    EXPECT_EQ(dialogs.Shown()[0].DialogType, TMsgDlgType::mtError);
    String seen;
    // An assigned handler takes the place of the dialog, which is why no second answer is queued.
    // A standard exception arrives with its text as Message, without the added full stop.
    Application->OnException = [&](TObject*, const Exception& e) {
        seen = e.Message;
    };
    try {
        throw std::runtime_error("plain");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The application outlives this test, while the handler refers to a local variable.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "plain");
}

} // namespace

namespace {

// A dialog with an edit, an OK button (default) and a Cancel button (cancel).
class DialogKeys : public testing::Test {
protected:
    DialogKeys() : dialog(NewComponent<TForm>(nullptr)) {
        edit = NewComponent<TEdit>(dialog.get());
        edit->SetParent(dialog.get());
        ok = NewComponent<TButton>(dialog.get());
        ok->SetParent(dialog.get());
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel = NewComponent<TButton>(dialog.get());
        cancel->SetParent(dialog.get());
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
    }
    // Runs the dialog once and sends it a single key, to the edit unless a target is given. The
    // key has to lead to a button that sets a result, since a driver that leaves none makes
    // ShowModal raise. The driver scope must last until ShowModal returns.
    TModalResult RunWithKey(Word key, TWinControl* target = nullptr) {
        TModalDriverScope driver([&](TCustomForm&) { SimulateKey(target ? *target : *edit, key); });
        return dialog->ShowModal();
    }
    std::unique_ptr<TForm> dialog;
    TEdit* edit;
    TButton* ok;
    TButton* cancel;
};

TEST_F(DialogKeys, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    EXPECT_EQ(RunWithKey(VK_RETURN), mrOk);
    EXPECT_EQ(RunWithKey(VK_ESCAPE), mrCancel);
}

TEST_F(DialogKeys, EnterOnAFocusedButtonClicksThatButton) {
    int clicks = 0;
    cancel->OnClick = [&](TObject*) {
        ++clicks;
    };
    TModalDriverScope driver([&](TCustomForm&) {
        cancel->SetFocus();
        SimulateKey(*cancel, VK_RETURN);
    });
    // The focused button wins over the default one; otherwise the result would be mrOk.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DialogKeys, AKeyPreviewHandlerThatClearsEnterKeepsTheDialogOpen) {
    dialog->SetKeyPreview(true);
    dialog->OnKeyDown = [](TObject*, Word& key, TShiftState) {
        if (key == VK_RETURN)
            key = 0;
    };
    TModalDriverScope driver([&](TCustomForm& form) {
        SimulateKey(*edit, VK_RETURN);
        // No result yet means that Enter did not reach the default button. mrAbort then ends the
        // run with a value that neither button gives.
        EXPECT_EQ(form.ModalResult(), mrNone);
        form.SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrAbort);
}

} // namespace

namespace {

TEST(ModalLoop, PostedMessagesEndTheModalLoopWithoutADriver) {
    std::unique_ptr<TForm> dialog(NewComponent<TForm>(nullptr));
    dialog->SetMessageHandler(WM_USER + 1, [&](TMessage& m) {
        dialog->SetModalResult(static_cast<TModalResult>(m.WParam));
    });
    // Posted before ShowModal, the message waits in the queue until the modal loop takes it. The
    // handler turns WParam into the result, and this ends the loop.
    PostMessage(dialog->Handle(), WM_USER + 1, mrYes);
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_FALSE(dialog->Visible());
}

} // namespace

namespace {

TEST(PostedMessages, ErrorsOfPostedMessagesAreShownByTheApplication) {
    TScriptedDialogService dialogs;
    TDialogServiceScope scope(dialogs);
    dialogs.Answer(mrOk);
    std::unique_ptr<TForm> form(NewComponent<TForm>(nullptr));
    // The poster has long gone on when this handler runs, so there is no caller to catch the
    // error. ProcessMessages gives it to the application, which shows it.
    form->SetMessageHandler(WM_USER + 2002, [](TMessage&) { throw EConvertError("格式不对"); });
    PostMessage(form->Handle(), WM_USER + 2002);
    Application->ProcessMessages();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Message, "格式不对.");
}

} // namespace

namespace {

TEST(Focus, ContainersHearTheFocusEnterAndLeaveThem) {
    std::unique_ptr<TForm> form(NewComponent<TForm>(nullptr));
    std::vector<String> log;
    const auto make = [&](TWinControl* parent, const char* name, bool container) -> TWinControl* {
        // The cast gives both branches a common type; pointers to TCustomControl and TEdit have
        // none that the conditional operator could find.
        TWinControl* c = container
                             ? static_cast<TWinControl*>(NewComponent<TCustomControl>(form.get()))
                             : NewComponent<TEdit>(form.get());
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(0, 0, 100, 100);
        c->OnEnter = [&log, c](TObject*) {
            log.push_back("enter " + c->Name());
        };
        c->OnExit = [&log, c](TObject*) {
            log.push_back("exit " + c->Name());
        };
        return c;
    };
    TWinControl* left = make(form.get(), "Left", true);
    TWinControl* inner = make(left, "Inner", true);
    TWinControl* a = make(inner, "A", false);
    TWinControl* right = make(form.get(), "Right", true);
    TWinControl* b = make(right, "B", false);
    form->SetActiveControl(a);
    form->Show();
    // Showing the form entered A and its containers; those entries are dropped.
    log.clear();
    b->SetFocus();
    // Leaving runs from the innermost control outwards, entering from the outermost inwards. The
    // form contains both sides and is neither left nor entered.
    EXPECT_EQ(log,
              (std::vector<String>{"exit A", "exit Inner", "exit Left", "enter Right", "enter B"}));
    // A container that refuses to be left keeps the focus where it was.
    right->OnExit = [](TObject*) {
        Abort();
    };
    EXPECT_THROW(a->SetFocus(), EAbort);
    // The refusal comes from the container, yet it is the edit inside it that stays active.
    EXPECT_EQ(form->ActiveControl(), b);
}

} // namespace
