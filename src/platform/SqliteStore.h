// The key-value store on disk: one SQLite file, "prefs.sqlite" in the data directory, with a
// single table of text key -> text value. The journal is WAL and every Set is its own
// committed transaction, so a killed process loses nothing that Set reported as written
// (synchronous=NORMAL: a power cut may drop the last commits, never corrupt the file). No commit
// checkpoints the WAL: that runs in the background (platform/WalCheckpointer.h).
//
// Opening checks the file. One that cannot be used — not a database, truncated, failing its
// quick check, or holding a table of the wrong shape — is renamed aside under a dated name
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

#include "platform/Clock.h"
#include "platform/KeyValueStore.h"

namespace quintaro {

class SqliteStore;

struct StoreOpenResult {
  std::unique_ptr<SqliteStore> store;  // null when the store cannot be opened; `error` says why
  std::string note;                    // one line when a broken file was kept aside
  std::string error;                   // one line
};

class SqliteStore final : public KeyValueStore {
 public:
  static constexpr const char* FILE_NAME = "prefs.sqlite";

  // The store in `dataDir` (which must exist). `clock` dates a broken file that is kept aside.
  static StoreOpenResult Open(const std::filesystem::path& dataDir, const Clock& clock);
  static StoreOpenResult OpenFile(const std::filesystem::path& file, const Clock& clock);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;
  bool Save() override;  // a WAL checkpoint
  Entries AllEntries() override;
  // Returns once the background checkpoint, when one is due, has run (tests and tools).
  void SettleCheckpoints();

  const std::filesystem::path& File() const { return file_; }

  struct Impl;  // the connection and its prepared statements; opaque outside SqliteStore.cpp

 private:
  SqliteStore(std::filesystem::path file, std::unique_ptr<Impl> impl);

  std::filesystem::path file_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quintaro
