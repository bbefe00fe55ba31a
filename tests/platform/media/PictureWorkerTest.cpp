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

}  // namespace
}  // namespace quintaro
