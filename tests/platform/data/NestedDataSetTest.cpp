#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

// The head "pvdMain" with its nested body, as a document module binds them: persistent fields on
// the head, the body bound to the head's data-set field qryBody.
class NestedTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto schema = HeadBodySchema();
        source = std::make_unique<MemorySource>(schema);
        source->Rows.push_back(HeadRow("H1", "first", {{1, "a"}, {2, "b"}, {3, "c"}}, schema));
        source->Rows.push_back(HeadRow("H2", "second", {{1, "x"}}, schema));
        source->Rows.push_back(HeadRow("H3", "third", {}, schema));
        provider = std::make_unique<TLocalProvider>("pvdMain", *source);
        server.AddProvider(*provider);

        head.SetName("cdsMain");
        head.SetAppServer(&server);
        head.SetProviderName("pvdMain");
        head.CreateField<TStringField>("TE001", 10);
        head.CreateField<TStringField>("TE002", 20);
        head.CreateField<TIntegerField>("FLAG");
        qryBody = head.CreateField<TDataSetField>("qryBody");
        body.SetName("cdsBody1");
        body.SetDataSetField(qryBody);
        head.Open();
        body.Open();
    }

    std::unique_ptr<MemorySource> source;
    std::unique_ptr<TLocalProvider> provider;
    TLocalAppServer server;
    TClientDataSet head;
    TClientDataSet body;
    TDataSetField* qryBody = nullptr;
};

TEST_F(NestedTest, TheDetailFollowsTheMastersRecord) {
    EXPECT_EQ(qryBody->NestedDataSet(), &body);
    EXPECT_EQ(body.DataSetField(), qryBody);
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"a", "b", "c"}));
    int scrolls = 0;
    body.AfterScroll = [&](TDataSet*) {
        ++scrolls;
    };
    head.Next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"x"}));
    head.Next();
    EXPECT_TRUE(body.IsEmpty());
    body.CancelUpdates(); // nothing to undo under a head without body rows
    EXPECT_FALSE(body.RevertRecord());
    EXPECT_EQ(head.DataSetFields(), (std::vector<TDataSetField*>{qryBody}));
    // A bookmark of another head's body rows finds nothing here.
    head.First();
    const TBookmark line = body.GetBookmark();
    head.Next();
    EXPECT_FALSE(body.BookmarkValid(line));
    EXPECT_THROW(body.GotoBookmark(line), EDatabaseError);
    head.Next();
    // Copying field values: the nested field reads as empty.
    EXPECT_TRUE(qryBody->IsNull());
    EXPECT_TRUE(qryBody->Value().IsEmpty());
}

// H3 came without body rows, so its nested table is made only when the body adds the first one.
TEST_F(NestedTest, RowsAddedUnderAHeadWithoutBodyRowsStayWithIt) {
    head.Last();
    ASSERT_TRUE(body.IsEmpty());
    // A clone of the body shares H3's rows with it, made when the clone is.
    TClientDataSet clone;
    clone.CloneCursor(&body, false, false);
    AppendRow(clone, {String("H3"), Int64{1}, String("new"), Int64{1}});
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"new"}));
    head.Prior();
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"x"}));
    head.Last();
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"new"}));
    EXPECT_EQ(head.ChangeCount(), 1);
    EXPECT_EQ(head.ApplyUpdates(0), 0);

    // While the head is edited, the body's new rows go to the stored record as well.
    source->Rows.push_back(HeadRow("H4", "fourth", {}, HeadBodySchema()));
    head.Close();
    head.Open();
    body.Open();
    head.Last();
    head.Edit();
    head.FieldByName("TE002")->SetAsString("fourth!");
    AppendRow(body, {String("H4"), Int64{1}, String("edited"), Int64{1}});
    head.Post();
    head.First();
    head.Last();
    EXPECT_EQ(head.FieldByName("TE002")->AsString(), "fourth!");
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"edited"}));
    EXPECT_EQ(head.ChangeCount(), 2);
    EXPECT_EQ(head.ApplyUpdates(0), 0);
    EXPECT_EQ(head.ChangeCount(), 0);
}

