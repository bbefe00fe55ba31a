// Headless sessions: the game's own loop on a virtual clock, as fast as the CPU allows, drawn by
// SDL's software renderer, driven by a script, with the event trace.
//
//   quintaro --headless [--seed N] [--now 2026-12-23T10:00:00Z] [--data-dir DIR]
//            [--script FILE|-] [--trace FILE] [--size WxH]
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   tap NAME          press and release the button registered under NAME (Scene::Taps())
//   tap X Y           press and release at a design-canvas point
//   key KEY           a key by name, in any case ("escape", "Space", "keypad enter", ...)
//   wait SECONDS      run frames of 1/60 s until that much virtual time has passed
//   pause / resume    the App's pause handler with true / false
//   screenshot FILE   draw and write a PNG
//   quit              end the session (exit code 0)
// A bad line stops the session: "SCRIPT:LINE: message" on stderr and exit code 2. A tap on a
// registered button that is hidden, gone or covered is not an error: it is traced as
// {"event": "tap", "name": ..., "hit": false} and the session goes on.
//
// Game wiring: RunHeadless makes the clock, the App and the trace, calls `boot` to build the game
// (reading seed and data directory from the options), then plays the script.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/App.h"
#include "platform/system/Clock.h"

namespace quintaro {

// The game's flags, for a window and for a headless session alike.
struct HeadlessOptions {
  static constexpr double DEFAULT_HTTP_LATENCY = 0.25;  // seconds
  static constexpr double MAX_HTTP_LATENCY = 60;
  static constexpr long MAX_FRAMES = 2'147'483'647;

  bool headless = false;       // --headless was given
  std::optional<std::uint64_t> seed;
  std::optional<UtcTime> now;  // virtual clock start; the system time when absent
  std::string dataDir;
  std::string script;          // file, "-" for stdin, empty for none (the session just ends)
  std::string trace;           // file; empty for none
  int width = 640;
  int height = 1136;
  // A headless session delivers every web answer and decoded picture this long (virtual time)
  // after it was asked for, however long it really took: the trace does not depend on the network.
  double httpLatency = DEFAULT_HTTP_LATENCY;
  long frames = 0;             // quit after that many frames; 0: run to the end
  bool fullscreen = false;     // a window only
  // The flags given that only a headless session takes (a window refuses them).
  std::vector<std::string> headlessOnly;
  // --store-sync off: the store's commits do not wait for the disk (QA runs bound by the CPU).
  bool storeSyncOff = false;
};

// Parses the game's flags: in any order, each as "--flag value" or "--flag=value". False with one
// line in `error` on bad input (an unknown flag, a missing value, a number out of its range).
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error);

// One script line, parsed: what it asks for, without running it. A blank or comment line is None.
struct ScriptCommand {
  static constexpr double MAX_WAIT = 1e6;  // seconds
  enum Kind { None, TapName, TapPoint, Key, Wait, Pause, Resume, Screenshot, Quit };
  Kind kind = None;
  std::string word;  // the button name, the key or the screenshot file
  Vec2 point{};      // TapPoint
  double seconds = 0;  // Wait: 0 to MAX_WAIT
};
// nullopt with one line in `error` for a line that is not a command.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error);
// A key's name as the window reports it (lower case: "escape", "return", "keypad enter"), from
// the name in any case; nullopt for a name that is no key.
std::optional<std::string> CanonicalKeyName(std::string_view name);

// The script lines that make sense on a live scene in real time: `tap NAME`, `tap X Y` and
// `key KEY` (blank and '#' lines do nothing). False with a message for a bad line or any other
// command. Traced and dispatched exactly as the headless session does it.
bool ExecuteInputLine(Scene& scene, std::string_view line, std::string& error);
bool TapNamed(Scene& scene, std::string_view name);  // false when NAME is not registered

class HeadlessDriver {
 public:
  static constexpr int FRAME_RATE = 60;

  // `clock` must be the clock the app was created with; it follows the game time exactly.
  HeadlessDriver(App& app, VirtualClock& clock);

  // Frames of 1/60 s (frame n ends at exactly n/60 s of game time, so no drift accumulates).
  void RunFrames(int n);
  // Runs frames until `seconds` more of game time have passed (at least one frame for s > 0).
  void Wait(double seconds);
  void Tap(Vec2 canvasPoint);
  // The UTC clock jumps by `by` (forward or back) the way a device clock set by hand does; the game
  // time goes on as before and the clock keeps following it from the new reading.
  void MoveClock(Ticks by);
  // False when NAME is not registered; true otherwise (hit or not, traced).
  bool TapNamed(std::string_view name);

  // One script line; false with a message on a bad line. `quit` sets QuitRequested().
  bool Execute(std::string_view line, std::string& error);
  // Lines are read one at a time as the session runs, each at most MAX_LINE bytes; their number
  // is not limited. 0 at the end or after quit; 2 after a bad line or one too long (reported on
  // stderr with its line number).
  static constexpr std::size_t MAX_LINE = 4096;
  int RunScript(std::istream& in, std::string_view scriptName);
  bool QuitRequested() const { return quit_; }

 private:
  App& app_;
  VirtualClock& clock_;
  UtcTime start_;
  std::int64_t frame_ = 0;
  bool quit_ = false;
};

int RunHeadless(const HeadlessOptions& options, const std::function<void(App&, const HeadlessOptions&)>& boot);

}  // namespace quintaro
