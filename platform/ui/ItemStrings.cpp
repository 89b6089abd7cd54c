/*
 * Stores the lines with their objects and tells the owner about changes to the lines. The vector
 * is changed before the owner is called, so the owner can read the new state back. While an update
 * is open the single notices are held back, and one ItemsReset follows when it ends.
 */
#include "platform/ui/ItemStrings.h"

#include <algorithm>

namespace platform {

KOVI_REGISTER_CLASS(TItemStrings);

String TItemStrings::Get(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].Text;
}

void TItemStrings::Put(int index, const String& text) {
    CheckIndex(index, Count());
    items_[static_cast<std::size_t>(index)].Text = text;
    if (Notifying())
        owner_->ItemChanged(index);
}

TObject* TItemStrings::GetObject(int index) const {
    CheckIndex(index, Count());
    return items_[static_cast<std::size_t>(index)].Object;
}

void TItemStrings::PutObject(int index, TObject* object) {
    CheckIndex(index, Count());
    items_[static_cast<std::size_t>(index)].Object = object;
}

int TItemStrings::SortedPosition(const String& text) const {
    // Places a text after its equals, so equal lines keep the order they came in: a new b in a, b,
    // b, c gets index 3. The search relies on the items being in CompareStrings order.
    const auto it = std::upper_bound(
        items_.begin(), items_.end(), text,
        [this](const String& t, const TItem& item) { return CompareStrings(t, item.Text) < 0; });
    return static_cast<int>(it - items_.begin());
}

void TItemStrings::Insert(int index, const String& text) {
    // The caller's index is ignored in a sorted list, even one out of range.
    if (sorted_)
        index = SortedPosition(text);
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, TItem{text, nullptr});
    if (Notifying())
        owner_->ItemInserted(index);
}

int TItemStrings::Add(const String& text) {
    // Insert returns no position, so it is found here first; Insert then arrives at the same one,
    // as the list has not changed in between.
    const int index = sorted_ ? SortedPosition(text) : Count();
    Insert(index, text);
    return index;
}

void TItemStrings::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    if (Notifying())
        owner_->ItemDeleted(index);
}

void TItemStrings::Clear() {
    if (items_.empty())
        return;
    items_.clear();
    if (Notifying())
        owner_->ItemsCleared();
}

void TItemStrings::SetSorted(bool sorted) {
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (!sorted)
        return;
    std::stable_sort(items_.begin(), items_.end(), [this](const TItem& a, const TItem& b) {
        return CompareStrings(a.Text, b.Text) < 0;
    });
    if (owner_)
        owner_->ItemsReset();
}

void TItemStrings::Assign(const TPersistent* source) {
    // The owner gets one reset in place of a notice per line. The update must be closed on an
    // exception too, or the owner would hear of no further single changes.
    BeginUpdate();
    try {
        inherited::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TItemStrings::SetUpdateState(bool updating) {
    if (!updating && owner_)
        owner_->ItemsReset();
}

// Index 3 becomes 4 after an insert at 3 or before, and stays 3 after one at 4; -1 stays -1.
int ItemIndexAfterInsert(int itemIndex, int inserted) {
    return itemIndex >= 0 && inserted <= itemIndex ? itemIndex + 1 : itemIndex;
}

int ItemIndexAfterDelete(int itemIndex, int deleted) {
    if (itemIndex == deleted)
        return -1;
    return itemIndex > deleted ? itemIndex - 1 : itemIndex;
}

} // namespace platform
