/*
 * Checks the client data set from fetching rows in packets to sending its change log back and
 * settling refused rows, and then its work on local records: indexes, clones, files and checks on
 * posting. In the provider tests rows run from a source in memory through a provider and a server
 * to the data set, and changes run back the same way. Serve links these parts, so it comes before
 * Open. Edits gather in a change log, counted by ChangeCount, until they are applied, merged or
 * reverted. The remaining tests create their records locally and need no server.
 */
#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

std::shared_ptr<TTableSchema> PeopleSchema() {
    auto schema = std::make_shared<TTableSchema>();
    schema->Columns = {{"ID", TFieldType::ftInteger, 0, false, nullptr},
                       {"NAME", TFieldType::ftString, 20, false, nullptr}};
    return schema;
}

// A client data set on provider "pvdPeople" with rows 1..count.
class ProviderTest : public ::testing::Test {
protected:
    // Row i has ID i and the name "P" followed by i, so a test can tell from either field which
    // row it is on. The data set is only connected here, not opened, so each test can still set
    // packet size, request or events.
    void Serve(int count) {
        for (int i = 1; i <= count; ++i) {
            source.Rows.push_back({Int64{i}, String("P") + std::to_string(i)});
        }
        server.AddProvider(provider);
        ds.SetAppServer(&server);
        ds.SetProviderName("pvdPeople");
    }
    MemorySource source{PeopleSchema()};
    TLocalProvider provider{"pvdPeople", source};
    TLocalAppServer server;
    // Declared last and so destroyed first, while the server whose address it was given still
    // exists.
    TClientDataSet ds;
};

// With 25 rows and packets of 10, the fetches bring 10, 10 and 5 rows. The record count shows only
// what has arrived, not what the provider holds.
TEST_F(ProviderTest, PacketsAreFetchedOnDemandAndLastStaysOnTheFetchedRows) {
    Serve(25);
    ds.SetPacketRecords(10);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_FALSE(ds.AllRecordsFetched());
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), 10);
    ds.Next(); // past the last fetched row: the next packet comes
    EXPECT_EQ(ds.RecordCount(), 20);
    // Moving on lands on the first row of the new packet, not on its last.
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 11);
    // An explicit fetch returns the number of rows that came, and 0 once there are none left. It
    // leaves the cursor where it was, still on ID 11 below.
    EXPECT_EQ(ds.GetNextPacket(), 5);
    EXPECT_TRUE(ds.AllRecordsFetched());
    EXPECT_EQ(ds.GetNextPacket(), 0);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 11);

    // Closing drops the fetched rows, so the next Open starts again with the first packet of 10.
    ds.Close();
    ds.Open();
    EXPECT_TRUE(ds.Locate("ID", {Int64{24}})); // Locate looks in the rest as well
    EXPECT_EQ(ds.RecordCount(), 25);

    ds.Close();
    // Without fetching on demand, Next stops at row 10 with Eof set, and Locate misses ID 24
    // because it searches only those ten rows. More rows come only through GetNextPacket.
    ds.SetFetchOnDemand(false);
    ds.Open();
    ds.Last();
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Locate("ID", {Int64{24}}));
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_EQ(ds.GetNextPacket(), 10); // what a scroll handler does at the end
}

TEST_F(ProviderTest, OpeningAndClosingFireTheirEventsAndClosingDropsPendingEdits) {
    Serve(2);
    std::vector<String> events;
    // Each handler notes what it sees of the data set as it runs. A handler called while the set
    // is active when it should not be adds ":on" and so breaks the comparison with the expected
    // list.
    ds.BeforeOpen = [&](TDataSet* d) {
        events.push_back(d->Active() ? "BeforeOpen:on" : "BeforeOpen");
    };
    ds.AfterOpen = [&](TDataSet* d) {
        events.push_back("AfterOpen:" + std::to_string(d->RecordCount()));
    };
    ds.AfterScroll = [&](TDataSet*) {
        events.push_back("AfterScroll");
    };
    ds.BeforeClose = [&](TDataSet*) {
        events.push_back("BeforeClose");
    };
    ds.AfterClose = [&](TDataSet* d) {
        events.push_back(d->Active() ? "AfterClose:on" : "AfterClose");
    };
    ds.Open();
    // The edit is left open on purpose: Close has to discard it without asking and without
    // posting.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("lost");
    ds.Close();
    EXPECT_EQ(events, (std::vector<String>{"BeforeOpen", "AfterOpen:2", "AfterScroll",
                                           "BeforeClose", "AfterClose"}));
    // Opening again asks the source a second time, and the name is P1 because the unposted text
    // never went anywhere.
    ds.Open();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "P1");
    EXPECT_EQ(source.Opens, 2);

    // A failing open leaves the data set closed.
    ds.Close();
    // An exception from the handler is the way to refuse an open. It must reach the caller and
    // leave no half-open set behind.
    ds.BeforeOpen = [](TDataSet*) {
        throw EDatabaseError("refused");
    };
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST_F(ProviderTest, DataRequestReachesTheProviderBeforeOpening) {
    Serve(3);
    ds.DataRequest(TDataRequest{"TE001 = 'A'", "TE001"});
    ds.Open();
    EXPECT_EQ(source.LastRequest, (TDataRequest{"TE001 = 'A'", "TE001"}));
    // A wrong provider name and a missing server are both accepted while the properties are set,
    // and raise only at Open.
    TClientDataSet other;
    other.SetAppServer(&server);
    other.SetProviderName("nobody");
    EXPECT_THROW(other.Open(), EDatabaseError);
    TClientDataSet unconnected;
    unconnected.SetProviderName("pvdPeople");
    EXPECT_THROW(unconnected.Open(), EDatabaseError);
}

