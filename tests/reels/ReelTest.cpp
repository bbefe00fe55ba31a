#include "reels/Reel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/Image.h"
#include "reels/SymbolPictures.h"

namespace quintaro {
namespace {

constexpr int N = 22;
const std::vector<int> STRIP = {1, 0, 52, 0, 2, 0, 61, 0, 3, 0, 73, 0, 4, 0, 50, 0, 60, 0, 71, 0, 53, 0};
// 90 units in 0.035 s is about 2571.43 units a second, or 12.86 units per fixed step.
constexpr float TOP_SPEED = Reel::ITEM_HEIGHT / Reel::ITEM_TIME;
constexpr double FIXED_STEP = 0.005;

// The remainder of a negative number is negative in C++, so N is added and the remainder taken
// again: -1 gives -1, then 21, which is the last strip index.
int Mod(int v) { return ((v % N) + N) % N; }

std::vector<int> Codes() { return std::vector<int>(STRIP.begin(), STRIP.end()); }

// Names parameterised cases after their `name` field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

struct Report {
  char kind;  // 'B' reelBroken, 'S' reelStopped, 'A' reelAdjusted
  int gap;
  int machine;
  int tag;
  int step;  // the fixed step (frame) in which it came
};

std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << r.kind << "(gap " << r.gap << ", machine " << r.machine << ", tag " << r.tag << ") at step "
            << r.step;
}

// One reel on a scene stepped one fixed step per frame, every handler call recorded.
class ReelFixture : public ::testing::Test {
 protected:
  // After InitReel the strip index given by shift stands on the payline at list position 1. The
  // handlers read step when they are called, so a report carries the frame it came in. Stop and
  // adjust reports have no gap, so 0 is stored.
  void Make(int shift, int machine = 0, int tag = 1) {
    node = Node::Create("Reel_" + std::to_string(machine) + "_" + std::to_string(tag));
    node->SetParent(&scene.Root());
    reel = node->AddComponent<Reel>();
    reel->InitReel(machine, tag, STRIP, shift);
    reel->SetCallback([this](int gap, int m, int t) { reports.push_back({'B', gap, m, t, step}); },
                      [this](int m, int t) { reports.push_back({'S', 0, m, t, step}); },
                      [this](int m, int t) { reports.push_back({'A', 0, m, t, step}); });
  }

