// Declaring classes and what they publish.
//
//   class TFont : public TPersistent {
//       KOVI_CLASS(TFont, TPersistent)
//   public:
//       TColor Color() const;
//       void SetColor(TColor value);
//       TNotifyEvent OnChange;
//
//       static void DescribeClass(TClassBuilder<TFont>& c)
//       {
//           c.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText);
//           c.Property("OnChange", &TFont::OnChange);
//       }
//   };
//
// KOVI_CLASS gives the class its TClass (StaticClass(), ClassType()); the optional static
// DescribeClass lists the published properties and methods. Property types come from the C++
// types: integers, bool (the enumeration False/True), double, String, Variant, enumerations
// declared with KOVI_ENUM, sets declared with KOVI_SET, pointers to objects, TEvent fields, and
// types with an identifier table (TColor, TCursor, TFontCharset).
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Set64.h"

#include <concepts>
#include <limits>
#include <type_traits>

namespace platform {

// Declared ahead because ClassDescriber names the builder before its definition further down.
template <class C> class TClassBuilder;

namespace detail {

// Components are made through Allocate and other objects through plain new. In both cases a
// constructor taking an owner is preferred; without one the owner argument is ignored, so the
// caller must not assume that the new object has been attached to it.
template <class T> TObject* CreateInstance(TComponent* owner) {
    if constexpr (std::derived_from<T, TComponent> && std::is_constructible_v<T, TComponent*>)
        return T::template Allocate<T>(owner);
    else if constexpr (std::derived_from<T, TComponent>)
        return T::template Allocate<T>();
    else if constexpr (std::is_constructible_v<T, TComponent*>)
        return new T(owner);
    else
        return new T();
}

// The two constructor forms accepted here are the ones CreateInstance can handle, so its address
// is taken only where its body compiles. An abstract class, or one needing other constructor
// arguments, gets a null factory: it can still be described, but not created through its TClass.
template <class T> constexpr TClass::Factory FactoryOf() {
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else if constexpr (std::is_constructible_v<T, TComponent*> ||
                       std::is_default_constructible_v<T>)
        return &CreateInstance<T>;
    else
        return nullptr;
}

// A friend of every declared class, so DescribeClass may be private too.
template <class T> struct ClassDescriber {
    // The test asks whether DescribeClass accepts a builder of exactly T. A class that declares
    // none may inherit its parent's, but that one takes the parent's builder and does not match,
    // so the parent's properties are not published a second time under the derived class.
    static void Run(TClass& cls) {
        if constexpr (requires(TClassBuilder<T> & builder) { T::DescribeClass(builder); }) {
            TClassBuilder<T> builder(cls);
            T::DescribeClass(builder);
        }
    }
};

} // namespace detail

// StaticClass builds its TClass on the first call and evaluates Parent::StaticClass() as an
// argument, so a parent's TClass exists before that of its child. Parent must therefore have a
// StaticClass of its own. DescribeClass is not called here but handed over inside a function
// pointer. The macro ends with a private label, so members written after it are private until the
// class says otherwise.
#define KOVI_CLASS(Name, Parent)                                                                   \
public:                                                                                            \
    using inherited = Parent;                                                                      \
    static constexpr const char* KoviClassName = #Name;                                            \
    static const ::platform::TClass* StaticClass() {                                               \
        static const ::platform::TClass cls(#Name, Parent::StaticClass(),                          \
                                            ::platform::detail::FactoryOf<Name>(),                 \
                                            &::platform::detail::ClassDescriber<Name>::Run);       \
        return &cls;                                                                               \
    }                                                                                              \
    const ::platform::TClass* ClassType() const override {                                         \
        return StaticClass();                                                                      \
    }                                                                                              \
    template <class> friend struct ::platform::detail::ClassDescriber;                             \
                                                                                                   \
private:

// Registers a class in the class registry when the library is loaded; use in the class's
// source file, at namespace scope.
#define KOVI_REGISTER_CLASS(Name)                                                                  \
    [[maybe_unused]] static const bool KOVI_REGISTER_CONCAT(koviRegistered, __COUNTER__) =         \
        (::platform::RegisterClass(Name::StaticClass()), true)
// The extra step lets __COUNTER__ expand before ## joins the names, giving koviRegistered0,
// koviRegistered1 and so on. Pasting directly would join the unexpanded word, and two
// registrations in one source file would then define the same variable.
#define KOVI_REGISTER_CONCAT(a, b) KOVI_REGISTER_CONCAT2(a, b)
#define KOVI_REGISTER_CONCAT2(a, b) a##b

// An enumeration with published member names: KOVI_ENUM(TAlign, alNone, alTop, alBottom).
// Members are numbered from 0, as published enumerations are.
#define KOVI_ENUM(Name, ...)                                                                       \
    enum Name : int { __VA_ARGS__ };                                                               \
    KOVI_ENUM_TYPE_INFO(Name, __VA_ARGS__)

// The same as a scoped enumeration, for member names that another enumeration of the namespace
// already uses (TFormBorderStyle::bsNone beside TBorderStyle's bsNone).
#define KOVI_ENUM_CLASS(Name, ...)                                                                 \
    enum class Name : int { __VA_ARGS__ };                                                         \
    KOVI_ENUM_TYPE_INFO(Name, __VA_ARGS__)

// Publishes an enumeration declared elsewhere, its members listed in order from 0.
#define KOVI_ENUM_TYPE_INFO(Name, ...)                                                             \
    inline const ::platform::TTypeInfo* KoviTypeInfo(Name*) {                                      \
        static const ::platform::TTypeInfo info =                                                  \
            ::platform::TTypeInfo::Enumeration(#Name, #__VA_ARGS__);                               \
        return &info;                                                                              \
    }

// A set over a KOVI_ENUM enumeration: KOVI_SET(TFontStyles, TFontStyle).
#define KOVI_SET(Name, Element)                                                                    \
    using Name = ::platform::TSetOf<Element>;                                                      \
    inline const ::platform::TTypeInfo* KoviTypeInfo(Name*) {                                      \
        static const ::platform::TTypeInfo info =                                                  \
            ::platform::TTypeInfo::Set(#Name, KoviTypeInfo(static_cast<Element*>(nullptr)));       \
        return &info;                                                                              \
    }

namespace detail {

// Since KOVI_SET only makes an alias of TSetOf, sets declared with it match the specialisation
// below.
template <class T> struct IsSetOf : std::false_type {};
template <class E> struct IsSetOf<TSetOf<E>> : std::true_type {};

// The call is resolved by argument-dependent lookup when the template is instantiated, so a
// KoviTypeInfo declared after this header, in the namespace of its enumeration, is found. A set is
// found the same way through its element type. The first use must come after the declaration.
template <class T>
concept HasTypeInfo = requires(T* tag) {
    { KoviTypeInfo(tag) } -> std::convertible_to<const TTypeInfo*>;
};

// The pointed-to type is stripped of const first, so a getter returning a pointer to a const
// object qualifies too.
template <class T>
concept ObjectPointer =
    std::is_pointer_v<T> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<T>>, TObject>;

// These are the types whose values travel as an Int64, among them bool, the character types and
// sets.
template <class T>
constexpr bool IsOrdinal = std::is_integral_v<T> || std::is_enum_v<T> || IsSetOf<T>::value;

// There is one static record per T, so repeated calls return the same pointer. The upper bound is
// compared as unsigned and capped: an unsigned 64-bit type would have 2^64-1, which turns into -1
// as an Int64, so it gets 2^63-1 instead. A one-byte unsigned type keeps 0 to 255.
template <class T> const TTypeInfo* IntegerTypeInfo(const char* name) {
    static const TTypeInfo info =
        TTypeInfo::Ordinal(sizeof(T) == 8 ? tkInt64 : tkInteger, name,
                           static_cast<Int64>(std::numeric_limits<T>::min()),
                           static_cast<Int64>(std::min<std::uint64_t>(
                               std::numeric_limits<T>::max(), std::numeric_limits<Int64>::max())));
    return &info;
}

const TTypeInfo* BooleanTypeInfo();
const TTypeInfo* CharTypeInfo();
const TTypeInfo* WideCharTypeInfo();
const TTypeInfo* FloatTypeInfo(bool single);
const TTypeInfo* StringTypeInfo();
const TTypeInfo* VariantTypeInfo();

} // namespace detail

// The type information of a C++ type as a property publishes it.
template <class T> const TTypeInfo* TypeInfoOf() {
    using namespace detail;
    // Asked first, so a type with its own KoviTypeInfo keeps that information even where a later
    // branch would accept it as well. The null pointer serves only to select the overload.
    if constexpr (HasTypeInfo<T>) {
        return KoviTypeInfo(static_cast<T*>(nullptr));
    } else if constexpr (std::is_same_v<T, bool>) {
        // The tests for bool, char and char16_t have to precede the integral one, which holds for
        // all three and would publish them as numbers.
        return BooleanTypeInfo();
    } else if constexpr (std::is_same_v<T, char>) {
        return CharTypeInfo();
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return WideCharTypeInfo();
    } else if constexpr (std::is_integral_v<T>) {
        // Width is decided before the name, so signed and unsigned 8-byte types are both published
        // as "Int64". A type that none of the names below fits, such as a plain int, ends up as
        // "Integer".
        if constexpr (sizeof(T) == 8)
            return IntegerTypeInfo<T>("Int64");
        else if constexpr (std::is_same_v<T, Byte>)
            return IntegerTypeInfo<T>("Byte");
        else if constexpr (std::is_same_v<T, Word>)
            return IntegerTypeInfo<T>("Word");
        else if constexpr (std::is_same_v<T, Cardinal>)
            return IntegerTypeInfo<T>("Cardinal");
        else if constexpr (std::is_same_v<T, std::int16_t>)
            return IntegerTypeInfo<T>("SmallInt");
        else if constexpr (std::is_same_v<T, std::int8_t>)
            return IntegerTypeInfo<T>("ShortInt");
        else
            return IntegerTypeInfo<T>("Integer");
    } else if constexpr (std::is_floating_point_v<T>) {
        return FloatTypeInfo(std::is_same_v<T, float>);
    } else if constexpr (std::is_same_v<T, String>) {
        return StringTypeInfo();
    } else if constexpr (std::is_same_v<T, Variant>) {
        return VariantTypeInfo();
    } else if constexpr (ObjectPointer<T>) {
        using Class = std::remove_cv_t<std::remove_pointer_t<T>>;
        // The address of StaticClass is stored, not its result, so describing a pointer property
        // does not need the other class's TClass at this point, and two classes may publish
        // pointers to each other.
        static const TTypeInfo info = TTypeInfo::Class(Class::KoviClassName, &Class::StaticClass);
        return &info;
    } else if constexpr (IsEventType<T>::value) {
        using Sig = typename T::Signature;
        static const TTypeInfo info = TTypeInfo::Method(T::TypeName, typeid(Sig));
        return &info;
    } else {
        // The condition depends on T so that it fails only when an unsupported type really gets
        // here; a plain false could be rejected without any such use.
        static_assert(sizeof(T) == 0, "this type cannot be published: declare it with KOVI_ENUM, "
                                      "KOVI_SET or a KoviTypeInfo function");
    }
}

namespace detail {

// A set travels as its 64-bit pattern. With the top bit set the Int64 is negative, and the cast
// back in FromOrdinal restores the same bits.
template <class T> Int64 ToOrdinal(const T& value) {
    if constexpr (IsSetOf<T>::value)
        return static_cast<Int64>(value.Raw().Bits());
    else
        return static_cast<Int64>(value);
}

// The number must already fit T, because the last cast does not check it: 300 turned into an 8-bit
// unsigned type gives 44. For bool, every value but 0 is true.
template <class T> T FromOrdinal(Int64 value) {
    if constexpr (IsSetOf<T>::value)
        return T(TSet64::FromBits(static_cast<std::uint64_t>(value)));
    else if constexpr (std::is_same_v<T, bool>)
        return value != 0;
    else
        return static_cast<T>(value);
}

template <class T> using Getter = std::function<T(const TObject&)>;
// An empty setter means that the property is read-only.
template <class T> using Setter = std::function<void(TObject&, T)>;

// Fills the one getter slot that suits T, and the matching setter slot when there is a setter. The
// lambdas hold copies of the two functions, so the accessors stay usable after this call returns.
template <class T> TPropAccessors MakeAccessors(Getter<T> get, Setter<T> set) {
    TPropAccessors a;
    if constexpr (IsOrdinal<T>) {
        a.GetOrdinal = [get](const TObject& o) {
            return ToOrdinal(get(o));
        };
        // The slot is left empty for a read-only property. Wrapping an empty function instead
        // would make the property look writable and throw std::bad_function_call on the first
        // write.
        if (set)
            a.SetOrdinal = [set](TObject& o, Int64 v) {
                set(o, FromOrdinal<T>(v));
            };
    } else if constexpr (std::is_floating_point_v<T>) {
        a.GetFloat = [get](const TObject& o) {
            return static_cast<double>(get(o));
        };
        if (set)
            a.SetFloat = [set](TObject& o, double v) {
                set(o, static_cast<T>(v));
            };
    } else if constexpr (std::is_same_v<T, String>) {
        a.GetText = get;
        if (set)
            a.SetText = [set](TObject& o, const String& v) {
                set(o, v);
            };
    } else if constexpr (ObjectPointer<T>) {
        a.GetObject = [get](const TObject& o) -> TObject* {
            // The slot returns a plain TObject pointer, so the const of a getter such as one
            // returning const TFont* is removed here.
            return const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(get(o));
        };
        if (set)
            a.SetObject = [set](TObject& o, TObject* v) {
                // A null v is a valid value and clears the property. The cast also gives null for
                // an object of the wrong class, so v itself has to be tested to tell the two
                // apart; the setter is not reached in the second case.
                auto* typed = dynamic_cast<T>(v);
                if (v && !typed)
                    throw EInvalidCast("Invalid class typecast");
                set(o, typed);
            };
    } else if constexpr (std::is_same_v<T, Variant>) {
        a.GetVariant = get;
        if (set)
            a.SetVariant = [set](TObject& o, const Variant& v) {
                set(o, v);
            };
    } else if constexpr (IsEventType<T>::value) {
        a.GetMethod = [get](const TObject& o) {
            return get(o).ToMethod();
        };
        if (set)
            a.SetMethod = [set](TObject& o, const TMethod& m) {
                set(o, T::FromMethod(m));
            };
    }
    return a;
}

} // namespace detail

// Adjusts one property just declared: c.Property(...).Default(clBtnFace).TypeName("TCaption").
class TPropBuilder {
public:
    // The builder only refers to the property record, which the TClass holds, so its calls change
    // the published property in place.
    explicit TPropBuilder(TPropInfo& info) : info_(info) {}

    // The default is stored in the same Int64 form that GetOrdinal returns, so Default(true)
    // stores 1. Text, floating-point, object and event values are refused at compile time.
    template <class V>
    requires detail::IsOrdinal<V> TPropBuilder& Default(V value) {
        info_.SetDefault(detail::ToOrdinal(value));
        return *this;
    }
    TPropBuilder& TypeName(String name) {
        info_.SetTypeName(std::move(name));
        return *this;
    }

private:
    TPropInfo& info_;
};

template <class C> class TClassBuilder {
public:
    explicit TClassBuilder(TClass& cls) : cls_(cls) {}

    // A property read and written through member functions of C or of a base.
    template <class G, class B, class S, class B2>
    requires std::derived_from<C, B> && std::derived_from<C, B2>
        TPropBuilder Property(const char* name, G (B::*getter)() const, void (B2::*setter)(S)) {
        using T = std::remove_cvref_t<G>;
        // References and const are stripped before comparing, so a getter returning const String&
        // goes with a setter taking either String or const String&. An int getter with an Int64
        // setter does not compile, as one T has to serve both directions.
        static_assert(std::is_same_v<T, std::remove_cvref_t<S>>,
                      "a property's getter and setter must agree on its type");
        // The object is cast down to C without a check, so these accessors may be run only on an
        // instance of C or of a class derived from it. Going through C also lets member functions
        // of a base be called.
        return Add<T>(
            name, [getter](const TObject& o) -> T { return (static_cast<const C&>(o).*getter)(); },
            [setter](TObject& o, T v) { (static_cast<C&>(o).*setter)(std::move(v)); });
    }
    // A read-only property (object properties, mostly: their contents are set, not the object).
    template <class G, class B>
    requires std::derived_from<C, B> TPropBuilder Property(const char* name,
                                                           G (B::*getter)() const) {
        using T = std::remove_cvref_t<G>;
        // The empty braces make an empty setter, which leaves MakeAccessors' setter slot unset.
        return Add<T>(
            name, [getter](const TObject& o) -> T { return (static_cast<const C&>(o).*getter)(); },
            {});
    }
    // A property that is a public field: events, mostly.
    template <class T, class B>
    requires std::derived_from<C, B> &&(!std::is_function_v<T>)TPropBuilder
        Property(const char* name, T B::*field) {
        // Reading copies the field and writing moves the new value into it, with no member
        // function involved. The constraint excluding function types is needed because a pointer
        // to a member function also has the form T B::*, and would otherwise compete with the
        // overloads above.
        return Add<T>(
            name, [field](const TObject& o) -> T { return static_cast<const C&>(o).*field; },
            [field](TObject& o, T v) { static_cast<C&>(o).*field = std::move(v); });
    }

    // A published method, found by name and bound as a handler of its signature.
    template <class R, class B, class... A>
    requires std::derived_from<C, B> TClassBuilder& Method(const char* name, R (B::*method)(A...)) {
        // The signature is recorded as the type R(A...), while the lambda keeps only the member
        // pointer. The object is supplied when the method is looked up for use, and the lambda
        // then binds the two into a handler.
        cls_.AddMethod(
            std::make_unique<TMethodInfo>(name, &cls_, typeid(R(A...)), [method](TObject& o) {
                return TEvent<R(A...)>(&static_cast<C&>(o), method).ToMethod();
            }));
        // Returning the class builder lets further declarations be chained. Property returns a
        // TPropBuilder instead, so only Default and TypeName can follow it.
        return *this;
    }
    template <class R, class B, class... A>
    requires std::derived_from<C, B> TClassBuilder& Method(const char* name,
                                                           R (B::*method)(A...) const) {
        // The recorded signature leaves out const, so a const method and a non-const one with the
        // same parameters and result are published with the same type.
        cls_.AddMethod(
            std::make_unique<TMethodInfo>(name, &cls_, typeid(R(A...)), [method](TObject& o) {
                return TEvent<R(A...)>(&static_cast<const C&>(o), method).ToMethod();
            }));
        return *this;
    }

private:
    template <class T>
    TPropBuilder Add(const char* name, detail::Getter<T> get, detail::Setter<T> set) {
        // An unsupported T stops compilation here, in TypeInfoOf, with the message that names the
        // declaring macros.
        const TTypeInfo* type = TypeInfoOf<T>();
        // Ownership of the new record passes to the class, and the reference AddProperty returns
        // is what the chained Default and TypeName calls work on.
        return TPropBuilder(cls_.AddProperty(std::make_unique<TPropInfo>(
            name, &cls_, type, detail::MakeAccessors<T>(std::move(get), std::move(set)))));
    }

    TClass& cls_;
};

} // namespace platform
