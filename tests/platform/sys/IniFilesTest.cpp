/*
 * Checks the ini reader and writer against real files, comparing both the values read and the
 * exact bytes left on disk. TMemIniFile collects changes until UpdateFile is called, while
 * TIniFile stores a change as it is made, so tests of the latter read the file while the object is
 * still alive. Look-ups ignore letter case and the first line of a name wins. A rewrite is
 * expected to touch the changed lines and leave comments, line ends, order and undecodable bytes
 * alone.
 */
#include "platform/sys/IniFiles.h"

#include "TemporaryFolder.h"
#include "platform/sys/Files.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::TemporaryFolder;

namespace {

// Sample with one irregularity per line: spaces around the equals sign, a repeated key, a line
// without '=', a section repeated in another case, numbers that do not parse and several kinds of
// quoting. The line ends are CRLF, which must not become part of a value.
const char* const ClientFile = "; client settings\r\n"
                               "[Client Components]\r\n"
                               "LangType = CHT \r\n"
                               "GridViewDataPath=\r\n"
                               "\r\n"
                               "[Server Information]\r\n"
                               "ComputerName=srv1;srv2;\r\n"
                               "ServerPort=300\r\n"
                               "computername=ignored, the first line counts\r\n"
                               "a line without an equals sign\r\n"
                               "\r\n"
                               "[server information]\r\n"
                               "SupportCallBack=yes\r\n"
                               "\r\n"
                               "[Numbers]\r\n"
                               "Hex1=$1F\r\n"
                               "Hex2=0x1f\r\n"
                               "Negative=-12\r\n"
                               "Word=twelve\r\n"
                               "Trailing=12abc\r\n"
                               "Big=4294967296\r\n"
                               "Quoted=\"7\"\r\n"
                               "Empty=\r\n"
                               "\r\n"
                               "[Quotes]\r\n"
                               "Double=\"  spaced  \"\r\n"
                               "Single='x'\r\n"
                               "Unmatched=\"x'\r\n"
                               "Inner=a \"b\" c\r\n"
                               "Equals=a=b=c\r\n"
                               "[WorkDLLPath]\r\n"
                               "A=C_PKG\r\n"
                               "B=/opt/work\r\n";

} // namespace

