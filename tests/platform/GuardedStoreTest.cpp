// The store the game writes through, over the real SQLite store on a real file system that
// fills up: nothing the game wrote is lost while commits fail, and all of it lands in one
// transaction once they work again.
#include "platform/GuardedStore.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/SqliteStore.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// A store whose commits can be made to fail at will, for the bookkeeping alone.
class FailingStore final : public KeyValueStore {
 public:
  bool fail = false;
  int commits = 0;
  MemoryStore kept;
  std::string GetString(std::string_view key) override { return kept.GetString(key); }
  bool SetString(std::string_view key, std::string_view value) override {
    if (inBatch) staged.SetString(key, value);
    return !fail || inBatch;
  }
  bool DeleteKey(std::string_view) override { return false; }
  bool DeleteAll() override { return false; }
  bool Save() override { return true; }
  Entries AllEntries() override { return kept.AllEntries(); }
  bool Begin() override {
    inBatch = true;
    staged.DeleteAll();
    return true;
  }
  bool Commit() override {
    inBatch = false;
    if (fail) return false;
    ++commits;
    for (auto& [k, v] : staged.AllEntries()) kept.SetString(k, v);
    return true;
  }
  std::string Problem() const override { return fail ? "prefs.sqlite: disk I/O error" : ""; }

 private:
  bool inBatch = false;
  MemoryStore staged;
};

TEST(GuardedStore, KeepsWhatFailedAndWritesItAllAgainInOneCommit) {
  auto inner = std::make_unique<FailingStore>();
  FailingStore& disk = *inner;
  GuardedStore store(std::move(inner));
  int told = 0;
  store.Watch([&] { ++told; });

  {
    store.Begin();
    store.SetString("Credit", "297");
    store.SetString("PendingSpin", "1|2|3|100|0|3");
    store.Commit();
  }
  EXPECT_EQ(disk.commits, 1);
  EXPECT_EQ(store.Problem(), "");

  disk.fail = true;
  store.SetString("Credit", "294");
  store.Begin();
  store.SetString("SpinCount", "2");
  store.Begin();  // nested: only the outer one commits
  store.SetString("PendingSpin", "");
  EXPECT_TRUE(store.Commit());
  EXPECT_FALSE(store.Commit());
  EXPECT_EQ(store.Problem(), "prefs.sqlite: disk I/O error");
  EXPECT_EQ(told, 1) << "told once, not at every failed commit";
  EXPECT_EQ(store.GetString("Credit"), "294") << "the game reads what it wrote";
  EXPECT_EQ(disk.kept.GetString("Credit"), "297");

  disk.fail = false;
  store.SetString("Bet", "2");
  EXPECT_EQ(disk.commits, 2) << "everything unsaved went in one commit";
  EXPECT_EQ(disk.kept.AllEntries(),
            (KeyValueStore::Entries{{"Bet", "2"}, {"Credit", "294"}, {"PendingSpin", ""}, {"SpinCount", "2"}}));
  EXPECT_EQ(store.Problem(), "");
  EXPECT_EQ(told, 2);
  EXPECT_EQ(store.Unsaved(), 0u);
}

TEST(GuardedStore, AStandingProblemNeverWritesBelow) {
  auto inner = std::make_unique<MemoryStore>();
  inner->SetString("Credit", "5000");
  MemoryStore& below = *inner;
  GuardedStore store(std::move(inner), "data directory /d is not writable");
  EXPECT_EQ(store.Problem(), "data directory /d is not writable");
  EXPECT_EQ(store.GetString("Credit"), "5000");
  EXPECT_FALSE(store.SetString("Credit", "4997"));
  EXPECT_EQ(store.GetString("Credit"), "4997");
  EXPECT_EQ(below.GetString("Credit"), "5000");
}

// The real thing: SQLite on a 1 MiB file system that is then filled to the last block. Runs in a
// child with a mount namespace of its own, so the tmpfs goes with it.
TEST(GuardedStore, AFullDiskLosesNothingAndSavesOnceThereIsRoom) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a private tmpfs";
  TempDir dir;
  const fs::path report = dir / "report";
  const fs::path mountPoint = dir / "disk";
  fs::create_directory(mountPoint);
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream out(report);
    auto fail = [&](const std::string& why) {
      out << why << std::endl;
      _exit(1);
    };
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    VirtualClock clock;
    auto opened = SqliteStore::Open(mountPoint, clock);
    if (!opened.store) fail("open: " + opened.error);
    GuardedStore store(std::move(opened.store));
    store.SetString("Credit", "300");
    {
      std::ofstream filler(mountPoint / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size()) && filler.flush()) {
      }
    }
    // Values big enough to need new pages, so the commit must grow the journal.
    for (int i = 0; i < 20; ++i) store.SetString("k" + std::to_string(i), std::string(2000, 'a' + i));
    if (store.Problem().find("full") == std::string::npos) fail("no problem told: '" + store.Problem() + "'");
    if (store.GetString("k19") != std::string(2000, 'a' + 19)) fail("the unsaved value does not read back");
    fs::remove(mountPoint / "filler");
    store.SetString("Credit", "250");
    if (!store.Problem().empty()) fail("still failing: " + store.Problem());
    // A second connection sees every change: they are committed, not just kept.
    auto again = SqliteStore::Open(mountPoint, clock);
    if (!again.store) fail("reopen: " + again.error);
    if (again.store->GetString("Credit") != "250") fail("Credit lost");
    for (int i = 0; i < 20; ++i)
      if (again.store->GetString("k" + std::to_string(i)) != std::string(2000, 'a' + i)) fail("k" + std::to_string(i) + " lost");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(report);
}

}  // namespace
}  // namespace quintaro
