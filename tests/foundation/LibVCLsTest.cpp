/*
 * Tests helpers for data-set events, fields, controls, list boxes and grid columns against real
 * data sets and forms, or small fakes. The event tests attach handlers that write their own names
 * into one shared list; a fixed round of data-set work then shows, by the names that turn up,
 * which handlers were cleared and which came back. The field and control tests start from a data
 * set or form that a fixture builds afresh for each test. Plain structs with just the needed
 * methods take the place of a list box, page control or grid.
 */
#include "foundation/LibVCLs.h"

#include "platform/core/ClassBuilder.h"
#include "platform/text/AnsiText.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/data/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kovi;
using platform::TClientDataSet;
using platform::TDataSetState;
using platform::TFieldType;

namespace {

// ---- Data-set events -------------------------------------------------------------------------

const char* const TenEvents[] = {"AfterEdit",    "AfterInsert",  "AfterOpen",  "AfterPost",
                                 "BeforeEdit",   "BeforeInsert", "BeforeOpen", "BeforePost",
                                 "BeforeScroll", "AfterScroll"};

// Logs event calls by name in calls_. The log only grows, so a test clears it before the stretch
// of work it wants to judge.
class DataSetEventsTest : public ::testing::Test {
protected:
    DataSetEventsTest() {
        // The people are created and the source is linked before a handler is attached, so this
        // preparation leaves no names in calls_.
        platform::testing::CreatePeople(people_);
        source_.SetDataSet(&people_);
        // Builds a handler that logs the given name. Capturing the bare pointer is enough because
        // the names passed in are string literals; the text becomes a String when it is pushed.
        const auto record = [this](const char* name) {
            return [this, name](TDataSet*) {
                calls_.push_back(name);
            };
        };
        people_.AfterEdit = record("AfterEdit");
        people_.AfterInsert = record("AfterInsert");
        people_.AfterOpen = record("AfterOpen");
        people_.AfterPost = record("AfterPost");
        people_.BeforeEdit = record("BeforeEdit");
        people_.BeforeInsert = record("BeforeInsert");
        people_.BeforeOpen = record("BeforeOpen");
        people_.BeforePost = record("BeforePost");
        people_.BeforeScroll = record("BeforeScroll");
        people_.AfterScroll = record("AfterScroll");
        // Not one of the ten, so it must go on running while those are cleared.
        people_.BeforeCancel = record("BeforeCancel");
        source_.OnDataChange = [this](TDataSource*, TField*) {
            calls_.push_back("OnDataChange");
        };
        source_.OnStateChange = [this](TDataSource*) {
            calls_.push_back("OnStateChange");
        };
    }

    // Opens, moves, edits, inserts, cancels and posts.
    void Work() {
        // The packet has to be taken while the set is open. Setting it after Close opens the set
        // again with the same rows, which is what runs BeforeOpen and AfterOpen: there is no call
        // to Open here.
        const platform::Variant packet = people_.Data();
        people_.Close();
        people_.SetData(packet);
        people_.Next();
        people_.Edit();
        people_.FieldByName("NAME")->SetAsString("Zhao");
        people_.Post();
        // Cancelling the new record runs the two insert events and BeforeCancel without a second
        // post, and leaves the set browsing, so Work can be called again.
        people_.Insert();
        people_.Cancel();
    }

    // Tells only that the name occurs, not how often or where: one round of Work may run an event
    // such as a scroll several times.
    bool Called(const char* name) const {
        return std::find(calls_.begin(), calls_.end(), String(name)) != calls_.end();
    }

