// TComponent: named objects that own other components.
//
// Ownership: a component is freed by its owner (in reverse order of creation) or by whoever
// deletes it, which also takes it out of its owner. Components without owner belong to their
// creator, who holds them in a std::unique_ptr. Components refer to each other by raw pointer;
// a reference that must not dangle asks for a free notification and clears itself in
// Notification(component, opRemove). A component with an owner lives on the heap and is held by
// raw pointers only: its owner deletes it.
//
// Deleting a component (directly or through its owner) first runs BeforeDestruction while the
// whole object still exists: the component and everything it owns become csDestroying and those
// that asked for a free notification are told. Then the destructors run; TComponent's, the last,
// frees the owned components (a derived destructor still sees them, or calls DestroyComponents
// first when they must go earlier) and leaves the owner, which tells its tree with opRemove.
//
// opInsert arrives from TComponent's constructor, before the derived parts exist: a receiver may
// keep the pointer but not yet ask the new component what it is.
#pragma once

#include "platform/core/Persistent.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using NativeInt = std::intptr_t;

KOVI_ENUM(TOperation, opInsert, opRemove)
KOVI_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning,
          csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
KOVI_SET(TComponentState, TComponentStateFlag)

class TComponent : public TPersistent {
    KOVI_CLASS(TComponent, TPersistent)

public:
    // Joins Owner's components (last in order) and tells Owner's tree with opInsert.
    explicit TComponent(TComponent* owner);

    // A component is made only by NewComponent or through its class (TClass::Create), which
    // run its AfterConstruction, where a windowed control gets its widget: a plain `new` would
    // skip it, so it does not compile.
    static void* operator new(std::size_t) = delete;
    using TObject::operator delete;
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }

    const String& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or that a sibling already has
    // (ignoring case). The empty name is always allowed.
    virtual void SetName(const String& name);
    NativeInt Tag() const { return tag_; }
    void SetTag(NativeInt tag) { tag_ = tag; }

    // The components this one owns, in creation order.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // This component's position among its owner's components; -1 without owner.
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // An owned component by name, ignoring case; null when none (or for the empty name).
    TComponent* FindComponent(std::string_view name) const;

    // Moves Component into this owner (out of its previous one).
    void InsertComponent(TComponent* component);
    // Takes Component out without freeing it; its creator becomes responsible for it.
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last created first.
    void DestroyComponents();

    // Both components are told with Notification(other, opRemove) when the other one goes.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return state_; }
    bool IsLoading() const { return state_.Contains(csLoading); }
    bool IsDestroying() const { return state_.Contains(csDestroying); }
    bool IsDesigning() const { return state_.Contains(csDesigning); }
    void SetDesigning(bool designing, bool setChildren = true);

    // The loading protocol of a component tree that is filled from a description: BeginLoading
    // marks this component and everything it owns csLoading; EndLoading calls Loaded on each of
    // them, this one first and then the owned ones in order.
    void BeginLoading();
    void EndLoading();

    void BeforeDestruction() override;

    static void DescribeClass(TClassBuilder<TComponent>& c);

protected:
    // Component joins (opInsert) or leaves (opRemove) this component's owner tree, or a
    // component this one asked a free notification of is going. The default passes the news
    // on to every owned component. It may arrive more than once for one removal.
    virtual void Notification(TComponent* component, TOperation operation);
    // Runs when loading ends; the default clears csLoading.
    virtual void Loaded();
    // Runs first when the component is deleted; the default marks it and its owned
    // components csDestroying.
    virtual void Destroying();
    // Raises EComponentError when Component may not be called NewName among this one's
    // components.
    virtual void ValidateRename(const TComponent* component, std::string_view newName) const;

private:
    template <class T, class... Args>
    requires std::derived_from<T, TComponent>
    friend T* NewComponent(TComponent* owner, Args&&... args);
    template <class T> friend TObject* detail::CreateInstance(TComponent* owner);
    template <class T, class... Args> friend std::unique_ptr<T> MakeObject(Args&&... args);

    // The factories' allocation: a tag only they can name.
    enum class TFactoryKey {};
    static void* operator new(std::size_t size, TFactoryKey) { return TObject::operator new(size); }
    static void operator delete(void* storage, TFactoryKey) noexcept {
        TObject::operator delete(storage);
    }
    template <class T, class... Args> static T* Allocate(Args&&... args) {
        return new (TFactoryKey{}) T(std::forward<Args>(args)...);
    }

    void MarkDestroying();
    void SendFreeNotifications();
    void Detach(TComponent* component);
    void Broadcast(TComponent* component, TOperation operation);
    void CollectLoading(std::vector<TComponent*>& loading);

    TComponent* owner_ = nullptr;
    String name_;
    NativeInt tag_ = 0;
    TComponentState state_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};

// Makes a component owned by Owner and runs its AfterConstruction, as creation through its
// class does. Without owner, hold the result in a std::unique_ptr at once.
template <class T, class... Args>
requires std::derived_from<T, TComponent> T* NewComponent(TComponent* owner, Args&&... args) {
    T* component = TComponent::Allocate<T>(owner, std::forward<Args>(args)...);
    try {
        component->AfterConstruction();
    } catch (...) {
        delete component;
        throw;
    }
    return component;
}

} // namespace platform
