// TDataSet: states, the record cursor, fields, events, bookmarks, Locate and filters over the
// records a subclass keeps.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/DataEvents.h"
#include "platform/data/FieldValue.h"
#include "platform/data/Fields.h"
#include "platform/data/FilterExpression.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class TDataSource;
class TDataSetField;

enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter
};

// What a data set tells its data sources and their links.
enum class TDataEventKind {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl,
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// A position that survives inserts, deletes of other records and reordering. It names a record
// itself, so two cursors over the same records (a data set and its clones) give equal bookmarks
// for the same record whatever order they show; a record being inserted has none yet.
struct TBookmark {
    Int64 Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

struct TFieldDef;

// The column definitions a data set is created from.
class TFieldDefs {
public:
    TFieldDef& Add(const String& name, TFieldType type, int size = 0, bool required = false);
    int Count() const;
    TFieldDef& operator[](int index);
    const TFieldDef& operator[](int index) const;
    int IndexOf(const String& name) const;
    void Clear();
    bool empty() const;

private:
    std::vector<TFieldDef> items_;
};

struct TFieldDef {
    String Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
    bool Required = false;
    // The columns of the rows nested in a data-set field.
    TFieldDefs ChildDefs;
};

// Defined once TFieldDef is complete: the vector of a recursive type needs the whole element.
inline int TFieldDefs::Count() const {
    return static_cast<int>(items_.size());
}
inline TFieldDef& TFieldDefs::operator[](int index) {
    return items_.at(static_cast<size_t>(index));
}
inline const TFieldDef& TFieldDefs::operator[](int index) const {
    return items_.at(static_cast<size_t>(index));
}
inline void TFieldDefs::Clear() {
    items_.clear();
}
inline bool TFieldDefs::empty() const {
    return items_.empty();
}

class TDataSet : public TComponent {
    KOVI_CLASS(TDataSet, TComponent)

public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified record, cancels an untouched one.
    void CheckBrowseMode();
    // Lets the bound controls write their pending edits into the record.
    void UpdateRecord();

    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to distance records and answers how many it moved.
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    // 1-based; a record being inserted has the number of the place it is inserted at, and
    // while a control draws another row, the number of that row.
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool Modified() const { return modified_; }
    virtual bool CanModify() const;

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    // -1, 0 or 1 in the current order; an empty or stale bookmark sorts first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(TBookmark& bookmark) { bookmark = {}; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(const String& name) const { return fields_.FindField(name); }
    TField* FieldByName(const String& name) const { return fields_.FieldByName(name); }
    // Persistent fields: added to a closed data set, kept over close and open.
    TField* AddField(std::unique_ptr<TField> field, const String& name,
                     TFieldKind kind = TFieldKind::fkData);
    template <class FieldClass, class... Args>
    FieldClass* CreateField(const String& name, Args&&... args) {
        return static_cast<FieldClass*>(
            AddField(MakeObject<FieldClass>(std::forward<Args>(args)...), name));
    }
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    // The fields of the active record that hold nested rows.
    std::vector<TDataSetField*> DataSetFields() const;

    // KeyFields: names separated by ";"; KeyValues: the value of the one field, or an array
    // with one value per name.
    bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options = 0);

    const String& Filter() const { return filterText_; }
    void SetFilter(const String& filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions options);

    // A nested detail is bound to a data-set field of its master and follows its active record.
    TDataSetField* DataSetField() const { return dataSetField_; }
    virtual void SetDataSetField(TDataSetField* field);

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    TFilterRecordEvent OnFilterRecord;

    static void DescribeClass(TClassBuilder<TDataSet>& c);

protected:
    // --- What a subclass supplies: the records of the current view, in order. ---
    // Prepares the records; FieldDefs must describe the columns when it returns.
    virtual void OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    virtual int CursorCount() const = 0;
    virtual const TRow& CursorRow(int position) const = 0;
    virtual Int64 CursorRecordId(int position) const = 0;
    virtual int CursorFind(Int64 recordId) const = 0;
    // Stores the row (a new one when inserting) and answers its position in the view, -1 when
    // the view does not show it.
    virtual int CursorPost(int position, bool inserting, TRow row) = 0;
    virtual void CursorDelete(int position) = 0;
    virtual TRow CursorNewRow() const = 0;
    // Called before CursorNewRow when a record is about to be inserted.
    virtual void CursorPrepareInsert() {}
    // The nested table of a record's data-set column, made when it has none yet; null when the
    // subclass keeps no nested tables.
    virtual TNestedTable CursorNestedTable(int /*position*/, int /*column*/) { return nullptr; }
    // Fetches more records when there are any; false when all are there.
    virtual bool CursorFetchMore() { return false; }
    // Brings the view up to date when the records changed behind it (through another cursor);
    // answers whether it was rebuilt.
    virtual bool CursorSync() const { return false; }
    // The filter changed: the subclass rebuilds its view and calls CursorChanged.
    virtual void FilterChanged() {}
    // Whether posting checks required fields.
    virtual bool CheckConstraints() const { return true; }

