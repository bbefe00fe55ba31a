// The game's one scene: the four view layers the screens are built in ("GameView", "FreeView",
// "InfoView", "BannerView", drawn in that order) and the controller's node. The window, the
// headless driver and the tests all build it here, so they run the same game.
#pragma once

namespace quintaro {

class App;
class EngagementServices;
class Game;
class Random;
class SecurePrefs;
struct AdBehaviour;

// Adds the layers and the controller to the app's scene. The controller's start-up runs before
// the next frame; `prefs`, `random` and `services` must outlive the scene. Without services the
// game schedules, reports and promotes nothing. Without an ad behaviour every ad fills.
Game* BuildGameScene(App& app, SecurePrefs& prefs, Random& random, EngagementServices* services = nullptr,
                     const AdBehaviour* ads = nullptr, bool storeSyncOff = false);

}  // namespace quintaro
