/*
 * Looks up published properties by name and reads or writes them through the platform's property
 * records. The typed getters and setters share one path: fetch the record, test its kind, for
 * setters also test that it is writable, and only then touch the object. A failed test yields a
 * null record, which getters turn into an empty value and setters into no action. The path setters
 * skip these filters and hand the whole path to the platform. No state is kept between calls.
 */
#include "foundation/LibRTTI.h"

#include <cstdint>

namespace kovi {

namespace {

using platform::TPropInfo;
using platform::TTypeKind;

bool IsTextKind(TTypeKind kind) {
    return kind == platform::tkLString || kind == platform::tkString || kind == platform::tkUString;
}

bool IsOrdinalKind(TTypeKind kind) {
    switch (kind) {
    case platform::tkInteger:
    case platform::tkChar:
    case platform::tkEnumeration:
    case platform::tkSet:
    case platform::tkWChar:
    case platform::tkInt64:
        return true;
    default:
        return false;
    }
}

// The property when the object publishes it with a kind the caller accepts.
template <class KindTest>
const TPropInfo* PropOfKind(const TObject* object, std::string_view name, KindTest accepts) {
    // The object is not tested here, and callers dereference it once a record comes back, so a
    // null object has to produce a null record from GetPropInfo.
    const TPropInfo* property = platform::GetPropInfo(object, name);
    return property && accepts(property->Kind()) ? property : nullptr;
}

template <class KindTest>
const TPropInfo* WritablePropOfKind(const TObject* object, std::string_view name,
                                    KindTest accepts) {
    // A read-only property ends up as null, just like a missing one, so setters cannot tell the
    // two apart and skip both.
    const TPropInfo* property = PropOfKind(object, name, accepts);
    return property && property->IsWritable() ? property : nullptr;
}

bool IsClassKind(TTypeKind kind) {
    return kind == platform::tkClass;
}
bool IsMethodKind(TTypeKind kind) {
    return kind == platform::tkMethod;
}

} // namespace

int GetPropKind(const TObject* component, std::string_view name) {
    return platform::PropType(component, name);
}

bool HasPropByName(const TObject* component, std::string_view name) {
    return platform::IsPublishedProp(component, name);
}

String GetStrPropByName(const TObject* component, std::string_view name) {
    // No conversion takes place: an integer property holding 5 gives an empty string, not "5".
    const TPropInfo* property = PropOfKind(component, name, IsTextKind);
    return property ? property->GetStr(*component) : String();
}

Int64 GetOrdPropByName(const TObject* component, std::string_view name) {
    if (const TPropInfo* property = PropOfKind(component, name, IsOrdinalKind))
        return property->GetOrd(*component);
    // Reached only for non-ordinal kinds. SetOrdPropByName has no such branch, so an address
    // obtained here cannot be written back through it.
    if (const TPropInfo* property = PropOfKind(component, name, IsClassKind))
        return static_cast<Int64>(reinterpret_cast<std::intptr_t>(property->GetObject(*component)));
    return 0;
}

void SetStrPropByName(TObject* component, std::string_view name, const String& value) {
    if (const TPropInfo* property = WritablePropOfKind(component, name, IsTextKind))
        property->SetStr(*component, value);
}

void SetOrdPropByName(TObject* component, std::string_view name, Int64 value) {
    if (const TPropInfo* property = WritablePropOfKind(component, name, IsOrdinalKind))
        property->SetOrd(*component, value);
}

TObject* GetObjectPropByName(const TObject* object, std::string_view name) {
    const TPropInfo* property = PropOfKind(object, name, IsClassKind);
    return property ? property->GetObject(*object) : nullptr;
}

void SetPropByPath(TObject* object, std::string_view path, const Variant& value) {
    // The platform routine takes a reference, so null must be stopped before the dereference.
    if (object)
        platform::SetPropByPath(*object, path, value);
}

bool TrySetPropByPath(TObject* object, std::string_view path, const Variant& value) {
    return object && platform::TrySetPropByPath(*object, path, value);
}

TMethod GetEventByName(const TObject* object, std::string_view name) {
    const TPropInfo* property = PropOfKind(object, name, IsMethodKind);
    return property ? property->GetMethod(*object) : TMethod();
}

void SetEventByName(TObject* object, std::string_view name, const TMethod& method) {
    // Only the kind is tested here, not the handler's signature, so a mismatch surfaces from
    // SetMethod.
    if (const TPropInfo* property = WritablePropOfKind(object, name, IsMethodKind))
        property->SetMethod(*object, method);
}

} // namespace kovi
