/*
 * Reads and writes an object's published properties through their TPropInfo, which is found by
 * name in the object's class record, and converts values to and from text and Variants. The
 * overloads that take a name look the property up and pass it to the matching overload that takes
 * a TPropInfo, which picks the conversion by the property's kind. The Variant routines handle the
 * kinds with a direct Variant form themselves and hand text and the remaining readable kinds to
 * the text routines. A dotted path is first walked from object to object, then its last property
 * is set by the same Variant setter. No state is kept here.
 */
#include "platform/core/Rtti.h"

#include "platform/core/Format.h"
#include "platform/core/RttiText.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Strings.h"

namespace platform {

namespace {

const TPropInfo& RequireProp(const TObject& object, std::string_view name) {
    if (const TPropInfo* property = object.ClassType()->FindProperty(name))
        return *property;
    throw EPropertyError("Property " + String(name) + " does not exist");
}

// Guards the routines that read an ordinal as a member name or a set: the kind is checked first
// because those go on to use enumeration or set type information, which other kinds need not have.
const TPropInfo& RequireKind(const TObject& object, std::string_view name, TTypeKind kind) {
    const TPropInfo& property = RequireProp(object, name);
    if (property.Kind() != kind)
        throw EPropertyError("Property " + property.Name() + " is of type " + property.TypeName());
    return property;
}

// Null both when the property holds no object and when its object is not a string list, as
// dynamic_cast passes null through. Callers treat the two cases alike.
TStrings* StringListOf(const TObject& object, const TPropInfo& property) {
    return dynamic_cast<TStrings*>(property.GetObject(object));
}

// The ordinal of a set property is its bit mask: 5 (binary 101) gives the names of members 0 and
// 2. The unsigned cast keeps member 63, which is the sign bit of the Int64, as an ordinary member.
String SetText(const TTypeInfo& set, Int64 bits, bool brackets) {
    const TTypeInfo* element = set.ElementType();
    return TSet64::FromBits(static_cast<std::uint64_t>(bits))
        .ToString([element](int member) { return element->EnumName(member); }, brackets);
}

// The inverse of SetText. Trimming, brackets and unknown names are dealt with by
// TSet64::FromString, and the resulting mask is returned as the ordinal to store.
Int64 SetFromText(const TTypeInfo& set, std::string_view text) {
    const TTypeInfo* element = set.ElementType();
    const TSet64 members = TSet64::FromString(
        text, [element](std::string_view name) { return element->EnumValue(name); });
    return static_cast<Int64>(members.Bits());
}

// Takes member names only: digits are not tried as an ordinal when the lookup fails. The error
// quotes the trimmed name.
int EnumFromText(const TPropInfo& property, std::string_view text) {
    const String member = Trim(text);
    if (const auto value = property.PropType().EnumValue(member))
        return *value;
    throw EConvertError("'" + member + "' is not a member of " + property.TypeName());
}

} // namespace

const TPropInfo* GetPropInfo(const TObject* object, std::string_view name) {
    return object ? object->ClassType()->FindProperty(name) : nullptr;
}

std::vector<const TPropInfo*> GetPropInfos(const TObject& object) {
    return object.ClassType()->Properties();
}

bool IsPublishedProp(const TObject* object, std::string_view name) {
    return GetPropInfo(object, name) != nullptr;
}

TTypeKind PropType(const TObject* object, std::string_view name) {
    const TPropInfo* property = GetPropInfo(object, name);
    return property ? property->Kind() : tkUnknown;
}

bool PropIsOfType(const TObject* object, std::string_view name, std::string_view typeName) {
    const TPropInfo* property = GetPropInfo(object, name);
    return property && SameText(property->TypeName(), typeName);
}

// This and the other plain typed accessors check only that the property exists. Whether its kind
// suits the call is left to the TPropInfo accessor, unlike the enumeration and set routines below,
// which check it through RequireKind.
Int64 GetOrdProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetOrd(object);
}

void SetOrdProp(TObject& object, std::string_view name, Int64 value) {
    RequireProp(object, name).SetOrd(object, value);
}

String GetStrProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetStr(object);
}

void SetStrProp(TObject& object, std::string_view name, const String& value) {
    RequireProp(object, name).SetStr(object, value);
}

double GetFloatProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetFloat(object);
}

void SetFloatProp(TObject& object, std::string_view name, double value) {
    RequireProp(object, name).SetFloat(object, value);
}

