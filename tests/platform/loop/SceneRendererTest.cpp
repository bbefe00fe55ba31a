// Draws a test scene headless with the software renderer and checks the picture: sliced image,
// tinted rectangle, masked children, outlined best-fit labels, pressed buttons. The PNG is kept in
// the build directory (test-scene.png) for a look.
#include "platform/loop/SceneRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Random.h"
#include "platform/loop/App.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/ResourceCache.h"
#include "support/TempDir.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Rgba {
  int r, g, b, a;
};
void PrintTo(const Rgba& c, std::ostream* os) { *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

// A square picture: a `border`-pixel frame in one colour around a centre in another.
void WriteFramePng(const fs::path& file, int size, int border, Rgba edge, Rgba mid) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool onEdge = x < border || y < border || x >= size - border || y >= size - border;
      const Rgba c = onEdge ? edge : mid;
      auto* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(c.r);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.b);
      p[3] = static_cast<std::uint8_t>(c.a);
    }
  auto bytes = Sprite::FromRgba(size, size, px).EncodePng();
  ASSERT_FALSE(bytes.empty());
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

class RenderTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp;
  fs::path dir;
  std::unique_ptr<App> app;
  Sprite shot;

  void SetUp() override {
    dir = temp.path();
    WriteFramePng(dir / "Images/frame.png", 30, 10, {220, 30, 30, 255}, {30, 60, 220, 255});
    WriteFramePng(dir / "Images/btn.png", 120, 6, {20, 20, 20, 255}, {40, 200, 60, 255});
    WriteFramePng(dir / "Images/btn_on.png", 120, 6, {20, 20, 20, 255}, {250, 220, 40, 255});
    WriteFramePng(dir / "Images/stripes.png", 20, 4, {255, 255, 255, 255}, {120, 0, 160, 255});
    std::ofstream(dir / "Images/broken.png") << "not a picture";
    ResourceCache::Clear();
    ResourceCache::SetRoot(dir.string());
    ResourceCache::SetSliceBorders("Images/frame", {10, 10, 10, 10});
    AppOptions o;
    o.headless = true;
    app = std::make_unique<App>(o);
  }
  void TearDown() override {
    app.reset();
    ResourceCache::Clear();
    ResourceCache::SetRoot(QUINTARO_ASSET_DIR);
  }
  Node* Add(Node* n, Node* parent, Vec2 pos) {
    n->SetParent(parent);
    n->SetLocalPosition(pos);
    return n;
  }
  // Pixel of the last screenshot at a canvas point.
  Rgba At(Vec2 p) {
    const int x = static_cast<int>(p.x + 320), y = static_cast<int>(568 - p.y);
    const std::uint32_t v = shot.PixelRgba(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
            static_cast<int>(v & 255)};
  }
  void Shoot(const std::string& name) {
    const fs::path file = dir / name;
    std::string error;
    app->Draw();
    ASSERT_TRUE(app->SaveScreenshot(file.string(), &error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    shot = Sprite::Decode(bytes);
    ASSERT_TRUE(shot);
  }
};

MATCHER_P4(IsColor, r, g, b, tol, "") {
  return std::abs(arg.r - r) <= tol && std::abs(arg.g - g) <= tol && std::abs(arg.b - b) <= tol;
}

TEST_F(RenderTest, TestSceneLooksRight) {
  Scene& scene = app->GetScene();
  Node* root = &scene.Root();
  EXPECT_EQ(app->CanvasSize(), (Vec2{640, 1136}));
  Node* backdrop = Add(CreateImage("", app->CanvasSize(), Color{0, 0, 0.25f, 1}), root, {0, 0});

  // Sliced: the 10-unit frame keeps its width on a 300 x 120 element.
  Add(CreateImage("Images/frame", {300, 120}, Color::White()), backdrop, {0, 420});
  // Native size ignores the mode; a broken picture is a plain rectangle in the colour.
  Add(CreateImage("Images/frame", {0, 0}, Color::White()), backdrop, {-250, 420});
  Add(CreateImage("Images/broken", {40, 40}, Color{0, 1, 0, 1}), backdrop, {250, 420});
  // Half-transparent red over the backdrop.
  Add(CreateImage("", {200, 100}, Color{1, 0, 0, 0.5f}), backdrop, {-150, 220});

  // Masked window with a tall child and a nested mask.
  Node* panel = Add(CreateImage("", {170, 280}, Color{0.1f, 0.1f, 0.1f, 1}), backdrop, {150, 220});
  panel->AddComponent<Mask>();
  Add(CreateImage("Images/stripes", {120, 600}, Color::White()), panel, {0, 0});
  Node* inner = Add(CreateImage("", {60, 60}, Color{0, 0, 0, 0}), panel, {0, -100});
  inner->AddComponent<Mask>();
  Add(CreateImage("", {200, 200}, Color{1, 1, 0, 1}), inner, {0, 0});

  // Labels: outlined, best fit that never grows past 45, and one that must shrink.
  Node* title = Add(CreateLabel(FONT, "QUINTARO", 45, Color{1, 1, 0.75f, 1}, Vec2{400, 80}), backdrop, {0, 20});
  title->GetComponent<Label>()->SetOutline({0.59f, 0, 0, 1}, {2, -2});
  Node* longText = Add(CreateLabel(FONT, "Collect free 50 CREDITS every 4 hours!", 30, Color::White(), Vec2{300, 40}),
                       backdrop, {0, -60});
  longText->GetComponent<Label>()->SetOutline({0, 0, 0, 1});
  Node* right = Add(CreateLabel(FONT, "1,500", 45, Color{1, 0, 0, 1}, Vec2{210, 100}, 5), backdrop, {0, -160});
  right->GetComponent<Label>()->SetOutline({0.5882353f, 0, 0, 1});
  Node* twoLines = Add(CreateLabel(FONT, "Watch a Video ad\nand get free 30 CREDITS!", 30, Color{1, 1, 0.75f, 1},
                                   Vec2{400, 100}),
                       backdrop, {0, -270});
  (void)twoLines;

  // Buttons: colour tint held down, sprite swap held down, one released for comparison.
  Node* tint = Add(CreateButton("Images/btn", {0, 0}), backdrop, {-200, -420});
  Node* swap = Add(CreateButton("Images/btn", {0, 0}, nullptr, "Images/btn_on"), backdrop, {0, -420});
  Add(CreateButton("Images/btn", {0, 0}), backdrop, {200, -420});
  scene.PointerDown({1, tint->WorldPosition()});
  scene.PointerDown({2, swap->WorldPosition()});

  app->Frame(16'666'667);
  Shoot("test-scene.png");

  EXPECT_THAT(At({0, 0}), IsColor(0, 0, 64, 1));                 // backdrop
  EXPECT_THAT(At({-145, 420}), IsColor(220, 30, 30, 1));         // sliced: left border, 5 units in
  EXPECT_THAT(At({-135, 420}), IsColor(30, 60, 220, 1));         // 15 units in: the stretched middle
  EXPECT_THAT(At({0, 475}), IsColor(220, 30, 30, 1));            // top border
  EXPECT_THAT(At({0, 460}), IsColor(30, 60, 220, 1));
  EXPECT_THAT(At({-250, 420}), IsColor(30, 60, 220, 1));         // native 30 x 30
  EXPECT_THAT(At({-250, 440}), IsColor(0, 0, 64, 1));            // ... and no larger
  EXPECT_THAT(At({250, 420}), IsColor(0, 255, 0, 1));            // broken picture: plain rectangle
  EXPECT_THAT(At({-150, 220}), IsColor(128, 0, 32, 2));          // 50 % red over dark blue
  EXPECT_THAT(At({150, 220}), IsColor(120, 0, 160, 1));          // stripes inside the mask
  EXPECT_THAT(At({150, 375}), IsColor(0, 0, 64, 1));             // clipped above the 280-high window
  EXPECT_THAT(At({150, 65}), IsColor(0, 0, 64, 1));              // and below
  EXPECT_THAT(At({150, -100 + 220}), IsColor(255, 255, 0, 1));   // nested mask shows its child...
  EXPECT_THAT(At({150, -100 + 220 + 40}), IsColor(120, 0, 160, 1));  // ...only inside its 60 x 60
  EXPECT_THAT(At({-200, -420}), IsColor(31, 157, 47, 2));        // tint pressed: 0.784 x green
  EXPECT_THAT(At({200, -420}), IsColor(40, 200, 60, 1));         // released
  EXPECT_THAT(At({0, -420}), IsColor(250, 220, 40, 1));          // swapped to the pressed picture

  auto* titleLabel = title->GetComponent<Label>();
  EXPECT_EQ(titleLabel->DrawnFontSize(), 45);
  const int longSize = longText->GetComponent<Label>()->DrawnFontSize();
  EXPECT_LT(longSize, 30);
  EXPECT_GE(longSize, Label::DEFAULT_BEST_FIT_MIN);

  // Some text colour and some outline colour inside the title's rectangle, nothing outside it.
  int text = 0, outline = 0;
  for (int y = 20 - 40; y <= 20 + 40; ++y)
    for (int x = -200; x <= 200; ++x) {
      const Rgba c = At({static_cast<float>(x), static_cast<float>(y)});
      if (c.r > 240 && c.g > 240 && c.b > 170) ++text;
      if (c.r > 130 && c.r < 170 && c.g < 20 && c.b < 20) ++outline;
    }
  EXPECT_GT(text, 500);
  EXPECT_GT(outline, 200);

  // Right alignment: the last digit ends near the right edge, the left part stays empty.
  bool leftEmpty = true, nearRight = false;
  for (int y = -190; y <= -130; ++y) {
    for (int x = -100; x < -50; ++x) leftEmpty &= At({static_cast<float>(x), static_cast<float>(y)}).r == 0;
    for (int x = 85; x <= 105; ++x) nearRight |= At({static_cast<float>(x), static_cast<float>(y)}).r > 200;
  }
  EXPECT_TRUE(leftEmpty);
  EXPECT_TRUE(nearRight);

  scene.PointerUp({1, tint->WorldPosition()});
  scene.PointerUp({2, swap->WorldPosition()});
}

TEST_F(RenderTest, AFrameWithoutChangesRasterisesNoText) {
  Node* root = &app->GetScene().Root();
  Node* a = Add(CreateLabel(FONT, "1,000", 45, Color{1, 0, 0, 1}, Vec2{210, 100}, 5), root, {0, 0});
  Add(CreateLabel(FONT, "CREDITS", 25, Color::White(), Vec2{200, 100}), root, {0, 100});
  app->Frame(16'666'667);
  app->Draw();
  const auto before = Label::RasterCount();
  for (int i = 0; i < 5; ++i) {
    app->Frame(16'666'667);
    app->Draw();
  }
  EXPECT_EQ(Label::RasterCount(), before);
  auto* label = a->GetComponent<Label>();
  label->SetText("1,000");  // same text: nothing to do
  label->SetColor({1, 0, 0, 1});
  app->Draw();
  EXPECT_EQ(Label::RasterCount(), before);
  label->SetText("1,321");
  app->Draw();
  EXPECT_EQ(Label::RasterCount(), before + 1);
  a->SetLocalPosition(5, 5);  // moving is not a change of the text
  a->SetLocalScale(1.2f);
  app->Draw();
  EXPECT_EQ(Label::RasterCount(), before + 1);
}

TEST_F(RenderTest, MissingFontDrawsNothingAndDoesNotCrash) {
  Node* n = Add(CreateLabel("Fonts/NoSuchFont", "text", 30, Color::White(), Vec2{200, 50}), &app->GetScene().Root(),
                {0, 0});
  std::ofstream(dir / "Fonts/Broken.ttf") << "garbage";
  Node* b = Add(CreateLabel("Fonts/Broken", "text", 30, Color::White(), Vec2{200, 50}), &app->GetScene().Root(),
                {0, 100});
  app->Draw();
  EXPECT_EQ(n->GetComponent<Label>()->DrawnFontSize(), 0);
  EXPECT_EQ(b->GetComponent<Label>()->DrawnFontSize(), 0);
  Shoot("missing-font.png");
  EXPECT_THAT(At({0, 0}), IsColor(0, 0, 0, 0));
}

// Damage drawing must give exactly the picture a full redraw gives, whatever changed.
TEST_F(RenderTest, DrawingOnlyTheDamageMatchesAFullRedraw) {
  Scene& scene = app->GetScene();
  Node* root = &scene.Root();
  Node* backdrop = Add(CreateImage("", app->CanvasSize(), Color{0, 0, 0.25f, 1}), root, {0, 0});
  std::vector<Node*> nodes;
  for (int i = 0; i < 12; ++i)
    nodes.push_back(Add(CreateImage(i % 3 == 0 ? "Images/frame" : "Images/btn", {i % 2 ? 0.f : 90.f, i % 2 ? 0.f : 70.f},
                                    Color{1, 1, 1, i % 4 == 0 ? 0.6f : 1.f}),
                        backdrop, {-250.f + 45 * i, 300.f - 40 * i}));
  Node* window = Add(CreateImage("Images/frame", {200, 300}, Color::White()), backdrop, {100, -200});
  window->AddComponent<Mask>();
  for (int k = 0; k < 6; ++k) {
    Node* cell = Add(CreateImage("Images/stripes", {0, 0}, Color::White()), window, {0, -200.f + 90 * k});
    cell->SetLocalScale(0.95f);
    nodes.push_back(cell);
  }
  Node* text = Add(CreateLabel(FONT, "1,000", 45, Color{1, 0, 0, 1}, Vec2{210, 100}, 5), backdrop, {-150, -350});
  text->GetComponent<Label>()->SetOutline({0.59f, 0, 0, 1});
  Node* button = Add(CreateButton("Images/btn", {0, 0}), backdrop, {-200, -480});

  int partialRounds = 0;
  auto grab = [&](bool incremental) {
    app->SetIncrementalDrawing(incremental);
    app->Draw();
    if (incremental && app->Stats().damagedPixels >= 0) ++partialRounds;
    shot = app->Capture();
    std::vector<std::uint32_t> px;
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x) px.push_back(shot.PixelRgba(x, y));
    return px;
  };
  GameRandom rnd(11);
  for (int round = 0; round < 12; ++round) {
    app->SetIncrementalDrawing(true);
    app->Draw();
    app->Draw();  // incremental from here on
    // A few changes of every kind.
    for (int c = 0; c < 4; ++c) {
      Node* n = nodes[static_cast<std::size_t>(rnd.Rand(0, static_cast<int>(nodes.size())))];
      switch (rnd.Rand(0, 6)) {
        case 0: n->SetActive(!n->ActiveSelf()); break;
        case 1: n->SetLocalPosition(n->LocalPosition() + Vec2{static_cast<float>(rnd.Rand(-30, 30)), static_cast<float>(rnd.Rand(-30, 30))}); break;
        case 2: n->GetComponent<Image>()->SetColor({1, 1, 1, rnd.Rand(0, 3) * 0.5f}); break;
        case 3: n->SetLocalScale(0.9f + 0.05f * static_cast<float>(rnd.Rand(0, 4))); break;
        case 4: n->SetParent(backdrop); break;  // moves it to the end of the drawing order
        default: n->SetSize({static_cast<float>(rnd.Rand(20, 200)), static_cast<float>(rnd.Rand(20, 200))}); break;
      }
    }
    text->GetComponent<Label>()->SetText(std::to_string(1000 + 37 * round));
    if (round % 3 == 0) scene.PointerDown({1, button->WorldPosition()});
    if (round % 3 == 1) scene.PointerUp({1, button->WorldPosition()});
    if (round == 5) {
      nodes.back()->Destroy();
      nodes.pop_back();
      nodes.push_back(Add(CreateImage("", {60, 60}, Color{0, 1, 1, 0.5f}), window, {40, 40}));
    }
    app->Frame(16'666'667);
    const auto partial = grab(true);
    const auto full = grab(false);
    ASSERT_EQ(partial.size(), full.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < full.size(); ++i) differ += partial[i] != full[i];
    ASSERT_EQ(differ, 0u) << "round " << round;
  }
  EXPECT_GE(partialRounds, 8);  // most rounds really drew only their damage
}

