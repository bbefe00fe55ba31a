/*
 * Runs the game from a script instead of a person: it reads the command line, then drives an App
 * over a virtual clock. RunHeadless builds the clock, the app and the optional trace, lets `boot`
 * fill the scene, runs one zero-length frame and hands the script to a HeadlessDriver. The driver
 * takes one line at a time: ParseScriptLine checks it and makes a ScriptCommand, Execute carries
 * it out. Within a script, game time moves only through `wait`, which runs whole frames. Taps and
 * keys need just a Scene, so ExecuteInputLine can offer them without a driver.
 */
#include "platform/loop/Headless.h"

#include <SDL.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/scene/Trace.h"

namespace quintaro {

namespace {
// The words are views into `line`, so they are valid only as long as the caller's text is. Runs of
// white space count as one gap, and trailing space adds no empty word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole of `s` must be the number: "1.5x" fails because parsing stops before the end.
// from_chars also reads "inf" and "nan", hence the isfinite test. `out` may already have been
// written when this returns false.
bool ParseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc{} && r.ptr == end && std::isfinite(out);
}

// Frames 1, 2 and 3 end at 16666667, 33333333 and 50000000 ns, so frame lengths differ by a
// nanosecond while the total stays exact.
std::int64_t FrameEndNs(std::int64_t frame) {
  // Frame n ends at n/60 s, rounded to the nanosecond: no drift however long the session runs.
  return (frame * 1'000'000'000LL + HeadlessDriver::FRAME_RATE / 2) / HeadlessDriver::FRAME_RATE;
}
}  // namespace

// Stops at the first bad argument with `error` set; what was parsed before it stays in `out`. A
// repeated option overwrites the earlier value. Options that make sense only without a window are
// also noted by name in `headlessOnly`; nothing here rejects them when --headless is absent.
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // "--flag=value" is "--flag value".
    std::string a = args[i];
    std::optional<std::string> inline_;
    // Splits at the first '=' only, so "--trace=a=b" has the value "a=b". "--script=" has an empty
    // value and does not reach for the next argument.
    if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      inline_ = a.substr(eq + 1);
      a.resize(eq);
    }
    // Advancing `i` here keeps the main loop from reading the value as an option. The next
    // argument is taken whatever it looks like, which is what lets "--script -" name standard
    // input.
    auto value = [&](std::string& v) {
      if (inline_) {
        v = *inline_;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto flag = [&] {
      if (!inline_) return true;
      error = a + " takes no value";
      return false;
    };
    std::string v;
    if (a == "--headless") {
      if (!flag()) return false;
      out.headless = true;
    } else if (a == "--fullscreen") {
      if (!flag()) return false;
      out.fullscreen = true;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) {
        error = "--data-dir wants a directory";
        return false;
      }
    } else if (a == "--frames") {
      if (!value(v)) return false;
      long frames = 0;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), frames);
      // The end-pointer test rejects "60x", and a number too big for a long comes back as an error
      // code, so neither is cut down to something plausible.
      if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size() || frames < 1 ||
          frames > HeadlessOptions::MAX_FRAMES) {
        error = "--frames wants a whole number of frames from 1 to " + std::to_string(HeadlessOptions::MAX_FRAMES) +
                ", not '" + v + "'";
        return false;
      }
      out.frames = frames;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      std::uint64_t seed = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
      // Parsing into an unsigned type accepts no minus sign, so "-1" is refused and does not wrap
      // to a huge seed.
      if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size()) {
        error = "--seed wants a non-negative integer, not '" + v + "'";
        return false;
      }
      out.seed = seed;
      out.headlessOnly.push_back(a);
    } else if (a == "--now") {
      if (!value(v)) return false;
      auto t = ParseDateTime(v);
      if (!t) {
        error = "--now wants a UTC time like 2026-12-23T10:00:00Z, not '" + v + "'";
        return false;
      }
      out.now = *t;
      out.headlessOnly.push_back(a);
    } else if (a == "--script") {
      if (!value(out.script)) return false;
      out.headlessOnly.push_back(a);
    } else if (a == "--trace") {
      if (!value(out.trace)) return false;
      out.headlessOnly.push_back(a);
    } else if (a == "--size") {
      if (!value(v)) return false;
      const auto x = v.find_first_of("xX");
      int w = 0, h = 0;
      auto whole = [](std::string_view s, int& n) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
        return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
      };
      // The test for a missing 'x' matters: npos + 1 wraps to 0, so without it "640" would be read
      // twice and pass as 640 by 640. "640x480x2" fails because the second part is not wholly a
      // number.
      if (x == std::string::npos || !whole(std::string_view(v).substr(0, x), w) ||
          !whole(std::string_view(v).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size wants WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
        return false;
      }
      out.width = w;
      out.height = h;
      out.headlessOnly.push_back(a);
    } else if (a == "--http-latency") {
      if (!value(v)) return false;
      double seconds = 0;
      if (!ParseDouble(v, seconds) || !(seconds >= 0 && seconds <= HeadlessOptions::MAX_HTTP_LATENCY)) {
        error = "--http-latency wants seconds from 0 to 60, not '" + v + "'";
        return false;
      }
      out.httpLatency = seconds;
      out.headlessOnly.push_back(a);
    } else if (a == "--store-sync") {
      if (!value(v)) return false;
      if (v != "off" && v != "full") {
        error = "--store-sync wants off or full, not '" + v + "'";
        return false;
      }
      out.storeSyncOff = v == "off";
      out.headlessOnly.push_back(a);
    } else {
      error = "unknown argument '" + args[i] + "'";
      return false;
    }
  }
  // Checked after the loop so that the two flags clash in either order.
  if (out.headless && out.fullscreen) {
    error = "--fullscreen is for the window, not for --headless";
    return false;
  }
  return true;
}

