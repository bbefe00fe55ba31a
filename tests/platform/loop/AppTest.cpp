// The windowed App on SDL's dummy video driver: no display is needed, yet the window path (event
// translation, letterbox, resize) runs as it does on a desktop.
#include "platform/loop/App.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

#include "support/Env.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

class AppWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<App> app;
  int clicks = 0;
  void SetUp() override {
    quintaro::testing_support::SetEnv("SDL_VIDEODRIVER", "dummy");
    AppOptions o;
    o.width = 640;
    o.height = 1136;
    o.sound = false;
    app = std::make_unique<App>(o);
    Node* b = CreateButton("", {100, 100}, [this] { ++clicks; });
    b->SetParent(&app->GetScene().Root());
    b->SetLocalPosition(-200, 300);
  }
  void TearDown() override { app.reset(); }
  // The pixel of a canvas point in the window as it is now.
  SDL_Point Pixel(Vec2 p) {
    const float ppu = app->PixelsPerUnit();
    const Vec2 o = app->PixelToCanvas(0, 0);  // canvas point of pixel (0, 0)
    return {static_cast<int>((p.x - o.x) * ppu), static_cast<int>((o.y - p.y) * ppu)};
  }
  void Push(Uint32 type, SDL_Point px) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = px.x;
    e.button.y = px.y;
    SDL_PushEvent(&e);
  }
};

TEST_F(AppWindowTest, MouseClicksReachTheSceneThroughTheEventLoop) {
  EXPECT_FALSE(app->IsHeadless());
  const Vec2 canvas = app->CanvasSize();
  EXPECT_GE(canvas.x, 640);
  EXPECT_GE(canvas.y, 1136);
  Push(SDL_MOUSEBUTTONDOWN, Pixel({-200, 300}));
  Push(SDL_MOUSEBUTTONUP, Pixel({-200, 300}));
  app->Frame(16'666'667);
  EXPECT_EQ(clicks, 1);
  // Touch: the finger comes in fractions of the window (here as big as the drawing target).
  const SDL_Point p = Pixel({-200, 300});
  const Vec2 size = app->ScreenSize();
  const float w = size.x, h = size.y;
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 3;
  f.tfinger.x = static_cast<float>(p.x) / w;
  f.tfinger.y = static_cast<float>(p.y) / h;
  SDL_PushEvent(&f);
  f.type = SDL_FINGERUP;
  SDL_PushEvent(&f);
  app->Frame(16'666'667);
  EXPECT_EQ(clicks, 2);
}

TEST_F(AppWindowTest, KeysArriveByNameAndQuitEndsTheLoop) {
  std::string key;
  app->GetScene().AddKeyHandler([&](const KeyEvent& k) { key = k.name; });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  app->Frame(0);
  EXPECT_EQ(key, "escape");
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_EQ(app->Run(), 0);  // returns after the first frames
  EXPECT_TRUE(app->QuitRequested());
}

// The window keeps its frame in a texture and redraws only what changed into it: a frame that
// changes nothing is not presented, a hidden window not drawn, and the kept frame always holds
// the picture a full repaint makes.
TEST_F(AppWindowTest, PresentsOnlyChangedFramesAndKeepsTheFullPicture) {
  Node* root = &app->GetScene().Root();
  Node* back = CreateImage("", app->CanvasSize(), Color{0, 0, 0.25f, 0.8f});  // see-through: damage is cleared
  back->SetParent(root);
  std::vector<Node*> boxes;
  for (int i = 0; i < 6; ++i) {
    Node* n = CreateImage("", {80, 60}, Color{1, 0.2f * i, 0, i % 2 ? 0.5f : 1.f});
    n->SetParent(back);
    n->SetLocalPosition(-200.f + 70 * i, 200.f - 90 * i);
    boxes.push_back(n);
  }
  auto pixels = [&] {
    const Sprite s = app->Capture();
    std::vector<std::uint32_t> px;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) px.push_back(s.PixelRgba(x, y));
    return px;
  };
  app->Frame(16'666'667);
  const std::int64_t first = app->PresentedFrames();
  EXPECT_EQ(first, 1);
  app->Frame(16'666'667);
  EXPECT_EQ(app->PresentedFrames(), first) << "nothing changed";

  for (int round = 0; round < 4; ++round) {
    boxes[static_cast<std::size_t>(round)]->SetLocalPosition(30.f * round, -40.f * round);
    boxes[5 - static_cast<std::size_t>(round)]->SetActive(round % 2 == 0);
    app->Frame(16'666'667);
    EXPECT_EQ(app->PresentedFrames(), first + round + 1);
    EXPECT_GT(app->Stats().damagedPixels, 0) << "only the damage is redrawn";
    const auto kept = pixels();
    app->SetIncrementalDrawing(false);
    app->Draw();
    ASSERT_EQ(kept, pixels()) << "round " << round;
    app->SetIncrementalDrawing(true);
    app->Draw();
  }

  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_HideWindow(window);
  const std::int64_t shown = app->PresentedFrames();
  boxes[0]->SetLocalPosition(-100, -100);
  app->Frame(16'666'667);
  EXPECT_EQ(app->PresentedFrames(), shown) << "a hidden window is not drawn";
  SDL_ShowWindow(window);
  app->Frame(16'666'667);
  EXPECT_EQ(app->PresentedFrames(), shown + 1);
}

