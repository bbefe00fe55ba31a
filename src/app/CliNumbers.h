// What the tool commands share in reading their arguments: the one-line usage error, an option's
// name and value, and whole numbers within a range.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "app/Cli.h"

namespace quintaro::cli {

// Thrown while parsing; the command prints it as its one line and exits 2.
struct UsageError {
  std::string message;
};

// One argument read as an option: "--name=value" is the name with its value given in line; any
// other argument is a name alone.
struct CliOption {
  std::string_view name;
  std::optional<std::string> inline_value;
};

inline CliOption SplitOption(std::string_view arg) {
  if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
    return {arg.substr(0, eq), std::string(arg.substr(eq + 1))};
  }
  return {arg, std::nullopt};
}

// The option's value: the one given in line, or else the argument after args[i], which `i` then
// moves to.
inline std::string OptionValue(const CliOption& option, const Args& args, std::size_t& i) {
  if (option.inline_value) return *option.inline_value;
  if (i + 1 >= args.size()) throw UsageError{fmt::format("{} needs a value", option.name)};
  return args[++i];
}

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
