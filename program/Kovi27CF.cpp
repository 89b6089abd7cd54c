/*
 * Builds the entry form for a report format and handles its lookups and key presses. The
 * constructor creates the controls with their data fields only; FormCreate connects them to the
 * data sources, because the data module does not exist earlier. The component names set here are
 * the ones the data module uses to assign grid editors and to find controls, so both sides must
 * change together. F2Action sends a key press in the grid to LineLookup and one in the head to the
 * phrase choice, and a chosen value ends up in a dataset field. Keys typed into the line grid are
 * filtered by column first.
 */
#include "program/Kovi27CF.h"

#include "controls/FDBGrid.h"
#include "controls/QmcEdit.h"
#include "foundation/LibVCLs.h"
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "program/Kovi27CD.h"

#include <initializer_list>

namespace kovi {

using platform::String;
using platform::TField;
using platform::TWinControl;
using platform::Variant;
using platform::Word;

KOVI_REGISTER_CLASS(TfrmKovi27);

namespace {

// The mapped items of the line combos: display text, TAB, stored value.
const std::initializer_list<const char*> PrintCode1Items = {
    "0:不印(不空行)\t0", "1:正常打印\t1", "2:金额不为0才印\t2", "3:印金额下划线\t3",
    "4:印整行横线\t4",   "5.空行\t5",     "6:分页\t6",          "7:不印金额\t7"};
// The stored letters are the ones a new line gets by default from the data module, where "N" is
// preset.
const std::initializer_list<const char*> PrintCode2Items = {"Y:展至明细\tY", "N:不展明细\tN"};
// The stored values differ by case, "L" from "l" and "R" from "r", so they must never be folded to
// one case or compared without regard to it.
const std::initializer_list<const char*> PrintCode3Items = {"L.左\tL", "R.右\tR", "l.左底\tl",
                                                            "r.右底\tr"};
const std::initializer_list<const char*> IndentItems = {"0\t0", "1\t1", "2\t2", "3\t3", "4\t4",
                                                        "5\t5", "6\t6", "7\t7", "8\t8", "9\t9"};
// The codes after the TAB are matched by the data module's two source lists. A new code has to be
// weighed for both of them, and it may have two characters at most, the size of TF010.
const std::initializer_list<const char*> SourceItems = {"0:无\t0",
                                                        "1:期初余额\t1",
                                                        "11:期初借方余额\t11",
                                                        "12:期初贷方余额\t12",
                                                        "2:期末余额\t2",
                                                        "21:期末借方余额\t21",
                                                        "22:期末贷方余额\t22",
                                                        "3:当期异动额\t3",
                                                        "4:期初余额变号\t4",
                                                        "5:期末余额变号\t5",
                                                        "6:当期异动额变号\t6",
                                                        "7:当期借方发生额\t7",
                                                        "71:当期借方发生额变号\t71",
                                                        "8: 当期贷方发生额\t8",
                                                        "81:当期贷方发生额变号\t81",
                                                        "91:第1项合计值\t91",
                                                        "92:第2项合计值\t92",
                                                        "93:第3项合计值\t93",
                                                        "94:第4项合计值\t94",
                                                        "95:第5项合计值\t95",
                                                        "96:第6项合计值\t96",
                                                        "97:第7项合计值\t97",
                                                        "98:第8项合计值\t98",
                                                        "99:第9项合计值\t99",
                                                        "31:当期异动额(含结转)\t31",
                                                        "61:当期异动额变号(含结转)\t61"};

// The legend under the line grid, as the accountants know it (spacing as stored).
const std::initializer_list<const char*> LegendLines = {
    "打印1:0.不印(不空行)    3.印金额下划线   6.分页       来源:0.无                 ",
    "      1.正常打印        4.印整排横线     7.不印金额        1.期初余额         2.期末余额  "
    "         3.当期异动额   ",
    "      2.金额不为0才印   5.空行                             4.期初余额变号     5.期末余额变"
    "号       6.当期异动额变号",
    "打印2:Y.展至明细        N.不展明细                         11.期初借方余额    12.期初贷方余"
    "额      31.当期异动额(含结转)",
    "打印3:L.左 R.右 l.左底  r.右底(二栏式资产负债)             21.期末借方余额    22.期末贷方余"
    "额      61.当期异动额变号(含结转)",
    "                                                           7.当期借方发生额  71.当期借方发生"
    "额变号               ",
    "                                                           8.当期贷方发生额  81.当期贷方发生"
    "额变号 9N.第N项合计值 "};

// The line grid's columns: field, width in characters, title.
const std::initializer_list<const char*> LineColumns = {
    "TF002;4;序号",      "TF003;12;打印码 1",
    "TF004;10;打印码 2", "TF005;8;打印码 3",
    "TF006;4;空格",      "TF007;10;科目编号",
    "TF008;16;科目名称", "TF009;16;科目别名",
    "TF023;4;行次",      "TF010;16;来源码",
    "TF011;3; 1 ",       "TF012;3; 2 ",
    "TF013;3; 3 ",       "TF014;3; 4 ",
    "TF015;3; 5 ",       "TF016;3; 6 ",
    "TF017;3; 7 ",       "TF018;3; 8 ",
    "TF019;3; 9 ",       "TF020;3; % ",
    "TF021;6;起始部门",  "TF021C;12;起始部门名称",
    "TF022;6;截止部门",  "TF022C;12;截止部门名称"};
// Same layout as the line columns. The widths here are set apart from the field declarations:
// TE004 holds 255 characters and gets a column of 40.
const std::initializer_list<const char*> HeadColumns = {"TE001;8;报表编号", "TE002;20;报表名称",
                                                        "TE003;8;报表性质", "TE004;40;备注"};

// One optional digit or sign: what the sum columns 1 and 2 hold ("+", "-" or "0").
constexpr const char* SumColumnMask = "#;1; ";

constexpr char Backspace = '\b';

// A mapped list-only combo, set up before it gets its parent: a combo of an edit style on a
// parent builds its edit, which a later change to a list style would only drop.
template <class Combo> Combo* ListOnlyCombo(Combo* combo) {
    // The style is set while the combo has no parent; callers therefore wrap the new component in
    // this function before they place it.
    combo->SetStyle(platform::csDropDownList);
    // Makes the combo split each item at the TAB, showing the first part and storing the second:
    // "2.期间" is shown and "2" is stored.
    combo->SetMapList(true);
    return combo;
}

void FillItems(platform::TwwDBComboBox& combo, std::initializer_list<const char*> items) {
    platform::TStrings& list = *combo.Items();
    list.Clear();
    // Holds back change notices until the function ends, so filling the 26 amount sources does not
    // refresh the combo 26 times.
    const platform::TStringsUpdate update(list);
    for (const char* item : items)
        list.Add(item);
}

// The list hears of the new lines once, at the end (a memo sets its text once, a grid lays
// out its columns once).
void FillLines(platform::TStrings& lines, std::initializer_list<const char*> texts) {
    lines.Clear();
    // Declared as a named object on purpose: a temporary would end at once, and each added line
    // would be announced by itself.
    const platform::TStringsUpdate update(lines);
    for (const char* text : texts)
        lines.Add(text);
}

bool IsEditing(const platform::TDataSet& dataSet) {
    return dataSet.State() == platform::TDataSetState::dsEdit ||
           dataSet.State() == platform::TDataSetState::dsInsert;
}

} // namespace

TfrmKovi27::TfrmKovi27(platform::TComponent* owner) : TfrmDouble(owner) {
    // Only assigned here. The handler runs later, when the data module has been made, so nothing
    // in this constructor may rely on the module.
    OnCreate = platform::TNotifyEvent(this, &TfrmKovi27::FormCreate);
    SetCaption("报表格式录入作业");
    SetBounds(0, 0, 960, 640);
    // The head page holds four fields; the lines take the rest of the form, on the body's one
    // page.
    pgHead->SetHeight(128);
    pgBody->SetActivePage(tbsBody1);
    CreateHeadControls();
    CreateLineEditors();
    CreateLegend();
}

TfrmKovi27::~TfrmKovi27() = default;

void TfrmKovi27::DescribeClass(platform::TClassBuilder<TfrmKovi27>& c) {
    c.Method("FormCreate", &TfrmKovi27::FormCreate);
    c.Method("gdBody1KeyPress", &TfrmKovi27::gdBody1KeyPress);
}

const platform::TClass* TfrmKovi27::DataModuleClass() const {
    return TdmKovi27::StaticClass();
}

// Gives null when there is no data module or it is of another class, so callers have to test the
// result before using it.
TdmKovi27* TfrmKovi27::ReportDataModule() const {
    return dynamic_cast<TdmKovi27*>(DataModule());
}

// --- Components ------------------------------------------------------------------------------

void TfrmKovi27::CreateHeadControls() {
    // Generic over the control class and returns the same pointer type, so the result can go
    // straight into the typed member. No data source is set yet; BindToDataModule does that.
    const auto place = [&](auto* control, const char* name, const char* field, const char* label,
                           int left, int top, int width) {
        control->SetName(name);
        control->SetParent(tbsHead1);
        control->SetBounds(left, top, width, 21);
        control->SetDataField(field);
        control->SetCaption(label);
        return control;
    };
    edTE001 =
        place(platform::NewComponent<TQmDBEdit>(this), "edTE001", "TE001", "报表编号", 96, 16, 100);
    edTE002 = place(platform::NewComponent<TQmBtnDBEdit>(this), "edTE002", "TE002", "报表名称", 96,
                    48, 300);
    // ListOnlyCombo runs before place, which gives the combo its parent.
    cboTE003 = place(ListOnlyCombo(platform::NewComponent<TQmDBComboBox>(this)), "cboTE003",
                     "TE003", "报表性质", 496, 16, 120);
    edTE004 =
        place(platform::NewComponent<TQmBtnDBEdit>(this), "edTE004", "TE004", "备注", 96, 80, 520);
    // These are the two head fields for which F2Action offers the phrase choice, so the hint and
    // that test must stay in step.
    for (TQmBtnDBEdit* const edit : {edTE002, edTE004}) {
        edit->SetHint("[F2]常用语查询");
        edit->SetShowHint(true);
        edit->SetGlyphIndex(11);
        edit->SetButtonHint("常用语查询");
    }
    FillItems(*cboTE003, {"1.时点 \t1", "2.期间\t2"});

    cboTE003G = ListOnlyCombo(platform::NewComponent<platform::TwwDBComboBox>(this));
    // The head grid finds its editor by this name, which the data module has entered in the
    // control list of cdsMain.
    cboTE003G->SetName("cboTE003G");
    // Hidden from the start, as it serves only as an editor inside the grid; the visible combo for
    // the same field stands on the head page.
    cboTE003G->SetVisible(false);
    cboTE003G->SetParent(gdHead);
    cboTE003G->SetDataField("TE003");
    FillItems(*cboTE003G, {"1.时点\t1", "2.期间\t2"});
    FillLines(*gdHead->Selected(), HeadColumns);
}

void TfrmKovi27::CreateLineEditors() {
    // The name follows the pattern "cbo", field, "G" that the data module builds from its list of
    // line editors. The grid as parent is also what lets IsLineControl recognise the editor.
    const auto prepare = [&](auto* editor, const char* name, const char* field) {
        editor->SetName(name);
        editor->SetVisible(false);
        editor->SetParent(gdBody1);
        editor->SetDataField(field);
        return editor;
    };
    const auto combo = [&](const char* name, const char* field,
                           std::initializer_list<const char*> items) {
        // The inner call sets the list style before prepare assigns the parent; the items follow
        // once the combo is in place.
        auto* const editor = prepare(
            ListOnlyCombo(platform::NewComponent<platform::TwwDBComboBox>(this)), name, field);
        FillItems(*editor, items);
        return editor;
    };
    cboTF003G = combo("cboTF003G", "TF003", PrintCode1Items);
    cboTF004G = combo("cboTF004G", "TF004", PrintCode2Items);
    cboTF005G = combo("cboTF005G", "TF005", PrintCode3Items);
    cboTF006G = combo("cboTF006G", "TF006", IndentItems);
    cboTF010G = combo("cboTF010G", "TF010", SourceItems);

    const auto dialog = [&](const char* name, const char* field, const char* hint) {
        auto* const editor =
            prepare(platform::NewComponent<platform::TwwDBComboDlg>(this), name, field);
        editor->SetHint(hint);
        editor->SetShowHint(true);
        // One handler serves all five dialogs, so it has to tell from the sender or the grid which
        // field is meant.
        editor->OnCustomDlg = platform::TNotifyEvent(this, &TfrmKovi27::BodyCustomDlg);
        return editor;
    };
    cboTF007G = dialog("cboTF007G", "TF007", "[F2]会计科目信息查询");
    cboTF021G = dialog("cboTF021G", "TF021", "[F2]部门信息查询");
    cboTF022G = dialog("cboTF022G", "TF022", "[F2]部门信息查询");
    cboTF008G = dialog("cboTF008G", "TF008", "[F2]常用语查询");
    cboTF009G = dialog("cboTF009G", "TF009", "[F2]常用语查询");

    FillLines(*gdBody1->Selected(), LineColumns);
    gdBody1->OnKeyPress = platform::TKeyPressEvent(this, &TfrmKovi27::gdBody1KeyPress);
}

void TfrmKovi27::CreateLegend() {
    pnlFoot->SetVisible(true);
    pnlFoot->SetHeight(146);
    Memo1 = platform::NewComponent<platform::TMemo>(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(pnlFoot);
    Memo1->SetAlign(platform::alClient);
    Memo1->SetReadOnly(true);
    // The legend lines up its columns with spaces, so a wrapped line would break the table; the
    // horizontal scroll bar reaches what does not fit.
    Memo1->SetWordWrap(false);
    Memo1->SetScrollBars(platform::ssHorizontal);
    Memo1->SetColor(platform::clBtnFace);
    Memo1->Font()->SetName("宋体");
    // A negative height gives the size of the characters themselves, without the leading above
    // them.
    Memo1->Font()->SetHeight(-12);
    FillLines(*Memo1->Lines(), LegendLines);
}

// --- Start-up --------------------------------------------------------------------------------

void TfrmKovi27::BindToDataModule() {
    TdmKovi27* const dataModule = ReportDataModule();
    // Without the module the controls simply stay unconnected.
    if (dataModule == nullptr)
        return;
    platform::TDataSource* const lines = dataModule->dsBody1;
    // The casts give the list one element type, without which the loop could not deduce it from
    // controls of different classes.
    for (auto* const control :
         {static_cast<platform::TDBEdit*>(edTE001), static_cast<platform::TDBEdit*>(edTE002),
          static_cast<platform::TDBEdit*>(edTE004)})
        control->SetDataSource(dataModule->dsMain);
    for (platform::TwwDBComboBox* const combo :
         {static_cast<platform::TwwDBComboBox*>(cboTE003), cboTE003G})
        combo->SetDataSource(dataModule->dsMain);
    for (platform::TwwDBComboBox* const combo :
         {cboTF003G, cboTF004G, cboTF005G, cboTF006G, cboTF010G})
        combo->SetDataSource(lines);
    for (platform::TwwDBComboDlg* const dialog :
         {cboTF007G, cboTF021G, cboTF022G, cboTF008G, cboTF009G})
        dialog->SetDataSource(lines);
}

void TfrmKovi27::FormCreate(platform::TObject* sender) {
    // The data module exists by now (it is made before the creation handlers run).
    BindToDataModule();
    // Runs after the binding, so the inherited start-up finds the controls connected. The two
    // settings below come after it and replace whatever it puts in them.
    TfrmDouble::FormCreate(sender);
    VersionText = "900102";
    NumberByTens = true;
}

void TfrmKovi27::ReadClientConfig() {
    TfrmDouble::ReadClientConfig();
    FirstAddControl = edTE001;
    FirstEditControl = edTE002;
    if (TdmKovi27* const dataModule = ReportDataModule())
        dataModule->SetBodyAutoNumber(true);
    // Each part is a dataset, a colon and its fields. Apart from the line number, the data module
    // presets these fields on a new record, so they are normally missing only when the user
    // empties them.
    SetRequiredFields("CdsMain:TE003;CdsBody1:TF002,TF003,TF004,TF005,TF006,TF010");
    BodySummaryFields.clear();
}

void TfrmKovi27::AfterStartSetup() {
    TfrmDouble::AfterStartSetup();
    // TF010 keeps no mask: its codes have up to two characters, and a one-position mask would
    // cut or refuse "11" to "99". The sum columns hold one character, so the mask refuses no
    // value they may take.
    TdmKovi27* const dataModule = ReportDataModule();
    if (dataModule == nullptr)
        return;
    // The mask lets through any digit; the key filter narrows typed keys to "+", "-" and "0".
    // TF013 to TF019 get no mask and rely on that filter alone. FindField gives null for a missing
    // field, which is then skipped.
    for (const char* name : {"TF011", "TF012"})
        if (TField* const field = dataModule->cdsBody1->FindField(name))
            field->SetEditMask(SumColumnMask);
}

void TfrmKovi27::UpdateControls() {
    TfrmDouble::UpdateControls();
    // Set after the inherited update, so this rule has the last word: copying is offered only
    // while no document is being added or edited.
    const bool browsing = Mode() == DocumentMode::Browse;
    mnuCopy->SetVisible(browsing);
    mnuCopy->SetEnabled(browsing);
}

// --- Lookups ---------------------------------------------------------------------------------

bool TfrmKovi27::IsLineControl(const TWinControl* Control) const {
    // Climbs from the control to its parents, so the grid itself, its in-place editor and the
    // combos placed on it count as line controls. A null control ends the loop at once and gives
    // false.
    for (const platform::TControl* c = Control; c != nullptr; c = c->Parent())
        if (c == gdBody1)
            return true;
    return false;
}

String TfrmKovi27::LineControlText(TWinControl* Control) const {
    // Tries the sources from the most recent to the oldest: the control that got the key, the
    // grid's active custom editor, its plain in-place editor, and last the field. Text typed but
    // not yet stored is therefore preferred to the field's old value.
    if (Control != gdBody1) {
        if (const auto* edit = dynamic_cast<const platform::TCustomEdit*>(Control))
            return edit->Text();
    }
    if (const auto* editor =
            dynamic_cast<const platform::TCustomEdit*>(gdBody1->ActiveCustomEditor()))
        return editor->Text();
    if (gdBody1->EditorMode() && gdBody1->InplaceEditor() != nullptr)
        return gdBody1->InplaceEditor()->Text();
    // With no column selected there is nothing to read, and the result is empty.
    const TField* const field = gdBody1->SelectedField();
    return field != nullptr ? field->Text() : String();
}

void TfrmKovi27::F2Action(Word& Key, TWinControl* Control) {
    TfrmDouble::F2Action(Key, Control);
    TdmKovi27* const dataModule = ReportDataModule();
    // Only a document being added or edited takes a looked-up value.
    if (Control == nullptr || dataModule == nullptr || Mode() == DocumentMode::Browse)
        return;
    // Line controls are settled before the head fields, since the grid's editors have a DataField
    // of their own and would otherwise reach the test below.
    if (IsLineControl(Control)) {
        LineLookup(Control);
        return;
    }
    // Controls without this property, such as buttons or pages, are left alone; reading a property
    // that is not there would raise an error.
    if (!platform::IsPublishedProp(Control, "DataField"))
        return;
    // Trimmed and in capitals, so that "te002 " is still recognised as TE002.
    const String fieldName =
        platform::UpperCase(platform::Trim(platform::GetStrProp(*Control, "DataField")));
    if (fieldName == "TE002" || fieldName == "TE004")
        if (TField* const field = dataModule->cdsMain->FindField(fieldName))
            PickPhrase(*field);
}

void TfrmKovi27::LineLookup(TWinControl* Control) {
    // Dereferenced without a test because F2Action, the caller, has already made sure the module
    // exists.
    platform::TDataSet& lines = *ReportDataModule()->cdsBody1;
    // The selected column decides which lookup opens, not the control that received the key.
    TField* const field = gdBody1->SelectedField();
    if (!lines.Active() || field == nullptr)
        return;
    // The text shown before the line goes into edit state, which may reload the editor.
    const String text = LineControlText(Control);
    // A line already in edit or insert state is left as it is; calling Edit is needed only for a
    // line that is merely shown.
    if (!IsEditing(lines))
        lines.Edit();
    const String fieldName = platform::UpperCase(field->FieldName());
    if (fieldName == "TF007") {
        PickAccount(*field, text);
    } else if (fieldName == "TF008" || fieldName == "TF009") {
        PickPhrase(*field);
    } else if (fieldName == "TF021" || fieldName == "TF022") {
        // Asks for exactly "Y", since the read-only state of the department controls does not stop
        // the F2 key. For other accounts no window opens, though the line is in edit state by
        // then.
        const TField* const byDepartment = lines.FindField("TF007C");
        if (byDepartment != nullptr && byDepartment->AsString() == "Y")
            OpenLookupWindow(*field, "CMSME", Variant(), "01");
    }
}

void TfrmKovi27::PickAccount(TField& Field, const String& Text) {
    const platform::OleObject picker(platform::CreateOleObject(AccountTreePickerClass));
    const TBrokers& brokers = Brokers();
    // ShowTree takes a single argument, an array of six: table, company, database, the text typed
    // so far, a nested array and the user. The places carry the meaning, so the order must not
    // change.
    const Variant chosen = picker.Call(
        "ShowTree",
        {platform::VarArrayOf({"ACTMA", brokers.CompanyID, brokers.DataBase, Text,
                               platform::VarArrayOf({"ACTMA", "39", platform::VarArrayOf({""})}),
                               brokers.UserID})});
    // The choice is put into TF007 like any other entry, so the field's validation still looks it
    // up in ACTMA and fills the name, alias and department management.
    SetFieldText(&Field, platform::VarToStr(chosen));
}

bool TfrmKovi27::ValidateRequired(platform::TDataSet* DataSet) {
    const bool valid = TfrmDouble::ValidateRequired(DataSet);
    TdmKovi27* const dataModule = ReportDataModule();
    // Goes on only for lines that passed the inherited check; heads and refused lines keep that
    // result unchanged.
    if (!valid || dataModule == nullptr || DataSet != dataModule->cdsBody1)
        return valid;
    // Catches what the validation of TF008 misses: an alias emptied after the name was entered, or
    // one of blanks only, which Trim treats as empty here. The result stays true either way.
    TField* const name = DataSet->FindField("TF008");
    TField* const alias = DataSet->FindField("TF009");
    if (name != nullptr && alias != nullptr && !platform::Trim(name->AsString()).empty() &&
        platform::Trim(alias->AsString()).empty())
        alias->SetAsString(name->AsString());
    return valid;
}

// --- Keys ------------------------------------------------------------------------------------

bool TfrmKovi27::LineColumnAccepts(const String& fieldName, char key) {
    // Let through before the column rules, otherwise a mistyped character in TF002 or a sum column
    // could not be deleted with this key.
    if (key == Backspace)
        return true;
    const String name = platform::UpperCase(fieldName);
    if (name == "TF002")
        return platform::IsAsciiDigit(key);
    // True for TF011 to TF019. TF010 has the same beginning but ends in "0", below "1", so the
    // source code column is not limited to signs.
    const bool sumColumn = name.size() == 5 && name.starts_with("TF01") && name[4] >= '1';
    if (sumColumn)
        return key == '+' || key == '-' || key == '0';
    // Capital "R" only; a small "r" is refused.
    if (name == "TF020")
        return key == '%' || key == '+' || key == '-' || key == '0' || key == 'R';
    return true;
}

void TfrmKovi27::gdBody1KeyPress(platform::TObject*, char& Key) {
    const TField* const field = gdBody1->SelectedField();
    // Setting the key to 0 swallows it, so the refused character never reaches the editor. With no
    // column selected the key passes.
    if (field != nullptr && !LineColumnAccepts(field->FieldName(), Key))
        Key = 0;
}

} // namespace kovi
