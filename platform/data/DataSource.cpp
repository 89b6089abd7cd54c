/*
 * Carries events from a data set to the links bound to a source, and brings a control's pending
 * change back into the record. An event enters at TDataSource::DataEvent, passes through
 * NotifyLinks to TDataLink::DataEvent, and ends in the virtual hooks that TFieldDataLink overrides
 * to find its field and fire its handlers. Source and link point at each other with raw pointers,
 * so both destructors and the link's setter keep the two ends in step. UpdateState derives a
 * link's active and editing flags, on which the other link methods rely.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------------------------------------
// TDataSource

KOVI_REGISTER_CLASS(TDataSource);

void TDataSource::DescribeClass(TClassBuilder<TDataSource>& c) {
    c.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
    c.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
    c.Property("OnDataChange", &TDataSource::OnDataChange);
    c.Property("OnStateChange", &TDataSource::OnStateChange);
    c.Property("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::~TDataSource() {
    // Its own handlers are not called any more: they may belong to objects already gone.
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
    }
    // The list is emptied first and a copy walked, because UpdateState runs hooks that may attach
    // or detach links. With dataSource_ already null, the link finds itself inactive and its hooks
    // see no data set.
    const std::vector<TDataLink*> links = links_;
    links_.clear();
    for (TDataLink* link : links) {
        link->dataSource_ = nullptr;
        link->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) {
        return;
    }
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddDataSource(this);
    }
    DataEvent(TDataEventKind::deUpdateState, nullptr);
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        // State() now answers differently, and DataEvent passes deUpdateState on even while
        // disabled, which is how the links hear of the switch.
        DataEvent(TDataEventKind::deUpdateState, nullptr);
    }
}

TDataSetState TDataSource::State() const {
    return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    if (autoEdit_ && State() == TDataSetState::dsBrowse) {
        dataSet_->Edit();
    }
}

void TDataSource::NotifyLinks(TDataEventKind kind, const void* info) {
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links) {
        // A handler run earlier in the loop may detach or destroy a later link. With links A, B
        // and C, if A destroys B, B's destructor erases it from links_ and the copied pointer is
        // skipped. A link added meanwhile misses this event.
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) {
            link->DataEvent(kind, info);
        }
    }
}

void TDataSource::DataEvent(TDataEventKind kind, const void* info) {
    if (kind == TDataEventKind::deUpdateState) {
        const TDataSetState state = State();
        NotifyLinks(kind, info);
        if (state != lastState_) {
            // Stored before the handler runs, so that a nested event in the same state does not
            // fire OnStateChange again.
            lastState_ = state;
            if (OnStateChange) {
                OnStateChange(this);
            }
        }
        return;
    }
    if (!enabled_) {
        return;
    }
    // Links go before the source's own handler: on deUpdateRecord the controls have had their turn
    // to write by the time OnUpdateData runs.
    NotifyLinks(kind, info);
    switch (kind) {
    case TDataEventKind::deFieldChange:
    case TDataEventKind::deRecordChange:
    case TDataEventKind::deDataSetChange:
    case TDataEventKind::deDataSetScroll:
    case TDataEventKind::deLayoutChange:
        if (OnDataChange) {
            TField* field = kind == TDataEventKind::deFieldChange
                                ? static_cast<TField*>(const_cast<void*>(info))
                                : nullptr;
            OnDataChange(this, field);
        }
        break;
    case TDataEventKind::deUpdateRecord:
        if (OnUpdateData) {
            OnUpdateData(this);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
    // UpdateState is not called here: the derived part is already destroyed, so its hooks could
    // not run.
    if (dataSource_) {
        std::erase(dataSource_->links_, this);
    }
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (dataSource_ == source) {
        return;
    }
    if (dataSource_) {
        std::erase(dataSource_->links_, this);
    }
    dataSource_ = source;
    if (dataSource_) {
        dataSource_->links_.push_back(this);
    }
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly) {
    if (readOnly_ != readOnly) {
        readOnly_ = readOnly;
        UpdateState();
    }
}

void TDataLink::SetBufferCount(int count) {
    bufferCount_ = std::max(1, count);
    if (active_) {
        AdjustWindow();
        DataSetChanged();
    }
}

int TDataLink::RecordCount() const {
    if (!active_) {
        return 0;
    }
    // With 10 shown rows, a window starting at row 8 and room for 5, the window holds 2 records.
    return std::clamp(DataSet()->ShownRowCount() - firstRecord_, 0, bufferCount_);
}

int TDataLink::ActiveRecord() const {
    if (!active_) {
        return 0;
    }
    return std::max(0, DataSet()->DrawnShownRow() - firstRecord_);
}

void TDataLink::SetActiveRecord(int record) {
    if (!active_) {
        return;
    }
    if (record < 0 || record >= std::max(1, RecordCount())) {
        throw EDatabaseError("Record " + std::to_string(record) + " is outside the window");
    }
    DataSet()->DrawShownRow(firstRecord_ + record);
}

// Needs a data set, which callers ensure by checking for the active state. The window moves no
// further than the current record requires: 5 records from row 0 with current row 7 start at row
// 3, and the answer is 3. When 7 rows remain and the window of 5 starts at row 5, the start falls
// back to 2.
int TDataLink::AdjustWindow() {
    const TDataSet* dataSet = DataSet();
    const int before = firstRecord_;
    const int current = dataSet->ActiveShownRow();
    const int count = dataSet->ShownRowCount();
    if (current < firstRecord_) {
        firstRecord_ = current;
    } else if (current >= firstRecord_ + bufferCount_) {
        firstRecord_ = current - bufferCount_ + 1;
    }
    // Keep the window full when records were removed at its end.
    firstRecord_ = std::max(0, std::min(firstRecord_, count - bufferCount_));
    if (current < firstRecord_) {
        firstRecord_ = current;
    }
    return firstRecord_ - before;
}

bool TDataLink::Edit() {
    if (!readOnly_ && dataSource_) {
        dataSource_->Edit();
    }
    // UpdateState keeps this flag, so the answer is also true when the data set was already
    // editing and AutoEdit is off.
    return editing_;
}

void TDataLink::UpdateRecord() {
    if (updating_) {
        return;
    }
    // While this flag is set, DataEvent keeps field changes from RecordChanged, so the control is
    // not reloaded in the middle of its own write.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        // Left set, the flag would make the link ignore later field changes and updates.
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::UpdateState() {
    const bool active = dataSource_ && dataSource_->State() != TDataSetState::dsInactive;
    if (active != active_) {
        active_ = active;
        firstRecord_ = 0;
        if (active) {
            AdjustWindow();
        }
        ActiveChanged();
    }
    // Read again, since ActiveChanged may have changed the source or its state.
    const TDataSetState state = dataSource_ ? dataSource_->State() : TDataSetState::dsInactive;
    const bool editing =
        !readOnly_ && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEventKind kind, const void* info) {
    if (kind == TDataEventKind::deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_) {
        return;
    }
    switch (kind) {
    case TDataEventKind::deFieldChange:
    case TDataEventKind::deRecordChange:
        if (!updating_) {
            RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
        }
        break;
    case TDataEventKind::deDataSetChange:
        AdjustWindow();
        DataSetChanged();
        break;
    case TDataEventKind::deDataSetScroll: {
        const int moved = AdjustWindow();
        DataSetScrolled(moved);
        break;
    }
    case TDataEventKind::deLayoutChange:
        LayoutChanged();
        break;
    case TDataEventKind::deUpdateRecord:
        UpdateRecord();
        break;
    case TDataEventKind::deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case TDataEventKind::deFocusControl:
        FocusControl(static_cast<TField*>(const_cast<void*>(info)));
        break;
    case TDataEventKind::deUpdateState:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TFieldDataLink

void TFieldDataLink::SetFieldName(const String& name) {
    if (fieldName_ != name) {
        fieldName_ = name;
        UpdateField();
    }
}

void TFieldDataLink::UpdateField() {
    TField* field = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
    // A closed data set or an empty name gives null. When the same field object is found again,
    // nothing fires and a pending change is kept.
    if (field != field_) {
        field_ = field;
        modified_ = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && field_ && field_->CanModify();
}

// TDataLink::Edit is not virtual, so a call through a TDataLink reference skips this CanModify
// test.
bool TFieldDataLink::Edit() {
    if (CanModify()) {
        TDataLink::Edit();
    }
    return Editing();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) {
        OnActiveChange();
    }
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) {
        OnEditingChange();
    }
}

void TFieldDataLink::FocusControl(TField* field) {
    if (field && field == field_ && OnFocusControl) {
        OnFocusControl();
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    if (!field || field == field_) {
        modified_ = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

void TFieldDataLink::UpdateData() {
    if (modified_) {
        if (field_ && OnUpdateData) {
            OnUpdateData();
        }
        // Cleared after the handler, so that a handler that throws leaves the change pending.
        modified_ = false;
    }
}

} // namespace platform