// `start_` is the UTC time that stands for game time 0, so the driver has to be made while the
// clock still shows that moment.
HeadlessDriver::HeadlessDriver(App& app, VirtualClock& clock) : app_(app), clock_(clock), start_(clock.UtcNow()) {
  // Pick up where the scene stands (a frame of 0 s may already have run at start-up).
  while (FrameEndNs(frame_ + 1) <= app_.GetScene().GameTimeNs()) ++frame_;
}

// Each frame's length is the distance from the scene's present game time to the frame's ideal end,
// so rounding never adds up. Stops early once the app has asked to quit.
void HeadlessDriver::RunFrames(int n) {
  for (int i = 0; i < n && !app_.QuitRequested(); ++i) {
    const std::int64_t now = app_.GetScene().GameTimeNs();
    const std::int64_t end = FrameEndNs(++frame_);
    // A scene already past this frame's end gets a frame of zero length, never a negative one.
    const std::int64_t dt = std::max<std::int64_t>(0, end - now);
    // The clock shows the frame's time before anything in it runs.
    clock_.Set(start_ + Ticks((now + dt) / 100));
    app_.Frame(dt);
  }
}

// Runs at least one frame, and only whole ones, so it may overshoot: from time 0, 0.02 s takes two
// frames and ends at 33333333 ns. The next wait counts from there.
void HeadlessDriver::Wait(double seconds) {
  const std::int64_t target = app_.GetScene().GameTimeNs() + static_cast<std::int64_t>(std::llround(seconds * 1e9));
  do {
    RunFrames(1);
  } while (app_.GetScene().GameTimeNs() < target && !app_.QuitRequested());
}

// Both have to move: RunFrames sets the clock from `start_`, so a change to the clock alone would
// vanish at the next frame. Game time is untouched and no frame runs.
void HeadlessDriver::MoveClock(Ticks by) {
  start_ += by;
  clock_.Set(clock_.UtcNow() + by);
}

// Presses and releases with no frame in between. The trace event comes first so that it precedes
// whatever the tap sets off.
static void TapAt(Scene& s, Vec2 p) {
  s.Trace().Event("tap").Double("x", p.x).Double("y", p.y);
  s.PointerDown({0, p});
  s.PointerUp({0, p});
}

