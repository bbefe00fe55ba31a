/*
 * Tests coroutines that run as part of the scene's frames. Starting a sequence runs it up to its
 * first suspension inside the call; after that it resumes when a frame finds its wait over or when
 * a Signal it awaits is fired. Each one belongs to a node, a component or a SequenceScope and ends
 * with that owner. The tests mostly compare the order of log entries, since when code runs is the
 * point here. Lambdas that are sequences are kept in named variables, because a suspended
 * coroutine still reaches its captures through the lambda object.
 */
#include "platform/scene/Sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace quintaro {
namespace {

class SequenceTest : public ::testing::Test {
 protected:
  Scene scene;
  std::vector<std::string> log;
  void SetUp() override { scene.MakeCurrent(); }
  // Frames of exactly 1/60 s, as the headless driver runs them.
  void Frames(int n) {
    // Nanoseconds, rounded up: three frames make 50,000,001, just past a wait of 0.05 s. Rounded
    // down they would make 49,999,998, and the tests would need a fourth frame.
    for (int i = 0; i < n; ++i) scene.Step(16'666'667);
  }

  // The name is taken by value so that it is copied into the coroutine; a reference could dangle
  // once the caller's string is gone.
  Sequence Steps(std::string name, double wait) {
    log.push_back(name + " first");
    co_await Wait(wait);
    log.push_back(name + " second");
  }
  Sequence Chain(int tag) {
    log.push_back("chain " + std::to_string(tag));
    // Each link starts the next before it returns, so the one call logs 0 to 3 and the nesting
    // stops at tag 3.
    if (tag < 3) scene.Root().StartSequence(Chain(tag + 1));  // begun from inside: runs at once
    co_return;
  }
};

TEST_F(SequenceTest, FirstStepRunsInsideTheCaller) {
  SequenceScope scope(scene.Sequences());
  scope.Start(Steps("a", 0.1));
  EXPECT_EQ(log, (std::vector<std::string>{"a first"}));
  // A chain of sequences that never wait runs completely inside the one call.
  log.clear();
  scope.Start(Chain(0));
  EXPECT_EQ(log, (std::vector<std::string>{"chain 0", "chain 1", "chain 2", "chain 3"}));
}

TEST_F(SequenceTest, WaitResumesInTheFirstFrameAtOrPastItsEnd) {
  SequenceScope scope(scene.Sequences());
  auto h = scope.Start(Steps("a", 0.05));  // three frames of 1/60
  Frames(2);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  EXPECT_EQ(log.back(), "a second");
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(SequenceTest, ZeroWaitMeansNextFrameAndNeverTheSamePhase) {
  SequenceScope scope(scene.Sequences());
  int loops = 0;
  auto forever = [&]() -> Sequence {
    for (;;) {
      ++loops;
      // If a zero wait resumed within the same phase, this loop would never give control back. One
      // pass on starting and one per frame make 4 after three frames.
      co_await Wait(0);
    }
  };
  scope.Start(forever());
  EXPECT_EQ(loops, 1);
  Frames(3);
  EXPECT_EQ(loops, 4);
}

TEST_F(SequenceTest, ResumesAfterUpdatesAndFixedSteps) {
  struct Order : Component {
    std::vector<std::string>* log;
    explicit Order(std::vector<std::string>* l) : log(l) {}
    void Update(float) override { log->push_back("update"); }
    void FixedUpdate(float) override {
      // Runs of fixed steps are folded into one entry, so the expected log does not depend on how
      // many fall in the frame.
      if (log->empty() || log->back() != "fixed") log->push_back("fixed");
    }
  };
  Node* n = Node::Create();
  n->SetParent(&scene.Root());
  n->AddComponent<Order>(&log);
  SequenceScope scope(scene.Sequences());
  // Named, so its captures outlive the sequence (a temporary lambda's would not).
  auto next = [this]() -> Sequence {
    co_await NextFrame();
    log.push_back("sequence");
  };
  scope.Start(next());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "fixed", "sequence"}));
}

