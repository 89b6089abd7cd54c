/*
 * Keeps a form's user settings as an XML document and applies them to the form's components and
 * grid fields. LoadXML replaces the document and sets the root and Components handles that the
 * lookups and apply methods start from, so the constructor loads an empty template first. Applying
 * walks the stored elements, finds the target by its ID attribute, converts each text with ToUI
 * and passes it through ApplySetting to ApplyProperty, which sets it by run-time type information.
 * The default-text methods write into data-set fields instead of properties.
 */
#include "datalayer/MT_Doc.h"

#include "foundation/AlertLog.h"
#include "foundation/CodeConverter.h"
#include "foundation/LibVCLs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/data/DataSet.h"
#include "platform/grids/DBCombos.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace kovi {

using platform::TComponent;
using platform::TField;
using platform::XmlNodeList;

namespace {

// Has a root and an empty Components element, so lookups on a new object find nothing instead of
// working on null nodes.
constexpr const char* EmptyTemplate =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><!-- NorvaneERP用户设置 --><MT_User "
    "CompanyID=\"\" ProgID=\"\"><Components /></MT_User>";

bool IsElement(const XmlNode& node) {
    return node.NodeType() == platform::XmlNodeType::Element;
}

// Leaves out comments and the text between elements, so the callers' loops see settings only.
std::vector<XmlNode> ChildElements(const XmlNode& parent) {
    std::vector<XmlNode> elements;
    for (const XmlNode& child : parent.ChildNodes()) {
        if (IsElement(child))
            elements.push_back(child);
    }
    return elements;
}

// A missing ID reads as empty text, the same as an ID that is present but empty.
String IdOf(const XmlNode& element) {
    const XmlNode id = element.Attribute("ID");
    return id ? id.Text() : String();
}

// "N", "FALSE" and "0" (the whole value, any case) are false; everything else is true.
bool BooleanValue(const String& value) {
    const String upper = platform::UpperCase(platform::Trim(value));
    return !(upper == "N" || upper == "FALSE" || upper == "0");
}

// Line breaks of the document (CR LF or LF) as the item list's line breaks.
String ItemLines(const String& value) {
    // "A", CR, LF, "B" becomes "A", LF, "B": the CR is dropped because the LF after it is copied
    // in the next round. A CR standing alone becomes an LF, so it still separates two items.
    String lines;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;
        lines += value[i] == '\r' ? '\n' : value[i];
    }
    return lines;
}

// Empty text sets the property to true, as does "no"; " n " sets it to false.
void SetBooleanProp(TComponent& component, std::string_view name, const String& value) {
    platform::SetOrdProp(component, name, BooleanValue(value) ? 1 : 0);
}

// The container a control moves to: the head or foot panel, or pages of "pgHead" by name or
// caption (the last match wins); null when there is none.
platform::TWinControl* ParentOf(const TComponent& control, const String& value,
                                const String& headText, const String& footText) {
    // The search runs in the control's owner, so a control without one cannot be moved by name.
    const TComponent* owner = control.Owner();
    if (!owner)
        return nullptr;
    // Both the fixed word and the caller's converted caption are accepted, so a document may hold
    // either.
    if (value == "Header" || value == headText)
        return dynamic_cast<platform::TWinControl*>(owner->FindComponent("pnlHead"));
    if (value == "Tail" || value == footText)
        return dynamic_cast<platform::TWinControl*>(owner->FindComponent("pnlFoot"));
    auto* pages = dynamic_cast<platform::TPageControl*>(owner->FindComponent("pgHead"));
    platform::TWinControl* found = nullptr;
    for (int i = 0; pages && i < pages->PageCount(); ++i) {
        platform::TTabSheet* page = pages->Pages(i);
        if (page->Name() == value || platform::GetStrProp(*page, "Caption") == value)
            found = page;
    }
    return found;
}

} // namespace

TMT_Doc::TMT_Doc() {
    LoadXML(EmptyTemplate);
}

// If the text cannot be loaded, the exception leaves here and the half-built object is freed with
// its pointer.
std::unique_ptr<TMT_Doc> TMT_Doc::CreateFromXML(std::string_view text) {
    auto document = std::make_unique<TMT_Doc>();
    document->LoadXML(text);
    return document;
}

