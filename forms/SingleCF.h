// TfrmSingle: the single-table document form: a head data set shown on entry pages and in a
// browse grid. SingleCF.cpp creates, starts and closes it and carries out the host's start mode
// and values; SingleCFCommands.cpp gives it its commands, pages and browse grid.
#pragma once

#include "datalayer/SingleDocumentOwner.h"
#include "forms/BaseCF.h"
#include "forms/HeadColorRules.h"
#include "forms/QueryDialog.h"
#include "platform/grids/Grids.h"

#include <memory>
#include <vector>

namespace platform {
class TImageList;
class TPageControl;
class TPanel;
class TPopupMenu;
class TStringList;
class TTabSheet;
struct TTitleImageAttributes;
} // namespace platform

namespace kovi {

class TdmSingle;
class TFDBGrid;
struct TImportedDocument;

class TfrmSingle : public TfrmBase, public ISingleDocumentOwner {
    KOVI_CLASS(TfrmSingle, TfrmBase)

public:
    explicit TfrmSingle(platform::TComponent* owner);
    ~TfrmSingle() override;
    // The browse grid shows the head once the data module exists.
    void AfterConstruction() override;

    // --- Components ---------------------------------------------------------------------------
    // A top panel, hidden until a program form uses it.
    platform::TPanel* pnlHead = nullptr;
    // The entry pages: tbsHead1 first (a program form adds its own pages), tbsUDF for the
    // user-defined fields, and the browse page tbsBrowse, always the last, holding gdHead.
    platform::TPageControl* pgHead = nullptr;
    platform::TTabSheet* tbsHead1 = nullptr;
    platform::TTabSheet* tbsUDF = nullptr;
    platform::TTabSheet* tbsBrowse = nullptr;
    TFDBGrid* gdHead = nullptr;

    // The single-table data module; null without one.
    TdmSingle* SingleDataModule() const;

    // --- Start-up, start modes and the host's values (SingleCF.cpp) --------------------------
    // Whether the form shows attachments (the master-detail form turns them on).
    bool AttachmentsOn = false;
    // The key texts of the documents that have attachments, sorted.
    platform::TStringList& AttachmentKeys() const { return *attachmentKeys_; }
    // This show opened the head with the host's condition.
    bool OpenedByCondition() const { return openedByCondition_; }
    // An import ran (or failed): the form closes once it is shown.
    bool ImportDone() const { return importDone_; }

    void ReadClientConfig() override;
    void LoadUserRights() override;
    void AfterStartSetup() override;
    void LoadUserSettings() override;
    // The base form's step, then the host's condition and the start mode. A condition the
    // server refuses raises to whoever showed the form. A start mode whose function the user's
    // rights or the host's mask refuse does nothing but say so.
    void AfterShowSetup() override;

    // Runs just before the start mode; nothing here.
    virtual void BeforeStartMode() {}
    // Adds a document whose new record takes Values (field names in row 0, values in row 1);
    // the first successful save closes the form.
    virtual void AddWithValues(const platform::Variant& Values);
    // Edits the current document and writes Values into it; the first successful save closes
    // the form.
    virtual void EditWithValues(const platform::Variant& Values);
    // Adds and saves one document per element of the import text. The first failure ends the
    // import and is shown; FormResult holds the number of documents saved. The form closes
    // once it is shown. An empty text does nothing.
    virtual void ImportDocuments(const platform::String& Text);

    // Steps of the user-defined fields, the query dialog and the colour rules that start-up
    // runs; nothing at this level until those parts of the form exist.
    // The trigger rules of the program's user-defined fields for a set code.
    virtual std::unique_ptr<TUDFFields> LoadUDFTriggers(const platform::String& Program,
                                                        const platform::String& SetCode);
    // Makes the editable combo boxes of the head required.
    virtual void CollectRequiredCombos() {}
    // The hints of the user-defined field buttons.
    virtual void SetUDFHints() {}
    // Binds the query-by-example dialog to the head (making it when the form has none).
    virtual void InitQueryDialog() {}
    // Whether the colour rules give the browse grid conditions, for which they run the colour
    // filter dialog.
    virtual bool CreateColorFilterDialog();
    // The controls' colours as the colour rules find them, to be given back later.
    virtual void SaveControlColors();

