// An XML document over libxml2, with the DOM operations the system uses.
//
// Loading never raises for bad XML: Load and LoadXML return false, leave the document empty (no
// document element) and describe the failure in ParseError. Files are read in the encoding their
// declaration names; GB2312, GBK and BIG5 (and their aliases) are read as code pages 936 and 950.
// Whitespace-only text between elements is dropped, DTDs are neither loaded nor validated, and
// external entities are never fetched.
#pragma once

#include "platform/core/Types.h"
#include "platform/xml/XmlNode.h"

#include <memory>
#include <string_view>

namespace platform {

struct XmlParseError {
    int ErrorCode = 0; // 0 when the last load succeeded
    String Reason;
    int Line = 0;
    int LinePos = 0;
};

class XmlDocument {
public:
    // An empty document.
    XmlDocument();
    ~XmlDocument();
    // A document that was moved from may only be assigned to or destroyed.
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content with the text (UTF-8, whatever its declaration says).
    bool LoadXML(std::string_view text);
    // Replaces the content with the file's.
    bool Load(const String& fileName);
    const XmlParseError& ParseError() const noexcept { return parseError_; }

    // The root element, or the null node.
    XmlNode DocumentElement() const;
    // The document as a node (for ChildNodes and AppendChild; appending an element to an empty
    // document makes it the document element).
    XmlNode AsNode() const;

    // New nodes of this document, not yet in its tree; EXmlError for a name that is not an XML
    // name.
    XmlNode CreateElement(std::string_view name);
    XmlNode CreateAttribute(std::string_view name);

    // XPath 1.0 from the document.
    XmlNode SelectSingleNode(std::string_view xpath) const;
    XmlNodeList SelectNodes(std::string_view xpath) const;

    // The encoding named by the document's declaration ("" when there is none).
    String Encoding() const;
    // The document as UTF-8 text; it starts with a declaration when the document has a declared
    // encoding, and that declaration keeps the encoding's name.
    String Xml() const;
    // Writes the document in Encoding (the declared encoding when empty, else UTF-8), characters
    // the encoding lacks as character references. The file is replaced only once the whole
    // document is written; EXmlError on failure.
    void Save(const String& fileName, std::string_view encoding = {}) const;

private:
    bool Parse(std::string_view bytes, bool ignoreDeclaredEncoding, const String& declaredName);
    void Fail(int code, String reason);

    std::shared_ptr<XmlDocumentData> data_;
    XmlParseError parseError_;
};

} // namespace platform