  // One frame of exactly one fixed step. Counts the wraps (the front cell moving to the back).
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // A wrap shows as a different item at the front of the list. The list must not be empty, or
      // front() is undefined.
      const Item* front = reel->items.front();
      // Counted before the scene runs, so that handlers called inside the frame record this
      // frame's number.
      ++step;
      scene.StepSeconds(FIXED_STEP);
      wrapped = reel->items.front() != front;
      if (wrapped) wrapSteps.push_back(step);
    }
  }
  // The condition is tested before each step, so one that already holds costs no step. It is
  // evaluated once more for the return value, so a condition with side effects must bear being run
  // twice on the same step. The default limit is 10 s of game time.
  bool StepUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }
  bool StepUntilReport(char kind, int limit = 2000) {
    // Earlier reports of the same kind do not count; the wait is for a new one.
    const int before = Count(kind);
    return StepUntil([&] { return Count(kind) > before; }, limit);
  }

  int Count(char kind) const {
    return static_cast<int>(std::count_if(reports.begin(), reports.end(), [&](auto& r) { return r.kind == kind; }));
  }
  // Null when no such report has come. The pointer goes into the vector, so the next report may
  // invalidate it.
  const Report* Last(char kind) const {
    for (auto it = reports.rbegin(); it != reports.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
  std::string Reports() const {
    std::ostringstream os;
    for (const Report& r : reports) os << r << "; ";
    return os.str();
  }
  // A wrap in fromStep itself is left out: with wraps at 198, 205 and 212, asking from 205 gives
  // 1.
  int WrapsAfter(int fromStep) const {
    return static_cast<int>(std::count_if(wrapSteps.begin(), wrapSteps.end(), [&](int s) { return s > fromStep; }));
  }

  float Y(int k) const { return reel->items[k]->GetNode().LocalPosition().y; }
  std::vector<float> Ys() const {
    std::vector<float> ys;
    for (int k = 0; k < N; ++k) ys.push_back(Y(k));
    return ys;
  }
  // Every cell exactly on its row: y = (k + adjust - 2) * 90.
  void ExpectExactRows(int adjust) const {
    // Exact comparison is intended, because a reel at rest is set onto the grid rather than left
    // near it. With adjust 0, position 0 is at -180 and position 2 at 0; with adjust 1, position 1
    // is on the payline.
    for (int k = 0; k < N; ++k) EXPECT_EQ(Y(k), float((k + adjust - 2) * 90)) << "list position " << k;
  }
  void ExpectStripOrder() const {
    // The list may start anywhere on the strip, but neighbours must follow each other in strip
    // order, with 21 followed by 0.
    const int s = reel->items[0]->GetIndex();
    for (int k = 0; k < N; ++k) {
      EXPECT_EQ(reel->items[k]->GetIndex(), Mod(s + k)) << "list position " << k;
      EXPECT_EQ(reel->items[k]->type, STRIP[reel->items[k]->GetIndex()]);
    }
  }
  // Strip index of the cell at y = row * 90, or -1.
  int IndexAtRow(int row) const {
    for (auto* item : reel->items)
      if (std::fabs(item->GetNode().LocalPosition().y - float(row * 90)) < 1e-3f) return item->GetIndex();
    return -1;
  }

  // The 0.7 s delay exceeds the 0.62 s needed to reach top speed, so the stop is taken at full
  // speed. A failed ASSERT here leaves this helper, not the calling test.
  void SpinToRest(int index) {
    reel->SpinReel(0);
    reel->StopReel(0.7, index);
    ASSERT_TRUE(StepUntilReport('S'));
  }
  void Nudge(int adjust) {
    reel->StartAdjust(adjust);
    ASSERT_TRUE(StepUntilReport('A'));
  }
  // Spinning at top speed, in the step right after a wrap: the next wrap is at least 7 steps away.
  void RunToTopSpeedJustAfterWrap() {
    // Comparing floats for equality works because the speed is held at exactly TOP_SPEED once it
    // gets there.
    ASSERT_TRUE(StepUntil([&] { return reel->speed == TOP_SPEED && wrapped; }));
  }

  // Declared before the scene, so the pictures exist before the scene does and outlive it.
  test_support::SymbolPictures pictures{Codes()};
  Scene scene;
  Node* node = nullptr;
  Reel* reel = nullptr;
  std::vector<Report> reports;
  std::vector<int> wrapSteps;
  bool wrapped = false;
  int step = 0;
};

// --- layout ------------------------------------------------------------------------------------

struct InitCase {
  int shift;
  int machine;
  int tag;
};
std::ostream& operator<<(std::ostream& os, const InitCase& c) {
  return os << "shift " << c.shift << ", machine " << c.machine << ", reel " << c.tag;
}

// ReelFixture is already a gtest Test, so the parameter comes in through WithParamInterface
// instead of TestWithParam, which would add a second Test base.
class ReelInit : public ReelFixture, public ::testing::WithParamInterface<InitCase> {};

TEST_P(ReelInit, BuildsOneNamedCellPerStripPositionWithShiftOnThePayline) {
  const InitCase c = GetParam();
  Make(c.shift, c.machine, c.tag);
  const std::string base = "Reel_" + std::to_string(c.machine) + "_" + std::to_string(c.tag);

  ASSERT_EQ(reel->items.size(), std::size_t(N));
  EXPECT_EQ(node->ChildCount(), N);
  for (int count = 0; count < N; ++count) {
    SCOPED_TRACE("list position " + std::to_string(count));
    const Item* item = reel->items[count];
    // The list starts one cell below the payline. With shift 0 the first cell is strip index 21 at
    // y = -90 and the second is index 0 at y = 0.
    const int p = Mod(c.shift - 1 + count);
    const Node& cell = item->GetNode();
    EXPECT_EQ(item->GetIndex(), p);
    EXPECT_EQ(item->type, STRIP[p]);
    EXPECT_EQ(cell.Name(), base + "_" + std::to_string(p));
    EXPECT_EQ(cell.Parent(), node);
    EXPECT_EQ(node->Child(count), &cell);  // created in list order
    EXPECT_EQ(cell.LocalPosition(), (Vec2{0, float((count - 1) * 90)}));
    EXPECT_EQ(cell.LocalScale(), (Vec2{0.95f, 0.95f}));
    const auto* image = cell.GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetSprite().Name(), "Images/item_" + std::to_string(STRIP[p]));
    EXPECT_EQ(cell.Size(), (Vec2{float(test_support::PictureWidth(STRIP[p])), float(test_support::PictureHeight(STRIP[p]))}));
  }
  EXPECT_EQ(reel->PaylineIndex(), c.shift);
  EXPECT_EQ(IndexAtRow(1), Mod(c.shift + 1));
  EXPECT_EQ(IndexAtRow(-1), Mod(c.shift - 1));
  EXPECT_EQ(reel->GetMachine(), c.machine);
  EXPECT_EQ(reel->GetTag(), c.tag);
  EXPECT_EQ(reel->GetAdjust(), 0);
  EXPECT_FALSE(reel->isSpinning);
  EXPECT_FALSE(reel->isAdjusting);

  Step(50);  // nothing moves until told
  for (int count = 0; count < N; ++count) EXPECT_EQ(Y(count), float((count - 1) * 90));
  EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Shifts, ReelInit,
                         ::testing::Values(InitCase{0, 0, 0}, InitCase{1, 0, 1}, InitCase{7, 0, 2},
                                           InitCase{21, 3, 1}));

