// Events: nullable, copyable handlers that carry their identity, so that a handler can be
// compared with another ("is this field's handler the data module's own?"), saved, cleared,
// chained and put back, and set or read by name through the published properties.
#pragma once

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <any>
#include <array>
#include <concepts>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace platform {

class TObject;

// Who a handler is: the object and the member function it was bound to, the free function, or
// a unique number for a lambda (copies of one lambda handler share it). Two handlers are the same
// handler exactly when their identities are equal.
class TMethodId {
public:
    constexpr TMethodId() = default;

    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    static TMethodId Of(const C* object, M method) {
        static_assert(sizeof(M) <= CodeSize, "member function pointers are at most two words");
        TMethodId id(Kind::Member, MostDerived(object));
        std::memcpy(id.code_.data(), &method, sizeof(M));
        return id;
    }
    template <class R, class... A> static TMethodId OfFunction(R (*function)(A...)) {
        TMethodId id(Kind::Function, nullptr);
        std::memcpy(id.code_.data(), &function, sizeof(function));
        return id;
    }
    // A fresh identity no other handler has.
    static TMethodId Unique();

    bool IsNull() const { return kind_ == Kind::None; }
    // The object the handler was bound to (its most derived address), or null.
    const void* Object() const { return object_; }

    friend bool operator==(const TMethodId&, const TMethodId&) = default;

    template <class C> static const void* MostDerived(const C* object) {
        if constexpr (std::is_polymorphic_v<C>)
            return object ? dynamic_cast<const void*>(object) : nullptr;
        else
            return object;
    }

private:
    static constexpr std::size_t CodeSize = 2 * sizeof(void*);
    enum class Kind : unsigned char { None, Member, Function, Unique };
    TMethodId(Kind kind, const void* object) : kind_(kind), object_(object) {}

    Kind kind_ = Kind::None;
    const void* object_ = nullptr;
    std::array<unsigned char, CodeSize> code_{};
};

// A handler of any signature, as the published properties carry it: what `GetMethodProp`
// returns and `SetMethodProp` takes. Typed events convert to and from it.
class TMethod {
public:
    TMethod() = default;
    template <class Sig>
    TMethod(TMethodId id, std::function<Sig> function)
        : id_(id), function_(std::move(function)), signature_(&typeid(Sig)) {}

    bool Assigned() const { return !id_.IsNull(); }
    explicit operator bool() const { return Assigned(); }
    const TMethodId& Id() const { return id_; }
    const void* Object() const { return id_.Object(); }
    // The signature the handler was made for; null for an empty method.
    const std::type_info* Signature() const { return signature_; }
    template <class Sig> const std::function<Sig>* Target() const {
        return std::any_cast<std::function<Sig>>(&function_);
    }

    friend bool operator==(const TMethod& a, const TMethod& b) { return a.id_ == b.id_; }

private:
    TMethodId id_;
    std::any function_;
    const std::type_info* signature_ = nullptr;
};

// The name an event type is published under ("TNotifyEvent", "TCloseQueryEvent"): part of the
// type, so two event types of one signature keep their own names.
template <std::size_t N> struct TEventName {
    constexpr TEventName(const char (&text)[N]) { std::copy_n(text, N, Text); }
    char Text[N];
};

template <class Sig, TEventName Name = "TMethod"> class TEvent;

template <class T> struct IsEventType : std::false_type {};
template <class Sig, TEventName Name> struct IsEventType<TEvent<Sig, Name>> : std::true_type {};

template <class R, class... Args, TEventName Name> class TEvent<R(Args...), Name> {
public:
    using Signature = R(Args...);
    using Result = R;
    static constexpr const char* TypeName = Name.Text;

    TEvent() = default;
    TEvent(std::nullptr_t) {}
    // Handlers are compatible by signature: an event of another name takes this one's handler
    // with its identity.
    template <TEventName Other>
    requires(!std::is_same_v<TEvent<Signature, Other>, TEvent>)
        TEvent(const TEvent<Signature, Other>& other)
        : function_(other.Function()), id_(other.Id()) {}

    // obj->Method, the usual handler: identity (object, method).
    template <class C, class B>
    requires std::derived_from<C, B> TEvent(C* object, R (B::*method)(Args...))
        : function_([object, method](Args... args) -> R {
              return (static_cast<B*>(object)->*method)(std::forward<Args>(args)...);
          }),
          id_(TMethodId::Of(object, method)) {}
    template <class C, class B>
    requires std::derived_from<C, B> TEvent(const C* object, R (B::*method)(Args...) const)
        : function_([object, method](Args... args) -> R {
              return (static_cast<const B*>(object)->*method)(std::forward<Args>(args)...);
          }),
          id_(TMethodId::Of(object, method)) {}
    // A free function: identity (function).
    TEvent(R (*function)(Args...)) {
        if (function) {
            function_ = function;
            id_ = TMethodId::OfFunction(function);
        }
    }
    // Any other callable (a lambda): a unique identity, shared by copies of this event.
    template <class F>
    requires(!IsEventType<std::remove_cvref_t<F>>::value &&
             !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
             !std::is_pointer_v<std::decay_t<F>> && std::is_invocable_r_v<R, F&, Args...>)
        TEvent(F&& callable)
        : function_(std::forward<F>(callable)), id_(TMethodId::Unique()) {}

    bool Assigned() const { return !id_.IsNull(); }
    explicit operator bool() const { return Assigned(); }
    void Clear() { *this = TEvent(); }
    const TMethodId& Id() const { return id_; }
    // The object the handler was bound to, or null.
    const void* Object() const { return id_.Object(); }
    template <class C> bool IsBoundTo(const C* object) const {
        return object && id_.Object() == TMethodId::MostDerived(object);
    }

    // An unassigned event does nothing; one that must give a result raises instead.
    R operator()(Args... args) const {
        if (!function_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                throw EInvalidOperation("Call of an unassigned event");
        }
        return function_(std::forward<Args>(args)...);
    }

    // A handler that runs First and then Second (the result is Second's); either may be empty.
    // It has an identity of its own, so restoring First later is recognisable.
    static TEvent Chain(TEvent first, TEvent second) {
        if (!first)
            return second;
        if (!second)
            return first;
        return TEvent([first = std::move(first), second = std::move(second)](Args... args) -> R {
            first(args...);
            return second(std::forward<Args>(args)...);
        });
    }

    TMethod ToMethod() const { return Assigned() ? TMethod(id_, function_) : TMethod(); }
    // Raises EInvalidCast when Method was made for another signature.
    static TEvent FromMethod(const TMethod& method) {
        TEvent event;
        if (!method)
            return event;
        const auto* target = method.Target<Signature>();
        if (!target)
            throw EInvalidCast("Method does not match the event's signature");
        event.function_ = *target;
        event.id_ = method.Id();
        return event;
    }

    const std::function<Signature>& Function() const { return function_; }

    friend bool operator==(const TEvent& a, const TEvent& b) { return a.id_ == b.id_; }
    friend bool operator==(const TEvent& a, std::nullptr_t) { return !a.Assigned(); }

private:
    std::function<Signature> function_;
    TMethodId id_;
};

// Events of one signature are the same handler when their identities are, whatever their names.
template <class Sig, TEventName A, TEventName B>
requires(!std::is_same_v<TEvent<Sig, A>, TEvent<Sig, B>>) bool operator==(const TEvent<Sig, A>& a,
                                                                          const TEvent<Sig, B>& b) {
    return a.Id() == b.Id();
}

using TNotifyEvent = TEvent<void(TObject* Sender), "TNotifyEvent">;

} // namespace platform