TEST_F(NestedTest, DetailChangesTravelInTheMastersDeltaAndAreAppliedTogether) {
    head.Edit();
    head.FieldByName("TE002")->SetAsString("first!");
    head.Post();
    body.Last();
    body.Edit();
    body.FieldByName("TF003")->SetAsString("c2");
    body.Post();
    AppendRow(body, {String("H1"), Int64{4}, String("d"), Int64{-1}});
    body.First();
    body.Delete();
    head.Next(); // a body change under an unchanged head
    body.Edit();
    body.FieldByName("TF003")->SetAsString("x2");
    body.Post();
    head.Last(); // a new head with a new body row
    head.Append();
    head.FieldByName("TE001")->SetAsString("H4");
    head.Post();
    AppendRow(body, {String("H4"), Int64{1}, String("n"), Int64{-1}});

    EXPECT_EQ(head.ChangeCount(), 7);
    EXPECT_EQ(body.ChangeCount(), 1); // the rows of the body shown now
    EXPECT_EQ(head.ApplyUpdates(0), 0);
    EXPECT_EQ(source->Stored, (std::vector<String>{"M:H1", "M:H1/3", "I:H1/4", "D:H1/1", "I:H4",
                                                   "I:H4/1", "M:H2/1"}));
    EXPECT_EQ(head.ChangeCount(), 0);
    EXPECT_EQ(head.FieldByName("TE001")->AsString(), "H4");
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"n"}));
    head.First();
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"b", "c2", "d"}));
}

TEST_F(NestedTest, ARefusedDetailRowGoesToTheDetailsHandlerAndStaysInTheLog) {
    source->Refuse = [](const TApplyChange& change) {
        if (!change.Masters.empty() && std::get<String>(change.Row->Values[2]) == "bad") {
            throw EUpdateError("line refused", "INSERT BODY", 1, 2);
        }
    };
    std::vector<String> heard;
    head.OnReconcileError = [&](TClientDataSet* ds, EReconcileError&, TUpdateKind,
                                TReconcileAction&) {
        heard.push_back("head:" + ds->Name());
    };
    body.OnReconcileError = [&](TClientDataSet* ds, EReconcileError& e, TUpdateKind kind,
                                TReconcileAction&) {
        heard.push_back("body:" + ds->Name() + ":" + e.Context);
        EXPECT_EQ(kind, TUpdateKind::ukInsert);
    };
    AppendRow(body, {String("H1"), Int64{4}, String("bad"), FieldValue{}});
    AppendRow(body, {String("H1"), Int64{5}, String("good"), FieldValue{}});
    EXPECT_EQ(head.ApplyUpdates(-1), 1);
    EXPECT_EQ(heard, (std::vector<String>{"body:cdsBody1:INSERT BODY"}));
    EXPECT_EQ(source->Stored, (std::vector<String>{"I:H1/5"}));
    EXPECT_EQ(head.ChangeCount(), 1);
    ASSERT_TRUE(body.Locate("TF003", {String("bad")}));
    EXPECT_EQ(body.UpdateStatus(), TUpdateStatus::usInserted);
    // The detail applies through its master.
    source->Refuse = nullptr;
    EXPECT_EQ(body.ApplyUpdates(0), 0);
    EXPECT_EQ(head.ChangeCount(), 0);
}

TEST_F(NestedTest, ARefusedMasterKeepsItsDetailsUnsent) {
    source->Refuse = [](const TApplyChange& change) {
        if (change.Masters.empty()) {
            throw EDatabaseError("head refused");
        }
    };
    head.Edit();
    head.FieldByName("TE002")->SetAsString("z");
    head.Post();
    AppendRow(body, {String("H1"), Int64{9}, String("z"), FieldValue{}});
    EXPECT_EQ(head.ApplyUpdates(-1), 1);
    EXPECT_TRUE(source->Stored.empty());
    EXPECT_EQ(head.ChangeCount(), 2);
}