void TMT_Doc::LoadXML(std::string_view text) {
    platform::XmlDocument document;
    // Parsed into a local document first: when this throws, the settings loaded before stay in
    // place with their handles.
    if (!document.LoadXML(text) || !document.DocumentElement())
        throw platform::EXmlError("The form settings document has no root element: " +
                                  document.ParseError().Reason);
    // The handles are taken after the move, so that they belong to the stored document and not to
    // the local one.
    document_ = std::move(document);
    root_ = document_.DocumentElement();
    // Created when absent, so the component lookups need no check for a missing Components
    // element.
    components_ = FindChild(root_, "Components", true);
}

// Looks at direct children only and returns the first match; the comparison is case-sensitive. A
// null node means no match.
XmlNode TMT_Doc::ChildNamed(const XmlNode& parent, const String& name) {
    for (const XmlNode& child : ChildElements(parent)) {
        if (child.NodeName() == name)
            return child;
    }
    return {};
}

// Tag and ID must both match, so a Field and a Component with the same ID do not get mixed up.
XmlNode TMT_Doc::ChildWithID(const XmlNode& parent, const String& tag, const String& id) {
    for (const XmlNode& child : ChildElements(parent)) {
        if (child.NodeName() == tag && IdOf(child) == id)
            return child;
    }
    return {};
}

// With create false this is a plain lookup that may return a null node; with create true the
// result is an element of the document, appended at the end of the parent if it was missing.
XmlNode TMT_Doc::FindChild(const XmlNode& parent, const String& name, bool create) {
    if (XmlNode child = ChildNamed(parent, name); child || !create)
        return child;
    return XmlNode(parent).AppendChild(document_.CreateElement(name));
}

XmlNode TMT_Doc::FindChildByID(const XmlNode& parent, const String& tag, bool create,
                               const String& id) {
    if (XmlNode child = ChildWithID(parent, tag, id); child || !create)
        return child;
    // The ID is set at once, so the next lookup for the same tag and ID finds this element instead
    // of adding a second one.
    XmlNode element = XmlNode(parent).AppendChild(document_.CreateElement(tag));
    element.SetAttribute("ID", id);
    return element;
}

// Returns the marker when either the component or the property is missing, which lets a caller
// tell an absent setting from one stored as empty text. The text comes back as stored, without
// ToUI.
String TMT_Doc::GetComponentProp(const String& componentName, const String& propName) const {
    const XmlNode component = ChildWithID(components_, "Component", componentName);
    const XmlNode prop = component ? ChildNamed(component, propName) : XmlNode();
    return prop ? prop.Text() : NotFoundMarker;
}

// Steps down from section to field to property; the first missing level makes the others null and
// ends in the marker.
String TMT_Doc::GetFieldProp(const String& section, const String& fieldName,
                             const String& propName) const {
    const XmlNode grid = ChildNamed(root_, section);
    const XmlNode field = grid ? ChildWithID(grid, "Field", fieldName) : XmlNode();
    const XmlNode prop = field ? ChildNamed(field, propName) : XmlNode();
    return prop ? prop.Text() : NotFoundMarker;
}

// Without a converter the text passes through unchanged.
String TMT_Doc::ToUI(const String& text) const {
    return converter_ ? platform::VarToStr(converter_->ConvertToUI(platform::Variant(text))) : text;
}

// ---- Applying --------------------------------------------------------------------------------

