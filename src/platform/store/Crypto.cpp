/*
 * Puts OpenSSL digests, key derivation, AES and Base64, and ICU's UTF-8 reader, behind free
 * functions over byte views. Both AES entry points run through one helper, which checks sizes,
 * drives init, update and final on its own context, then trims the result. The state shared
 * between calls is the pair of algorithm handles, each fetched on first use. The digest, key
 * derivation and Base64 encoder report failure as an empty result rather than an empty optional.
 */
#include "platform/store/Crypto.h"

#include <openssl/evp.h>
#include <unicode/utf8.h>

#include <memory>

namespace quintaro::crypto {

namespace {

// Explicit fetches, made once: OpenSSL 3 otherwise looks the algorithm up again on every call,
// which costs as much as the MD5 itself on our short texts. Never freed on purpose — freeing at
// exit could run after OpenSSL's own cleanup.
const EVP_MD* Md5() {
  // Initialised once even if threads race here. A failed fetch leaves null for the rest of the
  // run, so callers test the pointer.
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}
const EVP_CIPHER* Aes256Cbc() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  return cipher;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

std::optional<Bytes> AesCbc(bool encrypt, ByteView key, ByteView iv, ByteView in) {
  if (key.size() != AES256_KEY_BYTES || iv.size() != AES_BLOCK_BYTES) return std::nullopt;
  // OpenSSL counts lengths in int, and the output can be one block longer than the input, so both
  // must stay within INT32_MAX.
  if (in.size() > static_cast<std::size_t>(INT32_MAX) - AES_BLOCK_BYTES) return std::nullopt;
  const EVP_CIPHER* cipher = Aes256Cbc();
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) return std::nullopt;
  if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes when encrypting: 20 bytes in give 32 out, and 16 in also give 32.
  // One spare block covers that.
  Bytes out(in.size() + AES_BLOCK_BYTES);
  int n = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1) return std::nullopt;
  int tail = 0;
  // Decrypt's final step is where a wrong length or a failed PKCS#7 check shows up.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

constexpr bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The view borrows the text's storage, so the text must outlive it.
ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::string Md5Hex(ByteView data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!Md5() || EVP_Digest(data.data(), data.size(), digest, &len, Md5(), nullptr) != 1) return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out(2 * len, '0');
  for (unsigned int i = 0; i < len; ++i) {
    out[2 * i] = HEX[digest[i] >> 4];
    out[2 * i + 1] = HEX[digest[i] & 0x0f];
  }
  return out;
}

Bytes Pbkdf2HmacSha1(ByteView passphrase, ByteView salt, int iterations, std::size_t length) {
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passphrase.data()), static_cast<int>(passphrase.size()),
                        salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha1(),
                        static_cast<int>(length), out.data()) != 1)
    return {};
  return out;
}

std::optional<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain) {
  return AesCbc(true, key, iv, plain);
}

std::optional<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher) {
  // Padded ciphertext holds at least one whole block, even for empty plaintext, so these sizes
  // cannot be valid.
  if (cipher.empty() || cipher.size() % AES_BLOCK_BYTES != 0) return std::nullopt;
  return AesCbc(false, key, iv, cipher);
}

std::string Base64Encode(ByteView data) {
  if (data.empty()) return {};
  // Four characters per started group of three bytes, plus the NUL: 5 bytes reserve 4 * 2 + 1 = 9,
  // and the resize keeps 8.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  // EVP_EncodeBlock writes no line breaks (unlike the streaming encoder) and a trailing NUL.
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return Bytes{};
  // Counting stops at two, so a third "=" falls in the range checked below and is rejected there.
  std::size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i)
    if (!IsBase64Char(static_cast<unsigned char>(text[i]))) return std::nullopt;
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // Sized with padding included: "TQ==" decodes to 3 bytes, and dropping 2 leaves the single byte
  // "M".
  Bytes out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
  // EVP_DecodeBlock counts the bytes the "=" stand for; they are not data.
  out.resize(out.size() - padding);
  return out;
}

bool IsUtf8(ByteView data) {
  const auto* s = data.data();
  const auto length = static_cast<std::int64_t>(data.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c;
    // Moves i past one sequence and sets c negative if it is ill-formed or cut short. Empty input
    // skips the loop and counts as valid.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::optional<Bytes> HexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = HexValue(hex[2 * i]);
    const int lo = HexValue(hex[2 * i + 1]);
    // Tested before combining, since HexValue marks a non-digit with -1. "3f" then gives 3 << 4 |
    // 15 = 63.
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return out;
}

}  // namespace quintaro::crypto