// A row the server never saw leaves nothing behind when it is deleted again, at either level.
TEST_F(NestedTest, ARowInsertedAndDeletedBeforeSavingLeavesNoChange) {
    struct Case {
        const char* Level;
        TClientDataSet* DataSet;
        std::vector<FieldValue> Row;
    };
    const Case cases[] = {
        {"head", &head, {String("H5"), String("fifth"), Int64{-1}}},
        {"body", &body, {String("H1"), Int64{7}, String("tmp"), Int64{-1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Level);
        head.First();
        AppendRow(*c.DataSet, c.Row);
        ASSERT_EQ(head.ChangeCount(), 1);
        c.DataSet->Delete();
        EXPECT_EQ(head.ChangeCount(), 0);
        EXPECT_TRUE(DecodeDeltaPacket(PacketFromVariant(head.Delta())).Rows.empty());
        EXPECT_EQ(head.ApplyUpdates(0), 0);
        EXPECT_TRUE(source->Stored.empty());
    }
}

TEST_F(NestedTest, CancellingAnInsertedMasterDropsItsDetails) {
    head.Append();
    head.FieldByName("TE001")->SetAsString("H9");
    AppendRow(body, {String("H9"), Int64{1}, String("tmp"), FieldValue{}});
    EXPECT_EQ(body.RecordCount(), 1);
    head.Cancel();
    EXPECT_EQ(head.ChangeCount(), 0);
    EXPECT_EQ(head.FieldByName("TE001")->AsString(), "H1");
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"a", "b", "c"}));
}

TEST_F(NestedTest, ACloneOfTheBodySeesTheRowsOfTheCurrentHead) {
    TClientDataSet bodyClone;
    body.SetIndexFieldNames("TF002");
    bodyClone.CloneCursor(&body, false);
    EXPECT_EQ(bodyClone.CloneSource(), &body);
    EXPECT_EQ(bodyClone.RecordCount(), 3);
    // The next line number, read through the clone while the body stays put.
    body.SetRecNo(2);
    AppendRow(body, {String("H1"), Int64{7}, String("g"), FieldValue{}});
    Int64 highest = 0;
    for (bodyClone.First(); !bodyClone.Eof(); bodyClone.Next()) {
        highest = std::max(highest, bodyClone.FieldByName("TF002")->AsInteger());
    }
    EXPECT_EQ(highest, 7);
    EXPECT_EQ(body.FieldByName("TF002")->AsInteger(), 7);

    // The clone follows the head, from the first row of each head's body.
    head.Next();
    EXPECT_EQ(Column(bodyClone, "TF003"), (std::vector<String>{"x"}));
    head.Next();
    EXPECT_TRUE(bodyClone.IsEmpty());
    // Rows added through the clone under a head without body rows stay with that head.
    AppendRow(bodyClone, {String("H3"), Int64{1}, String("new"), FieldValue{}});
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"new"}));
    // Under a head being inserted, the clone shows its rows, and the stored head's again once
    // the insert is cancelled.
    head.First();
    head.Append();
    EXPECT_TRUE(bodyClone.IsEmpty());
    AppendRow(body, {String("H9"), Int64{1}, String("tmp"), FieldValue{}});
    EXPECT_EQ(Column(bodyClone, "TF003"), (std::vector<String>{"tmp"}));
    head.Cancel();
    EXPECT_EQ(Column(bodyClone, "TF003"), (std::vector<String>{"a", "b", "c", "g"}));

    // A clone of the clone follows the body too; a closed clone no longer does.
    TClientDataSet second;
    second.CloneCursor(&bodyClone, true);
    EXPECT_EQ(second.CloneSource(), &body);
    bodyClone.Close();
    EXPECT_EQ(bodyClone.CloneSource(), nullptr);
    head.Next();
    EXPECT_EQ(Column(second, "TF003"), (std::vector<String>{"x"}));
}

