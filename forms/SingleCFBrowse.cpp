// The browse grid of the single-table form: title colours and sorting, link and colour-rule
// colours of the cells, record selection, drill-down links into other programs, the colour
// conditions and filter, and the saved query schemes of the query button.
#include "controls/FDBGrid.h"
#include "controls/SortPictures.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/HostArrays.h"
#include "datalayer/SingleCD.h"
#include "forms/SingleCF.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlText.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"

#include <algorithm>

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TField;
using platform::TObject;
using platform::TShiftState;
using platform::Variant;
using platform::Word;

namespace {

// The title colour of a head key field.
constexpr platform::TColor KeyTitleColor = platform::RGB(0, 200, 200);
// How many characters of a source value a link compares with two joined target fields.
constexpr std::size_t JoinedTargetLength = 15;

// The rows of a "SimpleSql" query through the brokers; none when the service is missing.
Variant SimpleSql(TBrokers& brokers, const String& sql, const String& fields) {
    Variant rows;
    brokers.CallCounter("SimpleSql", platform::VarArrayOf({sql, fields, brokers.DataBase, "N"}),
                        rows);
    return rows;
}

// The row of a query result at Index.
Variant RowAt(const Variant& rows, int index) {
    // Index counts from 0 and is added to the array's own low bound, so callers needn't know where
    // the array starts. It isn't checked here: callers compare with ItemCount first.
    return rows[platform::VarArrayLowBound(rows, 1) + index];
}

// The first Count characters of Text; the whole text when it is shorter.
String FirstCharacters(const String& text, std::size_t count) {
    // Steps over UTF-8 characters, not bytes: after each lead byte the inner loop also takes the
    // continuation bytes (10xxxxxx). For "é1", three bytes long, a count of 1 returns the two
    // bytes of "é", so a character is never cut in half.
    std::size_t at = 0;
    for (std::size_t taken = 0; at < text.size() && taken < count; ++taken) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

// Counts the bytes that aren't UTF-8 continuation bytes: "é1" has three bytes but gives 2.
// LinkCondition needs characters because the lengths it writes into SUBSTRING are counted that
// way.
std::size_t CharacterCount(const String& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A target field of a link: a plain name, or a table and a name.
bool IsFieldName(const String& name) {
    // Only the first dot splits the name: for "a.b.c" the parts tested are "a" and "b.c". Both
    // parts must pass, so a leading or trailing dot leaves an empty part to be tested.
    const std::size_t dot = name.find('.');
    if (dot == String::npos)
        return platform::IsIdentifier(name);
    return platform::IsIdentifier(std::string_view(name).substr(0, dot)) &&
           platform::IsIdentifier(std::string_view(name).substr(dot + 1));
}

// The value of Key in a colour row ("key=value;..."); "'" stands for an empty value.
String ColorValue(const String& row, const String& key) {
    const std::size_t at = row.find(key + "=");
    if (at == String::npos)
        return {};
    // For the row "msg=Late;x=1" and the key "msg", the value starts at 4 and ends before the ";"
    // at 8, giving "Late". The last entry may do without its ";": the value then runs to the end
    // of the row.
    const std::size_t start = at + key.size() + 1;
    const std::size_t end = row.find(';', start);
    const String value = row.substr(start, end == String::npos ? String::npos : end - start);
    return value == "'" ? String() : value;
}

} // namespace

// --- Title and cell colours, sorting and selection -------------------------------------------

bool TfrmSingle::IsSelectionColumn(const TField* Field) const {
    // Compares field objects, not names. The null check on Field matters: without it a missing
    // field would equal a MultiSelectedField that isn't set.
    const TdmSingle* const dataModule = SingleDataModule();
    return Field != nullptr && dataModule != nullptr && Field == dataModule->MultiSelectedField;
}

void TfrmSingle::gdHeadCalcTitleAttributes(TObject*, const String& FieldName, platform::TFont*,
                                           platform::TBrush* ABrush, platform::TAlignment&) {
    if (ABrush != nullptr && IsHeadKeyField(FieldName))
        ABrush->SetColor(KeyTitleColor);
}

void TfrmSingle::gdHeadCalcCellColors(TObject*, TField* Field, platform::TGridDrawState,
                                      bool /*Highlight*/, platform::TFont* AFont,
                                      platform::TBrush* ABrush) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr || AFont == nullptr)
        return;
    // Each cell starts from plain black text, so the look of a link can't carry over from a cell
    // drawn earlier with the same font.
    AFont->SetColor(platform::clBlack);
    AFont->SetStyle({});
    if (Field != nullptr && Mode() == DocumentMode::Browse && IsLinkField(Field->FieldName())) {
        AFont->SetColor(platform::clBlue);
        AFont->SetStyle({platform::fsUnderline});
    }
    // The rules run after the link look is set, so they get the font last and may override the
    // blue and the underline.
    if (ColorManagementOn() && colorRules_ != nullptr && dataModule->cdsMainColor->Active() &&
        ABrush != nullptr)
        colorRules_->ApplyCellColors(*gdHead, Field, ABrush, AFont, *dataModule->cdsMainColor,
                                     KeyValueArray(), dataModule->KeyFields);
}

