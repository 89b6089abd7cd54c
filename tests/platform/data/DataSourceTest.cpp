/*
 * Follows changes from a data set through a TDataSource to its links, and edits from a link back
 * into the set. The fixture joins one filled set to one source, and each test attaches the link it
 * needs: a window of rows, a scroll recorder or a field link. A link sees only as many rows as its
 * buffer count, and its active record is an index from 0 inside that window, whereas RecNo counts
 * from 1 over the whole set. The last tests cover control type entries and reaching properties,
 * events and classes by name.
 */
#include "platform/data/DataSource.h"

#include "TestSupport.h"
#include "platform/core/Rtti.h"
#include "platform/data/WwDataSets.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

// A grid's link: a window of rows, redrawn on every change.
class GridLink : public TDataLink {
public:
    std::vector<String> Drawn;
    std::vector<int> DrawnRecNo;
    int Changes = 0;

    // Reads the window by moving the link's active record over each row. While it is moved, the
    // set's fields and RecNo answer for that row, so no cursor movement is needed. The saved index
    // must be put back at the end, or the set would go on reading the row drawn last.
    void Draw() {
        Drawn.clear();
        DrawnRecNo.clear();
        const int saved = ActiveRecord();
        for (int row = 0; row < RecordCount(); ++row) {
            SetActiveRecord(row);
            Drawn.push_back(DataSet()->FieldByName("NAME")->AsString());
            DrawnRecNo.push_back(DataSet()->RecNo());
        }
        SetActiveRecord(saved);
    }

protected:
    // Only counts the notifications; the tests call Draw themselves when they want the rows.
    void DataSetChanged() override { ++Changes; }
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreatePeople(ds);
        // The source is declared after the set and is therefore destroyed before it.
        source.SetDataSet(&ds);
    }
    TClientDataSet ds;
    TDataSource source;
};

TEST_F(DataSourceTest, AGridMovesTheActiveRecordWhileDrawingAndRecNoFollows) {
    GridLink grid;
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    ASSERT_TRUE(grid.Active());
    // With three rows in the window and four in the set, Last shows rows 2 to 4 and the current
    // record sits at index 2, the bottom.
    ds.Last();
    EXPECT_EQ(grid.ActiveRecord(), 2);
    grid.Draw();
    EXPECT_EQ(grid.Drawn, (std::vector<String>{"Wang", "Zhang", "liu"}));
    EXPECT_EQ(grid.DrawnRecNo, (std::vector<int>{2, 3, 4}));
    // Shows that Draw restored the active record: the set reads row 4 again.
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "liu");
    ds.First();
    EXPECT_EQ(grid.ActiveRecord(), 0);
    grid.Draw();
    EXPECT_EQ(grid.Drawn, (std::vector<String>{"Li", "Wang", "Zhang"}));
    // Three buffered rows allow the indexes 0 to 2.
    EXPECT_THROW(grid.SetActiveRecord(3), EDatabaseError);

    // The edited row is drawn with its pending value, the others as stored.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Li2");
    grid.Draw();
    EXPECT_EQ(grid.Drawn, (std::vector<String>{"Li2", "Wang", "Zhang"}));
    ds.Cancel();

    // A record being inserted takes its place among the rows.
    ds.Next();
    // Inserting at row 2 puts the new record between Li and Wang and pushes Zhang out of the
    // three-row window. The new row already has RecNo 2, although it has not been posted.
    ds.Insert();
    ds.FieldByName("NAME")->SetAsString("New");
    EXPECT_EQ(grid.ActiveRecord(), 1);
    grid.Draw();
    EXPECT_EQ(grid.Drawn, (std::vector<String>{"Li", "New", "Wang"}));
    EXPECT_EQ(grid.DrawnRecNo, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "New");
    ds.Cancel();
    ds.Last();
    // Appending at the end moves the window down by one: Zhang and liu stay, and the new record
    // takes the bottom row with no name yet.
    ds.Append();
    EXPECT_EQ(grid.ActiveRecord(), 2);
    grid.Draw();
    EXPECT_EQ(grid.Drawn, (std::vector<String>{"Zhang", "liu", ""}));
    ds.Cancel();
}

