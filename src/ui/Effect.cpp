/*
 * Drives opacity and scale pulses from one timer and one set of pulse values, so starting either
 * kind replaces the values of the other. While both flags are set, Update advances the opacity
 * pulse alone.
 */
#include "ui/Effect.h"

#include "ui/TriangleWave.h"

namespace quintaro {

void Effect::SetPulse(float period, int times, float start, float bound) {
  _period = period;
  _times = times;
  _start = start;
  _bound = bound;
  timer = 0;
}

void Effect::Start() { image = GetNode().GetComponent<Image>(); }

void Effect::RunEffect(float period, int times, float start, float bound) {
  // The colour is read from the node's image even before the first frame looked it up.
  if (auto* img = image ? image.Get() : GetNode().GetComponent<Image>()) base_color = img->GetColor();
  SetPulse(period, times, start, bound);
  isRunningEffect = true;
}

void Effect::StopEffect() {
  // The pulse paints the image white with a changing alpha, so the colour saved by RunEffect has
  // to be put back here.
  if (Image* img = image.Get()) img->SetColor(base_color);
  timer = 0;
  isRunningEffect = false;
}

void Effect::RunPop(float period, int times, float start, float bound) {
  SetPulse(period, times, start, bound);
  isRunningPop = true;
}

void Effect::StopPop() {
  GetNode().SetLocalScale(0.f);
  GetNode().Destroy();
  timer = 0;
  isRunningPop = false;
}

void Effect::RunFade(float period, int times, float start, float bound) {
  RunEffect(period, times, start, bound);
  isFading = true;
}

void Effect::Update(float dt) {
  if (isRunningEffect) {
    timer += dt;
    const float p = TriangleWave(timer / (_period * 0.5f));
    if (Image* img = image.Get()) img->SetColor({1, 1, 1, _start + (_bound - _start) * p});
  } else if (isRunningPop) {
    timer += dt;
    const float p = TriangleWave(timer / (_period * 0.5f));
    GetNode().SetLocalScale(_start + (_bound - _start) * p);
  }
  // With a _period of 2 and _times of 3, the pulse ends on the first frame whose timer exceeds 6,
  // so it can overrun by part of a frame.
  if (_times >= 1 && timer > _period * static_cast<float>(_times)) {
    if (isRunningEffect && isFading) {
      isRunningEffect = false;
      StopPop();
    } else if (isRunningEffect) {
      StopEffect();
    } else if (isRunningPop) {
      StopPop();
    }
  }
}

}  // namespace quintaro
