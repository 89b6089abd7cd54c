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
    if (DataSet_) {
        DataSet_->RemoveDataSource(this);
    }
    const std::vector<TDataLink*> links = Links_;
    Links_.clear();
    for (TDataLink* link : links) {
        link->DataSource_ = nullptr;
        link->UpdateState();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (DataSet_ == dataSet) {
        return;
    }
    if (DataSet_) {
        DataSet_->RemoveDataSource(this);
    }
    DataSet_ = dataSet;
    if (DataSet_) {
        DataSet_->AddDataSource(this);
    }
    DataEvent(TDataEventKind::deUpdateState, nullptr);
}

void TDataSource::SetEnabled(bool enabled) {
    if (Enabled_ != enabled) {
        Enabled_ = enabled;
        DataEvent(TDataEventKind::deUpdateState, nullptr);
    }
}

TDataSetState TDataSource::State() const {
    return DataSet_ && Enabled_ ? DataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    if (AutoEdit_ && State() == TDataSetState::dsBrowse) {
        DataSet_->Edit();
    }
}

void TDataSource::NotifyLinks(TDataEventKind kind, const void* info) {
    const std::vector<TDataLink*> links = Links_;
    for (TDataLink* link : links) {
        if (std::find(Links_.begin(), Links_.end(), link) != Links_.end()) {
            link->DataEvent(kind, info);
        }
    }
}

void TDataSource::DataEvent(TDataEventKind kind, const void* info) {
    if (kind == TDataEventKind::deUpdateState) {
        const TDataSetState state = State();
        NotifyLinks(kind, info);
        if (state != LastState_) {
            LastState_ = state;
            if (OnStateChange) {
                OnStateChange(this);
            }
        }
        return;
    }
    if (!Enabled_) {
        return;
    }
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
    if (DataSource_) {
        std::erase(DataSource_->Links_, this);
    }
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (DataSource_ == source) {
        return;
    }
    if (DataSource_) {
        std::erase(DataSource_->Links_, this);
    }
    DataSource_ = source;
    if (DataSource_) {
        DataSource_->Links_.push_back(this);
    }
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return DataSource_ ? DataSource_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool readOnly) {
    if (ReadOnly_ != readOnly) {
        ReadOnly_ = readOnly;
        UpdateState();
    }
}

void TDataLink::SetBufferCount(int count) {
    BufferCount_ = std::max(1, count);
    if (Active_) {
        AdjustWindow();
        DataSetChanged();
    }
}

int TDataLink::RecordCount() const {
    if (!Active_) {
        return 0;
    }
    return std::clamp(DataSet()->ShownRowCount() - FirstRecord_, 0, BufferCount_);
}

int TDataLink::ActiveRecord() const {
    if (!Active_) {
        return 0;
    }
    return std::max(0, DataSet()->DrawnShownRow() - FirstRecord_);
}

void TDataLink::SetActiveRecord(int record) {
    if (!Active_) {
        return;
    }
    if (record < 0 || record >= std::max(1, RecordCount())) {
        throw EDatabaseError("Record " + std::to_string(record) + " is outside the window");
    }
    DataSet()->DrawShownRow(FirstRecord_ + record);
}

int TDataLink::AdjustWindow() {
    const TDataSet* dataSet = DataSet();
    const int before = FirstRecord_;
    const int current = dataSet->ActiveShownRow();
    const int count = dataSet->ShownRowCount();
    if (current < FirstRecord_) {
        FirstRecord_ = current;
    } else if (current >= FirstRecord_ + BufferCount_) {
        FirstRecord_ = current - BufferCount_ + 1;
    }
    // Keep the window full when records were removed at its end.
    FirstRecord_ = std::max(0, std::min(FirstRecord_, count - BufferCount_));
    if (current < FirstRecord_) {
        FirstRecord_ = current;
    }
    return FirstRecord_ - before;
}

bool TDataLink::Edit() {
    if (!ReadOnly_ && DataSource_) {
        DataSource_->Edit();
    }
    return Editing_;
}

void TDataLink::UpdateRecord() {
    if (Updating_) {
        return;
    }
    Updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        Updating_ = false;
        throw;
    }
    Updating_ = false;
}

void TDataLink::UpdateState() {
    const bool active = DataSource_ && DataSource_->State() != TDataSetState::dsInactive;
    if (active != Active_) {
        Active_ = active;
        FirstRecord_ = 0;
        if (active) {
            AdjustWindow();
        }
        ActiveChanged();
    }
    const TDataSetState state = DataSource_ ? DataSource_->State() : TDataSetState::dsInactive;
    const bool editing =
        !ReadOnly_ && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
    if (editing != Editing_) {
        Editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEventKind kind, const void* info) {
    if (kind == TDataEventKind::deUpdateState) {
        UpdateState();
        return;
    }
    if (!Active_) {
        return;
    }
    switch (kind) {
    case TDataEventKind::deFieldChange:
    case TDataEventKind::deRecordChange:
        if (!Updating_) {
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
    if (FieldName_ != name) {
        FieldName_ = name;
        UpdateField();
    }
}

void TFieldDataLink::UpdateField() {
    TField* field = Active() && !FieldName_.empty() ? DataSet()->FindField(FieldName_) : nullptr;
    if (field != Field_) {
        Field_ = field;
        Modified_ = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && Field_ && Field_->CanModify();
}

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
    if (field && field == Field_ && OnFocusControl) {
        OnFocusControl();
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    if (!field || field == Field_) {
        Modified_ = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

void TFieldDataLink::UpdateData() {
    if (Modified_) {
        if (Field_ && OnUpdateData) {
            OnUpdateData();
        }
        Modified_ = false;
    }
}

} // namespace platform
