// The promotion server's answer and the cache name made from its picture address: an answer
// always has a picture address, and a cache name is a plain file name in this directory (letters,
// digits and "._%+~-", never "." or "..").
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "services/CrossPromotion.h"

using namespace quintaro;

namespace {
void CheckCacheName(std::string_view url) {
  const auto name = SafeCacheFileName(url);
  if (!name) return;
  FUZZ_CHECK(!name->empty() && name->size() <= MAX_CACHE_NAME);
  FUZZ_CHECK(*name != "." && *name != "..");
  for (const char c : *name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("._%+~-").find(c) != std::string_view::npos;
    FUZZ_CHECK(plain);
  }
  (void)CacheFormatFor(PictureName(url));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = FuzzText(data, size);
  if (const auto answer = ParseCrossAnswer(text)) {
    FUZZ_CHECK(!answer->picture_url.empty());
    FUZZ_CHECK(answer->picture_url.find('|') == std::string::npos);
    CheckCacheName(answer->picture_url);
  }
  CheckCacheName(text);
  if (const auto host = ValidPromoHost(text)) FUZZ_CHECK(ValidPromoHost(*host) == host);
  return 0;
}