TEST_F(ReelFixture, InitReelWithAShiftOutsideTheStripBuildsNothing) {
  node = Node::Create("Reel_0_0");
  node->SetParent(&scene.Root());
  reel = node->AddComponent<Reel>();
  // Valid shifts run from 0 to N - 1, so N is the first one past the end.
  reel->InitReel(0, 0, STRIP, N);
  EXPECT_TRUE(reel->items.empty());
  EXPECT_EQ(node->ChildCount(), 0);
  reel->SpinReel(0);
  reel->StopReel(0, 3);
  reel->StartAdjust(1);
  reel->RunEffect(0);
  // Steps the scene directly, since the fixture's Step reads the front of a list that is empty
  // here.
  for (int i = 0; i < 10; ++i) scene.StepSeconds(FIXED_STEP);  // and nothing breaks
  EXPECT_TRUE(reel->items.empty());
}

// --- a whole spin ------------------------------------------------------------------------------

enum class Before { Init, Stop, NudgeUp, NudgeDown, NudgeZero };

struct SpinCase {
  const char* name;
  Before before;
  int start;  // InitReel shift, or the index of the rest before the spin
  double stopDelay;
  int index;
};
std::ostream& operator<<(std::ostream& os, const SpinCase& c) { return os << c.name; }

class ReelSpin : public ReelFixture, public ::testing::WithParamInterface<SpinCase> {};

// Wraps after the report equal the gap plus the nudge in force before the spin, modulo N. After a
// nudge up, a reported gap of 21 means Mod(22) = 0 wraps; after a nudge down, a gap of 0 means
// Mod(-1) = 21. A delay of 0.75 s puts the report at step 150.
TEST_P(ReelSpin, LandsExactlyOnTheRequestedIndexReportingOnceEach) {
  const SpinCase c = GetParam();
  int adjust = 0;
  if (c.before == Before::Init) {
    Make(c.start);
  } else {
    Make(0);
    SpinToRest(c.start);
    adjust = c.before == Before::NudgeUp ? 1 : c.before == Before::NudgeDown ? -1 : 0;
    if (c.before != Before::Stop) Nudge(adjust);
    // The preparing spin and nudge have reported too; dropping those reports lets the test demand
    // exactly two from the spin under test.
    reports.clear();
  }
  ASSERT_EQ(reel->GetAdjust(), adjust);

  const int called = step;
  reel->SpinReel(0);
  reel->StopReel(c.stopDelay, c.index);
  ASSERT_TRUE(StepUntilReport('S'));

  ASSERT_EQ(reports.size(), 2u) << Reports();
  const Report broken = reports[0];
  const Report stopped = reports[1];
  EXPECT_EQ(broken.kind, 'B');
  EXPECT_EQ(stopped.kind, 'S');
  EXPECT_LT(broken.step, stopped.step);
  EXPECT_EQ(broken.machine, 0);
  EXPECT_EQ(broken.tag, 1);
  EXPECT_EQ(stopped.machine, 0);
  EXPECT_EQ(stopped.tag, 1);
  // In the first frame whose time has reached the delay; a delay of 0 means the next frame.
  EXPECT_EQ(broken.step - called, std::max(1, int(std::lround(c.stopDelay / FIXED_STEP))));
  // The gap is counted from the row of the previous rest layout; the strip passes one cell per wrap.
  EXPECT_EQ(WrapsAfter(broken.step), Mod(broken.gap + adjust));

  EXPECT_FALSE(reel->isSpinning);
  // -1 means no stop is pending.
  EXPECT_EQ(reel->GetStop(), -1);
  EXPECT_EQ(reel->GetAdjust(), 0);
  ExpectExactRows(0);
  ExpectStripOrder();
  EXPECT_EQ(reel->items[2]->GetIndex(), c.index);
  EXPECT_EQ(reel->PaylineIndex(), c.index);
  EXPECT_EQ(IndexAtRow(1), Mod(c.index + 1));
  EXPECT_EQ(IndexAtRow(-1), Mod(c.index - 1));

  const auto rest = Ys();
  // One more second of game time must neither move a cell nor bring a further report.
  Step(200);
  EXPECT_EQ(Ys(), rest);
  EXPECT_EQ(reports.size(), 2u) << Reports();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReelSpin,
    ::testing::Values(SpinCase{"fromInitStoppedWhileStillSlow", Before::Init, 5, 0.0, 12},
                      SpinCase{"fromInitAtTopSpeed", Before::Init, 5, 1.0, 3},
                      SpinCase{"acrossTheEndOfTheStrip", Before::Init, 20, 0.8, 2},
                      SpinCase{"onTheIndexItRestsOn", Before::Stop, 8, 0.9, 8},
                      SpinCase{"afterNudgeUp", Before::NudgeUp, 8, 0.75, 15},
                      SpinCase{"afterNudgeDown", Before::NudgeDown, 8, 0.75, 15},
                      SpinCase{"afterNudgeDownToTheCellBelowTheLine", Before::NudgeDown, 8, 0.75, 8},
                      SpinCase{"afterNudgeUpRequestingTheRowAboveTheLine", Before::NudgeUp, 8, 0.75, 9},
                      SpinCase{"afterNudgeOfZero", Before::NudgeZero, 8, 0.6, 0}),
    CaseName<SpinCase>);

