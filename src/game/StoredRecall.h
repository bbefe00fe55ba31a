// The recall of the last spins and the lifetime meters as the store keeps them: read and written
// through SecurePrefs under the keys of the key table, so they are as tamper-evident as the credit
// they account for. The game writes them inside the transaction of what they count (a settlement,
// an award); `quintaro history` only reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/SecurePrefs.h"
#include "engine/Meters.h"
#include "engine/SpinRecall.h"

namespace quintaro {

struct StoredMeters {
  Meters meters;
  // False for a store from before the meters (or whose baseline entry is gone): the counting then
  // starts from the stored credit.
  bool hasBaseline = false;
};
StoredMeters ReadMeters(SecurePrefs& prefs);
// Writes the meters that differ from `was`: a settlement touches four entries, an award one.
void WriteMeters(SecurePrefs& prefs, const Meters& was, const Meters& now);
// What a settled spin and an award add to the stored meters. The caller holds the transaction of
// what they count, so the meters and the credit commit together.
void CountSpin(SecurePrefs& prefs, int bet, int win);
void CountFreeCredits(SecurePrefs& prefs, FreeSource source, int amount);

std::vector<RecalledSpin> ReadRecall(SecurePrefs& prefs);
// `spin` in front of the stored recall.
void AddToRecall(SecurePrefs& prefs, RecalledSpin spin);

}  // namespace quintaro
