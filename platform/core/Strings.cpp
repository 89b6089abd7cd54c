/*
 * Keeps an ordered list of text lines, each with an optional object pointer, and converts it to
 * and from plain text, delimited text, name-value lines, streams and files. TStrings builds these
 * operations on a few virtual primitives such as Count, Get, Insert, Delete and Clear; TStringList
 * stores the items in a vector and adds sorting, duplicate handling and object ownership.
 * CompareStrings decides equality and order for the searches and the default sort, so a sorted
 * list must stay ordered by it. Changes are announced through Changing before and Changed after,
 * and BeginUpdate and EndUpdate merge a group of them into one pair.
 */
#include "platform/core/Strings.h"

#include "platform/core/Streams.h"
#include "platform/core/StringUtils.h"

#include <algorithm>

namespace platform {

// ---- TStrings --------------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TStringList);

void TStrings::DescribeClass(TClassBuilder<TStrings>& c) {
    c.Property("Text", &TStrings::Text, &TStrings::SetText);
    c.Property("CommaText", &TStrings::CommaText, &TStrings::SetCommaText);
}

// limit is exclusive: access passes Count(), while insertion passes Count() + 1 so that the end is
// a valid place.
void TStrings::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Put(int index, const String& text) {
    // Fetched before the line is deleted, so the new line gets the same object back. An invalid
    // index is also rejected here, before anything changes.
    TObject* object = GetObject(index);
    const TStringsUpdate update(*this);
    Delete(index);
    InsertObject(index, text, object);
}

TObject* TStrings::GetObject(int index) const {
    // The base class stores no objects, but still rejects a bad index so that it behaves like a
    // list that does.
    CheckIndex(index, Count());
    return nullptr;
}

void TStrings::PutObject(int index, TObject*) {
    CheckIndex(index, Count());
}

int TStrings::Add(const String& text) {
    const int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const String& text, TObject* object) {
    const int index = Add(text);
    // Uses the index Add reports rather than assuming the end, because an override may place the
    // line elsewhere.
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const String& text, TObject* object) {
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
    const TStringsUpdate update(*this);
    for (int i = 0; i < strings.Count(); ++i)
        AddObject(strings.Get(i), strings.GetObject(i));
}

void TStrings::Move(int currentIndex, int newIndex) {
    if (currentIndex == newIndex)
        return;
    // Checked before the deletion, since a bad target found afterwards would lose the line. Get
    // checks currentIndex in the same way.
    CheckIndex(newIndex, Count());
    const TStringsUpdate update(*this);
    const String text = Get(currentIndex);
    TObject* object = GetObject(currentIndex);
    Delete(currentIndex);
    // newIndex counts positions after the removal: moving 0 to 2 in a, b, c gives b, c, a.
    InsertObject(newIndex, text, object);
}

void TStrings::Exchange(int index1, int index2) {
    const TStringsUpdate update(*this);
    // Text and object of the first line are saved because the next two calls overwrite them.
    const String text1 = Get(index1);
    TObject* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text1);
    PutObject(index2, object1);
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
    // Ignores ASCII case by default; an override changes what IndexOf and IndexOfName regard as
    // equal.
    return CompareText(a, b);
}

int TStrings::IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), text) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

String TStrings::Names(int index) const {
    const String line = Get(index);
    // The first separator splits the line, so with '=' the line "a=b=c" has the name "a" and the
    // value "b=c". A line without one has an empty name and an empty value.
    const std::size_t separator = line.find(nameValueSeparator_);
    return separator == String::npos ? String() : line.substr(0, separator);
}

