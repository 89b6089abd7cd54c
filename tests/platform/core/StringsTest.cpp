/*
 * Exercises string lists and collections of owned items. The list tests cover name and value
 * lines, sorting, delimited and plain text, change notices and the ownership of attached objects.
 * The collection tests define a small item type and a collection that records what is passed to
 * its Update hook, so they can tell a change to one item from a change to the whole. Counters of
 * live objects show when something is freed.
 */
#include "platform/core/Strings.h"

#include "platform/core/Collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

void AddLines(TStrings& list, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        list.Add(line);
}

TEST(StringList, NameValueLinesIgnoreCaseInNames) {
    TStringList list;
    list.SetText("Server=127.0.0.1\r\nPORT=211\r\nplain line\r\nEmpty=\r\nUrl=a=b");
    struct Case {
        const char* name;
        int index;
        const char* value;
    };
    // A line without "=" has no name, so "plain line" isn't found although it stands at index 2.
    // Only the first "=" divides a line, which leaves "a=b" as the value of "Url". An empty value
    // and a missing name both read as "", and only the index tells them apart.
    for (const Case& c :
         {Case{"server", 0, "127.0.0.1"}, Case{"Port", 1, "211"}, Case{"plain line", -1, ""},
          Case{"empty", 3, ""}, Case{"URL", 4, "a=b"}, Case{"Missing", -1, ""}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.IndexOfName(c.name), c.index);
        EXPECT_EQ(list.Values(c.name), c.value);
    }
    EXPECT_EQ(list.Names(4), "Url");
    EXPECT_EQ(list.ValueFromIndex(4), "a=b");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");

    // The name is matched without regard to case, but the line is rewritten with the name as
    // passed, so "PORT=211" becomes "port=212".
    list.SetValues("port", "212");
    EXPECT_EQ(list[1], "port=212");
    list.SetValues("User", "sa");
    EXPECT_EQ(list[list.Count() - 1], "User=sa");
    // Setting an empty value removes the line, so the port line moves up from index 1 to 0.
    list.SetValues("SERVER", "");
    EXPECT_EQ(list.IndexOfName("Server"), -1);
    list.SetValueFromIndex(0, "213");
    EXPECT_EQ(list[0], "port=213");

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName("PORT"), -1);
    EXPECT_EQ(list.IndexOfName("port"), 0);
}

