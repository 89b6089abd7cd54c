/*
 * Implements the life cycle of objects, the run-time class descriptors, the registry that finds
 * classes by name, and unique event identifiers. A descriptor links to its parent, and the
 * inheritance tests and the searches for published members walk that chain from the derived class
 * upwards. Creation through a descriptor runs the factory and then AfterConstruction; deletion
 * runs BeforeDestruction ahead of the destructors. The registry is shared by all threads and
 * guarded by one mutex.
 */
#include "platform/core/Object.h"

#include "platform/core/Component.h"
#include "platform/core/StringUtils.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

// ---- TObject ---------------------------------------------------------------------------------

const TClass* TObject::StaticClass() {
    // The root has no parent, which ends the walks along the chain, and no factory, so
    // TClass::Create refuses it.
    static const TClass cls("TObject", nullptr, nullptr, nullptr);
    return &cls;
}

const String& TObject::ClassName() const {
    return ClassType()->Name();
}

bool TObject::ClassNameIs(std::string_view name) const {
    return SameText(ClassName(), name);
}

bool TObject::InheritsFrom(const TClass* cls) const {
    return ClassType()->InheritsFrom(cls);
}

void* TObject::operator new(std::size_t size) {
    return ::operator new(size);
}

// Releases storage without running a destructor; a new expression uses this form when the
// constructor throws.
void TObject::operator delete(void* storage) noexcept {
    ::operator delete(storage);
}

// As a destroying delete this is entered before any destructor has run, so BeforeDestruction still
// sees the whole object. The function must then call the destructor and free the storage itself.
// Being noexcept, it ends the program if BeforeDestruction lets an exception out.
void TObject::operator delete(TObject* object, std::destroying_delete_t) noexcept {
    object->BeforeDestruction();
    // The allocation starts at the most derived object, which need not be where TObject is.
    void* storage = dynamic_cast<void*>(object);
    // The storage address has to be taken before this call, since dynamic_cast needs a live
    // object.
    object->~TObject();
    ::operator delete(storage);
}

// ---- TClass ----------------------------------------------------------------------------------

TClass::TClass(const char* name, const TClass* parent, Factory factory, Describe describe)
    : name_(name), parent_(parent), factory_(factory) {
    // Runs last, when the name and the parent are already set, so the callback can use both.
    if (describe)
        describe(*this);
}

// Compares descriptor addresses, not names. A class inherits from itself, and a null cls gives
// false.
bool TClass::InheritsFrom(const TClass* cls) const {
    for (const TClass* c = this; c; c = c->parent_)
        if (c == cls)
            return true;
    return false;
}

TObject* TClass::Create(TComponent* owner) const {
    if (!factory_)
        throw EInvalidOperation("Cannot create an instance of class " + name_);
    TObject* object = factory_(owner);
    try {
        object->AfterConstruction();
    } catch (...) {
        delete object; // also takes it out of its owner
        throw;
    }
    return object;
}

// Lists base class properties first. A redeclared property replaces the inherited one in its old
// position: with Left and Top in the parent, a class that redeclares Top and adds Color gives
// Left, its own Top, Color.
std::vector<const TPropInfo*> TClass::Properties() const {
    std::vector<const TClass*> chain;
    for (const TClass* c = this; c; c = c->parent_)
        chain.push_back(c);
    std::vector<const TPropInfo*> result;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        for (const auto& property : (*c)->properties_) {
            auto same = std::find_if(result.begin(), result.end(), [&](const TPropInfo* p) {
                return SameText(p->Name(), property->Name());
            });
            if (same != result.end())
                *same = property.get();
            else
                result.push_back(property.get());
        }
    }
    return result;
}

template <class Info>
const Info* TClass::FindPublished(std::vector<std::unique_ptr<Info>> TClass::*list,
                                  std::string_view name) const {
    // Starts at the class itself, so a redeclared member hides the inherited one, as in
    // Properties().
    for (const TClass* c = this; c; c = c->parent_)
        for (const auto& info : c->*list)
            if (SameText(info->Name(), name))
                return info.get();
    return nullptr;
}

const TPropInfo* TClass::FindProperty(std::string_view name) const {
    return FindPublished(&TClass::properties_, name);
}

const TMethodInfo* TClass::FindMethod(std::string_view name) const {
    return FindPublished(&TClass::methods_, name);
}

TPropInfo& TClass::AddProperty(std::unique_ptr<TPropInfo> property) {
    properties_.push_back(std::move(property));
    // The reference stays valid when the list grows, because the vector moves the owning pointers
    // and not the objects.
    return *properties_.back();
}

void TClass::AddMethod(std::unique_ptr<TMethodInfo> method) {
    methods_.push_back(std::move(method));
}

// ---- Class registry --------------------------------------------------------------------------

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::vector<const TClass*> classes;

    // Call this with the mutex held, and use the iterator before releasing it.
    std::vector<const TClass*>::iterator Find(std::string_view name) {
        return std::find_if(classes.begin(), classes.end(),
                            [&](const TClass* c) { return SameText(c->Name(), name); });
    }
};

ClassRegistry& Registry() {
    // A local static, so classes can be registered from static initialisers in any order.
    static ClassRegistry registry;
    return registry;
}

} // namespace

void RegisterClass(const TClass* cls) {
    if (!cls)
        return;
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // Registering the same descriptor again does nothing; a different one whose name differs at
    // most in case throws.
    const auto existing = registry.Find(cls->Name());
    if (existing == registry.classes.end())
        registry.classes.push_back(cls);
    else if (*existing != cls)
        throw EInvalidOperation("A class named " + cls->Name() + " already exists");
}

// Takes the lock once per class, so when one throws, those before it stay registered.
void RegisterClasses(std::initializer_list<const TClass*> classes) {
    for (const TClass* cls : classes)
        RegisterClass(cls);
}

void UnRegisterClass(const TClass* cls) {
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    std::erase(registry.classes, cls);
}

const TClass* GetClass(std::string_view name) {
    ClassRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.Find(name);
    return found == registry.classes.end() ? nullptr : *found;
}

const TClass* FindClass(std::string_view name) {
    if (const TClass* cls = GetClass(name))
        return cls;
    throw EClassNotFound("Class " + String(name) + " not found");
}

// ---- Events ----------------------------------------------------------------------------------

TMethodId TMethodId::Unique() {
    static std::atomic<std::uint64_t> counter{0};
    TMethodId id(Kind::Unique, nullptr);
    // The atomic increment hands each call its own number, starting at 1, even when threads call
    // at once.
    const std::uint64_t number = ++counter;
    std::memcpy(id.code_.data(), &number, sizeof(number));
    return id;
}

} // namespace platform
