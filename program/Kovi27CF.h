// The entry form of the report-format program: the report header on the head page, its
// numbered lines in the body grid, lookups for accounts (the host's account tree), departments
// and common phrases, key filters for the line columns that take codes, and a legend of the
// codes under the grid.
#pragma once

#include "forms/DoubleCF.h"
#include "program/ReportFormatOwner.h"

namespace platform {
class TMemo;
class TwwDBComboBox;
class TwwDBComboDlg;
} // namespace platform

namespace kovi {

class TdmKovi27;
class TQmBtnDBEdit;
class TQmDBComboBox;
class TQmDBEdit;

// The automation class of the host's account tree picker.
inline constexpr const char* AccountTreePickerClass = "CodeWinC.Class1";

class TfrmKovi27 : public TfrmDouble, public IReportFormatOwner {
    KOVI_CLASS(TfrmKovi27, TfrmDouble)

public:
    explicit TfrmKovi27(platform::TComponent* owner);
    ~TfrmKovi27() override;

    // --- Components ---------------------------------------------------------------------------
    // The head page.
    TQmDBEdit* edTE001;
    TQmBtnDBEdit* edTE002;
    TQmDBComboBox* cboTE003;
    TQmBtnDBEdit* edTE004;
    // The nature in the browse grid.
    platform::TwwDBComboBox* cboTE003G;
    // The in-place editors of the line grid (the data module maps the fields to them).
    platform::TwwDBComboBox* cboTF003G;
    platform::TwwDBComboBox* cboTF004G;
    platform::TwwDBComboBox* cboTF005G;
    platform::TwwDBComboBox* cboTF006G;
    platform::TwwDBComboBox* cboTF010G;
    platform::TwwDBComboDlg* cboTF007G;
    platform::TwwDBComboDlg* cboTF021G;
    platform::TwwDBComboDlg* cboTF022G;
    platform::TwwDBComboDlg* cboTF008G;
    platform::TwwDBComboDlg* cboTF009G;
    // The legend of the codes, in the footer panel.
    platform::TMemo* Memo1;

    // --- State --------------------------------------------------------------------------------
    // New lines are numbered by tens ("0010", "0020", ...); set when the form is created.
    bool NumberByTens = false;
    bool NumbersLinesByTens() const override { return NumberByTens; }

    // The report-format data module; null without one.
    TdmKovi27* ReportDataModule() const;

    // --- Overrides ----------------------------------------------------------------------------
    const platform::TClass* DataModuleClass() const override;
    // The inherited steps, then the edit mask of the sum columns 1 and 2.
    void AfterStartSetup() override;
    // The inherited steps, then the first controls for adding and editing, line numbering, the
    // required fields and no line summary.
    void ReadClientConfig() override;
    // The inherited enabling; the copy command only in browse mode.
    void UpdateControls() override;
    // The inherited action, then, while a document is added or edited, the lookup of the line
    // column or head field: the account tree for TF007, phrases for TF008, TF009, TE002 and
    // TE004, departments for TF021 and TF022 of an account kept by department. In browse mode
    // nothing changes.
    void F2Action(platform::Word& Key, platform::TWinControl* Control) override;
    // The inherited check; a line that passes it and has a name but no alias takes the name as
    // its alias.
    bool ValidateRequired(platform::TDataSet* DataSet) override;

    // --- Published handlers -------------------------------------------------------------------
    // Drops the keys a line column that takes codes does not accept.
    void gdBody1KeyPress(platform::TObject* Sender, char& Key);

    // Whether a line column accepts a typed key: TF002 digits, TF011 to TF019 "+", "-" and "0",
    // TF020 also "%" and "R"; backspace everywhere; other columns everything.
    static bool LineColumnAccepts(const platform::String& fieldName, char key);

    static void DescribeClass(platform::TClassBuilder<TfrmKovi27>& c);

protected:
    void FormCreate(platform::TObject* sender);

private:
    void CreateHeadControls();
    void CreateLineEditors();
    void CreateLegend();
    // Points the head controls and the line editors at the data module's data sources.
    void BindToDataModule();
    // Whether Control is the line grid or lies inside it.
    bool IsLineControl(const platform::TWinControl* Control) const;
    // The text the user sees in Control: the grid's in-place editor while the grid edits.
    platform::String LineControlText(platform::TWinControl* Control) const;
    void LineLookup(platform::TWinControl* Control);
    // Lets the user choose an account from the host's account tree; the choice goes into
    // TF007 as if typed, so that the account check fills its name and alias.
    void PickAccount(platform::TField& Field, const platform::String& Text);
};

} // namespace kovi