// The cell on list position 2 has already passed below the payline when it is asked for. With a
// gap of 0 the strip makes no full turn: it halts one step after the report and is lifted back
// onto its row.
TEST_F(ReelFixture, StopRequestForTheCellOnRowTwoStopsInTheNextStepAndSnapsBackUp) {
  Make(3);
  reel->SpinReel(0);
  RunToTopSpeedJustAfterWrap();
  // Two steps at top speed move 25.7 units, so the cell is clearly off its row yet far from the
  // next wrap.
  Step(2);  // part of the way into a cell
  const int index = reel->items[2]->GetIndex();
  reel->StopReel(0, index);
  Step();
  ASSERT_EQ(Count('B'), 1);
  EXPECT_EQ(Last('B')->gap, 0);
  EXPECT_EQ(Count('S'), 0);
  const float travelled = Y(2);
  ASSERT_LT(travelled, 0.0f);
  ASSERT_GT(travelled, -90.0f);

  Step();
  ASSERT_EQ(Count('S'), 1);
  EXPECT_EQ(Last('S')->step, Last('B')->step + 1);
  EXPECT_FALSE(wrapped);
  ExpectExactRows(0);  // pulled back up onto the grid
  EXPECT_EQ(reel->PaylineIndex(), index);
}

struct BrakeCase {
  int cellsAhead;
  bool brakes;
};
std::ostream& operator<<(std::ostream& os, const BrakeCase& c) { return os << c.cellsAhead << " cells ahead"; }

class ReelBrake : public ReelFixture, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(ReelBrake, StopOneOrTwoCellsAheadSlowsTheStripAtOnce) {
  const BrakeCase c = GetParam();
  Make(3);
  reel->SpinReel(0);
  RunToTopSpeedJustAfterWrap();
  // Counted from list position 2, the one that ends on the payline: with index 21 there, two cells
  // ahead is Mod(23) = 1.
  const int index = Mod(reel->items[2]->GetIndex() + c.cellsAhead);
  reel->StopReel(0, index);
  Step();
  ASSERT_EQ(Count('B'), 1);
  EXPECT_EQ(Last('B')->gap, c.cellsAhead);
  // The step that reports still runs at full speed; braking shows in the following one.
  EXPECT_EQ(reel->speed, TOP_SPEED);
  Step();
  if (c.brakes) {
    // One step of braking takes off 5142.857 x 0.005 = 25.71, leaving about 2545.71.
    EXPECT_NEAR(reel->speed, TOP_SPEED - 5142.857f * 0.005f, 1e-3f);
  } else {
    // Three cells ahead is still too far for braking to begin.
    EXPECT_EQ(reel->speed, TOP_SPEED);
  }
  ASSERT_TRUE(StepUntilReport('S'));
  ExpectExactRows(0);
  EXPECT_EQ(reel->PaylineIndex(), index);
}

INSTANTIATE_TEST_SUITE_P(Ahead, ReelBrake,
                         ::testing::Values(BrakeCase{1, true}, BrakeCase{2, true}, BrakeCase{3, false}));

struct EarlyCase {
  const char* name;
  int index;  // with shift 5: index 6 is on list position 2 when the spin starts
  int wraps;
};
std::ostream& operator<<(std::ostream& os, const EarlyCase& c) { return os << c.name; }

class ReelEarlyStop : public ReelFixture, public ::testing::WithParamInterface<EarlyCase> {};

// The stop delay of 0.05 s runs out at step 10, while the spin waits until step 40. The report
// comes at once, and the requested index has to be kept until the reel starts moving.
TEST_P(ReelEarlyStop, RequestMadeBeforeTheStartTakesEffectWhenSpinningStarts) {
  const EarlyCase c = GetParam();
  Make(5);
  reel->SpinReel(0.2);
  reel->StopReel(0.05, c.index);
  ASSERT_TRUE(StepUntilReport('B'));
  EXPECT_EQ(reel->GetStop(), c.index);
  EXPECT_EQ(Last('B')->gap, c.wraps);
  ASSERT_TRUE(StepUntil([&] { return reel->isSpinning; }));
  const int started = step;
  EXPECT_EQ(started, 40);  // 0.2 s
  // The starting step sets the reel spinning without moving a cell.
  for (int k = 0; k < N; ++k) EXPECT_EQ(Y(k), float((k - 1) * 90));  // still as built
  EXPECT_EQ(reel->GetStop(), c.index);  // the start does not forget it

  ASSERT_TRUE(StepUntilReport('S'));
  EXPECT_EQ(WrapsAfter(started), c.wraps);
  if (c.wraps == 0) {
    // No cell has to pass, so the first moving step already lands.
    EXPECT_EQ(Last('S')->step, started + 1);
  }
  ExpectExactRows(0);
  EXPECT_EQ(reel->PaylineIndex(), c.index);
  EXPECT_EQ(reports.size(), 2u) << Reports();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReelEarlyStop,
                         ::testing::Values(EarlyCase{"alreadyOnRowTwo", 6, 0}, EarlyCase{"fourCellsOn", 10, 4}),
                         CaseName<EarlyCase>);

