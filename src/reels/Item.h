// One symbol cell of a reel: remembers which strip position and symbol code it shows, and plays
// the win glow (the symbol's "_on" picture fading in over it while the cell pulses in size, one
// half-second pulse, then it removes itself).
//
// The cell never moves itself and knows nothing of its reel or of the game: the reel places it,
// the game asks for the glow through the reel. Its node is created by Reel::InitReel, which also
// gives it the symbol image and its resting scale of 0.95.
#pragma once

#include "platform/scene/Scene.h"

namespace quintaro {

class Item : public Component {
 public:
  // Strip position and symbol code; fixed for the cell's whole life once the reel has set them.
  void SetIndex(int i) { index = i; }
  void SetType(int i) { type = i; }
  int GetIndex() const { return index; }

  // Starts the glow from the beginning, replacing a glow already running.
  void RunEffect();
  // Removes the glow at once. The cell keeps whatever scale the last frame gave it.
  void StopEffect();

  void Update(float dt) override;

  int index = 0;
  int type = 0;
  float timerEffect = 0;  // seconds since the present glow started
  bool isRunningEffect = false;
  Ref<Node> cover;  // the overlay; only while a glow runs
};

}  // namespace quintaro