TEST_F(NestedTest, BookmarksNameTheSameRowsInTheBodyAndItsClone) {
    TClientDataSet bodyClone;
    bodyClone.CloneCursor(&body, false);
    bodyClone.SetIndexFieldNames("TF003");
    bodyClone.Edit();
    bodyClone.FieldByName("TF003")->SetAsString("z");
    bodyClone.Post();
    // Ordered differently, the two agree on which row is which, but not on record numbers.
    body.First();
    bodyClone.First();
    EXPECT_EQ(bodyClone.FieldByName("TF003")->AsString(), "b");
    EXPECT_EQ(body.RecNo(), bodyClone.RecNo());
    EXPECT_NE(body.GetBookmark(), bodyClone.GetBookmark());
    bodyClone.Last();
    EXPECT_EQ(body.GetBookmark(), bodyClone.GetBookmark());
    body.GotoBookmark(bodyClone.GetBookmark());
    EXPECT_EQ(body.FieldByName("TF003")->AsString(), "z");
    // A row being inserted has no bookmark yet; its record number is the place it goes.
    body.First();
    body.Insert();
    EXPECT_FALSE(body.GetBookmark());
    EXPECT_EQ(body.RecNo(), 1);
    for (bodyClone.First(); !bodyClone.Eof(); bodyClone.Next()) {
        EXPECT_NE(bodyClone.GetBookmark(), body.GetBookmark());
    }
    body.Cancel();
}

TEST_F(NestedTest, ClonesOutliveTheirBodyAndTheBodyOutlivesItsClones) {
    {
        TClientDataSet shortLived;
        shortLived.CloneCursor(&body, false);
    }
    head.Next();
    EXPECT_EQ(Column(body, "TF003"), (std::vector<String>{"x"}));

    // A body freed before its clone leaves the clone on the rows it showed.
    body.Close();
    TClientDataSet lines;
    {
        auto other = MakeObject<TClientDataSet>();
        other->SetDataSetField(qryBody);
        other->Open();
        lines.CloneCursor(other.get(), false);
        EXPECT_EQ(lines.CloneSource(), other.get());
    }
    EXPECT_EQ(lines.CloneSource(), nullptr);
    head.First();
    EXPECT_EQ(Column(lines, "TF003"), (std::vector<String>{"x"}));
}

TEST_F(NestedTest, FlagsAreNormalisedThroughTheDetailWithItsEventsSuspended) {
    // Stamp as the document module does: a touched record holds a negative FLAG.
    auto stamp = [](TDataSet* ds) {
        TField* flag = ds->FieldByName("FLAG");
        if (flag->AsInteger() >= 0) {
            flag->SetAsInteger(-((flag->AsInteger() + 1) % 1000));
        }
    };
    body.AfterEdit = stamp;
    body.Edit();
    body.Post();
    body.Next();
    body.Edit();
    body.FieldByName("TF003")->SetAsString("b2");
    body.Post();
    EXPECT_EQ(Column(body, "FLAG"), (std::vector<String>{"-2", "-2", "1"}));

    // Normalise: events saved and cleared, walk from the last row, make FLAG positive.
    const TDataSetNotifyEvent savedAfterEdit = body.AfterEdit;
    body.AfterEdit = nullptr;
    int scrolls = 0;
    body.AfterScroll = [&](TDataSet*) {
        ++scrolls;
    };
    const TDataSetNotifyEvent savedAfterScroll = body.AfterScroll;
    body.AfterScroll = nullptr;
    body.DisableControls();
    for (body.Last(); !body.Bof(); body.Prior()) {
        if (body.FieldByName("FLAG")->AsInteger() < 0) {
            body.Edit();
            body.FieldByName("FLAG")->SetAsInteger(-body.FieldByName("FLAG")->AsInteger());
            body.Post();
        }
        if (body.RecNo() == 1) {
            break;
        }
    }
    body.EnableControls();
    body.AfterEdit = savedAfterEdit;
    body.AfterScroll = savedAfterScroll;
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(Column(body, "FLAG"), (std::vector<String>{"2", "2", "1"}));
    EXPECT_EQ(head.ApplyUpdates(0), 0);
    EXPECT_EQ(source->Stored, (std::vector<String>{"M:H1/1", "M:H1/2"}));
}

