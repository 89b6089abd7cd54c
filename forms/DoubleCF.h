// TfrmDouble: the form of every master-detail document: the head on the entry pages of the
// single-table form and one body page with the body grid. DoubleCF.cpp lays out the pages, the
// body grid and the document status display; DoubleCFCommands.cpp carries out the document
// commands for head and body.
#pragma once

#include "datalayer/DoubleDocumentOwner.h"
#include "forms/SingleCF.h"
#include "platform/core/Variant.h"
#include "platform/grids/DBGrid.h"

#include <array>
#include <memory>
#include <optional>

namespace platform {
class TBitmap;
class TImageList;
class TField;
class TImage;
class TMenuItem;
class TPopupMenu;
class TSplitter;
class TStringList;
class TToolButton;
class TwwDBComboDlg;
} // namespace platform

namespace platform {
class TField;
} // namespace platform

namespace kovi {

class TdmDouble;
class TFDBGrid;
class TUDFFields;

// The document status a master-detail head holds in its status field.
namespace DocumentStatus {
inline constexpr const char* Unconfirmed = "N";
inline constexpr const char* Confirmed = "Y";
inline constexpr const char* Invalid = "V";
inline constexpr const char* NoGood = "U";
} // namespace DocumentStatus

// The status commands EnableStatusCommands sets.
namespace StatusCommandKind {
inline constexpr int Confirm = 0, Unconfirm = 1, InvalidateOff = 2, InvalidateByRights = 3,
                     InvalidateDisabled = 4;
} // namespace StatusCommandKind

// Whether List, a comma list of field names (each entry may carry a sort word after a blank),
// names Field as one whole entry; letter case is ignored.
bool FieldListNames(const platform::String& list, const platform::String& field);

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

class TfrmDouble : public TfrmSingle, public IDoubleDocumentOwner {
    KOVI_CLASS(TfrmDouble, TfrmSingle)

public:
    explicit TfrmDouble(platform::TComponent* owner);
    ~TfrmDouble() override;

    // The master-detail data module; null without one.
    TdmDouble* DoubleDataModule() const;

    // --- Pages, body grid and status display (DoubleCF.cpp) ----------------------------------

    // Components.
    platform::TPanel* pnlFoot;
    platform::TPageControl* pgBody;
    platform::TTabSheet* tbsBody1;
    TFDBGrid* gdBody1;
    platform::TSplitter* sprBody;
    platform::TImage* ImgConfirm;
    platform::TToolButton* btnConfirm;
    platform::TToolButton* btnUnConfirm;
    platform::TToolButton* btnInvalid;
    platform::TToolButton* btnFlow;
    platform::TToolButton* btnAttach;
    platform::TToolButton* btnQuarvel;
    platform::TToolButton* btnSepQuarvel;
    platform::TMenuItem* N2;
    platform::TMenuItem* miConfirm;
    platform::TMenuItem* miUnConfirm;
    platform::TMenuItem* miInvalid;
    platform::TPopupMenu* DropDownPopupMenu;
    platform::TMenuItem* QMPager;
    platform::TMenuItem* Attach;
    platform::TMenuItem* mnuCopy;
    platform::TMenuItem* miBBConfirm;
    platform::TMenuItem* miBBCancelConfirm;
    platform::TPopupMenu* popQuarvel;
    platform::TMenuItem* miGoConfirm;
    platform::TMenuItem* miGoUnConfirm;
    platform::TMenuItem* miGoInvalid;
    platform::TMenuItem* miSeprator;
    platform::TMenuItem* miSeprator2;
    platform::TMenuItem* miViewQuarvel;
    platform::TMenuItem* mConfirmErp;
    platform::TMenuItem* mUpdateConfirm;
    platform::TMenuItem* miBodyToExcel;
    platform::TMenuItem* miBodyToExcel2;
    // The sort marks of the body grid's titles.
    platform::TImageList& SortMapList() const { return *sortMapList_; }

    // Settings a program form may fill when it is created.
    // The head field of the document status; empty: the documents have no status.
    platform::String ConfirmFieldName;
    // The head field whose date is the default confirmation date.
    platform::String ConfirmDateFieldName;
    // The body field that receives the head's status when it changes.
    platform::String BodyConfirmFieldName;
    // The status field: while it holds "Y", "U" or "V" the document cannot be edited or deleted.
    platform::TField* ConfirmField = nullptr;
    platform::String SignOffFieldName;
    platform::TField* SignOffField = nullptr;
    platform::TField* PrintFormatField = nullptr;
    // Comma list of the body fields whose texts status panel 1 shows (the first five).
    platform::String BodySummaryFields;
    // 1: a new document is confirmed right after its first save; 2: it is not.
    platform::Byte AutoConfirmAfterInsert = 2;
    // 1: a new document is printed right after its first save.
    platform::Byte PrintAfterSave = 0;
    // When on and ClosingDate is positive, a document dated on or before it is locked.
    bool ClosingDateLockOn = false;
    platform::TDateTime ClosingDate = 0;

