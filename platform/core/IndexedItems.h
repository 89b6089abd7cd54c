// Lists whose items are reached by position, whatever keeps them: a collection's items (list
// columns, status panels), a list view's items, a tree view's nodes in display order. Tools
// that walk components only by what they publish (the language files, the script conversion
// of a form) step into any of them alike. A list whose positions are no objects, such as a
// string grid's cells, takes part the same way: it answers no item, but its texts transform.
#pragma once

#include "platform/core/Types.h"

#include <functional>

namespace platform {

class TPersistent;

// Gives the text that is to stand in place of the one it is given.
using TTextTransform = std::function<String(const String& text)>;

class IIndexedItems {
public:
    // The number of positions.
    virtual int IndexedItemCount() const = 0;
    // The item at Index, whose published properties a property path can name; null for an index
    // out of range and for positions that are no objects.
    virtual TPersistent* IndexedItem(int index) const = 0;
    // Every text the items show (captions, sub-items, node and panel texts, cells) goes through
    // Transform; a text is written back only when Transform changed it.
    virtual void TransformItemTexts(const TTextTransform& transform) = 0;

protected:
    ~IIndexedItems() = default;
};

} // namespace platform
