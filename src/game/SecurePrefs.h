// The only way the game persists anything. Each logical key is stored under a salted MD5
// digest and each value AES-encrypted with an MD5 tag of its text, so the store file reads as
// noise and an edited entry reads as missing. Typed reads name their default, which they
// return whenever the entry is missing, fails its check or does not parse as the type asked.
//
// The salt and pass phrases are build settings; the derivation from them (two PBKDF2 runs)
// happens once per process, on first use, and the results are never printed or logged.
//
// Caveats that are part of the stored format and must not be "fixed" without migrating every
// player's store: the IV is fixed, so equal values give equal stored text under any key, and
// the tag covers the value only, so an entry copied under another key reads as valid there.
// An empty value reads exactly like a missing one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/PrefKeys.h"
#include "platform/store/Crypto.h"
#include "platform/store/KeyValueStore.h"

namespace quintaro {

class SecurePrefs {
 public:
  static constexpr int keySize = 256;    // bits of the AES key
  static constexpr int blockSize = 128;  // bits of the AES block and of the IV
  static constexpr int _hashLen = 32;    // characters of the hexadecimal MD5 tag

  explicit SecurePrefs(KeyValueStore& store) : store_(store) {}

  // Setters return whether the platform store committed the write. The game ignores it; the
  // command-line tool reports it.
  bool SetInt(std::string_view key, std::int32_t value);
  bool SetLong(std::string_view key, std::int64_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
  std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
  float GetFloat(std::string_view key, float defaultValue);
  std::string GetString(std::string_view key, std::string_view defaultValue);

  // The game's own keys (PrefKeys.h) read with the table's default; a number outside the key's
  // range reads as the default too. Date-time keys with a computed default are read by name.
  std::int32_t GetInt(const PrefKey& key);
  std::int64_t GetLong(const PrefKey& key);
  std::string GetString(const PrefKey& key);

  // The writes made while a Batch lives commit together when it ends: after a crash all of
  // them are there or none. Batches nest; the outermost one commits.
  class [[nodiscard]] Batch {
   public:
    explicit Batch(KeyValueStore& store) : store_(store) { store_.Begin(); }
    ~Batch() { store_.Commit(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };
  Batch Transaction() { return Batch(store_); }
  // The platform store underneath, for its Problem() and watchers.
  KeyValueStore& Store() { return store_; }

  bool DeleteKey(std::string_view key);
  bool DeleteAll();  // every entry of the platform store, ours or not
  bool Save();

  // Writes one entry. Refuses (false, nothing written) a value that is not well-formed UTF-8,
  // since it could never be read back.
  bool SetSecurityValue(std::string_view key, std::string_view value);
  // The checked value, or empty text when missing or rejected.
  std::string GetSecurityValue(std::string_view key);

  // The same read, saying why there is no value. For support tools; the game does not care.
  enum class Status { Missing, Rejected, Found };
  struct Entry {
    Status status = Status::Missing;
    std::string value;  // set when Found (and may then be empty)
  };
  Entry LookUp(std::string_view key);

  // MD5 of the UTF-8 bytes as 32 lower-case hex digits.
  static std::string MakeHash(std::string_view text);
  // The platform-store key of a logical key: MakeHash(key + _saltForKey).
  static std::string StoreKey(std::string_view key);

  // AES-256-CBC/PKCS#7 under the derived key and IV.
  static crypto::Bytes Encrypt(crypto::ByteView plain);
  static std::optional<crypto::Bytes> Decrypt(crypto::ByteView cipher);
  // Text forms: UTF-8 bytes -> encrypt -> Base64, and back. Decrypt gives no value for bad
  // Base64, a wrong length, a failed padding check or bytes that are not UTF-8.
  static std::string Encrypt(std::string_view text);
  static std::optional<std::string> Decrypt(std::string_view text);

  // Runs the one-time derivation now instead of at the first read or write.
  static void Derive();

 private:
  KeyValueStore& store_;
};

// The text forms of the typed values, shared by SecurePrefs and the tools that validate input.
namespace preftext {

std::string FromInt(std::int64_t value);
std::string FromFloat(float value);  // shortest text that reads back as the same float
// Optional surrounding white space and sign, decimal digits only, must fit the type.
std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseLong(std::string_view text);
// Optional surrounding white space and sign, decimal or exponent form, "inf" and "nan".
std::optional<float> ParseFloat(std::string_view text);

}  // namespace preftext

}  // namespace quintaro
