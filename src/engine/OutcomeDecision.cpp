/*
 * Picks the stop the big-win break uses, stepping by the nudge mark of the symbol bound for the
 * payline.
 */
#include "engine/OutcomeDecision.h"

namespace quintaro {

int BrokenStop(const MachineModel& model, int machine, int b) {
  return BrokenStop(b, model.reel_index[machine][b], ViewOf(model, machine, b));
}

int BrokenStop(int b, int stop, const ReelView& view) {
  const int c = view.adjust;
  const int d = view.rows[static_cast<std::size_t>(1 - c)];  // the symbol that would end on the payline
  int k = stop;
  const int n = d % 10;
  if (d >= 11 && n == 3) {
    k += c != 0 ? c : 2;
  } else if (d >= 11 && n >= 1) {
    k += c != 0 ? -2 * c : n;
  } else {
    k -= 1;
  }
  const int L = StripLength(b);
  // Adding L keeps the remainder non-negative: k = -1 gives (-1 + 22) % 22 = 21.
  return (k + L) % L;
}

}  // namespace quintaro
