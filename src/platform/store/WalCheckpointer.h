// Private to src/platform: keeps a store's WAL short without ever pausing the connection that
// writes it. SQLite's automatic checkpoint runs inside the commit that crosses its threshold, on
// the writer's thread (a settlement stalled for milliseconds); it is turned off, and once that
// many pages have been committed since the last checkpoint, a passive checkpoint runs instead on
// a thread of its own, over a connection of its own. A passive checkpoint never waits for the
// writer and never makes it wait: what it has not copied (the writer went on committing) is
// copied once the writer has been quiet for RETRY, so the WAL can start over from its beginning.
//
// The thread starts with the first checkpoint asked for; the destructor lets a running
// checkpoint end and stops it. Destroy this before the writing connection.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace quintaro {

class WalCheckpointer {
 public:
  static constexpr int PAGES = 1000;  // SQLite's own default threshold
  static constexpr std::chrono::milliseconds RETRY{100};
  // A writer that is never quiet for RETRY would let the WAL grow without end: past this many
  // thresholds it checkpoints once itself, as SQLite would (never so in play, where a
  // settlement is one transaction seconds from the next).
  static constexpr int BEHIND = 8;

  // Takes over the automatic checkpoint of `writer`, the connection to `file`.
  WalCheckpointer(sqlite3* writer, std::string file, int pages = PAGES);
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;
  ~WalCheckpointer();

  // Returns once what is due has been tried (tests and tools, with the writer quiet): the WAL is
  // then copied whole unless something else holds the file.
  void Settle();
  // Checkpoints run so far.
  int Runs() const;

 private:
  static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
  void Ask();
  void Work();

  sqlite3* writer_;
  std::string file_;
  int pages_;
  int next_;          // writer's thread: WAL pages at which to ask next
  int lastPages_ = 0;               // writer's thread: WAL pages at its last commit
  std::atomic<bool> written_{false};  // a commit since the last checkpoint began

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool asked_ = false, running_ = false, stop_ = false;
  bool pending_ = false;  // the last checkpoint left part of the WAL uncopied
  int runs_ = 0;
  std::thread thread_;
};

}  // namespace quintaro
