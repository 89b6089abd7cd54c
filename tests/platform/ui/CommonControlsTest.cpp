/*
 * Checks page controls, status bars, tool bars, date pickers and up-downs by setting them up on a
 * form and reading back their layout, events and state. Painting is checked by sending PaintTo to
 * a recording canvas, which lists the texts and calls instead of drawing pixels. User input comes
 * from direct MouseDownAt and MouseUpAt calls, or for the date picker from a change made on its Qt
 * editor. Expected rectangles rest on fixed text and button sizes, so a change in those metrics
 * shifts the numbers here.
 */
#include "platform/core/Rtti.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RecordingCanvas.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UpDown.h"
#include "tests/platform/ui/UiFixture.h"

#include <QDateTimeEdit>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// Gives its tests four pages with the second one's tab hidden, so page numbers and tab numbers
// differ: pages 0, 1, 2 and 3 have tabs 0, none, 1 and 2.
class PageControls : public OnForm {
protected:
    PageControls() {
        pages = Add<TPageControl>(0, 0);
        for (const char* caption : {"常规", "hidden", "格式", "Notes"}) {
            auto* sheet = NewComponent<TTabSheet>(form.get());
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
        }
        pages->Pages(1)->SetTabVisible(false);
    }
    TPageControl* pages;
};

TEST_F(PageControls, HiddenTabsAreLeftOutOfTheTabIndexes) {
    EXPECT_EQ(pages->ActivePage(), pages->Pages(0)) << "the first page shows";
    EXPECT_TRUE(pages->Pages(0)->Visible());
    EXPECT_FALSE(pages->Pages(2)->Visible());
    EXPECT_EQ(pages->VisibleTabCount(), 3);
    // The hidden page takes no tab number, so page 2 moves down to tab 1, while the hidden page
    // itself answers -1.
    EXPECT_EQ(pages->Pages(2)->TabIndex(), 1);
    EXPECT_EQ(pages->Pages(1)->TabIndex(), -1);
    EXPECT_EQ(pages->PageOfTab(2), pages->Pages(3));
    // This setter takes a tab number but the check below reads a page number: tab 1 is page 2.
    pages->SetTabIndex(1);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    pages->SetActivePage(pages->Pages(1)); // a hidden tab's page can still show by code
    pages->Pages(1)->SetTabVisible(false);
    pages->Pages(2)->SetTabVisible(false);
    pages->SetActivePage(pages->Pages(2));
    pages->Pages(2)->SetTabVisible(false);
    // Hiding the tab does not take the page out of the layout: it is still aligned to the client
    // and fills the display area.
    EXPECT_EQ(pages->Pages(2)->Align(), alClient);
    EXPECT_EQ(pages->Pages(2)->BoundsRect(), pages->DisplayRect());
}

TEST_F(PageControls, OwnerDrawnTabsPaintThroughTheCanvas) {
    pages->SetOwnerDraw(true);
    pages->SetActivePageIndex(2);
    std::vector<std::tuple<int, TRect, bool>> drawn;
    pages->OnDrawTab = [&](TObject* control, int tab, TRect rect, bool active) {
        drawn.emplace_back(tab, rect, active);
        // While PaintTo runs, the control's Canvas leads to the recording canvas passed in, so
        // what the handler draws turns up in Texts below.
        TCanvas& canvas = static_cast<TPageControl*>(control)->Canvas();
        canvas.TextOut(rect.Left, rect.Top, pages->PageOfTab(tab)->Caption());
    };
    TRecordingCanvas canvas(Rect(0, 0, pages->Width(), pages->Height()));
    pages->PaintTo(canvas);
    ASSERT_EQ(drawn.size(), 3u);
    // Fixed metrics: a wide character 12, a narrow one 6, and 6 of padding on each side.
    EXPECT_EQ(drawn[0], std::make_tuple(0, Rect(2, 0, 38, 20), false));
    // Two wide characters and the padding make 2 * 12 + 2 * 6 = 36, so the first tab runs from 2
    // to 38 and this one from 38 to 74. Notes needs 5 * 6 + 12 = 42 and ends at 116. This tab is
    // the active one because page 2 has tab 1.
    EXPECT_EQ(drawn[1], std::make_tuple(1, Rect(38, 0, 74, 20), true));
    EXPECT_EQ(drawn[2], std::make_tuple(2, Rect(74, 0, 116, 20), false));
    EXPECT_EQ(canvas.Texts(), (std::vector<String>{"常规", "格式", "Notes"}));
}

