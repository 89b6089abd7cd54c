// The grid pack's data-aware editors: the combo box whose items map a display text to a stored
// value ("display<TAB>value"), and the edit with a button that asks its owner for a value. Both
// edit a field either through their own DataSource and DataField on a form, or as a data
// grid's custom in-place editor for the grid's current cell. TwwCustomDialog is the base of the
// pack's non-visual dialog components.
#pragma once

#include "platform/data/DataSource.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <functional>

class QAction;

namespace platform {

// What the two editors share: the field binding of the data-aware controls, and a grid cell's
// field in its place while the editor stands on a grid. The control supplies its value (the
// field's stored text) and shows one.
class TwwFieldBinding {
public:
    TwwFieldBinding(TComponent& control, std::function<String()> read,
                    std::function<void(const String&)> show);
    TwwFieldBinding(const TwwFieldBinding&) = delete;
    TwwFieldBinding& operator=(const TwwFieldBinding&) = delete;

    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source); }
    const String& DataField() const { return binding_.DataField(); }
    void SetDataField(const String& name) { binding_.SetDataField(name); }
    // The grid's field while editing a grid cell, else the bound one.
    TField* Field() const { return gridField_ ? gridField_ : binding_.Field(); }
    // Showing a value never counts as the user's change.
    bool Loading() const { return binding_.Showing(); }
    // The user changed the value: the bound record goes into edit state.
    void UserChanged();
    // Writes a changed value into the bound field (leaving the control).
    void Commit();
    // Reloads the control from the field.
    void Reload();
    void SourceRemoved(TComponent* component) { binding_.SourceRemoved(component); }

    void BeginGridEdit(TField& field);
    void EndGridEdit(bool commit);

private:
    void WriteField(TField& field);

    std::function<String()> read_;
    std::function<void(const String&)> show_;
    TFieldBinding binding_;
    TField* gridField_ = nullptr;
    bool gridModified_ = false;
};

class TwwDBComboBox : public TCustomComboBox, public TwwGridEditor {
    KOVI_CLASS(TwwDBComboBox, TCustomComboBox)

public:
    explicit TwwDBComboBox(TComponent* owner);

    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source); }
    const String& DataField() const { return binding_.DataField(); }
    void SetDataField(const String& name) { binding_.SetDataField(name); }
    TField* Field() const { return binding_.Field(); }
    // Items are "display<TAB>value": the list shows the display texts, the field stores values.
    bool MapList() const { return mapList_; }
    void SetMapList(bool v);
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool v);

    // The stored value of the shown item (the typed text in the edit styles when no item has
    // it); setting it shows the item that stores it.
    String Value() const;
    void SetValue(const String& value);
    // The display text of the shown item.
    String Text() const override;
    String ItemDisplay(int index) const;
    String ItemValue(int index) const;

    void BeginGridEdit(TwwDBGrid& grid, TField& field) override;
    void EndGridEdit(bool commit) override;

    static void DescribeClass(TClassBuilder<TwwDBComboBox>& c);

protected:
    void Change() override;
    void DoExit() override;
    void SyncWidget() override;
    void WidgetInsert(int index, const String& text) override;
    void WidgetSetText(int index, const String& text) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TwwFieldBinding binding_;
    bool mapList_ = false;
    bool showButton_ = true;
};

class TwwDBComboDlg : public TCustomEdit, public TwwGridEditor {
    KOVI_CLASS(TwwDBComboDlg, TCustomEdit)

public:
    explicit TwwDBComboDlg(TComponent* owner);

    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source); }
    const String& DataField() const { return binding_.DataField(); }
    void SetDataField(const String& name) { binding_.SetDataField(name); }
    TField* Field() const { return binding_.Field(); }
    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool v);

    // The button was pressed: raises OnCustomDlg.
    virtual void ButtonClick();

    void BeginGridEdit(TwwDBGrid& grid, TField& field) override;
    void EndGridEdit(bool commit) override;

    TNotifyEvent OnCustomDlg;

    static void DescribeClass(TClassBuilder<TwwDBComboDlg>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void Change() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TwwFieldBinding binding_;
    bool showButton_ = true;
    QAction* button_ = nullptr; // owned by the widget
};

// The base of dialog components: a form shown by Execute.
class TwwCustomDialog : public TComponent {
    KOVI_CLASS(TwwCustomDialog, TComponent)

public:
    explicit TwwCustomDialog(TComponent* owner) : TComponent(owner) {}
    // Shows the dialog; true when the user accepted it.
    virtual bool Execute() = 0;
};

} // namespace platform
