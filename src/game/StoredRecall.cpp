/*
 * Loads the lifetime meters and the list of recent spins from the store, and writes them back
 * after a change. One table pairs each meter with its key, and both the read and the write loop
 * over it, so a meter left out of it is neither loaded nor saved. Counting reads all meters,
 * changes a copy and stores the differences; the recall is one text entry, parsed and rewritten
 * whole.
 */
#include "game/StoredRecall.h"

#include <array>
#include <utility>

#include "game/PrefKeys.h"

namespace quintaro {

namespace {

// Each meter with its key.
constexpr std::array<std::pair<const PrefKey*, std::int64_t Meters::*>, 8> METER_KEYS{{
    {&prefkey::METER_SPINS, &Meters::spins},
    {&prefkey::METER_BET, &Meters::bet},
    {&prefkey::METER_WON, &Meters::won},
    {&prefkey::METER_HOURLY, &Meters::hourly},
    {&prefkey::METER_DAILY, &Meters::daily},
    {&prefkey::METER_VIDEO, &Meters::video},
    {&prefkey::METER_BIGGEST, &Meters::biggest},
    {&prefkey::METER_BASELINE, &Meters::baseline},
}};

}  // namespace

StoredMeters ReadMeters(SecurePrefs& prefs) {
  StoredMeters stored;
  for (const auto& [key, meter] : METER_KEYS) stored.meters.*meter = prefs.GetLong(*key);
  // The baseline may be any number, so a missing one is told apart from a stored 300 by the entry.
  const SecurePrefs::Entry baseline = prefs.LookUp(prefkey::METER_BASELINE.name);
  // An entry that is found but does not parse counts as no baseline, since GetLong has then fallen
  // back to the default.
  stored.hasBaseline = baseline.status == SecurePrefs::Status::Found && preftext::ParseLong(baseline.value).has_value();
  return stored;
}

void WriteMeters(SecurePrefs& prefs, const Meters& was, const Meters& now) {
  // An entry that was missing and read as its default stays missing while its meter is unchanged.
  for (const auto& [key, meter] : METER_KEYS)
    if (was.*meter != now.*meter) prefs.SetLong(*key, now.*meter);
}

void CountSpin(SecurePrefs& prefs, int bet, int win) {
  const Meters was = ReadMeters(prefs).meters;
  Meters now = was;
  now.CountSpin(bet, win);
  WriteMeters(prefs, was, now);
}

void CountFreeCredits(SecurePrefs& prefs, FreeSource source, int amount) {
  const Meters was = ReadMeters(prefs).meters;
  Meters now = was;
  now.CountFree(source, amount);
  WriteMeters(prefs, was, now);
}

std::vector<RecalledSpin> ReadRecall(SecurePrefs& prefs) { return ParseRecall(prefs.GetString(prefkey::HISTORY)); }

void AddToRecall(SecurePrefs& prefs, RecalledSpin spin) {
  prefs.SetString(prefkey::HISTORY, FormatRecall(WithNewest(ReadRecall(prefs), std::move(spin))));
}

}  // namespace quintaro
