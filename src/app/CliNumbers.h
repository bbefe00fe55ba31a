// What the tool commands share in reading their arguments: the one-line usage error and whole
// numbers within a range.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace quintaro::cli {

// Thrown while parsing; the command prints it as its one line and exits 2.
struct UsageError {
  std::string message;
};

// `text` as a whole number from min to max, or a UsageError naming `option`.
template <typename T>
T ParseNumber(std::string_view option, std::string_view text, T min, T max) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError{fmt::format("{} wants a whole number from {} to {}, not \"{}\"", option, min, max, text)};
  }
  return value;
}

}  // namespace quintaro::cli