TEST_F(PageControls, ClickingATabAsksOnChangingFirst) {
    form->Show();
    // Captured by reference, so the test can change the handler's answer between two clicks.
    bool allow = false;
    int changes = 0;
    pages->OnChanging = [&](TObject*, bool& allowChange) {
        allowChange = allow;
    };
    pages->OnChange = [&](TObject*) {
        ++changes;
    };
    const std::vector<TRect> tabs = pages->TabRects();
    ASSERT_EQ(tabs.size(), 3u);
    pages->MouseDownAt(mbLeft, {}, tabs[2].Left + 2, 5);
    // The refused click leaves the page as it was. It raises no OnChange either, as the count is
    // still 1 after the second, allowed click.
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    allow = true;
    pages->MouseDownAt(mbLeft, {}, tabs[2].Left + 2, 5);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(3));
    EXPECT_EQ(changes, 1);
    pages->SelectNextPage(true); // wraps round, past the hidden tab
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    pages->SelectNextPage(true);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
}

using Bars = OnForm;

TEST_F(Bars, StatusBarPanelsLayOutAndDraw) {
    auto* bar = Add<TStatusBar>();
    ASSERT_EQ(bar->Align(), alBottom);
    // The form is 400 by 300 inside and the bar is 19 high, so it starts at 300 - 19 = 281.
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 281, 400, 300));
    TStatusPanel* user = bar->AddPanel();
    user->SetText("用户: 张三");
    user->SetWidth(120);
    TStatusPanel* drawn = bar->AddPanel();
    drawn->SetStyle(psOwnerDraw);
    drawn->SetWidth(60);
    TStatusPanel* rest = bar->AddPanel();
    rest->SetText("Ready");
    rest->SetAlignment(taRightJustify);
    // A panel's rectangle stops 2 short of its width: 0 to 118 for 120, then 120 to 178 for 60.
    // The last panel runs on to 398, near the bar's end, though no width was set for it.
    EXPECT_EQ(bar->PanelRects(), (std::vector<TRect>{Rect(0, 2, 118, 19), Rect(120, 2, 178, 19),
                                                     Rect(180, 2, 398, 19)}));
    std::vector<TStatusPanel*> ownerDrawn;
    // Called just for the panel in owner-draw style. The handler draws nothing, so that panel
    // leaves no text in the list below.
    bar->OnDrawPanel = [&](TStatusBar*, TStatusPanel* panel, TRect) {
        ownerDrawn.push_back(panel);
    };
    TRecordingCanvas canvas(bar->ClientRect());
    bar->PaintTo(canvas);
    EXPECT_EQ(ownerDrawn, std::vector<TStatusPanel*>{drawn});
    EXPECT_EQ(canvas.Texts(), (std::vector<String>{"用户: 张三", "Ready"}));
    // Ready is the last text drawn. Masking with DT_RIGHT ignores whatever other flags come with
    // it.
    EXPECT_EQ(canvas.CallsOf(TCanvasOp::DrawText).back().Flags & DT_RIGHT, DT_RIGHT);
    // The module reads the panels by property name.
    auto* panels = static_cast<TCollection*>(GetObjectProp(*bar, "Panels"));
    EXPECT_EQ(GetStrProp(*panels->Items(0), "Text"), "用户: 张三");
    bar->SetSimplePanel(true);
    bar->SetSimpleText("正在打开…");
    // Recorded calls add up from one PaintTo to the next, so the old panel texts must go before
    // the simple text is checked.
    canvas.Clear();
    bar->PaintTo(canvas);
    EXPECT_EQ(canvas.Texts(), (std::vector<String>{"正在打开…"}));
}

