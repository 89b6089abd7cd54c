// What XML documents and their nodes share (internal to the xml area).
#pragma once

#include "platform/core/Types.h"
#include "platform/xml/XmlNode.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <string_view>
#include <vector>

namespace platform {

// Owns one libxml2 document and every node made for it that is not (or no longer) in its tree.
// No node is freed before the document: node handles point into it, so children that are
// replaced are unlinked and kept here rather than freed.
class XmlDocumentData {
public:
    // Takes the document; an empty one when Document is null.
    explicit XmlDocumentData(xmlDocPtr document = nullptr);
    ~XmlDocumentData();
    XmlDocumentData(const XmlDocumentData&) = delete;
    XmlDocumentData& operator=(const XmlDocumentData&) = delete;

    xmlDocPtr Document() const noexcept { return document_; }
    // A node outside the tree, freed with the document unless it is in the tree by then.
    void KeepDetached(xmlNodePtr node);

private:
    xmlDocPtr document_;
    std::vector<xmlNodePtr> detached_;
};

// Collects what libxml2 reports on this thread while it lives, instead of letting it print.
class LibxmlErrorCapture {
public:
    LibxmlErrorCapture();
    ~LibxmlErrorCapture();
    LibxmlErrorCapture(const LibxmlErrorCapture&) = delete;
    LibxmlErrorCapture& operator=(const LibxmlErrorCapture&) = delete;

    // The message of the last error, without its line break; empty when there was none.
    const String& LastMessage() const noexcept { return lastMessage_; }

private:
    static void Capture(void* self, xmlErrorPtr error);

    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
    String lastMessage_;
};

// libxml2 messages end in a line break; our reasons do not.
String TrimMessage(const char* message);

// A text for libxml2, which reads up to the first NUL: EXmlError when it holds one. What names
// the text for the message.
String CheckedXmlText(std::string_view text, const char* what);
// An XML name (with an optional prefix); EXmlError for anything else.
String CheckedXmlName(std::string_view name);

inline const xmlChar* XmlChars(const String& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

} // namespace platform
