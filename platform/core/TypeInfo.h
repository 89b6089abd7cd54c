// Run-time type information of published properties and methods: what a class publishes, of
// which type, and how to read and write it. The class builder (ClassBuilder.h) fills it; the
// by-name routines (Rtti.h) use it.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

class TObject;
class TClass;

// The platform's numbering of property types. String properties of this system all report
// tkLString (10), whatever their declared type name (String, TCaption, ...).
enum TTypeKind : int {
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkVariant = 11,
    tkArray = 12,
    tkRecord = 13,
    tkInterface = 14,
    tkInt64 = 15,
    tkDynArray = 16,
    tkUString = 17,
};

// Identifiers of an integer type: clRed for a colour, crHourGlass for a cursor. Names are
// looked up without regard to case.
struct TIdentMapEntry {
    Int64 Value;
    const char* Name;
};

class TIdentTable {
public:
    TIdentTable(std::initializer_list<TIdentMapEntry> entries) : entries_(entries) {}

    std::optional<Int64> ToInt(std::string_view ident) const;
    // The first identifier of Value, in table order.
    std::optional<String> ToIdent(Int64 value) const;
    const std::vector<TIdentMapEntry>& Entries() const { return entries_; }

private:
    std::vector<TIdentMapEntry> entries_;
};

// One type as properties publish it. Made once per type (a function-local static) and never
// copied around: properties point at it.
class TTypeInfo {
public:
    static TTypeInfo Ordinal(TTypeKind kind, String name, Int64 minValue, Int64 maxValue,
                             const TIdentTable* identifiers = nullptr);
    // Members written the way the enumeration declares them: "csDropDown, csSimple, ...".
    static TTypeInfo Enumeration(String name, std::string_view memberList);
    static TTypeInfo Enumeration(String name, std::vector<String> members);
    static TTypeInfo Set(String name, const TTypeInfo* elementType);
    static TTypeInfo Simple(TTypeKind kind, String name);
    // The class is asked for lazily: a class may publish a property of its own type.
    static TTypeInfo Class(String name, const TClass* (*classOf)());
    static TTypeInfo Method(String name, const std::type_info& signature);

    TTypeKind Kind() const { return kind_; }
    const String& Name() const { return name_; }
    bool IsOrdinal() const;

    Int64 MinValue() const { return minValue_; }
    Int64 MaxValue() const { return maxValue_; }
    const TIdentTable* Identifiers() const { return identifiers_; }

    // Enumerations.
    const std::vector<String>& EnumNames() const { return enumNames_; }
    // The member's name; its number as text when out of range.
    String EnumName(Int64 value) const;
    // A member's value from its name (ignoring case), or from a number in range.
    std::optional<int> EnumValue(std::string_view name) const;

    // Sets: the enumeration of the members.
    const TTypeInfo* ElementType() const { return elementType_; }

    const TClass* ClassOf() const { return classOf_ ? classOf_() : nullptr; }
    const std::type_info* MethodSignature() const { return signature_; }

private:
    TTypeInfo(TTypeKind kind, String name) : kind_(kind), name_(std::move(name)) {}

    TTypeKind kind_;
    String name_;
    Int64 minValue_ = 0;
    Int64 maxValue_ = 0;
    const TIdentTable* identifiers_ = nullptr;
    std::vector<String> enumNames_;
    const TTypeInfo* elementType_ = nullptr;
    const TClass* (*classOf_)() = nullptr;
    const std::type_info* signature_ = nullptr;
};

// The ways a property's value is reached. The builder fills the ones that fit its kind:
// ordinal for integers, characters, enumerations and sets (the set's bits), Float, Text for
// strings, Object, Method, Variant.
struct TPropAccessors {
    std::function<Int64(const TObject&)> GetOrdinal;
    std::function<void(TObject&, Int64)> SetOrdinal;
    std::function<double(const TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    std::function<String(const TObject&)> GetText;
    std::function<void(TObject&, const String&)> SetText;
    std::function<TObject*(const TObject&)> GetObject;
    std::function<void(TObject&, TObject*)> SetObject;
    std::function<TMethod(const TObject&)> GetMethod;
    std::function<void(TObject&, const TMethod&)> SetMethod;
    std::function<Variant(const TObject&)> GetVariant;
    std::function<void(TObject&, const Variant&)> SetVariant;
};

// One published property. The typed getters and setters check the kind and raise
// EPropertyError when the property cannot be read or written that way.
class TPropInfo {
public:
    TPropInfo(String name, const TClass* owner, const TTypeInfo* type, TPropAccessors accessors);

    const String& Name() const { return name_; }
    // The class that publishes the property.
    const TClass* Owner() const { return owner_; }
    const TTypeInfo& PropType() const { return *type_; }
    TTypeKind Kind() const { return type_->Kind(); }
    // The declared type name; a property may name its type apart from the storage ("TCaption").
    const String& TypeName() const { return typeName_.empty() ? type_->Name() : typeName_; }
    std::optional<Int64> Default() const { return default_; }
    bool IsWritable() const;

    Int64 GetOrd(const TObject& object) const;
    void SetOrd(TObject& object, Int64 value) const;
    double GetFloat(const TObject& object) const;
    void SetFloat(TObject& object, double value) const;
    String GetStr(const TObject& object) const;
    void SetStr(TObject& object, const String& value) const;
    TObject* GetObject(const TObject& object) const;
    void SetObject(TObject& object, TObject* value) const;
    TMethod GetMethod(const TObject& object) const;
    void SetMethod(TObject& object, const TMethod& value) const;
    // Variant properties only; GetPropValue/SetPropValue convert the others.
    Variant GetVariant(const TObject& object) const;
    void SetVariant(TObject& object, const Variant& value) const;

    // Builder adjustments.
    void SetDefault(std::optional<Int64> value) { default_ = value; }
    void SetTypeName(String name) { typeName_ = std::move(name); }

private:
    void CheckInstance(const TObject& object) const;
    [[noreturn]] void Unsupported(const String& what) const;
    template <class Getter>
    auto Read(const Getter& getter, const TObject& object, const char* as) const;
    template <class Setter, class Getter, class Value>
    void Write(const Setter& setter, const Getter& getter, TObject& object, const Value& value,
               const char* as) const;

    String name_;
    const TClass* owner_;
    const TTypeInfo* type_;
    String typeName_;
    std::optional<Int64> default_;
    TPropAccessors accessors_;
};

// One published method: found by name and bound to an instance as a handler.
class TMethodInfo {
public:
    using Binder = std::function<TMethod(TObject&)>;
    TMethodInfo(String name, const TClass* owner, const std::type_info& signature, Binder binder)
        : name_(std::move(name)), owner_(owner), signature_(&signature),
          binder_(std::move(binder)) {}

    const String& Name() const { return name_; }
    const TClass* Owner() const { return owner_; }
    const std::type_info& Signature() const { return *signature_; }
    TMethod Bind(TObject& instance) const { return binder_(instance); }

private:
    String name_;
    const TClass* owner_;
    const std::type_info* signature_;
    Binder binder_;
};

} // namespace platform
