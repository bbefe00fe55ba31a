// One frame of a scene shaped like the main screen, headless with the software renderer at
// 640 x 1136: about 200 images (cabinet, 66 reel cells in three masked windows, 56 light pairs,
// meters, buttons), 25 labels with outlines and best fit, 3 masks. "Lights" runs the idle light
// chase; "Busy" also spins all three reels every frame; "Idle" changes nothing and must rasterise
// no text (the text_rasters counter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/loop/App.h"
#include "platform/scene/Label.h"
#include "platform/scene/ResourceCache.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A picture with a soft transparent edge, so blending is exercised like real art.
void WritePicture(const fs::path& file, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Widening w before the multiplication makes the whole product size_t arithmetic, and px holds
  // four bytes per pixel, row by row.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      // Distance in pixels to the nearest border, 0 on the outermost ring. Alpha climbs 0, 60,
      // 120, 180 over the first four rings and is 255 from the fifth inwards.
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      p[0] = r;
      // Green varies by column and wraps at 256, so the picture is not one flat colour: with g =
      // 20, column 235 gives 255 and column 236 starts again at 0.
      p[1] = static_cast<std::uint8_t>((g + x) & 255);
      p[2] = b;
      p[3] = static_cast<std::uint8_t>(edge >= 4 ? 255 : 60 * edge);
    }
  auto png = Sprite::FromRgba(w, h, px).EncodePng();
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size()));
}

// Moves a reel's cells down by a distance proportional to dt, about 42.86 units for a dt of 1/60
// s, and recycles those that pass the bottom.
struct Spinner : Component {
  std::vector<Node*> cells;
  void FixedUpdate(float dt) override {
    for (Node* c : cells) {
      Vec2 p = c->LocalPosition();
      p.y -= 2571.4285f * dt;
      // Adding the full strip length, 22 cells of 90 units, instead of assigning a fixed top
      // position keeps the overshoot, so the spacing stays even: a cell at -280 goes to 1700. One
      // addition is enough as long as a step is shorter than the 1980-unit strip. The constants
      // must match the cell count and pitch used in MainScreen.
      if (p.y <= -270) p.y += 22 * 90;
      c->SetLocalPosition(p);
    }
  }
};

// Lights two runs of four neighbours, half a ring apart, and moves both on by one light per
// update. The literals 56 and 28 require lights to hold at least 56 entries, which MainScreen
// provides.
struct Chase : Component {
  std::vector<Node*> lights;
  int stage = 0;
  void Update(float) override {
    ++stage;
    // Everything goes dark before the eight are lit, so the light that has just left each run
    // needs no tracking. At stage 54 the lit ones are 54, 55, 0, 1 and 26, 27, 28, 29.
    for (std::size_t k = 0; k < lights.size(); ++k) lights[k]->SetActive(false);
    for (int i = 0; i < 4; ++i) {
      lights[static_cast<std::size_t>(stage + i) % 56]->SetActive(true);
      lights[static_cast<std::size_t>(stage + i + 28) % 56]->SetActive(true);
    }
  }
};

// Builds the scene and draws it once. The spinner and chase pointers are kept so that each
// benchmark can switch off the motion it does not want to measure.
struct MainScreen {
  std::unique_ptr<App> app;
  Spinner* spinners[3] = {};
  Chase* chase = nullptr;
  int images = 0, labels = 0;

