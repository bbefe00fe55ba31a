#include "reels/Item.h"

#include <gtest/gtest.h>

#include "platform/scene/Image.h"
#include "reels/SymbolPictures.h"

namespace quintaro {
namespace {

constexpr int CODE = 52;

class ItemTest : public ::testing::Test {
 protected:
  ItemTest() {
    cell = Node::Create("Reel_0_0_7");
    item = cell->AddComponent<Item>();
    item->SetIndex(7);
    item->SetType(CODE);
    cell->SetLocalScale(0.95f);
    cell->SetParent(&scene.Root());
  }

  float Scale() const { return cell->LocalScale().x; }
  float CoverAlpha() const { return item->cover->GetComponent<Image>()->GetColor().a; }

  test_support::SymbolPictures pictures{{CODE}};
  Scene scene;
  Node* cell = nullptr;
  Item* item = nullptr;
};

TEST_F(ItemTest, GlowOverlayIsTheOnPictureCentredOnTheCellAndStartsInvisible) {
  item->RunEffect();
  Node* cover = item->cover.Get();
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->Parent(), cell);
  EXPECT_EQ(cell->ChildCount(), 1);
  auto* img = cover->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetSprite().Name(), "Images/item_52_on");
  EXPECT_EQ(cover->Size(), (Vec2{float(test_support::OnPictureWidth(CODE)), float(test_support::PictureHeight(CODE))}));
  EXPECT_EQ(cover->LocalPosition(), (Vec2{0, 0}));
  EXPECT_EQ(cover->LocalScale(), (Vec2{1, 1}));
  EXPECT_EQ(img->GetColor(), (Color{1, 1, 1, 0}));
  EXPECT_TRUE(item->isRunningEffect);
  EXPECT_EQ(item->timerEffect, 0.0f);
}

// At 60 frames a second: one pulse, peaking a quarter second in, the overlay gone in the first frame
// that begins with more than half a second on the timer.
TEST_F(ItemTest, PulsePeaksAtAQuarterSecondAndEndsInTheFirstFrameStartedPastHalfASecond) {
  item->RunEffect();
  int peakFrame = 0;
  float peakScale = 0;
  float peakAlpha = 0;
  int endFrame = 0;
  float timerAtEndStart = 0;
  float timerBeforeEnd = 0;
  for (int frame = 1; frame <= 40 && endFrame == 0; ++frame) {
    const float timerAtStart = item->timerEffect;
    scene.StepSeconds(1.0 / 60);
    if (!item->cover) {
      endFrame = frame;
      timerAtEndStart = timerAtStart;
      break;
    }
    timerBeforeEnd = timerAtStart;
    // The overlay's opacity and the cell's growth follow the same wave.
    EXPECT_NEAR(Scale(), 0.95f + 0.1f * CoverAlpha(), 1e-6f) << "frame " << frame;
    EXPECT_EQ(cell->LocalScale().y, Scale());
    if (Scale() > peakScale) {
      peakScale = Scale();
      peakAlpha = CoverAlpha();
      peakFrame = frame;
    }
  }
  EXPECT_EQ(peakFrame, 15);  // 15 / 60 s
  EXPECT_NEAR(peakScale, 1.0f, 1e-5f);
  EXPECT_NEAR(peakAlpha, 0.5f, 1e-5f);
  ASSERT_NE(endFrame, 0);
  EXPECT_GT(timerAtEndStart, 0.5f);
  EXPECT_LE(timerBeforeEnd, 0.5f);
  EXPECT_TRUE(endFrame == 31 || endFrame == 32) << endFrame;
  EXPECT_FALSE(item->isRunningEffect);
  EXPECT_EQ(item->timerEffect, 0.0f);
  EXPECT_EQ(cell->ChildCount(), 0);
  // Left as the last pulse frame set it: within one frame's worth of the resting scale.
  EXPECT_NEAR(Scale(), 0.95f, 0.05f * 4.0f / 60.0f);
}

// Frames of 1/64 s add up exactly: a frame that starts with the timer at exactly 0.5 still runs.
TEST_F(ItemTest, TimerOfExactlyHalfASecondStillRunsOneMoreFrame) {
  item->RunEffect();
  for (int frame = 0; frame < 32; ++frame) scene.StepSeconds(1.0 / 64);
  EXPECT_EQ(item->timerEffect, 0.5f);
  EXPECT_EQ(Scale(), 0.95f);
  ASSERT_TRUE(item->cover);

  scene.StepSeconds(1.0 / 64);
  ASSERT_TRUE(item->cover);
  EXPECT_EQ(item->timerEffect, 0.515625f);
  EXPECT_FLOAT_EQ(Scale(), 0.95f + 0.05f * 0.0625f);

  scene.StepSeconds(1.0 / 64);
  EXPECT_FALSE(item->cover);
  EXPECT_FALSE(item->isRunningEffect);
  EXPECT_FLOAT_EQ(Scale(), 0.95f + 0.05f * 0.0625f);  // not reset
}

TEST_F(ItemTest, RunEffectOnAGlowingCellReplacesTheOverlayAndRestartsThePulse) {
  item->RunEffect();
  for (int frame = 0; frame < 20; ++frame) scene.StepSeconds(1.0 / 64);
  Ref<Node> first = item->cover;
  ASSERT_TRUE(first);

  item->RunEffect();
  EXPECT_EQ(item->timerEffect, 0.0f);
  ASSERT_TRUE(item->cover);
  EXPECT_NE(item->cover.Get(), first.Get());
  EXPECT_EQ(item->cover->GetComponent<Image>()->GetColor().a, 0.0f);
  scene.StepSeconds(1.0 / 64);
  EXPECT_FALSE(first);  // the old overlay is gone
  EXPECT_EQ(cell->ChildCount(), 1);
  EXPECT_EQ(item->timerEffect, 1.0f / 64);

  // A whole new half second (plus the frame that finds it over) from the restart.
  for (int frame = 2; frame <= 32; ++frame) scene.StepSeconds(1.0 / 64);
  EXPECT_TRUE(item->cover);
  scene.StepSeconds(1.0 / 64);  // frame 33 starts at exactly 0.5
  EXPECT_TRUE(item->cover);
  scene.StepSeconds(1.0 / 64);
  EXPECT_FALSE(item->cover);
}

TEST_F(ItemTest, StopEffectEndsAGlowAtOnceAndLeavesTheScale) {
  item->RunEffect();
  for (int frame = 0; frame < 10; ++frame) scene.StepSeconds(1.0 / 64);
  const float scaled = Scale();
  ASSERT_GT(scaled, 0.95f);

  item->StopEffect();
  EXPECT_FALSE(item->isRunningEffect);
  EXPECT_EQ(item->timerEffect, 0.0f);
  scene.StepSeconds(1.0 / 64);
  EXPECT_EQ(cell->ChildCount(), 0);
  EXPECT_EQ(Scale(), scaled);
}

TEST_F(ItemTest, StopEffectWithoutAGlowChangesNothing) {
  item->StopEffect();
  scene.StepSeconds(1.0 / 60);
  EXPECT_FALSE(item->isRunningEffect);
  EXPECT_EQ(cell->ChildCount(), 0);
  EXPECT_EQ(Scale(), 0.95f);
  EXPECT_EQ(item->GetIndex(), 7);
  EXPECT_EQ(item->type, CODE);
}

}  // namespace
}  // namespace quintaro
