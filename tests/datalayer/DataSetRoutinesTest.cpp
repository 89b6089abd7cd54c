// The shared data-set routines on the document data sets of the stand-in application server.
#include "datalayer/DataSetRoutines.h"

#include "DataModuleFixture.h"

#include <filesystem>

using namespace kovi;
using namespace kovi::test;

namespace {

// Runs the shared data-set routines against the head and body of a logged-in document module, so
// cascading deletes, conditional opens, packet fetches and the search for empty fields work on
// rows the seeded server delivered. Each test logs in first and then calls the routine on the
// module's client data sets. Results are read from the client's cursor and record counts and, for
// deletes, also from the database file after the changes were applied. A failed query is traced
// through the alert logs in the client folder and the scripted dialogs.
class DataSetRoutinesTest : public DataModuleTest {
protected:
    int BodyRows(const String& key) {
        return std::stoi(Stored("SELECT COUNT(*) FROM ACTTF WHERE TF001 = ?1", key));
    }
    bool AlertLogWritten(const String& name) const {
        const std::filesystem::path folder = ClientFolder() + "Log";
        // The iterator below throws on a folder that does not exist, so a missing Log folder is
        // answered first, as nothing logged.
        if (!std::filesystem::exists(folder))
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("Alert_" + name + "_"))
                return true;
        }
        return false;
    }
};

TEST_F(DataSetRoutinesTest, DeletingAHeadDeletesEveryBodyRowFirst) {
    // DP01 keeps a single body row: a loop that stops at the first record would leave it.
    {
        appserver::Database db(DatabaseFile());
        // Keeps only the lowest line number. It runs before the login, so the head arrives on the
        // client with one nested row.
        db.Execute("DELETE FROM ACTTF WHERE TF001 = 'DP01' AND TF002 <> (SELECT MIN(TF002) FROM "
                   "ACTTF WHERE TF001 = 'DP01')");
    }
    LogIn();
    int deletes = 0;
    module->cdsMain->AfterDelete = [&](TDataSet*) {
        ++deletes;
    };
    for (const char* key : {"IS01", "DP01"}) {
        Head(key);
        ASSERT_GT(module->cdsBody1->RecordCount(), 0) << key;
        EXPECT_TRUE(DeleteRecordCascade(module->cdsMain, false, true));
        EXPECT_FALSE(module->cdsMain->Locate("TE001", Variant(key)));
    }
    // The handlers were off while deleting and are back.
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(module->cdsMain->AfterDelete);
    // Until this call the deletes are only changes held by the client; the stored counts below are
    // zero only if head and lines were both sent.
    ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
    EXPECT_EQ(BodyRows("IS01"), 0);
    EXPECT_EQ(BodyRows("DP01"), 0);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ACTTE WHERE TE001 = ?1", "IS01"), "0");
    // Without a data set there is nothing to delete, which counts as success.
    EXPECT_TRUE(DeleteRecordCascade(nullptr, true, true));
}

TEST_F(DataSetRoutinesTest, OpenWithConditionReportsAFailedQueryInsteadOfAnEmptyResult) {
    LogIn();
    struct Case {
        const char* condition;
        int rows;
    };
    // "All" in either spelling and an empty condition both select the three seeded reports. The
    // text starts as "old" to show that a successful open clears it.
    for (const Case c : {Case{"All", 3}, Case{"aLL", 3}, Case{"", 3}, Case{"TE001 = 'BS01'", 1}}) {
        String failure = "old";
        EXPECT_TRUE(OpenWithCondition(module->cdsMain, c.condition, "TE001", &failure));
        EXPECT_EQ(module->cdsMain->RecordCount(), c.rows) << c.condition;
        EXPECT_EQ(failure, "");
    }

    // A caller that reports the failure itself gets the message; nothing is shown.
    String failure;
    // The server cannot run a query on an unknown column. The data set must end up closed, because
    // an open one with no rows would look like a valid empty result.
    EXPECT_FALSE(OpenWithCondition(module->cdsMain, "NO_SUCH_COLUMN = 1", "", &failure));
    EXPECT_FALSE(module->cdsMain->Active());
    EXPECT_NE(failure, "");
    EXPECT_TRUE(AlertLogWritten("knlBase-103"));
    EXPECT_TRUE(dialogs_.Shown().empty());

    // Otherwise the user is told.
    dialogs_.Answer(platform::mrOk);
    EXPECT_FALSE(OpenWithCondition(module->cdsMain, "TE001 = 'A' OR (", ""));
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_TRUE(dialogs_.Shown()[0].Message.starts_with(QueryFailedText));
    EXPECT_EQ(dialogs_.Shown()[0].DialogType, platform::TMsgDlgType::mtError);
}