String GetEnumProp(const TObject& object, std::string_view name) {
    const TPropInfo& property = RequireKind(object, name, tkEnumeration);
    return property.PropType().EnumName(property.GetOrd(object));
}

// The name is converted before SetOrd is called, so an unknown member raises while the property
// still has its old value. SetSetProp works the same way.
void SetEnumProp(TObject& object, std::string_view name, std::string_view member) {
    const TPropInfo& property = RequireKind(object, name, tkEnumeration);
    property.SetOrd(object, EnumFromText(property, member));
}

String GetSetProp(const TObject& object, std::string_view name, bool brackets) {
    const TPropInfo& property = RequireKind(object, name, tkSet);
    return SetText(property.PropType(), property.GetOrd(object), brackets);
}

void SetSetProp(TObject& object, std::string_view name, std::string_view members) {
    const TPropInfo& property = RequireKind(object, name, tkSet);
    property.SetOrd(object, SetFromText(property.PropType(), members));
}

TObject* GetObjectProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetObject(object);
}

void SetObjectProp(TObject& object, std::string_view name, TObject* value) {
    RequireProp(object, name).SetObject(object, value);
}

TMethod GetMethodProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetMethod(object);
}

void SetMethodProp(TObject& object, std::string_view name, const TMethod& value) {
    RequireProp(object, name).SetMethod(object, value);
}

// Kinds without a case, and a class property that holds no string list, leave the switch and reach
// the error at the end. A new kind therefore raises until it gets a case here.
String GetPropText(const TObject& object, const TPropInfo& property) {
    const TTypeInfo& type = property.PropType();
    switch (property.Kind()) {
    case tkInteger:
    case tkInt64:
        return std::to_string(property.GetOrd(object));
    case tkChar:
        return String(1, static_cast<char>(property.GetOrd(object)));
    case tkEnumeration:
        return type.EnumName(property.GetOrd(object));
    case tkSet:
        return SetText(type, property.GetOrd(object), true);
    case tkFloat:
        return FloatToStr(property.GetFloat(object));
    case tkLString:
        return property.GetStr(object);
    case tkClass:
        if (const TStrings* lines = StringListOf(object, property))
            return lines->Text();
        break;
    default:
        break;
    }
    throw EPropertyError("Property " + property.Name() + " has no text form");
}

// Each case converts the text completely before it calls the setter, so text that cannot be
// converted leaves the property unchanged.
void SetPropText(TObject& object, const TPropInfo& property, std::string_view text) {
    const TTypeInfo& type = property.PropType();
    switch (property.Kind()) {
    case tkInteger:
    case tkInt64:
        // Identifiers are tried first, and a name missing from the table is no error yet: the text
        // then goes to the number reader, which raises if it is not a number within the type's
        // range.
        if (type.Identifiers())
            if (const auto value = type.Identifiers()->ToInt(Trim(text))) {
                property.SetOrd(object, *value);
                return;
            }
        property.SetOrd(object, detail::TextToInteger(text, type.MinValue(), type.MaxValue()));
        return;
    case tkChar:
        if (text.size() > 1)
            throw EConvertError("'" + String(text) + "' is not a single character");
        // Empty text stores character 0. Going through unsigned char keeps codes above 127
        // positive where char is signed: byte 0xE9 is stored as 233, not -23.
        property.SetOrd(object, text.empty() ? 0 : static_cast<unsigned char>(text.front()));
        return;
    case tkEnumeration:
        property.SetOrd(object, EnumFromText(property, text));
        return;
    case tkSet:
        property.SetOrd(object, SetFromText(type, text));
        return;
    case tkFloat:
        property.SetFloat(object, StrToFloat(text));
        return;
    case tkLString:
        property.SetStr(object, String(text));
        return;
    case tkClass:
        // The text goes into the list that the property already holds. SetObject is not called, so
        // the list object stays the same one.
        if (TStrings* lines = StringListOf(object, property)) {
            lines->SetText(String(text));
            return;
        }
        break;
    default:
        break;
    }
    throw EPropertyError("Property " + property.Name() + " cannot be set from text");
}

String GetPropText(const TObject& object, std::string_view name) {
    return GetPropText(object, RequireProp(object, name));
}

void SetPropText(TObject& object, std::string_view name, std::string_view text) {
    SetPropText(object, RequireProp(object, name), text);
}

