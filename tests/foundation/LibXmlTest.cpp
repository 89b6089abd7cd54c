/*
 * Tests reading attributes and node texts from XML by path, and loading documents from strings.
 * Both tests use one small form description with two fields. Failures are expected to show as a
 * default text, an empty document or an empty string, not as an exception.
 */
#include "foundation/LibXml.h"

#include <gtest/gtest.h>

using namespace kovi;

namespace {

const char* const Settings = R"(<?xml version="1.0" encoding="UTF-8"?>
<Form ID="frm1">
  <Field ID="TF003" Width="80"><Caption>打印</Caption></Field>
  <Field ID="TF004" Width="60"/>
</Form>)";

// A blank attribute name asks for the text of the node. Where several nodes match, the first
// counts: "Field" gives width 80, not 60. A missing node or attribute, a malformed path and broken
// XML all give the default.
TEST(XmlHelpers, AttributesAndNodeTextsByPath) {
    const struct {
        const char* text;
        const char* path;
        const char* attribute;
        const char* expected;
    } cases[] = {
        {Settings, "Field", "Width", "80"},
        {Settings, "Field[@ID='TF004']", "Width", "60"},
        {Settings, "Field/Caption", "", "打印"},
        {Settings, "Field/Caption", "  ", "打印"},
        {Settings, ".", "ID", "frm1"},
        {Settings, "Field", "Height", "default"},
        {Settings, "Missing", "", "default"},
        {Settings, "Field[", "Width", "default"},
        {"not xml <", "Field", "Width", "default"},
        {"", "Field", "", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadXMLAttribute(c.text, c.path, c.attribute, "default"), c.expected)
            << c.path << " @" << c.attribute;
}

TEST(XmlHelpers, DocumentsLoadOrStayEmpty) {
    EXPECT_FALSE(NewXMLDocument().DocumentElement());
    // The tags do not match, so the document has no root element.
    EXPECT_FALSE(LoadXMLString("<a><b></a>").DocumentElement());
    const XmlDocument document = LoadXMLString(Settings);
    const XmlNode field = document.DocumentElement().SelectSingleNode("Field");
    EXPECT_EQ(GetAttributeText(field.Attribute("ID")), "TF003");
    // The element itself is passed here, not an attribute, and so has no attribute text.
    EXPECT_EQ(GetAttributeText(field), "");
    EXPECT_EQ(GetAttributeText(XmlNode()), "");
}

} // namespace