TEST_F(NestedTest, DeletingAHeadWithItsBodyRowsLastFirst) {
    std::vector<String> deleted;
    body.BeforeDelete = [&](TDataSet* ds) {
        deleted.push_back(ds->FieldByName("TF003")->AsString());
    };
    body.DisableControls();
    for (body.Last(); !body.IsEmpty(); body.Last()) {
        body.Delete();
    }
    body.EnableControls();
    head.Delete();
    EXPECT_EQ(deleted, (std::vector<String>{"c", "b", "a"}));
    EXPECT_EQ(head.FieldByName("TE001")->AsString(), "H2");
    EXPECT_EQ(head.ApplyUpdates(0), 0);
    EXPECT_EQ(source->Stored, (std::vector<String>{"D:H1/3", "D:H1/2", "D:H1/1", "D:H1"}));
}

TEST_F(NestedTest, AHeadWhoseBodyRowsCannotBeDeletedStaysWithThem) {
    source->Refuse = [](const TApplyChange& change) {
        if (!change.Masters.empty() && change.Kind == TUpdateKind::ukDelete &&
            std::get<Int64>(change.Row->Original[1]) == 2) {
            throw EDatabaseError("line in use");
        }
    };
    for (body.Last(); !body.IsEmpty(); body.Last()) {
        body.Delete();
    }
    head.Delete();
    std::vector<String> heard;
    head.OnReconcileError = [&](TClientDataSet*, EReconcileError& e, TUpdateKind kind,
                                TReconcileAction&) {
        heard.push_back(e.Message);
        EXPECT_EQ(kind, TUpdateKind::ukDelete);
    };
    EXPECT_EQ(head.ApplyUpdates(-1), 2);
    EXPECT_EQ(source->Stored, (std::vector<String>{"D:H1/3", "D:H1/1"}));
    EXPECT_EQ(heard, (std::vector<String>{"Its detail rows could not be deleted", "line in use"}));
    // The head and its refused line are still deleted in the log; the others are gone.
    EXPECT_EQ(head.ChangeCount(), 2);
    head.CancelUpdates();
    head.First();
    EXPECT_EQ(Column(body, "TF002"), (std::vector<String>{"2"}));
}

TEST_F(NestedTest, TheBackLinkCanBeReassignedOnAClosedDetail) {
    EXPECT_THROW(body.SetDataSetField(nullptr), EDatabaseError);
    body.Close();
    TClientDataSet other;
    other.SetDataSetField(qryBody);
    EXPECT_EQ(qryBody->NestedDataSet(), &other);
    EXPECT_EQ(body.DataSetField(), nullptr);
    other.Open();
    EXPECT_EQ(other.RecordCount(), 3);
    head.Close();
    EXPECT_FALSE(other.Active());
    EXPECT_THROW(other.Open(), EDatabaseError);
}

TEST_F(NestedTest, ADetailOfADefaultFieldIsBoundAgainWhenItsMasterReopens) {
    TClientDataSet master;
    master.SetAppServer(&server);
    master.SetProviderName("pvdMain");
    master.Open();
    auto detail = MakeObject<TClientDataSet>();
    detail->SetDataSetField(dynamic_cast<TDataSetField*>(master.FieldByName("qryBody")));
    detail->Open();
    master.Close();
    EXPECT_EQ(detail->DataSetField(), nullptr);
    master.Open();
    ASSERT_NE(detail->DataSetField(), nullptr);
    EXPECT_EQ(detail->DataSetField(), master.FieldByName("qryBody"));
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 3);
    // A detail freed while its master is closed is forgotten.
    master.Close();
    detail.reset();
    master.Open();
    EXPECT_EQ(dynamic_cast<TDataSetField*>(master.FieldByName("qryBody"))->NestedDataSet(),
              nullptr);
}

TEST_F(NestedTest, SavedDataKeepsNestedRows) {
    body.Edit();
    body.FieldByName("TF003")->SetAsString("saved");
    body.Post();
    const Variant data = head.Data();
    TClientDataSet copy;
    copy.SetData(data);
    auto* field = dynamic_cast<TDataSetField*>(copy.FieldByName("qryBody"));
    ASSERT_NE(field, nullptr);
    TClientDataSet copyBody;
    copyBody.SetDataSetField(field);
    copyBody.Open();
    EXPECT_EQ(Column(copyBody, "TF003"), (std::vector<String>{"saved", "b", "c"}));
    EXPECT_EQ(copy.ChangeCount(), 1);
}

} // namespace
