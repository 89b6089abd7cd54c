// Reaching the lists and kinds of components that are only known by what they publish: the
// language files and the code converter walk controls of every kind (combo boxes, list views,
// tree views, menus, status bars) without depending on their classes. A control takes part by
// publishing the usual names: its lists as TStrings or as objects offering IIndexedItems (a
// list view's Columns and Items, a tree view's Items holding every node in display order, a
// status bar's Panels), and its kind through its class chain ("TCustomComboBox", "TMenu", ...).
#pragma once

#include "platform/core/IndexedItems.h"
#include "platform/core/Object.h"
#include "platform/core/Strings.h"

#include <string_view>

namespace kovi {

// Whether the class of Object or one of its ancestors has that name (ignoring case).
bool ClassChainHas(const platform::TObject& object, std::string_view className);

// The string list, or the list of indexed items (a collection, a list view's items, a tree
// view's nodes), that a published object property holds; null when the property is missing or
// holds something else.
platform::TStrings* StringsProp(const platform::TObject& object, std::string_view name);
platform::IIndexedItems* IndexedItemsProp(const platform::TObject& object, std::string_view name);

// The value of a published integer property, or nothing when there is none.
bool TryGetIntProp(const platform::TObject& object, std::string_view name, int& value);
// Sets a published integer property when there is one; false otherwise or when it refuses.
bool TrySetIntProp(platform::TObject& object, std::string_view name, int value);

} // namespace kovi