    // State.
    // The height of pgHead while a head page shows; 0 until known.
    int HeadPageHeight = 0;
    platform::String SignOffAutoFlag = "N";
    bool RequeriedByKeys = false;
    platform::Variant CopySourceHeadKeys;
    platform::Variant CopySourceBodyKeys;
    bool HeadUDFChanged = false;
    platform::String ChangedUDFFields;
    platform::String UDFSetCode = "F01";
    bool BatchRunning = false;
    platform::Byte BodyRequiredMode = 0;
    platform::Byte StatusKind = 0;
    // The user-defined field rules of the body; none when the program has none.
    std::unique_ptr<TUDFFields> BodyUDFRules;
    // The rows and keys of the sign-off rules.
    platform::TStringList& SignOffRuleRows() const { return *signOffRuleRows_; }
    platform::TStringList& SignOffRuleKeys() const { return *signOffRuleKeys_; }

    // The status pictures: confirmed, invalid, no good.
    enum class TStatusPicture { Confirmed, Invalid, NoGood };
    // Loaded when the form is created.
    const platform::TBitmap& StatusBitmap(TStatusPicture picture) const;

    // Whether the status field holds a status that locks the document ("Y", "U", "V").
    bool IsDocumentLocked() const;
    // Refreshes the status picture and the status commands from the current head record.
    void ShowDocumentStatus();
    // Sets the buttons and menu items of one status command (StatusCommandKind) by On, the
    // user's rights and the host's function mask.
    void EnableStatusCommands(int Kind, bool On);
    // The body summary entries of BodySummaryFields; then ShowBodySummary shows their texts in
    // status panel 1.
    void SetupBodySummary();
    void ShowBodySummary() override;
    // Puts the status picture at the top right of pnlHead when the panel shows.
    virtual void PlaceStatusImage();
    // Gives the date editors of the body grid the date exit handler.
    void HookBodyDateEditors();
    // The head's field of that name for the head table, the body's for the body table.
    platform::TField* FindMasterField(const platform::String& Table, const platform::String& Field);
    // Moves the user into the body: its first page, the page layout, the focus on gdBody1.
    void EnterBody(bool selectFirstField);

    // The page layout of head and body for the active head page.
    void pgHeadChange(platform::TObject* Sender) override;
    // The single-table form's steps, then the body grid's read-only state and the foot panel.
    void SetStatus(int Kind) override;
    // The single-table form's enabling, then the document lock, the status, the attachments
    // and the body export.
    void UpdateControls() override;
    void UpdateBatchMenu() override;
    void LoadUserRights() override;
    void AfterColorSetOpened() override;

    // A click on a column title of the body grid sorts the body.
    bool BodySortEnabled = true;
    // Opening the head opens the body, which keeps the body's default order.
    bool OpenMain(platform::TClientDataSet* DataSet, const platform::String& Where,
                  const platform::String& Order, platform::String* FailureText = nullptr) override;

    // What the master-detail data module asks of its form.
    platform::TwwDBGrid* BodyGrid() const override;
    platform::TStatusBar* StatusBar() const override { return Status; }
    bool HeadBrowsePageShown() const override;
    bool BodyPageVisible() const override;
    bool BodyTitleSortEnabled() const override { return BodySortEnabled; }
    void RefreshBodyUDFValues() override {}

    // Later steps fill these in; today they change nothing.
    virtual bool ChangeStatus(int Kind, bool AskDate);
    virtual bool CanChangeStatus(int /*Kind*/) { return true; }
    virtual void UpdateSignOffMenus() {}

    // --- Document commands and start-up of the body (DoubleCFCommands.cpp) -------------------
    // The head field holding the document date that the closing date is compared with; empty
    // when the documents have none.
    platform::String DocumentDateFieldName;

    bool DoAdd(bool ClearCarryOver) override;
    bool DoEdit() override;
    bool DoDelete(bool Confirm) override;
    bool DoQuery() override;
    void RunSavedCondition(platform::TMenuItem* Item) override;
    void ApplyColorFilter() override;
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
    // The single-table form's, then the enabled combo boxes of the body grid, when the code
    // pages are not both "936".
    void CollectRequiredCombos() override;

    // Info: [user, company, print format, window]; Keys: [preview, [head key values]]. True.
    virtual bool BuildPrintParams(platform::Variant& Info, platform::Variant& Keys);
    // Called right after a document reached the server; nothing here.
    virtual void AfterDocumentSaved() {}
    // The later steps of a new document's first save; none of them acts here.
    virtual bool NeedsSignOff(int Kind);
    virtual bool SendForSignOff(int Kind);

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
    // The single-table form's, then the page layout for the page it shows.
    void gdHeadDblClick(platform::TObject* sender);

