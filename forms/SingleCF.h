// TfrmSingle: the single-table document form: a head data set shown on entry pages and in a
// browse grid. SingleCF.cpp creates, starts and closes it and carries out the host's start mode
// and values; SingleCFCommands.cpp gives it its commands, pages and browse grid.
#pragma once

#include "datalayer/SingleDocumentOwner.h"
#include "forms/BaseCF.h"

#include <memory>
#include <vector>

namespace platform {
class TPageControl;
class TPanel;
class TPopupMenu;
class TStringList;
class TTabSheet;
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
    // Makes the colour filter dialog for the conditions of the browse grid's colour rules;
    // whether the form has one.
    virtual bool CreateColorFilterDialog() { return false; }
    // The controls' colours as the colour rules find them, to be given back later.
    virtual void SaveControlColors() {}

    // What the data module asks of its form about the start-up.
    // The settings document once a show fetched it; none before (and none in start mode 10).
    TMT_Doc* FetchedSettingsDocument() const override { return LoadedSettingsDocument(); }
    bool HostConditionPending() const override { return !HostCondition.empty(); }

    // --- Commands, pages and the browse grid (SingleCFCommands.cpp) ---------------------------
    bool DoSave() override;
    // The colour-filter and calculator buttons, made at start-up; null before.
    platform::TToolButton* btnColorQuery = nullptr;
    platform::TToolButton* btnCalc = nullptr;
    // The colour conditions of the browse grid (drop-down of the colour-filter button).
    platform::TPopupMenu* pmColorCondition = nullptr;
    // Names of the last control of each entry page, in page order.
    std::vector<platform::String> PageLastControls;
    // User option: the head's colour rules colour the form.
    bool IsColorManage = false;
    // A click on a column title of the browse grid sorts the head.
    bool BrowseSortEnabled = false;
    // Finds the last control of every entry page and of the last entry page, in tab order.
    void ComputePageLastControls();
    // The saved-scheme menu of btnQuery, rebuilt from the server.
    void BuildConditionMenu();
    // The colour-rule text of the program; empty when it has none.
    platform::String ReadColorRules();
    // Makes the head's colour rules from the colour-rule text (none until the rules exist).
    virtual void CreateColorRules(const platform::String& Text);
    void BuildColorMenu();
    // The fields of the program's drill-down links, read on every show.
    void ReadLinkFields();

    // --- What the single-table data module asks of its form ----------------------------------
    platform::TwwDBGrid* HeadGrid() const override;
    platform::String InterfaceCodePage() const override { return GetUICodePage(); }
    bool TitleSortEnabled() const override { return BrowseSortEnabled; }
    platform::Variant KeyValueArray() const override;
    bool ColorManagementOn() const override { return IsColorManage; }
    void OpenHeadColorSet() override;
    void RequeryHeadColorForCurrent() override;

    static void DescribeClass(platform::TClassBuilder<TfrmSingle>& c);

protected:
    void btnCalcClick(platform::TObject* Sender);
    void btnColorQueryClick(platform::TObject* Sender);

    // --- Start-up handlers (SingleCF.cpp) ------------------------------------------------------
    // Closing and destroying are the base form's: a form the user closes frees itself with
    // its close code, and what the form owns goes with it.
    void FormCreate(platform::TObject* sender);
    void FormShow(platform::TObject* sender);

private:
    // --- Start-up state (SingleCF.cpp) -------------------------------------------------------
    // Carries out the start mode; Condition is the host's condition as it came with this show.
    void RunStartMode(const platform::String& Condition);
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
};

} // namespace kovi
