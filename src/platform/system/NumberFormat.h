// Amounts as the player sees them: Latin digits grouped in threes by the locale's group separator
// (the one it uses with Latin digits), at least one digit, no fraction (the "#,###0" / "N0" forms). Formatting goes through ICU in the
// system's locale (LC_ALL / LC_NUMERIC / LANG); a C or POSIX locale formats as English.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quintaro {

std::string FormatAmount(std::int64_t value);
// Overrides the locale ("de_DE", "en_US"; empty: back to the system's). Tests and --lang use it.
void SetNumberLocale(std::string_view locale);

}  // namespace quintaro
