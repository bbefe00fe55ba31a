/*
 * Loads the text into a libcurl URL handle and reads scheme, host and whole address back out of it
 * as separate strings.
 */
#include "platform/net/UrlParse.h"

#include <curl/curl.h>

#include <memory>

namespace quintaro {

namespace {
struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextFree {
  void operator()(char* p) const { curl_free(p); }
};

std::optional<std::string> Part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
  // libcurl allocates this text, so it is owned here and released with curl_free once copied.
  std::unique_ptr<char, CurlTextFree> text(raw);
  return std::string(text ? text.get() : "");
}
}  // namespace

std::optional<ParsedUrl> ParseUrl(const std::string& text) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url) return std::nullopt;
  // No default scheme: an address without one is refused, not guessed.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = Part(url.get(), CURLUPART_SCHEME);
  auto whole = Part(url.get(), CURLUPART_URL);
  if (!scheme || !whole) return std::nullopt;
  // A host that cannot be read becomes empty; a missing scheme or whole address has already
  // refused the text.
  return ParsedUrl{*scheme, Part(url.get(), CURLUPART_HOST).value_or(""), *whole};
}

}  // namespace quintaro
