/*
 * Each member sits in one map under its folded name, and derived classes fill that map through
 * AddMethod and AddProperty. A call enters at Invoke, which has Find look the member up, with an
 * empty name standing for the default member, and then has Dispatch pick the handler that suits
 * the invoke kind. Whatever the handler throws leaves Invoke through RethrowAsOleError, which puts
 * the member's registered name in front of an ordinary failure.
 */
#include "platform/com/AutomationObject.h"

#include "platform/com/OleNames.h"
#include "platform/com/OleObject.h"
#include "platform/core/Exceptions.h"

namespace platform {

void TAutomationObject::AddMethod(const String& name, MethodHandler handler) {
    // Registering a name again, in whatever case, replaces the whole member: a method "COUNT"
    // added after a property "Count" drops both property handlers.
    Member& member = members_[FoldOleName(name)];
    member = Member{name, std::move(handler), {}, {}};
}

void TAutomationObject::AddProperty(const String& name, GetHandler get, PutHandler put) {
    Member& member = members_[FoldOleName(name)];
    member = Member{name, {}, std::move(get), std::move(put)};
}

void TAutomationObject::SetDefaultMember(const String& name) {
    defaultMember_ = name;
}

bool TAutomationObject::HasMember(const String& name) const {
    const String& resolved = name.empty() ? defaultMember_ : name;
    return !resolved.empty() && members_.count(FoldOleName(resolved)) > 0;
}

const TAutomationObject::Member& TAutomationObject::Find(const String& name) const {
    if (name.empty() && defaultMember_.empty())
        throw EOleError("The automation object has no default member",
                        OleErrorCode::MemberNotFound);
    const String& resolved = name.empty() ? defaultMember_ : name;
    const auto found = members_.find(FoldOleName(resolved));
    if (found == members_.end())
        throw EOleError("Method '" + resolved + "' not supported by automation object",
                        OleErrorCode::UnknownName);
    return found->second;
}

void TAutomationObject::RequireArgumentCount(const Arguments& args, std::size_t minimum,
                                             std::size_t maximum) {
    if (args.size() >= minimum && args.size() <= maximum)
        return;
    // A fixed count reads as "2", a range as "1 to 3".
    const String expected = minimum == maximum
                                ? std::to_string(minimum)
                                : std::to_string(minimum) + " to " + std::to_string(maximum);
    throw EOleError("Wrong number of arguments: " + expected + " expected, " +
                        std::to_string(args.size()) + " given",
                    OleErrorCode::BadParameterCount);
}

Variant TAutomationObject::Dispatch(const Member& member, InvokeKind kind, Arguments& args) const {
    switch (kind) {
    case InvokeKind::Method:
    case InvokeKind::PropertyGet:
        // AddMethod and AddProperty never fill both handlers of one member, so the order of these
        // tests does not matter. With neither set, control reaches the throw at the end.
        if (member.method)
            return member.method(args);
        if (member.get)
            return member.get(args);
        break;
    case InvokeKind::PropertyPut:
        if (member.put) {
            if (args.empty())
                throw EOleError("No value given to write", OleErrorCode::BadParameterCount);
            // The value comes last: a write of 7 at row 2, column 3 arrives as {2, 3, 7}, and the
            // handler gets the indices {2, 3} and the value 7.
            const Variant value = std::move(args.back());
            args.pop_back();
            member.put(args, value);
            args.push_back(value);
            return Variant();
        }
        if (member.get)
            throw EOleError("The property is read-only", OleErrorCode::MemberNotFound);
        break;
    }
    throw EOleError("The member cannot be used this way", OleErrorCode::MemberNotFound);
}

Variant TAutomationObject::Invoke(const String& name, InvokeKind kind, Arguments& args) {
    // The lookup stays outside the try block, so its own error is not prefixed with a member name.
    const Member& member = Find(name);
    try {
        return Dispatch(member, kind, args);
    } catch (...) {
        RethrowAsOleError(member.name, true);
    }
}

} // namespace platform