    // Declared first: the handlers still run while the data set and its source go.
    std::vector<String> calls_;
    // The source points at the data set, so it is declared after it and goes first.
    TClientDataSet people_;
    TDataSource source_;
};

TEST_F(DataSetEventsTest, TenEventsAreSavedInOrderClearedAndRestored) {
    TSavedDataSetEvents saved;
    SaveAndClearDataSetEvents(&people_, saved);
    // Calling the saved handlers by hand shows which event each slot holds: a handler logs its own
    // name, so the log spells out the order of the slots. A swapped pair would show up as two
    // names in the wrong places.
    for (const auto& handler : saved)
        handler(&people_);
    EXPECT_EQ(calls_, std::vector<String>(std::begin(TenEvents), std::end(TenEvents)));

    // The calls made by hand are in the log and would be taken for events of Work.
    calls_.clear();
    Work();
    // Only the events outside the ten still run.
    for (const String& call : calls_)
        EXPECT_TRUE(call == "BeforeCancel" || call == "OnDataChange" || call == "OnStateChange")
            << call;

    RestoreDataSetEvents(&people_, saved);
    calls_.clear();
    Work();
    // After the restore one round of Work must reach all ten events again; order and repeats are
    // left open.
    for (const char* name : TenEvents)
        EXPECT_TRUE(Called(name)) << name;
}

TEST_F(DataSetEventsTest, SourceEventsAddTheSourcesOwnAndComeBackWhateverHappens) {
    {
        // The inner block ends the life of this guard. Its destructor brings the handlers back, so
        // no restore call follows, and the second round of Work has to come after the closing
        // brace.
        TSourceEventsSuspension suspension(&source_);
        calls_.clear();
        Work();
        // The exact list is compared: Work cancels once, and neither the other data-set events nor
        // the two events of the source may add a name. With only the data set's ten cleared, the
        // source's two could still appear.
        EXPECT_EQ(calls_, std::vector<String>{"BeforeCancel"});
    }
    calls_.clear();
    Work();
    EXPECT_TRUE(Called("OnDataChange"));
    EXPECT_TRUE(Called("OnStateChange"));
    EXPECT_TRUE(Called("AfterPost"));

    // A source without a data set, and no source: nothing to save, nothing fails.
    TDataSource lone;
    lone.OnStateChange = [this](TDataSource*) {
        calls_.push_back("lone");
    };
    TSavedSourceEvents saved;
    // The source's own handler is saved and cleared even though there is no data set behind it to
    // treat.
    SaveAndClearSourceEvents(&lone, saved);
    EXPECT_FALSE(lone.OnStateChange);
    RestoreSourceEvents(&lone, saved);
    EXPECT_TRUE(lone.OnStateChange);
    SaveAndClearSourceEvents(nullptr, saved);
    RestoreSourceEvents(nullptr, saved);
}

TEST_F(DataSetEventsTest, EventsByNameKeepOneEntryPerName) {
    bool accept = true;
    // This handler has another signature than the notify events, so the list must be able to hold
    // methods of different types side by side.
    people_.OnFilterRecord = [&accept](TDataSet*, bool& a) {
        a = accept;
    };
    // The five names cover a wrong case, an unknown event, an event of another type, an empty name
    // and a repeat of the first.
    const TMethodList list =
        SaveAndClearEvents(&people_, {"afterpost", "Missing", "OnFilterRecord", "", "AfterPost"});
    // Names that find nothing still take a place, so an index in the list matches the index in the
    // names: "Missing" is second and gives the blank entry list[1].
    ASSERT_EQ(list.size(), 5u);
    // The entry holds the event's own spelling, not the "afterpost" that was asked for.
    EXPECT_EQ(list[0].Name, "AfterPost");
    EXPECT_TRUE(list[0].Method);
    EXPECT_EQ(list[1].Name, "");
    EXPECT_FALSE(list[1].Method);
    EXPECT_EQ(list[2].Name, "OnFilterRecord");
    EXPECT_TRUE(list[2].Method);
    EXPECT_EQ(list[3].Name, "");
    EXPECT_FALSE(people_.AfterPost);
    EXPECT_FALSE(people_.OnFilterRecord);
    EXPECT_TRUE(people_.AfterEdit);

    // The second "AfterPost" met an event that the first had already cleared. Restoring the list
    // must still leave the handler from list[0] in place and not overwrite it with nothing.
    RestoreEvents(&people_, list);
    ASSERT_TRUE(people_.AfterPost);
    ASSERT_TRUE(people_.OnFilterRecord);
    calls_.clear();
    // Running the handler shows that it is the same one as before and not merely some handler.
    people_.AfterPost(&people_);
    EXPECT_EQ(calls_, std::vector<String>{"AfterPost"});
}

// ---- Data ------------------------------------------------------------------------------------

TEST(DataHelpers, BrowsingWithDataNeedsAnOpenBrowsingSetWithRecords) {
    EXPECT_FALSE(IsBrowsingWithData(nullptr));
    TClientDataSet ds;
    // A field definition alone does not open the set; it stays closed until CreateDataSet.
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    EXPECT_FALSE(IsBrowsingWithData(&ds));
    ds.CreateDataSet();
    EXPECT_FALSE(IsBrowsingWithData(&ds)) << "open but empty";
    platform::testing::AppendRow(ds, {platform::Int64{1}});
    EXPECT_TRUE(IsBrowsingWithData(&ds));
    // The record is still there, but the state is now editing, and that alone makes the answer
    // false.
    ds.Edit();
    EXPECT_FALSE(IsBrowsingWithData(&ds));
    ds.Cancel();
    ds.Close();
    EXPECT_FALSE(IsBrowsingWithData(&ds));
}

// Offers one open data set with a new record under way, so that its fields can be written at once.
// CODE is limited to 10, while the memo NOTE has no size given.
class SetFieldTextTest : public ::testing::Test {
protected:
    SetFieldTextTest() {
        ds_.FieldDefs().Add("CODE", TFieldType::ftString, 10);
        ds_.FieldDefs().Add("QTY", TFieldType::ftInteger);
        ds_.FieldDefs().Add("NOTE", TFieldType::ftMemo);
        ds_.CreateDataSet();
        // Fields take values only while a record is being edited or inserted.
        ds_.Append();
    }
    TField* Field(const char* name) { return ds_.FieldByName(name); }