void TfrmSingle::gdHeadCalcTitleImage(TObject*, TField* Field,
                                      platform::TTitleImageAttributes& Attributes) {
    TdmSingle* const dataModule = SingleDataModule();
    // Only the column the head is sorted by gets an arrow; for the others Attributes stays as the
    // grid passed it.
    if (dataModule == nullptr || Field == nullptr || Field != dataModule->HeadSortField)
        return;
    Attributes.ImageIndex =
        TdmSingle::IsAscendingOrder(dataModule->cdsMain) ? AscendingSortImage : DescendingSortImage;
}

void TfrmSingle::gdHeadTitleButtonClick(TObject*, const String& AFieldName) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return;
    // The selection column holds marks, not data to sort by. A name with no field in cdsMain isn't
    // taken for it and goes on to SortByColumn.
    if (IsSelectionColumn(dataModule->cdsMain->FindField(AFieldName)))
        return;
    dataModule->SortByColumn(AFieldName);
}

void TfrmSingle::gdHeadDblClick(TObject*) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    // Outside the selection column a double click leaves the grid for the first page; inside it,
    // it toggles the record's mark.
    if (!IsSelectionColumn(gdHead->SelectedField())) {
        pgHead->SetActivePageIndex(0);
        return;
    }
    // The press before the double click made the record under the mouse the current one.
    const platform::TGridCoord cell = gdHead->MouseCoord(lastMouse_.X, lastMouse_.Y);
    // The event brings no coordinates, so the cell comes from lastMouse_, which the move and press
    // handlers keep up to date. Rows above TitleOffset are titles and rows from RowCount on hold
    // no record; without this test a double click there would toggle the current record.
    if (cell.Y < gdHead->TitleOffset() || cell.Y >= gdHead->RowCount() ||
        !dataModule->cdsMain->Active() || dataModule->cdsMain->IsEmpty())
        return;
    if (gdHead->IsSelectedRecord())
        gdHead->UnselectRecord();
    else
        gdHead->SelectRecord();
}

void TfrmSingle::gdHeadKeyDown(TObject*, Word& Key, TShiftState Shift) {
    TdmSingle* const dataModule = SingleDataModule();
    // Space toggles the mark only without Shift, Ctrl or Alt and only in the selection column;
    // elsewhere the key goes on to the grid untouched.
    if (Key != platform::VK_SPACE || !Shift.Empty() || dataModule == nullptr ||
        !IsSelectionColumn(gdHead->SelectedField()) || !dataModule->cdsMain->Active() ||
        dataModule->cdsMain->IsEmpty())
        return;
    // Key is passed by reference: zero marks it as handled, so the grid doesn't act on the space
    // as well.
    Key = 0;
    if (gdHead->IsSelectedRecord())
        gdHead->UnselectRecord();
    else
        gdHead->SelectRecord();
    UpdateControls();
}

// --- Links -----------------------------------------------------------------------------------

void TfrmSingle::ReadLinkFields() {
    // Emptied first, so a second read doesn't keep old links; when the query returns no rows, no
    // cell is shown as a link.
    linkFields_.clear();
    const Variant rows = SimpleSql(Brokers(),
                                   "SELECT MR004, MR005 FROM ADMMR WHERE MR001 = " +
                                       platform::QuotedStr(GetProgramID()),
                                   "MR004,MR005");
    for (int i = 0; i < ItemCount(rows); ++i) {
        const Variant row = RowAt(rows, i);
        for (int column = 0; column < 2; ++column) {
            const String name = platform::Trim(ItemText(row, column));
            // Both source columns count, since FollowLink accepts a click on either. IsLinkField
            // searches the list built so far, so a field used by several links, even in another
            // letter case, is stored once.
            if (!name.empty() && !IsLinkField(name))
                linkFields_.push_back(name);
        }
    }
}