    // What the data module asks of its form about the start-up.
    // The settings document once a show fetched it; none before (and none in start mode 10).
    TMT_Doc* FetchedSettingsDocument() const override { return LoadedSettingsDocument(); }
    bool HostConditionPending() const override { return !HostCondition.empty(); }

    // --- Commands, pages and the browse grid (SingleCFCommands.cpp) ---------------------------
    // Tool buttons and menus of the single-table form.
    platform::TToolButton* btnOK = nullptr;
    platform::TToolButton* btnCancel = nullptr;
    // The colour-filter and calculator buttons, made at start-up; null before.
    platform::TToolButton* btnColorQuery = nullptr;
    platform::TToolButton* btnCalc = nullptr;
    platform::TMenuItem* miPreview = nullptr;
    platform::TMenuItem* miPrint = nullptr;
    platform::TMenuItem* miVoucherFormats = nullptr;
    platform::TMenuItem* miOK = nullptr;
    platform::TMenuItem* miCancel = nullptr;
    platform::TMenuItem* miExport = nullptr;
    platform::TMenuItem* miTable2Excel = nullptr;
    platform::TMenuItem* miTable2Excel2 = nullptr;
    platform::TMenuItem* P1 = nullptr;
    platform::TMenuItem* miBBPrint = nullptr;
    platform::TMenuItem* miBBSelectAll = nullptr;
    platform::TMenuItem* miBBUnSelectAll = nullptr;
    platform::TMenuItem* miTools = nullptr;
    platform::TMenuItem* miCacl = nullptr;
    platform::TMenuItem* miOptions = nullptr;
    // The drop-down of btnPrint.
    platform::TPopupMenu* popPrint = nullptr;
    platform::TMenuItem* miDirectPrint = nullptr;
    platform::TMenuItem* miPriewPrint = nullptr;
    platform::TMenuItem* miVoucherFormatsPrint = nullptr;
    // The saved query schemes (drop-down of btnQuery) and the colour conditions of the browse
    // grid (drop-down of the colour-filter button).
    platform::TPopupMenu* mnCondition = nullptr;
    platform::TPopupMenu* pmColorCondition = nullptr;
    // The lookup windows the master-detail form offers on its body grid.
    platform::TPopupMenu* popOpenF2Window = nullptr;
    platform::TMenuItem* miOpenF2Window = nullptr;
    platform::TMenuItem* miOpenF3Window = nullptr;
    platform::TMenuItem* miOpenF4Window = nullptr;
    platform::TPopupMenu* pmMultiSelect = nullptr;
    platform::TMenuItem* miMultiSelectAll = nullptr;
    platform::TMenuItem* miMultiUnSelectAll = nullptr;

    // Set by the program form: the controls that get the focus when a document is added or
    // edited.
    platform::TWinControl* FirstAddControl = nullptr;
    platform::TWinControl* FirstEditControl = nullptr;
    // Names of the last control of each entry page, in page order, and of the last control of
    // the last entry page: Enter there moves to the next page or saves.
    std::vector<platform::String> PageLastControls;
    platform::String LastEntryControl;
    // User option: the head's colour rules colour the form.
    bool IsColorManage = false;
    // A click on a column title of the browse grid sorts the head.
    bool BrowseSortEnabled = false;

    // The query dialog and the head's colour rules; null while the form has none.
    IQueryDialog* QueryDialog() const { return queryDialog_; }
    void SetQueryDialog(IQueryDialog* dialog) { queryDialog_ = dialog; }
    IHeadColorRules* ColorRules() const { return colorRules_.get(); }

