// The headless script parser, line by line: a line is a command or one line of error, and what
// it parses to is within the command's limits.
#include <cmath>
#include <string>

#include "FuzzCheck.h"
#include "platform/loop/Headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = FuzzText(data, size);
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    std::string error;
    const auto command = quintaro::ParseScriptLine(line, error);
    if (!command) {
      FUZZ_CHECK(!error.empty());
      FUZZ_CHECK(error.find('\n') == std::string::npos);
    } else {
      using C = quintaro::ScriptCommand;
      switch (command->kind) {
        case C::Wait: FUZZ_CHECK(command->seconds >= 0 && command->seconds <= C::MAX_WAIT); break;
        case C::TapPoint: FUZZ_CHECK(command->point.x == command->point.x && command->point.y == command->point.y); break;
        case C::TapName:
        case C::Screenshot:
          FUZZ_CHECK(!command->word.empty());
          FUZZ_CHECK(line.find(command->word) != std::string_view::npos);
          break;
        case C::Key:
          // A key the window knows, by the name the window gives it.
          FUZZ_CHECK(!command->word.empty());
          FUZZ_CHECK(quintaro::CanonicalKeyName(command->word) == command->word);
          break;
        default: break;
      }
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