TEST(IniFiles, ReadsWithClassicSemantics) {
    const TemporaryFolder folder;
    const TMemIniFile ini(folder.Write("TarvixC.ini", ClientFile));

    struct Case {
        const char* Section;
        const char* Ident;
        const char* Expected;
    };
    // The default is a text that occurs nowhere in the file, so an entry that is present but empty
    // can be told from a missing one. One matching pair of quotes is taken off after trimming and
    // the spaces inside it stay; a pair of unlike quotes or quotes inside the text are left alone.
    // A value begins after the first '=', so "Equals=a=b=c" gives "a=b=c".
    const Case strings[] = {
        {"Client Components", "LangType", "CHT"},      // trimmed
        {"client components", "LANGTYPE", "CHT"},      // case ignored
        {"Client Components", "GridViewDataPath", ""}, // present and empty: not the default
        {"Client Components", "Missing", "<default>"},
        {"Missing Section", "LangType", "<default>"},
        {"Server Information", "ComputerName", "srv1;srv2;"}, // the first of two lines
        {"Server Information", "SupportCallBack", "yes"},     // the repeated section is merged
        {"Server Information", "a line without an equals sign", "<default>"},
        {"Quotes", "Double", "  spaced  "},
        {"Quotes", "Single", "x"},
        {"Quotes", "Unmatched", "\"x'"},
        {"Quotes", "Inner", "a \"b\" c"},
        {"Quotes", "Equals", "a=b=c"},
        {"", "client settings", "<default>"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(ini.ReadString(c.Section, c.Ident, "<default>"), c.Expected)
            << "[" << c.Section << "] " << c.Ident;

    // A text that is not a number as a whole gives the default 99: "12abc" does not read as 12.
    // "$1F" and "0x1f" are both 16 + 15 = 31. 4294967296 is 2 to the power of 32 and does not fit
    // an int; cutting it to 32 bits would give 0 instead of the default. Quotes are removed before
    // parsing, so "7" in quotes counts.
    const std::pair<const char*, int> integers[] = {
        {"Hex1", 31}, {"Hex2", 31},  {"Negative", -12}, {"Word", 99},    {"Trailing", 99},
        {"Big", 99},  {"Quoted", 7}, {"Empty", 99},     {"Missing", 99},
    };
    for (const auto& [ident, expected] : integers)
        EXPECT_EQ(ini.ReadInteger("Numbers", ident, 99), expected) << ident;
    EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 211), 300);
    // A bool is read as a number: 31 is not zero and so true, while text that does not parse, or
    // an empty value, gives the default passed in.
    EXPECT_TRUE(ini.ReadBool("Numbers", "Hex1", false));
    EXPECT_FALSE(ini.ReadBool("Numbers", "Empty", false));
    EXPECT_TRUE(ini.ReadBool("Numbers", "Word", true));
    EXPECT_FALSE(ini.ReadBool("Server Information", "SupportCallBack", false))
        << "\"yes\" is no number";

    // Sections come in file order under the spelling of their first header, and the repeated
    // "[server information]" adds no second entry.
    EXPECT_EQ(ini.ReadSections(), (std::vector<String>{"Client Components", "Server Information",
                                                       "Numbers", "Quotes", "WorkDLLPath"}));
    // The second "computername" and the line without an equals sign are left out, and the key from
    // the repeated section follows those of the first.
    EXPECT_EQ(ini.ReadSection("server information"),
              (std::vector<String>{"ComputerName", "ServerPort", "SupportCallBack"}));
    EXPECT_EQ(ini.ReadSectionValues("WorkDLLPath"),
              (std::vector<String>{"A=C_PKG", "B=/opt/work"}));
    // The value part is already unquoted here, as ReadString would return it.
    EXPECT_EQ(ini.ReadSectionValues("Quotes").front(), "Double=  spaced  ");
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
    EXPECT_TRUE(ini.SectionExists("NUMBERS"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("Client Components", "gridviewdatapath"));
    EXPECT_FALSE(ini.ValueExists("Client Components", "Missing"));
}

TEST(IniFiles, IntegerTexts) {
    // The sign stands before the hex prefix: "-$10" is -16, while "$-1" is refused. A prefix
    // without digits, a second sign or a trailing space fails as well. The smallest int is written
    // as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const std::tuple<const char*, bool, int> cases[] = {
        {"0", true, 0},
        {"+5", true, 5},
        {"-$10", true, -16},
        {"$ff", true, 255},
        {"0X7fffffff", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"--1", false, 0},
        {"1.5", false, 0},
        {"1 ", false, 0},
        {"$-1", false, 0},
    };
    for (const auto& [text, ok, expected] : cases) {
        // Matches none of the expected results, so a call that reports success without setting the
        // value is caught. What a failed call leaves here is not checked.
        int value = 12345;
        EXPECT_EQ(TryParseIniInteger(text, value), ok) << text;
        if (ok) {
            EXPECT_EQ(value, expected) << text;
        }
    }
}

TEST(IniFiles, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite) {
    // Fixes the code page for the whole test, because the bytes compared below depend on it.
    const ScopedSystemCodePage systemPage(CP_GBK);
    const TemporaryFolder folder;
    const String fileName = folder / "UserDef.ini";
    {
        TIniFile ini(fileName);
        EXPECT_EQ(ini.ReadString("VoucherFormatDef", "R_1", "<New>"), "<New>");
        EXPECT_TRUE(ini.ReadSections().empty());
        // Erasing a section or key that does not exist is no change and must not create the file.
        ini.EraseSection("VoucherFormatDef");
        ini.DeleteKey("VoucherFormatDef", "R_1");
        EXPECT_FALSE(FileExists(fileName)) << "nothing changed, nothing written";
        // The first real change creates the file with its section header. A new file gets plain
        // "\n" line ends, as the comparison below shows.
        ini.WriteString("VoucherFormatDef", "KOVI27_A$EQUAL$1", "格式一");
    }
    // "格式一" in code page 936.
    EXPECT_EQ(folder.Read("UserDef.ini"),
              "[VoucherFormatDef]\nKOVI27_A$EQUAL$1=\xB8\xF1\xCA\xBD\xD2\xBB\n");
    // A fresh object has to decode the bytes again, and it finds the entry although section and
    // key are given in lower case.
    EXPECT_EQ(TIniFile(fileName).ReadString("voucherformatdef", "kovi27_a$equal$1", ""), "格式一");
}

