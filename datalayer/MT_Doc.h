// TMT_Doc: the form settings document of one program for one company, an XML document the
// application server delivers as text. It sets, by published property name, the properties of
// a document form's components (captions, visibility, the panel or page a control sits on,
// combo items, default texts, required fields) and of the fields shown in its grids (labels,
// widths, visibility, order). The form holds it for its lifetime; nothing writes it back.
//
//   <MT_User CompanyID="" ProgID="">
//     <Components>
//       <Component ID="edTE002"><DCVisible>N</DCVisible><Required>-1</Required></Component>
//     </Components>
//     <gdBody1><Field ID="TF002"><DisplayLabel>...</DisplayLabel><Index>2</Index></Field></gdBody1>
//   </MT_User>
//
// Every setting is applied on its own: a value the property cannot take is skipped and logged,
// and the settings after it are still applied. The document can set any published property;
// the user's rights are applied after it and checked again by the commands, so it never gives
// back what rights or the host's mask refused.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Component.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

namespace platform {
class TwwDBGrid;
}

namespace kovi {

class TCodeConverter;

// What GetComponentProp and GetFieldProp answer for a setting the document does not hold.
inline const String NotFoundMarker{"\0\0", 2};

class TMT_Doc {
public:
    // The empty template.
    TMT_Doc();
    // The document of Text; raises EXmlError when the text gives no root element, so that the
    // caller falls back to the empty template.
    static std::unique_ptr<TMT_Doc> CreateFromXML(std::string_view text);

    // The form's converter (not owned); texts of the document are converted for display with
    // it. Without one they are used as they are.
    void SetConverter(const TCodeConverter* converter) { converter_ = converter; }

    // Replaces the content; creates a missing Components element. Raises EXmlError for a text
    // without a root element.
    void LoadXML(std::string_view text);

    const XmlNode& Root() const { return root_; }
    const XmlNode& Components() const { return components_; }

    // The first child element called Name; with Create, appended when missing.
    XmlNode FindChild(const XmlNode& parent, const String& name, bool create);
    // The first child element Tag whose attribute ID is Id (compared as a value, so any ID
    // can be found); with Create, appended when missing.
    XmlNode FindChildByID(const XmlNode& parent, const String& tag, bool create, const String& id);

    // The text of a component's setting, or NotFoundMarker.
    String GetComponentProp(const String& componentName, const String& propName) const;
    // The text of a field's setting in the section (a grid's name), or NotFoundMarker.
    String GetFieldProp(const String& section, const String& fieldName,
                        const String& propName) const;

    // One setting. Raises for a value the property cannot take.
    void ApplyProperty(platform::TComponent& component, const String& name, const String& value);
    // Every component setting of the form, each on its own (see the header comment).
    void ApplyComponentSettings(platform::TComponent& form);
    // The field settings of the grid's section: first every setting but the positions (memo
    // fields take none), then the positions: each field with one ends there, in numeric order.
    void ApplyGridFieldSettings(platform::TwwDBGrid& grid, const String& section);
    // The default texts of the form's visible combo boxes for a new head record.
    void ApplyComboDefaults(platform::TComponent& form);
    // The default texts of the user-defined combo columns of the grid for a new body row.
    void ApplyUDFComboDefaults(platform::TwwDBGrid& grid);
    // The field names of the elements the path selects under the root, joined with ",": the
    // ID of a Field element, or of a Component element the ID without its leading lower-case
    // control prefix ("edTE002" gives TE002, "cboUDF01" UDF01).
    String ListIDSuffixes(std::string_view xpath) const;

private:
    static XmlNode ChildNamed(const XmlNode& parent, const String& name);
    static XmlNode ChildWithID(const XmlNode& parent, const String& tag, const String& id);
    String ToUI(const String& text) const;
    // Applies one setting and logs it when it fails.
    void ApplySetting(platform::TComponent& target, const String& name, const String& value);
    // The form itself or its component of that name.
    static platform::TComponent* TargetOf(platform::TComponent& form, const String& id);

    platform::XmlDocument document_;
    XmlNode root_;
    XmlNode components_;
    const TCodeConverter* converter_ = nullptr;
};

} // namespace kovi
