// The root of the object model: TObject and its metaclass record TClass, and the process-wide
// class registry. Classes declare themselves with KOVI_CLASS (ClassBuilder.h).
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"

#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace platform {

class TClass;
class TComponent;

KOVI_DECLARE_EXCEPTION(EClassNotFound, Exception);

// Objects are reference objects: they are not copied (TPersistent::Assign copies contents).
// Every delete of a TObject first runs BeforeDestruction on the whole object, while its
// derived parts are still alive, then the destructors.
class TObject {
public:
    static constexpr const char* KoviClassName = "TObject";

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClass* StaticClass();
    virtual const TClass* ClassType() const { return StaticClass(); }
    const String& ClassName() const;
    // Compares without regard to case, as class names are compared everywhere.
    bool ClassNameIs(std::string_view name) const;
    bool InheritsFrom(const TClass* cls) const;

    template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
    // Raises EInvalidCast when the object is not a T.
    template <class T> T& As() {
        if (auto* object = dynamic_cast<T*>(this))
            return *object;
        throw EInvalidCast("Invalid class typecast");
    }
    template <class T> const T& As() const { return const_cast<TObject*>(this)->As<T>(); }

    // Runs once the object is fully constructed, when it is made through its class or
    // MakeObject/NewComponent: virtual set-up belongs here, never in constructors.
    virtual void AfterConstruction() {}
    // Runs when the object is deleted, before any destructor.
    virtual void BeforeDestruction() {}

    // Out of line, so that the compiler pairs the allocation with the destroying delete.
    static void* operator new(std::size_t size);
    static void operator delete(void* storage) noexcept;
    static void operator delete(TObject* object, std::destroying_delete_t) noexcept;
};

// The metaclass record: a class reference is a `const TClass*`.
class TClass {
public:
    using Factory = TObject* (*)(TComponent* owner);
    using Describe = void (*)(TClass& cls);

    TClass(const char* name, const TClass* parent, Factory factory, Describe describe);
    TClass(const TClass&) = delete;
    TClass& operator=(const TClass&) = delete;

    const String& Name() const { return name_; }
    const TClass* Parent() const { return parent_; }
    bool InheritsFrom(const TClass* cls) const;

    // Constructs an instance and runs its AfterConstruction. A component is owned by Owner;
    // anything else (or a component without owner) belongs to the caller, who holds it in a
    // std::unique_ptr. Raises EInvalidOperation for a class that cannot be made (abstract).
    bool CanCreate() const { return factory_ != nullptr; }
    TObject* Create(TComponent* owner = nullptr) const;

    // Published properties and methods, this class's own in declaration order.
    const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const { return properties_; }
    const std::vector<std::unique_ptr<TMethodInfo>>& OwnMethods() const { return methods_; }
    // With the inherited ones, the root class's first; a redeclared name appears once, where the
    // nearest class declares it.
    std::vector<const TPropInfo*> Properties() const;
    // By name ignoring case, the nearest declaration first; null when none.
    const TPropInfo* FindProperty(std::string_view name) const;
    const TMethodInfo* FindMethod(std::string_view name) const;

    // Used by the class builder while the record is being made.
    TPropInfo& AddProperty(std::unique_ptr<TPropInfo> property);
    void AddMethod(std::unique_ptr<TMethodInfo> method);

private:
    template <class Info>
    const Info* FindPublished(std::vector<std::unique_ptr<Info>> TClass::*list,
                              std::string_view name) const;

    String name_;
    const TClass* parent_;
    Factory factory_;
    std::vector<std::unique_ptr<TPropInfo>> properties_;
    std::vector<std::unique_ptr<TMethodInfo>> methods_;
};

// The process-wide class registry: classes that can be found by name (forms by their class
// name, components read from a description). Registering a class twice is harmless; another
// class under a registered name raises EInvalidOperation.
void RegisterClass(const TClass* cls);
void RegisterClasses(std::initializer_list<const TClass*> classes);
void UnRegisterClass(const TClass* cls);
// Ignoring case; null when none.
const TClass* GetClass(std::string_view name);
// Ignoring case; raises EClassNotFound.
const TClass* FindClass(std::string_view name);

// Makes a T and runs its AfterConstruction, for objects that nobody owns.
template <class T, class... Args> std::unique_ptr<T> MakeObject(Args&&... args) {
    std::unique_ptr<T> object;
    if constexpr (requires { T::template Allocate<T>(std::forward<Args>(args)...); })
        object.reset(T::template Allocate<T>(std::forward<Args>(args)...));
    else
        object.reset(new T(std::forward<Args>(args)...));
    object->AfterConstruction();
    return object;
}

} // namespace platform
