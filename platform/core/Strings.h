// Lists of text lines: TStrings (the interface every list of lines offers: combo items, memo
// lines, settings) and TStringList (lines in memory, optionally sorted, with an object per line).
#pragma once

#include "platform/core/Persistent.h"

#include <functional>
#include <string_view>
#include <vector>

namespace platform {

KOVI_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStream;

class TStrings : public TPersistent {
    KOVI_CLASS(TStrings, TPersistent)

public:
    TStrings() = default;

    // The storage, given by each kind of list. Index errors raise EListError.
    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& text);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const String& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    String Strings(int index) const { return Get(index); }
    void SetStrings(int index, const String& text) { Put(index, text); }
    String operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    // Appends (a sorted list places it); the line's index.
    virtual int Add(const String& text);
    virtual int AddObject(const String& text, TObject* object);
    void Append(const String& text) { Add(text); }
    void InsertObject(int index, const String& text, TObject* object);
    void AddStrings(const TStrings& strings);
    virtual void Move(int currentIndex, int newIndex);
    virtual void Exchange(int index1, int index2);

    // Lines compare as CompareStrings says: ignoring case unless the list says otherwise.
    virtual int IndexOf(std::string_view text) const;
    int IndexOfObject(const TObject* object) const;
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

    // "name=value" lines; names are compared as lines are. A line without separator has the
    // whole line as neither name nor value.
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char separator) { nameValueSeparator_ = separator; }
    String Names(int index) const;
    String ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const String& value);
    int IndexOfName(std::string_view name) const;
    // Empty when there is no such name.
    String Values(std::string_view name) const;
    // Adds or replaces the line; an empty value removes it.
    void SetValues(std::string_view name, const String& value);

    // Every line followed by LineBreak (CR LF unless set). Setting splits at CR LF, CR or LF; a
    // final line break adds no empty line.
    String Text() const;
    virtual void SetText(const String& text);
    const String& LineBreak() const { return lineBreak_; }
    void SetLineBreak(String lineBreak) { lineBreak_ = std::move(lineBreak); }

    // Lines separated by Delimiter; a line holding blanks, the delimiter or the quote char is
    // quoted with QuoteChar (which is doubled inside). Reading also splits at blanks unless
    // StrictDelimiter.
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char delimiter) { delimiter_ = delimiter; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char quoteChar) { quoteChar_ = quoteChar; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool strict) { strictDelimiter_ = strict; }
    String DelimitedText() const;
    void SetDelimitedText(const String& text);
    // DelimitedText with "," and '"'.
    String CommaText() const;
    void SetCommaText(const String& text);

    // Changes between BeginUpdate and the matching EndUpdate are announced once, at the end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // From the stream's position to its end, as Text (a UTF-8 byte order mark is skipped); the
    // lines are written each followed by LineBreak. The files raise EFOpenError/EFCreateError.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName) const;

    bool Equals(const TStrings& other) const;
    std::vector<String> ToVector() const;

    void Assign(const TPersistent* source) override;

    static void DescribeClass(TClassBuilder<TStrings>& c);

protected:
    // Updating becomes true at the first BeginUpdate and false at the last EndUpdate.
    virtual void SetUpdateState(bool updating);
    void CheckIndex(int index, int limit) const;

private:
    String JoinDelimited(char delimiter, char quoteChar) const;
    void SplitDelimited(const String& text, char delimiter, char quoteChar);

    int updateCount_ = 0;
    char nameValueSeparator_ = '=';
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    String lineBreak_ = "\r\n";
};

// BeginUpdate on construction, EndUpdate on destruction (also when a change fails half-way):
// the lines filled in its scope are announced once.
class TStringsUpdate {
public:
    explicit TStringsUpdate(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
    TStringsUpdate(const TStringsUpdate&) = delete;
    TStringsUpdate& operator=(const TStringsUpdate&) = delete;
    ~TStringsUpdate() { strings_.EndUpdate(); }

private:
    TStrings& strings_;
};

class TStringList : public TStrings {
    KOVI_CLASS(TStringList, TStrings)

public:
    // <0 when A sorts before B, 0 when equal, >0 after.
    using TSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;

    TStringList() = default;
    // With OwnsObjects the list frees the objects of lines it deletes, replaces or clears.
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const String& text) override;
    // A sorted list that ignores a duplicate line frees an object it owns instead of storing it;
    // one that refuses it (dupError) raises and leaves the object to the caller.
    int AddObject(const String& text, TObject* object) override;
    void Move(int currentIndex, int newIndex) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::string_view text) const override;
    int CompareStrings(std::string_view a, std::string_view b) const override;

    // In a sorted list: whether Text is there, and where it is or would go (the first of equal
    // lines).
    bool Find(std::string_view text, int& index) const;
    void Sort();
    virtual void CustomSort(const TSortCompare& compare);

    // A sorted list keeps its lines in order: Insert, Put, Move and Exchange raise EListError.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    // What adding a line that a sorted list already has does.
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    static void DescribeClass(TClassBuilder<TStringList>& c);

protected:
    void SetUpdateState(bool updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct Item {
        String text;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const String& text, TObject* object);
    void CheckNotSorted() const;
    void FreeObject(TObject* object) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
};

} // namespace platform
