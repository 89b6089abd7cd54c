/*
 * Drives an in-memory TClientDataSet through opening, editing, posting, moving, searching and
 * filtering, and checks the state, cursor and events after each step. The fixture refills the set
 * through CreatePeople before each test, and the tests count on four records with IDs 1 to 4, the
 * cursor on the first one and the state dsBrowse. Many tests run as one sequence, so a later check
 * depends on the row and state that earlier lines left behind. EventLog turns the callbacks into
 * one comma-separated string, which lets a whole event order be compared at once.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

// Records every data-set event by name.
struct EventLog {
    std::vector<String> Events;

    // Replaces whatever handlers the set had, so a test that needs its own handler must assign it
    // after this call. The handlers hold a pointer to this log, so a copy of the log would receive
    // nothing.
    void Attach(TDataSet& ds) {
        // Builds one handler per event name. Only the pointer to the name is captured, which works
        // because the names are string literals and live as long as the program.
        auto hook = [this](const char* name) {
            return [this, name](TDataSet*) {
                Events.emplace_back(name);
            };
        };
        ds.BeforeOpen = hook("BeforeOpen");
        ds.AfterOpen = hook("AfterOpen");
        ds.BeforeClose = hook("BeforeClose");
        ds.AfterClose = hook("AfterClose");
        ds.BeforeInsert = hook("BeforeInsert");
        ds.AfterInsert = hook("AfterInsert");
        ds.BeforeEdit = hook("BeforeEdit");
        ds.AfterEdit = hook("AfterEdit");
        ds.BeforePost = hook("BeforePost");
        ds.AfterPost = hook("AfterPost");
        ds.BeforeCancel = hook("BeforeCancel");
        ds.AfterCancel = hook("AfterCancel");
        ds.BeforeDelete = hook("BeforeDelete");
        ds.AfterDelete = hook("AfterDelete");
        ds.BeforeScroll = hook("BeforeScroll");
        ds.AfterScroll = hook("AfterScroll");
        ds.OnNewRecord = hook("OnNewRecord");
    }
    // Empties the log as it reads it, so each call reports only the events since the previous one.
    // BeforeEdit followed by AfterEdit gives "BeforeEdit,AfterEdit", with no comma at either end.
    String Take() {
        String joined;
        for (const String& e : Events) {
            joined += (joined.empty() ? "" : ",") + e;
        }
        Events.clear();
        return joined;
    }
};

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override { CreatePeople(ds); }
    TClientDataSet ds;
    EventLog log;
};

// Events is the full expected log of the action, and State is the state after it, even when the
// action ended in a database error.
struct EventCase {
    const char* Name;
    std::function<void(TDataSet&)> Action;
    const char* Events;
    TDataSetState State;
};

TEST_F(DataSetTest, OperationsFireTheirEventsInOrderAndEndInTheirState) {
    const EventCase cases[] = {
        {"insert", [](TDataSet& d) { d.Insert(); },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", TDataSetState::dsInsert},
        {"edit", [](TDataSet& d) { d.Edit(); }, "BeforeEdit,AfterEdit", TDataSetState::dsEdit},
        {"edit and post",
         [](TDataSet& d) {
             d.Edit();
             d.FieldByName("NAME")->SetAsString("x");
             d.Post();
         },
         "BeforeEdit,AfterEdit,BeforePost,AfterPost", TDataSetState::dsBrowse},
        {"edit and cancel",
         [](TDataSet& d) {
             d.Edit();
             d.Cancel();
         },
         "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel", TDataSetState::dsBrowse},
        {"delete", [](TDataSet& d) { d.Delete(); },
         "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll", TDataSetState::dsBrowse},
        {"next", [](TDataSet& d) { d.Next(); }, "BeforeScroll,AfterScroll",
         TDataSetState::dsBrowse},
        {"scroll posts a modified record",
         [](TDataSet& d) {
             // The assignment marks the record as modified, so Next has to post it before it may
             // leave the row. That is why the post events come before the scroll events.
             d.Edit();
             d.FieldByName("NAME")->SetAsString("y");
             d.Next();
         },
         "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeScroll,AfterScroll",
         TDataSetState::dsBrowse},
        {"scroll cancels an untouched insert",
         [](TDataSet& d) {
             // Nothing is written to the new record, so First drops it instead of posting it. The
             // log holds two scroll pairs: one for entering the new row, one for the move after
             // the cancel.
             d.Append();
             d.First();
         },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,"
         "AfterCancel,BeforeScroll,AfterScroll",
         TDataSetState::dsBrowse},
        {"close and open",
         [](TDataSet& d) {
             d.Close();
             d.Open();
         },
         "BeforeClose,AfterClose,BeforeOpen", TDataSetState::dsInactive},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new set for each case keeps the cases independent of each other, since several of them
        // change or close the data.
        TClientDataSet people;
        CreatePeople(people);
        // Attached only after the set is filled; otherwise the events of creating and appending
        // the records would end up in the expected strings.
        log.Attach(people);
        // The checks stand after the catch, so they also run when the action throws. In the close
        // and open case Open fires BeforeOpen and then fails, which leaves AfterOpen out of the
        // log and the set inactive.
        try {
            c.Action(people);
        } catch (const EDatabaseError&) {
            // An in-memory set has no data to reopen on: only the events before that count.
        }
        EXPECT_EQ(log.Take(), c.Events);
        EXPECT_EQ(people.State(), c.State);
    }
}

TEST_F(DataSetTest, AnExceptionInABeforeEventLeavesTheStateAsItWas) {
    // A Before handler runs ahead of the state change, so an exception from it stops the operation
    // and passes on to the caller.
    ds.BeforeEdit = [](TDataSet*) {
        Abort();
    };
    EXPECT_THROW(ds.Edit(), EAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);

    // The handler has to go first, or this Edit would abort as well. The set then stays in dsEdit
    // through the failed Post and the failed Cancel below.
    ds.BeforeEdit = nullptr;
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("changed");
    ds.BeforePost = [](TDataSet*) {
        throw EDatabaseError("not now");
    };
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    // A refused post keeps the pending value, so the user could correct it and post again.
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "changed");

    ds.BeforePost = nullptr;
    ds.BeforeCancel = [](TDataSet*) {
        Abort();
    };
    EXPECT_THROW(ds.Cancel(), EAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    ds.BeforeCancel = nullptr;
    // With the handler removed the cancel goes through and the stored name comes back, which also
    // returns the set to browsing for the delete and scroll checks.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Li");

    ds.BeforeDelete = [](TDataSet*) {
        Abort();
    };
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 4);

    ds.BeforeScroll = [](TDataSet*) {
        Abort();
    };
    EXPECT_THROW(ds.Next(), EAbort);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(DataSetTest, OnNewRecordDefaultsAreKeptAndAnAbortCancelsTheInsert) {
    // Values written here are defaults: they show in the new record but do not set Modified, so a
    // record holding nothing else still counts as untouched.
    ds.OnNewRecord = [](TDataSet* d) {
        d->FieldByName("CITY")->SetAsString("Default");
    };
    ds.Append();
    EXPECT_EQ(ds.FieldByName("CITY")->AsString(), "Default");
    EXPECT_FALSE(ds.Modified());
    // The appended record takes the place after the four stored ones, hence 5.
    EXPECT_EQ(ds.RecNo(), 5);
    ds.Cancel();

    log.Attach(ds);
    // Assigned after Attach, which would overwrite it. It logs its own name because it takes the
    // place of the logging handler.
    ds.OnNewRecord = [this](TDataSet* d) {
        log.Events.emplace_back("OnNewRecord");
        d->Cancel();
    };
    ds.Append();
    // Once the handler has cancelled, Append stops quietly: neither AfterInsert nor AfterScroll
    // follows.
    EXPECT_EQ(log.Take(), "BeforeInsert,BeforeScroll,OnNewRecord,BeforeCancel,AfterCancel");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 4);

    ds.OnNewRecord = [](TDataSet*) {
        Abort();
    };
    // Starting from the last row makes the final ID check meaningful: 4 shows that the cursor went
    // back to the record it stood on before the aborted insert.
    ds.Last();
    EXPECT_THROW(ds.Insert(), EAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
}

TEST_F(DataSetTest, PostErrorsAreOfferedToOnPostError) {
    ds.Append(); // ID is required
    int calls = 0;
    // The handler may repair the record and ask for another attempt through action. Here the
    // missing ID is filled in, the second attempt succeeds, and so the handler runs just once.
    ds.OnPostError = [&](TDataSet* d, EDatabaseError& e, TDataAction& action) {
        ++calls;
        EXPECT_NE(e.Message.find("ID"), String::npos);
        d->FieldByName("ID")->SetAsInteger(9);
        action = TDataAction::daRetry;
    };
    ds.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 5);

    ds.Append();
    ds.OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& action) {
        // daAbort turns the database error into EAbort and leaves the insert open, so the same
        // record can be posted again below. Without a handler the EDatabaseError itself reaches
        // the caller.
        action = TDataAction::daAbort;
    };
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.OnPostError = nullptr;
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(DataSetTest, NavigationSetsBofAndEofAtTheEdges) {
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    // MoveBy returns the distance really covered: from row 1 only three rows follow, so 10 becomes
    // 3 and Eof is set. The next call cannot move and gives 0; going back two rows to row 2 clears
    // Eof.
    EXPECT_EQ(ds.MoveBy(10), 3);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.MoveBy(1), 0);
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    // The first Prior goes from row 2 to row 1, and the second finds nothing before it. Bof is
    // checked after both.
    ds.Prior();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Zhang");

    TClientDataSet empty;
    empty.FieldDefs().Add("A", TFieldType::ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(empty.IsEmpty());
    // Without records both edges hold at once and RecNo is 0, while real rows count from 1.
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    empty.Edit(); // edit on an empty set inserts
    EXPECT_EQ(empty.State(), TDataSetState::dsInsert);
    EXPECT_FALSE(empty.IsEmpty());
}

TEST_F(DataSetTest, RecNoOfARecordBeingInsertedIsItsPlace) {
    ds.SetRecNo(2);
    // Insert puts the new record at the cursor's place, so it becomes row 2 and the old row 2
    // moves to 3. Posting leaves it there, and Append then gets 6, after five stored records.
    ds.Insert();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.FieldByName("ID")->SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Column(ds, "ID"), (std::vector<String>{"1", "7", "2", "3", "4"}));
    ds.Append();
    EXPECT_EQ(ds.RecNo(), 6);
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletesOfOtherRecords) {
    ds.SetRecNo(3);
    const TBookmark zhang = ds.GetBookmark();
    ds.First();
    const TBookmark li = ds.GetBookmark();
    // The new record goes in front of Li and the last one is deleted, so the IDs become 0, 1, 2,
    // 3. Zhang's bookmark now leads to row 4 instead of 3: it follows the record, not the row
    // number.
    ds.Insert();
    ds.FieldByName("ID")->SetAsInteger(0);
    ds.Post();
    ds.Last();
    ds.Delete();
    ds.GotoBookmark(zhang);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Zhang");
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.CompareBookmarks(li, zhang), -1);
    EXPECT_EQ(ds.CompareBookmarks(zhang, zhang), 0);

    ds.GotoBookmark(li);
    ds.Delete();
    // Deleting a record ends only its own bookmark. Going to it then throws, so check
    // BookmarkValid before using a bookmark that may be old.
    EXPECT_FALSE(ds.BookmarkValid(li));
    EXPECT_TRUE(ds.BookmarkValid(zhang));
    EXPECT_THROW(ds.GotoBookmark(li), EDatabaseError);
    // A default-constructed bookmark sorts before one that points to a record.
    EXPECT_EQ(ds.CompareBookmarks(TBookmark{}, zhang), -1);
}

TEST_F(DataSetTest, LocateOnOneOrSeveralFields) {
    // Values are matched to the semicolon-separated Fields by position. Id counts only when Found
    // is true.
    struct Case {
        const char* Fields;
        std::vector<FieldValue> Values;
        TLocateOptions Options;
        bool Found;
        Int64 Id;
    };
    const Case cases[] = {
        {"ID", {Int64{3}}, 0, true, 3},
        {"id", {String("2")}, 0, true, 2},
        {"CITY;NAME", {String("Beijing"), String("Zhang")}, 0, true, 3},
        {"CITY;NAME", {String("Beijing"), String("Wang")}, 0, false, 0},
        {"NAME", {String("LIU")}, 0, false, 0},
        {"NAME", {String("LIU")}, loCaseInsensitive, true, 4},
        {"NAME", {String("Zh")}, loPartialKey, true, 3},
        {"NAME", {String("zh")}, loPartialKey | loCaseInsensitive, true, 3},
        {"AMOUNT", {FieldValue{}}, 0, true, 4},
        {"AMOUNT", {20.0}, 0, true, 2},
        {"ID", {String("abc")}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        // Back to ID 1 before each search, because a search that fails must leave the cursor where
        // it was, and the check below expects 1 in that case.
        ds.First();
        EXPECT_EQ(ds.Locate(c.Fields, KeyValues(c.Values), c.Options), c.Found);
        EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), c.Found ? c.Id : 1);
    }
    EXPECT_THROW(ds.Locate("NOPE", {Int64{1}}), EDatabaseError);
    // Three values for two fields is an error, not a search that finds nothing. Compare the text
    // "abc" for ID in the table, which simply does not match.
    EXPECT_THROW(ds.Locate("ID;NAME", VarArrayOf({Variant(1), Variant("Li"), Variant(2)})),
                 EDatabaseError);
}

TEST_F(DataSetTest, FiltersHideRecordsAndFollowChanges) {
    ds.SetFilter("CITY = 'Beijing'");
    // The filter text alone hides nothing; it takes effect once Filtered is on.
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.SetFiltered(true);
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"Li", "Zhang"}));
    ds.Edit();
    // The edited record no longer meets the filter, so it drops out of view as soon as it is
    // posted.
    ds.FieldByName("CITY")->SetAsString("Xian");
    ds.Post();
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"Zhang"}));

    int calls = 0;
    ds.SetFilter({});
    ds.OnFilterRecord = [&](TDataSet* d, bool& accept) {
        ++calls;
        accept = d->FieldByName("ID")->AsInteger() % 2 == 0;
    };
    // Filtered is still on from the first half, so it is switched off to make the next call a real
    // change that runs the new handler.
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Column(ds, "ID"), (std::vector<String>{"2", "4"}));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_THROW(ds.SetFilter("CITY = "), EDatabaseError);
    // An expression that cannot be parsed is rejected without being stored.
    EXPECT_EQ(ds.Filter(), "");
}

TEST_F(DataSetTest, CalculatedFieldsAreComputedForTheActiveRecord) {
    TClientDataSet people;
    people.FieldDefs().Add("ID", TFieldType::ftInteger);
    people.FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    people.CreateField<TIntegerField>("ID");
    people.CreateField<TFloatField>("AMOUNT");
    // TWICE has no field definition, as its value comes from OnCalcFields. It is added before
    // CreateDataSet because an open set accepts no new fields.
    TField* twice = people.AddField(MakeObject<TFloatField>(), "TWICE", TFieldKind::fkCalculated);
    people.OnCalcFields = [](TDataSet* d) {
        d->FieldByName("TWICE")->SetAsFloat(d->FieldByName("AMOUNT")->AsFloat() * 2);
    };
    people.CreateDataSet();
    AppendRow(people, {Int64{1}, 1.5});
    AppendRow(people, {Int64{2}, 4.0});
    people.First();
    EXPECT_DOUBLE_EQ(twice->AsFloat(), 3.0);
    people.Next();
    EXPECT_DOUBLE_EQ(twice->AsFloat(), 8.0);
    people.Edit();
    people.FieldByName("AMOUNT")->SetAsFloat(1);
    // The value follows the pending AMOUNT at once, without a post: 1 * 2 = 2. Outside the
    // calculation a calculated field refuses writes, even in edit state.
    EXPECT_DOUBLE_EQ(twice->AsFloat(), 2.0);
    EXPECT_THROW(twice->SetAsFloat(5), EDatabaseError);
}

TEST_F(DataSetTest, FieldsAreFoundWithoutLetterCaseAndCanBeMoved) {
    EXPECT_EQ(ds.FindField("name"), ds.FieldByName("NAME"));
    EXPECT_EQ(ds.FindField("missing"), nullptr);
    EXPECT_THROW(ds.FieldByName("missing"), EDatabaseError);
    TField* city = ds.FieldByName("CITY");
    // Moving CITY to the front pushes ID to place 1. An index past the end is cut to the last
    // place, so 99 becomes 3 with four fields.
    city->SetIndex(0);
    EXPECT_EQ(ds.Fields()[0], city);
    EXPECT_EQ(ds.Fields()[1]->FieldName(), "ID");
    city->SetIndex(99);
    EXPECT_EQ(city->Index(), 3);
    EXPECT_THROW(ds.CreateField<TStringField>("EXTRA", 5), EDatabaseError);
}

TEST_F(DataSetTest, DisableControlsNests) {
    ds.DisableControls();
    ds.DisableControls();
    ds.EnableControls();
    // Calls are counted: two disables need two enables. A surplus enable does not push the count
    // below zero, so the controls stay enabled.
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
}

} // namespace