// --- the motion profile ------------------------------------------------------------------------

TEST_F(ReelFixture, SpinRisesFirstThenReachesTopSpeedAfterAbout0_62Seconds) {
  Make(5);
  reel->SpinReel(0);
  // This step only starts the spin. The loop below then numbers the moving steps from 1.
  Step();
  ASSERT_TRUE(reel->isSpinning);
  ASSERT_EQ(reel->speed, -600.0f);
  // Follows the item, not the list position, which other cells take over as the list rotates.
  const Item* payline = reel->items[1];

  std::vector<float> speeds{reel->speed};
  float highest = 0;
  int highestStep = 0;
  int firstTop = 0;
  for (int m = 1; m <= 400; ++m) {
    Step();
    speeds.push_back(reel->speed);
    const float y = payline->GetNode().LocalPosition().y;
    // The search for the peak ends at step 60 because this cell later wraps to the top of the
    // column, where its y would far exceed the real peak.
    if (m < 60 && y > highest) {
      highest = y;
      highestStep = m;
    }
    // Set before the increment check, so the final shortened gain is exempt: step 123 reaches
    // about 2562.86, and step 124 adds just 8.57 to arrive at the top speed.
    if (firstTop == 0 && reel->speed == TOP_SPEED) firstTop = m;
    if (firstTop == 0 && m > 1) {
      EXPECT_NEAR(speeds[m] - speeds[m - 1], 25.714285f, 1e-3f) << "step " << m;
    }
    if (firstTop != 0) {
      EXPECT_EQ(reel->speed, TOP_SPEED) << "step " << m;
    }
  }
  EXPECT_NEAR(speeds[1], -574.2857f, 1e-3f);
  // Rising for about 0.12 s and about 34 units.
  EXPECT_LT(speeds[23], 0.0f);
  // The direction turns here: -600 + 23 x 25.714 is about -8.57, and one step later the speed is
  // about 17.14. Negative speed moves the strip up.
  EXPECT_GT(speeds[24], 0.0f);
  EXPECT_TRUE(highestStep == 23 || highestStep == 24) << highestStep;
  // Over 23 steps the rise adds up to about 33.5 units.
  EXPECT_NEAR(highest, 34.0f, 1.0f);
  EXPECT_EQ(firstTop, 124);  // 0.62 s after the start
  EXPECT_TRUE(reports.empty());
}

// At top speed a cell passes every 7 steps (0.035 s). Cells far up the column carry rounding of a
// few ten-thousandths of a unit in single precision, so now and then the front cell needs an 8th
// step to reach the wrap line.
TEST_F(ReelFixture, AtTopSpeedACellPassesAboutEvery0_035Seconds) {
  Make(5);
  reel->SpinReel(0);
  ASSERT_TRUE(StepUntil([&] { return reel->speed == TOP_SPEED; }));
  Step(8);
  // Wraps made while speeding up are farther apart and would spoil the intervals.
  wrapSteps.clear();
  Step(3000);
  // Even at 8 steps per cell, 3000 steps give 375 wraps.
  ASSERT_GT(wrapSteps.size(), 300u);
  for (std::size_t i = 1; i < wrapSteps.size(); ++i) {
    const int interval = wrapSteps[i] - wrapSteps[i - 1];
    EXPECT_TRUE(interval == 7 || interval == 8) << interval;
  }
  // n wraps enclose n - 1 intervals.
  const double mean = double(wrapSteps.back() - wrapSteps.front()) / double(wrapSteps.size() - 1);
  EXPECT_GE(mean, 7.0);
  EXPECT_LE(mean, 7.2);
  for (int k = 1; k < N; ++k) EXPECT_NEAR(Y(k) - Y(k - 1), 90.0f, 1e-3f);  // still one rigid column
}

