// Grid layout files: per-user and shared files of the client configuration's layout folder.
#include "datalayer/GridLayouts.h"

#include "DataModuleFixture.h"
#include "platform/sys/IniFiles.h"

using namespace kovi;
using namespace kovi::test;

namespace {

// The data set's name picks the section of a layout file and each field's name picks its line
// there. A line reads position;width, and a number field adds its display format as a third part.
// The constructor creates the fields in the order CODE, NAME, AMOUNT, which is the starting order
// for each Order() check.
class GridLayoutsTest : public DataModuleTest {
protected:
    GridLayoutsTest() {
        dataSet.SetName("cdsMain");
        dataSet.FieldDefs().Add("CODE", platform::TFieldType::ftString, 10);
        dataSet.FieldDefs().Add("NAME", platform::TFieldType::ftString, 20);
        dataSet.FieldDefs().Add("AMOUNT", platform::TFieldType::ftFloat);
        dataSet.CreateDataSet();
    }

    // The client configuration with a layout folder (empty: not configured).
    void LayoutFolder(const String& folder) {
        // The folder is the last item in the text, so an empty argument leaves the key present
        // with nothing after the equals sign.
        folder_.Write("client/TarvixC.ini", "[Server Information]\nComputerName=127.0.0.1\n"
                                            "[Client Components]\nGridViewDataPath=" +
                                                folder + "\n");
    }
    String Line(const String& file, const String& field) const {
        return platform::TMemIniFile(file).ReadString("cdsMain", field, "<none>");
    }
    std::vector<String> Order() const {
        std::vector<String> names;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            names.push_back(dataSet.Fields()[i]->FieldName());
        return names;
    }

