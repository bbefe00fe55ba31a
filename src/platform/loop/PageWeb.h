// What only the web page has: its address's options, the store on the browser's IndexedDB, the
// test hook and the trace ring. The page's script (web/page.js) mounts the store and takes the
// store's lock before the game starts.
//
//   ?seed=N           the generator's seed (as --seed)
//   ?now=ISO          the clock starts there and runs with the frames, local time = UTC (as --now)
//   ?trace=1          keep the last 10,000 trace events for window.quintaro.trace()
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/loop/App.h"
#include "platform/scene/Trace.h"
#include "platform/system/Clock.h"

namespace quintaro::web {

struct PageOptions {
  std::optional<std::uint64_t> seed;
  std::optional<UtcTime> now;
  bool trace = false;
};

// From the page's address. A value that does not parse is left out with one line in `notes`.
PageOptions ReadPageOptions(std::vector<std::string>& notes);

// True when the page's script has the store's directory on IndexedDB loaded; false when the
// browser refused storage (the page says so and the game runs without saving).
bool StoreMounted();

// Makes every SQLite commit (the journal removed) start a copy of the store to IndexedDB.
void SyncStoreAfterCommits();
// Starts a copy now (the page also does on pagehide and when it is hidden).
void SyncStoreNow();

// A line on the page over the game (the store refused, a bad address option).
void ShowNotice(const std::string& text);

// The last `capacity` trace lines.
class RingTrace final : public TraceSink {
 public:
  explicit RingTrace(std::size_t capacity = 10'000) : capacity_(capacity) {}
  bool Enabled() const override { return true; }
  void WriteLine(std::string_view line) override;
  // JSON lines, oldest first.
  std::string Text() const;

 private:
  std::size_t capacity_;
  std::deque<std::string> lines_;
};

// A clock that starts at `start` and runs with the page's time.
class PageClock final : public Clock {
 public:
  explicit PageClock(UtcTime start);
  UtcTime UtcNow() const override;
  LocalTime ToLocal(UtcTime t) const override;
  UtcTime ToUtc(LocalTime t) const override;

 private:
  UtcTime start_;
  double startMs_;
};

// window.quintaro: run(line) plays a `tap`/`key` line on the scene, trace() returns the ring's
// lines (empty without ?trace=1), stored(key) reads one entry of the store. `read` answers stored().
void InstallTestHook(App& app, const RingTrace* ring, std::function<std::string(const std::string&)> read);

// The frame loop on the browser's animation frames; returns at once, the app must stay alive. Being
// hidden is going to the background: the pause handler runs at once, then the store is copied.
int RunInPage(App& app);

// Tells the page the first frame is on the canvas (the loading page goes away).
void FirstFrameShown();

}  // namespace quintaro::web