TEST_F(ReelFixture, FromTopSpeedTheLastTwoCellsTake17StepsAndTheStripStopsWithoutFurtherBraking) {
  Make(5);
  reel->SpinReel(0);
  reel->StopReel(1.0, 3);
  bool reachedTop = false;
  int brakeFrom = 0;
  // The speed is also below the top while the reel accelerates, so braking is looked for after the
  // top has been seen. Running this twice on the last step does no harm, as brakeFrom is set once.
  ASSERT_TRUE(StepUntil([&] {
    if (reel->speed == TOP_SPEED) reachedTop = true;
    if (reachedTop && brakeFrom == 0 && reel->speed < TOP_SPEED) brakeFrom = step;
    return Count('S') > 0;
  }));
  ASSERT_NE(brakeFrom, 0);
  const int lastWrap = wrapSteps.back();
  // Both the first braking step and the step of the last wrap are counted, hence the + 1.
  EXPECT_EQ(lastWrap - brakeFrom + 1, 17);
  EXPECT_EQ(Last('S')->step, lastWrap + 1);
  // 17 braking steps of 25.714 bring 2571.43 down to about 2134.28, and landing takes off nothing
  // more.
  EXPECT_NEAR(reel->speed, 2134.28f, 0.01f);  // kept: the next spin overwrites it
  ExpectExactRows(0);
}

// --- nudges ------------------------------------------------------------------------------------

struct NudgeCase {
  int adjust;
  int steps;  // fixed steps until the report
};
std::ostream& operator<<(std::ostream& os, const NudgeCase& c) { return os << "nudge " << c.adjust; }

class ReelNudge : public ReelFixture, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(ReelNudge, MovesTheStripOneCellIn0_3SecondsAndReportsOnce) {
  const NudgeCase c = GetParam();
  Make(0);
  SpinToRest(10);
  reports.clear();
  const int from = step;
  reel->StartAdjust(c.adjust);
  EXPECT_TRUE(reel->isAdjusting);
  EXPECT_EQ(reel->GetAdjust(), c.adjust);
  // A nudge of 0 is over after one step, so there is no midway position to check.
  if (c.steps > 20) {
    Step(20);
    // 20 steps are 0.1 s, a third of the way: from -180 to -150 going up, or to -210 going down.
    EXPECT_NEAR(Y(0), -180.0f + c.adjust * 30.0f, 1e-3f);  // 300 units a second
  }
  ASSERT_TRUE(StepUntilReport('A'));
  EXPECT_EQ(Last('A')->step - from, c.steps);
  EXPECT_EQ(Last('A')->machine, 0);
  EXPECT_EQ(Last('A')->tag, 1);
  EXPECT_FALSE(reel->isAdjusting);
  EXPECT_EQ(Y(0), float((c.adjust - 2) * 90));
  ExpectExactRows(c.adjust);
  // Moving the strip up brings the previous index onto the payline: from 10, a nudge of 1 shows 9
  // and a nudge of -1 shows 11.
  EXPECT_EQ(reel->PaylineIndex(), Mod(10 - c.adjust));
  EXPECT_EQ(IndexAtRow(1), Mod(10 - c.adjust + 1));
  EXPECT_EQ(IndexAtRow(-1), Mod(10 - c.adjust - 1));

  const auto rest = Ys();
  Step(100);
  EXPECT_EQ(Ys(), rest);
  EXPECT_EQ(Count('A'), 1);
  EXPECT_EQ(reports.size(), 1u) << Reports();
}

INSTANTIATE_TEST_SUITE_P(Offsets, ReelNudge, ::testing::Values(NudgeCase{1, 60}, NudgeCase{-1, 60}, NudgeCase{0, 1}));

TEST_F(ReelFixture, StartAdjustWhileSpinningIsIgnored) {
  Make(4);
  reel->SpinReel(0);
  reel->StopReel(0.8, 17);
  // 0.3 s in, the reel is spinning and its stop at 0.8 s has not yet been taken.
  Step(60);
  reel->StartAdjust(1);
  EXPECT_FALSE(reel->isAdjusting);
  EXPECT_EQ(reel->GetAdjust(), 0);
  ASSERT_TRUE(StepUntilReport('S'));
  ExpectExactRows(0);
  EXPECT_EQ(reel->PaylineIndex(), 17);
  Step(100);
  EXPECT_EQ(Count('A'), 0);
  ExpectExactRows(0);
}

