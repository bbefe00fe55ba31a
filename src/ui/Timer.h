// The countdown label: shows the time left until a UTC moment, refreshed once per whole second of
// the UTC clock (the scene's clock, so tests and headless runs step it), and calls its handler when
// the moment has come. The label may live on another node; without one it still counts and calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/Label.h"
#include "platform/scene/Scene.h"
#include "platform/system/Clock.h"

namespace quintaro {

class Timer : public Component {
 public:
  static constexpr int NEVER_SET = 0;
  static constexpr int RUNNING = 1;
  static constexpr int FINISHED = -1;

  void SetTimer(UtcTime target, Label* text, std::function<void()> callback, std::string prefix,
                std::string format);
  // Only once SetTimer has been called: SetTimer again with the stored label, handler, prefix, format.
  void Reset(UtcTime target);
  int Status() const { return _status; }

  void Update(float dt) override;

 private:
  void Show(Ticks remaining);

  UtcTime _target{};
  Ref<Label> _text;
  int _status = NEVER_SET;
  std::int64_t _ticks = 0;
  std::string _prefix;
  std::string _format;
  std::function<void()> _callback;
};

}  // namespace quintaro
