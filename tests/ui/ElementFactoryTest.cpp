/*
 * Drives the image, button, label and caption factories against a live scene and checks the nodes
 * they return. The fixture makes its scene current, writes two small pictures into a temporary
 * directory and points the resource cache there, so picture names resolve to known 48 by 32
 * sprites. Factories return nodes without a parent; a test attaches a node to the scene root
 * before it taps it or measures its drawn text. The last test covers the logging macro and needs
 * no scene.
 */
#include "platform/scene/DebugLog.h"
#include "ui/ElementFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/scene/ResourceCache.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FactoryTest : public ::testing::Test {
 protected:
  Scene scene;
  testing_support::TempDir temp;
  // Initialised from temp, so it has to stay declared after it.
  fs::path dir = temp.path();

  void SetUp() override {
    // The factories take no scene argument, so a scene must be current before a test body calls
    // one.
    scene.MakeCurrent();
    fs::create_directories(dir / "Images");
    // Opaque white RGBA, four bytes a pixel. The 48 by 32 size is what the tests expect from a
    // node that takes its size from its picture.
    std::vector<std::uint8_t> px(48 * 32 * 4, 255);
    auto png = Sprite::FromRgba(48, 32, px).EncodePng();
    for (const char* name : {"Images/bt_spin.png", "Images/bt_spin_on.png"})
      std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                         static_cast<std::streamsize>(png.size()));
    // The cache is reached through static calls and outlives a test. Clearing it whenever the root
    // changes, here and in TearDown, keeps sprites loaded under one root from being served under
    // another.
    ResourceCache::Clear();
    ResourceCache::SetRoot(dir.string());
  }
  void TearDown() override {
    ResourceCache::Clear();
    ResourceCache::SetRoot(QUINTARO_ASSET_DIR);
  }
  // Press and release at the same point, in coordinates whose origin is the centre of a node left
  // at position (0, 0).
  void Tap(Vec2 p) {
    scene.PointerDown({0, p});
    scene.PointerUp({0, p});
  }
};

TEST_F(FactoryTest, ImagesAreUnattachedAndFollowTheSizeRule) {
  Node* dim = CreateImage("", {640, 1136}, Color{0, 0, 0, 0.5f});
  EXPECT_EQ(dim->Parent(), nullptr);
  EXPECT_EQ(dim->Name(), Node::DEFAULT_NAME);
  EXPECT_EQ(dim->LocalPosition(), (Vec2{0, 0}));
  EXPECT_EQ(dim->Size(), (Vec2{640, 1136}));
  auto* img = dim->GetComponent<Image>();
  EXPECT_FALSE(img->GetSprite());
  EXPECT_EQ(img->GetType(), Image::Type::Sliced);
  EXPECT_TRUE(img->CatchesPointer());

  // A zero size means the picture's own size. The name is given without its .png ending.
  Node* native = CreateImage("Images/bt_spin", {0, 0}, 1);
  EXPECT_EQ(native->Size(), (Vec2{48, 32}));
  EXPECT_EQ(native->GetComponent<Image>()->GetType(), Image::Type::Simple);  // mode not applied
  // 1e-6 is itself larger than 1e-10, but its square, 1e-12, is not: a size this small still
  // counts as not given.
  Node* tiny = CreateImage("Images/bt_spin", {1e-6f, 0}, 1);                 // below the 1e-10 test
  EXPECT_EQ(tiny->Size(), (Vec2{48, 32}));
  // With neither a size nor a sprite to take one from, the node keeps the default size.
  Node* missing = CreateImage("Images/none", {0, 0}, Color{1, 0, 0, 1});
  EXPECT_FALSE(missing->GetComponent<Image>()->GetSprite());
  EXPECT_EQ(missing->Size(), Node::DEFAULT_SIZE);
}

