// The cryptographic primitives the preference store is built from: MD5, PBKDF2-HMAC-SHA1,
// AES-256-CBC with PKCS#7 padding, Base64, and the UTF-8 check that goes with decoding text.
// All of it is OpenSSL's EVP layer (and ICU's UTF-8 reader) behind plain byte vectors, so no
// vendor type leaks out of platform/.
//
// Anything that reads outside input (decode, decrypt, UTF-8) answers "no value" instead of
// failing loudly: a garbled stored entry must read as missing, never crash the game.
// These functions neither log nor keep what they are given; keys and pass phrases stay with
// the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::size_t AES256_KEY_BYTES = 32;
inline constexpr std::size_t AES_BLOCK_BYTES = 16;

ByteView AsBytes(std::string_view text);
std::string AsText(ByteView bytes);

// MD5 of the bytes, as 32 lower-case hexadecimal digits in digest order.
std::string Md5Hex(ByteView data);
inline std::string Md5Hex(std::string_view text) { return Md5Hex(AsBytes(text)); }

// PBKDF2 (RFC 8018) with HMAC-SHA1; one output stream of `length` bytes. Empty only if
// OpenSSL itself fails (it does not for sane arguments), which callers treat as fatal.
Bytes Pbkdf2HmacSha1(ByteView passphrase, ByteView salt, int iterations, std::size_t length);

// AES-256-CBC with PKCS#7 padding over the whole buffer in one call; a fresh cipher context
// per call. Key must be 32 bytes, iv 16; otherwise no value.
std::optional<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain);
// No value on a wrong key/iv size, an input that is empty or not a whole number of blocks,
// or a failed padding check.
std::optional<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher);

// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" completion, no line breaks).
std::string Base64Encode(ByteView data);
// Strict: only the alphabet, length a multiple of four, at most two "=" and only at the end,
// no white space. Anything else is no value.
std::optional<Bytes> Base64Decode(std::string_view text);

// Well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsUtf8(ByteView data);
inline bool IsUtf8(std::string_view text) { return IsUtf8(AsBytes(text)); }

// Hexadecimal digits (either case, even count) to bytes; no value on anything else.
std::optional<Bytes> HexDecode(std::string_view hex);

}  // namespace quintaro::crypto