bool TfrmSingle::IsLinkField(const String& FieldName) const {
    return std::any_of(linkFields_.begin(), linkFields_.end(),
                       [&](const String& link) { return platform::SameText(link, FieldName); });
}

// Hint means the mouse is over a link, Armed that Ctrl is held too. linkArmed_ is the state the
// next mouse press acts on, and the hand cursor shows it. Away from a link the hint carries the
// message of the record's colour row, or is switched off when there is none.
void TfrmSingle::SetLinkLook(bool Hint, bool Armed) {
    linkArmed_ = Hint && Armed;
    gdHead->SetCursor(linkArmed_ ? platform::crHandPoint : platform::crDefault);
    if (Hint) {
        gdHead->SetHint(platform::VarToStr(ConvertUIText(
            Variant(GetLangText("TfrmSingle", "sGridHint", "按住CTRL并单击鼠标以跟踪链接")))));
        gdHead->SetShowHint(true);
        return;
    }
    const String message = ColorManagementOn() ? ColorRowMessage() : String();
    gdHead->SetHint(message);
    gdHead->SetShowHint(!message.empty());
}

String TfrmSingle::ColorRowMessage() const {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr || !dataModule->cdsMainColor->Active())
        return {};
    // The colour data set has a column named after the grid; its text is the "key=value;..." row
    // that ColorValue reads.
    TField* const rowField = dataModule->cdsMainColor->FindField(gdHead->Name());
    if (rowField == nullptr)
        return {};
    try {
        // KeyFields is separated by commas while Locate expects semicolons: "A,B" becomes "A;B".
        // The values of KeyValueArray must come in the same order as these names.
        if (!dataModule->cdsMainColor->Locate(
                ReplaceAllText(dataModule->KeyFields, ",", ";", false), KeyValueArray()))
            return {};
    } catch (const std::exception&) {
        // This runs as the mouse moves, so a failed lookup just means no hint instead of an error
        // each time.
        return {};
    }
    return ColorValue(rowField->AsString(), "msg");
}

void TfrmSingle::gdHeadMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    lastMouse_ = {X, Y};
    TField* field = nullptr;
    String text;
    // The order of the tests matters: DataCellAt fills field and text, and only when it succeeds
    // may field be read. A blank cell isn't offered as a link, because FollowLink refuses an empty
    // source value.
    const bool onLink = SingleDataModule() != nullptr && Mode() == DocumentMode::Browse &&
                        gdHead->DataCellAt(X, Y, field, text) && IsLinkField(field->FieldName()) &&
                        !platform::Trim(text).empty();
    SetLinkLook(onLink, onLink && Shift.Contains(platform::ssCtrl));
}

void TfrmSingle::gdHeadMouseDown(TObject*, platform::TMouseButton Button, TShiftState, int X,
                                 int Y) {
    lastMouse_ = {X, Y};
    TdmSingle* const dataModule = SingleDataModule();
    if (Button != platform::mbLeft || !linkArmed_ || dataModule == nullptr)
        return;
    // Disarmed before the link is followed, so one arming follows one link. The next mouse move
    // arms it again if Ctrl is still held over a link.
    linkArmed_ = false;
    gdHead->SetCursor(platform::crDefault);
    FollowLink(gdHead, dataModule->cdsMain);
}

void TfrmSingle::gdHeadKeyUp(TObject*, Word&, TShiftState) {
    // The release of any key disarms, not just that of Ctrl; the next mouse move works the state
    // out anew.
    linkArmed_ = false;
    gdHead->SetCursor(platform::crDefault);
}