// Breaking out of the switch means "use the text form". GetPropText then either converts the value
// or raises for a kind that has none.
Variant GetPropValue(const TObject& object, const TPropInfo& property) {
    switch (property.Kind()) {
    case tkInteger:
        return Variant(static_cast<int>(property.GetOrd(object)));
    case tkInt64:
        return Variant(property.GetOrd(object));
    case tkEnumeration:
        // Booleans share their kind with other enumerations, so they are told apart by the address
        // of the type record. Other enumerations go on to their member name.
        if (&property.PropType() == TypeInfoOf<bool>())
            return Variant(property.GetOrd(object) != 0);
        break;
    case tkFloat:
        // A date has the same kind as any other float; only the declared type name shows that the
        // number is to be returned as a date.
        if (SameText(property.TypeName(), "TDateTime"))
            return Variant::FromDateTime(property.GetFloat(object));
        return Variant(property.GetFloat(object));
    case tkVariant:
        return property.GetVariant(object);
    default:
        break;
    }
    return Variant(GetPropText(object, property));
}

// The order of the tests matters. A variant property must take the value before text is singled
// out, so that it stores the value unconverted, and a string property must come before the text
// test so that VarToStr also handles null and numbers. Only then does text go to the parser, which
// leaves non-text values for the switch.
void SetPropValue(TObject& object, const TPropInfo& property, const Variant& value) {
    const TTypeKind kind = property.Kind();
    if (kind == tkVariant) {
        property.SetVariant(object, value);
        return;
    }
    if (kind == tkLString) {
        property.SetStr(object, VarToStr(value));
        return;
    }
    if (value.IsText()) {
        SetPropText(object, property, value.AsString());
        return;
    }
    switch (kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkSet:
        // A number is stored as the raw ordinal, without a name lookup. For a set it is the bit
        // mask, so 5 means members 0 and 2.
        property.SetOrd(object, value.AsInt64());
        return;
    case tkEnumeration:
        // A Boolean is mapped to 1 or 0 here, so the stored ordinal does not depend on how the
        // Variant turns True into an integer.
        property.SetOrd(object, VarType(value) == varBoolean ? (value.AsBoolean() ? 1 : 0)
                                                             : value.AsInt64());
        return;
    case tkFloat:
        property.SetFloat(object, SameText(property.TypeName(), "TDateTime") ? value.AsDateTime()
                                                                             : value.AsDouble());
        return;
    default:
        break;
    }
    throw EPropertyError("Property " + property.Name() + " cannot be set from a " +
                         VarTypeAsText(VarType(value)));
}

Variant GetPropValue(const TObject& object, std::string_view name) {
    return GetPropValue(object, RequireProp(object, name));
}

void SetPropValue(TObject& object, std::string_view name, const Variant& value) {
    SetPropValue(object, RequireProp(object, name), value);
}

// Walks one part per pass. For "Font.Color" the first pass finds the dot at 4, reads the object
// held by Font and cuts the path to "Color"; the second finds no dot and returns that object with
// its Color property. The objects are only borrowed, so the result is usable as long as they live.
TPropTarget FindPropByPath(TObject& root, std::string_view path) {
    TObject* object = &root;
    for (;;) {
        const std::size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        const TPropInfo* property = object->ClassType()->FindProperty(part);
        // The last part is returned without checking the property for null, which leaves the
        // caller to decide what an unknown name means.
        if (dot == std::string_view::npos)
            return {object, property};
        if (!property || property->Kind() != tkClass)
            throw EPropertyError("Property " + String(part) + " of " + object->ClassName() +
                                 " does not hold an object");
        TObject* next = property->GetObject(*object);
        if (!next)
            throw EPropertyError("Property " + String(part) + " of " + object->ClassName() +
                                 " holds no object");
        object = next;
        path.remove_prefix(dot + 1);
    }
}

void SetPropByPath(TObject& root, std::string_view path, const Variant& value) {
    const TPropTarget target = FindPropByPath(root, path);
    if (target.Property)
        SetPropValue(*target.Object, *target.Property, value);
}

// A last part that names no property also gives true, because SetPropByPath ignores it without
// raising. Exceptions not derived from Exception still pass through.
bool TrySetPropByPath(TObject& root, std::string_view path, const Variant& value) {
    try {
        SetPropByPath(root, path, value);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// An unknown name gives an empty TMethod rather than an error; CallMethod relies on this to raise
// its own message.
TMethod MethodByName(TObject& instance, std::string_view name) {
    const TMethodInfo* method = instance.ClassType()->FindMethod(name);
    return method ? method->Bind(instance) : TMethod();
}

} // namespace platform
