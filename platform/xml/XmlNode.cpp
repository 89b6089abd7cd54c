/*
 * Implements the node handle: a raw libxml2 pointer paired with shared ownership of the document
 * data it points into. Operations start at Require, which turns use of a null handle into an
 * EXmlError, and then work on the libxml2 structures directly. Edits keep existing handles usable:
 * nodes pushed out of the tree are unlinked and given to KeepDetached instead of being freed.
 * XPath queries run through Evaluate, whose raw pointers are wrapped into handles again.
 */
#include "platform/xml/XmlNode.h"

#include "platform/xml/XmlDocumentData.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>

namespace platform {

namespace {

String ToString(const xmlChar* text) {
    return text != nullptr ? String(reinterpret_cast<const char*>(text)) : String();
}

// Gives the name as written in the markup: prefix p and local name id make p:id, and a default
// namespace, which has no prefix, adds nothing.
String QualifiedName(const xmlNode* node) {
    String name = ToString(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = ToString(node->ns->prefix) + ":" + name;
    return name;
}

// xmlAttr starts with the same fields as xmlNode, so the common ones can be read through the cast.
// A null attribute stays null.
xmlNodePtr AsNode(xmlAttrPtr attribute) {
    return reinterpret_cast<xmlNodePtr>(attribute);
}

bool HasChildren(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
           node->type == XML_DOCUMENT_FRAG_NODE;
}

// Links Child as the last child of Parent. xmlAddChild would merge adjacent text nodes and free
// one of them, which a handle may still point to.
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child) {
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

// Attributes hang in a list of their own that has no tail pointer, so the end is found by walking.
// The attribute must be unlinked, and the element must not hold another of the same name;
// AppendChild sees to both.
void LinkLastAttribute(xmlNodePtr element, xmlAttrPtr attribute) {
    attribute->parent = element;
    attribute->next = nullptr;
    attribute->prev = nullptr;
    if (element->properties == nullptr) {
        element->properties = attribute;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next != nullptr)
        last = last->next;
    last->next = attribute;
    attribute->prev = last;
}

// The attribute's value becomes one text node; its old text nodes are never handed out.
void ReplaceAttributeValue(xmlDocPtr document, xmlAttrPtr attribute, const String& value) {
    xmlFreeNodeList(attribute->children);
    xmlNodePtr text = xmlNewDocText(document, XmlChars(value));
    if (text == nullptr)
        throw std::bad_alloc();
    text->parent = AsNode(attribute);
    // Both ends of the child list point to the one new node, since the old last pointer refers to
    // freed memory. An empty value still gets a text node.
    attribute->children = attribute->last = text;
}

struct XPathContextFree {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

// The nodes an expression selects from a context node, in document order.
std::vector<xmlNodePtr> Evaluate(xmlDocPtr document, xmlNodePtr contextNode,
                                 std::string_view xpath) {
    const String expression = CheckedXmlText(xpath, "An XPath expression");
    // Declared ahead of the context and the result, so it is still catching errors while they are
    // evaluated and freed.
    const LibxmlErrorCapture errors;
    const std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(document));
    if (!context)
        throw std::bad_alloc();
    // Relative paths start at this node. A path beginning with / starts at the document even when
    // the node lies deep in the tree or outside it.
    context->node = contextNode;
    const std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(XmlChars(expression), context.get()));
    // Errors reach the capture, which keeps them from being printed.
    const String& reason = errors.LastMessage();
    if (!result)
        throw EXmlError("Invalid XPath expression '" + expression + "'" +
                        (reason.empty() ? String() : ": " + reason));
    // An expression such as count(//a) is valid but yields a number, so it is refused here.
    if (result->type != XPATH_NODESET)
        throw EXmlError("The XPath expression '" + expression + "' does not select nodes");
    std::vector<xmlNodePtr> nodes;
    // An empty selection may come back with no set at all. Sorting matters to SelectSingleNode,
    // which takes the first entry.
    if (xmlNodeSetPtr set = result->nodesetval) {
        xmlXPathNodeSetSort(set);
        // The pointers collected belong to the document and outlive the result object. Namespace
        // entries are copies owned by the result, which would dangle once it is freed.
        for (int i = 0; i < set->nodeNr; ++i)
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) // an xmlNs, not a node
                nodes.push_back(set->nodeTab[i]);
    }
    return nodes;
}

} // namespace