// A file of many sections (a generated layout file, say) reads in linear time; a section
// repeated in another case still merges into the first.
TEST(IniFiles, AFileOfManySectionsReadsWhole) {
    const TemporaryFolder folder;
    String text;
    constexpr int sections = 60000;
    for (int i = 0; i < sections; ++i)
        text += "[Layout" + std::to_string(i) + "]\nWidth=" + std::to_string(i) + "\n";
    // Repeats Layout7 in capitals at the very end. Height joins the first Layout7, whose Width
    // stays 7 because the earlier line counts, and the number of sections stays 60000.
    text += "[LAYOUT7]\nHeight=70\nWidth=ignored\n";
    const TMemIniFile ini(folder.Write("many.ini", text));
    EXPECT_EQ(ini.ReadSections().size(), std::size_t{sections});
    EXPECT_EQ(ini.ReadInteger("layout59999", "Width", -1), 59999);
    EXPECT_EQ(ini.ReadSection("Layout7"), (std::vector<String>{"Width", "Height"}));
    EXPECT_EQ(ini.ReadString("Layout7", "Width", ""), "7");
    EXPECT_EQ(ini.ReadInteger("Layout7", "Height", -1), 70);
    // Layout59999 stands directly before the repeated header and must not receive the entries that
    // follow it.
    EXPECT_FALSE(ini.ValueExists("Layout59999", "Height"));
}

// The entries under a repeated header belong to the first section of its name, wherever the
// header stands; a rewrite leaves them where they are.
TEST(IniFiles, ARepeatedSectionContinuesTheFirstInPlace) {
    const TemporaryFolder folder;
    const String fileName = folder.Write("repeated.ini", "[A]\nx=1\n"
                                                         "[B]\ny=2\n"
                                                         "[a]\nz=3\nx=ignored\n"
                                                         "[C]\n");
    TMemIniFile ini(fileName);
    EXPECT_EQ(ini.ReadSections(), (std::vector<String>{"A", "B", "C"}));
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<String>{"x", "z"}));
    EXPECT_EQ(ini.ReadSection("B"), (std::vector<String>{"y"}));
    EXPECT_EQ(ini.ReadString("a", "z", ""), "3");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    // The line of z stands under the later "[a]" and is changed there, not moved up to the first
    // header.
    ini.WriteString("A", "z", "4");
    // A new key goes to the end of the first part, after "x=1", even though the section continues
    // further down.
    ini.WriteString("A", "w", "5");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("repeated.ini"), "[A]\nx=1\nw=5\n"
                                           "[B]\ny=2\n"
                                           "[a]\nz=4\nx=ignored\n"
                                           "[C]\n");
    // Both lines named x have to go. If just "x=1" were removed, the hidden "x=ignored" would
    // become the first line of that name and show up as the value.
    ini.DeleteKey("A", "x");
    EXPECT_FALSE(ini.ValueExists("A", "x")) << "every line of the name goes";
    // Erases both parts, the one under "[A]" and the one under "[a]", so the name is gone from the
    // list.
    ini.EraseSection("a");
    EXPECT_EQ(ini.ReadSections(), (std::vector<String>{"B", "C"}));
}

