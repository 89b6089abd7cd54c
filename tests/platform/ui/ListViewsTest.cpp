/*
 * Checks that a list view in report style and the QTreeWidget behind it stay in step. Rows are
 * added and changed through the view's items and read back from the tree; selections and header
 * clicks also come in from the tree's side and must reach the items and events. An item's caption
 * fills tree column 0, and its subitem n fills column n + 1. Sorting reorders the items
 * themselves, so item indexes and tree rows change together.
 */
#include "platform/ui/ListViews.h"

#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "tests/platform/ui/UiFixture.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

class ListViews : public OnForm {
protected:
    // Each test gets a new fixture and so starts with these two columns and no rows.
    ListViews() {
        view = Add<TListView>();
        view->SetViewStyle(vsReport);
        view->AddColumn()->SetCaption("方案");
        view->AddColumn()->SetCaption("日期");
    }
    // The caption is set after the item has joined the list, so under a text sort the item is
    // placed by its caption only once that changes. Callers should use the returned pointer, as
    // the row need not be the last one.
    TListItem* AddItem(const String& caption, const String& date) {
        TListItem* item = view->Items()->Add();
        item->SetCaption(caption);
        item->SubItems()->Add(date);
        return item;
    }
    // Reads the order of the view's items, not of the tree's rows.
    std::vector<String> Captions() const {
        std::vector<String> captions;
        for (int i = 0; i < view->Items()->Count(); ++i)
            captions.push_back(view->Items()->Item(i)->Caption());
        return captions;
    }
    QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(view->Widget()); }
    TListView* view;
};

TEST_F(ListViews, RowsShowCaptionsAndSubItems) {
    AddItem("Budget", "2026-01-05");
    TListItem* second = AddItem("Actual", "2026-02-01");
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Tree()->topLevelItem(1)->text(1).toStdString(), "2026-02-01");
    second->SubItems()->Put(0, "2026-03-01");
    EXPECT_EQ(Tree()->topLevelItem(1)->text(1).toStdString(), "2026-03-01");
    EXPECT_EQ(Tree()->headerItem()->text(0).toStdString(), "方案");
    // The module sets column captions by property path.
    auto* columns = static_cast<TCollection*>(GetObjectProp(*view, "Columns"));
    SetStrProp(*columns->Items(1), "Caption", "保存日期");
    EXPECT_EQ(Tree()->headerItem()->text(1).toStdString(), "保存日期");
    // The row behind the deleted one moves up, so "Actual" is found at row 0 afterwards.
    view->Items()->Delete(0);
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "Actual");
}

TEST_F(ListViews, SortByTextKeepsOrderAndCustomSortUsesTheComparison) {
    view->SetSortType(stText);
    AddItem("b", "2");
    AddItem("C", "1");
    AddItem("a", "3");
    EXPECT_EQ(Captions(), (std::vector<String>{"a", "b", "C"})) << "ignoring case";
    EXPECT_EQ(Tree()->topLevelItem(0)->text(1).toStdString(), "3");
    // Renaming "a" to "z" sorts again at once and moves the item from first to last, its date "3"
    // going with it.
    view->Items()->Item(0)->SetCaption("z");
    EXPECT_EQ(Captions(), (std::vector<String>{"b", "C", "z"}));
    // Ends the automatic sorting, so that later caption changes do not undo the custom order.
    view->SetSortType(stNone);
    // The dates are b 2, C 1 and z 3. The last argument, 1, reaches the comparison as descending
    // and turns its sign round, which gives z, b, C.
    view->CustomSort(
        [](TListItem* a, TListItem* b, int descending) {
            const int byDate = CompareText(a->SubItems()->Get(0), b->SubItems()->Get(0));
            return descending ? -byDate : byDate;
        },
        1);
    EXPECT_EQ(Captions(), (std::vector<String>{"z", "b", "C"}));
    view->OnCompare = [](TObject*, TListItem* a, TListItem* b, int, int& compare) {
        // Negative puts the first item in front: for lengths 3 and 1 the result is 1 - 3 = -2, so
        // the longer caption comes first.
        compare = static_cast<int>(b->Caption().size()) - static_cast<int>(a->Caption().size());
    };
    view->Items()->Item(1)->SetCaption("bbb");
    view->AlphaSort();
    EXPECT_EQ(Captions().front(), "bbb");
}

TEST_F(ListViews, MultiSelectFollowsTheUserAndTheProgram) {
    for (const char* caption : {"a", "b", "c"})
        AddItem(caption, "");
    view->SetMultiSelect(true);
    std::vector<std::pair<String, bool>> events;
    view->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        events.emplace_back(item->Caption(), selected);
    };
    view->Items()->Item(0)->SetSelected(true);
    view->Items()->Item(2)->SetSelected(true);
    EXPECT_EQ(view->SelCount(), 2);
    // Selected gives the first selected item in list order, and GetNextSelected goes on from
    // there, passing over the unselected item 1.
    EXPECT_EQ(view->Selected(), view->Items()->Item(0));
    EXPECT_EQ(view->GetNextSelected(view->Selected()), view->Items()->Item(2));
    EXPECT_TRUE(Tree()->topLevelItem(2)->isSelected());
    // The change is made on the tree, so the item's state and the event depend on the view
    // listening to it.
    Tree()->topLevelItem(1)->setSelected(true); // the user adds one
    EXPECT_TRUE(view->Items()->Item(1)->Selected());
    EXPECT_EQ(events.back(), std::make_pair(String("b"), true));
    // Three items are selected at this point; single selection keeps one of them.
    view->SetMultiSelect(false);
    EXPECT_EQ(view->SelCount(), 1);
    view->Items()->Item(2)->SetSelected(true);
    EXPECT_EQ(view->Selected(), view->Items()->Item(2));
    EXPECT_EQ(view->SelCount(), 1);
}

TEST_F(ListViews, ColumnClickReportsTheColumnUnlessTurnedOff) {
    std::vector<TListColumn*> clicked;
    view->OnColumnClick = [&](TObject*, TListColumn* column) {
        clicked.push_back(column);
    };
    // Stands in for a user's click on the second header. The next one, on the first, comes after
    // clicks are turned off and must leave no entry.
    emit Tree()->header()->sectionClicked(1);
    view->SetColumnClick(false);
    emit Tree()->header()->sectionClicked(0);
    EXPECT_EQ(clicked, std::vector<TListColumn*>{view->Column(1)});
}

} // namespace
