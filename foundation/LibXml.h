// Small XML documents: settings, colour rules and language texts read by path.
#pragma once

#include "foundation/Prelude.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

#include <string_view>

namespace kovi {

// A new, empty document. Documents never validate and never fetch external entities.
XmlDocument NewXMLDocument();
// A new document loaded from Text; a text that does not parse gives an empty document (no
// document element), not an error.
XmlDocument LoadXMLString(std::string_view text);

// The text of the node that Path selects from the document element of XMLText (the first match),
// or with a non-blank AttributeName the text of that attribute of the node (Path + "/@" +
// AttributeName). Default when the text does not parse, nothing matches or Path is no valid
// expression. Path is an XPath expression: callers build it from names they know, never from
// data.
String ReadXMLAttribute(std::string_view xmlText, std::string_view path,
                        std::string_view attributeName, const String& defaultValue);

// The node's text when it is an attribute, otherwise the empty text.
String GetAttributeText(const XmlNode& node);

} // namespace kovi
