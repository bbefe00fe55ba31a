// The one table of the keys the game keeps in SecurePrefs: name, the type its readers use, the
// default a missing or rejected entry reads as (fixed, or computed from the current time) and
// the range of values the game accepts. Game code names keys only through the constants here and
// reads through SecurePrefs' keyed overloads, so the default and the range are stated once; the
// prefs tool and docs/tools.md list the same table. A key missing here is invisible to support.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "engine/MachineModel.h"

namespace quintaro {

enum class PrefType { Int, Long, Float, String };

std::string_view PrefTypeName(PrefType type);  // "int", "long", "float", "string"

struct PrefKey {
  static constexpr std::int64_t ANY_LOW = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t ANY_HIGH = std::numeric_limits<std::int64_t>::max();
  static constexpr std::int64_t NOT_COMPUTED = -1;

  std::string_view name;
  PrefType type;
  std::string_view form;              // what the text means: "decimal", "truth value", "date-time", ...
  std::int64_t number = 0;            // the default of a numeric key
  std::string_view text = {};         // the default of a text key
  std::int64_t nowPlusSeconds = NOT_COMPUTED;  // a date-time key's default: the current UTC time plus this
  std::int64_t low = ANY_LOW;         // numbers the game accepts; any other reads as the default
  std::int64_t high = ANY_HIGH;
  bool readByGame = true;             // false: written for the record, never read back

  // Game code writes `prefs.SetInt(prefkey::BET, 2)`: a key stands for its name.
  constexpr operator std::string_view() const { return name; }
  constexpr bool Accepts(std::int64_t value) const { return value >= low && value <= high; }
  constexpr bool Ranged() const { return low != ANY_LOW || high != ANY_HIGH; }
};

namespace prefkey {
inline constexpr PrefKey IS_SOUND{"isSound", PrefType::String, "truth value", 0, "True"};
inline constexpr PrefKey IS_REVIEW{"isReview1.2", PrefType::String, "truth value", 0, "False"};
inline constexpr PrefKey HOURLY{"hourly", PrefType::String, "date-time (UTC)", 0, {}, 10 * 60};
inline constexpr PrefKey DAILY{"daily", PrefType::String, "date-time (UTC)", 0, {}, 60 * 60};
inline constexpr PrefKey AD{"ad", PrefType::String, "date-time (UTC)", 0, {}, 0};
// Counts and money are never negative; a bet is what the buttons can make.
inline constexpr PrefKey SPIN_COUNT{"SpinCount", PrefType::Int, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
// A balance too large for 32 bits is read whole: the 64-bit read takes every stored number.
inline constexpr PrefKey CREDIT{"Credit", PrefType::Long, "decimal", CREDITS, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey BET{"Bet", PrefType::Int, "decimal", MAXBET, {}, PrefKey::NOT_COMPUTED, 1, MAXBET};
inline constexpr PrefKey REEL1{"Reel1", PrefType::String, "reel positions", 0, "6|16|4"};
inline constexpr PrefKey OPEN_COUNT{"OpenCount", PrefType::Int, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey WIN_ALL{"WinAll", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey BANNER{"banner", PrefType::String, "date-time (UTC)", 0, ""};
inline constexpr PrefKey AUTHENTICATED{"Authenticated", PrefType::String, "truth value", 0, "",
                                       PrefKey::NOT_COMPUTED, PrefKey::ANY_LOW, PrefKey::ANY_HIGH, false};
// The spin whose bet was taken and whose outcome was decided, until it is settled: empty text
// when there is none (the entry is overwritten, never deleted).
inline constexpr PrefKey PENDING_SPIN{"PendingSpin", PrefType::String, "pending spin", 0, ""};
}  // namespace prefkey

std::span<const PrefKey> GamePrefKeys();
const PrefKey* FindGamePrefKey(std::string_view name);  // null for keys the game does not keep

// What a missing or rejected entry reads as, for people: "3", "\"True\"", "empty text",
// "current UTC time plus 10 minutes", "nothing: the game never reads it".
std::string DefaultReading(const PrefKey& key);

}  // namespace quintaro
