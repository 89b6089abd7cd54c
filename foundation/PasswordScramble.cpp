/*
 * Turns a password into hexadecimal text and back, byte by byte. Encoding XORs each byte with a
 * constant, adds a shift that depends on its position and writes two digits; decoding takes the
 * pairs in the same order, subtracts the shift and XORs again. The encoder swaps the empty
 * password for a marker and the decoder swaps it back, so a change to the marker or to the
 * arithmetic makes values already stored unreadable.
 */
#include "foundation/PasswordScramble.h"

#include "foundation/ExceptionReport.h"
#include "platform/text/AnsiText.h"

namespace kovi {

namespace {

// A byte of the password and its stored value, one to one at every position.
unsigned char PositionShift(std::size_t position) {
    // The shift wraps at 256: position 0 gives 13, position 35 gives 258 and so 2.
    return static_cast<unsigned char>(position * 7 + 13);
}

unsigned char Scramble(unsigned char byte, std::size_t position) {
    // "A" (0x41) at position 0 becomes 0x1B, plus 13 is 0x28, stored as "28".
    return static_cast<unsigned char>((byte ^ 0x5A) + PositionShift(position));
}

unsigned char Unscramble(unsigned char stored, std::size_t position) {
    return static_cast<unsigned char>(static_cast<unsigned char>(stored - PositionShift(position)) ^
                                      0x5A);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether Bytes are well-formed UTF-8: the round trip through UTF-16 changes nothing else.
bool IsUtf8(const String& bytes) {
    return platform::WideToUtf8(platform::Utf8ToWide(bytes)) == bytes;
}

std::optional<String> Unscrambled(const String& stored) {
    String password;
    password.reserve(stored.size() / 2);
    for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
        const int high = HexDigit(stored[i]);
        const int low = HexDigit(stored[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        password.push_back(
            static_cast<char>(Unscramble(static_cast<unsigned char>(high * 16 + low), i / 2)));
    }
    // Damaged digits can still be valid hexadecimal; this test rejects those whose bytes no longer
    // form UTF-8 text.
    if (!IsUtf8(password))
        return std::nullopt;
    return password;
}

} // namespace

String EncodeSQLSa(const String& password) {
    static constexpr char Digits[] = "0123456789abcdef";
    const String& plain = password.empty() ? String(EmptyPasswordMarker) : password;
    String stored;
    stored.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const unsigned char value = Scramble(static_cast<unsigned char>(plain[i]), i);
        stored.push_back(Digits[value >> 4]);
        stored.push_back(Digits[value & 0x0F]);
    }
    return stored;
}

std::optional<String> TryDecodeSQLSa(const String& stored) {
    std::optional<String> password = Unscrambled(stored);
    if (!password) {
        // The report names the failure only: the stored text is a secret.
        const platform::EConvertError error("The stored password is not in its scrambled form");
        WriteExceptionReport(&error, EncodeSQLSa("DecodeSQLSa"), "解析 Sa 时发生错误!");
        return std::nullopt;
    }
    if (*password == EmptyPasswordMarker)
        password->clear();
    return password;
}

String DecodeSQLSa(const String& stored) {
    return TryDecodeSQLSa(stored).value_or(PasswordErrorMarker);
}

} // namespace kovi