TEST_F(Bars, ToolBarLaysButtonsOutInRowsAndGroupsCheckButtons) {
    auto* bar = Add<TToolBar>();
    // Without an alignment the bar keeps the width set next instead of being stretched along the
    // form.
    bar->SetAlign(alNone);
    // Three buttons of 23 and a separator of 8 take 77 of the 90. The last button would end at
    // 100, so it wraps.
    bar->SetWidth(90);
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 5; ++i) {
        auto* button = NewComponent<TToolButton>(form.get());
        button->SetLeft(1000); // each new one at the end
        button->SetParent(bar);
        buttons.push_back(button);
    }
    buttons[2]->SetStyle(tbsSeparator);
    EXPECT_EQ(buttons[1]->BoundsRect(), Rect(23, 0, 46, 22));
    EXPECT_EQ(buttons[2]->BoundsRect(), Rect(46, 0, 54, 22)) << "a separator is 8 wide";
    EXPECT_EQ(buttons[3]->BoundsRect(), Rect(54, 0, 77, 22));
    EXPECT_EQ(buttons[4]->BoundsRect(), Rect(0, 22, 23, 44)) << "wrapped to the next row";
    EXPECT_EQ(bar->RowCount(), 2);
    buttons[0]->SetVisible(false);
    // The hidden button gives up its 23 pixels, the rest move left, and the last one now ends at
    // 77 and fits in the first row.
    EXPECT_EQ(buttons[4]->BoundsRect(), Rect(54, 0, 77, 22));

    // The two grouped check buttons stand side by side and act as one group, so pressing one lets
    // the other up.
    for (TToolButton* b : {buttons[3], buttons[4]}) {
        b->SetStyle(tbsCheck);
        b->SetGrouped(true);
    }
    buttons[3]->Click();
    buttons[4]->Click();
    EXPECT_FALSE(buttons[3]->Down());
    EXPECT_TRUE(buttons[4]->Down());
    buttons[4]->Click();
    EXPECT_TRUE(buttons[4]->Down()) << "a group keeps one down";

    auto* item = NewComponent<TMenuItem>(form.get());
    item->SetCaption("保存");
    int clicks = 0;
    item->OnClick = [&](TObject*) {
        ++clicks;
    };
    buttons[1]->SetMenuItem(item);
    // The button has no handler of its own; the click reaches the menu item's handler, and the
    // caption comes from the item too.
    buttons[1]->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(buttons[1]->Caption(), "保存");
    // Deleting the item must clear the button's link to it, or the button would be left with a
    // dangling pointer.
    delete item;
    EXPECT_EQ(buttons[1]->MenuItem(), nullptr);
}

TEST_F(Bars, DropDownButtonOpensItsMenuFromItsArrow) {
    auto* bar = Add<TToolBar>();
    auto* button = NewComponent<TToolButton>(form.get());
    button->SetStyle(tbsDropDown);
    button->SetParent(bar);
    EXPECT_EQ(button->Width(), bar->ButtonWidth() + TToolButton::DropDownArrowWidth);
    auto* menu = NewComponent<TPopupMenu>(form.get());
    int opened = 0, clicks = 0;
    menu->OnPopup = [&](TObject*) {
        ++opened;
    };
    button->SetDropdownMenu(menu);
    form->Show();
    button->OnClick = [&](TObject*) {
        ++clicks;
    };
    button->MouseDownAt(mbLeft, {}, 2, 2);
    button->MouseUpAt(mbLeft, {}, 2, 2);
    EXPECT_EQ(opened, 0) << "the face clicks the button";
    EXPECT_EQ(clicks, 1);
    // Three pixels in from the right edge is on the arrow, while x = 2 above is on the face.
    button->MouseDownAt(mbLeft, {}, button->Width() - 3, 2);
    button->MouseUpAt(mbLeft, {}, button->Width() - 3, 2);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicks, 1) << "the release after the menu opened clicks nothing";
    EXPECT_EQ(menu->PopupComponent, button);
    button->OnClick = {};
    button->MouseDownAt(mbLeft, {}, 2, 2);
    EXPECT_EQ(opened, 2) << "without a click of its own the whole button opens the menu";
    delete menu;
    EXPECT_EQ(button->DropdownMenu(), nullptr);
}

