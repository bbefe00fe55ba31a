#include "platform/store/SqliteStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "support/FaultyMainFile.h"
#include "support/KilledWriter.h"
#include "support/PosixOnly.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const UtcTime BROKEN_AT = *ParseDateTime("2026-12-23 10:00:00");

// --- The contract both stores keep ------------------------------------------------------

struct MemoryMaker {
  std::unique_ptr<KeyValueStore> Make() { return std::make_unique<MemoryStore>(); }
};
struct SqliteMaker {
  TempDir dir;
  VirtualClock clock{BROKEN_AT};
  std::unique_ptr<KeyValueStore> Make() {
    auto r = SqliteStore::Open(dir.path(), clock);
    EXPECT_TRUE(r.store) << r.error;
    EXPECT_EQ(r.note, "");
    return std::move(r.store);
  }
};

template <class Maker>
class StoreContract : public testing::Test {
 protected:
  Maker maker;
};
using Makers = testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(StoreContract, Makers);

TYPED_TEST(StoreContract, SetReplacesDeleteRemovesMissingReadsEmpty) {
  auto store = this->maker.Make();
  EXPECT_EQ(store->GetString("a"), "");
  EXPECT_TRUE(store->SetString("a", "1"));
  EXPECT_TRUE(store->SetString("a", "2"));
  EXPECT_TRUE(store->SetString("b", "3"));
  EXPECT_EQ(store->GetString("a"), "2");
  EXPECT_EQ(store->AllEntries(), (KeyValueStore::Entries{{"a", "2"}, {"b", "3"}}));
  EXPECT_TRUE(store->DeleteKey("a"));
  EXPECT_TRUE(store->DeleteKey("never there"));
  EXPECT_EQ(store->GetString("a"), "");
  EXPECT_EQ(store->GetString("b"), "3");
  EXPECT_TRUE(store->DeleteAll());
  EXPECT_TRUE(store->AllEntries().empty());
  EXPECT_TRUE(store->Save());
}

TYPED_TEST(StoreContract, KeysAndValuesAreOpaqueText) {
  auto store = this->maker.Make();
  // Text that would break a store building SQL from its input, empty text, non-ASCII text.
  const std::pair<std::string, std::string> cases[] = {
      {"'; DROP TABLE prefs; --", "x'); DELETE FROM prefs; --"},
      {"", "value under the empty key"},
      {"empty value", ""},
      {"k\xc3\xa9y", "\xf0\x9f\x98\x80"},
      {"Bet", "upper"},
      {"bet", "lower"},
  };
  for (const auto& [k, v] : cases) ASSERT_TRUE(store->SetString(k, v)) << k;
  for (const auto& [k, v] : cases) EXPECT_EQ(store->GetString(k), v) << k;
  EXPECT_EQ(store->AllEntries().size(), std::size(cases));
}

// --- The file on disk -------------------------------------------------------------------

class SqliteFile : public testing::Test {
 protected:
  TempDir dir;
  VirtualClock clock{BROKEN_AT};
  fs::path file() const { return dir / SqliteStore::FILE_NAME; }

  std::unique_ptr<SqliteStore> OpenClean() {
    auto r = SqliteStore::Open(dir.path(), clock);
    EXPECT_TRUE(r.store) << r.error;
    EXPECT_EQ(r.note, "");
    return std::move(r.store);
  }
};

