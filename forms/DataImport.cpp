#include "forms/DataImport.h"

#include "platform/core/StringUtils.h"

namespace kovi {

namespace {

// The names of a "|"-separated list, trimmed, without empty ones.
std::vector<String> FieldNames(const String& list) {
    std::vector<String> names;
    for (String& name : platform::SplitAndTrim(list, '|'))
        if (!name.empty())
            names.push_back(std::move(name));
    return names;
}

// The text of every listed attribute of Row; EDataImportError for one that Row lacks.
std::vector<TImportedField> FieldsOf(const platform::XmlNode& row, const std::vector<String>& names,
                                     const String& where) {
    std::vector<TImportedField> fields;
    fields.reserve(names.size());
    for (const String& name : names) {
        const platform::XmlNode attribute = row.Attribute(name);
        if (attribute.IsNull())
            throw EDataImportError(where + " has no field \"" + name + "\"");
        fields.push_back({name, attribute.Text()});
    }
    return fields;
}

} // namespace

TDataImportText::TDataImportText(const String& text) {
    if (!xml_.LoadXML(text))
        throw EDataImportError("The import text is no XML: " + xml_.ParseError().Reason);
    const platform::XmlNode root = xml_.SelectSingleNode("//dataimport");
    if (root.IsNull())
        throw EDataImportError("The import text has no \"dataimport\" element");
    const platform::XmlNode headFields = root.Attribute("headfields");
    if (headFields.IsNull())
        throw EDataImportError("The import text names no head fields (\"headfields\")");
    headFields_ = FieldNames(headFields.Text());
    if (const platform::XmlNode bodyFields = root.Attribute("bodyfields"); !bodyFields.IsNull())
        bodyFields_ = FieldNames(bodyFields.Text());
    for (const platform::XmlNode& child : root.ChildNodes())
        if (child.NodeType() == platform::XmlNodeType::Element)
            documents_.push_back(child);
}

TImportedDocument TDataImportText::Document(int index) const {
    const platform::XmlNode& element = documents_.at(static_cast<std::size_t>(index));
    const String where = "Document " + std::to_string(index + 1) + " of the import text";
    const platform::XmlNode head = element.SelectSingleNode("head/row");
    if (head.IsNull())
        throw EDataImportError(where + " has no head row (\"head/row\")");
    TImportedDocument document;
    document.Head = FieldsOf(head, headFields_, where);
    if (const platform::XmlNode body = element.SelectSingleNode("body"); !body.IsNull()) {
        for (const platform::XmlNode& row : body.ChildNodes()) {
            if (row.NodeType() != platform::XmlNodeType::Element)
                continue;
            document.BodyRows.push_back(FieldsOf(
                row, bodyFields_,
                where + ", body row " + std::to_string(document.BodyRows.size() + 1) + ","));
        }
    }
    return document;
}

} // namespace kovi