TEST_F(DataSourceTest, TheWindowScrollsOnlyWhenTheCurrentRecordLeavesIt) {
    struct ScrollLink : TDataLink {
        std::vector<int> Scrolled;
        // The distance is how far the window moved, not the cursor. A move inside the window still
        // reports, with 0.
        void DataSetScrolled(int distance) override { Scrolled.push_back(distance); }
    } link;
    link.SetBufferCount(2);
    link.SetDataSource(&source);
    ds.Next(); // stays inside rows 1-2
    ds.Next(); // row 3: the window moves by one
    // The cursor goes back two rows, from 3 to 1, but the window only from rows 2-3 to rows 1-2,
    // so the distance is -1.
    ds.MoveBy(-2);
    EXPECT_EQ(link.Scrolled, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(link.ActiveRecord(), 0);
    EXPECT_EQ(link.RecordCount(), 2);
    ds.Close();
    EXPECT_EQ(link.RecordCount(), 0);
}

TEST_F(DataSourceTest, SourcesReportStateAndDataChanges) {
    std::vector<String> events;
    source.OnStateChange = [&](TDataSource* s) {
        events.push_back(s->State() == TDataSetState::dsEdit ? "state:edit" : "state:other");
    };
    // The field is null when the record as a whole may have changed, as after Edit and Post, and
    // set when a single field was written.
    source.OnDataChange = [&](TDataSource*, TField* field) {
        events.push_back(field ? "data:" + field->FieldName() : "data");
    };
    ds.Edit();
    ds.FieldByName("CITY")->SetAsString("Nanjing");
    ds.Post();
    EXPECT_EQ(events,
              (std::vector<String>{"state:edit", "data", "data:CITY", "state:other", "data"}));
    events.clear();

    // A disabled source reports dsInactive whatever the set is doing and passes no data changes
    // on, so the Next below goes unheard. Switching off and on again each raise one state change.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
    ds.Next();
    source.SetEnabled(true);
    EXPECT_EQ(events, (std::vector<String>{"state:other", "state:other"}));
}

TEST_F(DataSourceTest, DisabledControlsHearOneChangeWhenEnabledAgain) {
    GridLink grid;
    grid.SetDataSource(&source);
    // Drops whatever was counted while the link was attached.
    grid.Changes = 0;
    ds.DisableControls();
    ds.DisableControls();
    for (int i = 0; i < 3; ++i) {
        ds.Next();
    }
    ds.EnableControls();
    // The inner enable only lowers the nesting count. The outer one then reports the three moves
    // as a single change.
    EXPECT_EQ(grid.Changes, 0);
    ds.EnableControls();
    EXPECT_EQ(grid.Changes, 1);
}

TEST_F(DataSourceTest, AFieldLinkEditsThroughTheDataSource) {
    TFieldDataLink link;
    String shown;
    String typed;
    // Carries data from the field to the control. Field() can be null here, for instance once the
    // set is closed.
    link.OnDataChange = [&] {
        shown = link.Field() ? link.Field()->DisplayText() : "";
    };
    // Carries data the other way. The link calls it when a pending change has to be collected, so
    // the typed text reaches the field only then.
    link.OnUpdateData = [&] {
        link.Field()->SetText(typed);
    };
    link.SetDataSource(&source);
    link.SetFieldName("name");
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(shown, "Li");

    // The user types: the control asks to edit, marks itself modified, the post collects it.
    ASSERT_TRUE(link.Edit());
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    typed = "Lee";
    // Without this mark the post would have no reason to ask the control for its text. Collecting
    // it clears the mark again.
    link.Modified();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Lee");
    EXPECT_FALSE(link.IsModified());

    // A pending change is collected even while the controls are disabled.
    link.Edit();
    typed = "Lei";
    link.Modified();
    ds.DisableControls();
    // Leaving the row posts the record, and the post collects "Lei" first. Disabling the controls
    // holds back display updates, not this step.
    ds.Next();
    ds.EnableControls();
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Lei");

    // With AutoEdit off a link may not switch a browsing set to editing, so Edit returns false.
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    link.Field()->SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());

    bool focused = false;
    link.OnFocusControl = [&] {
        focused = true;
    };
    ds.FieldByName("NAME")->FocusControl();
    EXPECT_TRUE(focused);

    ds.Close();
    // The default fields go away when the set closes, so the link has to let go of its pointer.
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST_F(DataSourceTest, LinksAndSourcesOutliveEachOtherSafely) {
    auto link = std::make_unique<TFieldDataLink>();
    {
        // Destroyed at the end of the block while the link still refers to it; the link's pointer
        // must be null afterwards.
        TDataSource temporary;
        temporary.SetDataSet(&ds);
        link->SetDataSource(&temporary);
    }
    EXPECT_EQ(link->DataSource(), nullptr);
    auto people = MakeObject<TClientDataSet>();
    CreatePeople(*people);
    source.SetDataSet(people.get());
    // The same in the other direction: the set goes first and the source forgets it.
    people.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
}

TEST(WwDataSets, ControlTypeListFindsTheEntryOfAField) {
    TwwClientDataSet ds;
    // An entry is split at its first two semicolons into field, kind and parameters, so "Y;N"
    // stays whole as the parameters of TF005. An entry without separators is never found.
    for (const char* line : {"TF005;CheckBox;Y;N", "TF003;CustomEdit;cbUnit", "broken"}) {
        ds.ControlType().Add(line);
    }
    TwwControlType entry;
    ASSERT_TRUE(ds.FindControlType("tf003", entry));
    EXPECT_EQ(entry.Kind, "CustomEdit");
    EXPECT_EQ(entry.Parameters, "cbUnit");
    ASSERT_TRUE(ds.FindControlType("TF005", entry));
    EXPECT_EQ(entry.Parameters, "Y;N");
    EXPECT_FALSE(ds.FindControlType("broken", entry));
    TwwDataSource source;
    source.SetDataSet(&ds);
    EXPECT_EQ(source.DataSet(), &ds);
}

} // namespace

