// Published properties and events by name: the system's thin layer over the platform's run-time
// type information (platform/core/Rtti.h) for components it only knows by name, as the form
// settings document, the data dictionary and the language files name them.
//
// None of these routines raises for a missing object, name or property: readers give the empty
// value, writers do nothing. A property of another kind than the routine handles counts as
// missing. Only the path setters raise, as their comments say.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Object.h"
#include "platform/core/Rtti.h"
#include "platform/core/Variant.h"

#include <string_view>

namespace kovi {

// The type kind of the published property (platform::TTypeKind: 1 integer, 3 enumeration,
// 6 set, 7 class, 8 method, 10 text, ...); 0 when there is no such property.
int GetPropKind(const TObject* component, std::string_view name);
bool HasPropByName(const TObject* component, std::string_view name);

// The value of a text property; empty when absent.
String GetStrPropByName(const TObject* component, std::string_view name);
// The value of an integer, character, enumeration or set property, or the address of the object
// a class property holds; 0 when absent.
Int64 GetOrdPropByName(const TObject* component, std::string_view name);
// Sets a writable text property.
void SetStrPropByName(TObject* component, std::string_view name, const String& value);
// Sets a writable integer, character, enumeration or set property (never an object reference).
void SetOrdPropByName(TObject* component, std::string_view name, Int64 value);
// The object a class property holds; null when absent.
TObject* GetObjectPropByName(const TObject* object, std::string_view name);

// Sets the property at a dotted path ("Font.Color") from a value: every part before the last
// names an object property of the object reached so far; the last part names the property to
// set, and when there is none nothing happens. Integer properties take their identifiers
// ("clRed"), enumerations and sets a value that is not an integer as its trimmed text, anything
// else follows the Variant's conversions. Raises on a conversion error and on a path part that
// holds no object; a null Object does nothing.
void SetPropByPath(TObject* object, std::string_view path, const Variant& value);
// The same; false instead of raising (and for a null Object).
bool TrySetPropByPath(TObject* object, std::string_view path, const Variant& value);

// The handler of an event property; empty when there is none.
TMethod GetEventByName(const TObject* object, std::string_view name);
// Sets an event property when there is one. A handler of another signature than the event's
// raises EInvalidCast: that is a fault of the caller, not of the data.
void SetEventByName(TObject* object, std::string_view name, const TMethod& method);

} // namespace kovi