TEST_F(SqliteFile, KeepsEverySetAcrossReopenInWalMode) {
  {
    auto store = OpenClean();
    for (int i = 0; i < 20; ++i) store->SetString("k" + std::to_string(i), std::to_string(i * i));
  }
  auto store = OpenClean();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(store->GetString("k" + std::to_string(i)), std::to_string(i * i));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// Commits never checkpoint; the background does, so after bursts of writes like a settlement's
// the main file alone holds everything and the WAL starts over instead of growing.
TEST_F(SqliteFile, TheWalIsCopiedInTheBackgroundAndStartsOverAfterEachBurst) {
  auto store = OpenClean();
  constexpr int kKeys = 50, kBurst = 1500;
  std::vector<std::string> last(kKeys);
  for (int burst = 0; burst < 3; ++burst) {
    for (int i = 0; i < kBurst; ++i) {
      last[i % kKeys] = std::to_string(burst) + std::string(150, static_cast<char>('a' + i % 26));
      ASSERT_TRUE(store->SetString("k" + std::to_string(i % kKeys), last[i % kKeys]));
    }
    store->SettleCheckpoints();
  }
  // Each burst commits a page a write; a WAL that never started over would hold all three.
  EXPECT_LT(fs::file_size(file().string() + "-wal"), std::uintmax_t{5 * kBurst / 2} * 4096);

  // The main file as a crash would leave it, without its WAL.
  const fs::path alone = dir / "alone.sqlite";
  fs::copy_file(file(), alone);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(alone.string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
  int rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), last[std::stoul(key.substr(1))]) << key;
    ++rows;
  }
  EXPECT_EQ(rows, kKeys);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A journal that cannot be copied into its file (every write to the file fails, an I/O error on the
// main file only) is a store in trouble: Problem() says so from the next commit, and watchers hear
// it, and again once a checkpoint works.
TEST_F(SqliteFile, AFailingCheckpointIsAStoreProblem) {
  ASSERT_TRUE(QuintaroInstallFaultyMainFile());
  OpenClean()->SetString("a", "1");  // in WAL mode before the fault
  auto store = OpenClean();
  int heard = 0;
  store->Watch([&] { ++heard; });
  QuintaroFailMainFileWrites(1);
  for (int i = 0; i < 1500; ++i)
    ASSERT_TRUE(store->SetString("k" + std::to_string(i % 50), std::string(150, static_cast<char>('a' + i % 26))));
  store->SettleCheckpoints();
  EXPECT_TRUE(store->SetString("after", "x")) << "the commit itself reaches the journal";
  EXPECT_EQ(store->Problem(), file().string() + ": its journal cannot be copied into it: disk I/O error");
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(store->GetString("after"), "x");

  QuintaroFailMainFileWrites(0);
  store->SettleCheckpoints();
  EXPECT_TRUE(store->SetString("again", "y"));
  EXPECT_EQ(store->Problem(), "");
  EXPECT_EQ(heard, 2);
}

// The same fault under the game, injected by a preloaded library: a store whose journal has grown
// past the checkpoint's threshold and whose file fails every write. The game says so on stderr,
// in its trace and with its notice, and plays on.
TEST_F(SqliteFile, TheGameReportsAFailingCheckpointAsAStoreError) {
  QUINTARO_SKIP_ON_WINDOWS("a preloaded library fails the store file's writes");
#ifndef _WIN32
  ASSERT_TRUE(QuintaroInstallFaultyMainFile());
  {
    auto store = OpenClean();
    QuintaroFailMainFileWrites(1);  // nothing of the journal reaches the file, even at the close
    for (int i = 0; i < 1100; ++i)
      ASSERT_TRUE(store->SetString("k" + std::to_string(i % 50), std::string(150, static_cast<char>('a' + i % 26))));
  }
  QuintaroFailMainFileWrites(0);
  ASSERT_GT(fs::file_size(file().string() + "-wal"), std::uintmax_t{1000} * 4096);
  WriteFile(dir / "script.txt", "tap close\ntap spin\nwait 4\ntap spin\nwait 4\ntap spin\nwait 4\nquit\n");
  const auto r = test::RunProgram(QUINTARO_EXE,
                                  {"--headless", "--data-dir", dir.path().string(), "--script",
                                   (dir / "script.txt").string(), "--trace", (dir / "trace.jsonl").string()},
                                  {{{"LD_PRELOAD", QUINTARO_FAULT_SHIM}, {"QUINTARO_FAIL_MAIN_WRITES", "1"}}, {}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string problem = file().string() + ": its journal cannot be copied into it: disk I/O error";
  EXPECT_NE(r.err.find("quintaro: progress cannot be saved: " + problem), std::string::npos) << r.err;
  const std::string trace = ReadFile(dir / "trace.jsonl");
  EXPECT_NE(trace.find("\"event\": \"store_error\", \"reason\": \"" + problem + "\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("\"event\": \"settle\""), std::string::npos) << "the game plays on";
#endif
}

// A writer that never pauses (a headless QA run's back-to-back spins) still keeps its WAL under
// 4 MB: the background tries its checkpoint again until one copies the WAL whole, and however far
// behind the background falls (a loaded machine keeps its thread waiting), the writer checkpoints
// at 900 pages itself. So the bound holds whatever the scheduling. Once the WAL starts over it is
// cut back to the journal limit.
TEST_F(SqliteFile, TheWalStaysBoundedWhileTheWriterNeverPauses) {
  auto opened = SqliteStore::Open(dir.path(), clock, StoreSync::Off);
  ASSERT_TRUE(opened.store) << opened.error;
  auto& store = *opened.store;
  const fs::path wal = file().string() + "-wal";
  std::uintmax_t largest = 0;
  for (int i = 0; i < 20'000; ++i) {
    ASSERT_TRUE(store.SetString("k" + std::to_string(i % 500), std::string(600, static_cast<char>('a' + i % 26))));
    if (i % 50 == 0) largest = std::max(largest, fs::file_size(wal));
  }
  // 900 frames of a 4 KB page and its 24-byte header at the most, and a commit's worth beyond.
  EXPECT_LT(largest, std::uintmax_t{900 + 16} * (4096 + 24) + 32);
  EXPECT_LT(largest, std::uintmax_t{4} << 20);
  EXPECT_GT(largest, 0u);
  store.SettleCheckpoints();
  ASSERT_TRUE(store.SetString("after", "the WAL starts over"));
  EXPECT_LE(fs::file_size(wal), std::uintmax_t{SqliteStore::JOURNAL_LIMIT});
  opened.store.reset();
  auto again = OpenClean();
  EXPECT_EQ(again->GetString("k499"), std::string(600, static_cast<char>('a' + 19'999 % 26)));
  EXPECT_EQ(again->GetString("after"), "the WAL starts over");
}

TEST_F(SqliteFile, AKilledProcessLosesNoCommittedSet) {
  // The game never calls Save and may be killed at any moment: a set that returned true must
  // be there for the next process, with no close, flush or checkpoint in between.
  std::unique_ptr<SqliteStore> open;  // still open at the kill
  const auto end = test::RunKilledWriter(dir.path(), [&](const fs::path& d) {
    open = SqliteStore::Open(d, clock).store;
    bool ok = open != nullptr;
    for (int i = 0; ok && i < 5; ++i) ok = open->SetString("Credit" + std::to_string(i), std::to_string(300 + i));
    return ok;
  });
  ASSERT_EQ(end, test::WriterEnd::Killed) << "the writer failed before the kill";
  auto store = OpenClean();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store->GetString("Credit" + std::to_string(i)), std::to_string(300 + i));
}

TEST_F(SqliteFile, AnEmptyFileIsAFreshStoreNotABrokenOne) {
  WriteFile(file(), "");
  auto store = OpenClean();
  EXPECT_TRUE(store->SetString("a", "b"));
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite.broken-20261223-100000"));
}

TEST_F(SqliteFile, AFileThatCannotBeOpenedIsAnErrorAndStaysWhereItIs) {
  // A directory in place of the file is not a broken store: nothing may be moved or created.
  fs::create_directory(file());
  auto r = SqliteStore::Open(dir.path(), clock);
  EXPECT_FALSE(r.store);
  EXPECT_NE(r.error, "");
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

struct BrokenCase {
  const char* name;
  std::function<void(const fs::path&)> spoil;  // turns a good store file into a bad one
};
std::ostream& operator<<(std::ostream& os, const BrokenCase& c) { return os << c.name; }

class BrokenFile : public SqliteFile, public testing::WithParamInterface<BrokenCase> {
 protected:
  // A real store with enough rows to span several pages, closed (so checkpointed).
  void MakeGoodStore() {
    auto store = OpenClean();
    for (int i = 0; i < 400; ++i) store->SetString(std::string(32, 'a' + i % 26) + std::to_string(i), std::string(64, 'Q'));
  }
};

void Truncate(const fs::path& p, std::uintmax_t size) { fs::resize_file(p, size); }

void OverwritePage(const fs::path& p, int page) {
  std::string bytes = ReadFile(p);
  const std::size_t pageSize = 4096;
  for (std::size_t i = pageSize * static_cast<std::size_t>(page); i < pageSize * (page + 1) && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(0xa5);
  WriteFile(p, bytes);
}

void WrongTable(const fs::path& p) {
  fs::remove(p);
  sqlite3* db = nullptr;
  sqlite3_open(p.string().c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, value INTEGER, extra BLOB)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, BrokenFile,
    testing::Values(BrokenCase{"NotADatabase", [](const fs::path& p) { WriteFile(p, std::string(9000, 'x')); }},
                    BrokenCase{"TruncatedInsideTheHeader", [](const fs::path& p) { Truncate(p, 50); }},
                    BrokenCase{"TruncatedToOnePage", [](const fs::path& p) { Truncate(p, 4096); }},
                    BrokenCase{"TruncatedMidPage", [](const fs::path& p) { Truncate(p, 4096 * 3 + 1000); }},
                    BrokenCase{"GarbledTablePage", [](const fs::path& p) { OverwritePage(p, 1); }},
                    BrokenCase{"TableOfAnotherShape", WrongTable}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(BrokenFile, IsKeptAsideUnderADatedNameAndAFreshStoreStarts) {
  MakeGoodStore();
  GetParam().spoil(file());
  const std::string badBytes = ReadFile(file());
  WriteFile(dir / "prefs.sqlite-wal", "a stale journal that must travel with its file");

  auto r = SqliteStore::Open(dir.path(), clock);
  ASSERT_TRUE(r.store) << r.error;
  const fs::path aside = dir / "prefs.sqlite.broken-20261223-100000";
  EXPECT_NE(r.note.find("kept it as prefs.sqlite.broken-20261223-100000"), std::string::npos) << r.note;
  EXPECT_EQ(r.note.find('\n'), std::string::npos) << r.note;
  // Nothing of the player's is lost: the bad bytes and the journal are there as they were.
  EXPECT_EQ(ReadFile(aside), badBytes);
  EXPECT_EQ(ReadFile(aside.string() + "-wal"), "a stale journal that must travel with its file");
  EXPECT_TRUE(r.store->AllEntries().empty());
  EXPECT_TRUE(r.store->SetString("Credit", "300"));
  r.store.reset();

  // The fresh store is a good one now: no note the next time.
  auto again = OpenClean();
  EXPECT_EQ(again->GetString("Credit"), "300");
}

TEST_F(SqliteFile, ASecondBreakageInTheSameSecondDoesNotOverwriteTheFirst) {
  WriteFile(file(), std::string(5000, '1'));
  auto first = SqliteStore::Open(dir.path(), clock);
  ASSERT_TRUE(first.store);
  first.store.reset();
  WriteFile(file(), std::string(5000, '2'));
  auto second = SqliteStore::Open(dir.path(), clock);
  ASSERT_TRUE(second.store);
  EXPECT_NE(second.note.find("prefs.sqlite.broken-20261223-100000.2"), std::string::npos) << second.note;
  EXPECT_EQ(ReadFile(dir / "prefs.sqlite.broken-20261223-100000"), std::string(5000, '1'));
  EXPECT_EQ(ReadFile(dir / "prefs.sqlite.broken-20261223-100000.2"), std::string(5000, '2'));
}


// --- Journals the file cannot own ------------------------------------------------------

// A store left by a killed game: its file, its -wal holding the last commits, its -shm.
void LeaveLiveJournal(const fs::path& dir, const Clock& clock, int rows) {
  std::unique_ptr<SqliteStore> open;  // still open at the kill
  const auto end = test::RunKilledWriter(dir, [&](const fs::path& d) {
    open = SqliteStore::Open(d, clock).store;
    bool ok = open != nullptr;
    for (int i = 0; ok && i < rows; ++i) ok = open->SetString("k" + std::to_string(i), std::string(300, 'v'));
    return ok;
  });
  ASSERT_EQ(end, test::WriterEnd::Killed) << "the store could not be written";
}

// A -wal of another database with pages of `pageSize` bytes, read while its writer still has it
// open.
std::string AnotherDatabasesJournal(const fs::path& dir, int pageSize) {
  const fs::path other = dir / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(other.string().c_str(), &db);
  const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) +
                          "; PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  std::string wal = ReadFile(other.string() + "-wal");
  sqlite3_close(db);
  return wal;
}

struct JournalCase {
  const char* name;
  std::function<void(const fs::path& dir)> make;  // from a live journal to a journal the file cannot own
};
std::ostream& operator<<(std::ostream& os, const JournalCase& c) { return os << c.name; }

class ForeignJournal : public SqliteFile, public testing::WithParamInterface<JournalCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignJournal,
    testing::Values(
        JournalCase{"EmptyMainFile", [](const fs::path& d) { fs::resize_file(d / SqliteStore::FILE_NAME, 0); }},
        JournalCase{"NoMainFile", [](const fs::path& d) { fs::remove(d / SqliteStore::FILE_NAME); }},
        JournalCase{"DamagedInTheMiddle",
                    [](const fs::path& d) {
                      // The second frame's page: later frames of the same generation follow it.
                      std::string wal = ReadFile(d / "prefs.sqlite-wal");
                      for (std::size_t i = 32 + 4120 + 24 + 100; i < 32 + 4120 + 24 + 200; ++i) wal[i] ^= 0x5a;
                      WriteFile(d / "prefs.sqlite-wal", wal);
                    }},
        JournalCase{"DamagedFirstFrameHeader",
                    [](const fs::path& d) {
                      // Its salt: the frames after it still carry the journal's own.
                      std::string wal = ReadFile(d / "prefs.sqlite-wal");
                      wal[32 + 9] ^= 0x5a;
                      WriteFile(d / "prefs.sqlite-wal", wal);
                    }},
        JournalCase{"DamagedHeader",
                    [](const fs::path& d) {
                      std::string wal = ReadFile(d / "prefs.sqlite-wal");
                      wal[13] ^= 1;
                      WriteFile(d / "prefs.sqlite-wal", wal);
                    }},
        JournalCase{"OfAnotherDatabase",
                    [](const fs::path& d) { WriteFile(d / "prefs.sqlite-wal", AnotherDatabasesJournal(d, 1024)); }},
        // Nothing in the journal's header tells it apart: its frames would replace the store's pages.
        JournalCase{"OfAnotherDatabaseWithTheSamePageSize",
                    [](const fs::path& d) { WriteFile(d / "prefs.sqlite-wal", AnotherDatabasesJournal(d, 4096)); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(ForeignJournal, IsKeptAsideWithItsFileByteForByte) {
  LeaveLiveJournal(dir.path(), clock, 12);
  GetParam().make(dir.path());
  std::map<std::string, std::string> before;
  for (const char* companion : {"", "-wal", "-shm"})
    if (fs::exists(file().string() + companion)) before[companion] = ReadFile(file().string() + companion);
  ASSERT_TRUE(before.count("-wal"));

  auto r = SqliteStore::Open(dir.path(), clock);
  ASSERT_TRUE(r.store) << r.error;
  EXPECT_NE(r.note.find("kept it as prefs.sqlite.broken-20261223-100000"), std::string::npos) << r.note;
  EXPECT_EQ(r.note.find('\n'), std::string::npos) << r.note;
  const std::string aside = (dir / "prefs.sqlite.broken-20261223-100000").string();
  for (const auto& [companion, bytes] : before) EXPECT_EQ(ReadFile(aside + companion), bytes) << companion;
  EXPECT_TRUE(r.store->AllEntries().empty());
}

TEST_F(SqliteFile, ALiveJournalOfItsOwnIsOpenedWithItsCommits) {
  LeaveLiveJournal(dir.path(), clock, 12);
  ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-wal"));
  auto store = OpenClean();
  EXPECT_EQ(store->AllEntries().size(), 12u);
}

// --- Transactions and failed commits -----------------------------------------------------

TEST_F(SqliteFile, ATransactionIsWhollyThereAfterAKillOrNotAtAll) {
  std::unique_ptr<SqliteStore> open;  // still open, mid-transaction, at the kill
  const auto end = test::RunKilledWriter(dir.path(), [&](const fs::path& d) {
    open = SqliteStore::Open(d, clock).store;
    if (!open || !open->Begin()) return false;
    open->SetString("Credit", "297");
    open->SetString("PendingSpin", "1|2|3|100|0|3");
    if (!open->Commit() || !open->Begin()) return false;
    open->SetString("Credit", "317");
    open->SetString("PendingSpin", "");
    return true;  // killed before the second commit
  });
  ASSERT_EQ(end, test::WriterEnd::Killed);
  auto store = OpenClean();
  EXPECT_EQ(store->GetString("Credit"), "297");
  EXPECT_EQ(store->GetString("PendingSpin"), "1|2|3|100|0|3");
}

}  // namespace
}  // namespace quintaro
