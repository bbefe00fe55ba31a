// The pieces of amount formatting every system's half shares: which locale the environment asks for,
// and Latin digits grouped in threes around a given separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quintaro {

// The locale for numbers named by LC_ALL, LC_NUMERIC or LANG (the first set), reduced to its
// language and region ("de_DE.UTF-8@euro" -> "de_DE"); "C" and "POSIX" read as "en_US"; empty when
// none is set.
std::string EnvironmentNumberLocale();

// `value` in Latin digits, grouped in threes by `separator` ("-1,234" for "," and -1234).
std::string GroupInThrees(std::int64_t value, std::string_view separator);

}  // namespace quintaro