    TClientDataSet ds_;
};

TEST_F(SetFieldTextTest, LongTextsAreCutAtAWholeCharacter) {
    // The limit of CODE counts bytes in the database code page. In 936 a Chinese character takes
    // two bytes, on which the expected texts below depend.
    platform::SetDatabaseCodePage(936);
    // In the first case 9 + 2 = 11 bytes exceed the 10, and cutting at 10 would leave half a
    // character, so it goes as a whole and 9 bytes remain. In the second 8 + 2 = 10 just fits and
    // only the last character is dropped.
    const struct {
        String text;
        String expected;
    } cases[] = {
        {"ABCDEFGHI中", "ABCDEFGHI"}, // the tenth byte starts a double-byte character
        {"ABCDEFGH中文", "ABCDEFGH中"},
        {"ABCDEFGHIJK", "ABCDEFGHIJ"},
        {"短", "短"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SetFieldText(Field("CODE"), c.text));
        EXPECT_EQ(Field("CODE")->AsString(), c.expected) << c.text;
    }
    // 300 characters are far beyond the limit of CODE, yet the memo must keep them whole.
    const String longNote(300, 'n');
    EXPECT_TRUE(SetFieldText(Field("NOTE"), longNote));
    EXPECT_EQ(Field("NOTE")->AsString(), longNote);
    EXPECT_FALSE(SetFieldText(nullptr, "x"));
}

TEST_F(SetFieldTextTest, ReadOnlyFieldsAreWrittenAndStayReadOnly) {
    Field("CODE")->SetReadOnly(true);
    Field("QTY")->SetReadOnly(true);
    // The helper has to lift the read-only mark to write and then set it again; both halves are
    // checked.
    EXPECT_TRUE(SetFieldText(Field("CODE"), "V"));
    EXPECT_EQ(Field("CODE")->AsString(), "V");
    EXPECT_TRUE(Field("CODE")->ReadOnly());

    EXPECT_TRUE(SetFieldText(Field("QTY"), "42", true));
    EXPECT_EQ(Field("QTY")->AsInteger(), 42);
    // The conversion error reaches the caller, but the read-only mark must be back by then and the
    // earlier 42 untouched.
    EXPECT_THROW(SetFieldText(Field("QTY"), "many"), platform::EConvertError);
    EXPECT_TRUE(Field("QTY")->ReadOnly());
    EXPECT_EQ(Field("QTY")->AsInteger(), 42);
}

// ---- Controls --------------------------------------------------------------------------------

// Data-aware stand-ins: controls with a DataField, under the class names the helpers know.
class TTestDBEdit : public platform::TWinControl {
    KOVI_CLASS(TTestDBEdit, platform::TWinControl)
public:
    explicit TTestDBEdit(TComponent* owner) : TWinControl(owner) {}
    String DataField() const { return dataField_; }
    void SetDataField(String field) { dataField_ = std::move(field); }
    // Publishes DataField as a property under its name, so that code which does not know this
    // class can still read it.
    static void DescribeClass(platform::TClassBuilder<TTestDBEdit>& c) {
        c.Property("DataField", &TTestDBEdit::DataField, &TTestDBEdit::SetDataField);
    }

private:
    String dataField_;
};
// The tests create no control of this class directly; it is the link through which TQmDBComboBox
// descends from TTestDBEdit.
class TwwDBComboBox : public TTestDBEdit {
    KOVI_CLASS(TwwDBComboBox, TTestDBEdit)
public:
    using TTestDBEdit::TTestDBEdit;
};
class TQmDBComboBox : public TwwDBComboBox {
    KOVI_CLASS(TQmDBComboBox, TwwDBComboBox)
public:
    using TwwDBComboBox::TwwDBComboBox;
};
class TFDbCheckBox : public TTestDBEdit {
    KOVI_CLASS(TFDbCheckBox, TTestDBEdit)
public:
    using TTestDBEdit::TTestDBEdit;
};

class ControlHelpersTest : public ::testing::Test {
protected:
    // Creates a control that the form owns and that sits on the given parent, which may be a page
    // or panel. The returned pointer is valid as long as form_ lives and must not be deleted. The
    // field name is ignored for classes not derived from TTestDBEdit.
    template <class T>
    T* Add(const String& name, platform::TWinControl* parent, const String& field = {}) {
        T* control = platform::NewComponent<T>(form_.get());
        control->SetName(name);
        control->SetParent(parent);
        // Must be decided at compile time: TEdit and TWinControl have no SetDataField, and an
        // ordinary if would not compile for them.
        if constexpr (std::is_base_of_v<TTestDBEdit, T>)
            control->SetDataField(field);
        return control;
    }

