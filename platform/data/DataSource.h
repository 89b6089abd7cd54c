// TDataSource and data links: how controls and grids follow a data set and write into it.
#pragma once

#include "platform/data/DataSet.h"

#include <vector>

namespace platform {

class TDataLink;
class TDataSource;

using TDataChangeEvent = TDataEvent<void(TDataSource* Sender, TField* Field)>;
using TDataSourceNotifyEvent = TDataEvent<void(TDataSource* Sender)>;

class TDataSource : public TComponent {
    KOVI_CLASS(TDataSource, TComponent)

public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source tells its links nothing, as if its data set were closed.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    TDataSetState State() const;
    // Puts the data set in edit state when AutoEdit allows it.
    void Edit();

    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnStateChange;
    TDataSourceNotifyEvent OnUpdateData;

    static void DescribeClass(TClassBuilder<TDataSource>& c);

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEventKind kind, const void* info);
    void NotifyLinks(TDataEventKind kind, const void* info);

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataSetState lastState_ = TDataSetState::dsInactive;
    std::vector<TDataLink*> links_;
};

// The base of every binding between a data source and something that shows its records. A
// link keeps a window of BufferCount records around the current one; a grid moves ActiveRecord
// through the window while it draws, and the data set's fields and RecNo follow.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    // Records in the window (at most BufferCount).
    int RecordCount() const;
    // The record of the window the data set shows, 0-based.
    int ActiveRecord() const;
    void SetActiveRecord(int record);

    // Puts the data set in edit state; answers whether it is editing.
    bool Edit();
    // Writes the control's pending change into the record.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEventKind kind, const void* info);
    void UpdateState();
    // Moves the window so that it holds the current record; answers how far it moved.
    int AdjustWindow();

    TDataSource* dataSource_ = nullptr;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};

// The link of a control that shows and edits one field.
class TFieldDataLink : public TDataLink {
public:
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& name);
    TField* Field() const { return field_; }
    bool CanModify() const;
    bool Edit();
    // The control's text changed and is not yet in the field.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Reloads the control from the field, dropping its pending change.
    void Reset();

    // What the control does when the link tells it something.
    TEvent<void()> OnDataChange;
    TEvent<void()> OnEditingChange;
    TEvent<void()> OnUpdateData;
    TEvent<void()> OnActiveChange;
    TEvent<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();

    String fieldName_;
    TField* field_ = nullptr;
    bool modified_ = false;
};

} // namespace platform
