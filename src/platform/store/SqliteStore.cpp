#include "platform/store/SqliteStore.h"
#include "platform/system/Paths.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/store/KeepAside.h"
#include "platform/store/WalCheckpointer.h"
#include "platform/store/WalFiles.h"

namespace quintaro {

namespace fs = std::filesystem;

namespace {

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Only these mean "the file itself is bad". Everything else (busy, locked, permissions, I/O,
// out of memory) may pass, and must never cost the player their store.
bool MeansBrokenFile(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// sqlite3_bind_text takes a null pointer as SQL NULL, which the NOT NULL columns refuse; an
// empty view may well carry one.
const char* TextPtr(std::string_view s) { return s.empty() ? "" : s.data(); }

struct Broken {
  std::string reason;
};
struct Failed {
  std::string reason;
};

}  // namespace

struct SqliteStore::Impl {
  Db db;  // first, so it is destroyed after the statements
  Stmt get, set, del, delAll, all, checkpoint, begin, commit, rollback;
  std::string lastError;  // why the last write failed; empty after one succeeded
  std::unique_ptr<WalCheckpointer> checkpointer;  // last: it stops before the connection closes
};

namespace {

using Attempt = std::variant<std::unique_ptr<SqliteStore::Impl>, Broken, Failed>;

// Runs one statement that needs no parameters and returns the first column of its first row
// (empty when there is none). `rc` gets the outcome.
std::string QueryOne(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) return {};
  rc = sqlite3_step(stmt.get());
  std::string first;
  if (rc == SQLITE_ROW) {
    if (const auto* t = sqlite3_column_text(stmt.get(), 0))
      first.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  return first;
}

Attempt Fail(sqlite3* db, int rc, const std::string& doing) {
  std::string reason = doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (MeansBrokenFile(rc)) return Broken{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
  return Failed{reason};
}

// Our table has exactly the columns key (TEXT, the primary key) and value (TEXT).
bool TableHasOurShape(sqlite3* db, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) return false;
  int columns = 0;
  bool keyOk = false, valueOk = false;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    ++columns;
    const auto text = [&](int col) {
      const auto* t = sqlite3_column_text(stmt.get(), col);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    const std::string name = text(1), type = text(2);
    const int pk = sqlite3_column_int(stmt.get(), 5);
    if (name == "key" && type == "TEXT" && pk == 1) keyOk = true;
    if (name == "value" && type == "TEXT" && pk == 0) valueOk = true;
  }
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  return columns == 2 && keyOk && valueOk;
}

Attempt TryOpen(const fs::path& file, StoreSync sync) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(PathText(file).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  Db db(raw);  // closed on every early return, even when the open itself failed
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot open " + file.string());
  sqlite3_extended_result_codes(db.get(), 1);
  // The game and a support tool may touch the file at the same moment; wait rather than fail.
  sqlite3_busy_timeout(db.get(), 2000);
  // Until the file has passed its checks, closing must not checkpoint: SQLite would fold the
  // WAL into a file we are about to keep aside, or delete it, and the WAL may hold the
  // player's last commits.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The first statement reads the header; a file that is not a database fails here.
  QueryOne(db.get(), "PRAGMA journal_mode=WAL", rc);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot open " + file.string());
  // FULL: a commit is on the disk when it returns, so a power cut cannot take a settled spin.
  // OFF only for the headless sessions that ask for it (StoreSync in the header).
  QueryOne(db.get(), sync == StoreSync::Off ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL", rc);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot set up " + file.string());
  // A WAL that starts over from its beginning is cut back to this, so one long burst of commits
  // does not leave a large file behind for good.
  const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(SqliteStore::JOURNAL_LIMIT);
  QueryOne(db.get(), limit.c_str(), rc);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot set up " + file.string());

  const std::string check = QueryOne(db.get(), "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot check " + file.string());
  if (check != "ok") {
    std::string first = check.substr(0, check.find('\n'));
    if (first.rfind("*** ", 0) == 0 && check.find('\n') != std::string::npos) {
      const auto rest = check.substr(check.find('\n') + 1);
      first = rest.substr(0, rest.find('\n'));
    }
    return Broken{"it fails its integrity check: " + first};
  }

  const std::string table =
      QueryOne(db.get(), "SELECT name FROM sqlite_schema WHERE type='table' AND name='prefs'", rc);
  if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot read " + file.string());
  if (table.empty()) {
    // A file holding other tables and not ours is another database (or became one as a -wal of
    // another database with our page size was read into it): never add our table to it.
    const std::string others = QueryOne(db.get(), "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot read " + file.string());
    if (others != "0") return Broken{"it holds another database's tables, not the store's"};
    QueryOne(db.get(), "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID", rc);
    if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot create the table in " + file.string());
  } else {
    const bool ours = TableHasOurShape(db.get(), rc);
    if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot read " + file.string());
    if (!ours) return Broken{"its table has an unexpected layout"};
  }

  // Accepted: from now on a clean close checkpoints and removes the WAL as usual.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  auto impl = std::make_unique<SqliteStore::Impl>();
  const std::array<std::pair<Stmt*, const char*>, 9> statements{{
      {&impl->get, "SELECT value FROM prefs WHERE key = ?1"},
      {&impl->set, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&impl->del, "DELETE FROM prefs WHERE key = ?1"},
      {&impl->delAll, "DELETE FROM prefs"},
      {&impl->all, "SELECT key, value FROM prefs ORDER BY key"},
      {&impl->checkpoint, "PRAGMA wal_checkpoint(PASSIVE)"},
      {&impl->begin, "BEGIN IMMEDIATE"},
      {&impl->commit, "COMMIT"},
      {&impl->rollback, "ROLLBACK"},
  }};
  for (const auto& [slot, sql] : statements) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    slot->reset(s);
    if (rc != SQLITE_OK) return Fail(db.get(), rc, "cannot prepare statements on " + file.string());
  }
  impl->db = std::move(db);
  impl->checkpointer =
      std::make_unique<WalCheckpointer>(impl->db.get(), file.string(), WalCheckpointer::PAGES, sync == StoreSync::Off);
  return impl;
}

// The bytes of `p`, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

StoreOpenResult SqliteStore::Open(const fs::path& dataDir, const Clock& clock, StoreSync sync) {
  return OpenFile(dataDir / FILE_NAME, clock, sync);
}

StoreOpenResult SqliteStore::OpenFile(const fs::path& file, const Clock& clock, StoreSync sync) {
  StoreOpenResult result;
  // A journal the file cannot own would be dropped by SQLite on opening: keep it aside first.
  const auto foreignJournal = WhyJournalIsNotOwned(file);
  // Reading the file rebuilds its -shm (the -wal's index); a file found broken keeps the one it had.
  const fs::path shm = file.string() + "-shm";
  const std::optional<std::string> shmBefore = foreignJournal ? std::nullopt : ReadBytes(shm);
  Attempt first = foreignJournal ? Attempt(Broken{*foreignJournal}) : TryOpen(file, sync);
  if (shmBefore && std::holds_alternative<Broken>(first)) {
    std::ofstream out(shm, std::ios::binary | std::ios::trunc);
    out << *shmBefore;
  }
  if (auto* failed = std::get_if<Failed>(&first)) {
    result.error = failed->reason;
    return result;
  }
  if (auto* impl = std::get_if<std::unique_ptr<Impl>>(&first)) {
    result.store.reset(new SqliteStore(file, std::move(*impl), sync));
    return result;
  }

  const std::string reason = std::get<Broken>(first).reason;
  auto moved = KeepAside(file, clock);
  if (auto* err = std::get_if<std::string>(&moved)) {
    result.error = "the preference store " + file.string() + " cannot be used (" + reason + ") and " + *err;
    return result;
  }
  const fs::path aside = std::get<fs::path>(moved);
  Attempt fresh = TryOpen(file, sync);
  if (auto* impl = std::get_if<std::unique_ptr<Impl>>(&fresh)) {
    result.store.reset(new SqliteStore(file, std::move(*impl), sync));
    result.note = "the preference store " + file.string() + " could not be used (" + reason + "); kept it as " +
                  aside.filename().string() + " and started a fresh store";
    return result;
  }
  const auto& why = std::holds_alternative<Broken>(fresh) ? std::get<Broken>(fresh).reason : std::get<Failed>(fresh).reason;
  result.error = "the preference store " + file.string() + " was kept aside as " + aside.filename().string() +
                 " but a fresh one cannot be started: " + why;
  return result;
}

StoreOpenResult SqliteStore::OpenInUse(const fs::path& dataDir) {
  const fs::path file = dataDir / FILE_NAME;
  StoreOpenResult result;
  Attempt opened = TryOpen(file, StoreSync::Full);
  if (auto* impl = std::get_if<std::unique_ptr<Impl>>(&opened)) {
    result.store.reset(new SqliteStore(file, std::move(*impl), StoreSync::Full));
  }
  else if (auto* broken = std::get_if<Broken>(&opened)) result.error = "cannot read " + file.string() + ": " + broken->reason;
  else result.error = std::get<Failed>(opened).reason;
  return result;
}

StoreOpenResult SqliteStore::OpenCopy(const fs::path& dataDir, const fs::path& privateDir, const Clock& clock) {
  std::error_code ec;
  for (const char* companion : {"", "-wal"}) {
    const fs::path from = dataDir / (std::string(FILE_NAME) + companion);
    if (!fs::exists(from, ec)) continue;
    fs::copy_file(from, privateDir / from.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      StoreOpenResult r;
      r.error = "cannot copy " + from.string() + ": " + ec.message();
      return r;
    }
  }
  return OpenFile(privateDir / FILE_NAME, clock);
}

SqliteStore::SqliteStore(fs::path file, std::unique_ptr<Impl> impl, StoreSync sync)
    : file_(std::move(file)), sync_(sync), impl_(std::move(impl)) {
  // A file that cannot be written opens for reading only: every write will fail, so say so now.
  readOnly_ = sqlite3_db_readonly(impl_->db.get(), "main") == 1;
  if (readOnly_) impl_->lastError = file_.string() + ": the file is read-only";
}

// Impl declares the connection first, so its statements are finalized before it closes.
SqliteStore::~SqliteStore() = default;

namespace {
// Steps a statement to its end and leaves it ready for the next use.
int RunToDone(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc;
}
}  // namespace

bool SqliteStore::Written(int rc) {
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_OK;
  std::string error = ok ? std::string() : file_.string() + ": " + sqlite3_errmsg(impl_->db.get());
  if (!ok && readOnly_) error = file_.string() + ": the file is read-only";
  // Committed, but into a journal that cannot be copied into the file: it grows with every commit
  // and the file falls behind, which is a store in trouble all the same.
  if (ok && impl_->checkpointer) {
    if (const std::string failed = impl_->checkpointer->Failure(); !failed.empty())
      error = file_.string() + ": its journal cannot be copied into it: " + failed;
  }
  if (error != impl_->lastError) {
    impl_->lastError = std::move(error);
    ProblemChanged();
  }
  return ok;
}

std::string SqliteStore::Problem() const { return impl_->lastError; }

std::string SqliteStore::GetString(std::string_view key) {
  sqlite3_stmt* s = impl_->get.get();
  sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
  std::string value;
  if (sqlite3_step(s) == SQLITE_ROW) {
    if (const auto* t = sqlite3_column_text(s, 0))
      value.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return value;
}

bool SqliteStore::SetString(std::string_view key, std::string_view value) {
  sqlite3_stmt* s = impl_->set.get();
  sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(s, 2, TextPtr(value), static_cast<int>(value.size()), SQLITE_STATIC);
  return Written(RunToDone(s));
}

bool SqliteStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* s = impl_->del.get();
  sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
  return Written(RunToDone(s));
}

bool SqliteStore::DeleteAll() { return Written(RunToDone(impl_->delAll.get())); }

bool SqliteStore::Save() { return RunToDone(impl_->checkpoint.get()) == SQLITE_DONE; }

bool SqliteStore::Begin() {
  if (!sqlite3_get_autocommit(impl_->db.get())) return false;  // one transaction at a time
  if (readOnly_) {
    // The file may have been made writable since: a fresh connection finds out.
    Attempt again = TryOpen(file_, sync_);
    if (auto* impl = std::get_if<std::unique_ptr<Impl>>(&again);
        impl && sqlite3_db_readonly((*impl)->db.get(), "main") == 0) {
      impl_ = std::move(*impl);
      readOnly_ = false;
    }
  }
  return Written(RunToDone(impl_->begin.get()));
}

bool SqliteStore::Commit() {
  const int rc = RunToDone(impl_->commit.get());
  // A commit that fails (full disk, I/O error) may leave the transaction open: take it back,
  // so the next write starts clean. Its error is the one to tell.
  const bool ok = Written(rc);
  if (!ok && !sqlite3_get_autocommit(impl_->db.get())) RunToDone(impl_->rollback.get());
  return ok;
}

void SqliteStore::Rollback() {
  if (!sqlite3_get_autocommit(impl_->db.get())) RunToDone(impl_->rollback.get());
}

void SqliteStore::SettleCheckpoints() { impl_->checkpointer->Settle(); }

KeyValueStore::Entries SqliteStore::AllEntries() {
  sqlite3_stmt* s = impl_->all.get();
  Entries out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    auto text = [&](int col) {
      const auto* t = sqlite3_column_text(s, col);
      return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
               : std::string();
    };
    out.emplace_back(text(0), text(1));
  }
  sqlite3_reset(s);
  return out;
}

}  // namespace quintaro
