/*
 * Wraps SQLite connections and statements in move-only owners and decides whether a database file
 * can be used. Open runs TryOpen, which opens the file, checks its contents, compares its tables
 * with the schema's, and only then changes settings and applies the schema. Damage is reported
 * apart from other errors, because only a damaged file opened for writing is moved aside and tried
 * once more. Statements carry a failure flag from prepare through binding to stepping, so a caller
 * can chain calls and test the end result. Statements must be finalized before their connection
 * closes.
 */
#include "platform/store/LocalDb.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/store/KeepAside.h"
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
  // The length is passed along, so the view need not end in a NUL.
  if (sqlite3_prepare_v2(Raw(db), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    failed_ = true;
    return;
  }
  stmt_ = reinterpret_cast<LocalDbStatement*>(stmt);
}

// The source is left with a null handle, so the statement is finalized once, by its new owner.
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
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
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
  // A failed Bind stops the statement here, so it never runs with a parameter left unset by
  // mistake.
  if (!stmt_ || failed_) return false;
  const int rc = sqlite3_step(Raw(stmt_));
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool LocalStmt::Run() {
  while (Step()) {
  }
  // Read before Reset, which clears the flag.
  const bool ok = !failed_;
  Reset();
  return ok;
}

std::int64_t LocalStmt::Int(int column) const { return sqlite3_column_int64(Raw(stmt_), column); }
double LocalStmt::Real(int column) const { return sqlite3_column_double(Raw(stmt_), column); }

std::string LocalStmt::Text(int column) const {
  // The text is fetched before its byte count, since fetching may convert the value and change its
  // length. SQL NULL comes back as an empty string; IsNull tells the two apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(Raw(stmt_), column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(Raw(stmt_), column))) : std::string();
}

// Ask this before reading the column as another type: SQLite leaves the type undefined after a
// conversion.
bool LocalStmt::IsNull(int column) const { return sqlite3_column_type(Raw(stmt_), column) == SQLITE_NULL; }

void LocalStmt::Reset() {
  // Without a handle the flag stays as it is, so a statement that failed to prepare keeps
  // reporting failure.
  if (!stmt_) return;
  sqlite3_reset(Raw(stmt_));
  sqlite3_clear_bindings(Raw(stmt_));
  failed_ = false;
}

