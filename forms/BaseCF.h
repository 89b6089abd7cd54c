// The base of every document form: the menu bar, the tool bar and the status bar, the document
// mode (browse, edit, insert) and the commands that move between the modes, the questions asked
// before unsaved work is given up, and the enabling of every command by mode, by the user's
// rights and by the host's function mask. How a document is stored is left to the levels above
// (DoSave).
#pragma once

#include "forms/RadicalCF.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {
class TClientDataSet;
class TwwDBGrid;
class TToolBar;
class TToolButton;
class TStatusBar;
} // namespace platform

namespace kovi {

class TdmBase;
class TMT_Doc;

// A field list ("DataSetName:FIELD1,FIELD2;...") in normal form: names and fields trimmed,
// entries without a name or fields dropped, one entry per data-set name (compared without case,
// at the place of its last occurrence, earlier fields first), no field twice.
platform::String NormalFieldList(const platform::String& list);

// The document mode.
namespace DocumentMode {
inline constexpr platform::Byte Browse = 0, Edit = 1, Insert = 2;
} // namespace DocumentMode

class TfrmBase : public TfrmRadical {
    KOVI_CLASS(TfrmBase, TfrmRadical)

public:
    explicit TfrmBase(platform::TComponent* owner);
    ~TfrmBase() override;

    // --- Components -------------------------------------------------------------------------
    platform::TStatusBar* Status;
    platform::TToolBar* ToolBar1;
    platform::TToolButton* btnAdd;
    platform::TToolButton* btnQuery;
    platform::TToolButton* btnEdit;
    platform::TToolButton* btnDelete;
    platform::TToolButton* btnPrint;
    platform::TToolButton* btnFirst;
    platform::TToolButton* btnPrior;
    platform::TToolButton* btnNext;
    platform::TToolButton* btnLast;
    platform::TToolButton* btnReFresh;
    platform::TMainMenu* MainMenu;
    platform::TMenuItem* MenuItem1;
    platform::TMenuItem* miAdd;
    platform::TMenuItem* miQuery;
    platform::TMenuItem* miEdit;
    platform::TMenuItem* miDelete;
    platform::TMenuItem* miViewItem;
    platform::TMenuItem* miFirst;
    platform::TMenuItem* miPrior;
    platform::TMenuItem* miNext;
    platform::TMenuItem* miLast;
    platform::TMenuItem* NG;
    platform::TMenuItem* MenuItem11;
    platform::TMenuItem* miToolBar;
    platform::TMenuItem* miManager;
    platform::TMenuItem* mnSearch;
    platform::TMenuItem* MenuItem16;
    platform::TMenuItem* miExit;
    platform::TImageList& ImageList1() const { return *imageList_; }

    // --- State ------------------------------------------------------------------------------
    // Set by the start modes that add or edit with the host's values: a save then closes the
    // form, a cancel clears FormResult and closes the head.
    bool CloseAfterSave = false;
    platform::String RequiredFields;
    platform::String FieldGroupA, FieldGroupB;
    platform::String ParameterListC, ParameterListD;
    // "DataSetName:FIELD": the field that links a record to a managed document.
    platform::String DocumentLinkField;
    bool LastSaveFailed = false;
    bool IsFocusPageOne = true;
    bool IsKeepOnAdd = true;
    platform::String LastWhere, LastOrderBy;
    bool AddRight = false, QueryRight = false, EditRight = false, DeleteRight = false,
         ConfirmRight = false, UnconfirmRight = false, PrintRight = false, SignOffRight = false,
         InvalidateRight = false;
    bool PreviewOnPrint = false;

    platform::Byte Mode() const { return mode_; }
    int DocumentMode() const override { return mode_; }
    void SetMode(platform::Byte mode);
    // The base data module; null without one.
    TdmBase* BaseDataModule() const;
    // The head data set; null without a base data module.
    platform::TClientDataSet* MainDataSet() const;

