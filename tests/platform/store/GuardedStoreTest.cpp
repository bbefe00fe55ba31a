// The store the game writes through, over the real SQLite store on a real file system that
// fills up: nothing the game wrote is lost while commits fail, and all of it lands in one
// transaction once they work again.
#include "platform/store/GuardedStore.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <functional>
#include <string>

#include "platform/store/SqliteStore.h"
#include "support/PosixOnly.h"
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

// The game tells "cannot be saved" and "saved again" from a watcher that remembers what it told
// last; that memory must survive from one call to the next, or the second is never said.
TEST(GuardedStore, AWatcherKeepsWhatItRemembersBetweenCalls) {
  auto inner = std::make_unique<FailingStore>();
  FailingStore& disk = *inner;
  GuardedStore store(std::move(inner));
  std::vector<std::string> said;
  store.Watch([&said, &store, told = std::string()]() mutable {
    const std::string now = store.Problem();
    said.push_back(now.empty() ? "saved again after: " + told : "cannot save: " + now);
    told = now;
  });
  // A watcher unwatched by an earlier one during the same change is not called.
  int once = 0, gone = 0;
  store.Watch([&store, &once] { store.Unwatch(once); });
  once = store.Watch([&] { ++gone; });

  disk.fail = true;
  store.SetString("Credit", "294");
  disk.fail = false;
  store.SetString("Credit", "291");
  EXPECT_EQ(said, (std::vector<std::string>{"cannot save: prefs.sqlite: disk I/O error",
                                            "saved again after: prefs.sqlite: disk I/O error"}));
  EXPECT_EQ(gone, 0);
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

#ifndef _WIN32  // (the tests that use it skip on Windows)
// Runs `body` in a child with a mount namespace of its own, so whatever it mounts goes with it.
// The body returns what went wrong, or empty text. Skips the test where there are no mounts.
void InPrivateMounts(const std::function<std::string()>& body) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for private mounts";
  TempDir scratch;
  const fs::path report = scratch / "report";
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    const std::string failure = body();
    std::ofstream(report) << failure;
    _exit(failure.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(report);
}
#endif

// The real thing: SQLite on a 1 MiB file system that is then filled to the last block.
TEST(GuardedStore, AFullDiskLosesNothingAndSavesOnceThereIsRoom) {
  QUINTARO_SKIP_ON_WINDOWS("a 1 MiB tmpfs is mounted and filled");
#ifndef _WIN32
  TempDir dir;
  InPrivateMounts([disk = dir / "disk"]() -> std::string {
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(77);
    VirtualClock clock;
    auto opened = SqliteStore::Open(disk, clock);
    if (!opened.store) return "open: " + opened.error;
    GuardedStore store(std::move(opened.store));
    store.SetString("Credit", "300");
    {
      std::ofstream filler(disk / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size()) && filler.flush()) {
      }
    }
    // Values big enough to need new pages, so the commit must grow the journal.
    for (int i = 0; i < 20; ++i) store.SetString("k" + std::to_string(i), std::string(2000, 'a' + i));
    if (store.Problem().find("full") == std::string::npos) return "no problem told: '" + store.Problem() + "'";
    if (store.GetString("k19") != std::string(2000, 'a' + 19)) return "the unsaved value does not read back";
    fs::remove(disk / "filler");
    store.SetString("Credit", "250");
    if (!store.Problem().empty()) return "still failing: " + store.Problem();
    // A second connection sees every change: they are committed, not just kept.
    auto again = SqliteStore::Open(disk, clock);
    if (!again.store) return "reopen: " + again.error;
    if (again.store->GetString("Credit") != "250") return "Credit lost";
    for (int i = 0; i < 20; ++i)
      if (again.store->GetString("k" + std::to_string(i)) != std::string(2000, 'a' + i)) return "k" + std::to_string(i) + " lost";
    return {};
  });
#endif
}

// A store file on a read-only bind mount: told at once, kept in memory, written once the mount goes.
TEST(GuardedStore, AReadOnlyFileIsToldAtOnceAndWrittenOnceItIsWritableAgain) {
  QUINTARO_SKIP_ON_WINDOWS("the store file is bind-mounted read-only");
#ifndef _WIN32
  TempDir dir;
  VirtualClock clock;
  {
    auto opened = SqliteStore::Open(dir.path(), clock);
    ASSERT_TRUE(opened.store) << opened.error;
    opened.store->SetString("Credit", "300");
  }
  InPrivateMounts([&]() -> std::string {
    const fs::path file = dir / SqliteStore::FILE_NAME;
    if (mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      _exit(77);
    auto opened = SqliteStore::Open(dir.path(), clock);
    if (!opened.store) return "open: " + opened.error;
    GuardedStore store(std::move(opened.store));
    if (store.Problem() != file.string() + ": the file is read-only") return "not told at once: " + store.Problem();
    store.SetString("Credit", "297");
    if (store.GetString("Credit") != "297") return "the unsaved value does not read back";
    // Detached: the open connection keeps its read-only view, a fresh one sees the file itself.
    if (umount2(file.c_str(), MNT_DETACH) != 0) return "cannot unmount";
    store.SetString("Bet", "2");
    if (!store.Problem().empty()) return "still failing: " + store.Problem();
    auto again = SqliteStore::Open(dir.path(), clock);
    if (again.store->GetString("Credit") != "297" || again.store->GetString("Bet") != "2") return "not written";
    return {};
  });
#endif
}

}  // namespace
}  // namespace quintaro
