/*
 * Keeps an ordered list of heap items that belong to the collection, where list and item point at
 * each other. Joining and leaving go through InsertItem and RemoveItem, which change both sides
 * together. An item's destructor takes it out of its list, so deleting the item is enough to
 * remove it. Changes end in Update, held back while the update count is above zero.
 */
#include "platform/core/Collection.h"

#include <algorithm>
#include <memory>

namespace platform {

// ---- TCollectionItem -------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) {
    // Joining reports a change at once, so an Update override can meet this item before its
    // derived constructor has run.
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem() {
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    if (collection == collection_)
        return;
    // Leaving comes first: RemoveItem clears collection_, and the item is never in two lists.
    if (collection_)
        collection_->RemoveItem(this);
    if (collection)
        collection->InsertItem(this, collection->Count());
}

int TCollectionItem::Index() const {
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    const int current = Index();
    if (current < 0 || current == index)
        return;
    auto& items = collection_->items_;
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Index is the final position, counted after the erase: moving A to 2 in A B C D gives B C D,
    // then B C A D.
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_)
        collection_->Changed(allItems ? nullptr : this);
}

// ---- TCollection -----------------------------------------------------------------------------

TCollection::TCollection(const TClass* itemClass, TPersistent* owner)
    : itemClass_(itemClass), owner_(owner) {
    if (!itemClass_ || !itemClass_->InheritsFrom(TCollectionItem::StaticClass()) ||
        !itemClass_->CanCreate())
        throw EInvalidOperation("A collection needs a collection item class that can be created");
}

TCollection::~TCollection() {
    // Clear's own BeginUpdate and EndUpdate nest inside this increment, so the count returns to 1,
    // not 0.
    ++updateCount_; // no change reports while going
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

TPersistent* TCollection::IndexedItem(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

void TCollection::TransformItemTexts(const TTextTransform& transform) {
    for (TCollectionItem* item : items_)
        item->TransformTexts(transform);
}

void TCollection::SetItems(int index, const TCollectionItem* value) {
    Items(index)->Assign(value);
}

TCollectionItem* TCollection::Add() {
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index) {
    // An index equal to Count() is valid here and appends.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    std::unique_ptr<TObject> object(itemClass_->Create(nullptr));
    auto* item = &object->As<TCollectionItem>();
    object.release();
    InsertItem(item, index);
    return item;
}

void TCollection::InsertItem(TCollectionItem* item, int index) {
    items_.insert(items_.begin() + index, item);
    item->collection_ = this;
    // Numbers are not reused after a removal or Clear; an item that joins again gets a new one.
    item->id_ = nextId_++;
    Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
    std::erase(items_, item);
    item->collection_ = nullptr;
    Changed(nullptr);
}

void TCollection::Delete(int index) {
    delete Items(index);
}

void TCollection::Clear() {
    if (items_.empty())
        return;
    BeginUpdate();
    // Each delete shortens items_ through the item's destructor, which is what ends the loop.
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate() {
    ++updateCount_;
}

void TCollection::EndUpdate() {
    // An unmatched call does nothing. The outermost one reports even if nothing changed.
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
    // Reports made during an update are dropped, not queued; the null report from EndUpdate stands
    // for them.
    if (updateCount_ == 0)
        Update(item);
}

void TCollection::Update(TCollectionItem*) {
}

void TCollection::Assign(const TPersistent* source) {
    const auto* collection = dynamic_cast<const TCollection*>(source);
    if (!collection) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would free the very items about to be copied.
    if (collection == this)
        return;
    BeginUpdate();
    // Ends the update even when Add or an item's Assign throws; the items copied so far then
    // remain.
    struct EndUpdateOnExit {
        TCollection& collection;
        ~EndUpdateOnExit() { collection.EndUpdate(); }
    } endUpdate{*this};
    Clear();
    for (const TCollectionItem* item : collection->items_)
        Add()->Assign(item);
}

} // namespace platform
