/*
 * Sizes the per-machine arrays once, so that later code can index them by machine, reel and
 * payline.
 */
#include "engine/MachineModel.h"

namespace quintaro {

MachineModel MakeMachineModel(const std::array<int, REEL_SIZE>& restored_positions) {
  MachineModel m;
  m.reel_index.assign(MACHINE, std::vector<int>(restored_positions.begin(), restored_positions.end()));
  m.reel_item.assign(MACHINE, std::vector<std::vector<int>>(REEL_SIZE));
  m.reel_adjust.assign(MACHINE, std::vector<int>(REEL_SIZE, 0));
  // 0 is neither a win type nor the 100 of no win.
  m.win_type.assign(MACHINE, std::vector<int>(PAYLINES, 0));
  m.win_position.assign(MACHINE, std::vector<std::vector<int>>(PAYLINES));
  m.win_machine.assign(MACHINE, 0);
  return m;
}

}  // namespace quintaro
