/*
 * Reads and writes published properties by name, so that a caller needs no knowledge of a
 * component's class. Each accessor looks the property up and checks its kind before touching the
 * value; a missing or unsuitable property gives null or false.
 */
#include "foundation/PublishedLists.h"

#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"

namespace kovi {

using namespace platform;

bool ClassChainHas(const TObject& object, std::string_view className) {
    for (const TClass* cls = object.ClassType(); cls != nullptr; cls = cls->Parent())
        if (SameText(cls->Name(), className))
            return true;
    return false;
}

namespace {

TObject* ObjectProp(const TObject& object, std::string_view name) {
    const TPropInfo* property = GetPropInfo(&object, name);
    if (property == nullptr || property->Kind() != tkClass)
        return nullptr;
    return property->GetObject(object);
}

} // namespace

TStrings* StringsProp(const TObject& object, std::string_view name) {
    // The cast of a null object is null too, so a missing property and one of another class look
    // the same to the caller.
    return dynamic_cast<TStrings*>(ObjectProp(object, name));
}

IIndexedItems* IndexedItemsProp(const TObject& object, std::string_view name) {
    return dynamic_cast<IIndexedItems*>(ObjectProp(object, name));
}

bool TryGetIntProp(const TObject& object, std::string_view name, int& value) {
    // The output is written only on success: a value the caller set beforehand survives a false
    // result.
    const TPropInfo* property = GetPropInfo(&object, name);
    if (property == nullptr || (property->Kind() != tkInteger && property->Kind() != tkInt64))
        return false;
    value = static_cast<int>(property->GetOrd(object));
    return true;
}

bool TrySetIntProp(TObject& object, std::string_view name, int value) {
    const TPropInfo* property = GetPropInfo(&object, name);
    if (property == nullptr || (property->Kind() != tkInteger && property->Kind() != tkInt64) ||
        !property->IsWritable())
        return false;
    // A platform exception raised while setting becomes false; other exceptions pass through.
    try {
        property->SetOrd(object, value);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace kovi
