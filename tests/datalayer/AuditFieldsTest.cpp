// Audit fields, FLAG and applying changes, against the stand-in application server in process.
#include "DataModuleFixture.h"

using namespace kovi;
using namespace kovi::test;

namespace {

// Looks at a record from two sides: Text and Flag read the client's copy, while Stored and
// StoredHeadFlag read the server's table. A test on saving needs both, since the copies differ
// until a save succeeds.
class AuditTest : public DataModuleTest {
protected:
    void SetUp() override { LogIn(); }

    TClientDataSet& head() const { return *module->cdsMain; }
    TClientDataSet& body() const { return *module->cdsBody1; }
    String Flag(const TDataSet& dataSet) const { return Text(&dataSet, "FLAG"); }

    // Reads the heads again, as a query does.
    void Reopen() {
        // Needed after StoreHeadFlag, which writes to the table behind the client's copy. The
        // heads are opened before the data sets nested in them.
        module->OpenDocument();
        module->OpenNestedDataSets();
    }
};

TEST_F(AuditTest, ANewRecordIsStampedOnceAndStoredWithFlagOne) {
    head().Append();
    EXPECT_EQ(Text(&head(), "COMPANY"), "DEMO");
    EXPECT_EQ(Text(&head(), "CREATOR"), "ADMIN");
    EXPECT_EQ(Text(&head(), "USR_GROUP"), "G01");
    EXPECT_EQ(Text(&head(), "CREATE_DATE"), ServerToday);
    EXPECT_EQ(Text(&head(), "MODIFIER"), "");
    // A negative FLAG marks a change that is counted but not yet saved; its size is the value the
    // save will store.
    EXPECT_EQ(Flag(head()), "-1");
    head().FieldByName("TE001")->SetAsString("NEW1");
    head().Post();
    // Editing the new record again before the save does not count.
    head().Edit();
    head().FieldByName("TE002")->SetAsString("新报表");
    head().Post();
    EXPECT_EQ(Flag(head()), "-1");
    EXPECT_EQ(Text(&head(), "MODIFIER"), "");

    ASSERT_TRUE(module->ApplyDataSet(&head()));
    // The client's FLAG is turned positive as well, so both copies agree and no change is left to
    // send.
    EXPECT_EQ(Flag(head()), "1");
    EXPECT_EQ(head().ChangeCount(), 0);
    EXPECT_EQ(StoredHeadFlag("NEW1"), "1");
    EXPECT_EQ(Stored("SELECT CREATOR || '/' || CREATE_DATE FROM ACTTE WHERE TE001 = ?1", "NEW1"),
              String("ADMIN/") + ServerToday);
}

// A head's FLAG before the edit, while the edit waits for its save, and after the save. From 7 the
// edit writes -(7 + 1) = -8 and the save stores 8; from 999 the count 1000 wraps to 0.
struct FlagCycle {
    int stored;
    const char* working;
    const char* next;
};

TEST_F(AuditTest, EditsCountEverySaveModuloAThousand) {
    // From 999 the edit writes 0, which is no negative mark: the second edit must not count
    // again, and the stored sequence goes on 999, 0, 1.
    for (const FlagCycle& c :
         {FlagCycle{7, "-8", "8"}, FlagCycle{999, "0", "0"}, FlagCycle{0, "-1", "1"}}) {
        SCOPED_TRACE(c.stored);
        StoreHeadFlag("IS01", c.stored);
        Reopen();
        Head("IS01");
        head().Edit();
        // The stamp is set on entering the edit, before any field has changed.
        EXPECT_EQ(Flag(head()), c.working);
        EXPECT_EQ(Text(&head(), "MODIFIER"), "ADMIN");
        EXPECT_EQ(Text(&head(), "MODI_DATE"), ServerToday);
        head().Post();
        head().Edit();
        head().FieldByName("TE004")->SetAsString("第二次修改");
        head().Post();
        EXPECT_EQ(Flag(head()), c.working) << "the second edit before the save stamps nothing";
        ASSERT_TRUE(module->ApplyDataSet(&head()));
        EXPECT_EQ(StoredHeadFlag("IS01"), c.next);
        // After a successful save the next edit counts again.
        head().Edit();
        // The count goes on from the saved value: 8 gives -9.
        EXPECT_EQ(Flag(head()), std::to_string(EditedFlag(std::stoi(c.next))));
        // Leaves the edit open for no longer than the check, as the next pass stores another FLAG
        // and opens the heads again.
        head().Cancel();
    }
}

TEST_F(AuditTest, ARefusedSaveKeepsItsChangesAndTheNextSaveCountsOnce) {
    StoreHeadFlag("IS01", 7);
    Reopen();
    Head("IS01");
    head().Edit();
    head().FieldByName("TE003")->SetAsString("3"); // the table allows only 1 and 2
    head().Post();
    EXPECT_FALSE(module->ApplyDataSet(&head()));
    EXPECT_EQ(StoredHeadFlag("IS01"), "7");
    EXPECT_GT(head().ChangeCount(), 0);
    // The mark was made positive for sending and stays so after the refusal. The sign alone
    // therefore no longer tells that this edit has been counted.
    EXPECT_EQ(Flag(head()), "8");

    // The form puts the record back into edit; the user corrects it and saves again.
    head().Edit();
    // The unsaved change must stop a second count here, or the corrected record would be stored
    // with 9 instead of 8.
    EXPECT_EQ(Flag(head()), "8");
    head().FieldByName("TE003")->SetAsString("2");
    head().Post();
    ASSERT_TRUE(module->ApplyDataSet(&head()));
    EXPECT_EQ(StoredHeadFlag("IS01"), "8");
    EXPECT_EQ(Stored("SELECT TE003 FROM ACTTE WHERE TE001 = ?1", "IS01"), "2");
}

TEST_F(AuditTest, ASaveOfARecordBeingEditedRunsItsChecksBeforePosting) {
    // A record whose FLAG waits to be normalised is posted with its events, so a check before
    // posting (a required field, say) still stops the save, and nothing reaches the server.
    StoreHeadFlag("IS01", 7);
    Reopen();
    Head("IS01");
    head().Edit();
    head().FieldByName("TE004")->SetAsString("未检查的修改");
    int checks = 0;
    head().BeforePost = [&](TDataSet*) {
        ++checks;
        // Stands for a failed check. The abort has to come out through ApplyDataSet with the
        // record still in edit, so that the user can correct it.
        platform::Abort();
    };
    EXPECT_THROW(module->ApplyDataSet(&head()), platform::EAbort);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(head().State(), platform::TDataSetState::dsEdit);
    EXPECT_EQ(StoredHeadFlag("IS01"), "7");
    EXPECT_NE(Stored("SELECT TE004 FROM ACTTE WHERE TE001 = ?1", "IS01"), "未检查的修改");
    // The handler refers to a local counter and the data set outlives this function, so it is
    // taken off again; Cancel then drops the edit.
    head().BeforePost = nullptr;
    head().Cancel();
}

TEST_F(AuditTest, ARefusedNewRecordIsNotStampedAsEditedWhenCorrected) {
    head().Append();
    head().FieldByName("TE001")->SetAsString("IS01"); // the key is taken
    head().Post();
    EXPECT_FALSE(module->ApplyDataSet(&head()));
    // The record exists only in the client, so this edit is part of its creation: FLAG must end as
    // 1 and MODIFIER stay empty.
    head().Edit();
    head().FieldByName("TE001")->SetAsString("NEW2");
    head().Post();
    ASSERT_TRUE(module->ApplyDataSet(&head()));
    EXPECT_EQ(StoredHeadFlag("NEW2"), "1");
    EXPECT_EQ(Stored("SELECT MODIFIER FROM ACTTE WHERE TE001 = ?1", "NEW2"), "");
}

TEST_F(AuditTest, PendingFlagsOfOtherHeadsAreNormalisedAsWell) {
    StoreHeadFlag("BS01", 4);
    StoreHeadFlag("IS01", 7);
    Reopen();
    // Both heads are posted before the one save. The walk has to reach each pending record,
    // turning -5 into 5 and -8 into 8, and then return to the record it started from.
    Head("BS01");
    head().Edit();
    head().FieldByName("TE004")->SetAsString("先改的");
    head().Post();
    Head("IS01");
    head().Edit();
    head().FieldByName("TE004")->SetAsString("后改的");
    head().Post();
    ASSERT_TRUE(module->ApplyDataSet(&head()));
    EXPECT_EQ(StoredHeadFlag("BS01"), "5");
    EXPECT_EQ(StoredHeadFlag("IS01"), "8");
    EXPECT_EQ(Text(&head(), "TE001"), "IS01") << "the head comes back to its record";
}

// FLAG 0 is where the cycle lands after 999: a record stored so and left alone is no pending edit
// when another record is saved.
TEST_F(AuditTest, AnUntouchedRecordWithFlagZeroIsNeitherStampedNorSent) {
    StoreHeadFlag("BS01", 0);
    StoreHeadFlag("IS01", 7);
    Reopen();
    // Kept for comparison, as a wrong stamp would show in the modification date even if FLAG came
    // out right.
    const String modified = Stored("SELECT MODI_DATE FROM ACTTE WHERE TE001 = ?1", "BS01");
    Head("IS01");
    head().Edit();
    head().FieldByName("TE004")->SetAsString("只改这一张");
    head().Post();
    ASSERT_EQ(head().ChangeCount(), 1);
    NormaliseFlags(&head(), true);
    // Writing to the record with FLAG 0 would raise the count to 2 and send a record the user
    // never touched.
    EXPECT_EQ(head().ChangeCount(), 1) << "only the edited record is sent";
    ASSERT_TRUE(module->ApplyDataSet(&head()));
    EXPECT_EQ(StoredHeadFlag("BS01"), "0");
    EXPECT_EQ(Stored("SELECT MODI_DATE FROM ACTTE WHERE TE001 = ?1", "BS01"), modified);
    Head("BS01");
    EXPECT_EQ(Flag(head()), "0");
    EXPECT_EQ(head().UpdateStatus(), platform::TUpdateStatus::usUnmodified);
}

TEST_F(AuditTest, BodyRowsAreStampedAndNormalisedWithTheirEventsQuiet) {
    Head("IS01");
    // No field is changed by hand; the stamp alone makes the head a pending change.
    head().Edit();
    head().Post();
    body().First();
    body().Edit();
    body().FieldByName("TF008")->SetAsString("改过的行");
    body().Post();
    EXPECT_EQ(Text(&body(), "MODIFIER"), "ADMIN");
    const String firstLine = Text(&body(), "TF002");
    // Read from the table, because the client's copy already holds the negative mark.
    const int stored = std::stoi(Stored(
        "SELECT CAST(FLAG AS INTEGER) FROM ACTTF WHERE TF001 = 'IS01' AND TF002 = ?1", firstLine));
    body().Append();
    body().FieldByName("TF001")->SetAsString("IS01");
    body().FieldByName("TF002")->SetAsString("9990");
    body().Post();
    EXPECT_EQ(Flag(body()), "-1");

    int scrolls = 0, edits = 0;
    // The handlers are set after the test's own edits, so what they count can only come from the
    // save.
    body().AfterScroll = [&](TDataSet*) {
        ++scrolls;
    };
    body().BeforeEdit = [&](TDataSet*) {
        ++edits;
    };
    ASSERT_TRUE(module->ApplyDataSet(&head()));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(body().AfterScroll) << "the events are back after the walk";
    // A disable without its matching enable would leave the bound controls frozen after the save.
    EXPECT_FALSE(body().ControlsDisabled());
    EXPECT_FALSE(head().ControlsDisabled());
    EXPECT_EQ(Stored("SELECT CAST(FLAG AS INTEGER) FROM ACTTF WHERE TF001 = 'IS01' AND TF002 = ?1",
                     firstLine),
              std::to_string(stored + 1));
    EXPECT_EQ(Stored("SELECT CAST(FLAG AS INTEGER) FROM ACTTF WHERE TF001 = 'IS01' AND TF002 = ?1",
                     "9990"),
              "1");
}

TEST_F(AuditTest, NormalisingADetailWalksItsRowsWithTheirEventsQuiet) {
    {
        // The block ends the life of this database object before the heads are opened again.
        appserver::Database db(DatabaseFile());
        db.Execute("DELETE FROM ACTTF WHERE TF001 = 'IS01' AND TF002 NOT IN "
                   "(SELECT TF002 FROM ACTTF WHERE TF001 = 'IS01' ORDER BY TF002 LIMIT 3)");
        // The inner count is the number of rows before this one, so the three rows get -1, 5 and
        // -3 in key order. That gives a positive value between two pending ones.
        db.Execute("UPDATE ACTTF SET FLAG = CASE (SELECT COUNT(*) FROM ACTTF AS b WHERE "
                   "b.TF001 = ACTTF.TF001 AND b.TF002 < ACTTF.TF002) WHEN 0 THEN -1 WHEN 1 "
                   "THEN 5 ELSE -3 END WHERE TF001 = 'IS01'");
    }
    Reopen();
    Head("IS01");
    std::vector<String> heard;
    body().BeforeEdit = [&](TDataSet*) {
        heard.push_back("BeforeEdit");
    };
    body().AfterPost = [&](TDataSet*) {
        heard.push_back("AfterPost");
    };
    body().AfterScroll = [&](TDataSet*) {
        heard.push_back("AfterScroll");
    };
    EXPECT_TRUE(NormaliseFlags(&body(), true));
    EXPECT_TRUE(heard.empty());
    std::vector<String> flags;
    // This loop both reads the flags and scrolls the rows, which fires AfterScroll. The log was
    // empty after the walk, so an entry now proves that the handlers were put back.
    for (body().First(); !body().Eof(); body().Next())
        flags.push_back(Flag(body()));
    // Negative marks lose their sign and the 5 is left alone; nothing is counted a second time.
    EXPECT_EQ(flags, (std::vector<String>{"1", "5", "3"}));
    EXPECT_FALSE(heard.empty()) << "the events are back";
    EXPECT_FALSE(body().ControlsDisabled());
}

TEST_F(AuditTest, AFailingApplyIsLoggedAndRaisedWithTheChangesKept) {
    Head("IS01");
    head().Edit();
    head().Post();
    // The in-process server is let go; the next call tries a socket where nothing listens.
    module->MIDAS->Close();
    std::vector<String> logged;
    // Records only whether there was a text, as the wording of a socket error depends on the
    // system.
    const TAlertLogWriter log = [&](const String& name, const String& text, const String& period) {
        logged.push_back(name + "|" + period + "|" + (text.empty() ? "" : "text"));
        return true;
    };
    // The error is logged and still raised, so the caller learns of the failure and the changes
    // stay for another try.
    EXPECT_THROW(ApplyDataSetUpdates(brokers, &head(), log), platform::ESocketError);
    EXPECT_EQ(logged, std::vector<String>{"Class knlRadical-311|D|text"});
    EXPECT_GT(head().ChangeCount(), 0);
}

// ---- Labels, visibility and null fields, on a data set of the client alone ------------------

class AuditFieldServicesTest : public DataModuleTest {
protected:
    // Builds the data set in memory, with no table or login behind it. The definitions have to be
    // complete before CreateDataSet makes the fields from them.
    AuditFieldServicesTest() {
        for (const char* name : AuditFieldNames)
            dataSet.FieldDefs().Add(name, platform::TFieldType::ftString, 20);
        dataSet.FieldDefs().Add("QTY", platform::TFieldType::ftInteger);
        dataSet.FieldDefs().Add("RATE", platform::TFieldType::ftFloat);
        dataSet.FieldDefs().Add("PRICE", platform::TFieldType::ftCurrency);
        dataSet.FieldDefs().Add("NAME", platform::TFieldType::ftString, 10);
        dataSet.CreateDataSet();
    }

