#include "platform/store/LocalDb.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "platform/system/Clock.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {
// The header's handle types stand for SQLite's own.
sqlite3* Raw(LocalDbConnection* db) { return reinterpret_cast<sqlite3*>(db); }
sqlite3_stmt* Raw(LocalDbStatement* stmt) { return reinterpret_cast<sqlite3_stmt*>(stmt); }
}  // namespace

LocalStmt::LocalStmt(LocalDbConnection* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Raw(db), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    failed_ = true;
    return;
  }
  stmt_ = reinterpret_cast<LocalDbStatement*>(stmt);
}

LocalStmt::LocalStmt(LocalStmt&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)), failed_(o.failed_) {}

LocalStmt& LocalStmt::operator=(LocalStmt&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(Raw(stmt_));
    stmt_ = std::exchange(o.stmt_, nullptr);
    failed_ = o.failed_;
  }
  return *this;
}

LocalStmt::~LocalStmt() { sqlite3_finalize(Raw(stmt_)); }

LocalStmt& LocalStmt::Bind(int index, std::int64_t value) {
  if (!stmt_ || sqlite3_bind_int64(Raw(stmt_), index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

LocalStmt& LocalStmt::Bind(int index, double value) {
  if (!stmt_ || sqlite3_bind_double(Raw(stmt_), index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

LocalStmt& LocalStmt::Bind(int index, std::string_view value) {
  if (!stmt_ || sqlite3_bind_text64(Raw(stmt_), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
                    SQLITE_OK)
    failed_ = true;
  return *this;
}

LocalStmt& LocalStmt::BindNull(int index) {
  if (!stmt_ || sqlite3_bind_null(Raw(stmt_), index) != SQLITE_OK) failed_ = true;
  return *this;
}

bool LocalStmt::Step() {
  if (!stmt_ || failed_) return false;
  const int rc = sqlite3_step(Raw(stmt_));
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool LocalStmt::Run() {
  while (Step()) {
  }
  const bool ok = !failed_;
  Reset();
  return ok;
}

std::int64_t LocalStmt::Int(int column) const { return sqlite3_column_int64(Raw(stmt_), column); }
double LocalStmt::Real(int column) const { return sqlite3_column_double(Raw(stmt_), column); }

std::string LocalStmt::Text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(Raw(stmt_), column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(Raw(stmt_), column))) : std::string();
}

bool LocalStmt::IsNull(int column) const { return sqlite3_column_type(Raw(stmt_), column) == SQLITE_NULL; }

void LocalStmt::Reset() {
  if (!stmt_) return;
  sqlite3_reset(Raw(stmt_));
  sqlite3_clear_bindings(Raw(stmt_));
  failed_ = false;
}

namespace {

struct Outcome {
  sqlite3* db = nullptr;
  bool damaged = false;  // the file is there but is not a usable database
  std::string error;
};

// Opens and checks the file. SQLite opens any file lazily, so the check has to read it.
Outcome TryOpen(const std::filesystem::path& file, std::string_view schema, LocalDb::Mode mode) {
  Outcome out;
  const bool memory = file == ":memory:";
  const int flags = mode == LocalDb::Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(PathText(file).c_str(), &out.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    out.error = out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(rc);
    out.damaged = rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
    sqlite3_close(out.db);
    out.db = nullptr;
    return out;
  }
  sqlite3_busy_timeout(out.db, 2000);
  auto fail = [&](bool damaged) {
    out.error = sqlite3_errmsg(out.db);
    const int code = sqlite3_errcode(out.db);
    out.damaged = damaged || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    sqlite3_close(out.db);
    out.db = nullptr;
    return out;
  };
  {
    LocalStmt check(reinterpret_cast<LocalDbConnection*>(out.db), "PRAGMA quick_check");
    if (!check || !check.Step()) return fail(false);
    if (check.Text(0) != "ok") {
      out.error = "database check failed: " + check.Text(0);
      sqlite3_close(out.db);
      out.db = nullptr;
      out.damaged = true;
      return out;
    }
  }
  if (mode == LocalDb::Mode::ReadWrite) {
    if (!memory && sqlite3_exec(out.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                                nullptr) != SQLITE_OK)
      return fail(false);
    const std::string sql(schema);
    if (sqlite3_exec(out.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(false);
  }
  return out;
}

std::string Stamp() {
  std::string s = FormatDateTime(SystemClock().UtcNow());
  for (char& c : s)
    if (c == ' ' || c == ':') c = c == ' ' ? 'T' : '-';
  return s;
}

}  // namespace

std::optional<LocalDb> LocalDb::Open(const std::filesystem::path& file, std::string_view schema, Mode mode,
                                     std::string* error, std::string* note) {
  auto set_error = [&](std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  const bool memory = file == ":memory:";
  std::error_code ec;
  if (!memory && mode == Mode::ReadWrite && file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return set_error(file.parent_path().string() + ": " + ec.message());
  }
  Outcome out = TryOpen(file, schema, mode);
  if (out.db) return LocalDb(reinterpret_cast<LocalDbConnection*>(out.db));
  if (!out.damaged || memory || mode == Mode::ReadOnly) return set_error(file.string() + ": " + out.error);

  // Keep the damaged file (and its journal files, which belong to it) under a dated name.
  const std::string aside = file.string() + ".bad-" + Stamp();
  std::filesystem::rename(file, aside, ec);
  if (ec) return set_error(file.string() + ": " + out.error + "; cannot move it aside: " + ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path extra = file.string() + suffix;
    if (std::filesystem::exists(extra, ec)) std::filesystem::rename(extra, aside + suffix, ec);
  }
  if (note) *note = file.string() + " was not a usable database (" + out.error + "); kept as " + aside;
  out = TryOpen(file, schema, mode);
  if (out.db) return LocalDb(reinterpret_cast<LocalDbConnection*>(out.db));
  return set_error(file.string() + ": " + out.error);
}

LocalDb::LocalDb(LocalDb&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}

LocalDb& LocalDb::operator=(LocalDb&& o) noexcept {
  if (this != &o) {
    sqlite3_close(Raw(db_));
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

LocalDb::~LocalDb() { sqlite3_close(Raw(db_)); }

bool LocalDb::Exec(std::string_view sql) const {
  const std::string text(sql);
  return sqlite3_exec(Raw(db_), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string LocalDb::LastError() const { return db_ ? sqlite3_errmsg(Raw(db_)) : "no database"; }

}  // namespace quintaro
