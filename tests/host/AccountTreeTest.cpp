// The account picker's tree and its window, driven offscreen as a user drives them.
#include "HostFixture.h"
#include "host/AccountTreeDialog.h"
#include "host/HostDialogs.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi::host {
namespace {

using ::testing::ElementsAre;

// Offscreen, the keyboard that made-up key events come from is registered on the first event;
// registered after the application object, its registry would be gone when the application is
// destroyed at exit. Registering it before anything else keeps the order right.
const QInputDevice* const earlyKeyboard = QInputDevice::primaryKeyboard();

// The rows are out of order and mix given parents with empty ones. 1002 has no parent and falls
// under 1 by its number, 6601 is under 1 only because its row says so, and 2202 has no shorter
// number that begins it, so it is a root.
TAccountTree DemoChart() {
    return TAccountTree({{"1002", "银行存款", ""},
                         {"100201", "工商银行", "1002"},
                         {"1", "资产", ""},
                         {"1001", "库存现金", ""},
                         {"100202", "建设银行", "1002"},
                         {"10020101", "工行基本户", ""},
                         {"2202", "應付賬款", ""},
                         {"6601", "销售费用", "1"}});
}

// Turns node indexes into account numbers in the same order, so expectations check the order as
// well as the content.
std::vector<String> Numbers(const TAccountTree& tree, const std::vector<std::size_t>& nodes) {
    std::vector<String> numbers;
    for (const std::size_t node : nodes)
        numbers.push_back(tree.Node(node).Number);
    return numbers;
}

TEST(AccountTree, AccountsHangUnderTheirParentElseTheLongestNumberThatBeginsTheirs) {
    const TAccountTree tree = DemoChart();
    EXPECT_THAT(Numbers(tree, tree.Roots()), ElementsAre("1", "2202"));
    const auto children = [&tree](const char* number) {
        return Numbers(tree, tree.Node(*tree.Find(number)).Children);
    };
    // Children come in number order although 1002 stands before 1001 in the chart.
    EXPECT_THAT(children("1"), ElementsAre("1001", "1002", "6601"));
    EXPECT_THAT(children("1002"), ElementsAre("100201", "100202"));
    // Both 1002 and 100201 begin 10020101; the longer one becomes its parent.
    EXPECT_THAT(children("100201"), ElementsAre("10020101"));
    EXPECT_THAT(Numbers(tree, tree.PathTo(*tree.Find("10020101"))),
                ElementsAre("1", "1002", "100201", "10020101"));
}

TEST(AccountTree, ParentsThatWouldMakeACycleOrAreMissingFallBackToTheNumber) {
    // 10 and 1001 name each other as parent. By number, 1001 falls under 10, and nothing shorter
    // begins 10, so it is a root. The parent 99 of 11 does not exist and no other number begins
    // 11, so that is a root too.
    const TAccountTree tree({{"10", "a", "1001"}, {"1001", "b", "10"}, {"11", "c", "99"}});
    EXPECT_THAT(Numbers(tree, tree.Roots()), ElementsAre("10", "11"));
    EXPECT_THAT(Numbers(tree, tree.Node(*tree.Find("10")).Children), ElementsAre("1001"));
}

TEST(AccountTree, SearchByNumberPrefixOrAnyPartOfTheNameInEitherScript) {
    const TAccountTree tree = DemoChart();
    // Matches are expected in tree order, so 10020101 comes between 100201 and 100202. It is
    // missing from the bank searches because its own name lacks that word; a matching parent does
    // not bring its children along. Blanks around the typed text are ignored.
    const struct {
        const char* Typed;
        std::vector<String> Found;
    } cases[] = {
        {"1002", {"1002", "100201", "10020101", "100202"}},
        {"银行", {"1002", "100201", "100202"}},
        {"銀行", {"1002", "100201", "100202"}}, // traditional input, simplified names
        {"应付", {"2202"}},                     // simplified input, a traditional name
        {"  现金 ", {"1001"}},
        {"没有", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbers(tree, tree.Search(c.Typed)), c.Found) << c.Typed;
    EXPECT_EQ(tree.Preselection("1002"), tree.Find("1002"));
    // No account is numbered 10020, and 1002 is shorter than the text, so the first number that
    // begins with it is 100201.
    EXPECT_EQ(tree.Preselection("10020"), tree.Find("100201")) << "the first that starts so";
    EXPECT_FALSE(tree.Preselection(""));
    EXPECT_FALSE(tree.Preselection("9"));
}

class AccountTreeDialogTest : public ::testing::Test {
protected:
    // Qt widgets can only be built once the application object exists, so this comes before a test
    // makes its dialog.
    void SetUp() override { platform::Application->Initialize(); }

    // sendEvent delivers the key before it returns and needs no keyboard focus, so a test can
    // check the dialog on the next line.
    static void Press(QWidget* widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }

    // A fixture member, so it outlives the dialogs that the tests build on it.
    TAccountTree tree_ = DemoChart();
};

TEST_F(AccountTreeDialogTest, TheTextPreselectsItsAccountWithTheLevelsAboveOpen) {
    TAccountTreeDialog dialog(tree_, "100201");
    dialog.show();
    EXPECT_EQ(dialog.CurrentNumber(), "100201");
    QTreeWidgetItem* current = dialog.Tree()->currentItem();
    ASSERT_NE(current, nullptr);
    // 100201 is on the third level: its parent item is 1002 and the one above that is 1, and both
    // must be open for it to be seen.
    EXPECT_TRUE(current->parent()->isExpanded());
    EXPECT_TRUE(current->parent()->parent()->isExpanded());
    EXPECT_EQ(current->childCount(), 0) << "levels below are made when opened";
    current->setExpanded(true);
    ASSERT_EQ(current->childCount(), 1);
    EXPECT_EQ(current->child(0)->text(0), "10020101");
    EXPECT_EQ(current->child(0)->text(1), "工行基本户");
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 2);
}

TEST_F(AccountTreeDialogTest, SearchingAndEnterTakeTheFirstMatch) {
    TAccountTreeDialog dialog(tree_, "");
    dialog.show();
    dialog.SearchBox()->setText("建設");
    // The traditional text finds the simplified name of 100202, and the match stands at the top
    // level without its parents 1 and 1002.
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    Press(dialog.SearchBox(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CurrentNumber(), "100202");
}

TEST_F(AccountTreeDialogTest, EscapeAndAnEmptyResultLeaveWithoutAnAccount) {
    TAccountTreeDialog dialog(tree_, "1001");
    dialog.show();
    // No name holds this text, so the list is empty and the earlier preselection of 1001 must not
    // be taken by Enter.
    dialog.SearchBox()->setText("没有这个科目");
    Press(dialog.SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "nothing to take: Enter does nothing";
    Press(dialog.SearchBox(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AccountTreeDialogTest, ClearingTheSearchBringsTheTreeBack) {
    TAccountTreeDialog dialog(tree_, "");
    dialog.SearchBox()->setText("1");
    // Six numbers begin with 1: 1, 1001, 1002, 100201, 10020101 and 100202. They are listed flat,
    // whereas the tree has only the two roots 1 and 2202 at the top.
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 6);
    dialog.SearchBox()->clear();
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 2);
}

TEST_F(AccountTreeDialogTest, TheHostsDialogsRunTheTreeModally) {
    const std::unique_ptr<THostDialogs> dialogs = CreateQtHostDialogs();
    // The key press has to be armed before ChooseAccount, which does not return until the dialog
    // closes; the timer fires inside the dialog's event loop.
    const auto answer = [](int key) {
        QTimer::singleShot(0, [key] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            Press(dialog->findChild<QLineEdit*>(), key);
        });
    };
    answer(Qt::Key_Return);
    EXPECT_EQ(dialogs->ChooseAccount(tree_, "6601"), "6601");
    answer(Qt::Key_Escape);
    // Escape yields no account even though 6601 is preselected, which keeps a cancelled choice
    // apart from a confirmed one.
    EXPECT_EQ(dialogs->ChooseAccount(tree_, "6601"), std::nullopt);
}

// ShowTree called late-bound as the report-format form calls it on F2 in the account column,
// with the host's own dialogs on the demo company: the user types and presses a key.
class AccountPickerTest : public testing::HostFixture {
protected:
    // Runs one whole pick: registers the picker over services with the real Qt dialogs, arms the
    // user's input, calls ShowTree through the automation object and returns its answer as text.
    String ShowTree(const char* text, const QString& typed, int key) {
        // These services are separate from the fixture's own, which answer from fake dialogs, but
        // they use the same database file.
        THostServicesOptions options;
        options.DatabaseFile = databaseFile_;
        options.MessageTableFile = SourceFile("host/messages.txt");
        options.Dialogs = CreateQtHostDialogs();
        // Held in a named local so that the registration object lives until the call below has
        // returned.
        const auto registration =
            RegisterAccountTreePicker(std::make_shared<THostServices>(std::move(options)));
        // Armed before the call, since ShowTree blocks while the dialog is open.
        QTimer::singleShot(0, [typed, key] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* search = dialog->findChild<QLineEdit*>();
            search->setText(typed);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(search, &press);
        });
        const platform::OleObject picker(platform::CreateOleObject("CodeWinC.Class1"));
        // The fourth element of the outer array is the text already in the cell; it decides the
        // preselection and is what comes back on Escape.
        return platform::VarToStr(picker.Call(
            "ShowTree",
            {platform::VarArrayOf(
                {"ACTMA", "DEMO", "DEMO", text,
                 platform::VarArrayOf({"ACTMA", "39", platform::VarArrayOf({""})}), "ADMIN"})}));
    }
};

TEST_F(AccountPickerTest, TheChosenAccountComesBackAndEscapeKeepsTheText) {
    EXPECT_EQ(ShowTree("", "建設銀行", Qt::Key_Return), "100202");
    EXPECT_EQ(ShowTree("1002", "", Qt::Key_Return), "1002") << "the preselected account";
    // The search would lead to 100201, but Escape discards it and the original text 10 is returned
    // unchanged.
    EXPECT_EQ(ShowTree("10", "工商", Qt::Key_Escape), "10");
}

} // namespace
} // namespace kovi::host