    bool DoAdd(bool ClearCarryOver) override;
    bool DoEdit() override;
    // Answers false when there is no query dialog, the user cancelled it or the query failed.
    bool DoQuery() override;
    // Posts the head and applies it; true exactly when it reached the server.
    bool DoSave() override;
    // Deletes the document and its attachment rows.
    bool DoDelete(bool Confirm) override;
    bool DoCancel(bool Confirm) override;
    void UpdateControls() override;
    void SetStatus(int Kind) override;
    // The head's key fields first, then the required fields.
    bool ValidateRequired(platform::TDataSet* dataSet) override;
    // True when DataSet is not being edited, KeyList is empty or none of its fields is empty.
    bool CheckKeyFields(platform::TDataSet* DataSet, const platform::String& KeyList);
    // The head's default order follows every opening of the head.
    bool OpenMain(platform::TClientDataSet* DataSet, const platform::String& Where,
                  const platform::String& Order, platform::String* FailureText = nullptr) override;
    // The next document number for today; false, with Number empty, when there is none (the
    // user has been told).
    virtual bool NextDocumentNumber(platform::String& Number);
    // Finds the last control of every entry page and of the last entry page, in tab order.
    void ComputePageLastControls();
    // Enables the entry pages for editing (with their rights) and the browse page for browsing.
    void EnablePages(bool Editing);
    // Page-change rules; also run by the commands that change pages themselves.
    virtual void pgHeadChange(platform::TObject* Sender);
    void pgHeadChanging(platform::TObject* Sender, bool& AllowChange);
    // The batch menu follows printing and the mode; the selection column shows with it.
    virtual void UpdateBatchMenu();
    // The calculator for the active control.
    void RunCalculator();
    // Shows the browse page and puts the focus in its grid.
    void ShowBrowsePage();

    // --- Saved query schemes, colour conditions and links (SingleCFBrowse.cpp) ---------------
    // The saved-scheme menu of btnQuery, rebuilt from the server.
    void BuildConditionMenu();
    virtual void RunSavedCondition(platform::TMenuItem* Item);
    // The colour-rule text of the program; empty when it has none.
    platform::String ReadColorRules();
    // Makes the head's colour rules from the colour-rule text (none until the rules exist).
    virtual void CreateColorRules(const platform::String& Text);
    void BuildColorMenu();
    virtual void ColorConditionClick(platform::TMenuItem* Item);
    // Requeries the head with the selected colour conditions.
    virtual void ApplyColorFilter();
    // The WHERE text of the colour filter: the selected conditions joined by " or " and combined
    // with the last query's WHERE text.
    platform::String ColorFilterWhere() const;
    // The fields of the program's drill-down links, read on every show.
    void ReadLinkFields();
    const std::vector<platform::String>& LinkFields() const { return linkFields_; }
    bool IsLinkField(const platform::String& FieldName) const;
    // Starts the program the link of the grid's selected field leads to, with the condition
    // built from the record's values; false when the link leads nowhere.
    virtual bool FollowLink(platform::TwwDBGrid* Grid, platform::TDataSet* DataSet);
    // The condition for the target program of a drill-down link; empty when there is none.
    platform::String LinkCondition(const platform::Variant& Link,
                                   platform::TDataSet& DataSet) const;

    // --- What the single-table data module asks of its form ----------------------------------
    platform::TwwDBGrid* HeadGrid() const override;
    platform::String InterfaceCodePage() const override { return GetUICodePage(); }
    bool TitleSortEnabled() const override { return BrowseSortEnabled; }
    platform::Variant KeyValueArray() const override;
    bool ColorManagementOn() const override { return IsColorManage; }
    void RestoreHeadControlColors() override;
    void ApplyHeadControlColors(platform::TDataSet* colorRows) override;
    void OpenHeadColorSet() override;
    void RequeryHeadColorForCurrent() override;

    static void DescribeClass(platform::TClassBuilder<TfrmSingle>& c);

protected:
    // A later step's rules, once the colour-rule text has been read.
    void SetColorRules(std::unique_ptr<IHeadColorRules> rules) { colorRules_ = std::move(rules); }