TEST_F(ReelFixture, SpinStartedDuringANudgeWinsAndTheNudgeThenEndsInPlace) {
  Make(0);
  SpinToRest(10);
  reports.clear();
  wrapSteps.clear();
  reel->StartAdjust(1);
  // A third of the nudge is done, so the cells stand between rows when the spin is requested.
  Step(20);
  reel->SpinReel(0);
  reel->StopReel(0.6, 4);
  ASSERT_TRUE(StepUntilReport('S'));
  EXPECT_EQ(Count('A'), 0);
  EXPECT_TRUE(reel->isAdjusting);  // still pending
  EXPECT_EQ(reel->GetAdjust(), 0);
  // The report counted from list position 3, the motion from position 2.
  EXPECT_EQ(WrapsAfter(Last('B')->step), Mod(Last('B')->gap + 1));
  ExpectExactRows(0);
  const auto rest = Ys();

  Step();
  // The nudge left pending ends in the step after the stop, reporting without shifting the landed
  // cells.
  ASSERT_EQ(Count('A'), 1);
  EXPECT_EQ(Last('A')->step, Last('S')->step + 1);
  EXPECT_FALSE(reel->isAdjusting);
  EXPECT_EQ(Ys(), rest);  // did not move
  EXPECT_EQ(reel->PaylineIndex(), 4);
  ASSERT_EQ(reports.size(), 3u) << Reports();
  EXPECT_EQ(reports[0].kind, 'B');
  EXPECT_EQ(reports[1].kind, 'S');
}

// The game's handlers call back into the reels (a stop request for the next reel from inside a
// report, a nudge once all have stopped); a handler may even replace the handlers it runs from.
TEST_F(ReelFixture, HandlersMayCallBackIntoTheReelFromInsideItsProcessing) {
  Make(2);
  int adjusted = 0;
  int adjustedStep = 0;
  int stoppedStep = 0;
  bool reaimed = false;
  const auto reaim = [&](int, int, int) {
    // Changes the target from 20 to 9. The flag limits this to the first report, so a report for
    // the new request cannot ask again.
    if (!reaimed) reel->StopReel(0, 9);  // re-aims from inside the report
    reaimed = true;
  };
  const auto nudgeOnStop = [&](int, int) {
    stoppedStep = step;
    // Replaces the handlers while the stop handler is still running. The reel has to survive that,
    // and the nudge started next must report to the new one.
    reel->SetCallback({}, {}, [&](int, int) {
      ++adjusted;
      adjustedStep = step;
    });
    reel->StartAdjust(1);
  };
  reel->SetCallback(reaim, nudgeOnStop, {});
  reel->SpinReel(0);
  reel->StopReel(0.3, 20);
  ASSERT_TRUE(StepUntil([&] { return adjusted > 0; }));
  // The nudge takes its full 0.3 s, counted from the step of the stop.
  EXPECT_EQ(adjustedStep - stoppedStep, 60);
  EXPECT_EQ(reel->PaylineIndex(), 8);  // stopped on 9, then nudged up
  Step(100);
  EXPECT_EQ(adjusted, 1);
}

// --- glows -------------------------------------------------------------------------------------

struct EffectCase {
  int adjust;  // nudge after the stop
  int offset;  // RunEffect / StopEffect argument
};
std::ostream& operator<<(std::ostream& os, const EffectCase& c) {
  return os << "after nudge " << c.adjust << ", offset " << c.offset;
}

class ReelEffect : public ReelFixture, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(ReelEffect, GlowsTheCellAtThatOffsetFromThePayline) {
  const EffectCase c = GetParam();
  Make(0);
  SpinToRest(10);
  Nudge(c.adjust);

  reel->RunEffect(c.offset);
  std::vector<const Item*> glowing;
  for (const Item* item : reel->items)
    if (item->isRunningEffect) glowing.push_back(item);
  ASSERT_EQ(glowing.size(), 1u);
  // A nudge changes which list position is at a given row. After a nudge of 1, offset -1 is
  // position 0 at y = -90, holding strip index 8.
  EXPECT_EQ(glowing[0], reel->items[c.offset - c.adjust + 2]);
  EXPECT_NEAR(glowing[0]->GetNode().LocalPosition().y, c.offset * 90.0f, 1e-3f);
  EXPECT_EQ(glowing[0]->GetIndex(), Mod(10 - c.adjust + c.offset));

  reel->StopEffect(c.offset);
  EXPECT_FALSE(glowing[0]->isRunningEffect);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ReelEffect,
                         ::testing::Values(EffectCase{1, -1}, EffectCase{1, 0}, EffectCase{1, 1}, EffectCase{0, -1},
                                           EffectCase{0, 0}, EffectCase{0, 1}, EffectCase{-1, -1},
                                           EffectCase{-1, 0}, EffectCase{-1, 1}));

