// Amounts as the player sees them: Latin digits grouped in threes by the locale's group separator
// (the one it uses with Latin digits), at least one digit, no fraction (the "#,###0" / "N0" forms).
// The separator comes from the system's own locale data: ICU's on Linux, Windows's on Windows, the
// browser's in the page. On the desktop the locale is the one LC_ALL / LC_NUMERIC / LANG name (on
// Windows, the user's own when none is set); a C or POSIX locale formats as English.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quintaro {

std::string FormatAmount(std::int64_t value);
// Overrides the locale ("de_DE", "en_US"; empty: back to the system's). Tests and --lang use it.
void SetNumberLocale(std::string_view locale);

}  // namespace quintaro
