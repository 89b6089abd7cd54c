// TfrmDouble: the form of every master-detail document: the head on the entry pages of the
// single-table form and one body page with the body grid. DoubleCF.cpp lays out the pages, the
// body grid and the document status display; DoubleCFCommands.cpp carries out the document
// commands for head and body.
#pragma once

#include "forms/SingleCF.h"

namespace platform {
class TField;
} // namespace platform

namespace kovi {

class TdmDouble;

// The condition with which the master-detail form shows the documents from the current one on
// (within Where, the last query's condition): every head key field but the last equal to its
// value, the last one at least its value, and, when no key field is numeric, the keys' texts
// padded to their sizes and joined as the SQL dialect joins texts (1: "||" over RPAD, else "+")
// at least the current texts joined alike. Fields of Keys that Head lacks are passed over; Table
// qualifies the names unless it is empty. Names that are no plain identifiers raise.
platform::String FromCurrentDocumentCondition(const platform::TDataSet& Head,
                                              const platform::String& Keys,
                                              const platform::String& Table, int SQLDialect,
                                              const platform::String& Where);

class TfrmDouble : public TfrmSingle {
    KOVI_CLASS(TfrmDouble, TfrmSingle)

public:
    explicit TfrmDouble(platform::TComponent* owner);
    ~TfrmDouble() override;

    // The master-detail data module; null without one.
    TdmDouble* DoubleDataModule() const;

    // --- Pages, body grid and status display (DoubleCF.cpp) ----------------------------------

    // --- Document commands and start-up of the body (DoubleCFCommands.cpp) -------------------
    // Settings a program form may fill when it is created.
    // 1 confirms a new document right after its first save; 2 does not.
    platform::Byte AutoConfirmAfterInsert = 2;
    // 1 prints a new document right after its first save.
    platform::Byte PrintAfterSave = 0;
    // When on and ClosingDate is positive, a document dated on or before ClosingDate can be
    // neither edited, deleted nor saved.
    bool ClosingDateLockOn = false;
    platform::TDateTime ClosingDate = 0;
    // The head field holding the document date that the closing date is compared with; empty
    // when the documents have none.
    platform::String DocumentDateFieldName;
    // The head field of the document status (not owned); "Y", "U" and "V" lock the document.
    platform::TField* ConfirmField = nullptr;

    // State of the commands.
    // "Y" or "C" sends a new document for sign-off after its first save; "N" after start-up.
    platform::String SignOffAutoFlag = "N";
    // Set once the head was reopened by the current document's keys: the next requery shows
    // the documents from it on.
    bool RequeriedByKeys = false;
    // Whether a document needs body rows: 0 and 3 no, 1 asks, 2 refuses a document without.
    platform::Byte BodyRequiredMode = 0;
    bool BatchRunning = false;
    // The height of the head pages while an entry page is shown; 0 until known.
    int HeadPageHeight = 0;

    // A document whose status is confirmed, no good or invalid can be neither edited nor
    // deleted.
    bool IsDocumentLocked() const;

    bool DoAdd(bool ClearCarryOver) override;
    bool DoEdit() override;
    bool DoDelete(bool Confirm) override;
    bool DoQuery() override;
    // Posts the body rows and the head, checks the body rows and the closing date, applies the
    // document and then confirms, sends, prints or requeries it as the settings ask.
    bool DoSave() override;
    bool DoCancel(bool Confirm) override;
    // True when the print request reached the host without an error.
    bool DoPrint() override;
    void Requery() override;
    // For the body: its own key fields first (the grid takes the focus), then the single-table
    // check; for the head the single-table check.
    bool ValidateRequired(platform::TDataSet* DataSet) override;
    void ReadClientConfig() override;
    void AfterStartSetup() override;
    void LoadUserSettings() override;

    // Info: [user, company, print format, window]; Keys: [preview, [head key values]]. True.
    virtual bool BuildPrintParams(platform::Variant& Info, platform::Variant& Keys);
    // Called right after a document reached the server; nothing here.
    virtual void AfterDocumentSaved() {}
    // The later steps of a new document's first save; none of them acts here.
    virtual bool NeedsSignOff(int Kind);
    virtual bool SendForSignOff(int Kind);
    virtual bool ChangeStatus(int Kind, bool AskDate);

    // Whether the document date lies after the closing date (always without the lock).
    bool CheckClosingDate() const;
    // Whether the document may be saved as far as its body rows go; may ask the user.
    bool CheckBodyRequired();
    // Reopens the head with the current document alone.
    void ReopenCurrentByKeys();
    // Copies the mapped head fields into every body row and posts the rows being edited.
    void PostAllBodyRows();

    // Published handlers.
    void btnReFreshClick(platform::TObject* sender);
    void FormShow(platform::TObject* sender);

    static void DescribeClass(platform::TClassBuilder<TfrmDouble>& c);

private:
    // --- Pages and status state (DoubleCF.cpp) -----------------------------------------------

    // --- Commands state (DoubleCFCommands.cpp) -----------------------------------------------
    void InstallCommandHandlers();
    static void DescribeCommands(platform::TClassBuilder<TfrmDouble>& c);
    // The body's own key fields: the body key list after the head's key fields.
    platform::String BodyOwnKeyFields() const;
    // The query's condition and order that a requery keeps to.
    platform::String QueryWhereText() const;
    platform::String QueryOrderText() const;
    // Enables or disables the save commands (button and menu item).
    void EnableSaveCommands(bool enabled);
    // Puts the head back into edit state after a refused save, unless it is edited already.
    void ResumeHeadEdit();
    // Gives the body grid the key options that allow inserting (and deleting) rows or not.
    void AllowBodyInsert(bool allow);
    void ForbidBodyChanges();
    // Renews the body's clone cursor; raises when it cannot.
    void RenewBodyClone();
    void ShowAttachmentImage(int imageIndex);
    // Tells the user a document dated on or before the closing date stays as it is, and ends
    // the command silently.
    void RefuseClosedPeriod();
    // After a document reached the server: the steps for a new document, then the mode.
    void FinishSavedDocument(bool inserted);
    void SettleModeAfterSave(bool inserted);
};

} // namespace kovi
