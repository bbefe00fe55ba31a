// Window events as a desktop really sends them (recorded with SDL 2.26 on X11 under openbox),
// replayed into the windowed App: only a real minimise, restore or close reaches the game's pause
// handler, never the hide and show that making the renderer causes at every launch.
#include "platform/loop/WindowLifecycle.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/loop/App.h"
#include "support/Env.h"

namespace quintaro {
namespace {

// The first events of every windowed launch: SDL re-creates the window for its renderer.
const std::vector<int> LAUNCH = {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN,       SDL_WINDOWEVENT_SHOWN,
                                 SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_EXPOSED,      SDL_WINDOWEVENT_ENTER,
                                 SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_TAKE_FOCUS};
const std::vector<int> MINIMISE = {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_LEAVE,
                                   SDL_WINDOWEVENT_FOCUS_LOST};
const std::vector<int> RESTORE = {SDL_WINDOWEVENT_RESTORED,   SDL_WINDOWEVENT_SHOWN,   SDL_WINDOWEVENT_FOCUS_GAINED,
                                  SDL_WINDOWEVENT_TAKE_FOCUS, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_ENTER};
// Maximise and back, then fullscreen and back (F11): the sizes change, the game stays in front.
const std::vector<int> RESIZE = {SDL_WINDOWEVENT_MOVED,        SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED,
                                 SDL_WINDOWEVENT_MAXIMIZED,    SDL_WINDOWEVENT_EXPOSED,      SDL_WINDOWEVENT_MOVED,
                                 SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED,     SDL_WINDOWEVENT_TAKE_FOCUS,
                                 SDL_WINDOWEVENT_MOVED,        SDL_WINDOWEVENT_RESIZED,      SDL_WINDOWEVENT_LEAVE};
const std::vector<int> CLOSE = {SDL_WINDOWEVENT_CLOSE, -1};  // -1: SDL_QUIT

std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Recording {
  const char* name;
  std::vector<int> events;
  std::vector<bool> pauses;  // what the pause handler hears, in order
};

void PrintTo(const Recording& r, std::ostream* os) { *os << r.name; }

class WindowLifecycleTest : public ::testing::TestWithParam<Recording> {};

TEST_P(WindowLifecycleTest, OnlyRealMinimiseRestoreAndCloseReachTheGame) {
  quintaro::testing_support::SetEnv("SDL_VIDEODRIVER", "dummy");
  AppOptions o;
  o.sound = false;
  App app(o);
  std::vector<bool> heard;
  app.SetPauseHandler([&](bool paused) { heard.push_back(paused); });
  for (int id : GetParam().events) {
    SDL_Event e{};
    if (id < 0) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = static_cast<Uint8>(id);
    }
    SDL_PushEvent(&e);
  }
  app.Frame(16'666'667);
  EXPECT_EQ(heard, GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(
    Recorded, WindowLifecycleTest,
    ::testing::Values(Recording{"launch", LAUNCH, {}},
                      Recording{"minimise", Then(LAUNCH, MINIMISE), {true}},
                      Recording{"minimise_restore", Then(Then(LAUNCH, MINIMISE), RESTORE), {true, false}},
                      Recording{"twice", Then(Then(Then(Then(LAUNCH, MINIMISE), RESTORE), MINIMISE), RESTORE),
                                {true, false, true, false}},
                      Recording{"maximise_and_fullscreen", Then(LAUNCH, RESIZE), {}},
                      Recording{"close", Then(LAUNCH, CLOSE), {true}},
                      Recording{"close_while_minimised", Then(Then(LAUNCH, MINIMISE), CLOSE), {true}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowLifecycle, NothingComesBackFromAClosedWindow) {
  WindowLifecycle life;
  EXPECT_EQ(life.Feed(WindowSignal::Closed), std::optional<bool>(true));
  EXPECT_EQ(life.Feed(WindowSignal::Restored), std::nullopt);
  EXPECT_EQ(life.Feed(WindowSignal::Foreground), std::nullopt);
  EXPECT_TRUE(life.Paused());
}

}  // namespace
}  // namespace quintaro
