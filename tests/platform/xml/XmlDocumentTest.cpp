/*
 * Checks loading, XPath selection, building and saving of XML through XmlDocument and the XmlNode
 * handles it gives out. Text goes through LoadXML and Xml, files through Load and Save in a folder
 * made afresh for the test. Failures come back in two ways: loading returns false and fills
 * ParseError, while bad expressions, refused tree changes and failed saves throw EXmlError. A
 * lookup that finds nothing gives a null node, which may be tested with IsNull but throws when its
 * text is read.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/text/AnsiText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives a test an empty folder of its own and removes it with its contents afterwards.
class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of one run apart. The seed can be the same in two
        // runs, so a folder left by an interrupted run may still exist and is removed before the
        // new one is made.
        folder_ = fs::temp_directory_path() /
                  ("kovi-xml-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Binary mode keeps the bytes as given, which the encoding tests depend on. The unnamed stream
    // is closed at the end of its statement, so the file is complete before its path is returned.
    String WriteFile(const String& name, const std::string& bytes) const {
        const String path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadFile(const String& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder_;
};

// A language file in the manner of the forms' texts.
const char* const kLanguageText = R"(<?xml version="1.0" encoding="GB2312"?>
<TfrmBase Caption="报表格式录入作业">
  <btnAdd Caption="新增" Hint="新增一笔" Font.Name="宋体"/>
  <panel><btnAdd Caption="second"/></panel>
  <sSaveFailed Msg="保存失败"/>
  <sEmpty/>
  <name>会计科目</name>
</TfrmBase>)";

TEST(XmlDocumentText, LoadsSelectsAndReadsAttributes) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXML(kLanguageText)) << document.ParseError().Reason;
    EXPECT_EQ(document.ParseError().ErrorCode, 0);

    const XmlNode root = document.DocumentElement();
    EXPECT_EQ(root.NodeType(), XmlNodeType::Element);
    EXPECT_EQ(root.NodeName(), "TfrmBase");
    EXPECT_EQ(root.Attribute("Caption").Text(), "报表格式录入作业");

    // Two elements match; the single selection takes the first in document order, the one with
    // three attributes, not the one inside the panel.
    const XmlNode button = document.SelectSingleNode("//btnAdd");
    ASSERT_TRUE(button);
    ASSERT_EQ(button.AttributeCount(), 3);
    EXPECT_EQ(button.Attribute(0).NodeName(), "Caption");
    EXPECT_EQ(button.Attribute(0).NodeType(), XmlNodeType::Attribute);
    EXPECT_EQ(button.Attribute(1).Text(), "新增一笔");
    EXPECT_EQ(button.Attribute(2).NodeName(), "Font.Name");
    // An index past either end gives the null node instead of throwing, so 3 and -1 are both
    // harmless with three attributes.
    EXPECT_TRUE(button.Attribute(3).IsNull());
    EXPECT_TRUE(button.Attribute(-1).IsNull());
    EXPECT_TRUE(button.Attribute("caption").IsNull()); // names are case-sensitive

    EXPECT_EQ(document.SelectSingleNode("//sSaveFailed/@Msg").Text(), "保存失败");
    // The element exists but has no such attribute, which gives the same null node as an element
    // that is missing.
    EXPECT_TRUE(document.SelectSingleNode("//sEmpty/@Msg").IsNull());
    EXPECT_TRUE(document.SelectSingleNode("//missing").IsNull());
    EXPECT_EQ(document.SelectSingleNode("//name").Text(), "会计科目");
    EXPECT_EQ(document.SelectNodes("//btnAdd").size(), 2u);
}

TEST(XmlDocumentText, SelectsRelativeToANode) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXML(
        "<MT_User><Components><Component ID='edA'><Required>-1</Required></Component>"
        "<Component ID=\"ed'B\"><Caption>B</Caption></Component></Components>"
        "<gdBody1><Field ID='x'><Required>-1</Required></Field></gdBody1></MT_User>"));
    const XmlNode root = document.DocumentElement();
    const XmlNode components = root.SelectSingleNode("Components");
    ASSERT_TRUE(components);
    EXPECT_EQ(components.ChildNodes().size(), 2u);
    // XPath 1.0 has no doubled quotes: an id with a single quote goes in double quotes.
    EXPECT_THROW(components.SelectSingleNode("Component[@ID='ed''B']"), EXmlError);
    EXPECT_EQ(components.SelectSingleNode("Component[@ID=\"ed'B\"]/Caption").Text(), "B");
    // The predicate compares the text of a child element. Of the two components only edA has a
    // Required child, so the one without it is left out rather than treated as an error.
    const XmlNodeList required = root.SelectNodes("Components/*[Required='-1']");
    ASSERT_EQ(required.size(), 1u);
    EXPECT_EQ(required[0].Attribute("ID").Text(), "edA");
    EXPECT_EQ(root.SelectNodes("gdBody1/*[Required='-1']").size(), 1u);
    EXPECT_TRUE(components.SelectSingleNode("gdBody1").IsNull()); // not a child of Components
}

TEST(XmlDocumentText, IgnoresTheDeclaredEncodingOfText) {
    XmlDocument document;
    // The literal is UTF-8 although it declares GB2312. LoadXML takes the text as it is and merely
    // remembers the declared name; decoding by that name would garble the Chinese text.
    ASSERT_TRUE(document.LoadXML(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><!-- 用户设置 --><MT_User CompanyID=\"\" "
        "ProgID=\"\"><Components /></MT_User>"));
    EXPECT_EQ(document.Encoding(), "GB2312");
    // The two children are the comment and the root element. The declaration is not counted as a
    // node.
    EXPECT_EQ(document.AsNode().ChildNodes().size(), 2u);
    EXPECT_EQ(document.AsNode().ChildNodes()[0].NodeType(), XmlNodeType::Comment);
    EXPECT_EQ(document.AsNode().ChildNodes()[0].Text(), " 用户设置 ");
    // Writing puts the declaration and the top-level nodes on lines of their own, adds nothing
    // inside the root, and shortens an empty element to one tag without a blank.
    EXPECT_EQ(document.Xml(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<!-- 用户设置 -->\n"
                              "<MT_User CompanyID=\"\" ProgID=\"\"><Components/></MT_User>\n");
}

TEST(XmlDocumentText, AProcessingInstructionIsNoDeclaration) {
    // Only "<?xml" followed by a blank declares; "<?xml-stylesheet" is an instruction whose
    // pseudo-attributes say nothing about the document.
    for (const String& text : {String("<?xml-stylesheet href=\"a.xsl\" encoding=\"GB2312\"?>"
                                      "<a>会计</a>"),
                               String("<?xml-note encoding='x\"y'?><a>会计</a>")}) {
        XmlDocument document;
        ASSERT_TRUE(document.LoadXML(text)) << text;
        EXPECT_EQ(document.Encoding(), "") << text;
        const String written = document.Xml();
        // The blank in the searched text matters: the instructions themselves begin with "<?xml-"
        // and are still in the output.
        EXPECT_EQ(written.find("<?xml "), String::npos) << written;
        XmlDocument again;
        ASSERT_TRUE(again.LoadXML(written)) << written << ": " << again.ParseError().Reason;
        // Loading and writing once more must change nothing, which would fail if the instruction
        // were dropped or a declaration added.
        EXPECT_EQ(again.Xml(), written);
        EXPECT_EQ(again.DocumentElement().Text(), "会计");
    }
}

// The name becomes part of the test's name. The text is a std::string and not a C string, so that
// it can hold a zero byte.
struct BrokenDocument {
    const char* name;
    std::string text;
};

// Ten levels of entities, each ten of the one below: a billion copies once expanded.
std::string EntityExpansionBomb() {
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE bomb [<!ENTITY e0 \"lol\">";
    // Each pass defines one entity as ten references to the one before, so the text grows by a
    // short line per level while e9 stands for 10^9 copies of "lol", about 3 GB. The parser has to
    // refuse it before expanding that far.
    for (int level = 1; level < 10; ++level) {
        text += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            text += "&e" + std::to_string(level - 1) + ";";
        text += "\">";
    }
    return text + "]><bomb>&e9;</bomb>";
}

class XmlBrokenDocuments : public ::testing::TestWithParam<BrokenDocument> {};

TEST_P(XmlBrokenDocuments, GiveAReasonAndAnEmptyDocument) {
    XmlDocument document;
    // A good document is loaded first so that the checks below can tell a cleared document from
    // one that kept its old content.
    ASSERT_TRUE(document.LoadXML("<old/>"));
    EXPECT_FALSE(document.LoadXML(GetParam().text));
    EXPECT_NE(document.ParseError().ErrorCode, 0);
    EXPECT_FALSE(document.ParseError().Reason.empty());
    EXPECT_TRUE(document.DocumentElement().IsNull());
    EXPECT_TRUE(document.SelectSingleNode("//old").IsNull());
    EXPECT_EQ(document.Xml(), "");
    ASSERT_TRUE(document.LoadXML("<again/>")); // usable afterwards
    EXPECT_EQ(document.ParseError().ErrorCode, 0);
}

// The zero-byte case passes its length, 3 + 1 + 4 = 8, because a plain literal would end at the
// zero. The names must be unique and free of blanks and punctuation, or the test framework rejects
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlBrokenDocuments,
    ::testing::Values(BrokenDocument{"Empty", ""}, BrokenDocument{"Blank", "   \n"},
                      BrokenDocument{"Unclosed", "<a><b></a>"},
                      BrokenDocument{"TwoRoots", "<a/><b/>"},
                      BrokenDocument{"BadAttribute", "<a x=1/>"},
                      BrokenDocument{"Truncated", "<?xml version=\"1.0\"?><a"},
                      BrokenDocument{"Garbage", "\x01\x02\xFF\xFE junk"},
                      BrokenDocument{"UndefinedEntity", "<a>&nothing;</a>"},
                      BrokenDocument{"TextOnly", "just text"},
                      BrokenDocument{"Nul", std::string("<a>\0</a>", 8)},
                      BrokenDocument{"EntityExpansionBomb", EntityExpansionBomb()}),
    [](const auto& info) { return String(info.param.name); });

TEST(XmlDocumentText, NeverFetchesExternalEntities) {
    XmlDocument document;
    // Loading succeeds even though the entity points to a file; the reference simply adds no text
    // to the element.
    ASSERT_TRUE(document.LoadXML("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM "
                                 "\"file:///etc/passwd\">]><a>&x;</a>"));
    EXPECT_EQ(document.DocumentElement().Text(), "");
}

TEST(XmlDocumentText, ReportsWhereTheErrorIs) {
    XmlDocument document;
    EXPECT_FALSE(document.LoadXML("<a>\n<b>\n</a>"));
    EXPECT_EQ(document.ParseError().Line, 3);
    EXPECT_GT(document.ParseError().LinePos, 0);
}

TEST(XmlDocumentXPath, BadExpressionsAreErrors) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXML("<a><b/></a>"));
    EXPECT_THROW(document.SelectSingleNode("//["), EXmlError);
    // An empty expression is an error too, not an empty list.
    EXPECT_THROW(document.SelectNodes(""), EXmlError);
    EXPECT_THROW(document.SelectNodes("count(//b)"), EXmlError); // a number, not nodes
    // A null node gives the expression nothing to start from, so selecting on it throws instead of
    // finding nothing.
    EXPECT_THROW(XmlNode().SelectSingleNode("b"), EXmlError);
    try {
        document.SelectSingleNode("//a[");
        // Reached only when no exception came, so a silent success fails the test.
        FAIL();
    } catch (const EXmlError& e) {
        EXPECT_NE(e.Message.find("//a["), String::npos);
        // Longer than the fixed beginning of the message, so some reason must follow the quoted
        // expression.
        EXPECT_GT(e.Message.size(), String("Invalid XPath expression '//a['").size()) << e.Message;
    }
}

TEST(XmlDocumentBuild, CreatesAppendsAndWritesText) {
    XmlDocument document;
    EXPECT_TRUE(document.DocumentElement().IsNull());
    XmlNode root = document.AsNode().AppendChild(document.CreateElement("NumberFieldsSetting"));
    root.SetAttribute("Enabled", "True");
    XmlNode child = root.AppendChild(document.CreateElement("MoneyFieldThousand"));
    // Node text is set and read unescaped; escaping happens on writing alone.
    child.SetText("a<b & \"c\" 会计");
    XmlNode attribute = document.CreateAttribute("ID");
    attribute.SetText("x'y");
    // An attribute node appended to an element becomes its attribute, not a child: the output has
    // ID inside the tag.
    child.AppendChild(attribute);
    EXPECT_EQ(document.DocumentElement(), root);
    // No declaration is written because none was loaded. In element text "<" and "&" are escaped
    // while double quotes stay as they are.
    EXPECT_EQ(document.Xml(),
              "<NumberFieldsSetting Enabled=\"True\"><MoneyFieldThousand ID=\"x'y\">a&lt;b &amp; "
              "\"c\" 会计</MoneyFieldThousand></NumberFieldsSetting>\n");

    XmlDocument reread;
    ASSERT_TRUE(reread.LoadXML(document.Xml()));
    EXPECT_EQ(reread.SelectSingleNode("//MoneyFieldThousand").Text(), "a<b & \"c\" 会计");
    EXPECT_EQ(reread.SelectSingleNode("//@ID").Text(), "x'y");

    root.SetAttribute("Enabled", "False"); // replaces the value
    EXPECT_EQ(root.AttributeCount(), 1);
    EXPECT_EQ(root.Attribute("Enabled").Text(), "False");
}

TEST(XmlDocumentBuild, RefusesWhatTheTreeCannotHold) {
    XmlDocument document;
    XmlNode root = document.AsNode().AppendChild(document.CreateElement("a"));
    XmlNode child = root.AppendChild(document.CreateElement("b"));
    EXPECT_THROW(child.AppendChild(root), EXmlError); // a cycle
    EXPECT_THROW(root.AppendChild(root), EXmlError);
    // The document already has its root element, and a second one would make it ill-formed.
    EXPECT_THROW(document.AsNode().AppendChild(document.CreateElement("c")), EXmlError);
    EXPECT_THROW(document.CreateElement("1bad"), EXmlError);
    EXPECT_THROW(document.CreateElement(""), EXmlError);
    EXPECT_THROW(root.SetAttribute("a b", "x"), EXmlError);
    EXPECT_THROW(root.Attribute("x").Text(), EXmlError); // the null node
    XmlDocument other;
    // A node can only be appended within the document that created it, even while both documents
    // are alive.
    EXPECT_THROW(root.AppendChild(other.CreateElement("x")), EXmlError);
    // The child has no attributes, so Attribute(0) is the null node and appending to it throws.
    EXPECT_THROW(child.Attribute(0).AppendChild(root), EXmlError);
}

// Handles keep what they point to alive, whatever happens to the tree or the document.
TEST(XmlDocumentBuild, NodesOutliveReplacedChildrenAndTheirDocument) {
    XmlNode orphan;
    XmlNode replaced;
    XmlNode first;
    {
        XmlDocument document;
        ASSERT_TRUE(document.LoadXML("<a><b>text<c/></b></a>"));
        XmlNode b = document.SelectSingleNode("//b");
        // Taken before SetText, which removes the children of b; from then on this handle is what
        // keeps the element.
        replaced = document.SelectSingleNode("//c");
        b.SetText("new");
        EXPECT_EQ(b.Text(), "new");
        EXPECT_EQ(replaced.NodeName(), "c");
        orphan = document.CreateElement("never-appended");
        orphan.SetAttribute("k", "v");
        first = document.DocumentElement();
        // Loading again swaps the document's content for a new tree. The handle in first still
        // belongs to the old one, including the text set above.
        ASSERT_TRUE(document.LoadXML("<other/>"));
        EXPECT_EQ(first.NodeName(), "a"); // the old content lives on for its handles
    }
    EXPECT_EQ(orphan.Attribute("k").Text(), "v");
    // By now the document itself is destroyed, yet selecting and appending still work from the
    // handles.
    EXPECT_EQ(first.SelectSingleNode("b").Text(), "new");
    first.AppendChild(replaced); // back into the tree
    // SetText had taken the element out of the tree, so the one match is the element just
    // appended.
    EXPECT_EQ(first.SelectNodes("//c").size(), 1u);
}

using XmlDocumentFiles = TemporaryFolder;

TEST_F(XmlDocumentFiles, LoadsTheDeclaredChineseEncodings) {
    struct Case {
        const char* encoding;
        CodePage codePage;
        String text;
    };
    for (const Case& c : {Case{"GB2312", 936, "报表格式录入作业"},
                          Case{"gb2312", 936, "镕"}, // a GBK character outside GB2312
                          Case{"GBK", 936, "会计科目€"}, Case{"BIG5", 950, "會計科目€"}}) {
        // Built as UTF-8 and then turned into bytes of the code page, so that the declaration and
        // the bytes in the file agree.
        const String xml = "<?xml version=\"1.0\" encoding=\"" + String(c.encoding) +
                           "\"?>\n<TfrmBase Caption=\"" + c.text + "\"><sMsg Msg=\"" + c.text +
                           "\"/></TfrmBase>";
        const String path = WriteFile("Lang.Lng", EncodeAnsi(xml, c.codePage));
        XmlDocument document;
        ASSERT_TRUE(document.Load(path)) << c.encoding << ": " << document.ParseError().Reason;
        EXPECT_EQ(document.DocumentElement().Attribute("Caption").Text(), c.text) << c.encoding;
        EXPECT_EQ(document.SelectSingleNode("//sMsg/@Msg").Text(), c.text);
        // The name is kept as the file spells it: "gb2312" stays in lower case.
        EXPECT_EQ(document.Encoding(), c.encoding);
    }
}

TEST_F(XmlDocumentFiles, LoadsUtf8AndUtf16Files) {
    XmlDocument document;
    // A UTF-8 file whose instruction names another encoding is read as UTF-8.
    ASSERT_TRUE(document.Load(WriteFile(
        "pi.xml", "<?xml-stylesheet href=\"a.xsl\" encoding=\"GB2312\"?><a t=\"会计\"/>")))
        << document.ParseError().Reason;
    EXPECT_EQ(document.DocumentElement().Attribute("t").Text(), "会计");
    // The byte order mark is skipped and not taken for text before the root element.
    ASSERT_TRUE(document.Load(WriteFile("a.xml", "\xEF\xBB\xBF<a t=\"会计\"/>")));
    EXPECT_EQ(document.DocumentElement().Attribute("t").Text(), "会计");
    // The mark for little-endian UTF-16. The text has no declaration, so the mark alone tells the
    // encoding.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : std::u16string(u"<a t=\"會\"/>")) {
        // Low byte first, to match the mark: U+6703 is written as 03 67.
        utf16.push_back(char(c & 0xFF));
        utf16.push_back(char(c >> 8));
    }
    ASSERT_TRUE(document.Load(WriteFile("b.xml", utf16))) << document.ParseError().Reason;
    EXPECT_EQ(document.DocumentElement().Attribute("t").Text(), "會");
}

TEST_F(XmlDocumentFiles, MissingOrBrokenFilesGiveAReason) {
    XmlDocument document;
    EXPECT_FALSE(document.Load((folder_ / "missing.Lng").string()));
    EXPECT_NE(document.ParseError().ErrorCode, 0);
    // The reason must name the file, since a file that cannot be opened has no position to report.
    EXPECT_NE(document.ParseError().Reason.find("missing.Lng"), String::npos);
    EXPECT_FALSE(
        document.Load(WriteFile("bad.Lng", "<?xml version=\"1.0\" encoding=\"GBK\"?><a>")));
    EXPECT_FALSE(document.ParseError().Reason.empty());
    // Well-formed but for its encoding name: an unknown encoding fails the load instead of falling
    // back to UTF-8.
    EXPECT_FALSE(
        document.Load(WriteFile("odd.xml", "<?xml version=\"1.0\" encoding=\"nonsense\"?><a/>")));
    EXPECT_FALSE(document.ParseError().Reason.empty());
}

TEST_F(XmlDocumentFiles, SavesInAnEncodingAndLoadsBack) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXML(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><MT_User><c>会计科目 镕 한</c></MT_User>"));
    const String path = (folder_ / "settings.xml").string();
    document.Save(path); // the declared encoding
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("encoding=\"GB2312\""), std::string::npos);
    EXPECT_NE(bytes.find(EncodeAnsi("会计科目", 936)), std::string::npos);
    EXPECT_NE(bytes.find("&#"), std::string::npos); // what GB2312 lacks, as references
    XmlDocument reread;
    ASSERT_TRUE(reread.Load(path)) << reread.ParseError().Reason;
    // The references written for characters outside the encoding are read back as the characters,
    // so saving in a narrow encoding loses nothing.
    EXPECT_EQ(reread.SelectSingleNode("//c").Text(), "会计科目 镕 한");

    // The encoding given here wins over the declared one, and the declaration in the file changes
    // with it, as the last check shows.
    document.Save(path, "UTF-8");
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.SelectSingleNode("//c").Text(), "会计科目 镕 한");
    EXPECT_EQ(reread.Encoding(), "UTF-8");
}

TEST_F(XmlDocumentFiles, AFailedSaveKeepsTheOldFile) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXML("<a/>"));
    const String path = WriteFile("keep.xml", "old");
    // The bad encoding has to be noticed before the target is opened for writing, or the old
    // content would be lost.
    EXPECT_THROW(document.Save(path, "no-such-encoding"), EXmlError);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_THROW(document.Save((folder_ / "no" / "folder.xml").string()), EXmlError);
    // Save does not create missing folders; it fails and leaves nothing behind.
    EXPECT_FALSE(fs::exists(folder_ / "no"));
}

} // namespace
