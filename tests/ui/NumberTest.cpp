/*
 * Checks how a number counts up on a label: the size of its steps, the tick sound and the callback
 * at the end. Time moves only when a test steps the scene, so ticks can be counted exactly. The
 * fixture puts the number on the same node as its label and counts sounds in ticks and callbacks
 * in done.
 */
#include "ui/Number.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/system/NumberFormat.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

class NumberTest : public ::testing::Test {
 protected:
  Scene scene;
  Number* number = nullptr;
  Label* label = nullptr;
  int ticks = 0;
  int done = 0;

  void SetUp() override {
    scene.MakeCurrent();
    // Fixed so that the expected grouping, as in "1,000", does not depend on the machine's locale.
    SetNumberLocale("en_US");
    Node* n = CreateLabel("", "", 45, {1, 0, 0, 1}, Vec2{210, 100}, 5);
    n->SetParent(&scene.Root());
    label = n->GetComponent<Label>();
    number = n->AddComponent<Number>();
    number->SetAudio([this] { ++ticks; });
  }
  void TearDown() override { SetNumberLocale(""); }
  // One counting tick is 20 fixed steps of 0.005 s.
  void Seconds(double s) { scene.StepSeconds(s); }
};

TEST_F(NumberTest, CountFrom1000To2500Takes88TicksAndCallsBackOnce) {
  number->SetNumber(1000);
  EXPECT_EQ(label->Text(), "1,000");
  number->SetNumberWithAnimation(2500, [this] { ++done; });
  // Line the 20-step counter up with a whole tick first: each step below is exactly one tick.
  int steps = 0;
  std::vector<std::int64_t> shown;
  // The limit of 200 ends the loop if the count gets stuck.
  while (number->Current() < 2500 && steps < 200) {
    Seconds(0.1);
    ++steps;
    shown.push_back(number->Current());
  }
  // 1500 to go: 2 ticks of 321 leave 858, 25 of 31 leave 83, 11 of 3 leave 50, and 50 of 1 finish,
  // 88 in all.
  EXPECT_EQ(steps, 88);
  EXPECT_EQ(ticks, 88);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(shown[0], 1321);
  EXPECT_EQ(shown[1], 1642);
  EXPECT_EQ(shown[2], 1673);  // 858 left: steps of 31
  EXPECT_EQ(label->Text(), "2,500");
  Seconds(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(ticks, 88);
}

TEST_F(NumberTest, FirstTickComesWithinOneTenth) {
  number->SetNumber(0);
  // The counter is already part-way through its 20 steps.
  for (int i = 0; i < 7; ++i) Seconds(0.005);
  // Starting a count does not restart the step counter: 7 of its 20 steps are used, so the first
  // tick comes after 13 more.
  number->SetNumberWithAnimation(1, [this] { ++done; });
  int steps = 0;
  while (done == 0 && steps < 40) {
    Seconds(0.005);
    ++steps;
  }
  EXPECT_EQ(steps, 13);
  EXPECT_EQ(label->Text(), "1");
}

TEST_F(NumberTest, SmallerShowsAndCallsAtOnceEqualDoesNothing) {
  number->SetNumber(500);
  number->SetNumberWithAnimation(200, [this] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(label->Text(), "200");
  // A marker text: if the equal target rewrote the label, it would be lost.
  label->SetText("untouched");
  number->SetNumberWithAnimation(200, [this] { ++done; });
  Seconds(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(label->Text(), "untouched");
  EXPECT_EQ(ticks, 0);
}

TEST_F(NumberTest, SetNumberStopsACountWithoutItsCallback) {
  number->SetNumber(0);
  number->SetNumberWithAnimation(250, [this] { ++done; });
  // Ten ticks, well short of the 70 that a count to 250 needs, so the count is still running when
  // SetNumber replaces it.
  Seconds(1);
  number->SetNumber(1500);
  EXPECT_EQ(label->Text(), "1,500");
  Seconds(10);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(number->Current(), 1500);
}

TEST(NumberSteps, TableOfStepSizes) {
  struct Case {
    std::int64_t d, step;
  };
  // The limits 50, 100 and 1000 belong to the smaller step; one more moves to the next.
  for (auto c : {Case{1, 1}, Case{50, 1}, Case{51, 3}, Case{100, 3}, Case{101, 31}, Case{1000, 31}, Case{1001, 321},
                 Case{2, 1}, Case{1500, 321}})
    EXPECT_EQ(Number::StepFor(c.d), c.step) << "difference " << c.d;
}

TEST(NumberSteps, CountingUpBy250Takes70Steps) {
  std::int64_t cur = 0, steps = 0;
  while (cur < 250) {
    cur += Number::StepFor(250 - cur);
    ++steps;
  }
  // 5 steps of 31 leave 95, 15 of 3 leave 50, and 50 of 1 finish.
  EXPECT_EQ(steps, 70);
}

}  // namespace
}  // namespace quintaro