TEST_F(FactoryTest, HalfTransparentBackdropCatchesEveryClick) {
  int clicks = 0;
  Node* button = CreateButton("Images/bt_spin", {0, 0}, [&] { ++clicks; });
  button->SetParent(&scene.Root());
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  // Attached after the button, so it lies on top and takes the second tap: the count stays at 1.
  CreateImage("", {640, 1136}, Color{0, 0, 0, 0.5f})->SetParent(&scene.Root());
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(FactoryTest, ButtonsTintByDefaultAndSwapWithAPressedPicture) {
  int clicks = 0;
  // Without a picture the button's image is fully clear, yet it must still catch the pointer over
  // its whole rectangle.
  Node* area = CreateButton("", {640, 220}, [&] { ++clicks; });
  area->SetParent(&scene.Root());
  auto* areaButton = area->GetComponent<Button>();
  EXPECT_EQ(areaButton->GetTransition(), Button::Transition::ColorTint);
  EXPECT_EQ(area->GetComponent<Image>()->GetColor(), Color::Clear());  // invisible...
  // The area is centred on the origin and reaches 320 across and 110 up, so this point is just
  // inside its corner.
  Tap({300, 100});
  EXPECT_EQ(clicks, 1);  // ...but clickable

  // The fourth argument, the pressed picture, is what changes the transition from tint to swap. A
  // null handler is accepted.
  Node* spin = CreateButton("Images/bt_spin", {0, 0}, nullptr, "Images/bt_spin_on");
  auto* b = spin->GetComponent<Button>();
  EXPECT_EQ(b->GetTransition(), Button::Transition::SpriteSwap);
  EXPECT_EQ(spin->Size(), (Vec2{48, 32}));
  // An explicit size makes the same picture sliced, where a zero size leaves it simple.
  Node* sized = CreateButton("Images/bt_spin", {316, 60});
  EXPECT_EQ(sized->GetComponent<Image>()->GetType(), Image::Type::Sliced);
  // No handler at creation: one added later works.
  int later = 0;
  sized->GetComponent<Button>()->AddClickHandler([&] { ++later; });
  sized->SetParent(&scene.Root());
  // Moved clear of the first area, which is still attached and ends at y = -110, so that the tap
  // can only reach this button.
  sized->SetLocalPosition(0, -400);
  Tap({0, -400});
  EXPECT_EQ(later, 1);
}

TEST_F(FactoryTest, LabelsBestFitNeverAboveTheirSizeAndArePointerTransparent) {
  // The requested size is also the upper limit of the best fit: text may shrink from 45 but not
  // grow, however large the rectangle.
  Node* big = CreateLabel(FONT, "8", 45, Color{1, 0, 0, 1}, Vec2{400, 200});
  big->SetParent(&scene.Root());
  auto* t = big->GetComponent<Label>();
  EXPECT_EQ(t->DrawnFontSize(), 45);  // room for far more, still 45
  EXPECT_EQ(t->BestFitMaxSize(), 45);
  EXPECT_TRUE(t->BestFit());
  EXPECT_FALSE(t->CatchesPointer());
  EXPECT_EQ(t->Alignment(), Label::Align::MiddleCenter);

  Node* squeezed = CreateLabel(FONT, "888,888,888", 45, Color{1, 0, 0, 1}, Vec2{120, 100}, 5);
  squeezed->SetParent(&scene.Root());
  const int s = squeezed->GetComponent<Label>()->DrawnFontSize();
  EXPECT_LT(s, 45);
  EXPECT_GE(s, Label::DEFAULT_BEST_FIT_MIN);

  // Size 0 stands for "not given": the default font size and limits apply, and the false passed
  // for best fit has no effect. With size 20 below, the same false switches it off.
  Node* defaults = CreateLabel(FONT, "x", 0, Color::White(), false);
  auto* d = defaults->GetComponent<Label>();
  EXPECT_EQ(d->FontSize(), Label::DEFAULT_FONT_SIZE);
  EXPECT_EQ(d->BestFitMaxSize(), Label::DEFAULT_BEST_FIT_MAX);
  EXPECT_TRUE(d->BestFit());  // on whenever the size is not given
  EXPECT_EQ(defaults->Size(), Label::DEFAULT_SIZE);
  Node* noFit = CreateLabel(FONT, "x", 20, Color::White(), false);
  EXPECT_FALSE(noFit->GetComponent<Label>()->BestFit());
}

TEST_F(FactoryTest, CaptionsShrinkToOneLineInsideTheirButton) {
  // Wrapped, the caption would fit its rectangle at full size, on two lines.
  Node* wrapped = CreateLabel(FONT, "CURRENT CREDITS", 25, Color::White(), Vec2{150, 100});
  wrapped->SetParent(&scene.Root());
  auto* w = wrapped->GetComponent<Label>();
  EXPECT_EQ(w->DrawnFontSize(), 25);
  EXPECT_GT(w->InkBounds().h, 40) << "two lines";

  // Wrapping is no longer a way out, so the best fit has to lower the font size until the text
  // fits the 150 width on one line.
  w->SetMaxLines(1);
  EXPECT_LT(w->DrawnFontSize(), 25);
  EXPECT_LT(w->InkBounds().h, 30) << "one line";
  EXPECT_LE(w->InkBounds().w, 150);

  Node* caption = CreateButtonCaption(FONT, "WATCH AD & GET 30", 33, Color::White(), {316, 60}, Color{0, 0, 0, 1});
  caption->SetParent(&scene.Root());
  const Rect ink = caption->GetComponent<Label>()->InkBounds();
  // Ink bounds are measured from the node's centre, so a 316 wide button runs from -158 to 158.
  // The ink has to keep the inset free at both ends.
  EXPECT_GE(ink.x, -158 + CAPTION_INSET);
  EXPECT_LE(ink.Right(), 158 - CAPTION_INSET);
  EXPECT_TRUE(caption->GetComponent<Label>()->HasOutline());
}

TEST_F(FactoryTest, WrappedLinesAreBalanced) {
  const std::string text = "Collect free 50 CREDITS every 4 hours!";
  Node* one = CreateLabel(FONT, text, 20, Color::White(), Vec2{2000, 100});
  one->SetParent(&scene.Root());
  // The rectangle is far wider than the text, so this is the natural width of the unwrapped line,
  // the yardstick for the second label.
  const float full = one->GetComponent<Label>()->InkBounds().w;
  // Just too narrow for one line: greedy wrapping would leave "hours!" alone below a full line.
  Node* two = CreateLabel(FONT, text, 20, Color::White(), Vec2{full - 10, 100});
  two->SetParent(&scene.Root());
  auto* t = two->GetComponent<Label>();
  // Rules out the other way to fit: the text must wrap at full size, not shrink onto one line.
  EXPECT_EQ(t->DrawnFontSize(), 20);
  EXPECT_GT(t->InkBounds().h, 30) << "two lines";
  // A greedy first line would be nearly as wide as the full text. Balanced lines are near half of
  // it, and 0.7 leaves slack because breaks fall only between words.
  EXPECT_LT(t->InkBounds().w, full * 0.7f) << "each line about half the text";
}

TEST(Logger, IsQuietOutsideLogBuilds) {
  int evaluated = 0;
  [[maybe_unused]] auto sideEffect = [&] { return ++evaluated; };
  // With logging off, the macro must not even evaluate its argument, so callers may pass costly
  // expressions. The lambda may then go unused, hence its attribute.
  LOGGER_LOG(sideEffect());
  EXPECT_EQ(evaluated, LogEnabled() ? 1 : 0);
  EXPECT_STREQ(Logger::ENABLE_LOGS, "ENABLE_LOG");
}

}  // namespace
}  // namespace quintaro
