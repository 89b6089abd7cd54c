// A base for automation servers: members are registered by name with their handlers and matched
// ignoring case. A method also answers a property read and a property getter also answers a
// method call, as late binding cannot tell `obj.Count` from `obj.Count()`.
//
//     class Counter : public TAutomationObject {
//     public:
//         Counter() {
//             AddMethod("Add", [this](Arguments& args) { return Variant(total_ += ...); });
//             AddProperty("Total", [this](const Arguments&) { return Variant(total_); });
//         }
//     };
#pragma once

#include "platform/core/Dispatch.h"
#include "platform/core/Variant.h"

#include <functional>
#include <map>

namespace platform {

class TAutomationObject : public IDispatch {
public:
    using Arguments = std::vector<Variant>;
    // A method may write by-reference arguments back into `args`.
    using MethodHandler = std::function<Variant(Arguments& args)>;
    // The indices of an indexed property; empty for a plain one.
    using GetHandler = std::function<Variant(const Arguments& indices)>;
    using PutHandler = std::function<void(const Arguments& indices, const Variant& value)>;

    // Unknown members raise EOleError (UnknownName); a failing handler raises EOleError whose
    // message is the member's name followed by the handler's message.
    Variant Invoke(const String& name, InvokeKind kind, Arguments& args) final;

    bool HasMember(const String& name) const;

    // Raises EOleError unless `args` holds between `minimum` and `maximum` arguments.
    static void RequireArgumentCount(const Arguments& args, std::size_t minimum,
                                     std::size_t maximum);
    static void RequireArgumentCount(const Arguments& args, std::size_t count) {
        RequireArgumentCount(args, count, count);
    }

protected:
    TAutomationObject() = default;

    void AddMethod(const String& name, MethodHandler handler);
    // A property without a put handler is read-only.
    void AddProperty(const String& name, GetHandler get, PutHandler put = {});
    // The member that answers an empty name (`obj.Get("", {row, col})`).
    void SetDefaultMember(const String& name);

private:
    struct Member {
        String name; // as registered, for messages
        MethodHandler method;
        GetHandler get;
        PutHandler put;
    };

    const Member& Find(const String& name) const;
    Variant Dispatch(const Member& member, InvokeKind kind, Arguments& args) const;

    std::map<String, Member> members_; // by folded name
    String defaultMember_;
};

} // namespace platform
