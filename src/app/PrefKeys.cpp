/*
 * Holds the fixed table of the game's preference keys and answers from it, as a whole list or by a
 * single key.
 */
#include "app/PrefKeys.h"

#include <array>

namespace quintaro {

namespace {

using namespace prefkey;

// The size is written out: an extra row fails to compile, but a missing one leaves an entry with
// an empty key, so change the number with the rows.
constexpr std::array<PrefKeyInfo, 14> KEYS{{
    {IS_SOUND, PrefType::String, "truth value", "\"True\""},
    {IS_REVIEW, PrefType::String, "truth value", "\"False\""},
    {HOURLY, PrefType::String, "date-time (UTC)", "current UTC time plus 10 minutes"},
    {DAILY, PrefType::String, "date-time (UTC)", "current UTC time plus 1 hour"},
    {AD, PrefType::String, "date-time (UTC)", "current UTC time"},
    {SPIN_COUNT, PrefType::Int, "decimal", "0"},
    {CREDIT, PrefType::Long, "decimal", "300"},
    {BET, PrefType::Int, "decimal", "3"},
    {REEL1, PrefType::String, "reel positions", "\"6|16|4\""},
    {OPEN_COUNT, PrefType::Int, "decimal", "0"},
    {WIN_ALL, PrefType::Long, "decimal", "0"},
    {BANNER, PrefType::String, "date-time (UTC)", "empty text"},
    {AUTHENTICATED, PrefType::String, "truth value", "nothing: the game never reads it"},
    {PENDING_SPIN, PrefType::String, "pending spin", "no spin waiting to be settled"},
}};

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

std::span<const PrefKeyInfo> GamePrefKeys() { return KEYS; }

// Compares the exact text, case included: "Bet" is found, "bet" is not. The result points into the
// static table and stays valid.
const PrefKeyInfo* FindGamePrefKey(std::string_view key) {
  for (const auto& k : KEYS)
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace quintaro
