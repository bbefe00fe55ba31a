// The controller's own engagement state: the notification scheduler and the cross-promotion check
// built over the backends the game was given, the popups they put on screen, and the taps those
// popups borrow. Only the controller's engagement files (game/Engagement.cpp,
// game/GameServicesHooks.cpp, game/screens/CrossPromoPopup.cpp, game/screens/GameServicesScreens.cpp)
// see it.
//
// Every action handed to a backend that outlives the game (a sign-in result, a prompt, a screen)
// checks `alive` first: the game may be gone by the time the backend delivers it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "platform/scene/Scene.h"
#include "services/CrossPromotion.h"
#include "services/EngagementServices.h"
#include "services/NotificationScheduler.h"
#include "services/ServiceTrace.h"

namespace quintaro {

class App;

// A scripted tap name taken over by a popup for as long as it is open, then given back to the
// button that had it before (if that one is still there).
class BorrowedTaps {
 public:
  void Borrow(TapRegistry& taps, const std::string& name, Node* node) {
    lent_.emplace_back(name, Ref<Node>(taps.Find(name)));
    taps.Register(name, node);
  }
  void GiveBack(TapRegistry& taps) {
    for (auto it = lent_.rbegin(); it != lent_.rend(); ++it) {
      // A button that has gone meanwhile is not brought back; the name then stays on the
      // popup's destroyed button, which a script's tap reports as not hit.
      if (Node* previous = it->second.Get(); previous && !previous->IsDestroyed()) taps.Register(it->first, previous);
    }
    lent_.clear();
  }

 private:
  std::vector<std::pair<std::string, Ref<Node>>> lent_;
};

struct GameEngagement {
  // Builds the scheduler and the trace over the backends; the promotion is added by the caller.
  GameEngagement(EngagementServices& services, Scene& scene, App& app, Random& random, int dailyReward);
  // Takes back everything handed out: the frame hook, the pause handler, the prompt and screen
  // handlers of the account. The promotion's requests are cancelled by its own destructor.
  ~GameEngagement();
  GameEngagement(const GameEngagement&) = delete;
  GameEngagement& operator=(const GameEngagement&) = delete;

  EngagementServices& services;
  Scene& scene;
  App& app;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  TraceHandler trace;  // into the scene's trace; silent once the game is gone
  NotificationScheduler scheduler;
  std::optional<CrossPromotion> promo;  // none when the run has no cache directory or host
  std::array<std::string_view, 11> achievementIds{};
  int frameHook = 0;

  Ref<Node> promoPopup;
  // A promotion that came during a spin, shown at the spin's end.
  std::optional<std::pair<BannerPicture, std::string>> waitingPromo;
  BorrowedTaps promoTaps;
  Ref<Node> signInPrompt;
  BorrowedTaps promptTaps;
  Ref<Node> boardScreen;
  BorrowedTaps boardTaps;
};

}  // namespace quintaro