// Headless drawing blits pictures straight into the surface, only their inked parts when blending,
// and leaves out what an opaque item hides; none of it may change the picture. The same scene is
// drawn by renderers of its own: the software renderer from textures, everything every frame (the
// reference); straight into a surface everything; the same with culling; damage only with culling.
// Opaque pictures, fills and prepared copies move over and away from pictures with transparent
// parts, texts and blended items between the frames.
TEST_F(RenderTest, DirectBlitsAndCullingMatchTheRendererDrawingEverything) {
  WriteFramePng(dir / "Images/ring.png", 40, 8, {250, 250, 250, 200}, {0, 0, 0, 0});
  Scene& scene = app->GetScene();
  Node* root = &scene.Root();
  Node* backdrop = Add(CreateImage("", app->CanvasSize(), Color{0, 0, 0.25f, 1}), root, {0, 0});
  // Opaque over everything but a strip at the bottom, so the clearing is needed only sometimes.
  Node* cabinet = Add(CreateImage("Images/btn", {640, 1100}, Color::White()), backdrop, {0, 18});
  std::vector<Node*> nodes;
  const char* pictures[] = {"Images/frame", "Images/btn", "Images/ring", "", "Images/stripes"};
  for (int i = 0; i < 15; ++i) {
    const bool sized = i % 2 == 0;
    Node* n = CreateImage(pictures[i % 5], {sized ? 90.f + 10 * (i % 3) : 0.f, sized ? 70.f : 0.f},
                          Color{1, 1, 1, i % 4 == 0 ? 0.6f : 1.f});
    nodes.push_back(Add(n, i % 3 ? cabinet : backdrop, {-280.f + 40 * i, 400.f - 60 * i}));
  }
  Node* window = Add(CreateImage("Images/frame", {200, 300}, Color::White()), cabinet, {100, -200});
  window->AddComponent<Mask>();
  for (int k = 0; k < 5; ++k) {
    Node* cell = Add(CreateImage(k % 2 ? "Images/stripes" : "Images/ring", {0, 0}, Color::White()), window,
                     {0, -200.f + 90 * k});
    cell->SetLocalScale(0.95f);
    nodes.push_back(cell);
  }
  // Opaque covers: a fill, a stretched picture (drawn from its prepared copy) and a sliced one.
  for (Node* cover : {CreateImage("", {160, 160}, Color{0.2f, 0.7f, 0.1f, 1}), CreateImage("Images/stripes", {150, 120}, 0),
                      CreateImage("Images/frame", {180, 140}, Color::White())})
    nodes.push_back(Add(cover, cabinet, {0, 0}));
  Node* text = Add(CreateLabel(FONT, "1,000", 45, Color{1, 0, 0, 1}, Vec2{210, 100}, 5), cabinet, {-150, -350});
  text->GetComponent<Label>()->SetOutline({0.59f, 0, 0, 1});
  nodes.push_back(text);

  struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<SceneRenderer> drawer;
  };
  auto make = [](bool direct, bool culling, bool incremental) {
    Target t{SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_ARGB8888), nullptr, nullptr};
    t.renderer = SDL_CreateSoftwareRenderer(t.surface);
    t.drawer = std::make_unique<SceneRenderer>(t.renderer, direct ? t.surface : nullptr, true);
    t.drawer->SetCulling(culling);
    t.drawer->SetIncremental(incremental);
    return t;
  };
  Target targets[] = {make(false, false, false), make(true, false, false), make(true, true, false),
                      make(true, true, true)};
  const Viewport vp{0, 0, 1, app->CanvasSize()};
  auto same = [&](const Target& a, const Target& b) {
    for (int y = 0; y < a.surface->h; ++y)
      if (std::memcmp(static_cast<const Uint8*>(a.surface->pixels) + y * a.surface->pitch,
                      static_cast<const Uint8*>(b.surface->pixels) + y * b.surface->pitch,
                      static_cast<std::size_t>(a.surface->w) * 4) != 0)
        return false;
    return true;
  };

  GameRandom rnd(7);
  int coveredFrames = 0, partialFrames = 0;
  for (int round = 0; round < 40; ++round) {
    for (auto& t : targets) t.drawer->Draw(scene, vp);
    ASSERT_TRUE(same(targets[0], targets[1])) << "straight into the surface, round " << round;
    ASSERT_TRUE(same(targets[0], targets[2])) << "with culling, round " << round;
    ASSERT_TRUE(same(targets[0], targets[3])) << "damage drawing with culling, round " << round;
    coveredFrames += targets[2].drawer->Stats().covered > 0;
    partialFrames += targets[3].drawer->Stats().damagedPixels >= 0;
    for (int c = 0; c < 3; ++c) {
      Node* n = nodes[static_cast<std::size_t>(rnd.Rand(0, static_cast<int>(nodes.size())))];
      switch (rnd.Rand(0, 5)) {
        case 0: n->SetActive(!n->ActiveSelf()); break;
        case 1: n->SetLocalPosition(Vec2{static_cast<float>(rnd.Rand(-300, 300)), static_cast<float>(rnd.Rand(-500, 500))}); break;
        case 2: n->SetParent(rnd.Rand(0, 2) ? cabinet : backdrop); break;  // to the top of the drawing order
        case 3: n->SetLocalScale(0.9f + 0.1f * static_cast<float>(rnd.Rand(0, 4))); break;
        default:
          if (auto* img = n->GetComponent<Image>()) img->SetColor({1, 1, 1, rnd.Rand(0, 3) * 0.5f});
          break;
      }
    }
    if (round % 10 == 9) cabinet->SetActive(!cabinet->ActiveSelf());
  }
  EXPECT_GE(coveredFrames, 20);
  EXPECT_GE(partialFrames, 20);
  for (auto& t : targets) {
    t.drawer.reset();
    SDL_DestroyRenderer(t.renderer);
    SDL_FreeSurface(t.surface);
  }
}

