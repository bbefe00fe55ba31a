// The date-time text form: a text that parses formats back to a text that parses to the same
// time, and every time the game can hold, formatted, reads back (to the whole second, within the
// four-digit years).
#include <chrono>
#include <cstring>

#include "FuzzCheck.h"
#include "platform/system/Clock.h"

using namespace quintaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = FuzzText(data, size);
  if (const auto t = ParseDateTime(text)) {
    FUZZ_CHECK(ParseDateTime(FormatDateTime(*t)) == t);
  }
  if (size >= sizeof(std::int64_t)) {
    std::int64_t ticks = 0;
    std::memcpy(&ticks, data, sizeof ticks);
    const UtcTime t{Ticks(ticks)};
    const std::string formatted = FormatDateTime(t);
    const auto back = ParseDateTime(formatted);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(FormatDateTime(*back) == formatted);
    static const UtcTime first = *ParseDateTime("0000-01-01 00:00:00");
    static const UtcTime last = *ParseDateTime("9999-12-31 23:59:59");
    if (t >= first && t < last + std::chrono::seconds(1)) {
      FUZZ_CHECK(*back == std::chrono::floor<std::chrono::seconds>(t));
    }
  }
  return 0;
}
