/*
 * Checks the timed UI animations by stepping a scene by hand and reading back node scale, image
 * colour and cover opacity. EffectTest supplies the scene and a tinted image; BlinkTest builds on
 * it with a button already blinking. The expected values follow a triangle wave taken at twice the
 * elapsed time over the period, so a peak falls at each half period.
 */
#include "ui/Effect.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "ui/Blink.h"
#include "ui/ElementFactory.h"
#include "ui/TriangleWave.h"

namespace quintaro {
namespace {

TEST(TriangleWave, RisesAndFallsWithPeriodTwo) {
  struct Case {
    float x, y;
  };
  // The last case lies beyond two full periods: 4.25 less 4 leaves 0.25, on the rising side.
  for (auto c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{1, 1}, Case{1.5f, 0.5f}, Case{2, 0}, Case{3, 1}, Case{4.25f, 0.25f}})
    EXPECT_FLOAT_EQ(TriangleWave(c.x), c.y) << "x = " << c.x;
}

class EffectTest : public ::testing::Test {
 protected:
  Scene scene;
  void SetUp() override { scene.MakeCurrent(); }
  // The tint is neither white nor grey, so both whitening and restoring the colour show up in a
  // comparison.
  Node* Picture() {
    Node* n = CreateImage("", {100, 50}, Color{0.2f, 0.4f, 0.6f, 1});
    n->SetParent(&scene.Root());
    return n;
  }
};

TEST_F(EffectTest, PopEndsOnlyOnceItsTimerIsStrictlyPastPeriodTimesTimes) {
  Node* caption = Picture();
  caption->SetLocalScale(0.f);
  auto* fx = caption->AddComponent<Effect>();
  fx->RunPop(1, 2, 0.75f, 1);
  // The pop destroys the node, so its end is read through this reference; caption and fx dangle
  // from then on.
  Ref<Node> ref = caption;
  // Frames of 0.25 s are exact in binary: the timer lands on 2.0 exactly.
  scene.StepSeconds(0.25);
  // A quarter of the period is halfway up the wave: 0.75 + 0.5 * (1 - 0.75) = 0.875.
  EXPECT_FLOAT_EQ(caption->LocalScale().x, 0.875f);
  scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(caption->LocalScale().x, 1.0f);
  for (int i = 0; i < 6; ++i) scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(fx->timer, 2.0f);
  ASSERT_TRUE(ref);  // exactly 2.0 is not past 2.0
  EXPECT_TRUE(fx->isRunningPop);
  scene.StepSeconds(0.001);
  EXPECT_FALSE(ref);  // the pop destroyed its node
}

TEST_F(EffectTest, OpacityPulseRestoresTheColourAndZeroTimesRunsUntilStopped) {
  Node* n = Picture();
  auto* fx = n->AddComponent<Effect>();
  auto* img = n->GetComponent<Image>();
  fx->RunEffect(2, 0, 0.2f, 1);
  for (int i = 0; i < 100; ++i) scene.StepSeconds(0.1);  // 10 s, five periods
  EXPECT_TRUE(fx->isRunningEffect);
  EXPECT_FLOAT_EQ(img->GetColor().r, 1.f);  // white while pulsing
  fx->StopEffect();
  EXPECT_EQ(img->GetColor(), (Color{0.2f, 0.4f, 0.6f, 1}));

  fx->RunEffect(1, 1, 0, 1);
  scene.StepSeconds(0.25);
  scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(img->GetColor().a, 1.f);
  scene.StepSeconds(0.25);
  scene.StepSeconds(0.25);
  // The four quarter steps bring the timer to 1.0, which is period times count; this small step
  // takes it past the end.
  scene.StepSeconds(0.01);
  EXPECT_FALSE(fx->isRunningEffect);
  EXPECT_EQ(img->GetColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(EffectTest, StopEffectBeforeTheFirstFrameOnlyClearsState) {
  Node* n = Picture();
  auto* fx = n->AddComponent<Effect>();
  auto* img = n->GetComponent<Image>();
  // State is set by hand and no frame runs, so StopEffect has to leave the green below alone.
  fx->isRunningEffect = true;
  fx->timer = 1;
  img->SetColor({0, 1, 0, 1});
  fx->StopEffect();
  EXPECT_EQ(img->GetColor(), (Color{0, 1, 0, 1}));
  EXPECT_FALSE(fx->isRunningEffect);
  EXPECT_EQ(fx->timer, 0);
}

class BlinkTest : public EffectTest {
 protected:
  Node* button = nullptr;
  Blink* blink = nullptr;
  void SetUp() override {
    // The base goes first, so the scene is current before the button is made.
    EffectTest::SetUp();
    button = CreateButton("", {100, 100});
    button->SetParent(&scene.Root());
    blink = button->AddComponent<Blink>();
    blink->StartBlink("");
  }
  float CoverAlpha() { return blink->Cover()->GetComponent<Image>()->GetColor().a; }
};

TEST_F(BlinkTest, FadesWithGameTimeAndStartsOnce) {
  Node* first = blink->Cover();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), button);
  // A second start, even with another picture, must keep the existing cover and add no child.
  blink->StartBlink("Images/other");
  EXPECT_EQ(blink->Cover(), first);
  EXPECT_EQ(button->ChildCount(), 1);
  scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(CoverAlpha(), 0.5f);
  scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(CoverAlpha(), 1.f);
  scene.StepSeconds(0.25);
  scene.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(CoverAlpha(), 0.f);
}

TEST_F(BlinkTest, PauseAndReleaseRules) {
  Blink* idle = Node::Create()->AddComponent<Blink>();
  idle->PauseBlink();  // not started: nothing
  EXPECT_FALSE(idle->IsPaused());

  scene.StepSeconds(0.25);
  scene.StepSeconds(0.25);
  blink->PauseBlink();
  EXPECT_TRUE(blink->IsPaused());
  EXPECT_EQ(CoverAlpha(), 0.f);
  scene.StepSeconds(0.25);
  EXPECT_EQ(CoverAlpha(), 0.f);  // held invisible

  // Pressing the button pauses; the release always clears, even the controller's pause.
  scene.PointerDown({0, {0, 0}});
  EXPECT_TRUE(blink->IsPaused());
  scene.PointerUp({0, {0, 0}});
  EXPECT_FALSE(blink->IsPaused());
  scene.StepSeconds(0.25);
  // Time runs on through the pause: 0.5 before it, 0.25 during it and 0.5 after give 1.25. A clock
  // that stopped would give 1.0 and opacity 0.
  scene.StepSeconds(0.25);  // t = 1.25: the opacity of the moment
  EXPECT_FLOAT_EQ(CoverAlpha(), 0.5f);

  scene.PointerDown({0, {0, 0}});
  EXPECT_EQ(CoverAlpha(), 0.f);
  scene.PointerUp({0, {0, 0}});
  // The release has already cleared the pause, so resuming again must change nothing.
  blink->ResumeBlink();
  EXPECT_FALSE(blink->IsPaused());
}

}  // namespace
}  // namespace quintaro
