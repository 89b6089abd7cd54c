/*
 * Carries values between a field and the two editors. A change in the widget reaches
 * TwwFieldBinding through Change, and leaving the control commits it to the bound field. Between
 * BeginGridEdit and EndGridEdit the grid's field takes over: changes only set a flag, and
 * EndGridEdit decides whether to write. Both editors hand the binding one function to read their
 * value and one to show it, so the rules of editing exist once.
 */
#include "platform/grids/DBCombos.h"

#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace platform {

// ---------------------------------------------------------------------------------------------
// TwwFieldBinding

TwwFieldBinding::TwwFieldBinding(TComponent& control, std::function<String()> read,
                                 std::function<void(const String&)> show)
    : read_(std::move(read)), show_(std::move(show)), binding_(control) {
    TFieldDataLink& link = binding_.Link();
    // While a grid cell is edited, news from the control's own data source must not replace what
    // the user is typing.
    link.OnDataChange = [this] {
        if (!gridField_)
            Reload();
    };
    link.OnActiveChange = link.OnDataChange;
    link.OnUpdateData = [this] {
        if (TField* field = binding_.Field())
            WriteField(*field);
    };
}

// Showing runs inside binding_.Show, so a Change that it sets off finds Loading() true and is not
// taken for the user's. Without a field the control is emptied.
void TwwFieldBinding::Reload() {
    binding_.Show([this] {
        TField* field = Field();
        show_(field ? field->AsString() : String());
    });
}

// On a grid the data set is left alone until EndGridEdit; on a form the binding is told at once.
// Without a field nothing happens.
void TwwFieldBinding::UserChanged() {
    if (Loading())
        return;
    if (gridField_)
        gridModified_ = true;
    else if (binding_.Field())
        binding_.UserChanged(read_, show_);
}

// An equal text is not written, so the field sees only real changes.
void TwwFieldBinding::WriteField(TField& field) {
    const String value = read_();
    if (field.AsString() != value)
        field.SetAsString(value);
}

// Does nothing on a grid: losing the focus there must not write, as EndGridEdit may still cancel.
void TwwFieldBinding::Commit() {
    if (!gridField_)
        binding_.UpdateRecord();
}

// gridField_ is set before Reload, because Field() chooses the field to show by it. The field is
// only borrowed and must live until EndGridEdit.
void TwwFieldBinding::BeginGridEdit(TField& field) {
    gridField_ = &field;
    gridModified_ = false;
    Reload();
}

// The grid state is cleared before anything is written, so a repeated or nested call finds no
// field and returns. A cancelled edit, an untouched cell and a value typed back to what it was all
// leave the record alone.
void TwwFieldBinding::EndGridEdit(bool commit) {
    TField* field = gridField_;
    if (!field)
        return;
    const bool modified = gridModified_;
    gridField_ = nullptr;
    gridModified_ = false;
    if (!commit || !modified || field->AsString() == read_())
        return;
    // Only a browsing data set has to be switched to editing; one that is already editing or
    // inserting goes on as it is.
    if (TDataSet* dataSet = field->DataSet();
        dataSet && dataSet->State() == TDataSetState::dsBrowse)
        dataSet->Edit();
    WriteField(*field);
}

// ---------------------------------------------------------------------------------------------
// TwwDBComboBox

KOVI_REGISTER_CLASS(TwwDBComboBox);

void TwwDBComboBox::DescribeClass(TClassBuilder<TwwDBComboBox>& c) {
    c.Property("DataSource", &TwwDBComboBox::DataSource, &TwwDBComboBox::SetDataSource);
    c.Property("DataField", &TwwDBComboBox::DataField, &TwwDBComboBox::SetDataField);
    // The defaults here repeat the initial values of mapList_ and showButton_; change them
    // together.
    c.Property("MapList", &TwwDBComboBox::MapList, &TwwDBComboBox::SetMapList).Default(false);
    c.Property("ShowButton", &TwwDBComboBox::ShowButton, &TwwDBComboBox::SetShowButton)
        .Default(true);
}

// The binding exchanges Value, the stored text, and not the display text.
TwwDBComboBox::TwwDBComboBox(TComponent* owner)
    : TCustomComboBox(owner),
      binding_(
          *this, [this] { return Value(); }, [this](const String& value) { SetValue(value); }) {
}

// With MapList on, "Kilogram<TAB>KG" displays "Kilogram" and stores "KG". The first tab splits,
// and an item without one serves as both.
String TwwDBComboBox::ItemDisplay(int index) const {
    const String item = Items()->Get(index);
    const size_t tab = mapList_ ? item.find('\t') : String::npos;
    return tab == String::npos ? item : item.substr(0, tab);
}

String TwwDBComboBox::ItemValue(int index) const {
    const String item = Items()->Get(index);
    const size_t tab = mapList_ ? item.find('\t') : String::npos;
    return tab == String::npos ? item : item.substr(tab + 1);
}

String TwwDBComboBox::Text() const {
    const int index = ItemIndex();
    if (mapList_ && index >= 0)
        return ItemDisplay(index);
    return TCustomComboBox::Text();
}

// A selected item decides first. Otherwise only a style with an edit part has a value: the typed
// text is compared exactly with the display texts, the first match counts, and an unknown text is
// stored as typed.
String TwwDBComboBox::Value() const {
    const int index = ItemIndex();
    if (index >= 0)
        return ItemValue(index);
    if (!HasEdit())
        return {};
    // A typed display text stores its item's value.
    const String typed = TCustomComboBox::Text();
    for (int i = 0; i < Items()->Count(); ++i)
        if (ItemDisplay(i) == typed)
            return ItemValue(i);
    return typed;
}