struct CanvasCase {
  float w, h;
  Vec2 canvas;
};
void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class Canvas : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(Canvas, AlwaysHoldsTheDesignRectangle) {
  const Vec2 c = ComputeCanvas(GetParam().w, GetParam().h);
  EXPECT_NEAR(c.x, GetParam().canvas.x, 0.01);
  EXPECT_NEAR(c.y, GetParam().canvas.y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Render, Canvas,
                         ::testing::Values(CanvasCase{1080, 1920, {640, 1137.78f}}, CanvasCase{1440, 2560, {640, 1137.78f}},
                                           CanvasCase{1536, 2048, {852, 1136}}, CanvasCase{640, 1136, {640, 1136}},
                                           CanvasCase{1920, 1080, {2019.56f, 1136}}));

TEST(RenderSurface, WideTargetLetterboxesNothingAndMapsPixelsToTheCanvas) {
  AppOptions o;
  o.headless = true;
  o.width = 768;
  o.height = 1024;
  App app(o);
  EXPECT_NEAR(app.CanvasSize().x, 852, 0.01);
  EXPECT_NEAR(app.PixelsPerUnit(), 1024.f / 1136.f, 1e-4);
  const Vec2 centre = app.PixelToCanvas(384, 512);
  EXPECT_NEAR(centre.x, 0, 1e-3);
  EXPECT_NEAR(centre.y, 0, 1e-3);
  const Vec2 topLeft = app.PixelToCanvas(0, 0);
  EXPECT_NEAR(topLeft.x, -426, 0.01);
  EXPECT_NEAR(topLeft.y, 568, 0.01);
}

}  // namespace
}  // namespace quintaro