TEST_F(AppWindowTest, CtrlQAndCtrlWQuitAsAClosingWindowDoes) {
  std::vector<std::string> keys;
  app->GetScene().AddKeyHandler([&](const KeyEvent& k) { keys.push_back(k.name); });
  std::vector<bool> pauses;
  app->SetPauseHandler([&](bool paused) { pauses.push_back(paused); });
  auto press = [](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  press(SDLK_q, KMOD_NONE);  // a plain Q is the game's
  app->Frame(0);
  EXPECT_FALSE(app->QuitRequested());
  EXPECT_EQ(keys, std::vector<std::string>{"q"});
  for (Uint16 mod : {KMOD_LCTRL, KMOD_RCTRL}) {
    for (SDL_Keycode sym : {SDLK_q, SDLK_w}) {
      AppOptions o;
      o.sound = false;
      app.reset();
      app = std::make_unique<App>(o);
      pauses.clear();
      app->SetPauseHandler([&](bool paused) { pauses.push_back(paused); });
      press(sym, mod);
      app->Frame(0);
      EXPECT_TRUE(app->QuitRequested()) << SDL_GetKeyName(sym);
      EXPECT_EQ(pauses, std::vector<bool>{true});
    }
  }
}

// The stored placement is where the window opens, and what it writes back when it closes.
TEST(AppWindowPlacement, TheWindowOpensAsStoredAndWritesItsPlaceBack) {
  quintaro::testing_support::SetEnv("SDL_VIDEODRIVER", "dummy");
  struct Case {
    const char* stored;  // nullptr: no file yet
    const char* written;
  };
  // The dummy display is 1024 x 768.
  const Case cases[] = {
      {nullptr, "width=398\nheight=706\nx=313\ny=31\nfullscreen=0\n"},          // default, shrunk and centred
      {"width=400\nheight=700\nx=10\ny=20\n", "width=400\nheight=700\nx=10\ny=20\nfullscreen=0\n"},
      {"width=100\nheight=90\nx=5\ny=5\n", "width=320\nheight=568\nx=5\ny=5\nfullscreen=0\n"},  // the minimum
      {"width=400\nheight=700\nx=5000\ny=20\n", "width=400\nheight=700\nx=312\ny=34\nfullscreen=0\n"},  // off every display
      {"width=400\nheight=700\nx=10\ny=20\nfullscreen=1\n", "width=400\nheight=700\nx=10\ny=20\nfullscreen=1\n"},
      {"width=oops\n", "width=398\nheight=706\nx=313\ny=31\nfullscreen=0\n"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const auto file = dir / "window.conf";
    if (c.stored) testing_support::WriteFile(file, c.stored);
    AppOptions o;
    o.sound = false;
    o.placementFile = file;
    App app(o);
    if (c.stored && std::string(c.stored).find("fullscreen=1") != std::string::npos) {
      EXPECT_EQ(app.ScreenSize().x, 1024);
      EXPECT_EQ(app.ScreenSize().y, 768);
    }
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(testing_support::ReadFile(file), c.written) << (c.stored ? c.stored : "(none)");
  }
}

}  // namespace
}  // namespace quintaro
