// Amounts in the page: the browser's locale (Intl.NumberFormat) gives the group separator, the
// grouping itself is always in threes ("#,##0") and the digits are always Latin.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/system/NumberFormat.h"
#include "platform/system/NumberGrouping.h"

namespace {
// The group separator of the locale (empty: the browser's), in memory from malloc.
EM_JS(char*, quintaro_group_separator, (const char* locale), {
  let sep = ",";
  try {
    const name = UTF8ToString(locale);
    const fmt = new Intl.NumberFormat(name ? name.replace(/_/g, "-") : undefined,
                                      {numberingSystem: "latn", useGrouping: true});
    const part = fmt.formatToParts(1234567).find(p => p.type === "group");
    sep = part ? part.value : "";
  } catch (e) {
  }
  const size = lengthBytesUTF8(sep) + 1;
  const ptr = _malloc(size);
  stringToUTF8(sep, ptr, size);
  return ptr;
});

std::string g_override;
std::string g_separatorLocale = "\x01";  // none asked yet
std::string g_separator;
}  // namespace

namespace quintaro {

std::string FormatAmount(std::int64_t value) {
  if (g_separatorLocale != g_override) {
    std::unique_ptr<char, decltype(&std::free)> sep(quintaro_group_separator(g_override.c_str()), &std::free);
    g_separator = sep ? sep.get() : ",";
    g_separatorLocale = g_override;
  }
  return GroupInThrees(value, g_separator);
}

void SetNumberLocale(std::string_view locale) { g_override = std::string(locale); }

}  // namespace quintaro