    // --- Command handlers (SingleCFCommands.cpp, SingleCFBrowse.cpp) ---------------------------
    // Published; the master-detail form runs these from its own.
    void miOKClick(platform::TObject* Sender);
    void miCancelClick(platform::TObject* Sender);
    void miPrintClick(platform::TObject* Sender);
    void miPreviewClick(platform::TObject* Sender);
    void btnCalcClick(platform::TObject* Sender);
    void miCaclClick(platform::TObject* Sender);
    void btnColorQueryClick(platform::TObject* Sender);
    void mnConditionItemClick(platform::TObject* Sender);
    void pmColorConditionItemClick(platform::TObject* Sender);
    void pmColorConditionDrawItem(platform::TObject* Sender, platform::TCanvas* ACanvas,
                                  platform::TRect ARect, bool Selected);
    void FormKeyDown(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void FormKeyPress(platform::TObject* Sender, char& Key);
    void FormResize(platform::TObject* Sender);
    void gdHeadCalcTitleAttributes(platform::TObject* Sender, const platform::String& FieldName,
                                   platform::TFont* AFont, platform::TBrush* ABrush,
                                   platform::TAlignment& FTitleAlignment);
    void gdHeadCalcTitleImage(platform::TObject* Sender, platform::TField* Field,
                              platform::TTitleImageAttributes& Attributes);
    void gdHeadCalcCellColors(platform::TObject* Sender, platform::TField* Field,
                              platform::TGridDrawState State, bool Highlight,
                              platform::TFont* AFont, platform::TBrush* ABrush);
    void gdHeadTitleButtonClick(platform::TObject* Sender, const platform::String& AFieldName);
    void gdHeadDblClick(platform::TObject* Sender);
    void gdHeadKeyDown(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void gdHeadKeyUp(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void gdHeadMouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void gdHeadMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                         platform::TShiftState Shift, int X, int Y);

    // --- Start-up handlers (SingleCF.cpp) ------------------------------------------------------
    // Closing and destroying are the base form's: a form the user closes frees itself with
    // its close code, and what the form owns goes with it.
    void FormCreate(platform::TObject* sender);
    void FormShow(platform::TObject* sender);

private:
    // --- Start-up state (SingleCF.cpp) -------------------------------------------------------
    // Opens the head with the host's condition; false when the user keeps the document in hand
    // instead. A condition the server refuses raises.
    bool OpenWithHostCondition(TdmBase& dataModule, const platform::String& condition);
    // Adds, edits or prints as the start mode says.
    void RunStartMode();
    // Whether the user's rights and the host's mask allow the function; says so when not.
    bool StartModeAllowed(std::uint16_t functionBit);
    // One document of an import: add, head values, body rows, save. Raises on any failure.
    void ImportDocument(const TImportedDocument& document);
    platform::TToolButton* AddStartUpButton(const char* name, int imageIndex,
                                            platform::TControl* after,
                                            void (TfrmSingle::*handler)(platform::TObject*));

    std::unique_ptr<platform::TStringList> attachmentKeys_;
    std::unique_ptr<TUDFFields> udfTriggers_;
    bool openedByCondition_ = false;
    bool importDone_ = false;
    bool hasColorFilterDialog_ = false;

    // --- Commands state (SingleCFCommands.cpp) -----------------------------------------------
    void CreateCommandComponents();
    void CreatePages();
    void CreateMenus();
    void CreatePopupMenus();
    void BindBrowseGrid();
    static void DescribeCommands(platform::TClassBuilder<TfrmSingle>& c);
    // Opens the head with a query's texts under the hourglass; a failure is shown and answers
    // false. The browse page comes up in every case.
    bool RunHeadQuery(const platform::String& Where, const platform::String& Order);
    // A query that failed: its text, then the query message.
    void ShowQueryFailure(const std::exception& Error);
    // The server's row limit for the next query (dialect 0 only).
    void SetServerTopRow(int Rows);
    // Enter, page switching and the calculator keys.
    bool HandlePageKeys(platform::Word& Key, platform::TShiftState Shift);
    bool HandleEnter();
    bool IsCalculatorControl(const platform::TWinControl* Control) const;
    platform::TTabSheet* LastEntryPage() const;
    bool IsLastControlOfPage(const platform::TWinControl* Control, int& PageIndex) const;
    void RemoveAttachments(const platform::String& KeyText);
    platform::String DocumentKeyText(const platform::String& Separator) const;
    // Turns the link look of the browse grid on or off.
    void SetLinkLook(bool Hint, bool Armed);
    // The message part of the current record's colour row; empty when it has none.
    platform::String ColorRowMessage() const;
    // Whether FieldName is one of the head's key fields (whole names, any case).
    bool IsHeadKeyField(const platform::String& FieldName) const;
    // Whether the field is the data module's selection column.
    bool IsSelectionColumn(const platform::TField* Field) const;

    IQueryDialog* queryDialog_ = nullptr;
    std::unique_ptr<IHeadColorRules> colorRules_;
    // The sort marks of the browse grid's titles: ascending, descending.
    std::unique_ptr<platform::TImageList> sortMapList_;
    std::vector<platform::String> linkFields_;
    bool linkArmed_ = false;
    // Where the mouse was last over the browse grid (client coordinates).
    platform::TPoint lastMouse_{};
    platform::TTabSheet* previousPage_ = nullptr;
};

} // namespace kovi