TEST_F(ProviderTest, ApplyUpdatesSendsTheLogAndMergesWhatWasApplied) {
    Serve(3);
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("changed");
    ds.Post();
    ds.Last();
    ds.Delete();
    AppendRow(ds, {Int64{9}, String("new")});
    EXPECT_EQ(ds.ChangeCount(), 3);
    // The result counts refused rows, so 0 means that all were taken. Only then is the log empty
    // and the current rows count as the original ones.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(source.Stored, (std::vector<String>{"M:1", "D:3", "I:9"}));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Column(ds, "ID"), (std::vector<String>{"1", "2", "9"}));
    EXPECT_EQ(ds.ApplyUpdates(0), 0); // nothing left to send
    EXPECT_EQ(source.Stored.size(), 3u);
}

TEST_F(ProviderTest, OneRefusedRowStaysInTheLogAndTheOthersAreApplied) {
    Serve(4);
    // The source calls this for a change before it takes it, and throwing refuses that row. The
    // four values of the exception have to reach the reconcile handler unchanged.
    source.Refuse = [](const TApplyChange& change) {
        if (std::get<Int64>(change.Row->Values[0]) == 2) {
            throw EUpdateError("违反唯一约束", "UPDATE PEOPLE", 2627, 3604);
        }
    };
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString(ds.FieldByName("NAME")->AsString() + "x");
        ds.Post();
    }
    // Keeps what the handler was given for the checks after the call. The defaults for kind and
    // action differ from the expected values, so a field that was never filled is noticed.
    struct Seen {
        String Message, Context;
        int ErrorCode = 0, PreviousError = 0;
        TUpdateKind Kind = TUpdateKind::ukInsert;
        TReconcileAction Proposed = TReconcileAction::raAbort;
    } seen;
    int calls = 0;
    ds.OnReconcileError = [&](TClientDataSet*, EReconcileError& e, TUpdateKind kind,
                              TReconcileAction& action) {
        ++calls;
        seen = {e.Message, e.Context, e.ErrorCode, e.PreviousError, kind, action};
    };
    // -1 sets no limit on errors, so one refused row does not hold back the other three. The
    // result is the number of refused rows.
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.Message, "违反唯一约束");
    EXPECT_EQ(seen.Context, "UPDATE PEOPLE");
    EXPECT_EQ(seen.ErrorCode, 2627);
    EXPECT_EQ(seen.PreviousError, 3604);
    EXPECT_EQ(seen.Kind, TUpdateKind::ukModify);
    // The action arrives already set to skip, so a handler that leaves it alone keeps the change
    // in the log.
    EXPECT_EQ(seen.Proposed, TReconcileAction::raSkip);
    EXPECT_EQ(source.Stored, (std::vector<String>{"M:1", "M:3", "M:4"}));
    EXPECT_EQ(ds.ChangeCount(), 1);
    ASSERT_TRUE(ds.Locate("ID", {Int64{2}}));
    // The row still shows the user's text and counts as modified, so nothing has to be typed
    // again.
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "P2x");

    // Once the server accepts it, the row goes the same way as the others.
    source.Refuse = nullptr;
    // Only what is left in the log is sent, which is row 2 alone.
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(source.Stored.back(), "M:2");
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(ProviderTest, MoreErrorsThanAllowedRollBackAndKeepEveryChange) {
    Serve(3);
    source.Refuse = [](const TApplyChange& change) {
        if (std::get<Int64>(change.Row->Values[0]) == 2) {
            throw EDatabaseError("locked");
        }
    };
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString("x");
        ds.Post();
    }
    // No error is allowed and row 2 causes one, so the whole batch is rolled back. Row 1, which
    // was acceptable, must not stay stored, and all three changes stay in the log to be sent
    // again.
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(source.Rollbacks, 1);
    EXPECT_TRUE(source.Stored.empty());
    EXPECT_EQ(ds.ChangeCount(), 3);
}

