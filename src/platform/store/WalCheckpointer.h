// Private to src/platform: keeps a store's WAL short without ever pausing the connection that
// writes it. SQLite's automatic checkpoint runs inside the commit that crosses its threshold, on
// the writer's thread (a settlement stalled for milliseconds); it is turned off, and once that
// many pages have been committed since the last checkpoint, a passive checkpoint runs instead on
// a thread of its own, over a connection of its own. A passive checkpoint never waits for the
// writer and never makes it wait. When the writer committed while it ran, part of the WAL is
// left uncopied, and the checkpoint is tried again RETRY later, whether or not the writer has
// paused. Sooner or later one falls between two commits and copies the WAL whole, and the writer's
// next commit starts it over from its beginning (cut back to the store's journal_size_limit).
// So back-to-back commits, a headless session's thousands of spins, keep the WAL near one
// threshold; should the disk be too slow for any checkpoint to fit between two commits, the
// writer checkpoints once itself at LIMIT pages, as SQLite would (first waiting for a background
// checkpoint under way to end), and the WAL stays under 4 MB however the threads are scheduled.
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
  static constexpr int PAGES = 500;  // about 2 MB of 4 KB pages
  static constexpr std::chrono::milliseconds RETRY{5};
  // The writer's own checkpoint, when the background has not caught up by then (never in play,
  // where a settlement is one transaction seconds from the next): 900 pages of 4 KB and their
  // frame headers are 3.7 MB.
  static constexpr int LIMIT = 900;

  // Takes over the automatic checkpoint of `writer`, the connection to `file`. `sync_off`: the
  // store's commits do not wait for the disk (StoreSync::Off), and neither do its checkpoints.
  WalCheckpointer(sqlite3* writer, std::string file, int pages = PAGES, bool sync_off = false);
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;
  ~WalCheckpointer();

  // Returns once what is due has been tried (tests and tools, with the writer quiet): the WAL is
  // then copied whole unless something else holds the file.
  void Settle();
  // Checkpoints run so far.
  int Runs() const;
  // Why the last checkpoint could not copy the journal into the file (an I/O error, a full disk),
  // or empty when it could or only found the file busy. Read from the writer's thread.
  std::string Failure() const;

 private:
  static int OnCommit(void* self, sqlite3* db, const char* name, int pages);
  void Ask();
  void Work();
  void Note(int rc, sqlite3* db);  // the outcome of a checkpoint, for Failure()

  sqlite3* writer_;
  std::string file_;
  int pages_;
  bool syncOff_;
  int next_;          // writer's thread: WAL pages at which to ask next
  int lastPages_ = 0;               // writer's thread: WAL pages at its last commit
  std::atomic<bool> written_{false};  // a commit since the last checkpoint began

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool asked_ = false, running_ = false, stop_ = false;
  bool pending_ = false;  // the last checkpoint left part of the WAL uncopied: try again soon
  int runs_ = 0;
  std::string failure_;
  std::thread thread_;
};

}  // namespace quintaro
