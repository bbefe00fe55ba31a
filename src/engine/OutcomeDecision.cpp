#include "engine/OutcomeDecision.h"


namespace quintaro {

int BrokenStop(const MachineModel& model, int machine, int b) {
  const int c = model.reel_adjust[machine][b];
  const int d = model.reel_item[machine][b][1 - c];  // the symbol that would end on the payline
  int k = model.reel_index[machine][b];
  const int n = d % 10;
  if (d >= 11 && n == 3) {
    k += c != 0 ? c : 2;
  } else if (d >= 11 && n >= 1) {
    k += c != 0 ? -2 * c : n;
  } else {
    k -= 1;
  }
  const int L = StripLength(b);
  return (k + L) % L;
}

}  // namespace quintaro