    TClientDataSet dataSet;
};

TEST_F(AuditFieldServicesTest, AuditFieldNamesIgnoreCase) {
    for (const char* name : {"COMPANY", "flag", "Creator", "usr_group", "MODI_DATE"})
        EXPECT_TRUE(IsAuditField(name)) << name;
    // The whole name has to match: a longer name, an empty one and one without its underscore are
    // all refused.
    for (const char* name : {"FLAGS", "", "TE001", "MODIDATE"})
        EXPECT_FALSE(IsAuditField(name)) << name;
}

TEST_F(AuditFieldServicesTest, ShownAuditFieldsAreReadOnlyAndHiddenOnesWritable) {
    // Hiding also lifts the write protection, so code can still stamp fields that the user does
    // not see.
    TdmRadical::ShowAuditFields(&dataSet, false);
    for (const char* name : AuditFieldNames) {
        EXPECT_FALSE(dataSet.FieldByName(name)->Visible()) << name;
        EXPECT_FALSE(dataSet.FieldByName(name)->ReadOnly()) << name;
    }
    TdmRadical::ShowAuditFields(&dataSet, true);
    EXPECT_TRUE(dataSet.FieldByName("FLAG")->Visible());
    EXPECT_TRUE(dataSet.FieldByName("FLAG")->ReadOnly());
    EXPECT_TRUE(dataSet.FieldByName("NAME")->Visible());
    EXPECT_FALSE(dataSet.FieldByName("NAME")->ReadOnly());
    EXPECT_FALSE(dataSet.ControlsDisabled());
    // A null data set is accepted and ignored.
    TdmRadical::ShowAuditFields(nullptr, true);
}

TEST_F(AuditFieldServicesTest, LabelsComeFromTheLanguageTextsAndDatesGetTheirHandler) {
    // Only FLAG gets a text in the current language, so the other audit fields show their built-in
    // labels.
    form.LanguageTexts["TdmRadical/sFlag"] = "Flag";
    module->LabelAuditFields(&dataSet);
    EXPECT_EQ(dataSet.FieldByName("COMPANY")->DisplayLabel(), "公司编号");
    EXPECT_EQ(dataSet.FieldByName("MODI_DATE")->DisplayLabel(), "更改日期");
    EXPECT_EQ(dataSet.FieldByName("FLAG")->DisplayLabel(), "Flag");
    EXPECT_EQ(dataSet.FieldByName("NAME")->DisplayLabel(), "NAME");
    EXPECT_TRUE(dataSet.FieldByName("CREATE_DATE")->OnGetText);
    EXPECT_TRUE(dataSet.FieldByName("MODI_DATE")->OnGetText);
    EXPECT_FALSE(dataSet.FieldByName("CREATOR")->OnGetText);
    // The module's own handler shows the stored date-time text in the company's layout.
    const struct {
        // Layout 1 puts the year first and layout 3 the day. The stored text is read by position:
        // "20240105134502123" is the date, then 13:45:02 and 123 milliseconds. A text of eight
        // digits shows a time of zeros, and an empty one stays empty.
        int layout;
        const char* separator;
        const char* stored;
        const char* shown;
    } cases[] = {
        {1, "/", "20240105", "2024/01/05 00:00:00:000"},
        {1, "/", "20240105134502123", "2024/01/05 13:45:02:123"},
        {3, "-", "20240105134502123", "05-01-2024 13:45:02:123"},
        {1, "/", "", ""},
    };
    // A field takes a value only while its data set is being edited or appended to.
    dataSet.Append();
    for (const auto& c : cases) {
        // Layout and separator change after the handler was attached, so it has to read them at
        // each display.
        module->DateLayout = c.layout;
        module->DateSeparator = c.separator;
        dataSet.FieldByName("MODI_DATE")->SetAsString(c.stored);
        EXPECT_EQ(dataSet.FieldByName("MODI_DATE")->DisplayText(), c.shown) << c.stored;
    }
    dataSet.Cancel();
}

TEST_F(AuditFieldServicesTest, NullFieldsAreFilledByKindWithoutValidation) {
    int validations = 0;
    TField* qty = dataSet.FieldByName("QTY");
    qty->OnValidate = [&](TField*) {
        ++validations;
    };
    dataSet.Append();
    TdmRadical::FillNullFields(&dataSet);
    EXPECT_EQ(qty->AsInteger(), 0);
    // A null integer also reads as 0, so only this check shows that a value was really written.
    EXPECT_FALSE(qty->IsNull());
    EXPECT_EQ(dataSet.FieldByName("RATE")->AsString(), "0");
    EXPECT_FALSE(dataSet.FieldByName("RATE")->IsNull());
    EXPECT_TRUE(dataSet.FieldByName("PRICE")->IsNull()) << "currency keeps its null";
    EXPECT_EQ(dataSet.FieldByName("NAME")->AsString(), "");
    // The handler is set aside during the fill, so default values do not run checks meant for the
    // user's entries.
    EXPECT_EQ(validations, 0);
    qty->SetAsInteger(3);
    EXPECT_EQ(validations, 1) << "the handler is back";
    dataSet.Cancel();
}

} // namespace