void TwwDBComboBox::SetValue(const String& value) {
    for (int i = 0; i < Items()->Count(); ++i)
        if (ItemValue(i) == value) {
            SetItemIndex(i);
            return;
        }
    // No item stores this value. The selection is cleared first, since Value would otherwise still
    // answer with the old item; an edit part then shows the raw value.
    SetItemIndex(-1);
    if (HasEdit())
        TCustomComboBox::SetText(value);
}

void TwwDBComboBox::SetMapList(bool v) {
    if (mapList_ == v)
        return;
    mapList_ = v;
    // The widget holds texts cut under the old setting, so it is filled again. Before it exists
    // nothing is needed, as WidgetInsert cuts by the current setting.
    if (Widget()) {
        FillWidget();
        StoreItemIndex(ItemIndex()); // the widget shows the selection again
    }
}

void TwwDBComboBox::SetShowButton(bool v) {
    showButton_ = v;
    if (Widget())
        SyncWidget();
}

void TwwDBComboBox::SyncWidget() {
    TCustomComboBox::SyncWidget();
    // A drop-down part of zero width hides the button; the empty style sheet brings the normal
    // look back.
    if (auto* combo = qobject_cast<QComboBox*>(Widget()))
        combo->setStyleSheet(
            showButton_ ? QString()
                        : QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
}

// The widget gets only the display part; Items keeps the whole text, from which ItemValue takes
// the stored value.
void TwwDBComboBox::WidgetInsert(int index, const String& text) {
    const size_t tab = mapList_ ? text.find('\t') : String::npos;
    TCustomComboBox::WidgetInsert(index, tab == String::npos ? text : text.substr(0, tab));
}

void TwwDBComboBox::WidgetSetText(int index, const String& text) {
    const size_t tab = mapList_ ? text.find('\t') : String::npos;
    TCustomComboBox::WidgetSetText(index, tab == String::npos ? text : text.substr(0, tab));
}

// The binding comes first, so that the base class handles the change with the edit already noted.
void TwwDBComboBox::Change() {
    binding_.UserChanged();
    TCustomComboBox::Change();
}

void TwwDBComboBox::DoExit() {
    binding_.Commit();
    TCustomComboBox::DoExit();
}

void TwwDBComboBox::Notification(TComponent* component, TOperation operation) {
    TCustomComboBox::Notification(component, operation);
    // Keeps the binding from holding on to a data source that is going away.
    if (operation == opRemove)
        binding_.SourceRemoved(component);
}

void TwwDBComboBox::BeginGridEdit(TwwDBGrid&, TField& field) {
    binding_.BeginGridEdit(field);
}
void TwwDBComboBox::EndGridEdit(bool commit) {
    binding_.EndGridEdit(commit);
}

// ---------------------------------------------------------------------------------------------
// TwwDBComboDlg

KOVI_REGISTER_CLASS(TwwDBComboDlg);

void TwwDBComboDlg::DescribeClass(TClassBuilder<TwwDBComboDlg>& c) {
    c.Property("DataSource", &TwwDBComboDlg::DataSource, &TwwDBComboDlg::SetDataSource);
    c.Property("DataField", &TwwDBComboDlg::DataField, &TwwDBComboDlg::SetDataField);
    c.Property("ShowButton", &TwwDBComboDlg::ShowButton, &TwwDBComboDlg::SetShowButton)
        .Default(true);
    c.Property("OnCustomDlg", &TwwDBComboDlg::OnCustomDlg);
}

TwwDBComboDlg::TwwDBComboDlg(TComponent* owner)
    : TCustomEdit(owner), binding_(
                              *this, [this] { return TCustomEdit::Text(); },
                              [this](const String& value) { SetText(value); }) {
}

QWidget* TwwDBComboDlg::CreateWidget() {
    QWidget* widget = TCustomEdit::CreateWidget();
    // The cast relies on TCustomEdit creating a QLineEdit.
    auto* edit = static_cast<QLineEdit*>(widget);
    // Three dots on the button, as the pack's dialog editors show.
    QPixmap dots(12, 12);
    dots.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is made into an icon. The squares
        // start at x 1, 5 and 9.
        QPainter painter(&dots);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int i = 0; i < 3; ++i)
            painter.drawRect(1 + i * 4, 8, 2, 2);
    }
    button_ = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
    ui_detail::ConnectGuarded(button_, &QAction::triggered, this, [this] { ButtonClick(); });
    return widget;
}

void TwwDBComboDlg::SyncWidget() {
    TCustomEdit::SyncWidget();
    // button_ is null until CreateWidget has run; showButton_ keeps the wish until then.
    if (button_)
        button_->setVisible(showButton_);
}

void TwwDBComboDlg::SetShowButton(bool v) {
    showButton_ = v;
    if (button_)
        button_->setVisible(v);
}

void TwwDBComboDlg::ButtonClick() {
    OnCustomDlg(this);
}

void TwwDBComboDlg::Change() {
    binding_.UserChanged();
    TCustomEdit::Change();
}

// The value is written before the base class handles the exit, so code run from there finds the
// field up to date.
void TwwDBComboDlg::DoExit() {
    binding_.Commit();
    TCustomEdit::DoExit();
}

void TwwDBComboDlg::Notification(TComponent* component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    if (operation == opRemove)
        binding_.SourceRemoved(component);
}

void TwwDBComboDlg::BeginGridEdit(TwwDBGrid&, TField& field) {
    binding_.BeginGridEdit(field);
}
void TwwDBComboDlg::EndGridEdit(bool commit) {
    binding_.EndGridEdit(commit);
}

KOVI_REGISTER_CLASS(TwwCustomDialog);

} // namespace platform
