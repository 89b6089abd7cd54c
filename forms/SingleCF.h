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
class TTabSheet;
} // namespace platform

namespace kovi {

class TdmSingle;
class TFDBGrid;

class TfrmSingle : public TfrmBase, public ISingleDocumentOwner {
    KOVI_CLASS(TfrmSingle, TfrmBase)

public:
    explicit TfrmSingle(platform::TComponent* owner);
    ~TfrmSingle() override;
    // The browse grid shows the head once the data module exists.
    void AfterConstruction() override;

    // --- Components ---------------------------------------------------------------------------
    // A top panel, hidden until a program form uses it.
    platform::TPanel* pnlHead;
    // The entry pages: tbsHead1 first (a program form adds its own pages), tbsUDF for the
    // user-defined fields, and the browse page tbsBrowse, always the last, holding gdHead.
    platform::TPageControl* pgHead;
    platform::TTabSheet* tbsHead1;
    platform::TTabSheet* tbsUDF;
    platform::TTabSheet* tbsBrowse;
    TFDBGrid* gdHead;

    // The single-table data module; null without one.
    TdmSingle* SingleDataModule() const;

    // --- Start-up, start modes and the host's values (SingleCF.cpp) --------------------------

    // --- Commands, pages and the browse grid (SingleCFCommands.cpp) ---------------------------
    // Tool buttons and menus of the single-table form.
    platform::TToolButton* btnOK;
    platform::TToolButton* btnCancel;
    platform::TMenuItem* miPreview;
    platform::TMenuItem* miPrint;
    platform::TMenuItem* miVoucherFormats;
    platform::TMenuItem* miOK;
    platform::TMenuItem* miCancel;
    platform::TMenuItem* miExport;
    platform::TMenuItem* miTable2Excel;
    platform::TMenuItem* miTable2Excel2;
    platform::TMenuItem* P1;
    platform::TMenuItem* miBBPrint;
    platform::TMenuItem* miBBSelectAll;
    platform::TMenuItem* miBBUnSelectAll;
    platform::TMenuItem* miTools;
    platform::TMenuItem* miCacl;
    platform::TMenuItem* miOptions;
    // The drop-down of btnPrint.
    platform::TPopupMenu* popPrint;
    platform::TMenuItem* miDirectPrint;
    platform::TMenuItem* miPriewPrint;
    platform::TMenuItem* miVoucherFormatsPrint;
    // The saved query schemes (drop-down of btnQuery) and the colour conditions of the browse
    // grid (drop-down of the colour-filter button).
    platform::TPopupMenu* mnCondition;
    platform::TPopupMenu* pmColorCondition;
    // The lookup windows the master-detail form offers on its body grid.
    platform::TPopupMenu* popOpenF2Window;
    platform::TMenuItem* miOpenF2Window;
    platform::TMenuItem* miOpenF3Window;
    platform::TMenuItem* miOpenF4Window;
    platform::TPopupMenu* pmMultiSelect;
    platform::TMenuItem* miMultiSelectAll;
    platform::TMenuItem* miMultiUnSelectAll;

    // The colour-filter and calculator buttons, made at start-up; null before.
    platform::TToolButton* btnColorQuery = nullptr;
    platform::TToolButton* btnCalc = nullptr;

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
    bool ColorManagementOn() const override { return IsColorManage && colorRules_ != nullptr; }
    void RestoreHeadControlColors() override;
    void ApplyHeadControlColors(platform::TDataSet* colorRows) override;
    void OpenHeadColorSet() override;
    void RequeryHeadColorForCurrent() override;

    static void DescribeClass(platform::TClassBuilder<TfrmSingle>& c);

private:
    // --- Start-up state (SingleCF.cpp) -------------------------------------------------------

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

protected:
    // A later step's rules, once the colour-rule text has been read.
    void SetColorRules(std::unique_ptr<IHeadColorRules> rules) { colorRules_ = std::move(rules); }

    // Published handlers; the master-detail form runs these from its own.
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
    void gdHeadCalcCellColors(platform::TObject* Sender, platform::TField* Field,
                              platform::TGridDrawState State, bool Highlight,
                              platform::TFont* AFont, platform::TBrush* ABrush);
    void gdHeadCalcTitleImage(platform::TObject* Sender, platform::TField* Field, int& ImageIndex);
    void gdHeadTitleButtonClick(platform::TObject* Sender, const platform::String& AFieldName);
    void gdHeadDblClick(platform::TObject* Sender);
    void gdHeadKeyDown(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void gdHeadKeyUp(platform::TObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void gdHeadMouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
    void gdHeadMouseDown(platform::TObject* Sender, platform::TMouseButton Button,
                         platform::TShiftState Shift, int X, int Y);

private:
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