  MainScreen() {
    const fs::path dir = fs::temp_directory_path() / "quintaro-bench-assets";
    WritePicture(dir / "Images/bg.png", 640, 1136, 90, 20, 30);
    WritePicture(dir / "Images/item.png", 150, 80, 200, 40, 40);
    WritePicture(dir / "Images/light_off.png", 24, 24, 80, 80, 80);
    WritePicture(dir / "Images/light_on.png", 24, 24, 255, 230, 120);
    WritePicture(dir / "Images/reel.png", 40, 40, 240, 240, 240);
    WritePicture(dir / "Images/bt.png", 100, 90, 40, 160, 40);
    WritePicture(dir / "Images/number_bg.png", 40, 40, 10, 10, 10);
    ResourceCache::SetRoot(dir.string());
    for (const char* s : {"Images/reel", "Images/number_bg"}) ResourceCache::SetSliceBorders(s, {12, 12, 12, 12});

    AppOptions o;
    o.headless = true;
    app = std::make_unique<App>(o);
    Node* root = &app->GetScene().Root();
    // Attaches and places a node and counts it by its components. Nodes parented directly, such as
    // the reels and the light holder, stay out of the counts.
    auto add = [&](Node* n, Node* parent, Vec2 pos) {
      n->SetParent(parent);
      n->SetLocalPosition(pos);
      if (n->GetComponent<Image>()) ++images;
      if (n->GetComponent<Label>()) ++labels;
      return n;
    };
    Node* backdrop = add(CreateImage("", app->CanvasSize(), Color{0, 0, 0.25f, 1}), root, {0, 0});
    Node* cabinet = add(CreateImage("Images/bg", {0, 0}, Color::White()), backdrop, {0, 0});
    add(CreateButton("", {640, 220}), cabinet, {0, 460});
    add(CreateButton("Images/bt", {0, 0}), cabinet, {285, 533});
    for (int i = 0; i < 3; ++i) {
      const float x = -195.f + 195.f * i;
      Node* panel = add(CreateImage("Images/reel", {170, 280}, Color::White()), cabinet, {x, -100});
      panel->AddComponent<Mask>();
      Node* reel = Node::Create("Reel");
      reel->SetParent(panel);
      spinners[i] = reel->AddComponent<Spinner>();
      // The cells start at -90, 0, 90 and so on up to 1800. Only the first three offsets are
      // within the panel's half height of 140, so most of the strip begins outside the window.
      for (int k = 0; k < 22; ++k) {
        Node* cell = add(CreateImage("Images/item", {0, 0}, Color::White()), reel, {0, (k - 1) * 90.f});
        cell->SetLocalScale(0.95f);
        spinners[i]->cells.push_back(cell);
      }
      // A child of the cabinet, not of the masked panel, and added after it as a translucent layer
      // over the window.
      add(CreateImage("Images/reel", {194, 280}, Color{1, 1, 1, 0.6f}), cabinet, {x, -100});
    }
    Node* holder = Node::Create();
    holder->SetParent(cabinet);
    holder->SetLocalPosition(0, -100);
    chase = holder->AddComponent<Chase>();
    // Both images of a pair share one position, but only the lit one is given to the chase; the
    // unlit one stays active beneath it.
    auto light = [&](float x, float y) {
      add(CreateImage("Images/light_off", {0, 0}, Color{1, 1, 1, 0.5f}), holder, {x, y});
      chase->lights.push_back(add(CreateImage("Images/light_on", {0, 0}, Color::White()), holder, {x, y}));
    };
    // The four runs go once round the rectangle, 19 + 9 + 19 + 9 = 56 lights, so neighbours in the
    // list are neighbours on screen. Index k + 28 is then the opposite light: 0 is at (-279, 148)
    // and 28 at (279, -148). Reordering the loops would break up the chase.
    for (int n = 0; n < 19; ++n) light(-279.f + 31 * n, 148);
    for (int n = 0; n < 9; ++n) light(295, 124.f - 31 * n);
    for (int n = 0; n < 19; ++n) light(279.f - 31 * n, -148);
    for (int n = 0; n < 9; ++n) light(-295, -124.f + 31 * n);
    add(CreateImage("", {600, 6}, Color{1, 0.2f, 0.2f, 0.8f}), cabinet, {0, -100});
    struct Meter {
      float x, w;
      const char *ghost, *value, *caption;
    };
    for (auto m : {Meter{215, 64, "8", "3", "BET"}, Meter{80, 150, "88,888", "250", "WINNINGS"},
                   Meter{-150, 252, "888,888,888", "1,500", "CREDITS"}}) {
      Node* box = add(CreateImage("Images/number_bg", {m.w, 56}, Color::White()), cabinet, {m.x, -310});
      const Vec2 rect{m.w - 30, 100};
      // The ghost and the value share size, rectangle and position, so the value lies exactly over
      // the faint digits.
      add(CreateLabel(FONT, m.ghost, 45, Color{0.39f, 0.35f, 0.35f, 0.5f}, rect, 5), box, {0, 5});
      Node* v = add(CreateLabel(FONT, m.value, 45, Color{1, 0, 0, 1}, rect, 5), box, {0, 5});
      v->GetComponent<Label>()->SetOutline({0.5882353f, 0, 0, 1});
      add(CreateLabel(FONT, m.caption, 25, Color::White(), Vec2{200, 100}), box, {0, 40});
    }
    for (int b = 0; b < 5; ++b) add(CreateButton("Images/bt", {0, 0}), cabinet, {220.f - 110 * b, -400});
    // More captions, as the popups and banners add.
    for (int k = 0; k < 16; ++k) {
      // Column and row repeat after 13 and 3, so no two of the 16 captions coincide: k = 0 is at
      // (-260, 300), k = 13 at (-260, 320).
      Node* t = add(CreateLabel(FONT, "Caption " + std::to_string(k), 18, Color{1, 1, 0.75f, 1}, Vec2{140, 30}),
                    cabinet, {-260.f + 40 * (k % 13), 300.f + 20 * (k % 3)});
      t->GetComponent<Label>()->SetOutline({0, 0, 0, 1});
    }
    // The first frame is built and drawn here, which keeps its one-off work out of the timed loops
    // and out of the raster baselines taken later.
    app->Frame(0);
    app->Draw();
  }
};

