#include "platform/store/WalCheckpointer.h"

#include <sqlite3.h>

#include <algorithm>

namespace quintaro {

WalCheckpointer::WalCheckpointer(sqlite3* writer, std::string file, int pages, bool sync_off)
    : writer_(writer), file_(std::move(file)), pages_(pages > 0 ? pages : PAGES), syncOff_(sync_off), next_(pages_) {
  sqlite3_wal_autocheckpoint(writer_, 0);
  sqlite3_wal_hook(writer_, &WalCheckpointer::OnCommit, this);
}

WalCheckpointer::~WalCheckpointer() {
  sqlite3_wal_hook(writer_, nullptr, nullptr);
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

int WalCheckpointer::OnCommit(void* self, sqlite3* db, const char*, int pages) {
  auto& c = *static_cast<WalCheckpointer*>(self);
  // A WAL that has started over (everything was copied) counts from its new beginning.
  if (pages < c.lastPages_) c.next_ = c.pages_;
  c.lastPages_ = pages;
  c.written_.store(true, std::memory_order_release);
  if (pages >= std::max(LIMIT, c.pages_ + 1)) {
    // A background checkpoint running now holds SQLite's checkpoint lock, and ours would find it
    // busy on every commit for as long as that thread is kept off the processor: the WAL would grow
    // past its bound. Let that one end, and begin no other until ours has copied the WAL whole.
    int rc = SQLITE_OK;
    {
      std::unique_lock lock(c.mutex_);
      c.idle_.wait(lock, [&c] { return !c.running_; });
      rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    c.Note(rc, db);
  } else if (pages >= c.next_) {
    c.next_ = pages + c.pages_;
    c.Ask();
  }
  return SQLITE_OK;
}

void WalCheckpointer::Ask() {
  {
    const std::lock_guard lock(mutex_);
    asked_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  }
  wake_.notify_one();
}

void WalCheckpointer::Note(int rc, sqlite3* db) {
  // Busy or locked: someone else holds the file for a moment, and a later checkpoint copies the
  // rest. Anything else is a file the journal cannot be copied into.
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return;
  std::string failure = rc == SQLITE_OK ? std::string() : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

std::string WalCheckpointer::Failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

namespace {
// A connection of the checkpoint's own, or null (a later checkpoint tries again). It must have
// read the file once to find it in WAL mode; before that a checkpoint does nothing.
sqlite3* Open(const std::string& file, bool sync_off) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK &&
      (!sync_off || sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK))
    return db;
  sqlite3_close(db);
  return nullptr;
}
}  // namespace

void WalCheckpointer::Work() {
  sqlite3* db = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Only a WAL copied whole starts over at its beginning instead of growing: what the last
    // checkpoint left is tried again shortly, however busy the writer. Once it was copied whole,
    // the thread sleeps until the threshold is crossed again.
    if (pending_)
      wake_.wait_for(lock, RETRY, [this] { return asked_ || stop_; });
    else
      wake_.wait(lock, [this] { return asked_ || stop_; });
    if (stop_) break;
    asked_ = false;
    running_ = true;
    // A commit from here on is not known to be copied by this checkpoint.
    written_.store(false, std::memory_order_release);
    lock.unlock();
    if (!db) db = Open(file_, syncOff_);
    int log = -1, copied = -1;
    // Busy (a tool holding the file) or short: nothing is lost, a later one copies the rest.
    const int rc = db ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) : SQLITE_ERROR;
    if (db) Note(rc, db);
    lock.lock();
    running_ = false;
    pending_ = rc != SQLITE_OK || copied < log;
    ++runs_;
    idle_.notify_all();
  }
  lock.unlock();
  sqlite3_close(db);
}

void WalCheckpointer::Settle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_; });
  if (!thread_.joinable() || (!asked_ && !pending_ && !written_.load(std::memory_order_acquire))) return;
  // The writer is quiet now: one more checkpoint, begun from here on, copies the rest at once.
  asked_ = true;
  wake_.notify_one();
  const int before = runs_;
  idle_.wait(lock, [&] { return runs_ > before && !asked_ && !running_; });
}

int WalCheckpointer::Runs() const {
  const std::lock_guard lock(mutex_);
  return runs_;
}

}  // namespace quintaro
