// TdmSingle: the data module of a single-table document and the base of the master-detail one.
// It fills a new head record with the values the host passed, the defaults of the settings
// document and the user-defined field values; keeps the head key values of the current record
// and builds a condition from them; adds the selection column "MultiSelected" to the head; sorts
// the head by a column title; refreshes the head's colours after a save and a scroll; logs the
// rows the server refused; and refuses changes to a document whose second head detail holds
// base data the user may not use.
//
// The audit fields are the data layer's own: none of the values from outside the program (the
// host's values, the settings defaults, the user-defined field values) is written into them.
#pragma once

#include "datalayer/BaseCD.h"
#include "datalayer/SingleDocumentOwner.h"

namespace kovi {

// The most head key fields a document may have (the size of KeyValues).
inline constexpr int MaxHeadKeyFields = 10;

class TdmSingle : public TdmBase {
    KOVI_CLASS(TdmSingle, TdmBase)

public:
    explicit TdmSingle(platform::TComponent* owner);
    ~TdmSingle() override;

    // --- Fields -----------------------------------------------------------------------------
    // The head field of the last title sort; none after a reset (not owned).
    platform::TField* HeadSortField = nullptr;
    // The selection column of cdsMain, once it was created (not owned).
    platform::TField* MultiSelectedField = nullptr;
    // Number of head key fields, at most MaxHeadKeyFields.
    int KeyCount = 0;
    // Field names (row 0) and values (row 1) the host passed for adding or editing, or empty.
    platform::Variant ExternalValues;
    // The IndexFieldNames a sort reset restores.
    platform::String HeadDefaultOrder;
    bool MultiSelectVisible = false;

    // The owner's single-table call-backs; the interface's defaults when the owner is no such
    // form.
    ISingleDocumentOwner& SingleOwner() const { return *singleOwner_; }

    // --- Virtual operations, in slot order ---------------------------------------------------
    // Writes ExternalValues into the fields of cdsMain that they name; names cdsMain lacks and
    // audit fields are passed over.
    virtual void ApplyExternalValues();
    // Hands the head's key values to the details; nothing at this level.
    virtual void PropagateHeadKeys() {}

    // --- Overrides ----------------------------------------------------------------------------
    // The host's values, the settings defaults, then the user-defined field values; the audit
    // stamps of the new record are kept whatever these write.
    void NewRecordDefaults() override;
    // The base behaviour, then KeyCount. More than MaxHeadKeyFields keys raise EDatabaseError
    // and change nothing.
    void SetKeyFields(const platform::String& keys) override;
    // The base answer; then the base-data check of the head's second detail (H11).
    bool CanModify() override;
    // The root level's apply; then the head's colours follow the saved rows.
    bool ApplyDataSet(platform::TClientDataSet* dataSet) override;

    // --- Services -----------------------------------------------------------------------------
    // KeyValues[i] := text of the i-th key field of cdsMain (a missing field raises).
    void StoreKeyValues();
    // "Table.Key = literal" joined by " and " for the key fields cdsMain has, values as SQL
    // literals (texts, dates and times quoted, quotes doubled). True when cdsMain is browsing
    // and the condition is not empty; a key or table name that is no plain identifier raises.
    bool GetKeyCondition(platform::String& condition) const;
    // Asks the counter service for the value of every rule and writes it into the rule's
    // target field of DataSet; the audit fields keep their values. Only the first value that
    // does not fit its field is reported; the other rules are applied in every case.
    void AssignUDFValues(platform::TDataSet* dataSet, const TUDFFields& rules);
    // Title click: ascending, then descending, then ascending again on the same field; an empty
    // name restores HeadDefaultOrder.
    void SortByColumn(const platform::String& fieldName);
    static bool IsAscendingOrder(platform::TClientDataSet* dataSet);
    void SetMultiSelectVisible(bool visible);
    // Gives the head's controls the colours of the current record's colour row; a failure
    // leaves the colours as they are.
    void RefreshHeadColors();

    // --- Published handlers ------------------------------------------------------------------
    void cdsMainBeforeOpen(platform::TDataSet* dataSet) override;
    void cdsMainAfterScroll(platform::TDataSet* dataSet);
    // Shows and logs a row the server refused; the proposed action (skip: the change stays in
    // the log for the next save) is kept.
    void cdsMainReconcileError(platform::TClientDataSet* dataSet, platform::EReconcileError& error,
                               platform::TUpdateKind updateKind,
                               platform::TReconcileAction& action);
    void MultiSelectedGetText(platform::TField* sender, platform::String& text, bool displayText);

    static void DescribeClass(platform::TClassBuilder<TdmSingle>& c);

protected:
    // Shows the refusal of a base-data check: the message AllCode when the user may use none of
    // the rows, else SomeCode with the refused keys one per line.
    void ShowRefusedKeys(const platform::String& refusedKeys, const platform::String& allCode,
                         const platform::String& someCode) const;
    // The title-click order of DataSet by FieldName as SortByColumn describes it, with the
    // field of the last sort in SortField; true when DataSet's record count changed meanwhile.
    static bool ApplyTitleSort(platform::TClientDataSet& dataSet, platform::TField*& sortField,
                               const platform::String& defaultOrder,
                               const platform::String& fieldName);

private:
    // The module's client data set nested in cdsMain after the first one (the H11 detail).
    platform::TClientDataSet* SecondHeadDetail() const;
    void CreateSelectionColumn();
    // Moves cdsMain one record forward and back so that the grid shows the new order.
    void RedisplayAfterSort();

    ISingleDocumentOwner defaultSingleOwner_;
    ISingleDocumentOwner* singleOwner_;
};

} // namespace kovi