namespace {

// A non-null db means success. Otherwise damaged separates a file to be replaced from a failure
// that may pass, such as a lock.
struct Outcome {
  sqlite3* db = nullptr;
  bool damaged = false;  // the file is there but is not a usable database
  std::string error;
};

// Each table's columns as SQLite reports them (name, declared type, not null, key), in order.
std::string Columns(sqlite3* db, const std::string& table) {
  std::string out;
  // A key column declared id INTEGER PRIMARY KEY gives "id INTEGER 0 1;". A table that does not
  // exist gives no rows and so an empty string.
  LocalStmt info(reinterpret_cast<LocalDbConnection*>(db), "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
  info.Bind(1, table);
  while (info.Step()) out += info.Text(0) + " " + info.Text(1) + " " + info.Text(2) + " " + info.Text(3) + ";";
  return out;
}

// Why a table the schema makes is in the file in another shape, or nothing: the tables the schema
// makes in an empty database are the shape.
std::optional<std::string> ShapeDiffers(sqlite3* db, std::string_view schema) {
  sqlite3* model = nullptr;
  if (sqlite3_open_v2(":memory:", &model, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(model, std::string(schema).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(model);
    // No model means no verdict; a faulty schema is left to show up when TryOpen runs it on the
    // file itself.
    return std::nullopt;
  }
  std::optional<std::string> differs;
  LocalStmt tables(reinterpret_cast<LocalDbConnection*>(model),
                   "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
  while (!differs && tables.Step()) {
    const std::string table = tables.Text(0);
    const std::string there = Columns(db, table);
    // A table missing from the file is no difference, since the schema has yet to run, and extra
    // tables in the file are not looked at. Column order counts, because the strings are compared
    // whole.
    if (!there.empty() && there != Columns(model, table)) differs = "its table " + table + " is of another shape";
  }
  // SQLite refuses to close a connection that still has a statement, so this one is finalized
  // first.
  tables = LocalStmt();
  sqlite3_close(model);
  return differs;
}

// Opens and checks the file. SQLite opens any file lazily, so the check has to read it.
Outcome TryOpen(const std::filesystem::path& file, std::string_view schema, LocalDb::Mode mode) {
  Outcome out;
  const bool memory = file == ":memory:";
  const int flags = mode == LocalDb::Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(PathText(file).c_str(), &out.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed;
    // without one, only the code can be explained.
    out.error = out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(rc);
    out.damaged = rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
    sqlite3_close(out.db);
    out.db = nullptr;
    return out;
  }
  sqlite3_busy_timeout(out.db, 2000);
  auto fail = [&](bool damaged) {
    // The message and code belong to the connection, so they are read before it is closed.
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
    // A sound file gives the single row "ok"; otherwise the first row describes a problem and
    // becomes the error.
    if (check.Text(0) != "ok") {
      out.error = "database check failed: " + check.Text(0);
      sqlite3_close(out.db);
      out.db = nullptr;
      out.damaged = true;
      return out;
    }
  }
  if (mode == LocalDb::Mode::ReadWrite) {
    // A table of ours in another shape is another program's file (or an old one of ours): the
    // schema would leave it as it is and every statement on it would fail.
    if (!memory) {
      if (const auto differs = ShapeDiffers(out.db, schema)) {
        out.error = *differs;
        sqlite3_close(out.db);
        out.db = nullptr;
        out.damaged = true;
        return out;
      }
    }
    // Switching to WAL writes to the file, so it waits until the check and the shape comparison
    // have passed. An in-memory database has no use for it.
    if (!memory && sqlite3_exec(out.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                                nullptr) != SQLITE_OK)
      return fail(false);
    const std::string sql(schema);
    // This runs on every ReadWrite open, so the schema must accept tables that already exist, as
    // CREATE TABLE IF NOT EXISTS does.
    if (sqlite3_exec(out.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(false);
  }
  return out;
}

}  // namespace

std::optional<LocalDb> LocalDb::Open(const std::filesystem::path& file, std::string_view schema, Mode mode,
                                     std::string* error, std::string* note, const Clock* clock) {
  auto set_error = [&](std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  const bool memory = file == ":memory:";
  std::error_code ec;
  // A bare file name has no parent, and there is then no directory to create.
  if (!memory && mode == Mode::ReadWrite && file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return set_error(file.parent_path().string() + ": " + ec.message());
  }
  Outcome out = TryOpen(file, schema, mode);
  if (out.db) return LocalDb(reinterpret_cast<LocalDbConnection*>(out.db));
  // A locked or unreadable file stays where it is; only damage leads on to the move.
  if (!out.damaged || memory || mode == Mode::ReadOnly) return set_error(file.string() + ": " + out.error);

  // Keep the damaged file (and its journal files, which belong to it) under a dated name.
  const SystemClock system;
  const auto moved = KeepAside(file, clock ? *clock : system);
  // If the move fails, nothing fresh is started, and the error gives both reasons.
  if (const auto* failed = std::get_if<std::string>(&moved)) return set_error(file.string() + ": " + out.error + "; " + *failed);
  const std::filesystem::path aside = std::get<std::filesystem::path>(moved);
  // Filled in before the second try, so a note alone does not mean that Open succeeded.
  if (note)
    *note = file.string() + " could not be used (" + out.error + "); kept it as " + aside.filename().string() +
            " and started a fresh one";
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

// Statements from Prepare must be destroyed before this object, or SQLite refuses the close.
LocalDb::~LocalDb() { sqlite3_close(Raw(db_)); }

bool LocalDb::Exec(std::string_view sql) const {
  // sqlite3_exec reads up to a NUL, which a view need not have, hence the copy.
  const std::string text(sql);
  return sqlite3_exec(Raw(db_), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The next call on the connection may replace this message, so read it right after the failure.
std::string LocalDb::LastError() const { return db_ ? sqlite3_errmsg(Raw(db_)) : "no database"; }

}  // namespace quintaro