void TMT_Doc::ApplyProperty(TComponent& component, const String& name, const String& value) {
    // Works in two stages: first a writable published property of that name is set according to
    // its kind, then four names get special handling, whether or not such a property exists. A
    // name that fits neither stage is ignored without an error, while a value that cannot be
    // converted throws EConvertError for ApplySetting to log.
    if (const platform::TPropInfo* property = platform::GetPropInfo(&component, name);
        property && property->IsWritable()) {
        switch (property->Kind()) {
        case platform::tkInteger:
        case platform::tkInt64: {
            platform::Int64 number = 0;
            if (!platform::TryStrToInt64(platform::Trim(value), number))
                throw platform::EConvertError("\"" + value + "\" is no integer");
            platform::SetOrdProp(component, name, number);
            break;
        }
        case platform::tkChar:
        case platform::tkWChar:
        case platform::tkString:
        case platform::tkLString:
        case platform::tkUString:
            platform::SetStrProp(component, name, value);
            break;
        case platform::tkEnumeration:
            // Boolean is an enumeration too, but the document writes it as "N", "0" and the like,
            // which are not member names, so it has to be split off before the member lookup.
            if (property->PropType().Name() == "Boolean") {
                SetBooleanProp(component, name, value);
            } else {
                const auto member = property->PropType().EnumValue(platform::Trim(value));
                if (!member)
                    throw platform::EConvertError("\"" + value + "\" is no member of " +
                                                  property->PropType().Name());
                platform::SetOrdProp(component, name, *member);
            }
            break;
        default:
            break;
        }
    }
    if (name == "Parent") {
        auto* control = dynamic_cast<platform::TControl*>(&component);
        // An unknown container name leaves the control where it is. Pages are matched by the raw
        // value, head and foot also by their converted captions.
        if (platform::TWinControl* parent =
                control ? ParentOf(*control, value, ToUI("单头"), ToUI("单尾")) : nullptr)
            control->SetParent(parent);
    } else if (name == "DCVisible") {
        // A tab sheet is shown or hidden through its TabVisible property, other components through
        // Visible; a component that does not publish the property is left alone.
        const bool isPage = dynamic_cast<platform::TTabSheet*>(&component) != nullptr;
        if (platform::IsPublishedProp(&component, isPage ? "TabVisible" : "Visible"))
            SetBooleanProp(component, isPage ? "TabVisible" : "Visible", value);
    } else if (name == "DisplayLabel") {
        if (platform::IsPublishedProp(&component, "Caption"))
            platform::SetStrProp(component, "Caption", value);
    } else if (name == "Items") {
        auto* combo = dynamic_cast<platform::TwwDBComboBox*>(&component);
        // Only combo boxes with "UDF" in their name take their list from the document; the items
        // of other combos stay untouched.
        if (combo && combo->Name().find("UDF") != String::npos)
            combo->Items()->SetText(ItemLines(value));
    }
}

// Contains a failure to the one setting: it is written to the alert log with target, name and
// value, and the caller's loop continues with the next setting.
void TMT_Doc::ApplySetting(TComponent& target, const String& name, const String& value) {
    try {
        ApplyProperty(target, name, value);
    } catch (const platform::Exception& error) {
        WriteAlertLog("MT_Doc",
                      target.Name() + "." + name + " = \"" + value +
                          "\" was not applied: " + error.Message,
                      "D");
    }
}

// The form can carry settings of its own under its name; any other ID is looked up among its
// components. Null when nothing matches.
TComponent* TMT_Doc::TargetOf(TComponent& form, const String& id) {
    return id == form.Name() ? &form : form.FindComponent(id);
}

void TMT_Doc::ApplyComponentSettings(TComponent& form) {
    for (const XmlNode& component : ChildElements(components_)) {
        TComponent* target = TargetOf(form, IdOf(component));
        if (!target)
            continue;
        for (const XmlNode& setting : ChildElements(component))
            ApplySetting(*target, setting.NodeName(), ToUI(setting.Text()));
    }
}

// Properties are applied while the fields are walked, but positions are only collected; the fields
// are moved at the end, once all wanted positions are known.
void TMT_Doc::ApplyGridFieldSettings(platform::TwwDBGrid& grid, const String& section) {
    const XmlNode settings = ChildNamed(root_, section);
    platform::TDataSet* dataSet = grid.DataSet();
    if (!settings || !dataSet)
        return;
    struct TPosition {
        platform::Int64 Index;
        TField* Field;
        String Text;
    };
    std::vector<TPosition> positions;
    // A copy of the field order, taken before anything moves, so that the fields without a
    // position can later be placed in their former sequence.
    std::vector<TField*> fields;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        fields.push_back(dataSet->Fields()[i]);
    for (TField* field : fields) {
        const XmlNode element = ChildWithID(settings, "Field", field->FieldName());
        if (!element)
            continue;
        for (const XmlNode& setting : ChildElements(element)) {
            const String value = ToUI(setting.Text());
            if (setting.NodeName() == "Index") {
                platform::Int64 index = 0;
                if (platform::TryStrToInt64(platform::Trim(value), index)) {
                    // The last position of a field counts.
                    std::erase_if(positions, [&](const TPosition& p) { return p.Field == field; });
                    positions.push_back({index, field, value});
                } else
                    ApplySetting(*field, "Index", value); // logged as no integer
            } else if (field->DataType() != platform::TFieldType::ftMemo) {
                ApplySetting(*field, setting.NodeName(), value);
            }
        }
    }
    // Every field ends at the position the document gives it, in numeric order, however many
    // fields there are; the others keep their order in the places left.
    std::stable_sort(positions.begin(), positions.end(),
                     [](const TPosition& a, const TPosition& b) { return a.Index < b.Index; });
    // Worked example with fields A, B, C, D: C asks for 0 and A for 9. C takes place 0, 9 is
    // clamped to 3 for A, and B and D fill places 1 and 2, giving C, B, D, A.
    std::vector<TField*> order(fields.size(), nullptr);
    for (const TPosition& position : positions) {
        auto slot = static_cast<std::size_t>(
            std::clamp<platform::Int64>(position.Index, 0, platform::Int64(order.size()) - 1));
        // A taken place moves the field to the next free one behind it. If there is none, the
        // first free place from the front is used; one must exist because each field has at most
        // one entry. Of three fields, two asking for 2 end at 2 and 0.
        while (slot < order.size() && order[slot])
            ++slot;
        if (slot == order.size())
            slot = static_cast<std::size_t>(std::find(order.begin(), order.end(), nullptr) -
                                            order.begin());
        order[slot] = position.Field;
    }
    auto next = fields.begin();
    for (TField*& slot : order) {
        if (slot)
            continue;
        // Skips fields that already have a place. As many fields remain as there are empty places,
        // so the iterator does not run past the end.
        while (std::any_of(positions.begin(), positions.end(),
                           [&](const TPosition& p) { return p.Field == *next; }))
            ++next;
        slot = *next++;
    }
    // Assigned from the front, so each move pulls a field forward from a later place and leaves
    // those already set where they are.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->SetIndex(static_cast<int>(i));
}