// False only for a name the scene's tap list does not know. A known name without a node at
// present, or a button that cannot be reached, is traced with hit false and still returns true, so
// a script goes on.
bool TapNamed(Scene& s, std::string_view name) {
  Node* n = s.Taps().Find(name);
  if (!n) {
    bool known = false;
    for (auto& k : s.Taps().Names()) known |= k == name;
    if (!known) return false;
    s.Trace().Event("tap").Str("name", name).Bool("hit", false);
    return true;
  }
  const Vec2 p = n->WorldPosition();
  // The button counts as hit only if it is itself what a pointer at its position would find; one
  // that is inactive or covered by another node gets no press.
  const bool hit = n->ActiveInHierarchy() && s.HitTest(p) == n;
  s.Trace().Event("tap").Str("name", name).Bool("hit", hit);
  if (hit) {
    s.PointerDown({0, p});
    s.PointerUp({0, p});
  }
  return true;
}

void HeadlessDriver::Tap(Vec2 p) { TapAt(app_.GetScene(), p); }

// The qualified name is needed because the member function hides the free one of the same name.
bool HeadlessDriver::TapNamed(std::string_view name) { return quintaro::TapNamed(app_.GetScene(), name); }

// Goes from name to key code and back, so that every spelling of a key ends up the same: "RETURN"
// and "Return" both give "return".
std::optional<std::string> CanonicalKeyName(std::string_view name) {
  if (name.empty() || name.size() > 64) return std::nullopt;
  const SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
  if (key == SDLK_UNKNOWN) return std::nullopt;
  std::string out = SDL_GetKeyName(key);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (out.empty()) return std::nullopt;
  return out;
}

// Only parses; nothing is run. A blank line or one starting with '#' gives a default command,
// while nullopt means a bad line with `error` set. '#' starts a comment only at the head of a
// line: "tap ok # note" is four words and fails.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error) {
  const auto w = Words(line);
  ScriptCommand c;
  if (w.empty() || w[0].front() == '#') return c;
  const std::string_view cmd = w[0];
  auto argc = [&](std::size_t n) {
    if (w.size() - 1 == n) return true;
    error = std::string(cmd) + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
    return false;
  };
  if (cmd == "tap") {
    // The number of words decides: "tap 10 20" is a point, "tap 10" a button named "10". A button
    // name with a space in it therefore cannot be tapped by script.
    if (w.size() == 3) {
      double x, y;
      if (!ParseDouble(w[1], x) || !ParseDouble(w[2], y)) {
        error = "tap X Y wants two numbers";
        return std::nullopt;
      }
      c.kind = ScriptCommand::TapPoint;
      c.point = {static_cast<float>(x), static_cast<float>(y)};
      return c;
    }
    if (w.size() != 2) {
      error = "tap wants a button name or X Y";
      return std::nullopt;
    }
    c.kind = ScriptCommand::TapName;
    c.word = w[1];
    return c;
  }
  if (cmd == "key") {
    // A key by the name the window gives it, in any case; names of several words ("keypad enter")
    // take the rest of the line.
    std::string name;
    for (std::size_t i = 1; i < w.size(); ++i) name += (i > 1 ? " " : "") + std::string(w[i]);
    const auto key = CanonicalKeyName(name);
    if (!key) {
      error = name.empty() ? "key wants a key name" : "unknown key '" + name + "'";
      return std::nullopt;
    }
    c.kind = ScriptCommand::Key;
    c.word = *key;
    return c;
  }
  if (cmd == "screenshot") {
    if (!argc(1)) return std::nullopt;
    c.kind = ScriptCommand::Screenshot;
    c.word = w[1];
    return c;
  }
  if (cmd == "wait") {
    if (!argc(1)) return std::nullopt;
    double s;
    if (!ParseDouble(w[1], s) || !(s >= 0 && s <= ScriptCommand::MAX_WAIT)) {
      error = "wait wants seconds (0 to 1000000), not '" + std::string(w[1]) + "'";
      return std::nullopt;
    }
    c.kind = ScriptCommand::Wait;
    c.seconds = s;
    return c;
  }
  if (cmd == "pause" || cmd == "resume" || cmd == "quit") {
    if (!argc(0)) return std::nullopt;
    c.kind = cmd == "pause" ? ScriptCommand::Pause : cmd == "resume" ? ScriptCommand::Resume : ScriptCommand::Quit;
    return c;
  }
  error = "unknown command '" + std::string(cmd) + "'";
  return std::nullopt;
}

