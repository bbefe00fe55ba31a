/*
 * Keeps each preference as an encrypted, tagged text under a hashed name. A write turns the value
 * into text, appends the MD5 of that text, encrypts both with AES-256-CBC and stores the Base64
 * form; a read runs the same steps backwards and checks the tag. Whatever fails on the way back
 * yields an empty value, which the typed getters turn into the default. Both directions share one
 * set of secrets, derived from the build settings on first use.
 */
#include "game/SecurePrefs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/system/BuildSettings.h"

namespace quintaro {

namespace {

// Part of the stored format: another count derives other secrets, and entries already written
// could no longer be found or decrypted.
constexpr int ITERATIONS = 1000;

struct Secrets {
  std::string _saltForKey;  // Base64 of 16 derived bytes, appended to every logical key
  crypto::Bytes _keys;      // 32 bytes
  crypto::Bytes _iv;        // 16 bytes
};

// Two derivations share the salt but use different phrases: one makes the suffix for key names,
// the other the cipher key and IV.
Secrets DeriveSecrets() {
  const auto salt = crypto::HexDecode(settings::PrefsSaltHex());
  // The configure step checks the forms of the settings, so failing here is a broken build.
  // Abort without a word: the message would sit next to the secrets.
  if (!salt || salt->size() != 8) std::abort();
  Secrets s;
  const auto forKey = crypto::Pbkdf2HmacSha1(crypto::AsBytes(settings::PrefsKeyPhrase()), *salt, ITERATIONS,
                                             SecurePrefs::blockSize / 8);
  // One 48-byte stream: the IV continues where the key ends.
  const auto forValue = crypto::Pbkdf2HmacSha1(crypto::AsBytes(settings::PrefsValuePhrase()), *salt, ITERATIONS,
                                               SecurePrefs::keySize / 8 + SecurePrefs::blockSize / 8);
  if (forKey.empty() || forValue.empty()) std::abort();
  s._saltForKey = crypto::Base64Encode(forKey);
  // Bytes 0 to 31 become the key and bytes 32 to 47 the IV.
  s._keys.assign(forValue.begin(), forValue.begin() + SecurePrefs::keySize / 8);
  s._iv.assign(forValue.begin() + SecurePrefs::keySize / 8, forValue.end());
  return s;
}

// The local static derives once, on the first call; the language makes concurrent first calls wait
// for it.
const Secrets& TheSecrets() {
  static const Secrets secrets = DeriveSecrets();
  return secrets;
}

std::string_view TrimSpace(std::string_view s) {
  constexpr std::string_view SPACE = " \t\n\v\f\r";
  const auto first = s.find_first_not_of(SPACE);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(SPACE);
  return s.substr(first, last - first + 1);
}

// Accepts surrounding whitespace, one optional sign and decimal digits. "+7" reads as 7, while "",
// "-", "+-7", "12a" and a number outside the range of T give nothing.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  const std::string_view s = TrimSpace(text);
  std::size_t start = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) start = 1;
  const std::string_view digits = s.substr(start);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // from_chars takes "-" but not "+"; keep the minus so the range check covers the minimum.
  const char* first = s[0] == '-' ? s.data() : digits.data();
  const char* last = s.data() + s.size();
  T value{};
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace

namespace preftext {

std::string FromInt(std::int64_t value) { return std::to_string(value); }

// Without a precision, `to_chars` writes the shortest text that reads back as the same float,
// whatever the locale.
std::string FromFloat(float value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::optional<std::int32_t> ParseInt(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::optional<std::int64_t> ParseLong(std::string_view text) { return ParseInteger<std::int64_t>(text); }

std::optional<float> ParseFloat(std::string_view text) {
  std::string_view s = TrimSpace(text);
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // `from_chars` takes a minus itself, so with the plus removed "+-1" would otherwise read as
    // -1.
    if (!s.empty() && s[0] == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  float value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // The whole text must be used up: "1.5x" stops at the x and is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace preftext

// Lets a caller pay for the derivation early instead of at the first read or write.
void SecurePrefs::Derive() { (void)TheSecrets(); }

std::string SecurePrefs::MakeHash(std::string_view text) { return crypto::Md5Hex(text); }

// The same name must give the same hash every time, since this is the only way back to an entry.
std::string SecurePrefs::StoreKey(std::string_view key) {
  const std::string& salt = TheSecrets()._saltForKey;
  std::string salted;
  salted.reserve(key.size() + salt.size());
  salted.append(key).append(salt);
  return MakeHash(salted);
}

crypto::Bytes SecurePrefs::Encrypt(crypto::ByteView plain) {
  const Secrets& s = TheSecrets();
  // Encryption only fails on a wrong key size, which the derivation rules out.
  return crypto::Aes256CbcEncrypt(s._keys, s._iv, plain).value_or(crypto::Bytes{});
}

std::optional<crypto::Bytes> SecurePrefs::Decrypt(crypto::ByteView cipher) {
  const Secrets& s = TheSecrets();
  return crypto::Aes256CbcDecrypt(s._keys, s._iv, cipher);
}

std::string SecurePrefs::Encrypt(std::string_view text) {
  return crypto::Base64Encode(Encrypt(crypto::AsBytes(text)));
}

// Gives nothing when the Base64, the decryption or the UTF-8 check fails, so callers see one kind
// of failure.
std::optional<std::string> SecurePrefs::Decrypt(std::string_view text) {
  const auto cipher = crypto::Base64Decode(text);
  if (!cipher) return std::nullopt;
  const auto plain = Decrypt(crypto::ByteView(*cipher));
  if (!plain || !crypto::IsUtf8(*plain)) return std::nullopt;
  return crypto::AsText(*plain);
}

// Text that is not UTF-8 is refused here because `Decrypt` would reject it on every later read.
// The value "3" is encrypted as that one character followed by the 32 of its hash.
bool SecurePrefs::SetSecurityValue(std::string_view key, std::string_view value) {
  if (!crypto::IsUtf8(value)) return false;
  std::string plain;
  plain.reserve(value.size() + _hashLen);
  plain.append(value).append(MakeHash(value));
  return store_.SetString(StoreKey(key), Encrypt(std::string_view(plain)));
}

SecurePrefs::Entry SecurePrefs::LookUp(std::string_view key) {
  const std::string stored = store_.GetString(StoreKey(key));
  // Empty means no entry: even an empty value is written with its tag, so its stored text is not
  // empty.
  if (stored.empty()) return {};
  auto plain = Decrypt(std::string_view(stored));
  // Checking the length first keeps the subtraction below from wrapping around.
  if (!plain || plain->size() < static_cast<std::size_t>(_hashLen)) return {Status::Rejected, {}};
  // The tag is ASCII, so its 32 characters are the last 32 bytes. Case matters.
  const std::string_view text(*plain);
  const std::string_view value = text.substr(0, text.size() - _hashLen);
  if (MakeHash(value) != text.substr(value.size())) return {Status::Rejected, {}};
  // Cuts the tag off in place, so the string can be moved out without a copy.
  plain->resize(value.size());
  return {Status::Found, std::move(*plain)};
}

// Drops the status: missing, rejected and empty entries all come back as empty text. Only `LookUp`
// tells them apart.
std::string SecurePrefs::GetSecurityValue(std::string_view key) { return LookUp(key).value; }

bool SecurePrefs::SetInt(std::string_view key, std::int32_t value) {
  return SetSecurityValue(key, preftext::FromInt(value));
}
bool SecurePrefs::SetLong(std::string_view key, std::int64_t value) {
  return SetSecurityValue(key, preftext::FromInt(value));
}
bool SecurePrefs::SetFloat(std::string_view key, float value) {
  return SetSecurityValue(key, preftext::FromFloat(value));
}
bool SecurePrefs::SetString(std::string_view key, std::string_view value) { return SetSecurityValue(key, value); }

// A stored number beyond 32 bits fails to parse and gives the default; `GetLong` reads the same
// entry whole.
std::int32_t SecurePrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  const std::string v = GetSecurityValue(key);
  return v.empty() ? defaultValue : preftext::ParseInt(v).value_or(defaultValue);
}

std::int64_t SecurePrefs::GetLong(std::string_view key, std::int64_t defaultValue) {
  const std::string v = GetSecurityValue(key);
  return v.empty() ? defaultValue : preftext::ParseLong(v).value_or(defaultValue);
}

float SecurePrefs::GetFloat(std::string_view key, float defaultValue) {
  const std::string v = GetSecurityValue(key);
  return v.empty() ? defaultValue : preftext::ParseFloat(v).value_or(defaultValue);
}

// A stored empty text also reads as the default, so an empty value survives only where the default
// is empty too.
std::string SecurePrefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::string v = GetSecurityValue(key);
  return v.empty() ? std::string(defaultValue) : v;
}

// The range is checked after parsing, and a number outside it is replaced by the default, not
// clamped: a stored bet of 0 is below the lowest, 1, and reads as `MAXBET`. The cast needs a
// default that fits in 32 bits.
std::int32_t SecurePrefs::GetInt(const PrefKey& key) {
  const std::int32_t fallback = static_cast<std::int32_t>(key.number);
  const std::int32_t v = GetInt(key.name, fallback);
  return key.Accepts(v) ? v : fallback;
}

std::int64_t SecurePrefs::GetLong(const PrefKey& key) {
  const std::int64_t v = GetLong(key.name, key.number);
  return key.Accepts(v) ? v : key.number;
}

std::string SecurePrefs::GetString(const PrefKey& key) { return GetString(key.name, key.text); }

bool SecurePrefs::DeleteKey(std::string_view key) { return store_.DeleteKey(StoreKey(key)); }
bool SecurePrefs::DeleteAll() { return store_.DeleteAll(); }
bool SecurePrefs::Save() { return store_.Save(); }

}  // namespace quintaro
