#include "platform/store/WalCheckpointer.h"

#include <sqlite3.h>

namespace quintaro {

WalCheckpointer::WalCheckpointer(sqlite3* writer, std::string file, int pages)
    : writer_(writer), file_(std::move(file)), pages_(pages > 0 ? pages : PAGES), next_(pages_) {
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
  if (pages >= BEHIND * c.pages_) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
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

namespace {
// A connection of the checkpoint's own, or null (a later checkpoint tries again). It must have
// read the file once to find it in WAL mode; before that a checkpoint does nothing.
sqlite3* Open(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK)
    return db;
  sqlite3_close(db);
  return nullptr;
}
}  // namespace

void WalCheckpointer::Work() {
  sqlite3* db = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    // What the writer committed since the last checkpoint began is copied once it has been
    // quiet for a while (a settlement writes a few entries in a row): only a WAL copied whole
    // starts over at its beginning instead of growing. With nothing left to copy, the thread
    // sleeps until the threshold is crossed again.
    if (pending_ || written_.load(std::memory_order_acquire))
      wake_.wait_for(lock, RETRY, [this] { return asked_ || stop_; });
    else
      wake_.wait(lock, [this] { return asked_ || stop_; });
    if (stop_) break;
    asked_ = false;
    running_ = true;
    // A commit from here on is not known to be copied by this checkpoint.
    written_.store(false, std::memory_order_release);
    lock.unlock();
    if (!db) db = Open(file_);
    int log = -1, copied = -1;
    // Busy (a tool holding the file) or short: nothing is lost, a later one copies the rest.
    const int rc = db ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) : SQLITE_ERROR;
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
