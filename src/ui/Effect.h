// Frame-by-frame pulses on a node with an image: an opacity pulse of the image (RunEffect) or a
// scale pulse of the node (RunPop), each over `_times` periods (0 or less: until stopped). The pop
// destroys its node when it ends. The fields are public because the win caption sets them directly.
#pragma once

#include "platform/scene/Geometry.h"
#include "platform/scene/Image.h"
#include "platform/scene/Scene.h"

namespace quintaro {

class Effect : public Component {
 public:
  void RunEffect(float period, int times, float start, float bound);
  void StopEffect();
  void RunPop(float period, int times, float start, float bound);
  void StopPop();

  void Start() override;
  void Update(float dt) override;

  int _times = 1;
  float _period = 2;
  float _start = 0;
  float _bound = 0;
  float timer = 0;
  Color base_color;
  bool isRunningEffect = false;
  bool isRunningPop = false;
  Ref<Image> image;

 private:
  // The four values of a pulse, with its timer back at 0.
  void SetPulse(float period, int times, float start, float bound);
};

}  // namespace quintaro
