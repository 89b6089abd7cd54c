/*
 * OleObject wraps a shared automation object, and its calls, reads and writes all funnel into
 * Invoke with the matching invoke kind. Invoke refuses an empty wrapper, forwards to the object
 * otherwise, and passes a failure to RethrowAsOleError. That function sorts the exception being
 * handled by type, and the serving side uses it too.
 */
#include "platform/com/OleObject.h"

#include "platform/com/OleNames.h"

namespace platform {

bool IsOleObject(const Variant& value) {
    return VarType(value) == varDispatch && value.AsDispatch() != nullptr;
}

void RethrowAsOleError(const String& member, bool prefixOleErrors) {
    try {
        // This raises the current exception again so that the handlers below can sort it. With no
        // exception being handled, it would end the program.
        throw;
    } catch (const ESocketError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const EOleError& error) {
        if (!prefixOleErrors)
            throw;
        // The original code is kept while names pile up outward: "Cells: bad row" passing through
        // "Select" becomes "Select: Cells: bad row".
        throw EOleError(member + ": " + error.Message, error.ErrorCode);
    } catch (const std::exception& error) {
        throw EOleError(member + ": " + error.what(), OleErrorCode::Exception);
    } catch (...) {
        throw EOleError(member + ": unknown failure", OleErrorCode::Exception);
    }
}

OleObject::OleObject(std::shared_ptr<IDispatch> object)
    : object_(std::move(object)), sourceType_(varDispatch) {
}

OleObject::OleObject(const Variant& value) : sourceType_(VarType(value)) {
    if (sourceType_ == varDispatch)
        object_ = value.AsDispatch();
}

Variant OleObject::AsVariant() const {
    // A wrapper around a nil object gives back an empty variant, not one holding nil.
    return object_ ? Variant(object_) : Variant();
}

Variant OleObject::Invoke(const String& member, InvokeKind kind, std::vector<Variant>& args) const {
    if (!object_) {
        // The type varDispatch without an object can only mean that the variant held nil.
        const String held =
            sourceType_ == varDispatch ? String("a nil object") : VarTypeAsText(sourceType_);
        throw EVariantError("Cannot call '" + member +
                            "': the variant holds no automation object (" + held + ")");
    }
    try {
        return object_->Invoke(member, kind, args);
    } catch (...) {
        RethrowAsOleError(member);
    }
}

Variant OleObject::Call(const String& method, std::vector<Variant>& args) const {
    return Invoke(method, InvokeKind::Method, args);
}

Variant OleObject::Call(const String& method, std::initializer_list<Variant> args) const {
    // The callee needs a vector it can modify, and an initializer list is read-only. Anything
    // written back into this copy is dropped.
    std::vector<Variant> values(args);
    return Invoke(method, InvokeKind::Method, values);
}

Variant OleObject::Get(const String& property, std::initializer_list<Variant> indices) const {
    std::vector<Variant> values(indices);
    return Invoke(property, InvokeKind::PropertyGet, values);
}

void OleObject::Set(const String& property, Variant value) const {
    Set(property, {}, std::move(value));
}

void OleObject::Set(const String& property, std::initializer_list<Variant> indices,
                    Variant value) const {
    std::vector<Variant> values(indices);
    // Set("Cells", {2, 3}, 7) sends {2, 3, 7}; TAutomationObject::Dispatch takes the value off the
    // end again.
    values.push_back(std::move(value));
    Invoke(property, InvokeKind::PropertyPut, values);
}

OleObject OleObject::Object(const String& member, std::initializer_list<Variant> args) const {
    std::vector<Variant> values(args);
    // A read also reaches a method, since TAutomationObject answers both kinds with whichever
    // handler the member has.
    const Variant result = Invoke(member, InvokeKind::PropertyGet, values);
    if (!IsOleObject(result))
        throw EOleError(member + ": the result is no automation object (" +
                            VarTypeAsText(VarType(result)) + ")",
                        OleErrorCode::Exception);
    return OleObject(result);
}

} // namespace platform