TEST_F(ReelFixture, RunEffectIsIgnoredWhileMovingButStopEffectAlwaysActs) {
  Make(0);
  SpinToRest(10);
  Item* above = reel->items[3];
  Item* payline = reel->items[2];
  reel->RunEffect(1);
  reel->RunEffect(0);
  ASSERT_TRUE(above->isRunningEffect);
  ASSERT_TRUE(payline->isRunningEffect);

  reel->SpinReel(0);
  reel->StopReel(0.6, 3);
  // Starting clears the glow on the payline cell; the one above it keeps glowing until it is
  // stopped by hand.
  Step();  // the start itself puts out the payline glow
  ASSERT_TRUE(reel->isSpinning);
  EXPECT_FALSE(payline->isRunningEffect);
  EXPECT_TRUE(above->isRunningEffect);

  reel->StopEffect(1);  // items[3] is still the cell above the old payline
  EXPECT_FALSE(above->isRunningEffect);
  // Refused because the strip is moving, so no cell may be glowing afterwards.
  reel->RunEffect(0);
  reel->RunEffect(-1);
  for (const Item* item : reel->items) EXPECT_FALSE(item->isRunningEffect);

  ASSERT_TRUE(StepUntilReport('S'));
  reel->StartAdjust(-1);
  // One step into the nudge the strip is between rows, and a glow is refused here as well.
  Step();
  reel->RunEffect(0);
  for (const Item* item : reel->items) EXPECT_FALSE(item->isRunningEffect);
  ASSERT_TRUE(StepUntilReport('A'));
  reel->RunEffect(0);
  // After a nudge down, list position 3 is on the payline: the reel stopped on 3, so this cell is
  // index 4.
  EXPECT_TRUE(reel->items[3]->isRunningEffect);
  EXPECT_EQ(reel->items[3]->GetIndex(), 4);
}

// --- wrapping ----------------------------------------------------------------------------------

struct WrapCase {
  const char* name;
  Before before;
  bool wrapsInFirstStep;
};
std::ostream& operator<<(std::ostream& os, const WrapCase& c) { return os << c.name; }

class ReelWrap : public ReelFixture, public ::testing::WithParamInterface<WrapCase> {};

// Follows a whole spin step by step. A wrap may move just the front cell to the back, and it must
// keep the column rigid with 90 units between neighbours.
TEST_P(ReelWrap, LowestCellWrapsOnlyAtOrBelowTheLineAndOneAtATime) {
  const WrapCase c = GetParam();
  Make(0);
  if (c.before != Before::Init) {
    SpinToRest(10);
    if (c.before == Before::NudgeUp) Nudge(1);
    if (c.before == Before::NudgeDown) Nudge(-1);
  }
  reports.clear();
  reel->SpinReel(0);
  reel->StopReel(1.0, 2);
  Step();
  ASSERT_TRUE(reel->isSpinning);
  // The starting step is left out, so first is the first step in which the strip moves.
  wrapSteps.clear();
  const int first = step + 1;

  while (Count('S') == 0 && step < first + 1000) {
    std::vector<const Item*> before(reel->items.begin(), reel->items.end());
    const float frontY = Y(0);
    Step();
    // Landing sets the cells onto the grid, so the rules for a moving strip are not applied to
    // that step.
    if (Count('S') > 0) break;
    std::vector<const Item*> after(reel->items.begin(), reel->items.end());
    // The absolute value serves the rising phase too, when the speed is negative.
    const float move = std::fabs(reel->speed * float(FIXED_STEP));
    if (wrapped) {
      // Rotated by exactly one, and the cell that left the front had reached the line.
      std::rotate(before.begin(), before.begin() + 1, before.end());
      EXPECT_EQ(after, before) << "step " << step;
      // The front cell must have been within one step's travel of the wrap line at -270.
      EXPECT_LE(frontY - move, -270.0f + 1e-3f) << "step " << step;
      EXPECT_EQ(Y(N - 1), Y(N - 2) + 90.0f) << "step " << step;  // placed on top of the column
    } else {
      EXPECT_EQ(after, before) << "step " << step;
    }
    // One wrap per step is enough, because a step moves at most 12.86 units against a cell height
    // of 90.
    EXPECT_GT(Y(0), -270.0f) << "step " << step;  // nothing left at or below the line
    for (int k = 1; k < N; ++k) ASSERT_NEAR(Y(k) - Y(k - 1), 90.0f, 1e-3f) << "step " << step;
  }
  ASSERT_EQ(Count('S'), 1);
  ASSERT_FALSE(wrapSteps.empty());
  EXPECT_EQ(wrapSteps.front() == first, c.wrapsInFirstStep) << wrapSteps.front() - first;
  // While the strip still rises nothing reaches the line, except the cell already standing on it.
  if (!c.wrapsInFirstStep) {
    // The strip rises for 23 steps and must first fall back to where it began, so no wrap can come
    // that early.
    EXPECT_GT(wrapSteps.front() - first, 24);
  }
}

// The layouts differ in where the front cell starts: -90 as built or after a nudge up, -180 after
// a stop, and -270, right on the wrap line, after a nudge down.
INSTANTIATE_TEST_SUITE_P(Layouts, ReelWrap,
                         ::testing::Values(WrapCase{"asBuilt", Before::Init, false},
                                           WrapCase{"afterAStop", Before::Stop, false},
                                           WrapCase{"afterNudgeUp", Before::NudgeUp, false},
                                           WrapCase{"afterNudgeDown", Before::NudgeDown, true}),
                         CaseName<WrapCase>);

}  // namespace
}  // namespace quintaro