// Follows the link of the grid's selected field with the values of DataSet's current record; the
// mouse position plays no part. Returns true only after RunProgram was called; a field without a
// value, a link that doesn't fit and an unusable condition all give false without a message.
bool TfrmSingle::FollowLink(platform::TwwDBGrid* Grid, TDataSet* DataSet) {
    if (Grid == nullptr || DataSet == nullptr || !DataSet->Active())
        return false;
    const THourglass hourglass;
    const TField* const selected = Grid->SelectedField();
    if (selected == nullptr)
        return false;
    const String name = selected->FieldName();
    const TField* const source = DataSet->FindField(name);
    if (source == nullptr || platform::Trim(source->AsString()).empty())
        return false;
    // The order of this column list is a contract: ItemText below and in LinkCondition reads by
    // position, from 0 for MR002 to 9 for MR011. A column added in the middle would shift them
    // all.
    const Variant rows = SimpleSql(
        Brokers(),
        "SELECT MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR009, MR010, MR011 "
        "FROM ADMMR WHERE MR001 = " +
            platform::QuotedStr(GetProgramID()) + " AND (MR004 = " + platform::QuotedStr(name) +
            " OR MR005 = " + platform::QuotedStr(name) + ") ORDER BY MR011",
        "MR002,MR003,MR004,MR005,MR006,MR007,MR008,MR009,MR010,MR011");
    const int count = ItemCount(rows);
    if (count == 0)
        return false;
    // The lowest MR011 comes first, so this row is the choice when its MR003 names no field of the
    // data set.
    Variant link = RowAt(rows, 0);
    // A selector field picks the link whose MR010 holds the record's value of it.
    if (const TField* const selector = DataSet->FindField(platform::Trim(ItemText(link, 1)))) {
        const String value = platform::Trim(selector->AsString());
        bool found = false;
        // With a selector value of "2" and rows whose MR010 is "1", "2" and "2", the second row
        // wins: the search stops at the first match in MR011 order. Rows with an empty MR010 are
        // passed over, so an empty selector value matches nothing.
        for (int i = 0; i < count && !found; ++i) {
            const String choice = platform::Trim(ItemText(RowAt(rows, i), 8));
            if (!choice.empty() && choice == value) {
                link = RowAt(rows, i);
                found = true;
            }
        }
        // Once a selector field exists, the first row is no fallback: a value no link is meant for
        // opens no program.
        if (!found)
            return false;
    }
    const String program = platform::Trim(ItemText(link, 4));
    const String condition = LinkCondition(link, *DataSet);
    // An empty condition is LinkCondition's way of refusing, so the program isn't started without
    // a restriction.
    if (program.empty() || condition.empty())
        return false;
    RunProgram(program, condition);
    return true;
}

// Builds the condition for the target program from the link's one or two source fields and one or
// two target fields. Which names are equal decides the form: one to one, pair to pair, two sources
// joined into one target, or one source matched against two joined targets. An empty result means
// there is nothing usable to look for.
String TfrmSingle::LinkCondition(const Variant& Link, TDataSet& DataSet) const {
    // A source field the data set lacks reads as an empty value, the same as a blank one.
    const auto valueOf = [&DataSet](const String& field) {
        const TField* const found = DataSet.FindField(field);
        return found != nullptr ? platform::Trim(found->AsString()) : String();
    };
    // The positions are those of FollowLink's column list: 2 and 3 are the sources, 5 and 6 the
    // targets, 7 the separator. The separator is trimmed, so one made of blanks counts as none.
    const String source1 = platform::Trim(ItemText(Link, 2));
    const String source2 = platform::Trim(ItemText(Link, 3));
    const String target1 = platform::Trim(ItemText(Link, 5));
    const String target2 = platform::Trim(ItemText(Link, 6));
    const String separator = platform::Trim(ItemText(Link, 7));
    const String value1 = valueOf(source1);
    const String value2 = valueOf(source2);
    // The names come from the link table and go into a condition: only plain names do.
    if (!IsFieldName(target1) || (!target2.empty() && !IsFieldName(target2)))
        return {};
    const bool sameSources = platform::SameText(source1, source2);
    const bool sameTargets = platform::SameText(target1, target2);
    using platform::QuotedStr;
    // One source to one target: value "A1" and target T give T = 'A1'.
    if (sameSources && sameTargets)
        return value1.empty() ? String() : target1 + " = " + QuotedStr(value1);
    // Two sources to two targets are compared pair by pair. One value may be empty and is then
    // compared with ''; only when both are empty is there no condition.
    if (!sameSources && !sameTargets) {
        if (value1.empty() && value2.empty())
            return {};
        return target1 + " = " + QuotedStr(value1) + " and " + target2 + " = " + QuotedStr(value2);
    }
    // Two sources feed one target: values "A" and "001" with the separator "-" give T = 'A-001'.
    if (!sameSources)
        return value1.empty() && value2.empty()
                   ? String()
                   : target1 + " = " + QuotedStr(value1 + separator + value2);
    // Dialect 0 joins strings with "+", the others with "||".
    const String join = SQLDialect == 0 ? " + " : " || ";
    // Without a separator there's no telling where the value divides, so the targets are joined
    // instead and compared with the start of the value, at most JoinedTargetLength characters of
    // it.
    if (separator.empty()) {
        if (value1.empty())
            return {};
        return target1 + join + target2 + " = " +
               QuotedStr(FirstCharacters(value1, JoinedTargetLength));
    }
    // Only the first separator divides: "A-001-2" gives "A" and "001-2". When it isn't found, at
    // is npos, so part1 is the whole value and part2 is empty.
    const std::size_t at = value1.find(separator);
    const String part1 = value1.substr(0, at);
    const String part2 = at == String::npos ? String() : value1.substr(at + separator.size());
    if (part1.empty() && part2.empty())
        return {};
    String joined;
    // In dialect 0 each target is cut to the length of its part: "A-001" gives SUBSTRING(T1, 1, 1)
    // + '-' + SUBSTRING(T2, 1, 3) = 'A-001'. Padding behind a target's value therefore doesn't
    // spoil the comparison. The other dialects compare the targets at full length.
    if (SQLDialect == 0)
        joined = "SUBSTRING(" + target1 + ", 1, " + std::to_string(CharacterCount(part1)) + ")" +
                 join + QuotedStr(separator) + join + "SUBSTRING(" + target2 + ", 1, " +
                 std::to_string(CharacterCount(part2)) + ")";
    else
        joined = target1 + join + QuotedStr(separator) + join + target2;
    return joined + " = " + QuotedStr(part1 + separator + part2);
}