    // --- Virtual operations, in slot order ---------------------------------------------------
    virtual bool DoAdd(bool ClearCarryOver);
    virtual bool DoEdit();
    virtual bool DoDelete(bool Confirm);
    virtual bool DoQuery();
    virtual bool DoPrint();
    // Posts and stores the document; true exactly when it reached the server. Sets
    // LastSaveFailed to the opposite of the result.
    virtual bool DoSave() = 0;
    virtual bool DoCancel(bool Confirm);
    // The close command; named apart from the controls' exit notification.
    virtual bool DoExitForm();
    virtual bool ViewDocument() { return false; }
    virtual void ApplyRights();
    virtual void Requery();
    // Whether a cancel answered with Cancel after a failed edit save keeps the edit.
    virtual bool KeepEditAfterFailedSave() { return true; }
    // In edit and insert state: no field of the required-field list may be empty.
    bool ValidateRequired(platform::TDataSet* dataSet) override;
    virtual void SetStatus(int Kind);
    // The record rights of DataSet's current record, then the commands and the record number.
    void RecordChanged(platform::TDataSet* dataSet) override;
    // Store or read the grid layout of every data set of the data module for the user.
    virtual void SaveGridViews();
    virtual void LoadGridViews();
    virtual void MarkFieldControls() {}
    virtual void AdjustWhere(const platform::String& Where, platform::String& Adjusted) {
        Adjusted = Where;
    }
    // Reopens the head's colour rows with Where and Order; false when that failed.
    virtual bool OpenColorSet(const platform::String& Where, const platform::String& Order);
    // Reopens the colour rows for the current head record only.
    virtual bool RequeryColorForCurrent();
    virtual void AfterColorSetOpened() {}

    // --- Dynamic operations ------------------------------------------------------------------
    // Reopens DataSet with Where and Order handed to its provider; true when it is open. A
    // failure comes back in FailureText when the caller reports it itself; else the user is told.
    virtual bool OpenMain(platform::TClientDataSet* DataSet, const platform::String& Where,
                          const platform::String& Order, platform::String* FailureText = nullptr);
    void UpdateControls() override;
    // The root form's actions; F2, F3 and F4 on a control whose ReadOnly is set end there,
    // silently.
    void F2Action(platform::Word& Key, platform::TWinControl* Control) override;
    void F3Action(platform::Word& Key, platform::TWinControl* Control) override;
    void F4Action(platform::Word& Key, platform::TWinControl* Control) override;
    // In browse mode the help of the program's browse page; else the root form's rule.
    void GetHelpContext(const platform::String& Topic, platform::String& Context) override;
    // The root form's client configuration; a save failed before is forgotten.
    void ReadClientConfig() override;
    // The root form's rights, then the command rights taken from them.
    void LoadUserRights() override;

    // --- Settings and grid views ------------------------------------------------------------
    // The user's settings document of the program: read from the server on first use (the empty
    // template when there is none or it cannot be read), then kept for the form's life.
    TMT_Doc& SettingsDocument();
    // The settings document if it was read; null before.
    TMT_Doc* LoadedSettingsDocument() const { return settingsDocument_.get(); }
    // The settings document's field settings for the grid.
    void ApplyGridSettings(platform::TwwDBGrid& Grid);
    // The settings document's component settings, then its required fields; the user's rights
    // come after both, so that no setting gives back what a right took.
    void LoadUserSettings() override;
    void AfterShowSetup() override;
    // The condition of the current head record's keys as RequeryColorForCurrent uses it.
    platform::String CurrentRecordCondition() const;

    // --- Required fields and field rights ----------------------------------------------------
    // True when no listed field of DataSet is empty; otherwise says which one and puts the
    // cursor there.
    bool CheckRequiredFields(platform::TDataSet* DataSet, const platform::String& List);
    // Replaces the required-field list with List in normal form (NormalFieldList).
    void SetRequiredFields(const platform::String& List);
    // Merges List into the required-field list.
    void AddRequiredFields(const platform::String& List);
    // Makes the listed fields, and the controls that show them, read-only ("ReadOnly") or
    // unusable ("Disabled").
    void ApplyFieldRight(const platform::String& List, const platform::String& Kind);
    // The field-group and parameter rights, the number settings and the input options.
    void AfterStartSetup() override;
    // One option of the user's options document; Default when there is none or it cannot be
    // read.
    bool GetUserOption(const platform::String& Section, const platform::String& Key, bool Default);

