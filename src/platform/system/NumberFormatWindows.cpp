// Amounts on Windows: the group separator is the one Windows's own locale data gives
// (GetLocaleInfoEx), as the page takes it from the browser, so the game carries no locale data of
// its own. The grouping is always in threes ("#,##0") and the digits always Latin.
#include <windows.h>

#include <string>

#include "platform/system/NumberFormat.h"
#include "platform/system/NumberGrouping.h"

namespace quintaro {

namespace {
std::string g_override;
std::string g_separatorLocale = "\x01";  // none asked yet
std::string g_separator;

// The group separator of a locale ("de_DE", "de_DE.UTF-8"; empty: the user's own), "," where Windows
// knows none.
std::string GroupSeparator(const std::string& locale) {
  std::wstring name;
  for (char c : locale.substr(0, locale.find_first_of(".@"))) {
    if (static_cast<unsigned char>(c) >= 0x80) return ",";  // never a locale name
    name += static_cast<wchar_t>(c == '_' ? '-' : c);
  }
  wchar_t sep[8] = {};
  if (GetLocaleInfoEx(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), LOCALE_STHOUSAND, sep, 8) <= 0)
    return ",";
  char utf8[32] = {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, sep, -1, utf8, sizeof utf8, nullptr, nullptr);
  return n > 0 ? std::string(utf8) : std::string(",");
}
}  // namespace

std::string FormatAmount(std::int64_t value) {
  const std::string want = g_override.empty() ? EnvironmentNumberLocale() : g_override;
  if (want != g_separatorLocale) {
    g_separator = GroupSeparator(want);
    g_separatorLocale = want;
  }
  return GroupInThrees(value, g_separator);
}

void SetNumberLocale(std::string_view locale) { g_override = std::string(locale); }

}  // namespace quintaro