TEST_F(ProviderTest, ReconcileActionsDecideWhatHappensToTheRefusedRow) {
    // One action for the refused row, with the changes that must be left in the log and the name
    // the row must show afterwards.
    struct Case {
        TReconcileAction Action;
        int ChangesLeft;
        const char* Name;
    };
    // Skip, correct and abort leave the edit "x" in the log. Merge also keeps "x" but drops the
    // log entry. Cancel returns to "P1", the value read at Open, while refresh shows "P1
    // elsewhere", the value the source has by then.
    const Case cases[] = {
        {TReconcileAction::raSkip, 1, "x"},  {TReconcileAction::raCorrect, 1, "x"},
        {TReconcileAction::raMerge, 0, "x"}, {TReconcileAction::raCancel, 0, "P1"},
        {TReconcileAction::raAbort, 1, "x"}, {TReconcileAction::raRefresh, 0, "P1 elsewhere"},
    };
    Serve(1);
    source.Refuse = [](const TApplyChange&) {
        throw EDatabaseError("no");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a data set of its own, so no change left by the case before is sent
        // along.
        TClientDataSet people;
        people.SetAppServer(&server);
        people.SetProviderName("pvdPeople");
        // Put back before Open, because the previous case left the other user's text in the row.
        source.Rows[0][1] = String("P1");
        people.Open();
        // Another user saves the row after it was read.
        source.Rows[0][1] = String("P1 elsewhere");
        people.Edit();
        people.FieldByName("NAME")->SetAsString("x");
        people.Post();
        people.OnReconcileError = [&](TClientDataSet*, EReconcileError&, TUpdateKind,
                                      TReconcileAction& action) {
            // The action is passed by reference, and what stands in it when the handler returns is
            // carried out.
            action = c.Action;
        };
        EXPECT_EQ(people.ApplyUpdates(-1), 1);
        EXPECT_EQ(people.ChangeCount(), c.ChangesLeft);
        EXPECT_EQ(people.FieldByName("NAME")->AsString(), c.Name);
    }
}

TEST_F(ProviderTest, AnAnswerNamingARowThatWasNotSentIsRefused) {
    // One row is sent (row 0): the first number past it and one far beyond are both lies.
    class LyingServer : public TLocalAppServer {
    public:
        // Only the answer to updates is forged. Fetching still works as in the base class, so the
        // data set opens with a real row.
        AnsiBytes AS_ApplyUpdates(const String&, const AnsiBytes&, int, int& errors) override {
            errors = 1;
            TApplyResult result;
            result.Errors.push_back({RowNumber, "?", "", 0, 0});
            return EncodeApplyResult(result);
        }
        int RowNumber = 0;
    } liar;
    Serve(1);
    liar.AddProvider(provider);
    // Replaces the server that Serve has set, and must come before Open.
    ds.SetAppServer(&liar);
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("x");
    ds.Post();
    int handled = 0;
    ds.OnReconcileError = [&](TClientDataSet*, EReconcileError&, TUpdateKind, TReconcileAction&) {
        ++handled;
    };
    for (const int rowNumber : {1, 99}) {
        SCOPED_TRACE(rowNumber);
        liar.RowNumber = rowNumber;
        // The numbers must be checked before anything in the answer is acted on: the handler is
        // not called and the log keeps its entry. That also lets the second round start from the
        // same state.
        EXPECT_THROW(ds.ApplyUpdates(-1), EDatabaseError);
        EXPECT_EQ(ds.ChangeCount(), 1);
        EXPECT_EQ(handled, 0);
    }
}