    // The subclass's view changed: keeps the current record when it is still shown and tells
    // the controls.
    void CursorChanged();
    // The records were replaced: goes to the first one and tells the controls.
    void CursorReset();
    bool RecordAccepted(const TRow& row);
    // The schema of the nested rows under a data-set field (for detail sets).
    const TRow* ActiveRow() const;
    int CurrentPosition() const;
    // The nested table of the active record's data-set column, made when it has none yet.
    TNestedTable MakeActiveNestedTable(int column);
    void DataEvent(TDataEventKind kind, const void* info = nullptr);
    // Called after the active record changed: details follow, calculated fields are renewed.
    virtual void ActiveRecordChanged();
    // The master moved: a detail re-reads its nested rows.
    virtual void MasterRecordChanged() {}
    void CheckActive() const;
    void CheckInactive() const;
    void Notification(TComponent* component, TOperation operation) override;
    [[noreturn]] void Error(const String& message) const;

private:
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;
    friend class TDataSetField;

    const FieldValue& GetFieldValue(const TField& field) const;
    void SetFieldValue(TField& field, FieldValue value);
    void SetState(TDataSetState state);
    void BindFields();
    void UnbindFields();
    void SetCurrent(int position) const;
    void EnsureSynced() const;
    bool FetchMore();
    // Goes to the first or last record; a reset tells only AfterScroll.
    void MoveToEdge(bool last, bool scrollEvents);
    // Makes position current with the scroll events around it.
    void ScrollTo(int position);
    void CalculateFields();
    void CheckRequiredFields() const;
    // Runs an operation, offering its database errors to the error event.
    void RunChecked(const std::function<void()>& operation, const TDataSetErrorEvent& onError);
    void DoInsert(bool append);
    void AfterMove(bool bof, bool eof);
    // The rows controls show: the records of the view with a record being inserted in its
    // place. Drawing a row makes the fields read it (the active record is drawn from its edit
    // values, the others as stored).
    int ShownRowCount() const;
    int ActiveShownRow() const;
    int DrawnShownRow() const;
    void DrawShownRow(int row);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    bool RowMatches(const TRow& row, const std::vector<TField*>& fields,
                    const std::vector<FieldValue>& values, TLocateOptions options);

    TDataSetState state_ = TDataSetState::dsInactive;
    TFields fields_;
    TFieldDefs fieldDefs_;
    // Fields made at open from the definitions, dropped at close.
    bool defaultFields_ = false;
    // The current position in the view and the record it shows, kept together so that a view
    // rebuilt behind the cursor finds the record again.
    mutable int current_ = -1;
    mutable Int64 currentId_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    // The record being edited or inserted, and where an inserted one goes.
    TRow editRow_;
    bool hasEditRow_ = false;
    int insertPosition_ = -1;
    bool appending_ = false;
    // The record fields read while a filter or a drawing control looks at another one.
    const TRow* otherRow_ = nullptr;
    int drawPosition_ = -1;
    TRow calcValues_;
    int calcSlots_ = 0;
    String filterText_;
    std::optional<TFilterExpression> filterExpr_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    int disableCount_ = 0;
    bool pendingDataChange_ = false;
    TDataSetState stateWhenDisabled_ = TDataSetState::dsInactive;
    std::vector<TDataSource*> dataSources_;
    TDataSetField* dataSetField_ = nullptr;
    // The data-set fields while open (they are looked at on every move).
    std::vector<TDataSetField*> nestedFields_;
    // Details bound to default data-set fields, by field name, while those fields are gone
    // (the data set is closed); they are bound again when it opens.
    std::vector<std::pair<String, TDataSet*>> detailsToRebind_;
};

// Splits "A;B;C" into names (blanks around names are dropped).
std::vector<String> SplitFieldNames(const String& names);

} // namespace platform
