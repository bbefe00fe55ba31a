// The windowed App on SDL's dummy video driver: no display is needed, yet the window path (event
// translation, letterbox, resize) runs as it does on a desktop.
#include "platform/App.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

class AppWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<App> app;
  int clicks = 0;
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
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

}  // namespace
}  // namespace quintaro