    // Whether the command of a function may run now: its right (or the extra rights), the
    // host's mask bit, and for add and query the browse mode.
    bool CommandAllowed(std::uint16_t functionBit) const;
    // The mode text the status bar shows for Kind (1 browse, 2 edit, 3 insert).
    platform::String StatusText(int Kind) const;

    // Published: the exit handler of the date drop-down editors of a body grid. An editor left
    // with nothing but date separators and blanks clears its date field.
    void DateFieldDBComboDlgExit(platform::TObject* sender);

    static void DescribeClass(platform::TClassBuilder<TfrmBase>& c);

protected:
    // The extra rights text on the components it names; the levels above run it again after
    // their own enabling, so that it has the last word.
    void ApplyExtraRights();

    void FormCreate(platform::TObject* sender);
    void FormClose(platform::TObject* sender, platform::TCloseAction& action);
    void FormCloseQuery(platform::TObject* sender, bool& CanClose);
    void FormKeyDown(platform::TObject* sender, platform::Word& Key, platform::TShiftState Shift);

    // Asks what becomes of the document being added or edited (save, give up, keep), as
    // before closing; true when it was saved or given up (or none is in hand), false when the
    // user keeps it.
    bool SettlePendingDocument();

    // Command handlers of the menu and the tool bar.
    void miAddClick(platform::TObject* sender);
    void miQueryClick(platform::TObject* sender);
    void miEditClick(platform::TObject* sender);
    void miDeleteClick(platform::TObject* sender);
    void miViewItemClick(platform::TObject* sender);
    void miFirstClick(platform::TObject* sender);
    void miPriorClick(platform::TObject* sender);
    void miNextClick(platform::TObject* sender);
    void miLastClick(platform::TObject* sender);
    void NGClick(platform::TObject* sender);
    void MenuItem11Click(platform::TObject* sender);
    void miToolBarClick(platform::TObject* sender);
    void miManagerClick(platform::TObject* sender);
    void miExitClick(platform::TObject* sender);

private:
    // The rights elements of edit, delete, confirm, unconfirm and invalidate, for the user's own
    // records, the records of the user's groups and the records of other users.
    using RecordRightElements = std::array<int, 5>;
    static constexpr RecordRightElements OwnRecordRights = {
        RightElement::Edit, RightElement::Delete, RightElement::Confirm, RightElement::Unconfirm,
        RightElement::Invalidate};
    static constexpr RecordRightElements GroupRecordRights = {
        RightElement::FirstOwnGroup + 1, RightElement::FirstOwnGroup + 2,
        RightElement::FirstOwnGroup + 3, RightElement::FirstOwnGroup + 4,
        RightElement::FirstOwnGroup + 6};
    static constexpr RecordRightElements OtherRecordRights = {
        RightElement::FirstOtherGroup + 1, RightElement::FirstOtherGroup + 2,
        RightElement::FirstOtherGroup + 3, RightElement::FirstOtherGroup + 4,
        RightElement::FirstOtherGroup + 6};
    void TakeRecordRights(const RecordRightElements& elements);
    bool IsOwnRecord(const platform::String& creator) const;
    // Whether GroupList names Group in single or in double quotes.
    bool IsGroupRecord(const platform::String& group) const;

    // The field-group and parameter rights on the form's controls.
    void ApplyFieldGroupRights();

    // The extra rights' verdict on a component: 1 enabled, 0 disabled, -1 not named.
    int ExtraRightOf(const platform::String& componentName) const;
    // The mask bit that governs a component of the form; 0 for none.
    std::uint16_t MaskBitOf(const platform::String& componentName) const;
    bool HeadHasPendingChanges() const;
    void BuildMenu();
    void BuildToolBar();
    platform::TMenuItem* AddMenuItem(platform::TMenuItem* parent, const char* name,
                                     const char* caption, platform::TShortCut shortCut,
                                     void (TfrmBase::*handler)(platform::TObject*));
    platform::TToolButton* AddToolButton(const char* name, const char* hint, int imageIndex,
                                         platform::TMenuItem* item);
    void AddToolSeparator();

    std::unique_ptr<platform::TImageList> imageList_;
    std::unique_ptr<TMT_Doc> settingsDocument_;
    platform::Byte mode_ = DocumentMode::Browse;
};

} // namespace kovi
