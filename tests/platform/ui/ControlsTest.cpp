/*
 * Checks what forms and controls have in common: widget creation, painting, alignment and anchors,
 * inherited fonts and colours, published properties, messages, hints and window state. Most tests
 * place controls on a 300 by 200 form from a shared fixture, change a property and then compare
 * the control's own answer with the Qt widget behind it. Drawing is read from a recording canvas
 * where the calls matter and from a grabbed image where the pixels do. Tests that depend on focus,
 * real clicks or window placement show the form first.
 */
#include "platform/core/Rtti.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InputSimulation.h"
#include "platform/ui/RecordingCanvas.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace platform;

namespace {

// A small owner-drawn control: a face, a centred caption, a focus rectangle when focused.
class Swatch : public TCustomControl {
    KOVI_CLASS(Swatch, TCustomControl)

public:
    explicit Swatch(TComponent* owner) : TCustomControl(owner) {
        // Lets the control take the keyboard focus, which the focus rectangle in Paint depends on.
        SetTabStop(true);
        SetBounds(0, 0, 60, 20);
    }

protected:
    void Paint() override {
        TCanvas& c = Canvas();
        // IsEnabled also takes the parents into account, so the swatch turns grey when its form is
        // disabled, even if its own flag is still on.
        c.Brush().SetColor(IsEnabled() ? clRed : clBtnFace);
        c.FillRect(ClientRect());
        // A clear brush keeps the text from filling its background over the face just painted.
        c.Brush().SetStyle(bsClear);
        TRect r = ClientRect();
        c.DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (Focused())
            c.DrawFocusRect(ClientRect().Inflate(-2, -2));
    }
};

// Holds a form with no owner, which the unique_ptr deletes. Controls made through Add have the
// form as both owner and parent, so tests use them as plain pointers and leave their deletion to
// the form.
class OnAForm : public testing::Test {
protected:
    OnAForm() : form(NewComponent<TForm>(nullptr)) { form->SetBounds(0, 0, 300, 200); }
    template <class T> T* Add(int left, int top) {
        T* control = NewComponent<T>(form.get());
        control->SetParent(form.get());
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
    std::unique_ptr<TForm> form;
};

// A component is made only through a factory, which runs AfterConstruction: a plain new, which
// would leave a windowed control without its widget, does not compile.
template <class T>
concept MadeByPlainNew = requires {
    new T(nullptr);
};
static_assert(!MadeByPlainNew<TLabel> && !MadeByPlainNew<TEdit> && !MadeByPlainNew<TForm>);
// Here T is a pointer type, so the expression is a plain new of a pointer and compiles. It guards
// against a concept that is false for every type, which would make the assertion above pass for
// nothing.
static_assert(MadeByPlainNew<TObject*>, "the check itself sees a plain new that compiles");

TEST_F(OnAForm, ControlsMadeInAFormsConstructorHaveTheirWidgets) {
    struct TFormWithParts : TForm {
        // The parts are made while the form is still being constructed, before its own
        // AfterConstruction has run. They can therefore be given a parent that has no widget yet,
        // and the widgets must be joined up later.
        explicit TFormWithParts(TComponent* owner)
            : TForm(owner), edit(NewComponent<TEdit>(this)), label(NewComponent<TLabel>(this)) {
            edit->SetParent(this);
            label->SetParent(this);
        }
        TEdit* edit;
        TLabel* label;
    };
    std::unique_ptr<TFormWithParts> parts(NewComponent<TFormWithParts>(nullptr));
    ASSERT_NE(parts->edit->Widget(), nullptr);
    // The Qt parent has to match as well, or the edit would not appear inside the form's window.
    EXPECT_EQ(parts->edit->Widget()->parentWidget(), parts->Widget());
    EXPECT_EQ(parts->label->Parent(), parts.get());
}

TEST_F(OnAForm, OwnerDrawnControlPaintsThroughTheRecordingCanvas) {
    Swatch* swatch = Add<Swatch>(10, 10);
    swatch->SetCaption("确定");
    TRecordingCanvas canvas(swatch->ClientRect());
    swatch->PaintTo(canvas);
    // One fill and one text: the swatch has no focus yet, so Paint leaves out the focus rectangle.
    ASSERT_EQ(canvas.Calls().size(), 2u);
    EXPECT_EQ(canvas.Calls()[0].Op, TCanvasOp::FillRect);
    EXPECT_EQ(canvas.Calls()[0].Rect, Rect(0, 0, 60, 20));
    EXPECT_EQ(canvas.Calls()[0].BrushColor, clRed);
    const TCanvasCall& text = canvas.Calls()[1];
    EXPECT_EQ(text.Op, TCanvasOp::DrawText);
    EXPECT_EQ(text.FontName, "宋体"); // the control's font reaches the canvas
    // Two wide characters of 12 make 24, so the text starts at (60 - 24) / 2 = 18 across and, with
    // a line height of 12, at (20 - 12) / 2 = 4 down.
    EXPECT_EQ(text.Lines.at(0).Origin, Point(18, 4));

    form->Show();
    swatch->SetFocus();
    // Disabled after it has taken the focus: the paint below shows the grey face and the focus
    // rectangle together, so disabling did not clear Focused.
    swatch->SetEnabled(false);
    canvas.Clear();
    swatch->PaintTo(canvas);
    EXPECT_EQ(canvas.Calls()[0].BrushColor, clBtnFace);
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::FocusRect).at(0).Rect, Rect(2, 2, 58, 18));
}

