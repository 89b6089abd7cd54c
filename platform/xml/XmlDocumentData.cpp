/*
 * Holds the ownership and error plumbing that documents and nodes rely on. Nodes outside the tree
 * are recorded through KeepDetached and released by the destructor, while LibxmlErrorCapture
 * redirects libxml2's error callback for one scope. The two Checked functions vet strings before
 * they reach libxml2.
 */
#include "platform/xml/XmlDocumentData.h"

#include <algorithm>
#include <libxml/parser.h>

namespace platform {

namespace {

void InitializeLibxml() {
    // A static local is initialized once even when several threads arrive together.
    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialized;
}

} // namespace

XmlDocumentData::XmlDocumentData(xmlDocPtr document) : document_(document) {
    InitializeLibxml();
    if (document_ == nullptr)
        document_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (document_ == nullptr)
        throw std::bad_alloc();
}

// A node can leave the tree, be put back and leave again, so it is recorded once. Entries stay
// after a node is attached; the destructor sorts that out.
void XmlDocumentData::KeepDetached(xmlNodePtr node) {
    if (std::find(detached_.begin(), detached_.end(), node) == detached_.end())
        detached_.push_back(node);
}

XmlDocumentData::~XmlDocumentData() {
    // Free each detached subtree once, through its top node, before the document whose
    // dictionary its names may live in.
    std::vector<xmlNodePtr> tops;
    // The tops are all found before the first free, since climbing through parent would otherwise
    // read freed nodes. If B was appended to A and A never attached, both entries lead to A, which
    // is freed once. A climb that ends at the document is skipped, as xmlFreeDoc frees that node.
    for (xmlNodePtr node : detached_) {
        xmlNodePtr top = node;
        while (top->parent != nullptr)
            top = top->parent;
        if (top->type != XML_DOCUMENT_NODE &&
            std::find(tops.begin(), tops.end(), top) == tops.end())
            tops.push_back(top);
    }
    for (xmlNodePtr top : tops) {
        if (top->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(top));
        else
            xmlFreeNode(top);
    }
    xmlFreeDoc(document_);
}

// Remembers the handler in force, so that nested captures hand back to each other as their scopes
// end. libxml2 holds this object's address until then.
LibxmlErrorCapture::LibxmlErrorCapture()
    : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
    InitializeLibxml();
    xmlSetStructuredErrorFunc(this, Capture);
}

LibxmlErrorCapture::~LibxmlErrorCapture() {
    xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
}

void LibxmlErrorCapture::Capture(void* self, xmlErrorPtr error) {
    // Warnings are ignored, and a later error overwrites an earlier one.
    if (error != nullptr && error->level >= XML_ERR_ERROR)
        static_cast<LibxmlErrorCapture*>(self)->lastMessage_ = TrimMessage(error->message);
}

String TrimMessage(const char* message) {
    String text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

String CheckedXmlText(std::string_view text, const char* what) {
    // Without this check "a\0b" would silently become "a" in the tree.
    if (text.find('\0') != text.npos)
        throw EXmlError(String(what) + " must not contain a NUL character");
    return String(text);
}

String CheckedXmlName(std::string_view name) {
    String checked = CheckedXmlText(name, "An XML name");
    // The 0 disallows blanks around the name, and a result of 0 means valid: a:b passes, while 1a
    // and a:b:c do not.
    if (xmlValidateQName(XmlChars(checked), 0) != 0)
        throw EXmlError("'" + checked + "' is not a valid XML name");
    return checked;
}

} // namespace platform
