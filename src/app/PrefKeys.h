// Every logical key the game keeps in SecurePrefs, with the accessor type its readers use and
// what a missing entry reads as. Game code names keys through the constants here; the prefs
// tool walks the table. Keep the two in step: a key missing here is invisible to support.
#pragma once

#include <span>
#include <string_view>

namespace quintaro {

namespace prefkey {
inline constexpr std::string_view IS_SOUND = "isSound";
inline constexpr std::string_view IS_REVIEW = "isReview1.2";
inline constexpr std::string_view HOURLY = "hourly";
inline constexpr std::string_view DAILY = "daily";
inline constexpr std::string_view AD = "ad";
inline constexpr std::string_view SPIN_COUNT = "SpinCount";
inline constexpr std::string_view CREDIT = "Credit";
inline constexpr std::string_view BET = "Bet";
inline constexpr std::string_view REEL1 = "Reel1";
inline constexpr std::string_view OPEN_COUNT = "OpenCount";
inline constexpr std::string_view WIN_ALL = "WinAll";
inline constexpr std::string_view BANNER = "banner";
inline constexpr std::string_view AUTHENTICATED = "Authenticated";
// The spin whose bet was taken and whose outcome was decided, until it is settled: empty text
// when there is none (the entry is overwritten, never deleted).
inline constexpr std::string_view PENDING_SPIN = "PendingSpin";
}  // namespace prefkey

enum class PrefType { Int, Long, Float, String };

std::string_view PrefTypeName(PrefType type);  // "int", "long", "float", "string"

struct PrefKeyInfo {
  std::string_view key;
  PrefType type;             // the accessor the game reads it with
  std::string_view form;     // what the text means: "decimal", "truth value", "date-time", ...
  std::string_view reading;  // what a missing or rejected entry reads as, for people
};

std::span<const PrefKeyInfo> GamePrefKeys();
const PrefKeyInfo* FindGamePrefKey(std::string_view key);  // null for keys the game does not keep

}  // namespace quintaro
