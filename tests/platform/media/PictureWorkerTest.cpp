#include "platform/media/PictureWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

using namespace std::chrono_literals;

// Polls the way the frame loop does, waiting on the worker between polls (bounded).
void PollUntilIdle(PictureWorker& w) {
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (w.Pending() > 0 && std::chrono::steady_clock::now() < end) w.Poll(20ms);
  ASSERT_EQ(w.Pending(), 0u);
}

class PictureWorkerModes : public ::testing::TestWithParam<PictureWorker::Mode> {};

// Whichever way the jobs run, their results come from Poll on the caller's thread, in the order
// asked, never inside the call that asked.
TEST_P(PictureWorkerModes, DeliversFromPollInOrderOnTheCallersThread) {
  test::TempDir dir;
  PictureWorker worker(GetParam());
  const auto caller = std::this_thread::get_id();
  std::vector<std::string> delivered;
  std::thread::id ranOn;

  worker.Store(test::MakeJpeg(40, 30), PictureFormat::Png, dir / "a.png", [&](LoadedPicture r) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.size.width, 40);
    EXPECT_EQ(r.picture.Height(), 30);
    delivered.push_back("stored");
  });
  worker.Load(dir / "a.png", 1 << 20, [&](LoadedPicture r) {
    EXPECT_TRUE(r.Ok()) << r.error;  // asked after the store: the file is there when it runs
    EXPECT_EQ(r.size.height, 30);
    delivered.push_back("loaded");
  });
  worker.Load(dir / "missing.png", 1 << 20, [&](LoadedPicture r) {
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.picture);
    delivered.push_back("missing");
  });
  worker.Run([&] { ranOn = std::this_thread::get_id(); return LoadedPicture{}; },
             [&](LoadedPicture) { delivered.push_back("run"); });
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(worker.Pending(), 4u);
  PollUntilIdle(worker);
  EXPECT_EQ(delivered, (std::vector<std::string>{"stored", "loaded", "missing", "run"}));
  EXPECT_EQ(ranOn == caller, GetParam() == PictureWorker::Mode::Inline);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.png"));
}

INSTANTIATE_TEST_SUITE_P(PictureWorker, PictureWorkerModes,
                         ::testing::Values(PictureWorker::Mode::Thread, PictureWorker::Mode::Inline),
                         [](const auto& p) { return p.param == PictureWorker::Mode::Thread ? "Thread" : "Inline"; });

// Going away never waits for the job under way, and nothing is delivered afterwards.
TEST(PictureWorker, DestructionDoesNotWaitForTheJobUnderWay) {
  std::promise<void> started, release;
  std::promise<void> finished;
  auto releaseFuture = release.get_future().share();
  std::atomic<bool> called{false};
  {
    PictureWorker worker(PictureWorker::Mode::Thread);
    worker.Run(
        [&, releaseFuture] {
          started.set_value();
          releaseFuture.wait();  // held until the worker is gone
          finished.set_value();
          return LoadedPicture{};
        },
        [&](LoadedPicture) { called = true; });
    worker.Run([] { return LoadedPicture{}; }, [&](LoadedPicture) { called = true; });
    started.get_future().wait();
  }  // the job is still blocked here: a destructor that joined would never return
  release.set_value();
  EXPECT_EQ(finished.get_future().wait_for(15s), std::future_status::ready);
  EXPECT_FALSE(called);
}

// A worker's thread ends once its owner has gone, having let SDL free what it kept for it (the
// text of a decoder's error, after a truncated picture; the sanitizer build reports it otherwise).
TEST(PictureWorker, ItsThreadEndsAfterItsOwnerAndLeavesNothingOfSdlBehind) {
  const int before = PictureWorker::RunningThreads();
  {
    PictureWorker worker(PictureWorker::Mode::Thread);
    EXPECT_EQ(PictureWorker::RunningThreads(), before + 1);
    std::string truncated = test::MakePng(64, 64);
    truncated.resize(truncated.size() / 2);
    const testing_support::TempDir dir;
    std::string error;
    worker.Store(truncated, PictureFormat::Png, dir / "x.png", [&](LoadedPicture r) { error = r.error; });
    PollUntilIdle(worker);
    EXPECT_FALSE(error.empty());
  }
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (PictureWorker::RunningThreads() > before && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(PictureWorker::RunningThreads(), before);
}

// With a fixed latency a result comes from the first Poll at its time, never before, however soon
// it was ready, and a Poll at that time waits for one that is not ready yet.
TEST_P(PictureWorkerModes, AFixedLatencyDeliversEachResultAtItsTime) {
  struct {
    std::chrono::nanoseconds now{0};
    void Advance(std::chrono::nanoseconds by) { now += by; }
  } clock;
  PictureWorker worker(GetParam(), FixedLatency{[&clock] { return std::int64_t{clock.now.count()}; },
                                                std::chrono::nanoseconds(250ms).count()});
  std::vector<std::string> delivered;
  std::promise<void> release;
  auto slow = release.get_future().share();
  worker.Run([] { return LoadedPicture{}; }, [&](LoadedPicture) { delivered.push_back("quick"); });
  clock.Advance(100ms);
  worker.Run(
      [slow] {
        slow.wait_for(200ms);  // ready only after the owner asks for it, on a thread
        return LoadedPicture{};
      },
      [&](LoadedPicture) { delivered.push_back("slow"); });
  for (int i = 0; i < 10; ++i) worker.Poll(5ms);
  EXPECT_TRUE(delivered.empty()) << "ready, but not due";
  clock.Advance(150ms);
  worker.Poll();
  EXPECT_EQ(delivered, std::vector<std::string>{"quick"});
  clock.Advance(99ms);
  worker.Poll();
  EXPECT_EQ(delivered.size(), 1u);
  clock.Advance(1ms);
  worker.Poll();  // its time: waited for
  EXPECT_EQ(delivered, (std::vector<std::string>{"quick", "slow"}));
  EXPECT_EQ(worker.Pending(), 0u);
  release.set_value();
}

}  // namespace
}  // namespace quintaro