TEST_F(DataSetRoutinesTest, LastAndPacketsAtTheEnd) {
    module->HeadCondition = "1=1";
    LogIn();
    // One record per packet and no fetching on demand: of the three reports only the first is
    // loaded, and later ones come only when a routine asks for them.
    module->cdsMain->SetPacketRecords(1);
    module->cdsMain->SetFetchOnDemand(false);
    ASSERT_TRUE(OpenWithCondition(module->cdsMain, "All", "TE001"));
    EXPECT_EQ(module->cdsMain->RecordCount(), 1);
    int stateChanges = 0;
    platform::TDataSource source;
    source.SetDataSet(module->cdsMain);
    source.OnStateChange = [&](platform::TDataSource*) {
        ++stateChanges;
    };
    // Not at the end: nothing is fetched.
    module->cdsMain->First();
    LastOrNextPacket(module->cdsMain);
    EXPECT_EQ(module->cdsMain->RecordCount(), 1);
    module->cdsMain->Next();
    ASSERT_TRUE(module->cdsMain->Eof());
    // Stepping past the only loaded record set Eof, so one packet is fetched and the count goes
    // from 1 to 2. The source's handler stays silent meanwhile and is set again afterwards.
    FetchPacketAtEnd(module->cdsMain, &source);
    EXPECT_EQ(module->cdsMain->RecordCount(), 2);
    EXPECT_TRUE(source.OnStateChange);
    module->cdsMain->Last();
    module->cdsMain->Next();
    LastOrNextPacket(module->cdsMain);
    EXPECT_EQ(module->cdsMain->RecordCount(), 3);
    EXPECT_EQ(stateChanges, 0);
}

TEST_F(DataSetRoutinesTest, FirstEmptyFieldOfTheDataSetsEntry) {
    LogIn();
    TDataSet* head = module->cdsMain;
    head->Edit();
    head->FieldByName("TE002")->SetAsString("  ");
    head->FieldByName("TE004")->SetAsString("");
    TField* field = nullptr;
    // The entry is found by the data set's name in any letter case, so the cdsBody1 part is passed
    // over. TE001 is filled, and TE002 holds only blanks, which count as empty.
    EXPECT_TRUE(FindFirstEmptyField(head, "cdsBody1:TF002;CDSMAIN:TE001,TE002,TE004", field));
    EXPECT_EQ(field, head->FieldByName("TE002"));
    // Read-only and hidden fields do not count.
    head->FieldByName("TE002")->SetReadOnly(true);
    // TE002 is now read-only and NOSUCH is no field of the head; both are skipped without an
    // error.
    EXPECT_TRUE(FindFirstEmptyField(head, "cdsMain:TE002,NOSUCH,TE004", field));
    EXPECT_EQ(field, head->FieldByName("TE004"));
    head->FieldByName("TE004")->SetVisible(false);
    EXPECT_FALSE(FindFirstEmptyField(head, "cdsMain:TE002,TE004", field));
    // A search without a hit also clears the field left by the previous one.
    EXPECT_EQ(field, nullptr);
    // A list with no entry for this data set gives no field, even though the head has empty ones.
    EXPECT_FALSE(FindFirstEmptyField(head, "cdsBody1:TF002", field));
    EXPECT_FALSE(FindFirstEmptyField(head, "", field));
    EXPECT_FALSE(FindFirstEmptyField(nullptr, "cdsMain:TE002", field));
    head->Cancel();
}

} // namespace