// Deleting an entry of the first part of a repeated section is a change like any other: a
// writing ini file stores it at once.
TEST(IniFiles, DeletingAnEntryOfTheFirstPartOfARepeatedSectionIsStored) {
    const TemporaryFolder folder;
    const String fileName = folder.Write("repeated.ini", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n");
    TIniFile ini(fileName);
    // The first part is left with no entries, yet its header stays in the file. The file is read
    // while ini still exists, so the change cannot be waiting for the destructor.
    ini.DeleteKey("A", "x");
    EXPECT_EQ(folder.Read("repeated.ini"), "[A]\n[B]\ny=2\n[a]\nz=3\n");
    EXPECT_FALSE(TMemIniFile(fileName).ValueExists("A", "x"));
}

TEST(IniFiles, WritesKeepTheRestOfTheFile) {
    const TemporaryFolder folder;
    const String fileName = folder.Write("KOVI27C.ugs", "; layouts\r\n"
                                                        "[cdsMain]\r\n"
                                                        "TE001 = 0;10\r\n"
                                                        "\r\n"
                                                        "[cdsBody1]\r\n"
                                                        "TF002=1;8;#,##0.00\r\n");
    TMemIniFile ini(fileName);
    // The changed line is written anew with the key as spelled in this call and without spaces
    // around '=': "TE001 = 0;10" becomes "te001=1;12". The header keeps its spelling from the
    // file.
    ini.WriteString("CDSMAIN", "te001", "1;12");
    // A new key is put before the blank line that ends the section, so the gap to the next header
    // survives.
    ini.WriteString("cdsMain", "TE002", "0;8");
    ini.WriteInteger("cdsBody1", "Count", -3);
    // A section that does not exist yet is added at the end after a blank line, and true is stored
    // as 1. The added lines take the CRLF ends of the file.
    ini.WriteBool("New", "Flag", true);
    EXPECT_EQ(folder.Read("KOVI27C.ugs").find("1;12"), String::npos)
        << "kept in memory until UpdateFile";
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("KOVI27C.ugs"), "; layouts\r\n"
                                          "[cdsMain]\r\n"
                                          "te001=1;12\r\n"
                                          "TE002=0;8\r\n"
                                          "\r\n"
                                          "[cdsBody1]\r\n"
                                          "TF002=1;8;#,##0.00\r\n"
                                          "Count=-3\r\n"
                                          "\r\n"
                                          "[New]\r\n"
                                          "Flag=1\r\n");

    // Takes a blank line along with the section, so a single one is left between "TE002=0;8" and
    // "[New]".
    ini.EraseSection("CDSBODY1");
    // Finds the line that now reads "te001", because the key is compared without regard to case.
    ini.DeleteKey("cdsMain", "TE001");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("KOVI27C.ugs"), "; layouts\r\n"
                                          "[cdsMain]\r\n"
                                          "TE002=0;8\r\n"
                                          "\r\n"
                                          "[New]\r\n"
                                          "Flag=1\r\n");
}

TEST(IniFiles, TwoWritersOnOneFileKeepBothChanges) {
    const TemporaryFolder folder;
    const String fileName = folder / "KOVI27C.ugs";
    // Both objects are made while the file does not exist, so neither knows of the other's entry
    // from its construction.
    TIniFile first(fileName);
    TIniFile second(fileName);
    first.WriteString("cdsMain", "TE001", "0;10");
    // The section written by first has to survive this write, so storing only what second saw at
    // the start would lose it.
    second.WriteString("cdsBody1", "TF002", "1;8");
    // Deletes nothing, but comes from the object that did not write cdsBody1; the entry stored by
    // second must still be there afterwards.
    first.DeleteKey("cdsBody1", "Missing");
    const TMemIniFile reader(fileName);
    EXPECT_EQ(reader.ReadString("cdsMain", "TE001", ""), "0;10");
    EXPECT_EQ(reader.ReadString("cdsBody1", "TF002", ""), "1;8");
}

TEST(IniFiles, ValuesReadBackAsWritten) {
    const TemporaryFolder folder;
    const String fileName = folder / "round.ini";
    // Texts that a plain "key=value" line would not give back: reading trims outer spaces and
    // takes off a matching pair of quotes, so the writer has to protect both. The others look like
    // a comment, a header or a second equals sign but stand after the first '=' and are ordinary
    // text.
    const String values[] = {
        "",       " leading", "trailing ",       "\"quoted\"",      "'single'",
        "\"half", "a=b",      "; not a comment", "[not a section]", "报表格式录入作业"};
    {
        // The block ends before the values are read, so the second object takes them from the file
        // and not from memory.
        TIniFile ini(fileName);
        for (std::size_t i = 0; i < std::size(values); ++i)
            ini.WriteString("S", "K" + std::to_string(i), values[i]);
    }
    const TIniFile ini(fileName);
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ini.ReadString("S", "K" + std::to_string(i), "<default>"), values[i])
            << values[i];
}

TEST(IniFiles, RefusesWhatTheFormatCannotHold) {
    const TemporaryFolder folder;
    TMemIniFile ini(folder / "x.ini");
    // Each refused text would come back as something else. A line break would start a new line,
    // and a key "a=b" would be split at its first '=' into key "a" and value "b=v". A leading ';'
    // makes the line a comment, and a ']' in a section name ends the header early.
    EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", "", "v"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", ";K", "v"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", " K", "v"), EIniFileError);
    EXPECT_THROW(ini.WriteString("a]b", "K", "v"), EIniFileError);
    EXPECT_TRUE(ini.ReadSections().empty()) << "a refused write changes nothing";

    // A folder where the file should be cannot be read; neither can a file in a missing folder
    // be written.
    EXPECT_THROW(TMemIniFile{folder.Path()}, EIniFileError);
    // A missing folder is no error on construction, which merely finds no file, nor for a change
    // held in memory; it shows when UpdateFile has to store the file.
    TMemIniFile nowhere(folder / "missing/x.ini");
    nowhere.WriteString("S", "K", "v");
    EXPECT_THROW(nowhere.UpdateFile(), EIniFileError);
}

