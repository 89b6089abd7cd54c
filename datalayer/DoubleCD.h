// TdmDouble: the data module of a master-detail document: a head (cdsMain) with its body rows
// (cdsBody1) nested in it. The program's data module defines the nesting and the fields.
//
// It opens the body and its colour rows after the head, numbers new body rows and gives them
// the head's keys and mapped head fields, keeps a clone cursor of the body for looking across
// rows, writes the head keys into every body row before a save, puts the head into edit state
// when the body changes, sorts the body by a column title and restores its first order, shows
// the record counts in the form's status bar and checks the base data of the body rows.
//
// A save never sends body rows without the head's keys: a row the keys cannot be written into
// makes the save fail with the reason, and so does a row that still holds the placeholder keys
// of a head being inserted. A line number that no longer fits its field is refused, never cut.
#pragma once

#include "datalayer/DoubleDocumentOwner.h"
#include "datalayer/SingleCD.h"

#include <memory>

namespace kovi {

// The key text a body row holds while its head is being inserted, cut to each key field's size.
inline constexpr const char* BodyKeyPlaceholder = "~~~~~~~~~~~~~~~~~~~~";

class TdmDouble : public TdmSingle {
    KOVI_CLASS(TdmDouble, TdmSingle)

public:
    explicit TdmDouble(platform::TComponent* owner);
    ~TdmDouble() override;

    // --- Components ---------------------------------------------------------------------------
    // The body rows; the program's data module binds them to the head's data-set field.
    platform::TwwClientDataSet* cdsBody1;
    platform::TwwDataSource* dsBody1;
    // The body's colour rows, nested in the head's colour rows ("qryBodyColor").
    platform::TwwClientDataSet* cdsBodyColor;
    platform::TwwDataSource* dsBodyColor;

    // --- Fields -------------------------------------------------------------------------------
    // The body key field names (D11_KEY), comma-separated: the head's keys in order, then the
    // body's sequence number.
    platform::String BodyKeyFields;
    // "HEADFIELD->BODYFIELD" entries separated by ","; empty unless a form sets it.
    platform::String HeadToBodyMap;
    // Whether new body rows are numbered.
    bool BodyAutoNumber = false;
    // The numbered body field: the last body key while BodyAutoNumber is on, else empty.
    platform::String BodyNumberField;
    // A clone cursor of cdsBody1 for looking across the rows of the current head; it follows
    // the head from record to record.
    std::unique_ptr<platform::TwwClientDataSet> BodyClone;
    // The body field of the last title sort; none after a reset (not owned).
    platform::TField* BodySortField = nullptr;
    // While true, posting or deleting a body row puts a browsing head into edit state.
    bool MarkHeadOnBodyChange = true;
    // The order cdsBody1 was given by the program: "IndexName=" + name, "IndexFieldNames=" +
    // fields, or empty.
    platform::String BodyInitialOrder;
    // The IndexFieldNames a body sort reset restores; the form sets it when it opens the head.
    platform::String BodyDefaultOrder;

    // The owner's master-detail call-backs; the interface's defaults when the owner is no such
    // form.
    IDoubleDocumentOwner& DoubleOwner() const { return *doubleOwner_; }

    // --- Virtual operations, in slot order ---------------------------------------------------
    // Defaults of a new body row: the head's keys (placeholders while the head is inserted), the
    // next line number, the mapped head fields, the settings defaults of the body grid and the
    // user-defined values. The program's data module adds its own.
    virtual void InitNewBodyRow();
    // Puts a browsing head into edit state.
    virtual void MarkHeadModified();
    // Gives the body the order the program gave it (or orders it by its sequence number) and
    // forgets the last title sort. Always true.
    virtual bool RestoreBodyOrder();

    // --- Dynamic operations ------------------------------------------------------------------
    // Number := the next line number of FieldName among the rows of Clone (NextSequenceNumber);
    // empty when Clone has no such field. A number that no longer fits the field raises
    // EDatabaseError with a message for the user.
    virtual void NextBodyNumber(platform::TDataSet* clone, const platform::String& fieldName,
                                platform::String& number);
    // Called after the head entered edit or insert state and before every body post; nothing
    // here.
    virtual void BeforeBodyEdit() {}