TEST(ClientDataSet, CancelUpdatesRevertRecordAndMergeChangeLog) {
    TClientDataSet ds;
    CreatePeople(ds);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("changed");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    ds.Next();
    // Of the four records one is now changed and one deleted, and the append below brings the
    // count back to four with three log entries.
    ds.Delete();
    AppendRow(ds, {Int64{5}, String("five")});
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usInserted);
    EXPECT_EQ(ds.ChangeCount(), 3);
    // Acts on the current record, the one just appended. Undoing an insert removes the record, so
    // both counts drop by one.
    EXPECT_TRUE(ds.RevertRecord());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"Li", "Wang", "Zhang", "liu"}));

    // Edits made while logging is off leave no entry, so they can be neither reverted nor sent.
    ds.SetLogChanges(false);
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("quiet");
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.SetLogChanges(true);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("loud");
    ds.Post();
    // Merging takes the present values as the original ones. Nothing is left to undo, so
    // RevertRecord returns false afterwards.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "loud");
    EXPECT_FALSE(ds.RevertRecord());
}

TEST(ClientDataSet, IndexesSortAscendingDescendingAndFollowEdits) {
    TClientDataSet ds;
    CreatePeople(ds);
    ds.SetIndexFieldNames("NAME");
    // Capitals sort before small letters here, which puts "liu" after "Zhang". The
    // case-insensitive index below moves it next to "Li".
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"Li", "Wang", "Zhang", "liu"}));
    ds.AddIndex("byName", "NAME", ixDescending | ixCaseInsensitive);
    ds.SetIndexName("byName");
    // A named index and a plain field list exclude each other, so choosing one clears the other.
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"Zhang", "Wang", "liu", "Li"}));
    // The last argument names the fields that sort downwards, so cities run from high to low while
    // names within one city run upwards.
    ds.AddIndex("cityDescNameAsc", "CITY;NAME", 0, "CITY");
    ds.SetIndexName("cityDescNameAsc");
    EXPECT_EQ(Column(ds, "NAME"), (std::vector<String>{"liu", "Wang", "Li", "Zhang"}));

    // A posted record moves to its place and stays current.
    ds.Locate("NAME", {String("Li")});
    ds.Edit();
    ds.FieldByName("CITY")->SetAsString("Zibo");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Li");
    // "Zibo" comes first in the descending city order. The cursor follows the record there instead
    // of staying at its old number.
    EXPECT_EQ(ds.RecNo(), 1);

    // What title-click sorting does: change the definition in place and select it again.
    TIndexDef& def = ds.IndexDefs().Find("byName");
    def.Fields = "ID";
    def.DescFields = "ID";
    def.Options = ixDescending;
    // The name is selected again after the change, and the order must then be built anew from the
    // definition although the name is the same.
    ds.SetIndexName("byName");
    EXPECT_EQ(Column(ds, "ID"), (std::vector<String>{"4", "3", "2", "1"}));
    EXPECT_THROW(ds.SetIndexName("missing"), EDatabaseError);
    EXPECT_THROW(ds.IndexDefs().Find("missing"), EDatabaseError);
    EXPECT_THROW(ds.SetIndexFieldNames("NOPE"), EDatabaseError);
    ds.SetIndexName("");
    EXPECT_EQ(Column(ds, "ID"), (std::vector<String>{"1", "2", "3", "4"}));

    ds.AddIndex("unique", "CITY", ixUnique);
    ds.SetIndexName("unique");
    ds.Edit();
    ds.FieldByName("CITY")->SetAsString("Xian");
    // The index refuses a second record with the same city. The record is still being edited after
    // the failure, which is why it is cancelled next.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
}

TEST(ClientDataSet, ClonesShareRecordsButNotThePosition) {
    TClientDataSet ds;
    CreatePeople(ds);
    ds.SetIndexFieldNames("NAME");
    ds.Last();
    TClientDataSet clone;
    // With false the clone takes over the index of its source, but it starts on its own first
    // record while the source stays on the fourth.
    clone.CloneCursor(&ds, false);
    EXPECT_EQ(clone.IndexFieldNames(), "NAME");
    EXPECT_EQ(clone.RecNo(), 1);
    EXPECT_EQ(ds.RecNo(), 4);

    // "Aa" sorts before "Li", so the clone's record moves from place 1 to place 2. The clone must
    // hold on to the record and not to the number.
    AppendRow(ds, {Int64{5}, String("Aa")});
    EXPECT_EQ(clone.RecordCount(), 5);
    EXPECT_EQ(clone.FieldByName("NAME")->AsString(), "Li"); // still on its record
    clone.First();
    EXPECT_EQ(clone.FieldByName("NAME")->AsString(), "Aa");
    clone.Edit();
    clone.FieldByName("CITY")->SetAsString("Hefei");
    clone.Post();
    ds.Locate("ID", {Int64{5}});
    EXPECT_EQ(ds.FieldByName("CITY")->AsString(), "Hefei");
    // Inserting a record and then editing it, even through another cursor, is one entry in the
    // log.
    EXPECT_EQ(ds.ChangeCount(), 1);
    // The source was on this very record, so it has to move to another one when the clone deletes
    // it.
    clone.Delete();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_NE(ds.FieldByName("ID")->AsInteger(), 5);

    TClientDataSet reset;
    // True drops the index and leaves the clone in the records' own order.
    reset.CloneCursor(&ds, true);
    EXPECT_EQ(reset.IndexFieldNames(), "");
    EXPECT_EQ(Column(reset, "ID"), (std::vector<String>{"1", "2", "3", "4"}));
    ds.Close();
    // The records live as long as some cursor uses them, so closing the source does not empty its
    // clones. A closed set, however, can no longer be cloned.
    EXPECT_EQ(reset.RecordCount(), 4);
    EXPECT_THROW(clone.CloneCursor(&ds, false), EDatabaseError);
}