using Pickers = OnForm;

TEST_F(Pickers, DateTimePickerKeepsItsLimitsAndReportsChanges) {
    auto* picker = Add<TDateTimePicker>();
    int changes = 0;
    picker->OnChange = [&](TObject*) {
        ++changes;
    };
    picker->SetDateTime(EncodeDateTime(2026, 12, 18, 9, 30, 0, 0));
    picker->SetMinDate(EncodeDate(2026, 1, 1));
    // The date is below the minimum and is raised to it without an exception. SetDate replaces
    // just the day, so 9:30 from the first call remains.
    picker->SetDate(EncodeDate(2025, 6, 1));
    EXPECT_EQ(picker->Date(), EncodeDate(2026, 1, 1));
    EXPECT_NEAR(picker->Time(), EncodeTime(9, 30, 0, 0), 1e-9) << "the time stays";
    EXPECT_THROW(picker->SetMaxDate(EncodeDate(2025, 1, 1)), EInvalidOperation);
    auto* editor = static_cast<QDateTimeEdit*>(picker->Widget());
    EXPECT_EQ(editor->date(), QDate(2026, 1, 1));
    // The setters above may have raised OnChange too, so the test counts from here and expects one
    // more.
    const int before = changes;
    editor->setDate(QDate(2026, 3, 4)); // as the user's choice reports it
    EXPECT_EQ(picker->Date(), EncodeDate(2026, 3, 4));
    // Times are fractions of a day. Qt keeps whole milliseconds, about 1.2e-8 of a day, so after a
    // trip through the editor the tolerance is wider than the 1e-9 used above.
    EXPECT_NEAR(picker->Time(), EncodeTime(9, 30, 0, 0), 1e-6);
    EXPECT_EQ(changes, before + 1);
    SetEnumProp(*picker, "Kind", "dtkTime");
    EXPECT_EQ(editor->displayFormat().toStdString(), "HH:mm:ss");
}

TEST_F(Pickers, UpDownStepsItsAssociate) {
    auto* edit = Add<TEdit>(10, 10);
    auto* upDown = Add<TUpDown>();
    upDown->SetMax(3);
    upDown->SetAssociate(edit);
    EXPECT_EQ(upDown->Left(), edit->Left() + edit->Width());
    EXPECT_EQ(edit->Text(), "0");
    // A press near the top hits the up half, and the new position is written into the edit.
    upDown->MouseDownAt(mbLeft, {}, 5, 2);
    EXPECT_EQ(edit->Text(), "1");
    upDown->SetPosition(3);
    upDown->Step(btNext);
    EXPECT_EQ(upDown->Position(), 3) << "stops at Max";
    upDown->SetWrap(true);
    upDown->Step(btNext);
    // With wrapping on, a step up from the maximum of 3 goes round to 0.
    EXPECT_EQ(upDown->Position(), 0);
    upDown->OnChanging = [](TObject*, bool& allow) {
        allow = false;
    };
    upDown->Step(btNext);
    // The handler refused the step; otherwise the position would now be 1.
    EXPECT_EQ(upDown->Position(), 0);
}

} // namespace