// --- Colour rules and the colour filter ------------------------------------------------------

String TfrmSingle::ReadColorRules() {
    // The program ID is looked up in upper case here, unlike in the link queries. Only the first
    // row's text is used, and no row gives an empty string.
    const Variant rows = SimpleSql(Brokers(),
                                   "SELECT NH003 FROM ADMNH WHERE NH001 = " +
                                       platform::QuotedStr(platform::UpperCase(GetProgramID())),
                                   "NH003");
    return ItemCount(rows) > 0 ? ItemText(RowAt(rows, 0), 0) : String();
}

void TfrmSingle::CreateColorRules(const String& /*Text*/) {
    // The head's colour rules are not part of this form yet: without them it colours nothing.
    colorRules_.reset();
}

void TfrmSingle::BuildColorMenu() {
    // Cleared before the check, so the menu is empty when there are no rules.
    pmColorCondition->Items()->Clear();
    if (colorRules_ == nullptr)
        return;
    // Item i stands for condition i. The draw and click handlers find their condition through
    // MenuIndex, so no other item may be put in between.
    for (int i = 0; i < colorRules_->GridConditionCount(); ++i) {
        auto* const item = platform::NewComponent<platform::TMenuItem>(this);
        item->SetName("mnuColor" + std::to_string(i));
        item->SetCaption(
            platform::VarToStr(ConvertUIText(Variant(colorRules_->GridCondition(i).Message))));
        item->OnClick = platform::TNotifyEvent(this, &TfrmSingle::pmColorConditionItemClick);
        item->OnDrawItem =
            platform::TMenuDrawItemEvent(this, &TfrmSingle::pmColorConditionDrawItem);
        pmColorCondition->Items()->Add(item);
    }
}

