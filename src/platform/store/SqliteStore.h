// The key-value store on disk: one SQLite file, "prefs.sqlite" in the data directory, with a
// single table of text key -> text value. The journal is WAL and every Set outside Begin/Commit
// is its own committed transaction; with synchronous=FULL nothing that was reported committed
// is lost, to a killed process or to a power cut. No commit checkpoints the WAL: that runs in
// the background (platform/store/WalCheckpointer.h), and a WAL that starts over is cut back to
// JOURNAL_LIMIT, so it stays a few MB however long the writer goes on.
//
// StoreSync::Off is for headless QA sessions only, never for a player's game: commits then
// return without waiting for the disk (synchronous=OFF), so a killed process still loses
// nothing but a power cut may take the last commits, or the file.
//
// A write or commit that fails (read-only file, full disk, I/O error, locked) leaves the store
// as it was before the transaction and Problem() names the file and the reason until a later
// write succeeds. Keeping the failed changes for another try is the caller's business.
//
// Opening checks the file. One that cannot be used — not a database, truncated, failing its
// quick check, holding a table of the wrong shape, or beside a journal it cannot own (which
// SQLite would silently drop, WalFiles.h) — is renamed aside under a dated name
// (its WAL and shared-memory files with it) and a fresh store starts; the result carries a
// one-line note saying so. Nothing is ever deleted. A file that merely cannot be opened right
// now (permissions, locked, I/O error) is an error, not a broken store: it is left alone.
//
// One connection, used from one thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/KeyValueStore.h"
#include "platform/system/Clock.h"

namespace quintaro {

class SqliteStore;

enum class StoreSync { Full, Off };

struct StoreOpenResult {
  std::unique_ptr<SqliteStore> store;  // null when the store cannot be opened; `error` says why
  std::string note;                    // one line when a broken file was kept aside
  std::string error;                   // one line
};

class SqliteStore final : public KeyValueStore {
 public:
  static constexpr const char* FILE_NAME = "prefs.sqlite";
  static constexpr int JOURNAL_LIMIT = 2 << 20;  // bytes a WAL keeps when it starts over

  // The store in `dataDir` (which must exist). `clock` dates a broken file that is kept aside.
  static StoreOpenResult Open(const std::filesystem::path& dataDir, const Clock& clock,
                              StoreSync sync = StoreSync::Full);
  static StoreOpenResult OpenFile(const std::filesystem::path& file, const Clock& clock,
                                  StoreSync sync = StoreSync::Full);
  // The store of a data directory a running game holds, for reading beside it: opened as it
  // is, nothing kept aside, since the game checked it when it opened it and its journal is live.
  static StoreOpenResult OpenInUse(const std::filesystem::path& dataDir);
  // The store of a data directory that cannot be written, read from a copy of its file and WAL
  // made in `privateDir`: SQLite cannot open a WAL store where it may not make its index file.
  // Writes reach only the copy.
  static StoreOpenResult OpenCopy(const std::filesystem::path& dataDir, const std::filesystem::path& privateDir,
                                  const Clock& clock);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;
  bool Save() override;  // a WAL checkpoint
  Entries AllEntries() override;
  // One transaction at a time: Begin inside an open one is refused. On a file that opened
  // read-only, Begin first tries a fresh connection, so a file made writable again is written.
  bool Begin() override;
  bool Commit() override;
  void Rollback() override;
  std::string Problem() const override;
  // Returns once the background checkpoint, when one is due, has run (tests and tools).
  void SettleCheckpoints();

  const std::filesystem::path& File() const { return file_; }

  struct Impl;  // the connection and its prepared statements; opaque outside SqliteStore.cpp

 private:
  SqliteStore(std::filesystem::path file, std::unique_ptr<Impl> impl, StoreSync sync);
  bool Written(int rc);  // records the outcome of a write for Problem()

  std::filesystem::path file_;
  StoreSync sync_;
  bool readOnly_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quintaro
