/*
 * Converts interface text, fonts and data values between Traditional and Simplified Chinese, as
 * the client's or server's configuration directs. Loading it sets one mode for the interface and
 * one for the database, and makes or drops the translator both share; without a translator, text
 * passes through unchanged. Texts of values and properties end up in ConvertText, which picks the
 * direction from the mode it is handed. A form is converted by walking its components: property
 * converters look properties up by name at run time, then ConvertByKind handles what belongs to
 * certain classes. Exclusions have to be collected before that walk.
 */
#include "foundation/CodeConverter.h"

#include "foundation/LibRTTI.h"
#include "foundation/LibStrs.h"
#include "foundation/PublishedLists.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/text/ScriptConversion.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

#include <array>

namespace kovi {

using namespace platform;

namespace {

// Splits an exclusion entry into a component name and the properties it keeps: "lblName", the
// separator, "Caption", the separator, "Hint". An entry without a separator is a name alone and
// keeps the whole component.
constexpr char ExclusionSeparator = '\x03';

// The properties an exclusion entry can keep, in the order they are converted.
constexpr std::array<const char*, 9> ConvertibleProperties = {
    "Caption", "Hint", "Font", "TitleFont", "Items", "Lines", "Text", "Style", "Panels"};

// Both sides are upper-cased, so the search ignores case. It finds parts of words too, which
// ConvertExcluded relies on.
bool ContainsText(std::string_view text, std::string_view part) {
    return UpperCase(text).find(UpperCase(part)) != String::npos;
}

// Only long-string properties pass, so ConvertStrProp leaves a property of the same name but
// another kind alone.
bool HasTextProp(const TObject& object, std::string_view name) {
    return GetPropKind(&object, name) == tkLString;
}

// Null when the property is not a TFont. SetChineseFont accepts that, so ConvertFont and
// ConvertTitleFont need no check of their own.
TFont* FontProp(const TObject& object, std::string_view name) {
    if (!PropIsOfType(&object, name, "TFont"))
        return nullptr;
    return dynamic_cast<TFont*>(GetObjectPropByName(&object, name));
}

// The declared type is checked because "Items" is not a string list everywhere: list and tree
// views reach theirs through IndexedItemsProp and ConvertItemTexts.
TStrings* TypedStringsProp(const TObject& object, std::string_view name) {
    return PropIsOfType(&object, name, "TStrings") ? StringsProp(object, name) : nullptr;
}

// Two class families count as combo boxes, recognised by class names in the ancestry.
bool IsComboBox(const TObject& object) {
    return ClassChainHas(object, "TCustomComboBox") || ClassChainHas(object, "TwwDBCustomComboBox");
}

// Runs Change and puts a combo box's selected item back when the change cleared it.
template <class Change> void KeepingItemIndex(TComponent& component, Change change) {
    // The index is read before the change, and only for a combo box; for other components the
    // change simply runs.
    int itemIndex = -1;
    const bool keep = IsComboBox(component) && TryGetIntProp(component, "ItemIndex", itemIndex);
    change();
    int after = -1;
    // Writes only on a difference: index 2 that became -1 when the items were replaced is set to 2
    // again, while an index that survived is not touched.
    if (keep && TryGetIntProp(component, "ItemIndex", after) && after != itemIndex)
        TrySetIntProp(component, "ItemIndex", itemIndex);
}

// The callers here ignore the result, so a control that refuses a style does not stop the
// conversion of the rest of the form.
bool TrySetEnum(TObject& object, std::string_view name, std::string_view member) {
    try {
        SetEnumProp(object, name, member);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// An exclusion entry's text: an array's elements (nested ones the same way) joined with the
// separator.
String JoinExclusion(const Variant& value) {
    // A plain value is its own text and ends the recursion.
    if (!value.IsArray())
        return VarToStr(value);
    String entry;
    const VarArrayBound bound = value.Bound(1);
    for (int i = bound.LowBound; i <= bound.HighBound; ++i) {
        if (i > bound.LowBound)
            entry += ExclusionSeparator;
        // Nesting is flattened: {"lblName", {"Caption", "Hint"}} gives the same entry as
        // {"lblName", "Caption", "Hint"}. The first element therefore has to be the component's
        // name.
        entry += JoinExclusion(value.Element({i}));
    }
    return entry;
}

} // namespace

// ---- TTranslator -----------------------------------------------------------------------------

String TTranslator::BIG5toGB(const String& text) const {
    // The change is one of script, from Traditional to Simplified characters; no code page is
    // passed along.
    return TraditionalToSimplified(text);
}

String TTranslator::GBtoBIG5(const String& text) const {
    return SimplifiedToTraditional(text);
}

// ---- Configuration ---------------------------------------------------------------------------

TCodeConverter::TCodeConverter(TComponent* owner) : TComponent(owner) {
    // Reads the configuration at once, so the modes and the translator are in place before the
    // first conversion.
    LoadCodePages();
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::SetDesignType(TDesignType designType) {
    // An equal value does not read the configuration again, so modes loaded from another
    // configuration object stay in force.
    if (designType == designType_)
        return;
    // Has to be stored before LoadCodePages, which chooses the configuration by it.
    designType_ = designType;
    LoadCodePages();
}

void TCodeConverter::LoadCodePages() {
    if (designType_ == dtServer)
        LoadCodePages(TTarvixIniS());
    else
        LoadCodePages(TTarvixIniC());
}

void TCodeConverter::LoadCodePages(const TTarvixIniBase& configuration) {
    systemCodePage_ = configuration.SystemCodePage;
    uiCodePage_ = configuration.UICodePage;
    dbCodePage_ = configuration.DBCodePage;
    uiConvertMode_ = configuration.UIConvertMode;
    dbConvertMode_ = configuration.DBConvertMode;
    // Comes last because the need for a translator is worked out from the two modes just stored.
    UpdateTranslator();
}

// A missing translator is the off switch that ConvertText, ConvertValue and ConvertForm test. An
// existing one is kept when the modes change, since the direction is chosen at each call and not
// stored in it.
void TCodeConverter::UpdateTranslator() {
    // Database values need the translator as much as the interface does: a GB interface on a
    // BIG5 database converts data although the interface itself needs nothing.
    if (uiConvertMode_ == cvmNone && dbConvertMode_ == cvmNone)
        translator_.reset();
    else if (!translator_)
        translator_ = MakeObject<TTranslator>();
}

// ---- Values ----------------------------------------------------------------------------------

String TCodeConverter::ConvertText(TConvertMode mode, const String& text) const {
    // Text also comes back unchanged for a mode that names neither direction, so callers can
    // compare the result with the input to see whether there is anything to write.
    if (!translator_ || text.empty())
        return text;
    if (mode == cvmBig5ToGb)
        return translator_->BIG5toGB(text);
    if (mode == cvmGbToBig5)
        return translator_->GBtoBIG5(text);
    return text;
}

// Empty and null values keep their state instead of turning into empty text. With a converting
// mode, any other single value comes back as a string variant, whatever type went in.
Variant TCodeConverter::ConvertValue(TConvertMode mode, const Variant& value) const {
    if (mode == cvmNone || !translator_ || value.IsEmpty() || value.IsNull())
        return value;
    // Arrays branch off before the mode is checked for a direction; the check is then made for the
    // elements.
    if (value.IsArray())
        return ConvertArray(mode, value);
    if (mode != cvmBig5ToGb && mode != cvmGbToBig5)
        return value;
    String converted = ConvertText(mode, value.AsString());
    // An OLE string stays one, so the caller gets back the string type it passed in.
    if (value.Type() == varOleStr)
        return Variant::FromOleStr(std::move(converted));
    return Variant(std::move(converted));
}

Variant TCodeConverter::ConvertArray(TConvertMode mode, const Variant& value) const {
    // A byte array is binary data, never text.
    if (value.IsByteArray())
        return value;
    // Arrays of one and two dimensions are rebuilt with their original bounds and variant
    // elements; the array passed in is not changed.
    const int dimensions = value.DimCount();
    if (dimensions == 1) {
        const VarArrayBound bound = value.Bound(1);
        Variant result = VarArrayCreate({bound.LowBound, bound.HighBound}, varVariant);
        for (int i = bound.LowBound; i <= bound.HighBound; ++i) {
            const Variant element = value.Element({i});
            // Nested arrays go back through ConvertValue, so a list of rows is converted to its
            // full depth. Null is copied as it is, because VarToStr would turn it into text; the
            // remaining elements become strings.
            if (element.IsArray())
                result.SetElement({i}, ConvertValue(mode, element));
            else if (element.IsNull())
                result.SetElement({i}, element);
            else
                result.SetElement({i}, Variant(ConvertText(mode, VarToStr(element))));
        }
        return result;
    }
    if (dimensions == 2) {
        const VarArrayBound rows = value.Bound(1);
        const VarArrayBound columns = value.Bound(2);
        Variant result = VarArrayCreate(
            {rows.LowBound, rows.HighBound, columns.LowBound, columns.HighBound}, varVariant);
        // Each cell goes through ConvertValue, which keeps empty and null cells and handles a cell
        // that is itself an array.
        for (int row = rows.LowBound; row <= rows.HighBound; ++row)
            for (int column = columns.LowBound; column <= columns.HighBound; ++column)
                result.SetElement({row, column}, ConvertValue(mode, value.Element({row, column})));
        return result;
    }
    // Arrays of three or more dimensions are returned unconverted.
    return value;
}

Variant TCodeConverter::ConvertToUI(const Variant& value) const {
    return ConvertValue(uiConvertMode_, value);
}

// Swaps the direction of a mode: where cvmBig5ToGb turns BIG5 into GB on the way in, the way back
// turns GB into BIG5. A conversion that raises an Exception hands back the value as it was.
Variant TCodeConverter::ReverseConvert(TConvertMode mode, const Variant& value) const {
    try {
        if (mode == cvmBig5ToGb)
            return ConvertValue(cvmGbToBig5, value);
        if (mode == cvmGbToBig5)
            return ConvertValue(cvmBig5ToGb, value);
    } catch (const Exception&) {
    }
    return value;
}

Variant TCodeConverter::ConvertFromUI(const Variant& value) const {
    return ReverseConvert(uiConvertMode_, value);
}

// The database mode names the direction from the database to the interface; ConvertToDB runs it
// backwards.
Variant TCodeConverter::ConvertFromDB(const Variant& value) const {
    return ConvertValue(dbConvertMode_, value);
}

Variant TCodeConverter::ConvertToDB(const Variant& value) const {
    return ReverseConvert(dbConvertMode_, value);
}

// The direction is fixed whatever modes are configured, yet the text still comes back unchanged
// when both modes are cvmNone, as there is no translator then.
String TCodeConverter::BIG5ToGBText(const String& text) const {
    return ConvertText(cvmBig5ToGb, text);
}

String TCodeConverter::GBToBIG5Text(const String& text) const {
    return ConvertText(cvmGbToBig5, text);
}

// Both groups of modes use the same face and differ only in the character set. A null font or a
// mode outside 0 to 4 changes nothing.
void TCodeConverter::SetChineseFont(TConvertMode mode, TFont* font) {
    if (font == nullptr)
        return;
    switch (mode) {
    case 0:
    case 1:
    case 4:
        font->SetName("SimSun");
        font->SetCharset(GB2312_CHARSET);
        break;
    case 2:
    case 3:
        font->SetName("SimSun");
        font->SetCharset(CHINESEBIG5_CHARSET);
        break;
    default:
        break;
    }
}

// ---- Message dialogs -------------------------------------------------------------------------

namespace {

// The English key of a button, as the caption table of the text routines knows it.
const char* ButtonKey(TMsgDlgBtn button) {
    // The switch has no default: a value without a case falls through to the empty key at the end.
    switch (button) {
    case mbYes:
        return "Yes";
    case mbNo:
        return "No";
    case mbOK:
        return "OK";
    case mbCancel:
        return "Cancel";
    case mbAbort:
        return "Abort";
    case mbRetry:
        return "Retry";
    case mbIgnore:
        return "Ignore";
    case mbAll:
        return "All";
    case mbNoToAll:
        return "NoToAll";
    case mbYesToAll:
        return "YesToAll";
    case mbHelp:
        return "Help";
    }
    return "";
}

} // namespace

// Returns the modal result of the dialog, or 0 without showing one when the message is empty.
int TCodeConverter::ShowMessageDlg(const String& message, TMsgDlgType dialogType,
                                   TMsgDlgButtons buttons) {
    if (message.empty())
        return 0;
    String text = message;
    if (uiCodePage_ == "936" || systemCodePage_ == "936")
        text += "      ";
    const std::unique_ptr<TMessageDialog> dialog = CreateMessageDialog(text, dialogType, buttons);
    // A minimised owner form is restored before the dialog is shown, and lends it its caption.
    // With an owner that is not a form, the dialog keeps the caption it was created with.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) {
        if (form->WindowState() == wsMinimized)
            form->SetWindowState(wsNormal);
        dialog->SetCaption(form->Caption());
    }
    SetChineseFont(uiConvertMode_, &dialog->Font());
    // A Chinese interface shows Chinese buttons; the English one keeps the platform's.
    if (uiCodePage_ != "437")
        for (const TMsgDlgBtn button : dialog->Buttons())
            dialog->SetButtonCaption(
                button, ConvertText(uiConvertMode_, TranslateButtonCaption(ButtonKey(button))));
    return dialog->ShowModal();
}

// ---- Property converters ---------------------------------------------------------------------

void TCodeConverter::ConvertLineList(TStrings& lines, TConvertMode mode) const {
    // Works line by line and writes only the lines that change, so the number of lines and their
    // positions stay the same.
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines.Get(i);
        const String converted = ConvertText(mode, line);
        if (converted != line)
            lines.Put(i, converted);
    }
}

void TCodeConverter::ConvertStrProp(TObject* object, std::string_view name,
                                    TConvertMode mode) const {
    if (object == nullptr || !HasTextProp(*object, name))
        return;
    const String text = GetStrPropByName(object, name);
    const String converted = ConvertText(mode, text);
    // The setter, with whatever it triggers in the control, runs only when the text really
    // changes.
    if (converted != text)
        SetStrPropByName(object, name, converted);
}

void TCodeConverter::ConvertCaption(TComponent* component, TConvertMode mode) const {
    // A combo box's caption is its text: setting it before its items are converted matches no
    // item, which would lose the selection.
    if (component != nullptr)
        KeepingItemIndex(*component, [&] { ConvertStrProp(component, "Caption", mode); });
}

void TCodeConverter::ConvertHint(TComponent* component, TConvertMode mode) const {
    // Components name their hint differently; a name the component lacks is passed over by
    // ConvertStrProp.
    for (const char* name : {"Hint", "ButtonHint"})
        ConvertStrProp(component, name, mode);
}

void TCodeConverter::ConvertFont(TComponent* component, TConvertMode mode) const {
    if (component != nullptr)
        SetChineseFont(mode, FontProp(*component, "Font"));
}

void TCodeConverter::ConvertTitleFont(TComponent* component, TConvertMode mode) const {
    if (component != nullptr)
        SetChineseFont(mode, FontProp(*component, "TitleFont"));
}

void TCodeConverter::ConvertItems(TComponent* component, TConvertMode mode) const {
    TStrings* items = component != nullptr ? TypedStringsProp(*component, "Items") : nullptr;
    if (items == nullptr)
        return;
    // The list is replaced as one text, which can clear a combo box's selection, hence the
    // wrapper.
    KeepingItemIndex(*component, [&] {
        const String text = items->Text();
        const String converted = ConvertText(mode, text);
        if (converted != text)
            items->SetText(converted);
    });
}

void TCodeConverter::ConvertLines(TComponent* component, TConvertMode mode) const {
    if (TStrings* lines = component != nullptr ? TypedStringsProp(*component, "Lines") : nullptr)
        ConvertLineList(*lines, mode);
}

void TCodeConverter::ConvertTextProp(TComponent* component, TConvertMode mode) const {
    if (component != nullptr)
        KeepingItemIndex(*component, [&] { ConvertStrProp(component, "Text", mode); });
}

void TCodeConverter::ConvertStyle(TComponent* component, TConvertMode mode) const {
    if (component == nullptr || mode == cvmNone)
        return;
    // Plain drop-down styles become owner-drawn ones. In a form's full pass ConvertByKind then
    // sets csOwnerDrawFixed for either direction, so csOwnerDrawVariable lasts only on a component
    // that ConvertExcluded handles.
    if (PropIsOfType(component, "Style", "TComboBoxStyle")) {
        const String style = GetEnumProp(*component, "Style");
        KeepingItemIndex(*component, [&] {
            if (SameText(style, "csDropDown"))
                TrySetEnum(*component, "Style", "csOwnerDrawVariable");
            else if (SameText(style, "csDropDownList"))
                TrySetEnum(*component, "Style", "csOwnerDrawFixed");
        });
    } else if (PropIsOfType(component, "Style", "TListBoxStyle")) {
        // List boxes in another style than lbStandard keep it.
        if (SameText(GetEnumProp(*component, "Style"), "lbStandard"))
            TrySetEnum(*component, "Style", "lbOwnerDrawFixed");
    }
}

void TCodeConverter::ConvertPanels(TComponent* component, TConvertMode mode) const {
    if (component == nullptr || !PropIsOfType(component, "Panels", "TStatusPanels"))
        return;
    ConvertItemTexts(IndexedItemsProp(*component, "Panels"), mode);
}

void TCodeConverter::ConvertItemTexts(IIndexedItems* items, TConvertMode mode) const {
    // Null is accepted, so the result of IndexedItemsProp can be passed without a check.
    if (items != nullptr)
        items->TransformItemTexts([&](const String& text) { return ConvertText(mode, text); });
}

// ---- Forms -----------------------------------------------------------------------------------

void TCodeConverter::ConvertFormCaption(TCustomForm* form) {
    // Depends on the system code page and not on the interface mode, and goes only from GB to
    // BIG5. On other systems the form's own caption stays as it is, while its components are still
    // converted.
    if (form != nullptr && systemCodePage_ == "950")
        form->SetCaption(ConvertText(cvmGbToBig5, form->Caption()));
}

void TCodeConverter::ConvertForm(TCustomForm* form, bool useExclusions, bool deep) {
    if (form == nullptr || !translator_ || !InterfaceNeedsConversion())
        return;
    const TConvertMode mode = uiConvertMode_;
    ConvertFormCaption(form);
    ConvertHint(form, mode);
    // The Screen fonts belong to the whole application, so converting one form changes them for
    // the others too.
    SetChineseFont(mode, Screen->IconFont());
    SetChineseFont(mode, Screen->HintFont());
    SetChineseFont(mode, Screen->MenuFont());
    // Toggled twice so that the hint window is made again with the new font.
    Application->SetShowHint(!Application->ShowHint());
    Application->SetShowHint(!Application->ShowHint());
    ConvertFormComponents(*form, useExclusions, deep);
}

void TCodeConverter::ConvertFormExcept(TCustomForm* form, const Variant& exclusions, bool deep) {
    // Checked here as well as in ConvertForm, so the exclusions are neither replaced nor checked
    // for their form when nothing would be converted.
    if (!translator_ || !InterfaceNeedsConversion())
        return;
    // Fills the list that ConvertForm consults when told to use exclusions. The entries stay there
    // afterwards, until the next collection clears them.
    CollectExclusions(exclusions);
    ConvertForm(form, true, deep);
}

void TCodeConverter::CollectExclusions(const Variant& exclusions) {
    // Cleared first, so entries of an earlier form do not carry over, even when the argument is
    // then refused.
    exclusions_.Clear();
    // An empty variant or empty text means no exclusions; other values that are not arrays raise
    // EVariantError.
    if (exclusions.IsEmpty() || (exclusions.IsText() && exclusions.AsString().empty()))
        return;
    if (!exclusions.IsArray())
        throw EVariantError("The exclusions of a form conversion must be a variant array");
    const VarArrayBound bound = exclusions.Bound(1);
    // Each element becomes one entry: "edCode" keeps that component whole, {"lblTitle", "Hint"}
    // keeps only its hint.
    for (int i = bound.LowBound; i <= bound.HighBound; ++i)
        exclusions_.Add(JoinExclusion(exclusions.Element({i})));
}

void TCodeConverter::ConvertFormComponents(TCustomForm& form, bool useExclusions, bool deep) {
    const TConvertMode mode = uiConvertMode_;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent& component = *form.Components(i);
        // True means the component has been dealt with, fully or in part, so the steps below must
        // not run for it.
        if (useExclusions && ConvertExcluded(component, mode))
            continue;
        // The order matters for combo boxes: the text follows the items, so that it can match a
        // converted item, and ConvertByKind comes last because it overrides the style ConvertStyle
        // chose.
        ConvertFont(&component, mode);
        ConvertTitleFont(&component, mode);
        ConvertCaption(&component, mode);
        ConvertHint(&component, mode);
        ConvertItems(&component, mode);
        ConvertLines(&component, mode);
        ConvertTextProp(&component, mode);
        ConvertStyle(&component, mode);
        ConvertPanels(&component, mode);
        ConvertByKind(component, mode, deep);
    }
}

bool TCodeConverter::ConvertExcluded(TComponent& component, TConvertMode mode) const {
    for (int i = 0; i < exclusions_.Count(); ++i) {
        const String& entry = exclusions_.Get(i);
        // Without a separator this is npos, and the substring below is then the whole entry, which
        // is the name. The first entry that matches decides; later ones for the same component are
        // not looked at.
        const auto separator = entry.find(ExclusionSeparator);
        if (!SameText(entry.substr(0, separator), component.Name()))
            continue;
        // Detaches the component's font from its parent's, so a font set on the parent no longer
        // reaches a component that is to be left alone.
        if (HasPropByName(&component, "ParentFont"))
            TrySetPropByPath(&component, "ParentFont", Variant(false));
        if (separator == String::npos)
            return true;
        // Only the listed properties count: the component's own name ("lblCaption") keeps
        // nothing. A listed name keeps every property whose name it contains ("TitleFont" also
        // keeps Font).
        const std::string_view kept = std::string_view(entry).substr(separator + 1);
        using Converter = void (TCodeConverter::*)(TComponent*, TConvertMode) const;
        // Runs parallel to ConvertibleProperties: entry p converts the property named at p, so
        // both lists have to change together. A shorter list here would still compile and leave
        // null pointers to be called.
        constexpr std::array<Converter, ConvertibleProperties.size()> converters = {
            &TCodeConverter::ConvertCaption,  &TCodeConverter::ConvertHint,
            &TCodeConverter::ConvertFont,     &TCodeConverter::ConvertTitleFont,
            &TCodeConverter::ConvertItems,    &TCodeConverter::ConvertLines,
            &TCodeConverter::ConvertTextProp, &TCodeConverter::ConvertStyle,
            &TCodeConverter::ConvertPanels};
        // The names are searched for in the joined text. "edCode" with "Font" keeps only the font
        // and converts the title font, as "Font" does not contain "TitleFont".
        for (std::size_t p = 0; p < converters.size(); ++p)
            if (!ContainsText(kept, ConvertibleProperties[p]))
                (this->*converters[p])(&component, mode);
        // Also true when only some properties were kept, so ConvertByKind is skipped and such a
        // component's tabs, menu drawing or grid cells stay as they are.
        return true;
    }
    return false;
}

void TCodeConverter::ConvertListView(TComponent& listView, TConvertMode mode) const {
    ConvertItemTexts(IndexedItemsProp(listView, "Columns"), mode);
    ConvertItemTexts(IndexedItemsProp(listView, "Items"), mode);
}

void TCodeConverter::ConvertByKind(TComponent& component, TConvertMode mode, bool deep) const {
    // A pop-up menu is no main menu's kin: both are asked for by name.
    if ((ClassChainHas(component, "TMenu") || ClassChainHas(component, "TPopupMenu")) &&
        HasPropByName(&component, "OwnerDraw"))
        TrySetPropByPath(&component, "OwnerDraw", Variant(true));
    // Owner drawing of menus above is switched on in any mode; the text work below needs a
    // direction.
    if (mode != cvmBig5ToGb && mode != cvmGbToBig5)
        return;

    if (ClassChainHas(component, "TCustomListView"))
        ConvertListView(component, mode);
    if (TStrings* tabs = StringsProp(component, "Tabs");
        tabs != nullptr && HasPropByName(&component, "TabIndex")) {
        // Replacing the tabs' text can move the selection, so the index is read before and written
        // back after.
        int tabIndex = -1;
        TryGetIntProp(component, "TabIndex", tabIndex);
        tabs->SetText(ConvertText(mode, tabs->Text()));
        TrySetIntProp(component, "TabIndex", tabIndex);
    }
    if (ClassChainHas(component, "TSelectPanel")) {
        for (const char* name : {"Items", "BeginWords", "FinalWords"})
            if (TStrings* lines = StringsProp(component, name))
                ConvertLineList(*lines, mode);
        ConvertStrProp(&component, "HintWord", mode);
        // The panel's list views are found by going through its published object properties and
        // checking the class of each, so no property names are needed.
        for (const TPropInfo* property : GetPropInfos(component))
            if (property->Kind() == tkClass)
                if (auto* listView = dynamic_cast<TComponent*>(property->GetObject(component));
                    listView != nullptr && ClassChainHas(*listView, "TCustomListView"))
                    ConvertListView(*listView, mode);
    }
    if (IsComboBox(component)) {
        // Applies to all styles of this type but csSimple, including those already owner-drawn.
        if (PropIsOfType(&component, "Style", "TComboBoxStyle") &&
            !SameText(GetEnumProp(component, "Style"), "csSimple"))
            KeepingItemIndex(component,
                             [&] { TrySetEnum(component, "Style", "csOwnerDrawFixed"); });
        int itemIndex = 0;
        const TStrings* items = StringsProp(component, "Items");
        // A combo box without a selection gets its first item: index -1 with three items becomes
        // 0. An empty list is left at -1.
        if (TryGetIntProp(component, "ItemIndex", itemIndex) && itemIndex < 0 && items != nullptr &&
            items->Count() > 0)
            TrySetIntProp(component, "ItemIndex", 0);
    }
    // A navigator's hints belong to its buttons by position, which converting line by line
    // preserves.
    if (ClassChainHas(component, "TCustomDBNavigator") || ClassChainHas(component, "TDBNavigator"))
        if (TStrings* hints = StringsProp(component, "Hints"))
            ConvertLineList(*hints, mode);
    // Tree nodes and grid cells can be data rather than interface text, so they are converted only
    // on request.
    if (!deep)
        return;
    if (ClassChainHas(component, "TCustomTreeView"))
        ConvertItemTexts(IndexedItemsProp(component, "Items"), mode);
    // Grids are recognised by the interface they implement, not by class name, and are given one
    // function for cell texts and one for cell fonts.
    if (auto* grid = dynamic_cast<IConvertibleCells*>(&component))
        grid->ConvertCells([&](const String& text) { return ConvertText(mode, text); },
                           [&](TFont& font) { SetChineseFont(mode, &font); });
}

void TCodeConverter::DescribeClass(TClassBuilder<TCodeConverter>& c) {
    // Writing the published property runs SetDesignType, so a changed value reads the matching
    // configuration again.
    c.Property("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType)
        .Default(dtClient);
}

KOVI_REGISTER_CLASS(TCodeConverter);

} // namespace kovi
