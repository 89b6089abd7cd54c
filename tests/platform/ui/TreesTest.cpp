/*
 * Puts a tree view and a check list box on the fixture's form and checks that they stay in step
 * with the Qt widgets beneath them, in both directions. Changes made through the control are read
 * back from the widget; changes made on the widget stand for the user and must show in the control
 * and fire its event.
 */
#include "platform/ui/CheckLst.h"
#include "platform/ui/TreeViews.h"
#include "tests/platform/ui/UiFixture.h"

#include <QListWidget>
#include <QTreeWidget>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

using TreeViews = OnForm;

TEST_F(TreeViews, NodesKeepTheirOrderLevelsAndSelection) {
    auto* tree = Add<TTreeView>();
    TTreeNodes* nodes = tree->Items();
    TTreeNode* assets = nodes->Add(nullptr, "资产");
    TTreeNode* cash = nodes->AddChild(assets, "现金");
    nodes->AddChild(assets, "银行存款");
    // Add takes a sibling, not a parent: the new node gets the level of the given one, here 0, and
    // comes after its children in the count.
    TTreeNode* debts = nodes->Add(assets, "负债");
    // Insert places the new node directly before the given one, at the same level.
    nodes->Insert(cash, "应收");
    std::vector<String> order;
    for (int i = 0; i < nodes->Count(); ++i)
        order.push_back(nodes->Item(i)->Text() + std::to_string(nodes->Item(i)->Level()));
    EXPECT_EQ(order, (std::vector<String>{"资产0", "应收1", "现金1", "银行存款1", "负债0"}));
    auto* widget = static_cast<QTreeWidget*>(tree->Widget());
    ASSERT_EQ(widget->topLevelItemCount(), 2);
    EXPECT_EQ(widget->topLevelItem(0)->child(1)->text(0).toStdString(), "现金");

    std::vector<TTreeNode*> changes;
    tree->OnChange = [&](TObject*, TTreeNode* node) {
        changes.push_back(node);
    };
    cash->SetSelected(true);
    widget->setCurrentItem(widget->topLevelItem(1)); // the user picks another
    EXPECT_EQ(tree->Selected(), debts);
    cash->SetSelected(true);
    assets->Delete(); // the selected node goes with its parent
    EXPECT_EQ(tree->Selected(), nullptr);
    // Both ways of selecting report once per change, and deleting the selected branch reports a
    // null node.
    EXPECT_EQ(changes, (std::vector<TTreeNode*>{cash, debts, cash, nullptr}));
    EXPECT_EQ(nodes->Count(), 1);
    EXPECT_EQ(widget->topLevelItemCount(), 1);
    EXPECT_THROW(nodes->Item(5), EListError);
}

using CheckListBoxes = OnForm;

TEST_F(CheckListBoxes, ChecksFollowTheirItems) {
    auto* list = Add<TCheckListBox>();
    list->Items()->SetCommaText("a,b,c");
    list->SetChecked(2, true);
    list->Items()->Insert(0, "z");
    EXPECT_TRUE(list->Checked(3));
    EXPECT_FALSE(list->Checked(0));
    // The tick stays with "c": it was at 2, moved to 3 when "z" went in front, and is back at 2
    // now that "a" is gone.
    list->Items()->Delete(1);
    EXPECT_TRUE(list->Checked(2));
    EXPECT_THROW(list->Checked(3), EListError);
    int clicks = 0;
    list->OnClickCheck = [&](TObject*) {
        ++clicks;
    };
    auto* widget = static_cast<QListWidget*>(list->Widget());
    widget->item(0)->setCheckState(Qt::Checked); // the user ticks the first
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(clicks, 1);
    list->SetItemEnabled(1, false);
    EXPECT_FALSE(widget->item(1)->flags() & Qt::ItemIsEnabled);
    list->SetAllowGrayed(true);
    // With the gray state allowed, an unchecked item turns gray first. The item was disabled
    // above, which does not stop a toggle made by code.
    list->ToggleItem(1);
    EXPECT_EQ(list->State(1), cbGrayed);
}

} // namespace
