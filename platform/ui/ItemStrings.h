// The item list of a list-like control (combo box, list box, radio group, tab set): lines with
// an object each, whose every change the control hears about, so that it can mirror it and keep
// its item index on the same item.
#pragma once

#include "platform/core/Strings.h"

#include <vector>

namespace platform {

// What a control does when its items change.
class TItemListOwner {
public:
    virtual void ItemInserted(int index) = 0;
    virtual void ItemDeleted(int index) = 0;
    virtual void ItemChanged(int index) = 0;
    virtual void ItemsCleared() = 0;
    // After EndUpdate of a batch: the whole list may have changed.
    virtual void ItemsReset() = 0;

protected:
    ~TItemListOwner() = default;
};

class TItemStrings : public TStrings {
    KOVI_CLASS(TItemStrings, TStrings)

public:
    explicit TItemStrings(TItemListOwner* owner = nullptr) : owner_(owner) {}

    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const String& text) override;

    // Kept in order of CompareStrings; Insert then places the line where it belongs.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    void Assign(const TPersistent* source) override;

protected:
    void SetUpdateState(bool updating) override;

private:
    struct TItem {
        String Text;
        TObject* Object = nullptr;
    };
    int SortedPosition(const String& text) const;
    bool Notifying() const { return owner_ && UpdateCount() == 0; }

    TItemListOwner* owner_;
    std::vector<TItem> items_;
    bool sorted_ = false;
};

// The item index after the list changed: follows its item, -1 when the item went.
int ItemIndexAfterInsert(int itemIndex, int inserted);
int ItemIndexAfterDelete(int itemIndex, int deleted);

} // namespace platform
