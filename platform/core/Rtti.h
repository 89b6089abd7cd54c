// Published properties and methods by name: what forms, language files, the form settings
// document and the data dictionary use to configure components they only know by name.
//
// The routines that take a name raise EPropertyError when the object has no such published
// property; GetPropInfo tells beforehand. Text follows the classic rules: integers also as
// "$hex", identifiers for colours, cursors and character sets, enumerations by member name
// (Booleans are the enumeration False/True), sets as "[a,b]", numbers in the fixed "." format.
#pragma once

#include "platform/core/ClassBuilder.h"
#include "platform/core/Identifiers.h"

#include <string_view>
#include <vector>

namespace platform {

// Null when Object is null or publishes no property of that name (ignoring case).
const TPropInfo* GetPropInfo(const TObject* object, std::string_view name);
// Every published property, inherited ones first.
std::vector<const TPropInfo*> GetPropInfos(const TObject& object);
bool IsPublishedProp(const TObject* object, std::string_view name);
// tkUnknown (0) when there is no such property.
TTypeKind PropType(const TObject* object, std::string_view name);
// Whether the property exists and its type name is TypeName (ignoring case).
bool PropIsOfType(const TObject* object, std::string_view name, std::string_view typeName);

Int64 GetOrdProp(const TObject& object, std::string_view name);
void SetOrdProp(TObject& object, std::string_view name, Int64 value);
String GetStrProp(const TObject& object, std::string_view name);
void SetStrProp(TObject& object, std::string_view name, const String& value);
double GetFloatProp(const TObject& object, std::string_view name);
void SetFloatProp(TObject& object, std::string_view name, double value);
// The member name of an enumeration property.
String GetEnumProp(const TObject& object, std::string_view name);
void SetEnumProp(TObject& object, std::string_view name, std::string_view member);
// "[a,b]" (without the brackets when Brackets is false).
String GetSetProp(const TObject& object, std::string_view name, bool brackets = true);
void SetSetProp(TObject& object, std::string_view name, std::string_view members);
TObject* GetObjectProp(const TObject& object, std::string_view name);
void SetObjectProp(TObject& object, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject& object, std::string_view name);
void SetMethodProp(TObject& object, std::string_view name, const TMethod& value);

// The value as text, and set from text, by the rules above. A class property reads and takes
// the text of a string list it holds.
String GetPropText(const TObject& object, const TPropInfo& property);
void SetPropText(TObject& object, const TPropInfo& property, std::string_view text);
String GetPropText(const TObject& object, std::string_view name);
void SetPropText(TObject& object, std::string_view name, std::string_view text);

// The value as a Variant: integers, floats and texts as themselves, Booleans as Booleans, other
// enumerations and sets as their text, a date-typed float (TDateTime) as a date, a string list
// as its text. Setting takes a text value by the text rules (identifiers first for integers,
// trimmed names for enumerations and sets), anything else by the Variant's conversions;
// a Boolean sets an enumeration to 1 or 0, and a string property takes null as "".
Variant GetPropValue(const TObject& object, const TPropInfo& property);
void SetPropValue(TObject& object, const TPropInfo& property, const Variant& value);
Variant GetPropValue(const TObject& object, std::string_view name);
void SetPropValue(TObject& object, std::string_view name, const Variant& value);

// A property reached by a dotted path ("Font.Color"): the object that holds the last part and
// that part's property, which is null when the object publishes no such property. Every part but
// the last must be an object property holding an object; EPropertyError otherwise.
struct TPropTarget {
    TObject* Object = nullptr;
    const TPropInfo* Property = nullptr;
};
TPropTarget FindPropByPath(TObject& root, std::string_view path);
// Sets the property at Path as SetPropValue does; a last part that names no property does
// nothing.
void SetPropByPath(TObject& root, std::string_view path, const Variant& value);
// The same, false instead of raising.
bool TrySetPropByPath(TObject& root, std::string_view path, const Variant& value);

// Typed access to event properties.
template <class Sig> TEvent<Sig> GetEventProp(const TObject& object, std::string_view name) {
    return TEvent<Sig>::FromMethod(GetMethodProp(object, name));
}
template <class Sig, TEventName Name>
void SetEventProp(TObject& object, std::string_view name, const TEvent<Sig, Name>& handler) {
    SetMethodProp(object, name, handler.ToMethod());
}

// A published method of Instance bound to it; empty when there is none.
TMethod MethodByName(TObject& instance, std::string_view name);
// The same as a typed handler; EInvalidCast when the method has another signature.
template <class Sig> TEvent<Sig> MethodAddress(TObject& instance, std::string_view name) {
    return TEvent<Sig>::FromMethod(MethodByName(instance, name));
}
// Calls a published method by name; EInvalidOperation when there is none.
template <class Sig, class... Args>
typename TEvent<Sig>::Result CallMethod(TObject& instance, std::string_view name, Args&&... args) {
    const TEvent<Sig> method = MethodAddress<Sig>(instance, name);
    if (!method)
        throw EInvalidOperation("Method " + String(name) + " not found in " + instance.ClassName());
    return method(std::forward<Args>(args)...);
}

} // namespace platform
