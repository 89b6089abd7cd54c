// The host's dialogs over Qt widgets.
#include "host/AccountTreeDialog.h"
#include "host/Calculator.h"
#include "host/HostDialogs.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovi::host {

namespace {

// Q and S convert as UTF-8, so a String shown in a dialog has to hold UTF-8.
QString Q(const String& text) {
    return QString::fromStdString(text);
}
String S(const QString& text) {
    return text.toStdString();
}

// A dialog with OK and Cancel under its content.
class TOkCancelDialog : public QDialog {
public:
    // Constructing the layout with the dialog as its parent installs it and gives the dialog
    // ownership.
    explicit TOkCancelDialog(const String& caption) : layout_(new QVBoxLayout(this)) {
        setWindowTitle(Q(caption));
        setModal(true);
    }
    QVBoxLayout* Layout() { return layout_; }
    // Call this after the content has been added: the layout stacks widgets from top to bottom in
    // the order they arrive.
    void AddButtons() {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText("确定");
        buttons->button(QDialogButtonBox::Cancel)->setText("取消");
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout_->addWidget(buttons);
    }

private:
    QVBoxLayout* layout_;
};

// Each method runs a modal dialog that lives on its own stack and returns nullopt when the user
// cancels. Widgets made with new belong to the dialog, directly or through its layout, and are
// deleted with it, so results have to be read from them before the method returns.
class TQtHostDialogs : public THostDialogs {
public:
    // The result holds indexes into table.Rows in ascending order. OK with nothing selected gives
    // an empty vector, which differs from the nullopt of Cancel.
    std::optional<std::vector<std::size_t>> ChooseRows(const TLookupTable& table,
                                                       const String& searchText) override {
        TOkCancelDialog dialog(table.Caption + " 查询");
        auto* search = new QLineEdit(Q(searchText), &dialog);
        search->setPlaceholderText("查找");
        auto* grid = new QTableWidget(static_cast<int>(table.Rows.size()),
                                      static_cast<int>(table.ColumnTitles.size()), &dialog);
        QStringList titles;
        for (const String& title : table.ColumnTitles)
            titles << Q(title);
        grid->setHorizontalHeaderLabels(titles);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setStretchLastSection(true);
        for (std::size_t row = 0; row < table.Rows.size(); ++row) {
            for (std::size_t column = 0; column < table.Rows[row].size(); ++column)
                grid->setItem(static_cast<int>(row), static_cast<int>(column),
                              new QTableWidgetItem(Q(table.Rows[row][column])));
        }
        // Shows a row when one of its cells contains the text, ignoring case, or when the text is
        // empty. Rows are hidden and not removed, so a grid row number stays equal to its index in
        // table.Rows.
        const auto filter = [grid](const QString& text) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                bool matches = text.isEmpty();
                for (int column = 0; !matches && column < grid->columnCount(); ++column)
                    matches = grid->item(row, column)->text().contains(text, Qt::CaseInsensitive);
                grid->setRowHidden(row, !matches);
            }
        };
        QObject::connect(search, &QLineEdit::textChanged, grid, filter);
        // A double click stands for OK; its first click has already selected the row.
        QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
        // textChanged reports later edits only, so the search text the dialog opens with has to be
        // applied by hand.
        filter(search->text());
        dialog.Layout()->addWidget(search);
        dialog.Layout()->addWidget(grid);
        dialog.AddButtons();
        dialog.resize(560, 420);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        std::vector<std::size_t> chosen;
        for (const QModelIndex& index : grid->selectionModel()->selectedRows())
            chosen.push_back(static_cast<std::size_t>(index.row()));
        // The selection model promises no particular order. Sorting gives table order however the
        // rows were clicked: row 5 and then row 2 come back as 2, 5.
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    }

    std::optional<TCalendarDay> ChooseDate(const TCalendarDay& initial) override {
        TOkCancelDialog dialog("选择日期");
        auto* calendar = new QCalendarWidget(&dialog);
        calendar->setSelectedDate(QDate(initial.Year, initial.Month, initial.Day));
        // A double click on a day or the Enter key activates it and closes the dialog as OK would.
        QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
        dialog.Layout()->addWidget(calendar);
        dialog.AddButtons();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QDate date = calendar->selectedDate();
        return TCalendarDay{date.year(), date.month(), date.day()};
    }

    // The result is taken from the edit line and not from the list. A phrase picked in the list
    // replaces the line's text, which the user can still change, so the answer may be empty or
    // match none of the phrases.
    std::optional<String> ChoosePhrase(const std::vector<String>& phrases,
                                       const String& text) override {
        TOkCancelDialog dialog("常用语");
        auto* list = new QListWidget(&dialog);
        for (const String& phrase : phrases)
            list->addItem(Q(phrase));
        auto* edit = new QLineEdit(Q(text), &dialog);
        QObject::connect(list, &QListWidget::currentTextChanged, edit, &QLineEdit::setText);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        dialog.Layout()->addWidget(list);
        dialog.Layout()->addWidget(edit);
        dialog.AddButtons();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return S(edit->text());
    }

    // Pressing a character's button records it and closes the dialog at once. OK without such a
    // press returns the still empty optional, which a caller can't tell from Cancel.
    std::optional<String> ChooseCharacter(const std::vector<String>& characters) override {
        TOkCancelDialog dialog("特殊字符");
        auto* grid = new QGridLayout;
        std::optional<String> chosen;
        constexpr int PerRow = 10;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            auto* button = new QPushButton(Q(characters[i]), &dialog);
            button->setFixedSize(36, 36);
            QObject::connect(button, &QPushButton::clicked, &dialog,
                             [&chosen, &dialog, c = characters[i]] {
                                 chosen = c;
                                 dialog.accept();
                             });
            // Ten buttons fill a row: index 23 goes to row 2, column 3.
            grid->addWidget(button, static_cast<int>(i) / PerRow, static_cast<int>(i) % PerRow);
        }
        dialog.Layout()->addLayout(grid);
        dialog.AddButtons();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return chosen;
    }

    // Returns the text on the display after OK has evaluated it, so a valid expression comes back
    // as its formatted value. A blank display is accepted and returned unevaluated.
    std::optional<String> Calculate(const String& initial) override {
        TOkCancelDialog dialog("计算器");
        auto* display = new QLineEdit(Q(initial), &dialog);
        auto* status = new QLabel(&dialog);
        auto* keys = new QGridLayout;
        const char* const labels[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1", "2",
                                      "3", "-", "0", ".", "=", "+", "(", ")", "C", "←"};
        // Replaces the expression with its value and returns true. When the evaluation throws
        // ECalculatorError, the expression stays for the user to correct, the message goes to the
        // status label and the result is false. The widget pointers are captured by value, so the
        // copies held by the connections below stay usable as long as the dialog lives.
        const auto evaluate = [display, status] {
            try {
                display->setText(Q(FormatCalculatorValue(Evaluate(S(display->text())))));
                status->clear();
                return true;
            } catch (const ECalculatorError& e) {
                status->setText(Q(e.Message));
                return false;
            }
        };
        // The bound has to equal the number of labels. They fill five rows of four from left to
        // right, so index 7, the "*", lands in row 1, column 3.
        for (int i = 0; i < 20; ++i) {
            auto* button = new QPushButton(labels[i], &dialog);
            const QString key = labels[i];
            // Keys other than "=", "C" and "←" are typed at the cursor and replace selected text,
            // as keyboard input would.
            QObject::connect(button, &QPushButton::clicked, &dialog, [display, key, evaluate] {
                if (key == "=")
                    evaluate();
                else if (key == "C")
                    display->clear();
                else if (key == "←")
                    display->backspace();
                else
                    display->insert(key);
            });
            keys->addWidget(button, i / 4, i % 4);
        }
        QObject::connect(display, &QLineEdit::returnPressed, &dialog, evaluate);
        dialog.Layout()->addWidget(display);
        dialog.Layout()->addLayout(keys);
        dialog.Layout()->addWidget(status);
        dialog.AddButtons();
        // OK closes the dialog before the expression is evaluated. If that fails, exec opens the
        // same dialog again with the text and the error message still in it, and only a valid or
        // blank display or Cancel ends the loop.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            if (display->text().trimmed().isEmpty() || evaluate())
                return S(display->text());
        }
    }

    std::optional<String> ChooseAccount(const TAccountTree& tree, const String& text) override {
        TAccountTreeDialog dialog(tree, text);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.CurrentNumber();
    }
};

} // namespace

// The caller owns the result and sees only the THostDialogs interface. A QApplication has to exist
// before one of the dialogs is opened, since Qt widgets can't be made without it.
std::unique_ptr<THostDialogs> CreateQtHostDialogs() {
    return std::make_unique<TQtHostDialogs>();
}

} // namespace kovi::host