    static void DescribeClass(platform::TClassBuilder<TfrmDouble>& c);

protected:
    // --- Pages, body grid and status display (DoubleCF.cpp) ----------------------------------
    void FormCreate(platform::TObject* sender);
    void FormKeyPress(platform::TObject* sender, char& Key);
    void FormKeyDown(platform::TObject* sender, platform::Word& Key, platform::TShiftState Shift);
    void pgBodyEnter(platform::TObject*) {}
    void pnlHeadResize(platform::TObject* sender);
    void pgHeadResize(platform::TObject* sender);
    void gdBody1CalcCellColors(platform::TObject* Sender, platform::TField* Field,
                               platform::TGridDrawState State, bool Highlight,
                               platform::TFont* AFont, platform::TBrush* ABrush);
    void gdBody1CalcTitleAttributes(platform::TObject* Sender, const platform::String& FieldName,
                                    platform::TFont* AFont, platform::TBrush* ABrush,
                                    platform::TAlignment& FTitleAlignment);
    void gdBody1TitleButtonClick(platform::TObject* Sender, const platform::String& AFieldName);
    void gdBody1CalcTitleImage(platform::TObject* Sender, platform::TField* Field,
                               platform::TTitleImageAttributes& Attributes);
    void gdBody1ColEnter(platform::TObject*) {}
    void gdBody1DblClick(platform::TObject*) {}
    void gdBody1Enter(platform::TObject* Sender);
    void gdBody1Exit(platform::TObject* Sender);
    void gdBody1KeyDown(platform::TObject* Sender, platform::Word& Key,
                        platform::TShiftState Shift);
    void gdBody1KeyUp(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void gdBody1MouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                          platform::TShiftState Shift, int X, int Y);
    void gdBody1MouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void gdBody1MouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                        platform::TShiftState Shift, int X, int Y);
    void miConfirmClick(platform::TObject* Sender);
    void miUnConfirmClick(platform::TObject* Sender);
    void miInvalidClick(platform::TObject* Sender);
    void btnAttachClick(platform::TObject* Sender);
    void AttachClick(platform::TObject*) {}
    void miOpenF2WindowClick(platform::TObject* Sender);
    void miOpenF3WindowClick(platform::TObject* Sender);
    void miOpenF4WindowClick(platform::TObject* Sender);
    void miBBSelectAllClick(platform::TObject* Sender);
    void BodyCustomDlg(platform::TObject* Sender);
    // Commands of later steps: the message centre, copying, sign-off, batch confirmation and
    // the body export; today they do nothing.
    void QMPagerClick(platform::TObject*) {}
    void mnuCopyClick(platform::TObject*) {}
    void btnQuarvelClick(platform::TObject*) {}
    void miGoConfirmClick(platform::TObject*) {}
    void miGoUnConfirmClick(platform::TObject*) {}
    void miGoInvalidClick(platform::TObject*) {}
    void miViewQuarvelClick(platform::TObject*) {}
    void mConfirmErpClick(platform::TObject*) {}
    void mUpdateConfirmClick(platform::TObject*) {}
    void miBBConfirmClick(platform::TObject*) {}
    void miBBCancelConfirmClick(platform::TObject*) {}
    void miBodyToExcelClick(platform::TObject*) {}

private:
    // --- Pages and status state (DoubleCF.cpp) -----------------------------------------------
    void CreateBodyComponents();
    void CreateStatusCommands();
    void LoadStatusBitmaps();
    void ShowStatusPicture(std::optional<TStatusPicture> picture);
    void LayOutBrowsePage();
    void LayOutHeadAndBody();
    // Link look over the body grid: the hint, the cursor and whether a Ctrl+click follows.
    void SetBodyLinkHint(bool on, bool ctrlHeld);
    // Whether the current document's key text is one of the attachment keys.
    bool HasAttachments() const;
    // btnAttach's picture: with or without attachments.
    void ShowAttachmentState();
    // Sends a lookup request for the control the lookup popup was opened on to this form.
    void SendLookupToSelf(platform::Cardinal message);
    bool bodyLinkArmed_ = false;

    std::unique_ptr<platform::TImageList> sortMapList_;
    std::array<std::unique_ptr<platform::TBitmap>, 3> statusBitmaps_;
    std::unique_ptr<platform::TStringList> signOffRuleRows_;
    std::unique_ptr<platform::TStringList> signOffRuleKeys_;
    // One entry of the body summary: an edit control of the form, or a body field by name (the
    // body's fields are made anew when it reopens).
    struct TBodySummaryEntry {
        platform::TControl* Control = nullptr;
        platform::String FieldName;
    };
    std::array<TBodySummaryEntry, 5> bodySummaryEntries_;

    // --- Commands state (DoubleCFCommands.cpp) -----------------------------------------------
    void InstallCommandHandlers();
    // After a query: the body reopened (when asked), the head back on its first record.
    void AfterHeadReopened(bool reopenBody);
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
    // The body grid's key option that allows inserting rows on; off again with the one that
    // allows deleting them.
    void AllowBodyInsert();
    void ForbidBodyChanges();
    // Renews the body's clone cursor; raises when it cannot.
    void RenewBodyClone();
    // Tells the user a document dated on or before the closing date stays as it is, and ends
    // the command silently.
    void RefuseClosedPeriod();
    // After a document reached the server: the steps for a new document, then the mode.
    void FinishSavedDocument(bool inserted);
    void SettleModeAfterSave(bool inserted);
};

} // namespace kovi
