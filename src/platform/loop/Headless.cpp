#include "platform/loop/Headless.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/scene/Trace.h"

namespace quintaro {

namespace {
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

bool ParseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc{} && r.ptr == end && std::isfinite(out);
}

std::int64_t FrameEndNs(std::int64_t frame) {
  // Frame n ends at n/60 s, rounded to the nanosecond: no drift however long the session runs.
  return (frame * 1'000'000'000LL + HeadlessDriver::FRAME_RATE / 2) / HeadlessDriver::FRAME_RATE;
}
}  // namespace

bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") continue;
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--seed") {
      if (!value(v)) return false;
      std::uint64_t seed = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size()) {
        error = "--seed wants a non-negative integer, not '" + v + "'";
        return false;
      }
      out.seed = seed;
    } else if (a == "--now") {
      if (!value(v)) return false;
      auto t = ParseDateTime(v);
      if (!t) {
        error = "--now wants a UTC time like 2026-12-23T10:00:00Z, not '" + v + "'";
        return false;
      }
      out.now = *t;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) {
        error = "--data-dir wants a directory";
        return false;
      }
    } else if (a == "--script") {
      if (!value(out.script)) return false;
    } else if (a == "--trace") {
      if (!value(out.trace)) return false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 16 ||
          h < 16 || w > 8192 || h > 8192) {
        error = "--size wants WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
        return false;
      }
      out.width = w;
      out.height = h;
    } else {
      error = "unknown option '" + a + "' for --headless";
      return false;
    }
  }
  return true;
}

HeadlessDriver::HeadlessDriver(App& app, VirtualClock& clock) : app_(app), clock_(clock), start_(clock.UtcNow()) {
  // Pick up where the scene stands (a frame of 0 s may already have run at start-up).
  while (FrameEndNs(frame_ + 1) <= app_.GetScene().GameTimeNs()) ++frame_;
}

void HeadlessDriver::RunFrames(int n) {
  for (int i = 0; i < n && !app_.QuitRequested(); ++i) {
    const std::int64_t now = app_.GetScene().GameTimeNs();
    const std::int64_t end = FrameEndNs(++frame_);
    const std::int64_t dt = std::max<std::int64_t>(0, end - now);
    // The clock shows the frame's time before anything in it runs.
    clock_.Set(start_ + Ticks((now + dt) / 100));
    app_.Frame(dt);
  }
}

void HeadlessDriver::Wait(double seconds) {
  const std::int64_t target = app_.GetScene().GameTimeNs() + static_cast<std::int64_t>(std::llround(seconds * 1e9));
  do {
    RunFrames(1);
  } while (app_.GetScene().GameTimeNs() < target && !app_.QuitRequested());
}

void HeadlessDriver::MoveClock(Ticks by) {
  start_ += by;
  clock_.Set(clock_.UtcNow() + by);
}

static void TapAt(Scene& s, Vec2 p) {
  s.Trace().Event("tap").Double("x", p.x).Double("y", p.y);
  s.PointerDown({0, p});
  s.PointerUp({0, p});
}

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
  const bool hit = n->ActiveInHierarchy() && s.HitTest(p) == n;
  s.Trace().Event("tap").Str("name", name).Bool("hit", hit);
  if (hit) {
    s.PointerDown({0, p});
    s.PointerUp({0, p});
  }
  return true;
}

void HeadlessDriver::Tap(Vec2 p) { TapAt(app_.GetScene(), p); }

bool HeadlessDriver::TapNamed(std::string_view name) { return quintaro::TapNamed(app_.GetScene(), name); }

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
  if (cmd == "key" || cmd == "screenshot") {
    if (!argc(1)) return std::nullopt;
    c.kind = cmd == "key" ? ScriptCommand::Key : ScriptCommand::Screenshot;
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
    default: return false;
  }
}

}  // namespace

bool ExecuteInputLine(Scene& scene, std::string_view line, std::string& error) {
  const auto c = ParseScriptLine(line, error);
  if (!c) return false;
  if (c->kind == ScriptCommand::None || RunInput(scene, *c, error)) return true;
  if (error.empty()) error = "unknown command '" + std::string(Words(line)[0]) + "'";
  return false;
}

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
      app_.Draw();
      std::string why;
      if (!app_.SaveScreenshot(c->word, &why)) {
        error = why;
        return false;
      }
      scene.Trace().Event("screenshot").Str("file", c->word);
      return true;
    }
    case ScriptCommand::Quit: quit_ = true; return true;
  }
  return true;
}

int HeadlessDriver::RunScript(std::istream& in, std::string_view scriptName) {
  std::string line;
  int lineNo = 0;
  while (!quit_ && !app_.QuitRequested() && std::getline(in, line)) {
    ++lineNo;
    std::string error;
    if (!Execute(line, error)) {
      std::fprintf(stderr, "%.*s:%d: %s\n", static_cast<int>(scriptName.size()), scriptName.data(), lineNo,
                   error.c_str());
      return 2;
    }
  }
  return 0;
}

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
    scriptFile.open(options.script);
    if (!scriptFile) {
      std::fprintf(stderr, "quintaro: cannot read the script %s\n", options.script.c_str());
      return 1;
    }
    script = &scriptFile;
  }

  if (boot) boot(app, options);
  app.Frame(0);  // start-up runs at t = 0
  HeadlessDriver driver(app, clock);
  int code = script ? driver.RunScript(*script, scriptName) : 0;
  app.GetScene().SetTrace(nullptr);
  app.GetAudio().SetTrace(nullptr);
  return code;
}

}  // namespace quintaro
