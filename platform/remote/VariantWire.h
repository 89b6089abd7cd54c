// Variants inside frames. Every kind travels: the integer kinds, floats, currency, dates,
// Booleans, both text tags, error codes, automation objects (as handles the two sides agree on
// through an IObjectMarshaller) and arrays of any number of dimensions with their bounds and
// element type, nested freely; byte arrays travel as one block.
#pragma once

#include "platform/core/Dispatch.h"
#include "platform/core/Variant.h"
#include "platform/remote/WireBuffer.h"

#include <memory>

namespace platform {

// Turns automation objects into handles and back, so that each side speaks of the other's
// objects without holding them.
class IObjectMarshaller {
public:
    static constexpr std::uint32_t NilHandle = 0;

    virtual ~IObjectMarshaller() = default;
    // The handle that stands for `object` (never nil) on the other side; raises when the
    // object cannot be passed.
    virtual std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) = 0;
    // The object the other side sent as `handle` (never nil).
    virtual std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) = 0;
};

void WriteVariant(WireWriter& out, const Variant& value, IObjectMarshaller& objects);
// Raises EFrameError for anything that is not a well-formed variant.
Variant ReadVariant(WireReader& in, IObjectMarshaller& objects);

} // namespace platform