TEST(IniFiles, Utf8FilesWithByteOrderMarkStayUtf8) {
    const TemporaryFolder folder;
    // The first three bytes are the UTF-8 byte order mark. They decide the encoding of this file,
    // and no code page is set for the test.
    const String fileName = folder.Write("lang.ini", "\xEF\xBB\xBF[文字]\n名称=会计科目\n");
    TIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString("文字", "名称", ""), "会计科目");
    // The new line has to be encoded like the rest of the file, and the mark must still be in
    // front afterwards.
    ini.WriteString("文字", "其他", "值");
    EXPECT_EQ(folder.Read("lang.ini"), "\xEF\xBB\xBF[文字]\n名称=会计科目\n其他=值\n");
}

TEST(IniFiles, FilesAreInTheSystemCodePage) {
    const TemporaryFolder folder;
    struct Case {
        CodePage SystemPage;
        const char* Bytes; // "[会计]\n科目=报表\n" in that code page
    };
    // The same two lines in each page, with the characters usual there. Every character takes two
    // bytes, and reading them under the wrong page would give other text, so the look-up by
    // section and key would fail.
    const Case cases[] = {
        {CP_GBK, "[\xBB\xE1\xBC\xC6]\n\xBF\xC6\xC4\xBF=\xB1\xA8\xB1\xED\n"},
        {CP_BIG5, "[\xB7\x7C\xAD\x70]\n\xAC\xEC\xA5\xD8=\xB3\xF8\xAA\xED\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SystemPage);
        const ScopedSystemCodePage systemPage(c.SystemPage);
        // Holds the simplified form under GBK and the traditional one under Big5; the key "科目" is
        // written alike in both.
        const String traditional = c.SystemPage == CP_BIG5 ? "會計" : "会计";
        const String subject = "科目";
        const String report = c.SystemPage == CP_BIG5 ? "報表" : "报表";
        const String fileName = folder.Write("cp.ini", c.Bytes);
        TIniFile ini(fileName);
        EXPECT_EQ(ini.ReadString(traditional, subject, ""), report);
        ini.WriteString(traditional, subject, report);
        EXPECT_EQ(folder.Read("cp.ini"), c.Bytes) << "written back in the same bytes";
    }

    // What the code page cannot hold is written as '?', and a stray NUL does not cut the file.
    const ScopedSystemCodePage systemPage(CP_GBK);
    // The length is given because of the NUL: 4 bytes for the header, 6 for the line of A and 4
    // for the line of B make 14. Finding B shows that reading goes on past the NUL.
    const String fileName = folder.Write("nul.ini", String("[S]\nA=x\0y\nB=2\n", 14));
    TIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString("S", "B", ""), "2");
    // The euro sign has a place in this code page and is stored as the single byte 0x80. The new
    // line adds 6 bytes, which makes the 20 compared below, NUL included.
    ini.WriteString("S", "C", "€ok");
    EXPECT_EQ(folder.Read("nul.ini"), String("[S]\nA=x\0y\nB=2\nC=\x80ok\n", 20));
}

TEST(IniFiles, RewritingKeepsBytesThatDoNotDecode) {
    const ScopedSystemCodePage systemPage(CP_GBK);
    const TemporaryFolder folder;
    // A line typed in UTF-8 into a GBK file, and a lone lead byte: neither decodes cleanly.
    const String foreign = "Note=\xE4\xBC\x9A\xE8\xAE\xA1 \x81\n";
    const String fileName = folder.Write("mixed.ini", "[S]\n" + foreign + "A=1\n");
    TIniFile ini(fileName);
    // Changes the line after the foreign one. The foreign line must come out byte for byte as it
    // was, which decoding and encoding it again could not ensure.
    ini.WriteString("S", "A", "2");
    EXPECT_EQ(folder.Read("mixed.ini"), "[S]\n" + foreign + "A=2\n");
}