XmlNode::XmlNode(std::shared_ptr<XmlDocumentData> document, _xmlNode* node)
    : document_(node != nullptr ? std::move(document) : nullptr), node_(node) {
}

_xmlNode* XmlNode::Require() const {
    if (node_ == nullptr)
        throw EXmlError("The XML node is null");
    return node_;
}

XmlNodeType XmlNode::NodeType() const {
    // Several libxml2 types fold into one kind here, such as a parsed DTD and a document type
    // node. Types without a counterpart throw.
    switch (Require()->type) {
    case XML_ELEMENT_NODE:
        return XmlNodeType::Element;
    case XML_ATTRIBUTE_NODE:
        return XmlNodeType::Attribute;
    case XML_TEXT_NODE:
        return XmlNodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return XmlNodeType::CDataSection;
    case XML_ENTITY_REF_NODE:
        return XmlNodeType::EntityReference;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL:
        return XmlNodeType::Entity;
    case XML_PI_NODE:
        return XmlNodeType::ProcessingInstruction;
    case XML_COMMENT_NODE:
        return XmlNodeType::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return XmlNodeType::Document;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE:
        return XmlNodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE:
        return XmlNodeType::DocumentFragment;
    case XML_NOTATION_NODE:
        return XmlNodeType::Notation;
    default:
        throw EXmlError("Unsupported XML node");
    }
}

String XmlNode::NodeName() const {
    const xmlNode* node = Require();
    switch (node->type) {
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return "#document";
    case XML_DOCUMENT_FRAG_NODE:
        return "#document-fragment";
    default:
        return QualifiedName(node);
    }
}

String XmlNode::Text() const {
    // Returns a new string that the caller must release with xmlFree. For an element it joins the
    // text of its descendants: <a>x<b>y</b></a> gives xy.
    xmlChar* content = xmlNodeGetContent(Require());
    String text = ToString(content);
    xmlFree(content);
    return text;
}

void XmlNode::SetText(std::string_view text) {
    xmlNodePtr node = Require();
    // Checked before the first change, so a text with a NUL leaves the node as it was.
    const String value = CheckedXmlText(text, "An XML text");
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        for (xmlNodePtr child = node->children; child != nullptr;) {
            // Read first, because unlinking clears the child's next pointer.
            xmlNodePtr next = child->next;
            xmlUnlinkNode(child);
            // Handles to the old children stay valid; those nodes simply have no parent now.
            document_->KeepDetached(child);
            child = next;
        }
        // An empty text leaves the element without children rather than with an empty text node.
        if (!value.empty()) {
            xmlNodePtr textNode = xmlNewDocText(node->doc, XmlChars(value));
            if (textNode == nullptr)
                throw std::bad_alloc();
            LinkLastChild(node, textNode);
        }
        return;
    }
    case XML_ATTRIBUTE_NODE:
        ReplaceAttributeValue(node->doc, reinterpret_cast<xmlAttrPtr>(node), value);
        return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // Changes the content in place, so the node and the handles to it remain the same.
        xmlNodeSetContent(node, XmlChars(value));
        return;
    default:
        throw EXmlError("The text of a " + NodeName() + " node cannot be set");
    }
}

int XmlNode::AttributeCount() const {
    const xmlNode* node = Require();
    if (node->type != XML_ELEMENT_NODE)
        return 0;
    int count = 0;
    // libxml2 keeps xmlns declarations in a separate list, so they are not counted here or found
    // by Attribute.
    for (const xmlAttr* attribute = node->properties; attribute != nullptr;
         attribute = attribute->next)
        ++count;
    return count;
}

XmlNode XmlNode::Attribute(int index) const {
    const xmlNode* node = Require();
    if (node->type != XML_ELEMENT_NODE || index < 0)
        return {};
    xmlAttrPtr attribute = node->properties;
    // Index 1 takes one step, to the second attribute. An index past the end runs into null, which
    // becomes a null XmlNode instead of an error.
    for (; attribute != nullptr && index > 0; --index)
        attribute = attribute->next;
    return XmlNode(document_, AsNode(attribute));
}

XmlNode XmlNode::Attribute(std::string_view name) const {
    const xmlNode* node = Require();
    if (node->type != XML_ELEMENT_NODE)
        return {};
    for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        if (QualifiedName(AsNode(attribute)) == name)
            return XmlNode(document_, AsNode(attribute));
    return {};
}

