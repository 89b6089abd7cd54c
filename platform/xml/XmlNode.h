// A node of an XML document: element, attribute, text, comment, the document itself, ...
//
// A node is a handle: copying it copies the reference, and every handle keeps its document alive,
// so a node stays valid after the XmlDocument it came from is gone or has loaded other content.
// Nodes of one document are not for use from several threads at once.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <memory>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace platform {

KOVI_DECLARE_EXCEPTION(EXmlError, Exception);

// The DOM node types, with their DOM numbers.
enum class XmlNodeType {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDataSection = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

class XmlDocumentData;
class XmlNode;
using XmlNodeList = std::vector<XmlNode>;

class XmlNode {
public:
    // The null node: what a selection that finds nothing returns.
    XmlNode() = default;

    bool IsNull() const noexcept { return node_ == nullptr; }
    explicit operator bool() const noexcept { return node_ != nullptr; }

    // Every accessor below raises EXmlError on the null node.
    XmlNodeType NodeType() const;
    // The tag of an element, the name of an attribute, "#text", "#comment", "#document", ...
    String NodeName() const;
    // The text of an attribute; of an element, the text of all its descendants in order.
    String Text() const;
    // An element's children are replaced by the text; an attribute's value becomes the text.
    void SetText(std::string_view text);

    // Attributes of an element, in document order (none for other nodes).
    int AttributeCount() const;
    // The attribute at a position from 0, or the null node.
    XmlNode Attribute(int index) const;
    // The attribute of that name, or the null node.
    XmlNode Attribute(std::string_view name) const;
    // Sets an element's attribute, creating it when missing; returns the attribute.
    XmlNode SetAttribute(std::string_view name, std::string_view value);

    // The children of an element or of the document, in order.
    XmlNodeList ChildNodes() const;
    // Appends Child (an element, text, comment or processing instruction of the same document;
    // moved when it is in the tree already) to this element or document; an attribute node is
    // set on this element instead. Returns Child.
    XmlNode AppendChild(const XmlNode& child);

    // XPath 1.0 selection with this node as the context: the first match in document order, or
    // the null node; all matches in document order. An invalid expression, or one that does not
    // give nodes, raises EXmlError.
    XmlNode SelectSingleNode(std::string_view xpath) const;
    XmlNodeList SelectNodes(std::string_view xpath) const;

    friend bool operator==(const XmlNode& a, const XmlNode& b) noexcept {
        return a.node_ == b.node_;
    }

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<XmlDocumentData> document, _xmlNode* node);
    _xmlNode* Require() const;

    std::shared_ptr<XmlDocumentData> document_;
    _xmlNode* node_ = nullptr;
};

} // namespace platform
