// The stored-value decoder: whatever text sits in the store, a value comes out only when it is
// well-formed UTF-8, and encrypting that value gives text that decodes to it again. The typed
// readings of any text write back as text that reads as the same number.
#include <string>

#include "FuzzCheck.h"
#include "game/SecurePrefs.h"
#include "platform/store/Crypto.h"

using namespace quintaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = FuzzText(data, size);
  if (const auto value = SecurePrefs::Decrypt(text)) {
    FUZZ_CHECK(crypto::IsUtf8(*value));
    FUZZ_CHECK(SecurePrefs::Decrypt(SecurePrefs::Encrypt(*value)) == *value);
  }
  if (crypto::IsUtf8(text)) FUZZ_CHECK(SecurePrefs::Decrypt(SecurePrefs::Encrypt(text)) == std::string(text));
  if (const auto i = preftext::ParseInt(text)) FUZZ_CHECK(preftext::ParseInt(preftext::FromInt(*i)) == i);
  if (const auto l = preftext::ParseLong(text)) FUZZ_CHECK(preftext::ParseLong(preftext::FromInt(*l)) == l);
  if (const auto f = preftext::ParseFloat(text); f && *f == *f) {
    FUZZ_CHECK(preftext::ParseFloat(preftext::FromFloat(*f)) == f);
  }
  return 0;
}
