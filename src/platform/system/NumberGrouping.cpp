/*
 * Picks the number locale from the environment and inserts group separators into decimal digits.
 */
#include "platform/system/NumberGrouping.h"

#include <cstdlib>

namespace quintaro {

std::string EnvironmentNumberLocale() {
  for (const char* n : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(n);
    // A variable set to nothing counts as unset, so the next one is tried.
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX" || s.empty()) return "en_US";
    return s;
  }
  return "";
}

std::string GroupInThrees(std::int64_t value, std::string_view separator) {
  // The magnitude's digits, without overflow at the minimum.
  std::string digits = std::to_string(value);
  const bool negative = value < 0;
  if (negative) digits.erase(0, 1);
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes where a multiple of three digits remains: 1234567 gets one before the 2 and
    // the 5. The i > 0 test keeps "123456" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace quintaro
