// XML texts and files. Loading never raises: a bad document is refused with a parse error and
// leaves the document empty; a good one can be walked, written and read again.
#include "FuzzSupport.h"
#include "platform/xml/XmlDocument.h"

using namespace platform;
using kovi::fuzz::Check;

namespace {

// Reads the name, type and attribute texts of a node, then does the same for its children, so that
// lazily read parts of a loaded document are touched too.
void Walk(const XmlNode& node, int depth) {
    (void)node.NodeName();
    (void)node.NodeType();
    for (int i = 0; i < node.AttributeCount(); ++i)
        (void)node.Attribute(i).Text();
    // The root is depth 0, so nodes at depth 65 still have their attributes read but their
    // children are skipped; this bounds the recursion on deeply nested input.
    if (depth > 64)
        return;
    for (const XmlNode& child : node.ChildNodes())
        Walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    XmlDocument document;
    bool loaded = false;
    // Bit 0 of the first byte picks the loader: 1 goes through a file, 0 parses from memory. The
    // document text starts at the second byte.
    if (data[0] & 1) {
        static const kovi::fuzz::ScratchFile file(".xml");
        file.Write(text);
        loaded = document.Load(file.Path());
    } else {
        loaded = document.LoadXML(text);
    }
    if (!loaded) {
        Check(document.ParseError().ErrorCode != 0, "a refused document without a parse error");
        Check(document.DocumentElement().IsNull(), "a refused document kept content");
        return 0;
    }
    const XmlNode root = document.DocumentElement();
    if (root) {
        Walk(root, 0);
        (void)root.Text();
        // The query selects elements with at least one attribute at any depth. Only EXmlError is
        // an accepted refusal; another exception type ends the run.
        try {
            (void)document.SelectNodes("//*[@*]");
        } catch (const EXmlError&) {
        }
    }
    (void)document.Encoding();
    // The written text is the reference, not the input, because writing may normalise what was
    // read.
    const String written = document.Xml();
    XmlDocument again;
    Check(again.LoadXML(written),
          "a document does not read back what it wrote: " + again.ParseError().Reason);
    Check(again.Xml() == written, "a document does not write the same text twice");
    return 0;
}