    // --- Overrides ----------------------------------------------------------------------------
    // The single-table answer; then the base-data checks of the body rows (D11) and of the
    // body's own detail (F11, for every body row).
    bool CanModify() override;
    // Writes the head's keys into every body row. A row they cannot be written into is left
    // as it was and the walk goes on; then EDatabaseError tells which row and why, so that the
    // save stops before anything is sent.
    void PropagateHeadKeys() override;
    // The single-table apply, after checking that no body row of the head still holds the
    // placeholder keys (EDatabaseError otherwise, and nothing is sent).
    bool ApplyDataSet(platform::TClientDataSet* dataSet) override;
    // The head, then the body keys (D11_KEY), the body and its colour rows. True when the body
    // is open; a colour provider that fails leaves the document open.
    bool OpenDocument() override;
    void ShowAuditColumns(bool show) override;

    // --- Services -----------------------------------------------------------------------------
    // Keeps Keys unless it equals the current list (letter case counts); with numbering on and
    // no number field yet, the last key becomes the number field.
    void SetBodyKeys(const platform::String& keys);
    void SetBodyAutoNumber(bool on);
    // Copies the head fields of HeadToBodyMap into the current body row where their texts
    // differ; a name either data set lacks raises EDatabaseError.
    void CopyMappedHeadFields();
    // HasDuplicateKey through BodyClone: whether another body row of the head holds the key of
    // the current row ("A+B"; empty: Field alone).
    bool IsDuplicateBodyKey(platform::TField* field, const platform::String& keys);
    // Renews BodyClone from cdsBody1; false when that fails.
    bool RecloneBody();
    // Title click on the body grid: ascending, then descending, then ascending again on the
    // same field; an empty name restores BodyDefaultOrder.
    void SortBodyByColumn(const platform::String& fieldName);

    // --- Published handlers ------------------------------------------------------------------
    void DataModuleCreate(platform::TObject* sender);
    void cdsMainAfterPost(platform::TDataSet* dataSet);
    void cdsMainAfterScroll(platform::TDataSet* dataSet);
    void cdsBody1NewRecord(platform::TDataSet* dataSet);
    void cdsBody1AfterEdit(platform::TDataSet* dataSet);
    void cdsBody1BeforePost(platform::TDataSet* dataSet);
    void cdsBody1AfterPost(platform::TDataSet* dataSet);
    void cdsBody1AfterDelete(platform::TDataSet* dataSet);
    void cdsBody1AfterOpen(platform::TDataSet* dataSet);
    void cdsBody1AfterScroll(platform::TDataSet* dataSet);
    void dsBody1DataChange(platform::TDataSource* sender, platform::TField* field);
    // Shows and logs a body row the server refused; the proposed action (skip: the change stays
    // in the log for the next save) is kept.
    void cdsBody1ReconcileError(platform::TClientDataSet* dataSet, platform::EReconcileError& error,
                                platform::TUpdateKind updateKind,
                                platform::TReconcileAction& action);

    static void DescribeClass(platform::TClassBuilder<TdmDouble>& c);

private:
    // Writes the head's key values into the current body row (the keys in step with the body
    // keys); a value the body field cannot hold as it is raises EDatabaseError.
    void CopyHeadKeys();
    // The body key fields that stand for the head's keys: each body key but the last.
    std::vector<platform::String> HeadKeyPartOfBodyKeys() const;
    // Whether the current body row holds the placeholder in one of its head key fields.
    bool HoldsPlaceholderKeys(const platform::TDataSet& row) const;
    // The base-data check of the body's own detail for every body row.
    bool CheckBodyDetailRights(platform::TClientDataSet* detail);
    // Panels 2 and 3 of the status bar: a caption and "number/count".
    void ShowRecordCounts(const platform::String& captionKey, const platform::String& caption,
                          int number, int count);
    void ShowBodyCounts();
    // Moves the head one record and back so that the body shows its new order.
    void RedisplayBodyAfterSort();

    IDoubleDocumentOwner defaultDoubleOwner_;
    IDoubleDocumentOwner* doubleOwner_;
};

} // namespace kovi
