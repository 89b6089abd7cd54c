/*
 * Fills one tree widget in two ways: as a hierarchy whose lower levels are made on demand, or as a
 * flat list of matches while the search box holds text. Each item carries its node index, which
 * leads back to the account in tree_. OK, Enter and double click all end in Choose, which closes
 * the dialog only when a row is current; CurrentNumber then gives the result.
 */
#include "host/AccountTreeDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovi::host {

namespace {

// The node an item shows, and whether its children were made.
constexpr int NodeRole = Qt::UserRole;
constexpr int ChildrenMadeRole = Qt::UserRole + 1;

QString Q(const String& text) {
    return QString::fromStdString(text);
}

} // namespace

TAccountTreeDialog::TAccountTreeDialog(const TAccountTree& tree, const String& text,
                                       QWidget* parent)
    : QDialog(parent), tree_(tree), search_(new QLineEdit(this)), view_(new QTreeWidget(this)) {
    setWindowTitle("会计科目");
    setModal(true);
    search_->setPlaceholderText("科目编号或名称");
    search_->setClearButtonEnabled(true);
    view_->setColumnCount(2);
    view_->setHeaderLabels({"科目编号", "科目名称"});
    view_->setUniformRowHeights(true);
    view_->header()->setStretchLastSection(true);
    view_->setColumnWidth(0, 140);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("确定");
    buttons->button(QDialogButtonBox::Cancel)->setText("取消");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(view_);
    layout->addWidget(buttons);
    resize(480, 520);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Choose(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(view_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { AddChildren(item); });
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
    // Blank text brings the hierarchy back, because Search would return every account for it as
    // one flat list.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (typed.trimmed().isEmpty())
            ShowTree();
        else
            ShowMatches(typed);
    });

    // Reveal walks items that exist, so the top level has to be filled first.
    ShowTree();
    if (const std::optional<std::size_t> node = tree_.Preselection(text))
        Reveal(*node);
    search_->setFocus();
}

std::optional<String> TAccountTreeDialog::CurrentNumber() const {
    const QTreeWidgetItem* item = view_->currentItem();
    if (item == nullptr)
        return std::nullopt;
    return tree_.Node(item->data(0, NodeRole).value<std::size_t>()).Number;
}

void TAccountTreeDialog::keyPressEvent(QKeyEvent* event) {
    // Enter takes the current account wherever the focus is; without one it does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base class keeps QDialog from pressing its default button for the
        // same key.
        Choose();
        return;
    }
    // Up and down in the search box move through the list.
    if (search_->hasFocus() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        // The focus moves first: if the view leaves the key unhandled and Qt passes it up to the
        // dialog again, the focus test above no longer holds and the key is not sent round once
        // more.
        view_->setFocus();
        QCoreApplication::sendEvent(view_, event);
        return;
    }
    QDialog::keyPressEvent(event);
}

QTreeWidgetItem* TAccountTreeDialog::MakeItem(std::size_t node) const {
    const TAccountTree::TNode& account = tree_.Node(node);
    auto* item = new QTreeWidgetItem({Q(account.Number), Q(account.Name)});
    item->setData(0, NodeRole, QVariant::fromValue(node));
    // The children are not made yet, so by default Qt would show no arrow and take the account for
    // a leaf.
    item->setChildIndicatorPolicy(account.Children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                           : QTreeWidgetItem::ShowIndicator);
    return item;
}

void TAccountTreeDialog::AddChildren(QTreeWidgetItem* item) {
    // The mark tells whether this level was made; without it, closing and reopening a level would
    // add the same accounts again.
    if (item->data(0, ChildrenMadeRole).toBool())
        return;
    item->setData(0, ChildrenMadeRole, true);
    QList<QTreeWidgetItem*> children;
    for (const std::size_t child :
         tree_.Node(item->data(0, NodeRole).value<std::size_t>()).Children)
        children.append(MakeItem(child));
    item->addChildren(children);
}

void TAccountTreeDialog::ShowTree() {
    // Clearing deletes the items together with their marks, so lower levels are made anew and
    // earlier expansions are lost.
    view_->clear();
    view_->setRootIsDecorated(true);
    QList<QTreeWidgetItem*> roots;
    for (const std::size_t root : tree_.Roots())
        roots.append(MakeItem(root));
    view_->addTopLevelItems(roots);
}

void TAccountTreeDialog::ShowMatches(const QString& text) {
    view_->clear();
    // The matches as a list: each shows where it stands by its number.
    view_->setRootIsDecorated(false);
    QList<QTreeWidgetItem*> matches;
    for (const std::size_t node : tree_.Search(text.toStdString())) {
        QTreeWidgetItem* item = MakeItem(node);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        // Marked as made although nothing was added, so that expanding a match cannot put children
        // into the flat list.
        item->setData(0, ChildrenMadeRole, true);
        matches.append(item);
    }
    view_->addTopLevelItems(matches);
    // The first match becomes current, so typing a number and pressing Enter takes it at once.
    if (!matches.isEmpty())
        view_->setCurrentItem(matches.front());
}

// Opens the way down to a node, level by level. For 100201 under 1002 under 1 it finds 1 among the
// top items, makes and opens its children, does the same for 1002, then makes 100201 current
// without opening it. If a step has no item, it stops and sets no current row.
void TAccountTreeDialog::Reveal(std::size_t node) {
    QTreeWidgetItem* item = nullptr;
    for (const std::size_t step : tree_.PathTo(node)) {
        const int count = item == nullptr ? view_->topLevelItemCount() : item->childCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* candidate = item == nullptr ? view_->topLevelItem(i) : item->child(i);
            if (candidate->data(0, NodeRole).value<std::size_t>() == step)
                next = candidate;
        }
        if (next == nullptr)
            return;
        if (step != node) {
            // Made before expanding, so the next step finds its item; the itemExpanded handler
            // then sees the mark and adds nothing.
            AddChildren(next);
            next->setExpanded(true);
        }
        item = next;
    }
    view_->setCurrentItem(item);
    view_->scrollToItem(item);
}

void TAccountTreeDialog::Choose() {
    if (CurrentNumber())
        accept();
}

} // namespace kovi::host