namespace {

std::string UnknownTapError(Scene& scene, const std::string& name) {
  std::string names;
  for (auto& n : scene.Taps().Names()) names += (names.empty() ? "" : ", ") + n;
  return "no button named '" + name + "'" + (names.empty() ? "" : " (known: " + names + ")");
}

// Runs a tap or a key on the scene; false for every other command.
bool RunInput(Scene& scene, const ScriptCommand& c, std::string& error) {
  switch (c.kind) {
    case ScriptCommand::TapPoint: TapAt(scene, c.point); return true;
    case ScriptCommand::TapName:
      if (!TapNamed(scene, c.word)) {
        error = UnknownTapError(scene, c.word);
        return false;
      }
      return true;
    case ScriptCommand::Key:
      scene.Trace().Event("key").Str("key", c.word);
      scene.Key(KeyEvent{c.word});
      return true;
    // Leaves `error` alone, which is how ExecuteInputLine tells a command of another kind from a
    // failed tap.
    default: return false;
  }
}

}  // namespace

// Accepts taps and keys only. `wait`, `pause`, `screenshot` and the like parse well but are then
// refused as unknown, since they need the driver. `error` should come in empty, because the test
// below relies on it.
bool ExecuteInputLine(Scene& scene, std::string_view line, std::string& error) {
  const auto c = ParseScriptLine(line, error);
  if (!c) return false;
  if (c->kind == ScriptCommand::None || RunInput(scene, *c, error)) return true;
  if (error.empty()) error = "unknown command '" + std::string(Words(line)[0]) + "'";
  return false;
}

// No command but `wait` runs frames, so the effects of a tap that need an update are not there
// until a later `wait`; `wait 0` runs none.
bool HeadlessDriver::Execute(std::string_view line, std::string& error) {
  const auto c = ParseScriptLine(line, error);
  if (!c) return false;
  Scene& scene = app_.GetScene();
  switch (c->kind) {
    case ScriptCommand::None: return true;
    case ScriptCommand::TapPoint:
    case ScriptCommand::TapName:
    case ScriptCommand::Key: return RunInput(scene, *c, error);
    case ScriptCommand::Wait:
      if (c->seconds > 0) Wait(c->seconds);
      return true;
    case ScriptCommand::Pause:
    case ScriptCommand::Resume: {
      const bool pause = c->kind == ScriptCommand::Pause;
      scene.Trace().Event(pause ? "pause" : "resume");
      app_.NotifyPause(pause);
      return true;
    }
    case ScriptCommand::Screenshot: {
      // SaveScreenshot writes the last drawn frame, so input handled since then has to be drawn
      // first.
      app_.Draw();
      std::string why;
      if (!app_.SaveScreenshot(c->word, &why)) {
        error = why;
        return false;
      }
      scene.Trace().Event("screenshot").Str("file", c->word);
      return true;
    }
    // Ends this script only, after the current line; the app itself is not told to quit.
    case ScriptCommand::Quit: quit_ = true; return true;
  }
  return true;
}

namespace {

// The next line of `in` without its line break, read as it comes (a script may be endless or a pipe
// fed as the session runs). False at the end; a line of more than MAX_LINE bytes sets `tooLong`.
bool ReadScriptLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    const auto c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a line break still counts; the call after it finds nothing and returns
      // false.
      return any;
    }
    any = true;
    if (c == '\n') return true;
    // Tested before the byte is added, so a line of exactly MAX_LINE bytes passes and memory stays
    // bounded on endless input. The rest of a longer line is left unread.
    if (line.size() == HeadlessDriver::MAX_LINE) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// Returns 0 at the end of the script or on a quit, and 2 at the first line that fails, after