void TMT_Doc::ApplyComboDefaults(TComponent& form) {
    for (const XmlNode& component : ChildElements(components_)) {
        auto* combo = dynamic_cast<platform::TwwDBComboBox*>(TargetOf(form, IdOf(component)));
        // The cast gives null for a missing target as well as for one that is not a combo box.
        // Hidden combos, those at or left of position 0 and those not bound to a data set get no
        // default.
        if (!combo || !combo->Visible() || combo->Left() <= 0 || !combo->DataSource() ||
            !combo->DataSource()->DataSet())
            continue;
        for (const XmlNode& setting : ChildElements(component)) {
            // The name is compared in any case here, and an empty default does not overwrite the
            // field. If an element holds several, the last one written stays.
            if (platform::UpperCase(setting.NodeName()) != "DEFAULTTEXT" || setting.Text().empty())
                continue;
            SetFieldText(combo->DataSource()->DataSet()->FindField(combo->DataField()),
                         setting.Text());
        }
    }
}

// Uses the section named after the grid and considers only Field elements with "UDF" in their ID
// whose ControlType is exactly "Combo".
void TMT_Doc::ApplyUDFComboDefaults(platform::TwwDBGrid& grid) {
    const XmlNode settings = ChildNamed(root_, grid.Name());
    platform::TDataSet* dataSet = grid.DataSet();
    if (!settings || !dataSet)
        return;
    for (const XmlNode& element : ChildElements(settings)) {
        const String id = IdOf(element);
        if (element.NodeName() != "Field" || id.find("UDF") == String::npos)
            continue;
        const XmlNode controlType = ChildNamed(element, "ControlType");
        const XmlNode defaultText = ChildNamed(element, "DefaultText");
        // A default of blanks alone counts as none, but one with content is written untrimmed.
        if (!controlType || controlType.Text() != "Combo" || !defaultText ||
            platform::Trim(defaultText.Text()).empty())
            continue;
        TField* field = dataSet->FindField(id);
        // Hidden fields and IDs unknown to the data set are passed over.
        if (field && field->Visible())
            SetFieldText(field, defaultText.Text());
    }
}

// Joins the IDs of the matching nodes with commas in the order the query returns them. Component
// IDs lose their leading lower-case letters, so "edtTA001" gives "TA001"; IDs of other elements,
// such as Field, are listed whole.
String TMT_Doc::ListIDSuffixes(std::string_view xpath) const {
    String list;
    for (const XmlNode& element : root_.SelectNodes(xpath)) {
        String id = IdOf(element);
        if (element.NodeName() == "Component") {
            // Only a to z count as prefix; the first capital, digit or other character ends it,
            // and an ID made of lower-case letters alone becomes empty.
            const auto start =
                std::find_if(id.begin(), id.end(), [](char c) { return !(c >= 'a' && c <= 'z'); });
            id.erase(id.begin(), start);
        }
        list += (list.empty() ? "" : ",") + id;
    }
    return list;
}

} // namespace kovi