// The scene is built before the timed loop, and again each time the library calls this function to
// settle on an iteration count.
void BM_MainScreenBusyFrame(benchmark::State& state) {
  MainScreen s;
  const auto rasters = Label::RasterCount();
  for (auto _ : state) {
    // One sixtieth of a second in nanoseconds.
    s.app->Frame(16'666'667);
    s.app->Draw();
  }
  const RenderStats st = s.app->Stats();
  state.counters["images"] = s.images;
  state.counters["labels"] = s.labels;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["culled"] = st.culled;
  state.counters["damaged_px"] = static_cast<double>(st.damagedPixels);
  // kAvgIterations divides the difference by the iteration count; the other counters are reported
  // as they stand after the last frame.
  state.counters["text_rasters_per_frame"] =
      benchmark::Counter(static_cast<double>(Label::RasterCount() - rasters), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainScreenBusyFrame)->Unit(benchmark::kMicrosecond);

void BM_MainScreenIdleFrame(benchmark::State& state) {
  MainScreen s;
  s.chase->SetEnabled(false);
  for (auto* sp : s.spinners) sp->SetEnabled(false);
  // One untimed frame after the components are disabled absorbs any change still pending, so the
  // baseline below starts from a scene at rest.
  s.app->Frame(16'666'667);
  s.app->Draw();
  const auto rasters = Label::RasterCount();
  for (auto _ : state) {
    s.app->Frame(16'666'667);
    s.app->Draw();
  }
  // A total over the whole run, not an average, so even a single rasterisation shows.
  state.counters["text_rasters"] = static_cast<double>(Label::RasterCount() - rasters);
}
BENCHMARK(BM_MainScreenIdleFrame)->Unit(benchmark::kMicrosecond);

// The idle light show: 56 lights chasing, reels at rest.
void BM_MainScreenLightsFrame(benchmark::State& state) {
  MainScreen s;
  for (auto* sp : s.spinners) sp->SetEnabled(false);
  const auto rasters = Label::RasterCount();
  for (auto _ : state) {
    s.app->Frame(16'666'667);
    s.app->Draw();
  }
  state.counters["damaged_px"] = static_cast<double>(s.app->Stats().damagedPixels);
  state.counters["draw_calls"] = s.app->Stats().drawCalls;
  state.counters["text_rasters"] = static_cast<double>(Label::RasterCount() - rasters);
}
BENCHMARK(BM_MainScreenLightsFrame)->Unit(benchmark::kMicrosecond);

// The same light show with every frame repainted whole (what a window's renderer does).
void BM_MainScreenLightsFullRepaint(benchmark::State& state) {
  MainScreen s;
  for (auto* sp : s.spinners) sp->SetEnabled(false);
  // Set after construction, so the constructor's own draw is not affected but each timed one is.
  s.app->SetIncrementalDrawing(false);
  for (auto _ : state) {
    s.app->Frame(16'666'667);
    s.app->Draw();
  }
}
BENCHMARK(BM_MainScreenLightsFullRepaint)->Unit(benchmark::kMicrosecond);

// The update part alone (no drawing), for comparison.
void BM_MainScreenUpdateOnly(benchmark::State& state) {
  // Spinners and chase both stay enabled, so this is the update half of the busy frame.
  MainScreen s;
  for (auto _ : state) s.app->Frame(16'666'667);
}
BENCHMARK(BM_MainScreenUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quintaro

BENCHMARK_MAIN();
