// How the engagement services tell the game's QA trace what they did. The controller connects this
// to the trace sink; an empty handler records nothing. Field names are part of the trace format:
// keep them stable once they exist.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quintaro {

using TraceValue = std::variant<std::int64_t, double, bool, std::string>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;
using TraceHandler = std::function<void(const std::string& event, const TraceFields& fields)>;

inline void Trace(const TraceHandler& handler, const std::string& event, const TraceFields& fields) {
  if (handler) handler(event, fields);
}

}  // namespace quintaro