TEST(ClientDataSet, ACloneOfAnEmptySetFindsTheRecordsAddedLater) {
    TClientDataSet ds;
    ds.FieldDefs().Add("A", TFieldType::ftInteger);
    ds.CreateDataSet();
    TClientDataSet clone;
    // There is no record to stand on yet. Once records arrive through the other cursor, the clone
    // has to take up the first one by itself, or the edit below would have no target.
    clone.CloneCursor(&ds, true);
    EXPECT_TRUE(clone.IsEmpty());
    AppendRow(ds, {Int64{1}});
    AppendRow(ds, {Int64{2}});
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(clone.RecNo(), 1);
    EXPECT_EQ(clone.FieldByName("A")->AsInteger(), 1);
    clone.Edit();
    clone.FieldByName("A")->SetAsInteger(5);
    clone.Post();
    ds.First();
    EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 5);
}

TEST(ClientDataSet, SaveAndLoadKeepRecordsAndTheChangeLog) {
    TClientDataSet ds;
    CreatePeople(ds);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("李四");
    ds.Post();
    const auto file =
        std::filesystem::temp_directory_path() /
        ("kovi-cds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".kdp");
    ds.SaveToFile(file.string());
    TClientDataSet loaded;
    // The new data set has no fields defined; the file brings the structure along with the records
    // and the log.
    loaded.LoadFromFile(file.string());
    EXPECT_EQ(loaded.RecordCount(), 4);
    EXPECT_EQ(loaded.ChangeCount(), 1);
    EXPECT_EQ(loaded.FieldByName("NAME")->AsString(), "李四");
    // Works only because the file also holds the original values of changed rows, not just their
    // latest text.
    loaded.CancelUpdates();
    EXPECT_EQ(loaded.FieldByName("NAME")->AsString(), "Li");

    { std::ofstream(file, std::ios::trunc) << "garbage"; }
    // Unreadable content is an EDatabaseError and must leave the open data set open, whereas the
    // missing file at the end is an EInOutError.
    EXPECT_THROW(loaded.LoadFromFile(file.string()), EDatabaseError);
    EXPECT_TRUE(loaded.Active());
    std::filesystem::remove(file);
    EXPECT_THROW(loaded.LoadFromFile(file.string()), EInOutError);
}

TEST(ClientDataSet, ValidateWithMaskChecksMaskedFieldsOnPost) {
    TClientDataSet ds;
    CreatePeople(ds);
    // LL00 asks for two letters and two digits, so "AB1" is one character short and "AB12" fits.
    ds.FieldByName("CITY")->SetEditMask("LL00;1;_");
    ds.Edit();
    ds.FieldByName("CITY")->SetAsString("AB1");
    ds.Post(); // not checked unless asked
    ds.SetValidateWithMask(true);
    ds.Edit();
    ds.FieldByName("CITY")->SetAsString("AB1");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // A refused post keeps the record in edit, so the value can be corrected and posted without
    // another call to Edit.
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    ds.FieldByName("CITY")->SetAsString("AB12");
    ds.Post();
    ds.Edit();
    ds.FieldByName("CITY")->Clear();
    ds.Post(); // an empty field is left to the required check
}

TEST(ClientDataSet, DisabledConstraintsSkipTheRequiredCheck) {
    TClientDataSet ds;
    CreatePeople(ds);
    // The appended record below has no field filled in and is still accepted, making five. After
    // enabling the check again, the same steps raise at Post.
    ds.DisableConstraints();
    ds.Append();
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.EnableConstraints();
    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError);
}

} // namespace
