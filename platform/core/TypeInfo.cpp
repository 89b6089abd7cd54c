/*
 * Builds descriptions of types at run time and reads or writes object properties through them. The
 * TTypeInfo factories record a kind, a name and whatever that kind needs, such as a range or
 * member names. TPropInfo ties such a type to an owner class and a set of accessors. Each typed
 * get or set first checks the object's class, then that the matching accessor exists, and only
 * then calls it; ordinal writes are also held to the type's range. Failures on that path raise
 * EPropertyError, while a bad type declaration raises EInvalidOperation.
 */
#include "platform/core/TypeInfo.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Object.h"
#include "platform/core/RttiText.h"
#include "platform/core/StringUtils.h"

#include <charconv>

namespace platform {

// ---- Identifier tables -----------------------------------------------------------------------

std::optional<Int64> TIdentTable::ToInt(std::string_view ident) const {
    // The scan runs in table order, so when two entries match, the earlier one wins. ToIdent
    // follows the same rule for values, which makes the first name listed for a value the one it
    // is written with.
    for (const TIdentMapEntry& entry : entries_)
        if (SameText(entry.Name, ident))
            return entry.Value;
    return std::nullopt;
}

std::optional<String> TIdentTable::ToIdent(Int64 value) const {
    for (const TIdentMapEntry& entry : entries_)
        if (entry.Value == value)
            return String(entry.Name);
    return std::nullopt;
}

// ---- Types -----------------------------------------------------------------------------------

TTypeInfo TTypeInfo::Ordinal(TTypeKind kind, String name, Int64 minValue, Int64 maxValue,
                             const TIdentTable* identifiers) {
    TTypeInfo info(kind, std::move(name));
    info.minValue_ = minValue;
    info.maxValue_ = maxValue;
    // Only the pointer is kept, so the identifier table must outlive this type info.
    info.identifiers_ = identifiers;
    return info;
}

TTypeInfo TTypeInfo::Enumeration(String name, std::string_view memberList) {
    std::vector<String> members;
    // Takes one member per pass. "False, True" gives "False", leaves " True", and trimming drops
    // the blank. An empty list gives no members, and a comma at the very end adds none, because
    // the loop stops once nothing is left.
    while (!memberList.empty()) {
        const std::size_t comma = memberList.find(',');
        const String member = Trim(memberList.substr(0, comma));
        // Without a further comma the rest has to become empty here, or the loop would not end.
        memberList =
            comma == std::string_view::npos ? std::string_view{} : memberList.substr(comma + 1);
        if (!detail::IsValidIdent(member))
            throw EInvalidOperation("Enumeration " + name +
                                    " has a member that is not a plain name");
        members.emplace_back(member);
    }
    return Enumeration(std::move(name), std::move(members));
}

TTypeInfo TTypeInfo::Enumeration(String name, std::vector<String> members) {
    TTypeInfo info(tkEnumeration, std::move(name));
    info.minValue_ = 0;
    // Ordinals are positions in the list: three members give the range 0 to 2. With no members the
    // maximum is -1, so no value is in range.
    info.maxValue_ = static_cast<Int64>(members.size()) - 1;
    info.enumNames_ = std::move(members);
    return info;
}

// The element type is kept by pointer and must outlive the set type.
TTypeInfo TTypeInfo::Set(String name, const TTypeInfo* elementType) {
    // Published sets have at most 32 members, so that their ordinal fits the classic 32 bits.
    if (!elementType || elementType->Kind() != tkEnumeration || elementType->MaxValue() >= 32)
        throw EInvalidOperation("Set " + name + " needs an enumeration of at most 32 members");
    TTypeInfo info(tkSet, std::move(name));
    info.elementType_ = elementType;
    info.minValue_ = 0;
    // One bit per member, all set: an enumeration with maximum 2 gives (1 << 3) - 1 = 7. The shift
    // is done in Int64 because 32 members need 1 << 32, which would overflow a 32-bit integer.
    info.maxValue_ = (Int64{1} << (elementType->MaxValue() + 1)) - 1;
    return info;
}

TTypeInfo TTypeInfo::Simple(TTypeKind kind, String name) {
    return TTypeInfo(kind, std::move(name));
}

// The function is stored, not called, so the class itself is not looked up while the type info is
// being built.
TTypeInfo TTypeInfo::Class(String name, const TClass* (*classOf)()) {
    TTypeInfo info(tkClass, std::move(name));
    info.classOf_ = classOf;
    return info;
}

TTypeInfo TTypeInfo::Method(String name, const std::type_info& signature) {
    TTypeInfo info(tkMethod, std::move(name));
    info.signature_ = &signature;
    return info;
}

// Sets count as ordinals because their value is a bit mask with a range of its own, as Set
// computes it.
bool TTypeInfo::IsOrdinal() const {
    switch (kind_) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64:
        return true;
    default:
        return false;
    }
}

