// The page's URL parser is the browser's own (the URL class): the link checks see an address as
// window.open will.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/net/UrlParse.h"

namespace {
// "scheme\nhost\nwhole" in memory from malloc, or null when the text does not parse.
EM_JS(char*, quintaro_parse_url, (const char* text), {
  try {
    const u = new URL(UTF8ToString(text));
    const out = u.protocol.replace(/:$/, "") + "\n" + u.hostname + "\n" + u.href;
    const size = lengthBytesUTF8(out) + 1;
    const ptr = _malloc(size);
    stringToUTF8(out, ptr, size);
    return ptr;
  } catch (e) {
    return 0;
  }
});
}  // namespace

namespace quintaro {

std::optional<ParsedUrl> ParseUrl(const std::string& text) {
  std::unique_ptr<char, decltype(&std::free)> raw(quintaro_parse_url(text.c_str()), &std::free);
  if (!raw) return std::nullopt;
  const std::string all(raw.get());
  const auto a = all.find('\n');
  const auto b = all.find('\n', a + 1);
  if (a == std::string::npos || b == std::string::npos) return std::nullopt;
  return ParsedUrl{all.substr(0, a), all.substr(a + 1, b - a - 1), all.substr(b + 1)};
}

}  // namespace quintaro