// printing its name and number. Blank and comment lines are counted, so the number matches the
// script.
int HeadlessDriver::RunScript(std::istream& in, std::string_view scriptName) {
  std::string line;
  int lineNo = 0;
  bool tooLong = false;
  auto fail = [&](const std::string& error) {
    std::fprintf(stderr, "%.*s:%d: %s\n", static_cast<int>(scriptName.size()), scriptName.data(), lineNo, error.c_str());
    return 2;
  };
  // The quit tests come before the read, so a session that is over does not block waiting for
  // another line from a pipe.
  while (!quit_ && !app_.QuitRequested() && ReadScriptLine(in, line, tooLong)) {
    ++lineNo;
    if (tooLong) return fail("line longer than " + std::to_string(MAX_LINE) + " bytes");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error;
    if (!Execute(line, error)) return fail(error);
  }
  return 0;
}

// Returns 1 when the trace or script file cannot be used, otherwise the script's result. `clock`
// is declared before `app` so that it outlives the app that was given its address.
int RunHeadless(const HeadlessOptions& options, const std::function<void(App&, const HeadlessOptions&)>& boot) {
  VirtualClock clock(options.now ? *options.now : SystemClock().UtcNow());
  AppOptions ao;
  ao.headless = true;
  ao.width = options.width;
  ao.height = options.height;
  ao.clock = &clock;
  App app(ao);

  std::ofstream traceFile;
  std::unique_ptr<StreamTrace> trace;
  if (!options.trace.empty()) {
    traceFile.open(options.trace, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!traceFile) {
      std::fprintf(stderr, "quintaro: cannot write the trace file %s\n", options.trace.c_str());
      return 1;
    }
    trace = std::make_unique<StreamTrace>(traceFile);
    app.GetScene().SetTrace(trace.get());
    app.GetAudio().SetTrace(trace.get());
  }

  std::ifstream scriptFile;
  std::istream* script = nullptr;
  std::string scriptName = options.script;
  if (options.script == "-") {
    script = &std::cin;
    scriptName = "stdin";
  } else if (!options.script.empty()) {
    // A directory opens as a file that reads nothing: it would pass for an empty script.
    std::error_code ec;
    // The error_code form does not throw: a path that does not exist gives false here and is
    // reported by the failed open below.
    if (std::filesystem::is_directory(options.script, ec)) {
      std::fprintf(stderr, "quintaro: cannot read the script %s: it is a directory\n", options.script.c_str());
      return 1;
    }
    scriptFile.open(options.script, std::ios::in | std::ios::binary);
    if (!scriptFile) {
      std::fprintf(stderr, "quintaro: cannot read the script %s\n", options.script.c_str());
      return 1;
    }
    script = &scriptFile;
  }

  // A trace that can no longer be written ends the session: the QA record would have a hole.
  bool traceLost = false;
  auto checkTrace = [&] {
    // Runs after every frame hook call and once more at the end; `traceLost` keeps the message
    // from being printed twice.
    if (traceLost || !trace || trace->Failure().empty()) return;
    traceLost = true;
    std::fprintf(stderr, "quintaro: cannot write the trace file %s: %s\n", options.trace.c_str(),
                 trace->Failure().c_str());
    app.Quit(1);
  };
  // The scene is filled before the zero-length frame, so start-up work runs at t = 0 and the
  // driver, made afterwards, counts its frames from there.
  if (boot) boot(app, options);
  app.GetScene().AddFrameHook(checkTrace);
  app.Frame(0);  // start-up runs at t = 0
  HeadlessDriver driver(app, clock);
  int code = script ? driver.RunScript(*script, scriptName) : 0;
  // Catches a write that failed after the last frame, for example the event of a closing tap.
  checkTrace();
  // `trace` is declared after `app` and so destroyed before it; detaching it keeps the app from
  // holding a dangling pointer while it shuts down.
  app.GetScene().SetTrace(nullptr);
  app.GetAudio().SetTrace(nullptr);
  return traceLost ? 1 : code;
}

}  // namespace quintaro