// A value without a name comes back as its decimal digits instead of failing. EnumValue reads
// digits too, but only within the range, so such text does not always convert back.
String TTypeInfo::EnumName(Int64 value) const {
    if (value >= 0 && value < static_cast<Int64>(enumNames_.size()))
        return enumNames_[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

std::optional<int> TTypeInfo::EnumValue(std::string_view name) const {
    // Names are tried before numbers; for a repeated name the first position is returned.
    for (std::size_t i = 0; i < enumNames_.size(); ++i)
        if (SameText(enumNames_[i], name))
            return static_cast<int>(i);
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole text must be the number: "2" is accepted when the maximum is 2 or more, while "2x"
    // stops early and "" fails to parse, so both give no value.
    if (error == std::errc{} && end == name.data() + name.size() && number >= minValue_ &&
        number <= maxValue_)
        return number;
    return std::nullopt;
}

namespace detail {

const TTypeInfo* BooleanTypeInfo() {
    // Built on the first call and shared by later ones, so the returned pointer stays the same and
    // callers do not free it. The order of the names matters: False is 0 and True is 1. The
    // functions below keep their infos the same way.
    static const TTypeInfo info = TTypeInfo::Enumeration("Boolean", "False, True");
    return &info;
}

const TTypeInfo* CharTypeInfo() {
    static const TTypeInfo info = TTypeInfo::Ordinal(tkChar, "Char", 0, 255);
    return &info;
}

const TTypeInfo* WideCharTypeInfo() {
    static const TTypeInfo info = TTypeInfo::Ordinal(tkWChar, "WideChar", 0, 0xFFFF);
    return &info;
}

const TTypeInfo* FloatTypeInfo(bool single) {
    static const TTypeInfo singleInfo = TTypeInfo::Simple(tkFloat, "Single");
    static const TTypeInfo doubleInfo = TTypeInfo::Simple(tkFloat, "Double");
    return single ? &singleInfo : &doubleInfo;
}

const TTypeInfo* VariantTypeInfo() {
    static const TTypeInfo info = TTypeInfo::Simple(tkVariant, "Variant");
    return &info;
}

const TTypeInfo* StringTypeInfo() {
    static const TTypeInfo info = TTypeInfo::Simple(tkLString, "String");
    return &info;
}

} // namespace detail

// ---- Properties ------------------------------------------------------------------------------

TPropInfo::TPropInfo(String name, const TClass* owner, const TTypeInfo* type,
                     TPropAccessors accessors)
    : name_(std::move(name)), owner_(owner), type_(type), accessors_(std::move(accessors)) {
}

// True as soon as one setter exists, whichever it is. A property writable as text can still refuse
// SetFloat.
bool TPropInfo::IsWritable() const {
    return accessors_.SetOrdinal || accessors_.SetFloat || accessors_.SetText ||
           accessors_.SetObject || accessors_.SetMethod || accessors_.SetVariant;
}

void TPropInfo::CheckInstance(const TObject& object) const {
    // Objects of descendant classes pass as well. This must come before an accessor is called,
    // since accessors receive a plain TObject.
    if (!object.InheritsFrom(owner_))
        throw EPropertyError("Property " + name_ + " does not belong to class " +
                             object.ClassName());
}

// Always throws, and its callers rely on that: code after the call runs only when the accessor is
// present. The argument completes the sentence, as in "cannot be read as text".
void TPropInfo::Unsupported(const String& what) const {
    throw EPropertyError("Property " + name_ + " cannot be " + what);
}

Int64 TPropInfo::GetOrd(const TObject& object) const {
    CheckInstance(object);
    if (accessors_.GetOrdinal)
        return accessors_.GetOrdinal(object);
    // Object references read as ordinals are their addresses, as the classic routines give them.
    if (accessors_.GetObject)
        return static_cast<Int64>(reinterpret_cast<std::intptr_t>(accessors_.GetObject(object)));
    Unsupported("read as an ordinal");
}

// Does not go through Write because the range has to be tested between the setter check and the
// call. The address form that GetOrd offers for object references has no counterpart here, so an
// object property without an ordinal setter is refused.
void TPropInfo::SetOrd(TObject& object, Int64 value) const {
    CheckInstance(object);
    if (!accessors_.SetOrdinal)
        Unsupported(accessors_.GetOrdinal ? "written (read-only)" : "written as an ordinal");
    // Both bounds are allowed. For a set with three members, 7 is accepted and 8 raises before the
    // object is touched.
    if (value < type_->MinValue() || value > type_->MaxValue())
        throw EPropertyError("Value " + std::to_string(value) + " is out of range for property " +
                             name_);
    accessors_.SetOrdinal(object, value);
}

// Every typed getter and setter: the instance must be of the publishing class, and the property
// must offer that way of access.
template <class Getter>
auto TPropInfo::Read(const Getter& getter, const TObject& object, const char* as) const {
    CheckInstance(object);
    if (!getter)
        Unsupported(String("read as ") + as);
    return getter(object);
}

template <class Setter, class Getter, class Value>
void TPropInfo::Write(const Setter& setter, const Getter& getter, TObject& object,
                      const Value& value, const char* as) const {
    CheckInstance(object);
    if (!setter)
        Unsupported(getter ? String("written (read-only)") : String("written as ") + as);
    // No range check is made here; the value reaches the setter as given. When the setter is
    // missing, the getter serves only to choose the message: if it exists the property is
    // read-only, otherwise it lacks this form of access altogether.
    setter(object, value);
}

double TPropInfo::GetFloat(const TObject& object) const {
    return Read(accessors_.GetFloat, object, "a number");
}

void TPropInfo::SetFloat(TObject& object, double value) const {
    Write(accessors_.SetFloat, accessors_.GetFloat, object, value, "a number");
}

String TPropInfo::GetStr(const TObject& object) const {
    return Read(accessors_.GetText, object, "text");
}

void TPropInfo::SetStr(TObject& object, const String& value) const {
    Write(accessors_.SetText, accessors_.GetText, object, value, "text");
}

TObject* TPropInfo::GetObject(const TObject& object) const {
    return Read(accessors_.GetObject, object, "an object");
}

void TPropInfo::SetObject(TObject& object, TObject* value) const {
    Write(accessors_.SetObject, accessors_.GetObject, object, value, "an object");
}

TMethod TPropInfo::GetMethod(const TObject& object) const {
    return Read(accessors_.GetMethod, object, "a method");
}

void TPropInfo::SetMethod(TObject& object, const TMethod& value) const {
    Write(accessors_.SetMethod, accessors_.GetMethod, object, value, "a method");
}

Variant TPropInfo::GetVariant(const TObject& object) const {
    return Read(accessors_.GetVariant, object, "a variant");
}

void TPropInfo::SetVariant(TObject& object, const Variant& value) const {
    Write(accessors_.SetVariant, accessors_.GetVariant, object, value, "a variant");
}

} // namespace platform
