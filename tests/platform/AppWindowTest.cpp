// The windowed App on SDL's dummy video driver: no display is needed, yet the window path (event
// translation, letterbox, resize) runs as it does on a desktop.
#include "platform/App.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/ElementFactory.h"
#include "support/Env.h"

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

}  // namespace
}  // namespace quintaro