TEST_F(OnAForm, OwnerDrawnControlPaintsItsWidget) {
    Swatch* swatch = Add<Swatch>(0, 0);
    form->Show();
    const QImage image = GrabControl(*swatch);
    ASSERT_FALSE(image.isNull());
    // The point is inside the focus rectangle, which is inset by 2, so the face colour is found
    // whether or not the swatch has the focus.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
}

TEST_F(OnAForm, LabelSizesItselfToItsCaptionAndPaintsOnItsParent) {
    TLabel* label = Add<TLabel>(5, 5);
    TRecordingCanvas canvas;
    label->SetCaption("&Name");
    label->SetAlignment(taRightJustify);
    // With automatic sizing off the label keeps the width of 100, which leaves room for the right
    // alignment to matter.
    label->SetAutoSize(false);
    label->SetWidth(100);
    label->PaintTo(canvas);
    const auto texts = canvas.CallsOf(TCanvasOp::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].Flags & DT_RIGHT);
    // The ampersand marks the access key and is not part of the text that is drawn.
    EXPECT_EQ(texts[0].Lines.at(0).Text, "Name");

    label->SetAutoSize(true);
    const int oneLine = label->Height();
    label->SetCaption("两个字");
    EXPECT_GT(label->Width(), 0);
    EXPECT_EQ(label->Height(), oneLine);

    label->SetEnabled(false); // embossed: highlight, then shadow
    canvas.Clear();
    label->PaintTo(canvas);
    const auto disabled = canvas.CallsOf(TCanvasOp::DrawText);
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0].FontColor, clBtnHighlight);
    EXPECT_EQ(disabled[1].FontColor, clBtnShadow);
}

