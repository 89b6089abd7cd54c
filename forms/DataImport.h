// The data-import text a host hands over with its import start mode:
//
//   <dataimport headfields="TE001|TE002" bodyfields="TF002|TF003">
//     <document><head><row TE001="A01" TE002="..."/></head>
//               <body><row TF002="1" TF003="..."/>...</body></document>
//     ...
//   </dataimport>
//
// Every child element of "dataimport" is one document; its "head/row" element carries one
// attribute per head field named in "headfields", and every child element of its "body" element
// is one body row with one attribute per body field named in "bodyfields" (both lists separated
// by "|"). A document without a body element has no body rows.
//
// The text is checked as far as the import reaches: the documents are read one at a time, so
// that those before a faulty one are imported as they stand.
#pragma once

#include "foundation/Prelude.h"
#include "platform/xml/XmlDocument.h"

#include <vector>

namespace kovi {

// A text that is no import text, or a document of it that lacks an element or attribute.
class EDataImportError : public platform::Exception {
public:
    using platform::Exception::Exception;
    const char* ClassName() const noexcept override { return "EDataImportError"; }
};

// One field's text of an imported document.
struct TImportedField {
    String Name;
    String Text;
};

struct TImportedDocument {
    std::vector<TImportedField> Head;
    std::vector<std::vector<TImportedField>> BodyRows;
};

class TDataImportText {
public:
    // Parses Text; EDataImportError when it is no XML or has no "dataimport" element with a
    // "headfields" attribute.
    explicit TDataImportText(const String& text);

    const std::vector<String>& HeadFields() const { return headFields_; }
    const std::vector<String>& BodyFields() const { return bodyFields_; }
    int DocumentCount() const { return static_cast<int>(documents_.size()); }
    // The Index-th document, in the text's order; EDataImportError when its head row or one of
    // the listed attributes is missing.
    TImportedDocument Document(int index) const;

private:
    platform::XmlDocument xml_;
    std::vector<String> headFields_;
    std::vector<String> bodyFields_;
    std::vector<platform::XmlNode> documents_;
};

} // namespace kovi