namespace {

TEST(DataSetRtti, EventsAndPropertiesAreReachedByName) {
    // What the framework's event helpers do: save, clear and put back handlers by name.
    TClientDataSet ds;
    CreatePeople(ds);
    int scrolls = 0;
    ds.AfterScroll = [&](TDataSet*) {
        ++scrolls;
    };
    // The saved TMethod keeps the lambda usable after the event has been cleared. The first Next
    // therefore counts nothing, and the second, after the handler is put back, counts 1.
    const TMethod saved = GetMethodProp(ds, "AfterScroll");
    ASSERT_TRUE(saved.Assigned());
    SetMethodProp(ds, "AfterScroll", TMethod());
    ds.Next();
    EXPECT_EQ(scrolls, 0);
    SetMethodProp(ds, "AfterScroll", saved);
    ds.Next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(ds.AfterScroll == TDataSetNotifyEvent::FromMethod(saved));

    SetPropValue(ds, "IndexFieldNames", Variant("NAME"));
    EXPECT_EQ(ds.IndexFieldNames(), "NAME");
    SetPropValue(ds, "Filter", Variant("ID > 2"));
    SetPropValue(ds, "Filtered", Variant(true));
    // IDs 3 and 4 pass the filter, which shows that properties set by name act like their setters.
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(GetPropValue(ds, "PacketRecords").AsInteger(), -1);
    EXPECT_FALSE(IsPublishedProp(&ds, "NoSuchProperty"));

    // Settings documents set field properties by name.
    TField* name = ds.FieldByName("NAME");
    // SetPropText converts the text to the property's own type: "12" becomes the number 12, and
    // Index "0" really moves the field to the front.
    SetPropText(*name, "DisplayLabel", "姓名");
    SetPropText(*name, "DisplayWidth", "12");
    SetPropText(*name, "Index", "0");
    SetPropValue(*name, "Visible", Variant(false));
    EXPECT_EQ(name->DisplayLabel(), "姓名");
    EXPECT_EQ(name->DisplayWidth(), 12);
    EXPECT_EQ(name->Index(), 0);
    EXPECT_FALSE(name->Visible());
    EXPECT_EQ(name->ClassType()->Name(), "TStringField");
    EXPECT_TRUE(IsPublishedProp(name, "OnGetText"));

    const TClass* cls = FindClass("TwwClientDataSet");
    ASSERT_NE(cls, nullptr);
    // Created without an owner, so the unique_ptr is responsible for deleting it.
    std::unique_ptr<TObject> made(cls->Create(nullptr));
    EXPECT_NE(dynamic_cast<TClientDataSet*>(made.get()), nullptr);
    EXPECT_TRUE(IsPublishedProp(made.get(), "OnReconcileError"));
    EXPECT_NE(FindClass("TwwDataSource"), nullptr);
}

} // namespace
