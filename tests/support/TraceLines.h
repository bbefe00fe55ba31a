// Reading the JSON-lines trace back in tests: just enough to pick fields out of the flat objects
// the game writes (numbers, booleans, strings and arrays of integers).
#pragma once

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro::testing {

struct TraceLine {
  std::string text;

  std::optional<std::string_view> Raw(std::string_view key) const {
    const std::string needle = "\"" + std::string(key) + "\":";
    auto pos = text.find(needle);
    if (pos == std::string::npos) return std::nullopt;
    pos += needle.size();
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t end = pos;
    if (text[pos] == '"') {
      end = text.find('"', pos + 1);
      return std::string_view(text).substr(pos + 1, end - pos - 1);
    }
    if (text[pos] == '[') {
      end = text.find(']', pos);
      return std::string_view(text).substr(pos, end - pos + 1);
    }
    while (end < text.size() && text[end] != ',' && text[end] != '}') ++end;
    return std::string_view(text).substr(pos, end - pos);
  }
  std::string Event() const { return std::string(Raw("event").value_or("")); }
  double Num(std::string_view key) const {
    auto r = Raw(key);
    return r ? std::strtod(std::string(*r).c_str(), nullptr) : -1e300;
  }
  // Exact for the whole 64-bit range (through a double, balances near the top would be rounded).
  long long Int(std::string_view key) const {
    auto r = Raw(key);
    if (!r) return std::numeric_limits<long long>::min();
    const std::string s(*r);
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' ? v : static_cast<long long>(Num(key));
  }
  bool Bool(std::string_view key) const { return Raw(key).value_or("") == "true"; }
  std::string Str(std::string_view key) const { return std::string(Raw(key).value_or("")); }
  std::vector<int> Ints(std::string_view key) const {
    std::vector<int> out;
    auto r = Raw(key);
    if (!r) return out;
    std::string s(r->substr(1, r->size() - 2));
    const char* p = s.c_str();
    while (*p) {
      char* e = nullptr;
      long v = std::strtol(p, &e, 10);
      if (e == p) { ++p; continue; }
      out.push_back(static_cast<int>(v));
      p = e;
    }
    return out;
  }
};

inline std::vector<TraceLine> Parse(const std::vector<std::string>& lines) {
  std::vector<TraceLine> out;
  for (const auto& l : lines) out.push_back({l});
  return out;
}

}  // namespace quintaro::testing
