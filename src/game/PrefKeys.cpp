/*
 * Gathers the key constants into one array, finds entries in it by name and words an entry's
 * default for people. The span and the pointers handed out refer to that static array, so they
 * stay valid for the whole run.
 */
#include "game/PrefKeys.h"

#include <array>

#include <fmt/format.h>

namespace quintaro {

namespace {

using namespace prefkey;

constexpr std::array KEYS{IS_SOUND, IS_REVIEW, HOURLY,     DAILY,   AD,      SPIN_COUNT,    CREDIT,
                          BET,      REEL1,     OPEN_COUNT, WIN_ALL, BANNER, AUTHENTICATED, PENDING_SPIN};

// Picks the largest unit that divides the time evenly: 3600 gives "1 hour", 600 "10 minutes", 5400
// "90 minutes".
std::string Span(std::int64_t seconds) {
  if (seconds % 3600 == 0) return fmt::format("{} hour{}", seconds / 3600, seconds == 3600 ? "" : "s");
  if (seconds % 60 == 0) return fmt::format("{} minute{}", seconds / 60, seconds == 60 ? "" : "s");
  return fmt::format("{} second{}", seconds, seconds == 1 ? "" : "s");
}

}  // namespace

std::string_view PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Long: return "long";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "string";
}

std::span<const PrefKey> GamePrefKeys() { return KEYS; }

const PrefKey* FindGamePrefKey(std::string_view name) {
  for (const auto& k : KEYS)
    if (k.name == name) return &k;
  return nullptr;
}

std::string DefaultReading(const PrefKey& key) {
  if (!key.readByGame) return "nothing: the game never reads it";
  // `NOT_COMPUTED` is negative, so a fixed default falls past both time checks to the number or
  // text below.
  if (key.nowPlusSeconds == 0) return "current UTC time";
  if (key.nowPlusSeconds > 0) return "current UTC time plus " + Span(key.nowPlusSeconds);
  if (key.type != PrefType::String) return fmt::format("{}", key.number);
  if (key.text.empty()) return "empty text";
  return fmt::format("\"{}\"", key.text);
}

}  // namespace quintaro
