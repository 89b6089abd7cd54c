// Collections: lists of items of one class that the collection owns (status panels, grid
// columns, field definitions). Items know their collection and their position in it; walkers
// reach them by position through IIndexedItems.
#pragma once

#include "platform/core/IndexedItems.h"
#include "platform/core/Persistent.h"

#include <vector>

namespace platform {

class TCollection;

class TCollectionItem : public TPersistent {
    KOVI_CLASS(TCollectionItem, TPersistent)

public:
    // Joins Collection at the end when given.
    explicit TCollectionItem(TCollection* collection = nullptr);
    // Leaves its collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Moves the item to the end of another collection (or out of any, when null: the caller then
    // owns it).
    void SetCollection(TCollection* collection);
    // The position in the collection; -1 outside one.
    int Index() const;
    // Moves the item within its collection; EListError for a position out of range.
    virtual void SetIndex(int index);
    // A number unique within the collection, kept when the item moves.
    int ID() const { return id_; }
    virtual String DisplayName() const { return ClassName(); }
    // Passes the texts the item shows through Transform (see IIndexedItems); none here.
    virtual void TransformTexts(const TTextTransform& /*transform*/) {}

protected:
    // Tells the collection (unless it is being updated) that this item, or with AllItems every
    // item, changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent, public IIndexedItems {
    KOVI_CLASS(TCollection, TPersistent)

public:
    // ItemClass must be a TCollectionItem class that can be created; Owner is the object the
    // collection belongs to (a control for its columns), if any.
    explicit TCollection(const TClass* itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;

    const TClass* ItemClass() const { return itemClass_; }
    TPersistent* Owner() const { return owner_; }

    int Count() const { return static_cast<int>(items_.size()); }
    // EListError for an index out of range.
    TCollectionItem* Items(int index) const;
    // Copies Value's contents into the item at Index.
    void SetItems(int index, const TCollectionItem* value);
    template <class T> T* ItemAs(int index) const { return &Items(index)->As<T>(); }

    // A new item of ItemClass at the end, or at Index.
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    template <class T> T* AddItem() { return &Add()->As<T>(); }
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // From another collection: the same number of items, each assigned from its counterpart.
    void Assign(const TPersistent* source) override;

    // The items by position; their texts are those each item's TransformTexts names.
    int IndexedItemCount() const override { return Count(); }
    TPersistent* IndexedItem(int index) const override;
    void TransformItemTexts(const TTextTransform& transform) override;

protected:
    // Item changed (null: any or all of them); runs when not inside BeginUpdate/EndUpdate.
    virtual void Update(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item, int index);
    void RemoveItem(TCollectionItem* item);
    void Changed(TCollectionItem* item);

    const TClass* itemClass_;
    TPersistent* owner_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

} // namespace platform
