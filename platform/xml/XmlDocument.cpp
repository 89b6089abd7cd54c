/*
 * Loads, builds, queries and writes an XML document held in a libxml2 tree. LoadXML and Load
 * settle which encoding applies and hand the bytes to Parse, which either installs a new
 * XmlDocumentData or goes through Fail to install an empty one. Node handles share ownership of
 * the data they came from, so handles taken before a reload keep the old tree alive. Xml and Save
 * both go through Serialize, and Save puts the result on disk by way of a temporary file.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/core/StringUtils.h"
#include "platform/text/AnsiText.h"
#include "platform/xml/XmlDocumentData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <optional>

namespace platform {

namespace {

// The encoding named in the XML declaration at the start of the text; empty when none is.
String DeclaredEncoding(std::string_view text) {
    // The declaration is "<?xml" and a blank; "<?xml-stylesheet" and kin are instructions.
    constexpr std::string_view opening = "<?xml";
    if (!text.starts_with(opening) || text.size() == opening.size() ||
        std::string_view(" \t\r\n").find(text[opening.size()]) == std::string_view::npos)
        return {};
    // Without a closing "?>" find returns npos and the search covers the whole text; malformed XML
    // is left for the parser to report.
    const std::string_view declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == declaration.npos)
        return {};
    at += std::strlen("encoding");
    const auto skipBlanks = [&] {
        while (at < declaration.size() && std::strchr(" \t\r\n", declaration[at]) != nullptr)
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    // The closing quote must be the same character as the opening one. In <?xml encoding="GBK"?>
    // the opening quote is at 15 and the closing one at 19, so 19 - 15 - 1 = 3 characters are
    // taken from 16: GBK.
    const std::size_t end = declaration.find(declaration[at], at + 1);
    return end == declaration.npos ? String() : String(declaration.substr(at + 1, end - at - 1));
}

// The code page that reads a declared encoding as the system does: GB2312 files in practice hold
// GBK, and BIG5 files the extensions of code page 950.
std::optional<CodePage> CodePageOfEncoding(std::string_view encoding) {
    static constexpr std::array<std::string_view, 8> gbk = {
        "GB2312", "GBK", "CP936", "MS936", "windows-936", "x-gbk", "GB_2312-80", "csGB2312"};
    static constexpr std::array<std::string_view, 6> big5 = {"BIG5",  "BIG-5",       "CP950",
                                                             "MS950", "windows-950", "x-big5"};
    for (std::string_view name : gbk)
        if (SameText(name, encoding))
            return CP_GBK;
    for (std::string_view name : big5)
        if (SameText(name, encoding))
            return CP_BIG5;
    // No value means that libxml2 is left to handle the encoding itself; Load then passes the
    // bytes on undecoded.
    return std::nullopt;
}

bool StartsWithByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
           bytes.starts_with("\xFE\xFF");
}

struct ParserContextFree {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};

// The document serialized in an encoding (libxml2 writes what the encoding lacks as character
// references).
String Serialize(xmlDocPtr document, const char* encoding, int options) {
    // Installed before the first libxml2 call, so that the reason for a failed save is at hand for
    // the exception below.
    const LibxmlErrorCapture errors;
    const std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer)
        throw std::bad_alloc();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), encoding, options);
    if (save == nullptr)
        throw EXmlError(String("The encoding '") + encoding + "' is not supported");
    const long written = xmlSaveDoc(save, document);
    // Closing flushes what the save context still holds into the buffer and frees the context, so
    // it comes before the buffer is read and before the throw below.
    xmlSaveClose(save);
    if (written < 0)
        throw EXmlError("The XML document cannot be written" +
                        (errors.LastMessage().empty() ? String() : ": " + errors.LastMessage()));
    // The length is passed explicitly because output in an encoding such as UTF-16 contains zero
    // bytes, at which a plain C string would end.
    return String(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                  std::size_t(xmlBufferLength(buffer.get())));
}

} // namespace

// data_ is filled from the start, so the other methods use it without a null check.
XmlDocument::XmlDocument() : data_(std::make_shared<XmlDocumentData>()) {
}
XmlDocument::~XmlDocument() = default;
// Moving leaves data_ null, and methods such as Encoding dereference it unchecked.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

// Installs fresh empty data rather than clearing the old, which node handles may still use. Line
// and position are reset to 0, so a caller that knows them sets them afterwards.
void XmlDocument::Fail(int code, String reason) {
    data_ = std::make_shared<XmlDocumentData>();
    parseError_ = XmlParseError{code, std::move(reason), 0, 0};
}

bool XmlDocument::Parse(std::string_view bytes, bool isUtf8Text, const String& declaredName) {
    // xmlCtxtReadMemory takes the length as an int, so a larger size could not be passed on
    // intact.
    if (bytes.size() > std::size_t(INT_MAX)) {
        Fail(XML_ERR_NO_MEMORY, "The XML text is too large");
        return false;
    }
    const LibxmlErrorCapture errors;
    const std::unique_ptr<xmlParserCtxt, ParserContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        throw std::bad_alloc();
    // No network, no DTD loading or validation, no entity expansion beyond the built-in limits.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    // The bytes are already UTF-8 here, though the declaration may still say GB2312; obeying it
    // would decode them a second time.
    if (isUtf8Text)
        options |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr document = xmlCtxtReadMemory(parser.get(), bytes.data(), int(bytes.size()), nullptr,
                                           isUtf8Text ? "UTF-8" : nullptr, options);
    // A document can come back and still be unusable, so well-formedness and a root element are
    // checked too. The rejected tree is freed here because no XmlDocumentData owns it yet.
    if (document == nullptr || !parser->wellFormed || xmlDocGetRootElement(document) == nullptr) {
        xmlFreeDoc(document);
        // The error belongs to the parser context, so its text and numbers are copied while the
        // context lives. Fail runs first because it zeroes the position; int2 is where libxml2
        // puts the column.
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        if (error != nullptr && error->code != XML_ERR_OK) {
            Fail(error->code, TrimMessage(error->message));
            parseError_.Line = error->line;
            parseError_.LinePos = error->int2;
        } else {
            Fail(XML_ERR_DOCUMENT_EMPTY, "The XML document has no document element");
        }
        return false;
    }
    if (isUtf8Text) {
        // The document keeps the name its declaration gave, for Xml() and Save().
        xmlFree(const_cast<xmlChar*>(document->encoding));
        // xmlFreeDoc releases this string with xmlFree, so it has to be a libxml2 allocation,
        // hence xmlStrdup. Text declared as GB2312 thus reports GB2312 from Encoding, although it
        // was parsed as UTF-8.
        document->encoding = declaredName.empty() ? nullptr : xmlStrdup(XmlChars(declaredName));
    }
    // From here the new data owns the tree. The previous data goes when its last node handle does.
    data_ = std::make_shared<XmlDocumentData>(document);
    parseError_ = XmlParseError{};
    return true;
}

// The declared name is only remembered, not used for decoding.
bool XmlDocument::LoadXML(std::string_view text) {
    return Parse(text, true, DeclaredEncoding(text));
}

bool XmlDocument::Load(const String& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        Fail(XML_IO_LOAD_ERROR, "Cannot open the file '" + fileName + "': " + std::strerror(errno));
        return false;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (file.bad()) {
        Fail(XML_IO_LOAD_ERROR, "Cannot read the file '" + fileName + "'");
        return false;
    }
    // A byte order mark outranks the declaration: the name is then left empty, no code page
    // matches, and libxml2 detects the encoding from the bytes.
    const String declared = StartsWithByteOrderMark(bytes) ? String() : DeclaredEncoding(bytes);
    if (const auto codePage = CodePageOfEncoding(declared))
        return Parse(DecodeAnsi(bytes, *codePage), true, declared);
    return Parse(bytes, false, {});
}

XmlNode XmlDocument::DocumentElement() const {
    // An empty document has no root, and the null pointer libxml2 returns then becomes a null
    // XmlNode.
    return XmlNode(data_, xmlDocGetRootElement(data_->Document()));
}

XmlNode XmlDocument::AsNode() const {
    // The cast works because xmlDoc begins with the same link fields as xmlNode, type and doc
    // included. Code given this node must look at its type before using fields that only an
    // xmlNode has.
    return XmlNode(data_, reinterpret_cast<xmlNodePtr>(data_->Document()));
}

XmlNode XmlDocument::CreateElement(std::string_view name) {
    const String elementName = CheckedXmlName(name);
    // The name is stored whole with no namespace attached, so an element created as a:b has the
    // libxml2 name a:b.
    xmlNodePtr element = xmlNewDocNode(data_->Document(), nullptr, XmlChars(elementName), nullptr);
    if (element == nullptr)
        throw std::bad_alloc();
    // An XmlNode does not free its node, so a new one is registered with the data, which frees it
    // if it never gets into the tree.
    data_->KeepDetached(element);
    return XmlNode(data_, element);
}

XmlNode XmlDocument::CreateAttribute(std::string_view name) {
    const String attributeName = CheckedXmlName(name);
    xmlAttrPtr attribute = xmlNewDocProp(data_->Document(), XmlChars(attributeName), nullptr);
    if (attribute == nullptr)
        throw std::bad_alloc();
    xmlNodePtr node = reinterpret_cast<xmlNodePtr>(attribute);
    data_->KeepDetached(node);
    return XmlNode(data_, node);
}

XmlNode XmlDocument::SelectSingleNode(std::string_view xpath) const {
    // The document node is the context, so a relative path such as a/b starts at the root element
    // a.
    return AsNode().SelectSingleNode(xpath);
}

XmlNodeList XmlDocument::SelectNodes(std::string_view xpath) const {
    return AsNode().SelectNodes(xpath);
}

String XmlDocument::Encoding() const {
    const xmlChar* encoding = data_->Document()->encoding;
    return encoding != nullptr ? String(reinterpret_cast<const char*>(encoding)) : String();
}

String XmlDocument::Xml() const {
    // The declaration is left out here because libxml2 would name UTF-8 in it; the document's own
    // name is put in front below. The result is UTF-8 even when it names GB2312, which suits
    // LoadXML, since that ignores the name.
    String text = Serialize(data_->Document(), "UTF-8", XML_SAVE_NO_DECL);
    const String encoding = Encoding();
    if (!encoding.empty())
        text = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + text;
    return text;
}

void XmlDocument::Save(const String& fileName, std::string_view encoding) const {
    String name(encoding);
    if (name.empty())
        name = Encoding().empty() ? String("UTF-8") : Encoding();
    // Serialized in memory before a file is touched, so an unsupported encoding throws without
    // leaving anything on disk.
    const String bytes = Serialize(data_->Document(), name.c_str(), 0);
    // Written beside the target first, so that a failure leaves the old file as it was.
    const std::filesystem::path target(fileName);
    std::filesystem::path temporary = target;
    // Appends to the name without a separator: data.xml becomes data.xml.saving in the same
    // directory, so the rename stays within one file system.
    temporary += ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the check, because buffered data may fail to reach the disk only at this
        // point.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw EXmlError("Cannot write the file '" + fileName + "'");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw EXmlError("Cannot write the file '" + fileName + "': " + error.message());
    }
}

} // namespace platform
