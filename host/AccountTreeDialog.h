// The account picker's window: the chart of accounts as a tree with a search box. Levels below
// the top are made when they are first opened, so a large chart opens at once. Typing in the
// search box lists the accounts whose number starts with the text or whose name holds it; Enter
// or a double click takes the current account, Escape leaves without one.
#pragma once

#include "host/AccountTree.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kovi::host {

class TAccountTreeDialog : public QDialog {
public:
    // The tree must outlive the dialog. `text` preselects its account and opens the levels
    // above it.
    TAccountTreeDialog(const TAccountTree& tree, const String& text, QWidget* parent = nullptr);

    // The account number of the current row, or none.
    std::optional<String> CurrentNumber() const;

    QLineEdit* SearchBox() const { return search_; }
    QTreeWidget* Tree() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* MakeItem(std::size_t node) const;
    void AddChildren(QTreeWidgetItem* item);
    void ShowTree();
    void ShowMatches(const QString& text);
    void Reveal(std::size_t node);
    void Choose();

    const TAccountTree& tree_;
    QLineEdit* search_;
    QTreeWidget* view_;
};

} // namespace kovi::host