TEST(StringList, SortedListsPlaceLinesAndTreatDuplicatesAsTold) {
    struct Case {
        const char* name;
        TDuplicates duplicates;
        bool caseSensitive;
        std::vector<std::string> expected;
        bool raises;
    };
    const Case cases[] = {
        {"ignore", dupIgnore, false, {"apple", "Banana", "cherry"}, false},
        {"accept", dupAccept, false, {"apple", "Banana", "banana", "cherry", "cherry"}, false},
        {"error", dupError, false, {"apple", "Banana", "cherry"}, true},
        {"case sensitive", dupIgnore, true, {"Banana", "apple", "banana", "cherry"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // These settings come before the lines, so each Add is placed and tested for duplicates
        // under them.
        list.SetCaseSensitive(c.caseSensitive);
        list.SetDuplicates(c.duplicates);
        list.SetSorted(true);
        bool raised = false;
        for (const char* line : {"cherry", "Banana", "apple", "banana", "cherry"}) {
            // Each Add has its own try, so a refused line doesn't stop the later ones. Under
            // dupError both "banana" and the second "cherry" are refused.
            try {
                list.Add(line);
            } catch (const EListError&) {
                raised = true;
            }
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(list.ToVector(), c.expected);
        int index = -1;
        // "CHERRY" matches "cherry" only when case is ignored, so the result must be the opposite
        // of the flag.
        EXPECT_TRUE(list.Find("CHERRY", index) != c.caseSensitive);
        // With case respected, upper-case letters sort before lower-case ones, which puts "Banana"
        // ahead of "apple".
        EXPECT_EQ(list.IndexOf("apple"), c.caseSensitive ? 1 : 0);
    }
    TStringList sorted;
    AddLines(sorted, {"b", "a"});
    sorted.SetSorted(true);
    EXPECT_THAT(sorted.ToVector(), ElementsAre("a", "b"));
    // A sorted list picks the places itself; calls that name a position for a line could break the
    // order, so they throw.
    EXPECT_THROW(sorted.Insert(0, "c"), EListError);
    EXPECT_THROW(sorted.Put(0, "c"), EListError);
    EXPECT_THROW(sorted.Exchange(0, 1), EListError);
    int where = -1;
    // On a miss, Find still reports where the line would go: "aa" belongs between "a" and "b", at
    // index 1.
    EXPECT_FALSE(sorted.Find("aa", where));
    EXPECT_EQ(where, 1);
}

TEST(StringList, CustomSortIsStableAndCaseFollowsTheList) {
    TStringList list;
    AddLines(list, {"10", "9", "b", "A", "a", "100"});
    // Orders by length alone. The four one-character lines compare as equal and keep the order in
    // which they were added.
    list.CustomSort([](const TStringList& l, int i, int j) {
        return static_cast<int>(l[i].size()) - static_cast<int>(l[j].size());
    });
    EXPECT_THAT(list.ToVector(), ElementsAre("9", "b", "A", "a", "10", "100"));
    list.Sort();
    // Case-insensitive, so "A" and "a" are equal and keep their order.
    EXPECT_THAT(list.ToVector(), ElementsAre("10", "100", "9", "A", "a", "b"));
}

TEST(StringList, DelimitedTextQuotesWhatNeedsIt) {
    struct Case {
        std::vector<std::string> lines;
        const char* commaText;
    };
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
        {{"中文", "字段"}, "中文,字段"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commaText);
        TStringList list;
        for (const auto& line : c.lines)
            list.Add(line);
        // A list holding one empty line is written as a pair of quotes, so that it reads back
        // differently from an empty list, which is written as nothing.
        EXPECT_EQ(list.CommaText(), c.commaText);
        TStringList back;
        back.SetCommaText(c.commaText);
        EXPECT_EQ(back.ToVector(), c.lines);
    }
    TStringList list;
    list.SetCommaText(" a b , c,");
    // Without the strict setting, blanks separate lines just as commas do, and the comma at the
    // end adds a last, empty line.
    EXPECT_THAT(list.ToVector(), ElementsAre("a", "b", "c", ""));
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    // In strict mode only the delimiter separates, so "x y" stays whole and is written back
    // without quotes. "p;q" needs them because it contains the delimiter.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText("x y;'p;q';z");
    EXPECT_THAT(list.ToVector(), ElementsAre("x y", "p;q", "z"));
    EXPECT_EQ(list.DelimitedText(), "x y;'p;q';z");
}

TEST(StringList, ChangesAreAnnouncedOncePerUpdate) {
    TStringList list;
    int changes = 0;
    int changing = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.OnChanging = [&](TObject*) {
        ++changing;
    };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    // Replacing the whole text counts as one change, however many lines are dropped and added.
    list.SetText("x\ny\nz");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(changing, 2);
    list.BeginUpdate();
    // Between BeginUpdate and EndUpdate changes are held back, and the outer EndUpdate announces
    // the two of them as one.
    list.Add("1");
    list.Delete(0);
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);

    // A change that fails half-way still ends its update.
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    // The second "q" is refused while the text is being set. A count left above zero would keep
    // later changes from being announced.
    EXPECT_THROW(list.SetText("q\nq"), EListError);
    EXPECT_EQ(list.UpdateCount(), 0);
}

// Counts its live instances in the caller's variable, which it holds by reference, so the variable
// must outlive every instance.
class TTracked : public TObject {
public:
    explicit TTracked(int& alive) : alive_(alive) { ++alive_; }
    ~TTracked() override { --alive_; }

private:
    int& alive_;
};

TEST(StringList, OwnedObjectsAreFreedWithTheirLines) {
    int alive = 0;
    {
        // Passing true makes the list the owner of the objects attached to its lines.
        TStringList list(true);
        list.AddObject("one", new TTracked(alive));
        list.AddObject("two", new TTracked(alive));
        list.AddObject("three", new TTracked(alive));
        // The object travels with its line, so nothing is freed by the move.
        list.Move(0, 2);
        EXPECT_THAT(list.ToVector(), ElementsAre("two", "three", "one"));
        EXPECT_EQ(alive, 3);
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        // The new object raises the count to 3, and freeing the one it replaces brings it back to
        // 2.
        list.SetObjects(0, new TTracked(alive));
        EXPECT_EQ(alive, 2);

        // An owning list copies lines, not objects, which still belong to the source.
        TStringList copy(true);
        copy.Assign(&list);
        EXPECT_THAT(copy.ToVector(), ElementsAre("three", "one"));
        EXPECT_EQ(copy.Objects(0), nullptr);

        list.SetSorted(true);
        list.AddObject("one", new TTracked(alive)); // ignored duplicate: freed, not leaked
        EXPECT_EQ(alive, 2);
        list.Clear();
        EXPECT_EQ(alive, 0);
        // Left in place on purpose: the list's destructor at the end of the scope must free it.
        list.AddObject("kept", new TTracked(alive));
    }
    EXPECT_EQ(alive, 0);

    TStringList plain;
    TStringList source;
    AddLines(source, {"a"});
    int notOwned = 0;
    // This object lives on the stack, so neither list may free it. Lists that don't own their
    // objects share the pointer on Assign, and Clear merely forgets it.
    TTracked tracked(notOwned);
    source.SetObjects(0, &tracked);
    plain.Assign(&source);
    EXPECT_EQ(plain.Objects(0), &tracked);
    plain.Clear();
    EXPECT_EQ(notOwned, 1);
}

TEST(StringList, TextSplitsAtEveryKindOfLineBreak) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // CR LF is one break, but LF CR is two, so "a\n\r" gives "a" and an empty line. A break at the
    // very end closes the last line without starting another.
    for (const Case& c :
         {Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\n", {"a"}}, Case{"a\r\n\r\nb", {"a", "", "b"}},
          Case{"a\rb\nc", {"a", "b", "c"}}, Case{"\n", {""}}, Case{"a\n\r", {"a", ""}}}) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.ToVector(), c.lines);
    }
    TStringList list;
    AddLines(list, {"x", "y"});
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
    list.SetLineBreak("\n");
    EXPECT_EQ(list.Text(), "x\ny\n");
    EXPECT_THROW(list.Get(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    TStringList other;
    // A null source is refused with an exception, not treated as an empty list.
    EXPECT_THROW(other.Assign(nullptr), EConvertError);
}

// ---- Collections -----------------------------------------------------------------------------

class TColumn : public TCollectionItem {
    KOVI_CLASS(TColumn, TCollectionItem)

public:
    using TCollectionItem::TCollectionItem;
    std::string title;
    // Changed(false) passes this item to the collection's Update. Code that writes the title field
    // directly reports nothing.
    void SetTitle(const std::string& value) {
        title = value;
        Changed(false);
    }
    // Copies the field without SetTitle, so copying an item sends no report of its own from here.
    // A source of another type is left to the base class.
    void Assign(const TPersistent* source) override {
        if (const auto* column = dynamic_cast<const TColumn*>(source)) {
            title = column->title;
            return;
        }
        TCollectionItem::Assign(source);
    }
    void TransformTexts(const platform::TTextTransform& transform) override {
        SetTitle(transform(title));
    }
};

class TColumns : public TCollection {
public:
    // The base class is given the item type, so that it can create items itself, as Insert does.
    TColumns() : TCollection(TColumn::StaticClass()) {}
    TColumn* Add(const std::string& title) {
        // The collection owns the new item; the returned pointer is for use only and becomes
        // invalid once the item is deleted.
        auto* column = AddItem<TColumn>();
        column->title = title;
        return column;
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (int i = 0; i < Count(); ++i)
            titles.push_back(ItemAs<TColumn>(i)->title);
        return titles;
    }
    std::vector<TCollectionItem*> updates;

protected:
    // A null item stands for a change to the collection as a whole, as after Assign.
    void Update(TCollectionItem* item) override { updates.push_back(item); }
};

TEST(Collection, ItemsMoveByIndexAndKeepTheirIds) {
    struct Case {
        int from;
        int to;
        std::vector<std::string> titles;
    };
    for (const Case& c : {Case{0, 3, {"b", "c", "d", "a"}}, Case{3, 0, {"d", "a", "b", "c"}},
                          Case{1, 2, {"a", "c", "b", "d"}}, Case{2, 2, {"a", "b", "c", "d"}}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        TColumns columns;
        for (const char* title : {"a", "b", "c", "d"})
            columns.Add(title);
        TCollectionItem* moved = columns.Items(c.from);
        // The ID is read before the move, to show that it stays with the item while the index
        // changes.
        const int id = moved->ID();
        moved->SetIndex(c.to);
        EXPECT_EQ(columns.Titles(), c.titles);
        EXPECT_EQ(moved->Index(), c.to);
        EXPECT_EQ(columns.FindItemID(id), moved);
        // Four items have the indexes 0 to 3, so 4 is refused even as a place at the end.
        EXPECT_THROW(moved->SetIndex(4), EListError);
    }
}

TEST(Collection, OffersItsItemsByPositionAndTheirTexts) {
    TColumns columns;
    columns.Add("a");
    columns.Add("b");
    platform::IIndexedItems& items = columns;
    EXPECT_EQ(items.IndexedItemCount(), 2);
    EXPECT_EQ(items.IndexedItem(1), columns.Items(1));
    // Through this interface a position out of range gives null, whereas Items throws for one.
    EXPECT_EQ(items.IndexedItem(2), nullptr);
    EXPECT_EQ(items.IndexedItem(-1), nullptr);
    items.TransformItemTexts([](const std::string& text) { return text + text; });
    EXPECT_THAT(columns.Titles(), ElementsAre("aa", "bb"));
}

TEST(Collection, OwnsItsItemsAndCopiesAnother) {
    TColumns columns;
    columns.Add("a");
    auto* b = columns.Add("b");
    columns.Add("c");
    delete b; // an item freed directly leaves its collection
    EXPECT_THAT(columns.Titles(), ElementsAre("a", "c"));
    // The base class returns a plain item, so it is cast to the column type before its title can
    // be set.
    auto* inserted = &columns.Insert(1)->As<TColumn>();
    inserted->title = "x";
    EXPECT_THAT(columns.Titles(), ElementsAre("a", "x", "c"));
    columns.Delete(0);
    EXPECT_THAT(columns.Titles(), ElementsAre("x", "c"));
    EXPECT_THROW(columns.Items(2), EListError);
    // With two items, Insert accepts 0 to 2, where 2 would append; 3 would leave a gap.
    EXPECT_THROW(columns.Insert(3), EListError);

    TColumns copy;
    copy.Add("old");
    // Adding "old" may already have been recorded, so the log is emptied to leave just what Assign
    // reports.
    copy.updates.clear();
    copy.Assign(&columns);
    EXPECT_THAT(copy.Titles(), ElementsAre("x", "c"));
    EXPECT_THAT(copy.updates, ElementsAre(nullptr)); // one report for the whole copy
    copy.ItemAs<TColumn>(1)->SetTitle("changed");
    EXPECT_EQ(copy.updates.back(), copy.Items(1));

    // An item can change collections.
    TCollectionItem* moving = columns.Items(0);
    // The item leaves one collection and joins the end of the other, which owns it from then on.
    moving->SetCollection(&copy);
    EXPECT_EQ(columns.Count(), 1);
    EXPECT_THAT(copy.Titles(), ElementsAre("x", "changed", "x"));
    // A collection's own class is not an item class, so the constructor refuses it.
    EXPECT_THROW(TCollection(TColumns::StaticClass()), EInvalidOperation);
}

} // namespace