String TStrings::ValueFromIndex(int index) const {
    const String line = Get(index);
    const std::size_t separator = line.find(nameValueSeparator_);
    return separator == String::npos ? String() : line.substr(separator + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
    Put(index, Names(index) + nameValueSeparator_ + value);
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const String line = Get(i);
        const std::size_t separator = line.find(nameValueSeparator_);
        // Lines without a separator are passed over, so a search for an empty name finds "=x" but
        // not a plain line.
        if (separator != String::npos &&
            CompareStrings(std::string_view(line).substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

String TStrings::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    // An empty result can mean either a missing name or a present one with an empty value;
    // IndexOfName tells them apart.
    return index < 0 ? String() : ValueFromIndex(index);
}

void TStrings::SetValues(std::string_view name, const String& value) {
    const int index = IndexOfName(name);
    // An empty value removes the line, and does nothing if the name is absent. Only the first line
    // with the name is affected.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const String line = String(name) + nameValueSeparator_ + value;
    if (index < 0)
        Add(line);
    else
        Put(index, line);
}

String TStrings::Text() const {
    String text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        // The last line gets a break too. SetText adds no empty line for a final break, so the
        // line count survives a round trip.
        text += lineBreak_;
    }
    return text;
}

void TStrings::SetText(const String& text) {
    const TStringsUpdate update(*this);
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        // CR, LF and CR LF are all accepted, whatever lineBreak_ is. "a\r\n\r\nb" gives "a", ""
        // and "b".
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == String::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, end - start));
        start = end + 1;
        // CR LF is one break; without this step its LF would produce an extra empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

String TStrings::JoinDelimited(char delimiter, char quoteChar) const {
    // A list with one empty line is written as two quotes, to tell it from an empty list, which
    // gives an empty text.
    if (Count() == 1 && Get(0).empty())
        return String(2, quoteChar);
    String result;
    for (int i = 0; i < Count(); ++i) {
        const String line = Get(i);
        // A line is quoted when it holds the delimiter or a quote, or, unless strict, a blank or
        // control character, because splitting would otherwise cut it there. With ',' and '"', the
        // lines a b and c"d become "a b","c""d".
        const bool needsQuotes = std::any_of(line.begin(), line.end(), [&](char c) {
            return c == delimiter || c == quoteChar ||
                   (!strictDelimiter_ && static_cast<unsigned char>(c) <= ' ');
        });
        if (i > 0)
            result += delimiter;
        if (!needsQuotes) {
            result += line;
            continue;
        }
        result += quoteChar;
        for (const char c : line) {
            result += c;
            if (c == quoteChar)
                result += quoteChar;
        }
        result += quoteChar;
    }
    return result;
}

void TStrings::SplitDelimited(const String& text, char delimiter, char quoteChar) {
    // Blanks around items are skipped only when not strict; in strict mode they belong to the
    // item.
    const auto blank = [&](std::size_t i) {
        return !strictDelimiter_ && i < text.size() && text[i] != '\0' &&
               static_cast<unsigned char>(text[i]) <= ' ';
    };
    const TStringsUpdate update(*this);
    Clear();
    std::size_t i = 0;
    while (blank(i))
        ++i;
    while (i < text.size()) {
        String item;
        if (text[i] == quoteChar) {
            // A quoted item ends at the first quote that is not doubled (or at the end).
            ++i;
            while (i < text.size()) {
                if (text[i] == quoteChar) {
                    // Two quotes in a row stand for one quote inside the item, undoing the
                    // doubling in JoinDelimited.
                    if (i + 1 < text.size() && text[i + 1] == quoteChar) {
                        item += quoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const std::size_t start = i;
            // Unless strict, a blank ends an unquoted item just as the delimiter does, so "a b,c"
            // gives a, b and c. In strict mode the first item is "a b".
            while (i < text.size() && text[i] != delimiter &&
                   (strictDelimiter_ || static_cast<unsigned char>(text[i]) > ' '))
                ++i;
            item = text.substr(start, i - start);
        }
        Add(item);
        while (blank(i))
            ++i;
        if (i < text.size() && text[i] == delimiter) {
            // A delimiter at the very end is followed by one more, empty item: "a," gives "a" and
            // "". The main loop would stop without adding it.
            if (i + 1 == text.size())
                Add(String());
            ++i;
            while (blank(i))
                ++i;
        }
    }
}

String TStrings::DelimitedText() const {
    return JoinDelimited(delimiter_, quoteChar_);
}

void TStrings::SetDelimitedText(const String& text) {
    SplitDelimited(text, delimiter_, quoteChar_);
}

String TStrings::CommaText() const {
    return JoinDelimited(',', '"');
}

void TStrings::SetCommaText(const String& text) {
    SplitDelimited(text, ',', '"');
}

void TStrings::BeginUpdate() {
    // Before counting, so the list still announces the change it is about to make.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    // Counts down before the call, so that the list already sees a count of zero and announces the
    // change. Only the outermost call of a nested group does this, and a call without a matching
    // BeginUpdate is ignored.
    if (updateCount_ > 0 && --updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {
}

void TStrings::LoadFromStream(TStream& stream) {
    TStreamReader reader(stream);
    // Reads from the stream's current position to its end before touching the list, so a failing
    // read leaves the lines as they were.
    SetText(reader.ReadToEnd());
}

void TStrings::SaveToStream(TStream& stream) const {
    // Writes the text as it is, without a byte order mark.
    stream.WriteBuffer(Text());
}

void TStrings::LoadFromFile(const String& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const String& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

std::vector<String> TStrings::ToVector() const {
    std::vector<String> lines;
    lines.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        lines.push_back(Get(i));
    return lines;
}

void TStrings::Assign(const TPersistent* source) {
    const auto* strings = dynamic_cast<const TStrings*>(source);
    // Sources that are not a string list, including null, are left to the base class.
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself has to stop here, because Clear below would empty the source.
    if (strings == this)
        return;
    const TStringsUpdate update(*this);
    Clear();
    // The format settings come along with the lines. Sorting, duplicate and case settings of
    // TStringList are not copied, so a sorted target places the new lines in its own order.
    nameValueSeparator_ = strings->nameValueSeparator_;
    delimiter_ = strings->delimiter_;
    quoteChar_ = strings->quoteChar_;
    strictDelimiter_ = strings->strictDelimiter_;
    lineBreak_ = strings->lineBreak_;
    AddStrings(*strings);
}

// ---- TStringList -----------------------------------------------------------------------------

void TStringList::DescribeClass(TClassBuilder<TStringList>& c) {
    c.Property("CaseSensitive", &TStringList::CaseSensitive, &TStringList::SetCaseSensitive)
        .Default(false);
    c.Property("Duplicates", &TStringList::Duplicates, &TStringList::SetDuplicates)
        .Default(dupIgnore);
    c.Property("Sorted", &TStringList::Sorted, &TStringList::SetSorted).Default(false);
    c.Property("OnChange", &TStringList::OnChange);
    c.Property("OnChanging", &TStringList::OnChanging);
}

TStringList::~TStringList() {
    // The handlers are dropped first, so they cannot be called for a list that is being destroyed.
    OnChange.Clear();
    OnChanging.Clear();
    for (const Item& item : items_)
        FreeObject(item.object);
}

void TStringList::FreeObject(TObject* object) const {
    // Does nothing unless the list owns its objects, so the callers need not test for that.
    if (ownsObjects_)
        delete object;
}

// Guards operations where the caller picks the position or replaces a text: they could break the
// order that the binary search in Find depends on.
void TStringList::CheckNotSorted() const {
    if (sorted_)
        throw EListError("Operation not allowed on sorted list");
}

String TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const String& text) {
    CheckNotSorted();
    CheckIndex(index, Count());
    Changing();
    // Only the text changes; the object stays in its slot and is not freed, unlike with the base
    // version's delete and insert.
    items_[static_cast<std::size_t>(index)].text = text;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index, Count());
    Changing();
    TObject*& slot = items_[static_cast<std::size_t>(index)].object;
    // Storing the same object again must not free it, or the slot would keep a dangling pointer.
    // Sorted lists allow this call, as objects have no part in the order.
    if (slot != object)
        FreeObject(slot);
    slot = object;
    Changed();
}

// Does no checks of its own: the index must be within 0 to Count(), and in a sorted list it must
// be the place Find gives.
void TStringList::InsertItem(int index, const String& text, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{text, object});
    Changed();
}

void TStringList::Insert(int index, const String& text) {
    CheckNotSorted();
    CheckIndex(index, Count() + 1);
    InsertItem(index, text, nullptr);
}

int TStringList::Add(const String& text) {
    return AddObject(text, nullptr);
}

int TStringList::AddObject(const String& text, TObject* object) {
    // The duplicates setting has no effect on an unsorted list, which simply appends.
    if (!sorted_) {
        InsertItem(Count(), text, object);
        return Count() - 1;
    }
    int index = 0;
    if (Find(text, index)) {
        if (duplicates_ == dupIgnore) {
            // The line already there keeps its own object, and the new one is freed if the list
            // owns objects. The caller must not use it afterwards in that case.
            FreeObject(object);
            return index;
        }
        if (duplicates_ == dupError)
            throw EListError("String list does not allow duplicates");
        // Accepted duplicates go after the equal lines already there.
        while (index < Count() &&
               CompareStrings(items_[static_cast<std::size_t>(index)].text, text) == 0)
            ++index;
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Move(int currentIndex, int newIndex) {
    CheckNotSorted();
    CheckIndex(currentIndex, Count());
    CheckIndex(newIndex, Count());
    if (currentIndex == newIndex)
        return;
    Changing();
    const auto from = items_.begin() + currentIndex;
    const auto to = items_.begin() + newIndex;
    // Rotating shifts the lines between the two positions by one and carries text and object
    // along. In a, b, c, d, moving 0 to 2 gives b, c, a, d, and moving 2 to 0 gives c, a, b, d.
    // Nothing is freed, as Delete would do in an owning list.
    if (currentIndex < newIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    TObject* object = items_[static_cast<std::size_t>(index)].object;
    // The item leaves the list before its object is freed, so an object's destructor never finds
    // itself still listed.
    items_.erase(items_.begin() + index);
    FreeObject(object);
    Changed();
}

void TStringList::Clear() {
    // An empty list has nothing to change, so no events are raised.
    if (items_.empty())
        return;
    Changing();
    std::vector<Item> items;
    // The items are moved out first, so the list is already empty while the objects are being
    // freed.
    items.swap(items_);
    for (const Item& item : items)
        FreeObject(item.object);
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckNotSorted();
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    Changing();
    // Swaps whole items, so each object stays with its text and ownership is not touched.
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

bool TStringList::Find(std::string_view text, int& index) const {
    // The first line not before Text.
    const auto first = std::lower_bound(items_.begin(), items_.end(), text,
                                        [this](const Item& item, std::string_view value) {
                                            return CompareStrings(item.text, value) < 0;
                                        });
    // Set in both cases: the first equal line when found, otherwise the place to insert. In a, c a
    // search for b returns false with index 1. The list must be ordered by CompareStrings for this
    // to hold.
    index = static_cast<int>(first - items_.begin());
    return first != items_.end() && CompareStrings(first->text, text) == 0;
}

int TStringList::IndexOf(std::string_view text) const {
    // Binary search works on a sorted list only; an unsorted one is searched from the start.
    if (!sorted_)
        return TStrings::IndexOf(text);
    int index = 0;
    return Find(text, index) ? index : -1;
}

void TStringList::Sort() {
    CustomSort([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[static_cast<std::size_t>(a)].text,
                                   list.items_[static_cast<std::size_t>(b)].text);
    });
}

void TStringList::CustomSort(const TSortCompare& compare) {
    if (items_.size() < 2)
        return;
    // Sort positions, so the comparison sees the list as it was; equal lines keep their order.
    std::vector<int> order(items_.size());
    // order[i] names the old position that ends up at i: for c, a, b it becomes 1, 2, 0.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    // Items are moved only after the sort is done, since moving empties texts that the comparison
    // still reads.
    for (const int i : order)
        sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_)
        return;
    // Sorts before the flag is set, so Find is not used on unordered lines. Equal lines already
    // present stay, whatever the duplicates setting; switching sorting off leaves the order as it
    // is.
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_)
        return;
    // Set before sorting because CompareStrings reads it. The order depends on it: a, B when case
    // is ignored becomes B, a when it counts.
    caseSensitive_ = caseSensitive;
    if (sorted_)
        Sort();
}

void TStringList::Assign(const TPersistent* source) {
    // An owning list must not take another list's objects: both would free them.
    const auto* strings = dynamic_cast<const TStrings*>(source);
    if (!ownsObjects_ || !strings || strings == this) {
        TStrings::Assign(source);
        return;
    }
    // The copy takes the texts and format settings, then its object slots are emptied, and the
    // base Assign fills this list from it. Objects held here before are freed by the Clear in that
    // call.
    TStringList copy;
    copy.Assign(strings);
    for (int i = 0; i < copy.Count(); ++i)
        copy.items_[static_cast<std::size_t>(i)].object = nullptr;
    TStrings::Assign(&copy);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    // Silent while an update is open. BeginUpdate calls this before it counts up and EndUpdate
    // calls Changed after it counts down, so a group of changes raises each event once.
    if (UpdateCount() == 0)
        OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0)
        OnChange(this);
}

} // namespace platform
