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
  std::int64_t step = 1;              // accepted numbers lie on steps of this from `low`

  // Game code writes `prefs.SetInt(prefkey::BET, 2)`: a key stands for its name.
  constexpr operator std::string_view() const { return name; }
  constexpr bool Accepts(std::int64_t value) const {
    return value >= low && value <= high && (step <= 1 || (value - low) % step == 0);
  }
  constexpr bool Ranged() const { return low != ANY_LOW || high != ANY_HIGH || step > 1; }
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
// The options page. "isCalm" is written only when the player uses the switch: while it has never
// been, the game follows the system's reduced-motion setting where it can read one (never in a
// headless session).
inline constexpr PrefKey IS_CALM{"isCalm", PrefType::String, "truth value", 0, "False"};
// The output volume in percent; anything off the steps of 10 from 0 to 100 reads as 100.
inline constexpr PrefKey VOLUME{"Volume", PrefType::Int, "decimal", 100, {}, PrefKey::NOT_COMPUTED, 0, 100,
                                true, 10};
// The last ten settled spins, newest first (engine/SpinRecall.h), written with each settlement.
inline constexpr PrefKey HISTORY{"History", PrefType::String, "spin recall", 0, ""};
// The lifetime meters (engine/Meters.h), each written with what it counts. The baseline is the
// credit the counting started from; a store from before the meters gets one at its first start.
inline constexpr PrefKey METER_SPINS{"MeterSpins", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_BET{"MeterBet", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_WON{"MeterWon", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_HOURLY{"MeterHourly", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_DAILY{"MeterDaily", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_VIDEO{"MeterVideo", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_BIGGEST{"MeterBiggest", PrefType::Long, "decimal", 0, {}, PrefKey::NOT_COMPUTED, 0};
inline constexpr PrefKey METER_BASELINE{"MeterBaseline", PrefType::Long, "decimal", CREDITS};
// Quick play: SPIN hurries a spin along (its reels to rest, its count-up to the end).
inline constexpr PrefKey IS_QUICK_PLAY{"isQuickPlay", PrefType::String, "truth value", 0, "False"};
}  // namespace prefkey

std::span<const PrefKey> GamePrefKeys();
const PrefKey* FindGamePrefKey(std::string_view name);  // null for keys the game does not keep

// What a missing or rejected entry reads as, for people: "3", "\"True\"", "empty text",
// "current UTC time plus 10 minutes", "nothing: the game never reads it".
std::string DefaultReading(const PrefKey& key);

}  // namespace quintaro
