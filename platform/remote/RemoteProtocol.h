// The messages of a connection to an automation server. Each request frame gets exactly one
// reply frame.
//
//   Open     u8 1, server name, server GUID
//            -> Result holding the root object of the connection
//   Call     u8 2, released handles (count, u32 each), target handle (u32), member name,
//            invoke kind (u8: 0 method, 1 property get, 2 property put), arguments (count,
//            variants)
//            -> Result: the call's value, then the by-reference arguments the callee changed
//               (count, then u32 position and variant each)
//   Failure  u8 0x82, exception class, message, error code (i32); answers any request. Class
//            "EFrameError" means the request itself was refused as malformed.
//
// Objects returned by the server travel as handles into its per-connection table; a handle
// counts one reference for each time it was sent, and the client gives each back (in the next
// Call) when its proxy is freed. Closing the connection frees them all.
#pragma once

#include "platform/core/Dispatch.h"
#include "platform/remote/WireBuffer.h"

namespace platform {

enum class RemoteMessage : Byte {
    Open = 1,
    Call = 2,
    Result = 0x81,
    Failure = 0x82,
};

inline Byte EncodeInvokeKind(InvokeKind kind) {
    return static_cast<Byte>(kind);
}

inline InvokeKind DecodeInvokeKind(Byte code) {
    if (code > static_cast<Byte>(InvokeKind::PropertyPut))
        throw EFrameError("Malformed frame: unknown invoke kind " + std::to_string(code));
    return static_cast<InvokeKind>(code);
}

} // namespace platform
