// Small RAII layer over SQLite for the platform's own files (notification schedule, local game-services
// account). Every statement is prepared with bound parameters; no text is ever spliced into SQL.
// A file that is not a usable database is moved aside under a dated name and a fresh one is started,
// so a damaged file never stops the game and is never silently destroyed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/Clock.h"

namespace quintaro {

// The database's own handles, defined only inside LocalDb.cpp, so no SQLite type reaches the
// layers that include this header.
struct LocalDbConnection;
struct LocalDbStatement;

class LocalStmt {
 public:
  LocalStmt() = default;
  LocalStmt(LocalDbConnection* db, std::string_view sql);
  LocalStmt(LocalStmt&&) noexcept;
  LocalStmt& operator=(LocalStmt&&) noexcept;
  ~LocalStmt();
  LocalStmt(const LocalStmt&) = delete;
  LocalStmt& operator=(const LocalStmt&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }

  // Parameters are numbered from 1, as SQLite counts them.
  LocalStmt& Bind(int index, std::int64_t value);
  LocalStmt& Bind(int index, double value);
  LocalStmt& Bind(int index, std::string_view value);
  LocalStmt& BindNull(int index);

  // True while a row is available; false when done or on error (see Failed()).
  bool Step();
  // Runs to completion and resets; true when it succeeded.
  bool Run();
  bool Failed() const { return failed_; }

  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

  // Ready for the next use with fresh bindings.
  void Reset();

 private:
  LocalDbStatement* stmt_ = nullptr;
  bool failed_ = false;
};

class LocalDb {
 public:
  enum class Mode { ReadWrite, ReadOnly };

  // Opens (creating when ReadWrite) the file and applies `schema` (ReadWrite only). A file that is not
  // a database, fails its check or holds a table of the schema's name in another shape is kept aside
  // as the preference store's are (KeepAside.h, dated by `clock`, the system's when null) and a fresh
  // file takes its place; `note` then says so in one line. Returns nullopt with `error` set when the
  // file cannot be used at all (no directory, no permission, ReadOnly and damaged). ":memory:" opens
  // a private in-memory database.
  static std::optional<LocalDb> Open(const std::filesystem::path& file, std::string_view schema, Mode mode,
                                     std::string* error, std::string* note = nullptr, const Clock* clock = nullptr);

  LocalDb(LocalDb&&) noexcept;
  LocalDb& operator=(LocalDb&&) noexcept;
  ~LocalDb();
  LocalDb(const LocalDb&) = delete;
  LocalDb& operator=(const LocalDb&) = delete;

  LocalStmt Prepare(std::string_view sql) const { return LocalStmt(db_, sql); }
  bool Exec(std::string_view sql) const;  // fixed SQL only (schema, pragmas, transactions)
  std::string LastError() const;

 private:
  explicit LocalDb(LocalDbConnection* db) : db_(db) {}
  LocalDbConnection* db_ = nullptr;
};

}  // namespace quintaro
