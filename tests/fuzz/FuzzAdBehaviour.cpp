// The QUINTARO_ADS parser: any text gives a behaviour, with one log line per entry it skips, and
// that behaviour written out again parses to itself without a complaint.
#include <string>

#include "FuzzCheck.h"
#include "platform/sdk/AdNetworkConfig.h"

using namespace quintaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = FuzzText(data, size);
  std::size_t logged = 0;
  const AdBehaviour parsed = ParseAdBehaviour(text, [&](std::string_view line) {
    FUZZ_CHECK(line.find('\n') == std::string_view::npos);
    ++logged;
  });
  std::size_t entries = 1;
  for (const char c : text) entries += c == ',';
  FUZZ_CHECK(logged <= entries);

  std::string written;
  for (int k = 0; k < AD_KIND_COUNT; ++k) {
    const auto kind = static_cast<AdKind>(k);
    written += (k ? "," : "") + std::string(AdKindName(kind)) + "=" + std::string(AdModeName(parsed.For(kind)));
  }
  std::size_t complaints = 0;
  const AdBehaviour again = ParseAdBehaviour(written, [&](std::string_view) { ++complaints; });
  FUZZ_CHECK(complaints == 0);
  FUZZ_CHECK(again.modes == parsed.modes);
  return 0;
}