void TfrmSingle::pmColorConditionDrawItem(TObject* Sender, platform::TCanvas* ACanvas,
                                          platform::TRect ARect, bool Selected) {
    const auto* const item = dynamic_cast<const platform::TMenuItem*>(Sender);
    if (item == nullptr || ACanvas == nullptr || colorRules_ == nullptr)
        return;
    const int index = item->MenuIndex();
    // The menu and the rules are separate objects, so an item without a matching condition is left
    // undrawn.
    if (index < 0 || index >= colorRules_->GridConditionCount())
        return;
    const TGridColorCondition condition = colorRules_->GridCondition(index);
    // The colours are stored as text. A font colour that isn't a number becomes 0, which is black;
    // a back colour that isn't one leaves the normal menu background.
    int fontColor = 0;
    if (!platform::TryStrToInt(condition.FontColor, fontColor))
        fontColor = 0;
    int backColor = 0;
    const bool hasBack = platform::TryStrToInt(condition.BackColor, backColor);
    ACanvas->Font().SetColor(platform::TColor(fontColor));
    // The highlight of the selected item wins over the condition's back colour, while its font
    // colour stays.
    ACanvas->Brush().SetColor(Selected  ? platform::clHighlight
                              : hasBack ? platform::TColor(backColor)
                                        : platform::clMenu);
    ACanvas->FillRect(ARect);
    platform::TRect text = ARect;
    ACanvas->DrawText(item->Caption(), text,
                      platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

void TfrmSingle::pmColorConditionItemClick(TObject* Sender) {
    ColorConditionClick(dynamic_cast<platform::TMenuItem*>(Sender));
}

void TfrmSingle::ColorConditionClick(platform::TMenuItem* Item) {
    if (Item == nullptr || colorRules_ == nullptr)
        return;
    const int chosen = Item->MenuIndex();
    // Works like a radio group: the chosen condition is switched on and the others off, then the
    // grid is queried again.
    for (int i = 0; i < colorRules_->GridConditionCount(); ++i)
        colorRules_->SelectGridCondition(i, i == chosen);
    ApplyColorFilter();
}

// Joins the selected conditions with "or" and narrows the user's last query by them; it only
// builds the text, and LastWhere stays as it is.
String TfrmSingle::ColorFilterWhere() const {
    String joined;
    if (colorRules_ != nullptr) {
        for (int i = 0; i < colorRules_->GridConditionCount(); ++i) {
            const TGridColorCondition condition = colorRules_->GridCondition(i);
            if (condition.Selected)
                joined += " ( " + condition.Condition + " ) or ";
        }
    }
    const String separator = " or ";
    // Every condition adds a trailing " or ", and the last one is cut off here: " ( a = 1 ) or "
    // becomes " ( a = 1 )". The size test keeps the unsigned subtraction from wrapping when
    // nothing was selected.
    if (joined.size() >= separator.size())
        joined.resize(joined.size() - separator.size());
    if (joined.empty())
        return LastWhere;
    // Tables of the rules' conditions are named "$$TABLE"; they live in the company database.
    // The user's own query is taken as it stands.
    joined = ReplaceAllText(joined, "$$", DataBase() + "..", false);
    // Both sides are put in brackets because either may contain "or", which binds weaker than
    // "and". If LastWhere already contains the colour condition, it isn't added again and the
    // condition is returned alone.
    if (!platform::Trim(LastWhere).empty() && LastWhere.find(joined) == String::npos)
        return "(" + LastWhere + ") and (" + joined + ")";
    return joined;
}

void TfrmSingle::ApplyColorFilter() {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    // Kept before the query runs, since both the success and the failure path put it back. If the
    // filtered condition stayed in LastWhere, the next colour would narrow this one's result
    // instead of the user's query.
    const String lastWhere = LastWhere;
    const String where = ColorFilterWhere();
    try {
        const THourglass hourglass;
        // The row limit has to reach the server before OpenMain, as it applies to the query opened
        // there.
        if (queryDialog_ != nullptr)
            SetServerTopRow(queryDialog_->GetTopRows());
        String failure;
        const bool opened = OpenMain(dataModule->cdsMain, where, LastOrderBy, &failure);
        // The user's query stays the last one: a later filter narrows it again.
        LastWhere = lastWhere;
        // After the message the user's own query is opened again, so the grid returns to the
        // unfiltered records.
        if (!opened) {
            Brokers().ShowMsg("E", "000032", {ConvertUIText(Variant(String("颜色筛选出错！！")))});
            OpenMain(dataModule->cdsMain, lastWhere, LastOrderBy);
        }
        SetMode(DocumentMode::Browse);
    } catch (const platform::EAbort&) {
        // An abort is passed on and not reported as a query failure, so this handler must stay
        // ahead of the general one.
        throw;
    } catch (const std::exception& error) {
        LastWhere = lastWhere;
        ShowQueryFailure(error);
    }
    ShowBrowsePage();
}

void TfrmSingle::btnColorQueryClick(TObject*) {
    if (colorRules_ == nullptr)
        return;
    // The current setting goes in as a local copy; IsColorManage itself changes only below, once
    // RunColorFilter has returned true.
    bool colorManagement = IsColorManage;
    if (!colorRules_->RunColorFilter(colorManagement))
        return;
    // When colour management is switched off, the controls get their own colours back and the
    // button disappears. The toolbar is arranged after that, so it closes the gap.
    if (!colorManagement) {
        try {
            colorRules_->RestoreControlColors();
        } catch (const std::exception&) {
            // The colours stay as they are; the filter runs all the same.
        }
        if (btnColorQuery != nullptr)
            btnColorQuery->SetVisible(false);
        IsColorManage = false;
        ToolBar1->ArrangeButtons();
    }
    ApplyColorFilter();
}

// --- Saved query schemes ---------------------------------------------------------------------

void TfrmSingle::BuildConditionMenu() {
    TdmSingle* const dataModule = SingleDataModule();
    // Emptied before the early returns, so schemes from an earlier call don't linger when the
    // server can't be asked.
    mnCondition->Items()->Clear();
    const auto plainButton = [this] {
        btnQuery->SetStyle(platform::tbsButton);
    };
    if (dataModule == nullptr || !platform::IsOleObject(dataModule->AppServer)) {
        plainButton();
        return;
    }
    platform::TClientDataSet* const schemes = dataModule->cdsSaveCondition;
    try {
        // The server is told first which user's and program's schemes to load; closing and opening
        // the data set then fetches that result instead of keeping old rows.
        platform::OleObject(dataModule->AppServer)
            .Call("LoadTable", {platform::VarArrayOf({Brokers().UserID, GetProgramID()})});
        schemes->Close();
        schemes->Open();
    } catch (const platform::Exception&) {
        // Without the schemes the button simply queries.
        plainButton();
        return;
    }
    if (schemes->IsEmpty()) {
        plainButton();
        return;
    }
    // Only with at least one scheme does the button get its arrow and menu; the other paths leave
    // it a plain button.
    btnQuery->SetStyle(platform::tbsDropDown);
    btnQuery->SetDropdownMenu(mnCondition);
    int index = 0;
    for (schemes->First(); !schemes->Eof(); schemes->Next()) {
        auto* const item = platform::NewComponent<platform::TMenuItem>(this);
        // The running number gives each item its own component name, mnu0, mnu1 and so on; scheme
        // names are free text and wouldn't do as one.
        item->SetName("mnu" + std::to_string(index++));
        item->SetCaption(platform::VarToStr(
            ConvertUIText(Variant(schemes->FieldByName("NCONDITION")->AsString()))));
        item->OnClick = platform::TNotifyEvent(this, &TfrmSingle::mnConditionItemClick);
        mnCondition->Items()->Add(item);
    }
}

void TfrmSingle::mnConditionItemClick(TObject* Sender) {
    RunSavedCondition(dynamic_cast<platform::TMenuItem*>(Sender));
}

void TfrmSingle::RunSavedCondition(platform::TMenuItem* Item) {
    TdmSingle* const dataModule = SingleDataModule();
    if (Item == nullptr || dataModule == nullptr || queryDialog_ == nullptr ||
        !dataModule->cdsSaveCondition->Active())
        return;
    platform::TClientDataSet* const schemes = dataModule->cdsSaveCondition;
    // The caption is the only link from the item back to its scheme, so the conversion made in
    // BuildConditionMenu is undone before the search. A caption changed in any other way would no
    // longer be found.
    const String name = platform::VarToStr(UnconvertUIText(Variant(Item->Caption())));
    // The name alone doesn't identify a scheme: the user and the program belong to the key. If the
    // row is gone, the click does nothing.
    if (!schemes->Locate("NCONDITION;CREATOR;PROGRAMME",
                         platform::VarArrayOf({name, Brokers().UserID, GetProgramID()})))
        return;
    // The scheme is loaded into the query dialog first, and ComputeQuery then derives the
    // condition and order from the dialog. A saved scheme thus takes the same path as input made
    // there, and the two steps can't be swapped.
    queryDialog_->ApplyScheme(schemes->FieldByName("ActivePage")->AsInteger(),
                              schemes->FieldByName("VCONDITION")->AsString());
    String where, orderBy;
    queryDialog_->ComputeQuery(where, orderBy);
    RunHeadQuery(where, orderBy);
}

} // namespace kovi