XmlNode XmlNode::SetAttribute(std::string_view name, std::string_view value) {
    xmlNodePtr node = Require();
    if (node->type != XML_ELEMENT_NODE)
        throw EXmlError("Only elements have attributes");
    const String attributeName = CheckedXmlName(name);
    const String text = CheckedXmlText(value, "An XML text");
    // An attribute that is already there keeps its node and only gets a new value, so earlier
    // handles to it see the change.
    if (XmlNode existing = Attribute(attributeName)) {
        existing.SetText(text);
        return existing;
    }
    xmlAttrPtr attribute = xmlSetProp(node, XmlChars(attributeName), XmlChars(text));
    if (attribute == nullptr)
        throw EXmlError("Cannot set the attribute '" + attributeName + "'");
    return XmlNode(document_, AsNode(attribute));
}

XmlNodeList XmlNode::ChildNodes() const {
    const xmlNode* node = Require();
    // The list is a snapshot: the tree may be changed while a caller walks it, and nodes added
    // later do not show up in it.
    XmlNodeList children;
    if (!HasChildren(node))
        return children;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        children.push_back(XmlNode(document_, child));
    return children;
}

XmlNode XmlNode::AppendChild(const XmlNode& child) {
    // The checks come before the first unlink, so a refused child stays where it was.
    xmlNodePtr parent = Require();
    xmlNodePtr node = child.Require();
    // Nodes are freed by the data of their own document, so one linked into another tree would be
    // freed by both.
    if (child.document_ != document_)
        throw EXmlError("The node belongs to another XML document");
    if (node->type == XML_ATTRIBUTE_NODE) {
        if (parent->type != XML_ELEMENT_NODE)
            throw EXmlError("Only elements have attributes");
        auto* attribute = reinterpret_cast<xmlAttrPtr>(node);
        // Already in place, so it keeps its position; otherwise the lookup below would find this
        // very node and detach it.
        if (attribute->parent == parent)
            return child;
        if (const XmlNode existing = Attribute(QualifiedName(node))) {
            // An element may not have two attributes of one name, so the old one makes way, kept
            // alive for its handles.
            xmlUnlinkNode(existing.node_);
            document_->KeepDetached(existing.node_);
        }
        xmlUnlinkNode(node);
        LinkLastAttribute(parent, attribute);
        return child;
    }
    if (!HasChildren(parent))
        throw EXmlError("A " + NodeName() + " node cannot have children");
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
        throw EXmlError("A document cannot be appended");
    // The walk starts at the parent itself, which also catches a node appended to itself. A cycle
    // would make climbs through parent, such as the one in the data's destructor, endless.
    for (const xmlNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
        if (ancestor == node)
            throw EXmlError("A node cannot be appended to itself or to its own descendant");
    if (parent->type == XML_DOCUMENT_NODE && node->type != XML_ELEMENT_NODE &&
        node->type != XML_COMMENT_NODE && node->type != XML_PI_NODE)
        throw EXmlError("A document holds only elements, comments and processing instructions");
    if (parent->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE) {
        const xmlNodePtr root = xmlDocGetRootElement(parent->doc);
        // Appending the present root again is allowed and moves it behind the comments and
        // instructions that follow it.
        if (root != nullptr && root != node)
            throw EXmlError("An XML document has only one document element");
    }
    // Unlinking first repairs the pointers of the old neighbours, which LinkLastChild would leave
    // aimed at this node. It also makes AppendChild a move when the node already has a parent.
    xmlUnlinkNode(node);
    LinkLastChild(parent, node);
    return child;
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const {
    // The whole selection is evaluated and sorted even though only its first node is returned; no
    // match gives a null node.
    const std::vector<xmlNodePtr> nodes = Evaluate(Require()->doc, node_, xpath);
    return nodes.empty() ? XmlNode() : XmlNode(document_, nodes.front());
}

XmlNodeList XmlNode::SelectNodes(std::string_view xpath) const {
    XmlNodeList result;
    // Each handle shares ownership of the document, so the list stays usable after the XmlDocument
    // object is gone.
    for (xmlNodePtr node : Evaluate(Require()->doc, node_, xpath))
        result.push_back(XmlNode(document_, node));
    return result;
}

} // namespace platform
