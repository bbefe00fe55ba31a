// Collects ad trace lines and debug-log lines as plain text ("interstitial loaded",
// "video complete completed") so tests can compare whole sequences.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AdNetwork.h"

namespace quintaro::testing {

struct AdTraceRecorder {
  std::vector<std::string> lines;
  std::vector<std::string> logLines;

  AdTraceSink Sink() {
    return [this](const AdTrace& t) {
      std::string line = std::string(t.kind) + " " + std::string(t.what);
      if (!t.state.empty()) line += " " + std::string(t.state);
      lines.push_back(std::move(line));
    };
  }
  AdDebugLog Log() {
    return [this](std::string_view line) { logLines.emplace_back(line); };
  }
  // Marks a point in the trace, e.g. where a caller's own code ran.
  void Mark(std::string text) { lines.push_back(std::move(text)); }

  int Count(std::string_view line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool Logged(std::string_view line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
  }
  // Lines from the first occurrence of `from` on (empty when it never occurred).
  std::vector<std::string> Since(std::string_view from) const {
    auto it = std::find(lines.begin(), lines.end(), from);
    return {it, lines.end()};
  }
  void Clear() { lines.clear(); logLines.clear(); }
};

}  // namespace quintaro::testing