TEST_F(OnAForm, ClickOnAGraphicControlReachesItThroughItsParent) {
    TLabel* label = Add<TLabel>(50, 40);
    int clicks = 0;
    label->OnClick = [&](TObject*) {
        ++clicks;
    };
    form->Show();
    // The point is relative to the label, which has no widget of its own, so the click goes to the
    // form's widget and is passed on from there.
    SimulateClick(*label, 2, 2);
    EXPECT_EQ(clicks, 1);
    label->SetEnabled(false);
    SimulateClick(*label, 2, 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OnAForm, AlignedChildrenShareTheClientAreaAndAnchorsFollowResizing) {
    TEdit* top = Add<TEdit>(0, 0);
    top->SetAlign(alTop);
    TEdit* left = Add<TEdit>(0, 0);
    left->SetWidth(50);
    left->SetAlign(alLeft);
    TEdit* client = Add<TEdit>(0, 0);
    client->SetAlign(alClient);
    // The top edit takes the full width first, the left one gets the height below it, and the
    // client one fills what remains: 50 to 300 across and 21 to 200 down.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 21));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 21, 50, 200));
    EXPECT_EQ(client->BoundsRect(), Rect(50, 21, 300, 200));

    // The alignment is dropped first, since an aligned control is placed by its parent and not by
    // its bounds and anchors.
    client->SetAlign(alNone);
    client->SetBounds(100, 100, 50, 20);
    client->SetAnchors({akRight, akBottom});
    form->SetBounds(0, 0, 400, 250);
    // The form grew by 100 and 50. Anchored to the right and bottom alone, the edit moves by that
    // much, from 100, 100 to 200, 150, and keeps its size.
    EXPECT_EQ(client->BoundsRect(), Rect(200, 150, 250, 170));
    EXPECT_EQ(top->Width(), 400);
}

TEST_F(OnAForm, ChildrenFollowTheEnabledStateAndTheParentFont) {
    TEdit* edit = Add<TEdit>(0, 0);
    form->SetEnabled(false);
    // Enabled is the control's own flag and does not change with the form. IsEnabled and CanFocus
    // look at the parents as well.
    EXPECT_TRUE(edit->Enabled());
    EXPECT_FALSE(edit->IsEnabled());
    EXPECT_FALSE(edit->CanFocus());
    form->SetEnabled(true);

    form->Font()->SetName("Tahoma");
    EXPECT_EQ(edit->Font()->Name(), "Tahoma");
    EXPECT_TRUE(edit->ParentFont());
    edit->Font()->SetHeight(-20); // a font of its own
    // Changing any part of the font ends the link to the parent, so the form's next font name does
    // not reach this edit, which keeps Tahoma from before.
    EXPECT_FALSE(edit->ParentFont());
    form->Font()->SetName("宋体");
    EXPECT_EQ(edit->Font()->Name(), "Tahoma");

    // Colours pass down through containers to the controls that follow their parent.
    auto* panel = Add<Swatch>(0, 0);
    panel->SetParentColor(true);
    TLabel* label = NewComponent<TLabel>(form.get());
    // The form owns the label but the swatch is its parent. Colours follow the parent, so the
    // form's colour has to pass through the swatch to get here.
    label->SetParent(panel);
    form->SetColor(clInfoBk);
    EXPECT_EQ(panel->Color(), clInfoBk);
    EXPECT_EQ(label->Color(), clInfoBk);
    EXPECT_EQ(edit->Color(), clWindow); // an edit has a colour of its own
}

TEST_F(OnAForm, WidgetsInheritTheParentsFontAndColoursUnlessTheirOwnDiffer) {
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-12);
    auto* panel = Add<Swatch>(0, 0);
    TEdit* big = NewComponent<TEdit>(form.get());
    big->Font()->SetHeight(-20); // before it has a parent: a font of its own all the same
    big->SetParent(panel);
    TEdit* plain = NewComponent<TEdit>(form.get());
    plain->SetParent(panel);
    struct Case {
        const char* name;
        TWinControl* control;
        bool ownFont;
    };
    for (const Case& c :
         {Case{"panel", panel, false}, Case{"big", big, true}, Case{"plain", plain, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Widget()->font(), c.control->Font()->ToQFont());
        // Qt sets this attribute on a widget that was given a font of its own. It must stay off
        // for controls that follow their parent, so that Qt's own inheritance keeps working for
        // them.
        EXPECT_EQ(c.control->Widget()->testAttribute(Qt::WA_SetFont), c.ownFont);
        EXPECT_EQ(c.control->Widget()->palette().color(QPalette::Window),
                  ToQColor(c.control->Color()));
    }
    // A font that follows the parent keeps following it.
    form->Font()->SetName("Tahoma");
    EXPECT_EQ(plain->Font()->Name(), "Tahoma");
    EXPECT_EQ(plain->Widget()->font(), plain->Font()->ToQFont());
    // A negative height gives the character size in pixels, so -20 becomes a pixel size of 20, and
    // the form's new font name does not disturb it.
    EXPECT_EQ(big->Widget()->font().pixelSize(), 20);
}

TEST_F(OnAForm, PropertiesArePublishedByName) {
    TEdit* edit = Add<TEdit>(0, 0);
    SetStrProp(*edit, "Text", "abc");
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_TRUE(PropIsOfType(edit, "Font", "TFont"));
    SetPropText(*edit, "Color", "clInfoBk");
    EXPECT_EQ(edit->Color(), clInfoBk);
    // The path goes through the Font object to its Charset; 134 is the value of GB2312_CHARSET.
    SetPropByPath(*edit, "Font.Charset", Variant(134));
    EXPECT_EQ(edit->Font()->Charset(), GB2312_CHARSET);
    SetEnumProp(*form, "Position", "poScreenCenter");
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_FALSE(IsPublishedProp(edit, "NoSuchProperty"));
}

TEST_F(OnAForm, MessagesReachHandlersByNumberAndCentredFormsSitMidScreen) {
    int moved = 0;
    form->SetMessageHandler(WM_MOVE, [&](TMessage&) { ++moved; });
    const auto previous = form->SetMessageHandler(WM_USER + 12, [](TMessage& m) { m.Result = 3; });
    // SetMessageHandler returns the handler it replaces, which is empty when the number had none.
    EXPECT_FALSE(previous);
    EXPECT_EQ(form->Perform(WM_USER + 12), 3);
    // A message number without a handler gives a result of 0.
    EXPECT_EQ(form->Perform(WM_USER + 13), 0);

    form->SetPosition(poScreenCenter);
    form->Show();
    EXPECT_EQ(form->Left(), (Screen->Width() - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (Screen->Height() - form->Height()) / 2);
    form->Widget()->move(3, 4); // the window manager moves it
    // The move reaches the form as an event, so the queue must be run before Left shows the new
    // place.
    Application->ProcessMessages();
    EXPECT_EQ(form->Left(), 3);
    // Showing the form may raise moves as well, so the test asks for at least one and not an exact
    // count.
    EXPECT_GE(moved, 1);
}

TEST_F(OnAForm, HintsShowTheirShortPartWhenEnabledAnywhereUpTheChain) {
    TEdit* edit = Add<TEdit>(0, 0);
    edit->SetHint("科目|会计科目编号");
    // The hint is set but nothing has switched hints on yet, so the widget has no tip. Once they
    // are on, the tip is the part before the bar.
    EXPECT_TRUE(edit->Widget()->toolTip().isEmpty());
    form->SetShowHint(true); // the edit follows its parent
    EXPECT_EQ(edit->Widget()->toolTip().toStdString(), "科目");
    Application->SetShowHint(false);
    EXPECT_TRUE(edit->Widget()->toolTip().isEmpty());
    // Application is shared by the whole process, so the switch has to be turned back on for the
    // tests that run after this one.
    Application->SetShowHint(true);
    EXPECT_EQ(edit->Widget()->toolTip().toStdString(), "科目");
    // Set on the edit itself, this overrides the form, where hints are still on.
    edit->SetShowHint(false);
    EXPECT_TRUE(edit->Widget()->toolTip().isEmpty());
}

TEST_F(OnAForm, WindowStateAndCaptionReachTheWindow) {
    form->SetCaption("凭证录入");
    // Set before the window is shown, the state must be kept and applied when Show runs.
    form->SetWindowState(wsMaximized);
    form->Show();
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "凭证录入");
    EXPECT_TRUE(form->Widget()->isMaximized());
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(form->Widget()->isMaximized());
    EXPECT_TRUE(form->Widget()->isVisible());
    form->Hide();
    EXPECT_FALSE(form->Widget()->isVisible());
}

TEST(Screenshot, FormWithChineseTextsRendersOffscreen) {
    std::unique_ptr<TForm> form(NewComponent<TForm>(nullptr));
    form->SetBounds(0, 0, 240, 100);
    form->SetCaption("报表格式");
    TLabel* label = NewComponent<TLabel>(form.get());
    label->SetParent(form.get());
    label->SetBounds(10, 10, 200, 20);
    label->Font()->SetHeight(-16);
    label->SetCaption("报表编号：资产负债表");
    TEdit* edit = NewComponent<TEdit>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 40, 200, 24);
    edit->SetText("货币资金");
    form->Show();

    const QImage image = GrabControl(*form);
    ASSERT_EQ(image.width(), 240);
    std::set<QRgb> colours;
    int dark = 0;
    // The scan covers the label's own bounds, 10 to 210 across and 10 to 30 down, so the edit
    // below adds nothing to the counts.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 210; ++x) {
            colours.insert(image.pixel(x, y));
            // The comparison adds 1 for each dark pixel. The colour count alone could be met by a
            // few stray shades, so the test also asks for more than 100 dark ones.
            dark += qGray(image.pixel(x, y)) < 100;
        }
    EXPECT_GT(colours.size(), 2u);
    EXPECT_GT(dark, 100); // glyphs were drawn, not boxes of nothing

    QTemporaryDir dir;
    const String file = QDir(dir.path()).filePath("form.png").toStdString();
    SaveScreenshot(*form, file);
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(file)));
    EXPECT_EQ(saved.size(), image.size());
    // A path that cannot be written must raise an exception, so a caller is not left believing
    // that a picture was saved.
    EXPECT_THROW(SaveScreenshot(*form, "/nonexistent/dir/form.png"), EInOutError);
}

} // namespace