TEST_F(SequenceTest, DiesWithItsOwner) {
  Node* owner = Node::Create();
  owner->SetParent(&scene.Root());
  owner->StartSequence(Steps("node", 0.01));
  struct C : Component {};
  auto* comp = owner->AddComponent<C>();
  comp->StartSequence(Steps("component", 0.01));
  auto scope = std::make_unique<SequenceScope>(scene.Sequences());
  scope->Start(Steps("scope", 0.01));
  auto h = scope->Start(Steps("stopped", 0.01));
  h.Stop();
  // The stopped sequence is still counted here: Stop prevents it from resuming, but it is removed
  // later. All four waits are shorter than a frame, so any survivor would log its second line
  // below.
  EXPECT_EQ(scene.Sequences().Count(), 4u);
  owner->Destroy();
  scope.reset();
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"node first", "component first", "scope first", "stopped first"}));
  EXPECT_EQ(scene.Sequences().Count(), 0u);
}

TEST_F(SequenceTest, ParametersAreCopiedIntoTheSequence) {
  SequenceScope scope(scene.Sequences());
  {
    std::string name = "temporary";
    scope.Start(Steps(name, 0.01));
  }
  Frames(1);
  EXPECT_EQ(log.back(), "temporary second");
}

TEST_F(SequenceTest, ExceptionsAreNotSwallowed) {
  SequenceScope scope(scene.Sequences());
  auto failsAtOnce = []() -> Sequence {
    throw std::runtime_error("first step");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
    // failsAtOnce() itself, before Start was called, and the check would pass without testing a
    // sequence.
    co_return;
  };
  EXPECT_THROW(scope.Start(failsAtOnce()), std::runtime_error);
  auto failsLater = []() -> Sequence {
    co_await Wait(0.01);
    throw std::runtime_error("later");
  };
  scope.Start(failsLater());
  // Once suspended, a sequence has no caller of its own left, so its exception comes out of the
  // scene step that resumed it. The failed sequence is then removed.
  EXPECT_THROW(Frames(1), std::runtime_error);
  EXPECT_EQ(scene.Sequences().Count(), 0u);
}

TEST_F(SequenceTest, WaitUntilPollsOncePerFrame) {
  SequenceScope scope(scene.Sequences());
  bool done = false;
  int polls = 0;
  auto waiting = [&]() -> Sequence {
    co_await WaitUntil([&] {
      ++polls;
      return done;
    });
    log.push_back("finished");
  };
  scope.Start(waiting());
  EXPECT_EQ(polls, 1);  // checked at once
  Frames(3);
  // One check on starting plus one in each of three frames.
  EXPECT_EQ(polls, 4);
  done = true;
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"finished"}));
  // Already true: no suspension at all.
  auto ready = [&]() -> Sequence {
    co_await WaitUntil([] { return true; });
    log.push_back("at once");
  };
  scope.Start(ready());
  EXPECT_EQ(log.back(), "at once");
}

// --- signals ----------------------------------------------------------------------------------

// Fires `signal` in the fixed step number `at` (counted from 1), logging around the call.
struct FiresInFixedStep : Component {
  Signal* signal = nullptr;
  std::vector<std::string>* log = nullptr;
  std::function<void()> after;
  int at = 0, step = 0;
  void FixedUpdate(float) override {
    // Steps count from 1, so the default of 0 for the step to fire in means it never fires.
    if (++step != at) return;
    log->push_back("fire " + std::to_string(step));
    signal->Fire();
    log->push_back("fired");
    if (after) after();
  }
};