    // Created without an owner, so this pointer alone frees the form, and the form its controls.
    std::unique_ptr<platform::TForm> form_{platform::NewComponent<platform::TForm>(nullptr)};
};

TEST_F(ControlHelpersTest, ColourAndEnabledFollowTheFieldListUpToAnEmptyEntry) {
    auto* editA = Add<TTestDBEdit>("edtA", form_.get(), "A");
    // The field name is in lower case here, so the lists below match it only if case is ignored.
    auto* comboA = Add<TQmDBComboBox>("cboA", form_.get(), "a");
    auto* checkA = Add<TFDbCheckBox>("ckbA", form_.get(), "A");
    auto* editB = Add<TTestDBEdit>("edtB", form_.get(), "B");
    const TColor before = editB->Color();

    // The list ends at its first empty entry: A is treated, B after the gap is not. The combo box
    // and the check box on A do not take this yellow, though they do take RequiredFieldColor in
    // the next call.
    SetColorByDataFields(form_.get(), "A;;B", ";", platform::clYellow);
    EXPECT_EQ(editA->Color(), platform::clYellow);
    EXPECT_NE(comboA->Color(), platform::clYellow);
    EXPECT_NE(checkA->Color(), platform::clYellow);
    EXPECT_EQ(editB->Color(), before);

    // Blanks around an entry do not count, so " B " finds field B.
    SetColorByDataFields(form_.get(), " B ; A", ";", RequiredFieldColor);
    for (const platform::TControl* control :
         std::initializer_list<const platform::TControl*>{editA, comboA, checkA, editB})
        EXPECT_EQ(control->Color(), RequiredFieldColor) << control->Name();

    // Only the first word of an entry names the field: "A alias" means A.
    SetEnabledByDataFields(form_.get(), "A alias,b", ",", false);
    EXPECT_FALSE(editA->Enabled());
    EXPECT_FALSE(comboA->Enabled());
    EXPECT_FALSE(editB->Enabled());
    // The empty entry comes first, so nothing is treated and the edit on A stays disabled.
    SetEnabledByDataFields(form_.get(), ",A", ",", true);
    EXPECT_FALSE(editA->Enabled());
    // Without a parent control the call must simply return.
    SetColorByDataFields(nullptr, "A", ";", platform::clRed);
}

// Has just the methods that GetPagesLastControls needs. The pages are borrowed from the form, and
// an index must lie below PageCount.
struct FakePageControl {
    const TComponent* owner;
    std::vector<const TWinControl*> pages;
    int PageCount() const { return static_cast<int>(pages.size()); }
    const TWinControl* Pages(int index) const { return pages[static_cast<std::size_t>(index)]; }
    const TComponent* Owner() const { return owner; }
};

TEST_F(ControlHelpersTest, LastControlsOfPagesLeaveOutTheBrowseAndUserFieldPages) {
    FakePageControl pageControl{form_.get(), {}};
    // The page index is the position in this list: 0 is "main" and 4 is "tbsBROWSE". The odd case
    // of the last two names shows that they are recognised whatever their case.
    for (const char* name : {"main", "detail", "empty", "TbsUDF", "tbsBROWSE"})
        pageControl.pages.push_back(Add<platform::TWinControl>(name, form_.get()));
    // The fake stores const pointers, but a parent must be changeable. The cast is valid because
    // Add created the pages as ordinary objects.
    const auto page = [&](std::size_t i) {
        return const_cast<TWinControl*>(pageControl.pages[i]);
    };
    Add<platform::TEdit>("edtFirst", page(0));
    Add<platform::TEdit>("edtLast", page(0));
    // Hidden and disabled controls are passed over, so edtLast counts as the last one of page 0
    // although these two follow it.
    Add<platform::TEdit>("edtHidden", page(0))->SetVisible(false);
    Add<platform::TEdit>("edtDisabled", page(0))->SetEnabled(false);
    auto* detailFirst = Add<platform::TEdit>("edtDetail1", page(1));
    Add<platform::TEdit>("edtDetail2", page(1));
    // Moves the control created first behind the second. Page 1 must therefore yield edtDetail1:
    // the tab order decides, not the order of creation.
    detailFirst->SetTabOrder(1);
    Add<platform::TEdit>("edtUDF", page(3));
    Add<platform::TEdit>("edtBrowse", page(4));
    // On the page, but inside a panel: not directly on it.
    auto* panel = Add<platform::TWinControl>("pnlInner", page(2));
    // Disabled so that the panel itself cannot be taken as the page's last control.
    panel->SetEnabled(false);
    Add<platform::TEdit>("edtInner", panel);

    platform::TStringList names;
    // Starts at some other control to show that the call replaces it with the last control found.
    TWinControl* last = page(0);
    GetPagesLastControls(pageControl, names, last);
    // One name for each page that has a usable control; page 2 adds no line, not even an empty
    // one.
    EXPECT_EQ(names.Text(), "edtLast\r\nedtDetail1\r\n");
    EXPECT_EQ(last, detailFirst);

    // Without the browse page the user-field page is still the trailing one left out.
    pageControl.pages.pop_back();
    // Emptied so that the second result stands alone.
    names.Clear();
    GetPagesLastControls(pageControl, names, last);
    EXPECT_EQ(names.Text(), "edtLast\r\nedtDetail1\r\n");
}

// The flags in selected run parallel to items, so an index must be valid in both.
struct FakeListBox {
    platform::TStringList items;
    std::vector<bool> selected;
    TStrings* Items() { return &items; }
    bool Selected(int index) const { return selected[static_cast<std::size_t>(index)]; }
};

TEST(ListHelpers, SelectedItemsAreCopiedOnceInOrder) {
    FakeListBox source, target;
    source.items.SetText("A\nB\nC\nD\n");
    // A, C and D are selected. C is already in the target and keeps its place; A and D follow in
    // source order. The target's own flags stay empty, so its selection must not be asked for.
    source.selected = {true, false, true, true};
    target.items.SetText("C\n");
    CopySelectedItems(source, target);
    EXPECT_EQ(target.items.Text(), "C\r\nA\r\nD\r\n");
}

// ---- Grid columns ----------------------------------------------------------------------------

TEST(GridColumns, RoomIsSpreadOverTheFieldColumnsOrTheParentWidens) {
    // A column takes its width plus 1, and 19 are added to the sum. In the second case 12 + 65 +
    // 19 = 96 leaves 204 for the single field column: 64 + 204 = 268. In the third 12 + 201 + 201
    // + 19 = 433 exceeds 300, so the widths stay and the parent gets 433. A sum of exactly 161 in
    // 161 leaves no room and also goes to the parent. The first column never grows, and -1 means
    // the parent keeps its width.
    const struct {
        std::vector<int> widths;
        int fields;
        int clientWidth;
        std::vector<int> expected;
        int parentWidth;
    } cases[] = {
        // 12 + 65 + 65 + 19 = 161: 139 left, 69 for each field column.
        {{11, 64, 64}, 2, 300, {11, 133, 133}, -1},
        // A grid that shows fewer columns than there are fields sizes the columns it has.
        {{11, 64}, 3, 300, {11, 268}, -1},
        {{11, 200, 200}, 2, 300, {11, 200, 200}, 433},
        {{11, 64, 64}, 2, 161, {11, 64, 64}, 161},
        {{}, 2, 300, {}, -1},
    };
    for (const auto& c : cases) {
        const TGridFit fit = FitColumnWidths(c.widths, c.fields, c.clientWidth);
        EXPECT_EQ(fit.Widths, c.expected) << c.clientWidth;
        EXPECT_EQ(fit.NewParentClientWidth, c.parentWidth) << c.clientWidth;
    }
}

// Remembers in enabledWhileResized whether it was enabled at the latest width change. The flag
// starts as true, so false proves both that a width was set and that the grid was disabled then.
struct FakeGrid {
    TDataSource* source = nullptr;
    std::vector<int> widths;
    bool enabled = true;
    bool enabledWhileResized = true;
    platform::TControl* parent = nullptr;
    const TDataSource* DataSource() const { return source; }
    int ColCount() const { return static_cast<int>(widths.size()); }
    int ColWidths(int i) const { return widths[static_cast<std::size_t>(i)]; }
    void SetColWidths(int i, int w) {
        enabledWhileResized = enabled;
        widths[static_cast<std::size_t>(i)] = w;
    }
    // Fixed at 300, so the expected widths follow the first case of the table above.
    int ClientWidth() const { return 300; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool e) { enabled = e; }
    platform::TControl* Parent() const { return parent; }
};

TEST(GridColumns, GridIsFittedOnlyWithOpenDataAndKeepsItsEnabledState) {
    TClientDataSet ds;
    ds.FieldDefs().Add("A", TFieldType::ftInteger);
    ds.FieldDefs().Add("B", TFieldType::ftInteger);
    TDataSource source;
    source.SetDataSet(&ds);
    // No parent is given; with room to spare the helper has no parent to widen.
    FakeGrid grid{&source, {11, 64, 64}};
    FitGridColumns(grid);
    EXPECT_EQ(grid.widths, (std::vector<int>{11, 64, 64})) << "closed data set";

    ds.CreateDataSet();
    FitGridColumns(grid);
    // The two fields share 300 - 161 = 139, which is 69 each, and 64 + 69 = 133.
    EXPECT_EQ(grid.widths, (std::vector<int>{11, 133, 133}));
    EXPECT_FALSE(grid.enabledWhileResized);
    EXPECT_TRUE(grid.enabled);
}

} // namespace
