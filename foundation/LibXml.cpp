/*
 * Parses XML text and picks single values out of it by path. The attribute reader parses the whole
 * text anew at each call and answers a platform exception with the caller's default.
 */
#include "foundation/LibXml.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

namespace kovi {

XmlDocument NewXMLDocument() {
    return XmlDocument();
}

XmlDocument LoadXMLString(std::string_view text) {
    XmlDocument document;
    document.LoadXML(text);
    return document;
}

String ReadXMLAttribute(std::string_view xmlText, std::string_view path,
                        std::string_view attributeName, const String& defaultValue) {
    try {
        const XmlDocument document = LoadXMLString(xmlText);
        const XmlNode root = document.DocumentElement();
        if (!root)
            return defaultValue;
        String xpath(path);
        if (!platform::Trim(attributeName).empty())
            xpath += "/@" + String(attributeName);
        // The search starts at the document element: path "Item" with attribute "Name" asks for
        // "Item/@Name" below it. A match whose text is empty gives the empty text, not the
        // default.
        const XmlNode node = root.SelectSingleNode(xpath);
        return node ? node.Text() : defaultValue;
    } catch (const platform::Exception&) {
        return defaultValue;
    }
}

String GetAttributeText(const XmlNode& node) {
    return node && node.NodeType() == platform::XmlNodeType::Attribute ? node.Text() : String();
}

} // namespace kovi
