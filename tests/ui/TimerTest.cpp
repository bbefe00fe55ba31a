/*
 * Checks a countdown that writes the time left to a label and calls back once when it runs out.
 * The timer reads the virtual clock handed to the scene, so a test has to move both the clock and
 * the scene, which Frame does together. Labels refresh on whole seconds of the clock, not a second
 * after the timer was set.
 */
#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/scene/Scene.h"
#include "platform/system/Clock.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

using namespace std::chrono;

class TimerTest : public ::testing::Test {
 protected:
  // Starting 0.3 s past a whole second tells refreshes on clock seconds apart from refreshes
  // counted from the start. The scene keeps this clock's address, so the clock is declared first.
  VirtualClock clock{*ParseDateTime("2026-03-01 10:00:00") + milliseconds(300)};
  Scene scene{&clock};
  Label* label = nullptr;
  Timer* timer = nullptr;
  int due = 0;

  void SetUp() override {
    scene.MakeCurrent();
    Node* n = CreateLabel("", "", 40, Color{1, 1, 0.75f, 1}, Vec2{400, 100});
    n->SetParent(&scene.Root());
    label = n->GetComponent<Label>();
    timer = n->AddComponent<Timer>();
  }
  // Frames of 1/60 s with the UTC clock moving along.
  void Frame(double s = 1.0 / 60) {
    // The clock moves first, so that the components updated by the step already see the new time.
    clock.AdvanceSeconds(s);
    scene.StepSeconds(s);
  }
};

TEST_F(TimerTest, ChangesAtMostOncePerWholeSecondAndClearsWhenItRunsOut) {
  // The target is 10:00:03.8. Just after 10:00:01, :02 and :03 there are 2.8, 1.8 and 0.8 s left,
  // shown cut to whole seconds as 2, 1 and 0; the refresh after :04 is past the target and clears
  // the label.
  const UtcTime target = clock.UtcNow() + seconds(3) + milliseconds(500);
  timer->SetTimer(target, label, [this] { ++due; }, "", "hh\\:mm\\:ss");
  EXPECT_EQ(label->Text(), "00:00:03");
  std::vector<std::pair<std::int64_t, std::string>> changes;  // whole UTC second, text
  std::string last = label->Text();
  // The limit of 20 ends the loop if the callback never comes.
  while (due == 0 && changes.size() < 20) {
    Frame();
    if (label->Text() != last) {
      last = label->Text();
      changes.emplace_back(floor<seconds>(clock.UtcNow()).time_since_epoch().count(), last);
    }
  }
  ASSERT_EQ(changes.size(), 4u);
  std::set<std::int64_t> secondsSeen;
  for (auto& c : changes) secondsSeen.insert(c.first);
  EXPECT_EQ(secondsSeen.size(), changes.size());  // never twice in one second
  EXPECT_EQ(changes[0].second, "00:00:02");       // 10:00:01.0x: 2.4 s left
  EXPECT_EQ(changes[2].second, "00:00:00");       // 0.4 s left, truncated
  EXPECT_EQ(changes[3].second, "");               // run out: cleared
  EXPECT_EQ(due, 1);
  EXPECT_EQ(timer->Status(), Timer::FINISHED);
  // Two more seconds, to show that a finished timer does not call back again.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(due, 1);
}

TEST_F(TimerTest, PastTargetCallsBackAtOnceAndLeavesTheLabel) {
  label->SetText("before");
  // A target equal to the current time already counts as run out, and the callback comes from
  // within SetTimer.
  timer->SetTimer(clock.UtcNow(), label, [this] { ++due; }, "", "hh\\:mm\\:ss");
  EXPECT_EQ(due, 1);
  EXPECT_EQ(label->Text(), "before");
  EXPECT_EQ(timer->Status(), Timer::FINISHED);
}

TEST_F(TimerTest, WholeHoursAndPrefix) {
  timer->SetTimer(clock.UtcNow() + hours(26) + minutes(3), label, nullptr, "in ", "hh\\:mm\\:ss");
  // Hours do not roll over into days: 26 hours show as 26, not as 02.
  EXPECT_EQ(label->Text(), "in 26:03:00");
}

TEST_F(TimerTest, ResetOnlyAfterSetAndRestartsAFinishedTimer) {
  // Before any SetTimer there is no label or format to work with, so Reset is ignored.
  timer->Reset(clock.UtcNow() + hours(1));
  EXPECT_EQ(timer->Status(), Timer::NEVER_SET);
  EXPECT_EQ(label->Text(), "");
  timer->SetTimer(clock.UtcNow() - seconds(1), label, [this] { ++due; }, "", "hh\\:mm\\:ss");
  EXPECT_EQ(due, 1);
  // Reset takes only a new target; the label and the format are those of the last SetTimer, even
  // though that timer had already finished.
  timer->Reset(clock.UtcNow() + hours(4));
  EXPECT_EQ(timer->Status(), Timer::RUNNING);
  EXPECT_EQ(label->Text(), "04:00:00");
  Frame(1.0);
  EXPECT_EQ(label->Text(), "03:59:59");
}

TEST_F(TimerTest, ClockMovedBackHoldsTheLabel) {
  timer->SetTimer(clock.UtcNow() + minutes(10), label, nullptr, "", "hh\\:mm\\:ss");
  Frame(2.0);
  const std::string shown = label->Text();
  // The last refresh was at 10:00:02.3. The clock goes back to 09:59:57.3, and four seconds bring
  // it to 10:00:01.3, still earlier, so the text holds. Two more reach 10:00:03.3 and it changes
  // again.
  clock.AdvanceSeconds(-5);
  for (int i = 0; i < 60 * 4; ++i) Frame();  // four seconds forward: still before the last refresh
  EXPECT_EQ(label->Text(), shown);
  for (int i = 0; i < 60 * 2; ++i) Frame();
  EXPECT_NE(label->Text(), shown);
}

TEST_F(TimerTest, HiddenTimerStandsStill) {
  timer->SetTimer(clock.UtcNow() + seconds(2), label, [this] { ++due; }, "", "hh\\:mm\\:ss");
  label->GetNode().SetActive(false);
  // The clock passes the target during these three seconds, but the inactive node gets no updates.
  // The first frame after it is shown again finds the target past and calls back.
  for (int i = 0; i < 60 * 3; ++i) Frame();
  EXPECT_EQ(due, 0);
  label->GetNode().SetActive(true);
  Frame();
  EXPECT_EQ(due, 1);
}

TEST_F(TimerTest, WithoutALabelItStillCountsAndEndsAtTheFirstRefreshPastTheTarget) {
  // Due at 10:00:01.3; refreshes come at whole seconds, so the call comes at 10:00:02.
  timer->SetTimer(clock.UtcNow() + seconds(1), nullptr, [this] { ++due; }, "", "hh\\:mm\\:ss");
  UtcTime calledAt{};
  // 150 frames are 2.5 s, enough for the 1.7 s from the start to 10:00:02.
  for (int i = 0; i < 150 && due == 0; ++i) {
    Frame();
    if (due) calledAt = clock.UtcNow();
  }
  EXPECT_EQ(due, 1);
  EXPECT_EQ(floor<seconds>(calledAt), *ParseDateTime("2026-03-01 10:00:02"));
}

}  // namespace
}  // namespace quintaro
