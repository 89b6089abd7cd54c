// TdmBase: the second level of the data-module chain. It adds the document's head data set and
// the head's colour rows, reads the program definitions the server delivered at login (head
// table, key fields, select texts of head and detail), opens the head when the login asks it
// to, keeps the server's count of the last head query, and connects the head's events to the
// audit stamps, the defaults, packet fetching and the owner form (required fields before a
// post, a notice after a scroll).
#pragma once

#include "datalayer/RadicalCD.h"
#include "platform/data/WwDataSets.h"

#include <array>

namespace kovi {

class TdmBase : public TdmRadical {
    KOVI_CLASS(TdmBase, TdmRadical)

public:
    explicit TdmBase(platform::TComponent* owner);
    ~TdmBase() override;

    // --- Components -------------------------------------------------------------------------
    // The document head; the program's data module names its provider and fields.
    platform::TwwClientDataSet* cdsMain;
    platform::TwwDataSource* dsMain;
    // The colour rows of the head (provider "pvdColor").
    platform::TwwClientDataSet* cdsMainColor;
    platform::TwwDataSource* dsMainColor;

    // --- Fields -----------------------------------------------------------------------------
    // The head key field names (M11_KEY), comma-separated.
    platform::String KeyFields;
    // The head select list without its first column; empty unless SYS150 starts with "Y".
    platform::String MainSelectList;
    // The detail select list without its first column, and its join clauses after one blank.
    platform::String DetailSelectList;
    platform::String DetailJoinText;
    // Head rows of the last query as the server counts them.
    int RecordTotal = 0;
    // The head key values of the current record, indexed 1 to 10 (index 0 is not used).
    std::array<platform::Variant, 11> KeyValues;
    // While true, scrolling the head at its end fetches the next packet.
    bool FetchOnScroll = true;
    // The head table (M11_TABLE).
    platform::String TableName;

    bool IsLocalServer() override;

    // --- Virtual operations, in slot order ---------------------------------------------------
    // Keeps Keys unless it equals the current list ignoring case.
    virtual void SetKeyFields(const platform::String& keys);
    // MainSelectList from the head's select text: the columns after the first, before the
    // top-level FROM, with "AS" of aliases dropped.
    virtual void SetMainSelect(const platform::String& select);
    // DetailSelectList and DetailJoinText from the detail's select text: the join clauses are
    // the text from the first LEFT, RIGHT or INNER after the top-level FROM up to its WHERE.
    virtual void SetDetailSelect(const platform::String& select);
    // Called by the form after the user's rights were read; nothing at this level.
    virtual void AfterRightsLoaded() {}
    // Whether the user may use the base data of every row of DataSet, a detail level of the
    // document named by Prefix ("D11", "H11", "F11"): the server counts the rows it permits
    // under the rows' parent (the current body row for F11, else the current head). Refused:
    // RefusedKeys is "ALL" when it permits none, else up to four refused rows' key texts
    // (";" between them, ";..." after the fourth) and DataSet stands on the first of them. A
    // server that cannot answer does not refuse; its error goes to the alert log.
    virtual bool CheckBaseDataRights(platform::TDataSet* dataSet, const platform::String& prefix,
                                     platform::String& refusedKeys);
    // Whether the current document may be changed; always at this level.
    virtual bool CanModify() { return true; }

    // --- Dynamic operations ------------------------------------------------------------------
    // Opens the head (with the program definitions) and its colour rows; true when the head is
    // open. A colour provider that fails leaves the head open.
    bool OpenDocument() override;
    virtual void ShowAuditColumns(bool show);

    // --- Published handlers ------------------------------------------------------------------
    void DataModuleCreate(platform::TObject* sender);
    void DataModuleDestroy(platform::TObject* sender);
    void cdsMainNewRecord(platform::TDataSet* dataSet);
    void cdsMainAfterEdit(platform::TDataSet* dataSet);
    void cdsMainBeforePost(platform::TDataSet* dataSet);
    void cdsMainBeforeScroll(platform::TDataSet* dataSet);
    void cdsMainAfterScroll(platform::TDataSet* dataSet);
    virtual void cdsMainBeforeOpen(platform::TDataSet* dataSet);
    void cdsMainAfterOpen(platform::TDataSet* dataSet);

    static void DescribeClass(platform::TClassBuilder<TdmBase>& c);
};

} // namespace kovi