TEST_F(SequenceTest, ASignalWakesItsSequenceInsideTheCallThatFiresIt) {
  scene.SetFixedStep(0.005);
  Signal signal;
  SequenceScope scope(scene.Sequences());
  auto* firer = scene.Root().AddComponent<FiresInFixedStep>();
  firer->signal = &signal;
  firer->log = &log;
  // At 5 ms a step, the first frame runs steps 1 to 3 and the second 4 to 6.
  firer->at = 5;  // in the second frame: a frame of 1/60 s runs three or four fixed steps
  // What the woken sequence does next keeps the moment: its wait ends with that of a sequence
  // begun in the same fixed step.
  firer->after = [&] { scope.Start(Steps("begun in the step", 0.05)); };
  auto waits = [&]() -> Sequence {
    co_await signal;
    log.push_back("woken in step " + std::to_string(firer->step));
    co_await Wait(0.05);
    log.push_back("woken, later");
  };
  scope.Start(waits());
  EXPECT_TRUE(log.empty());
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"fire 5", "woken in step 5", "fired", "begun in the step first"}));
  // Stops at the first frame that adds to the log. Both waits must end in that same frame, or one
  // of the two expected lines would be missing.
  for (int i = 0; i < 10 && log.size() == 4; ++i) Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"fire 5", "woken in step 5", "fired", "begun in the step first",
                                           "woken, later", "begun in the step second"}));
}

TEST_F(SequenceTest, SignalsFiredEarlierAreAwaitedAtOnceInAnyOrder) {
  Signal a, b, c;
  SequenceScope scope(scene.Sequences());
  auto all = [&]() -> Sequence {
    co_await a;
    co_await b;
    co_await c;
    log.push_back("all three");
  };
  b.Fire();
  scope.Start(all());
  c.Fire();
  EXPECT_TRUE(log.empty());
  // The sequence has been held at its first await, so the firing of c went unnoticed by it. A
  // signal stays fired until Reset, so once a lets it go it passes b and c without suspending.
  a.Fire();  // the last one wakes it
  EXPECT_EQ(log, (std::vector<std::string>{"all three"}));
  b.Reset();
  EXPECT_FALSE(b.Fired());
  EXPECT_TRUE(a.Fired());
}

TEST_F(SequenceTest, AWokenSequenceTakesItsTurnAsIfBegunWhenWoken) {
  Signal signal;
  SequenceScope scope(scene.Sequences());
  auto woken = [&]() -> Sequence {
    co_await signal;
    co_await Wait(0.1);
    log.push_back("woken");
  };
  auto other = [&]() -> Sequence {
    co_await Wait(0.1);
    log.push_back("begun later");
  };
  scope.Start(woken());
  scope.Start(other());
  // Nothing has been stepped yet, so both waits run from the same moment. Waking puts the sequence
  // behind the other one although it was started first, and ties are resumed in that order.
  signal.Fire();
  Frames(6);  // both waits end in the same frame
  EXPECT_EQ(log, (std::vector<std::string>{"begun later", "woken"}));
}

TEST_F(SequenceTest, AWaitingSequenceAndItsSignalMayEndInEitherOrder) {
  auto scope = std::make_unique<SequenceScope>(scene.Sequences());
  auto waits = [&](Signal& s) -> Sequence {
    co_await s;
    log.push_back("woken");
  };
  Signal outlives;
  scope->Start(waits(outlives));
  {
    Signal dies;
    scope->Start(waits(dies));
  }
  // Ends both waiting sequences. One of them waited on a signal that has already been destroyed,
  // so its removal must not reach back to that signal.
  scope.reset();
  Frames(1);
  outlives.Fire();  // its sequence is gone: nothing runs
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(scene.Sequences().Count(), 0u);
}

TEST_F(SequenceTest, AnExceptionInAWokenSequenceGoesToWhoeverFired) {
  Signal signal;
  SequenceScope scope(scene.Sequences());
  auto fails = [&]() -> Sequence {
    co_await signal;
    throw std::runtime_error("woken");
  };
  scope.Start(fails());
  // The woken code runs inside Fire, so the exception passes through to the caller and not to the
  // next frame, which completes normally.
  EXPECT_THROW(signal.Fire(), std::runtime_error);
  Frames(1);
  EXPECT_EQ(scene.Sequences().Count(), 0u);
}

}  // namespace
}  // namespace quintaro