    TClientDataSet dataSet;
};

TEST_F(GridLayoutsTest, TheUserReadsTheSharedLayoutUntilSavingOwnsOne) {
    // Configured without a trailing delimiter, spelt "\" as stored settings spell it.
    LayoutFolder(folder_.Path() + "layouts\\views");
    const String shared =
        folder_.Write("layouts/views/KOVI27C.ugs", "[cdsMain]\nAMOUNT=0;12;#,##0.00\nCODE=2;8\n");
    LoadGridLayout("ADMIN", "KOVI27C", &dataSet);
    // AMOUNT moves to 0, giving AMOUNT, CODE, NAME; then CODE moves to 2. NAME has no line in the
    // file and ends up in the gap at 1.
    EXPECT_EQ(Order(), (std::vector<String>{"AMOUNT", "NAME", "CODE"}));
    EXPECT_EQ(dataSet.FieldByName("AMOUNT")->DisplayWidth(), 12);
    EXPECT_EQ(dataSet.FieldByName("AMOUNT")->DisplayFormat(), "#,##0.00");

    dataSet.FieldByName("NAME")->SetDisplayWidth(30);
    dataSet.FieldByName("AMOUNT")->SetDisplayFormat("");
    SaveGridLayout("ADMIN", "KOVI27C", &dataSet);
    const String own = folder_ / "layouts/views/ADMIN/KOVI27C.ugs";
    EXPECT_EQ(GridLayoutFileToRead("ADMIN", "KOVI27C"), own);
    EXPECT_EQ(Line(own, "NAME"), "1;30");
    // A number field without a format ends its line with ";" and keeps no format.
    EXPECT_EQ(Line(own, "AMOUNT"), "0;12;");
    EXPECT_EQ(Line(shared, "NAME"), "<none>");
    // The saved line has an empty third part. Loading it must leave the format set here alone: an
    // empty format in the file does not clear the field's own.
    dataSet.FieldByName("AMOUNT")->SetDisplayFormat("0.0");
    LoadGridLayout("ADMIN", "KOVI27C", &dataSet);
    EXPECT_EQ(dataSet.FieldByName("AMOUNT")->DisplayFormat(), "0.0");
    // Another user still reads the shared file.
    EXPECT_EQ(GridLayoutFileToRead("CLERK", "KOVI27C"), shared);
}

TEST_F(GridLayoutsTest, TheDefaultFolderIsFoundInAnyCase) {
    LayoutFolder("");
    folder_.Write("client/C_DATA/KOVI27C.ugs", "[cdsMain]\nNAME=0;7\n");
    LoadGridLayout("", "KOVI27C", &dataSet);
    EXPECT_EQ(Order(), (std::vector<String>{"NAME", "CODE", "AMOUNT"}));
    // Saving has to reuse the existing folder as it is spelt on disk. Creating a second one in
    // another spelling would break the path comparison below wherever file names are
    // case-sensitive.
    SaveGridLayout("ADMIN", "KOVI27C", &dataSet);
    EXPECT_EQ(GridLayoutFileToRead("ADMIN", "KOVI27C"),
              folder_ / "client/C_DATA/ADMIN/KOVI27C.ugs");
}

TEST_F(GridLayoutsTest, ABadLineChangesNothingOfItsField) {
    LayoutFolder(folder_.Path() + "layouts");
    // With three fields the valid positions are 0 to 2, so 9 is out of range and x is no number;
    // in both lines the good width 40 must be dropped too. AMOUNT=1;15 is valid and still applies
    // after the bad lines, and NOSUCH matches no field. CODE stands twice with both lines
    // unusable, so it does not matter which one is read.
    folder_.Write("layouts/KOVI27C.ugs", "[cdsMain]\nCODE=9;40\nNAME=x;40\nAMOUNT=1;15\n"
                                         "NOSUCH=0;1\nCODE=;\n");
    dataSet.FieldByName("CODE")->SetDisplayWidth(10);
    LoadGridLayout("", "KOVI27C", &dataSet);
    EXPECT_EQ(dataSet.FieldByName("CODE")->DisplayWidth(), 10);
    EXPECT_EQ(dataSet.FieldByName("NAME")->DisplayWidth(), 20);
    EXPECT_EQ(dataSet.FieldByName("AMOUNT")->DisplayWidth(), 15);
    EXPECT_EQ(Order(), (std::vector<String>{"CODE", "AMOUNT", "NAME"}));
}

// The data sets of one program share one file: each takes its own section; those without a
// name take none.
TEST_F(GridLayoutsTest, TheDataSetsOfAProgramTakeTheirSectionsOfOneFile) {
    LayoutFolder(folder_.Path() + "layouts");
    // The section with the empty name is there as bait: a lookup by the nameless set's empty name
    // would find CODE=2;3 and change its width from 4 to 3.
    folder_.Write("layouts/KOVI27C.ugs", "[cdsMain]\nNAME=0;7\n[cdsBody1]\nLINE=0;9\n"
                                         "[]\nCODE=2;3\n");
    TClientDataSet body;
    body.SetName("cdsBody1");
    body.FieldDefs().Add("LINE", platform::TFieldType::ftString, 4);
    body.CreateDataSet();
    TClientDataSet nameless;
    nameless.FieldDefs().Add("CODE", platform::TFieldType::ftString, 4);
    nameless.CreateDataSet();
    // A null entry in the list is skipped, and the sets after it are still loaded.
    LoadGridLayouts("", "KOVI27C", {&dataSet, nullptr, &nameless, &body});
    EXPECT_EQ(Order(), (std::vector<String>{"NAME", "CODE", "AMOUNT"}));
    EXPECT_EQ(dataSet.FieldByName("NAME")->DisplayWidth(), 7);
    EXPECT_EQ(body.FieldByName("LINE")->DisplayWidth(), 9);
    EXPECT_EQ(nameless.FieldByName("CODE")->DisplayWidth(), 4);
    // Without a named data set nothing is looked up, not even a bad user's folder.
    EXPECT_NO_THROW(LoadGridLayouts("../ADMIN", "KOVI27C", {&nameless}));
}

TEST_F(GridLayoutsTest, AUserIdentifierCannotLeaveTheFolder) {
    LayoutFolder(folder_.Path() + "layouts");
    // Both slash and backslash count as separators, and the bare parent folder is refused although
    // it contains neither. Saving and loading must each refuse, since either one builds a path
    // from the user identifier.
    for (const char* user : {"..", "../ADMIN", "a/b", "a\\b"}) {
        EXPECT_THROW(SaveGridLayout(user, "KOVI27C", &dataSet), platform::EInOutError) << user;
        EXPECT_THROW(LoadGridLayout(user, "KOVI27C", &dataSet), platform::EInOutError) << user;
    }
}

} // namespace
