// The stored form of the database passwords of the server configuration: two lower-case
// hexadecimal digits per byte of the password's UTF-8 text, each byte scrambled by its position.
// The empty password is stored as the scrambled marker "QM_Say_NoPassWord_ThePassWordIsEmpty".
//
// The scramble only keeps a password from being read at a glance: it has no key, so anyone with
// this code recovers the password. The configuration file has to be protected by its
// permissions. Neither a stored nor a decoded password is ever written to a log.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Types.h"

#include <optional>

namespace kovi {

inline constexpr const char* EmptyPasswordMarker = "QM_Say_NoPassWord_ThePassWordIsEmpty";
inline constexpr const char* PasswordErrorMarker = "QM_Say_Password_Error";

// The stored form of Password.
String EncodeSQLSa(const String& password);

// The password of a stored form; the empty text for the stored empty-password marker and for an
// empty Stored. A single digit left at the end is ignored. Nullopt when a pair is not a
// hexadecimal number or the result is not a text; the exception report then tells that decoding
// failed, without any part of Stored.
std::optional<String> TryDecodeSQLSa(const String& stored);
// The same, with PasswordErrorMarker for a stored form that is not valid.
String DecodeSQLSa(const String& stored);

} // namespace kovi
