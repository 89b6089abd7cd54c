// Data-aware controls: each shows one field of the current record of a data source and writes
// the user's change back through the field's own text handlers.
//
// All of them bind the same way (TFieldBinding): the control follows the record (a scroll, a
// change of the field, a new state), a change by the user first puts the data set in edit
// state (and is undone when the data set cannot edit), and the change reaches the field when
// the focus leaves the control or the record is posted. They are read-only while the field or
// the data set cannot be modified.
#pragma once

#include "platform/data/DataSource.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Memo.h"

#include <functional>
#include <memory>

namespace platform {

class TField;

// The data link of a control with its DataSource and DataField.
class TFieldBinding {
public:
    explicit TFieldBinding(TComponent& control) : control_(control) {}

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    const String& DataField() const { return link_.FieldName(); }
    void SetDataField(const String& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    TFieldDataLink& Link() { return link_; }
    bool CanModify() const { return link_.CanModify(); }
    // The user starts a change: true when the data set is (now) editing.
    bool BeginUserChange() { return link_.Edit(); }
    // The user changed the control. Starts editing, keeping the change that the data set's
    // refresh on entering edit state would undo, and marks it pending; when the data set
    // cannot edit, the field shows again and the answer is false.
    template <class Get, class Put> bool UserChanged(Get get, Put put) {
        const auto value = get();
        if (!BeginUserChange()) {
            link_.Reset();
            return false;
        }
        if (get() != value)
            Show([&] { put(value); });
        link_.Modified();
        return true;
    }
    // Writes the control's pending change into the field.
    void UpdateRecord() { link_.UpdateRecord(); }
    // The component the source belongs to went away.
    void SourceRemoved(TComponent* component);
    // While the control shows the field, its own change events are not the user's.
    bool Showing() const { return showing_ > 0; }
    template <class ShowField> void Show(ShowField&& show) {
        ++showing_;
        struct TDone {
            int& n;
            ~TDone() { --n; }
        } done{showing_};
        show();
    }

private:
    TComponent& control_;
    TFieldDataLink link_;
    int showing_ = 0;
};

// A control of class Base bound to one field: its DataSource and DataField.
template <class Base> class TDataAware : public Base {
public:
    explicit TDataAware(TComponent* owner) : Base(owner), binding_(*this) {}

    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source) { binding_.SetDataSource(source); }
    const String& DataField() const { return binding_.DataField(); }
    void SetDataField(const String& name) { binding_.SetDataField(name); }
    TField* Field() const { return binding_.Field(); }

protected:
    template <class C> static void DescribeBinding(TClassBuilder<C>& c) {
        c.Property("DataField", &TDataAware::DataField, &TDataAware::SetDataField);
        c.Property("DataSource", &TDataAware::DataSource, &TDataAware::SetDataSource);
    }
    void Notification(TComponent* component, TOperation operation) override {
        Base::Notification(component, operation);
        if (operation == opRemove)
            binding_.SourceRemoved(component);
    }

    TFieldBinding binding_;
};

class TDBEdit : public TDataAware<TCustomMaskEdit> {
    KOVI_CLASS(TDBEdit, TDataAware<TCustomMaskEdit>)

public:
    explicit TDBEdit(TComponent* owner);

    // The edit's own setting; the field and the data set may make it read-only too.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);

    static void DescribeClass(TClassBuilder<TDBEdit>& c);

protected:
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(Word& key, TShiftState shift) override;

private:
    void ShowField();
    void ApplyReadOnly();

    bool readOnly_ = false;
};

class TDBText : public TDataAware<TLabel> {
    KOVI_CLASS(TDBText, TDataAware<TLabel>)

public:
    explicit TDBText(TComponent* owner);

    static void DescribeClass(TClassBuilder<TDBText>& c);

protected:
private:
};

class TDBMemo : public TDataAware<TCustomMemo> {
    KOVI_CLASS(TDBMemo, TDataAware<TCustomMemo>)

public:
    explicit TDBMemo(TComponent* owner);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);

    static void DescribeClass(TClassBuilder<TDBMemo>& c);

protected:
    void Change() override;
    void DoExit() override;

private:
    void ApplyReadOnly();

    bool readOnly_ = false;
};

class TDBCheckBox : public TDataAware<TCustomCheckBox> {
    KOVI_CLASS(TDBCheckBox, TDataAware<TCustomCheckBox>)

public:
    explicit TDBCheckBox(TComponent* owner);

    // Field texts that mean checked and unchecked; several may be given, separated by ";"
    // (the first is the one written).
    const String& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const String& v) {
        valueChecked_ = v;
        ShowField();
    }
    const String& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const String& v) {
        valueUnchecked_ = v;
        ShowField();
    }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    static void DescribeClass(TClassBuilder<TDBCheckBox>& c);

protected:
    void WidgetToggled() override;
    void DoExit() override;

private:
    void ShowField();
    TCheckBoxState StateOfField() const;

    String valueChecked_ = "True";
    String valueUnchecked_ = "False";
    bool readOnly_ = false;
};

class TDBComboBox : public TDataAware<TCustomComboBox> {
    KOVI_CLASS(TDBComboBox, TDataAware<TCustomComboBox>)

public:
    explicit TDBComboBox(TComponent* owner);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);

    static void DescribeClass(TClassBuilder<TDBComboBox>& c);

protected:
    void Change() override;
    void DoExit() override;

private:
    void ShowField();
    void ApplyReadOnly();

    bool readOnly_ = false;
};

class TDBRadioGroup : public TDataAware<TCustomRadioGroup> {
    KOVI_CLASS(TDBRadioGroup, TDataAware<TCustomRadioGroup>)

public:
    explicit TDBRadioGroup(TComponent* owner);
    ~TDBRadioGroup() override;

    // The field text of each item; an item without a value stands for its caption.
    TStrings* Values() const { return values_.get(); }
    void SetValues(TStrings* v) {
        values_->Assign(v);
        ShowField();
    }
    // The field text of the checked item.
    String Value() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    static void DescribeClass(TClassBuilder<TDBRadioGroup>& c);

protected:
    bool CanModify() override;
    void Click() override;
    void DoExit() override;

private:
    void ShowField();
    String ValueOf(int index) const;

    std::unique_ptr<TStringList> values_;
    bool readOnly_ = false;
};

} // namespace platform
