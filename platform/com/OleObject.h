// The late-bound call syntax over IDispatch:
//
//     OleObject server(AppServer);
//     const Variant format = server.Call("GetFormat", {company, program});
//     server.Set("BaseLimited", true);
//     OleObject(sheet.Get("Cells", {row, col})).Call("Select");
//
// A call on a variant that holds no automation object raises EVariantError naming the member;
// a failing call raises EOleError whose message starts with the member's name.
#pragma once

#include "platform/com/OleNames.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

// True when `value` holds an automation object.
bool IsOleObject(const Variant& value);

// Inside a catch block: raises the exception being handled as an EOleError of `member`.
// Connection failures (ESocketError) and the silent EAbort pass unchanged, so callers can still
// tell a lost server and a user's abort from a failing call. An EOleError already raised by the
// call passes unchanged too, unless `prefixOleErrors` asks for the member to be prefixed (the
// serving side does, so a nested call's failure shows where it happened).
[[noreturn]] void RethrowAsOleError(const String& member, bool prefixOleErrors = false);

class OleObject {
public:
    OleObject() = default;
    explicit OleObject(std::shared_ptr<IDispatch> object);
    // Made from a variant without an object (empty, null, a number...), the wrapper is empty and
    // its calls raise EVariantError naming the member and what the variant held.
    explicit OleObject(const Variant& value);

    explicit operator bool() const noexcept { return object_ != nullptr; }
    const std::shared_ptr<IDispatch>& Dispatch() const noexcept { return object_; }
    Variant AsVariant() const;

    // A method call; arguments passed as an lvalue vector receive what the callee writes back
    // into by-reference arguments.
    Variant Call(const String& method, std::vector<Variant>& args) const;
    Variant Call(const String& method, std::initializer_list<Variant> args = {}) const;
    // A property read, with indices for an indexed property. An empty name is the object's
    // default property.
    Variant Get(const String& property, std::initializer_list<Variant> indices = {}) const;
    // A property write; the value travels after the indices, as automation passes it.
    void Set(const String& property, Variant value) const;
    void Set(const String& property, std::initializer_list<Variant> indices, Variant value) const;
    // A property read (or call without arguments) whose result must be an automation object.
    OleObject Object(const String& member, std::initializer_list<Variant> args = {}) const;

    Variant Invoke(const String& member, InvokeKind kind, std::vector<Variant>& args) const;

private:
    std::shared_ptr<IDispatch> object_;
    TVarType sourceType_ = varEmpty; // what the variant held, for the message when no object
};

} // namespace platform
