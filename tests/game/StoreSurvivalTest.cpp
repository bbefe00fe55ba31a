// What the player owns survives the game being killed at any moment, failing writes and a
// second game on the same data directory. The real executable on real files: kills come from a
// preloaded library that raises SIGKILL just before a chosen store commit, a full disk and
// read-only files from a private tmpfs and read-only bind mounts (root only; skipped elsewhere).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "platform/store/SqliteStore.h"
#include "platform/system/Clock.h"
#include "support/PosixOnly.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::Parse;
using testing::TraceLine;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Outcome {
  int code = -1;    // exit code, or -1 when killed
  int signal = 0;   // the signal that ended it
  std::string err;  // stderr
};

#ifdef _WIN32
// Runs `program args...` with extra environment entries ("NAME=value"); stderr is kept.
Outcome Exec(const std::string& program, const std::vector<std::string>& args, const TempDir&,
             const std::vector<std::string>& env = {}) {
  test::ProgramSetting setting;
  for (const auto& e : env) setting.env.emplace_back(e.substr(0, e.find('=')), e.substr(e.find('=') + 1));
  const auto run = test::RunProgram(program, args, setting);
  return {run.exit_code, 0, run.err};
}
#else
// Runs `program args...` with extra environment entries; stdout is dropped, stderr kept. A
// descriptor given as `input` becomes its stdin.
Outcome Exec(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch,
             const std::vector<std::string>& env = {}, int input = -1) {
  const fs::path errFile = scratch / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (devNull < 0 || err < 0 || dup2(devNull, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (input >= 0) dup2(input, 0);
    else dup2(devNull, 0);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome r;
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.err = ReadFile(errFile);
  return r;
}
#endif

std::vector<TraceLine> ReadTrace(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return Parse(lines);
}

std::vector<TraceLine> EventsOf(const std::vector<TraceLine>& trace, const std::string& name) {
  std::vector<TraceLine> out;
  std::copy_if(trace.begin(), trace.end(), std::back_inserter(out), [&](const TraceLine& l) { return l.Event() == name; });
  return out;
}

int IndexOf(const std::vector<TraceLine>& trace, const std::string& name) {
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].Event() == name) return static_cast<int>(i);
  return -1;
}

[[maybe_unused]] int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

int Occurrences(const std::string& s, const std::string& part) {
  int n = 0;
  for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// The three values a settled spin moves, read the way the game reads them.
struct Totals {
  std::int64_t credit = 0, winAll = 0;
  int spins = 0;
  bool operator==(const Totals&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Totals& t) {
  return os << "{credit " << t.credit << ", winAll " << t.winAll << ", spins " << t.spins << "}";
}

Totals ReadTotals(const fs::path& dataDir) {
  VirtualClock clock;
  auto opened = SqliteStore::Open(dataDir, clock);
  EXPECT_TRUE(opened.store) << opened.error;
  if (!opened.store) return {};
  SecurePrefs p(*opened.store);
  return {std::max<std::int64_t>(p.GetLong(prefkey::CREDIT, 0), p.GetInt(prefkey::CREDIT, 300)),
          p.GetLong(prefkey::WIN_ALL, p.GetInt(prefkey::WIN_ALL, 0)), p.GetInt(prefkey::SPIN_COUNT, 0)};
}

std::string PendingSpinOf(const fs::path& dataDir) {
  VirtualClock clock;
  auto opened = SqliteStore::Open(dataDir, clock);
  SecurePrefs p(*opened.store);
  return p.GetString(prefkey::PENDING_SPIN, "");
}

std::string SpinScript(int spins) {
  std::string s = "tap close\n";  // the rules greet the first starts
  for (int i = 0; i < spins; ++i) s += "tap spin\nwait 12\n";  // long enough to count up any win
  return s + "quit\n";
}

class StoreSurvival : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;
  const std::string exe = QUINTARO_EXE;
  std::vector<std::string> env{"XDG_CACHE_HOME=" + (dir / "cache").string(), "HOME=" + dir.path().string()};

  // A headless session on `data` with `script` (none: start and end), its trace in `trace`.
  Outcome Play(const fs::path& data, const std::string& script, const fs::path& trace,
               std::vector<std::string> extraEnv = {}, int seed = 11) {
    std::vector<std::string> args{"--headless", "--seed", std::to_string(seed), "--now", "2026-12-23T10:00:00Z",
                                  "--data-dir", data.string(), "--trace", trace.string()};
    if (!script.empty()) {
      const fs::path file = scratch / "script.txt";
      WriteFile(file, script);
      args.insert(args.end(), {"--script", file.string()});
    }
    extraEnv.insert(extraEnv.end(), env.begin(), env.end());
    return Exec(exe, args, scratch, extraEnv);
  }

  // `sh -c SCRIPT` in a mount namespace of its own; false when there is none to be had (not
  // root, no unshare, or a container that allows no mounts: the script exits 99 when its set-up
  // cannot mount).
  bool InPrivateMounts(const std::string& script, Outcome& out) {
#ifdef _WIN32
    (void)script, (void)out;
    return false;
#else
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) return false;
    if (Exec("/usr/bin/unshare", {"-m", "true"}, scratch).code != 0) return false;
    out = Exec("/usr/bin/unshare", {"-m", "sh", "-c", script}, scratch, env);
    return out.code != 99;
#endif
  }
};

TEST_F(StoreSurvival, AKillBeforeAnyCommitLeavesAWholeNumberOfSpinsAndNeverFewerThanSettled) {
  QUINTARO_SKIP_ON_WINDOWS("a preloaded library kills the game before a chosen commit");
#ifndef _WIN32
  const std::string shim = QUINTARO_KILL_SHIM;
  const std::string script = SpinScript(20);
  const fs::path countFile = scratch / "commits";
  // The run nothing interrupts, and what it stored after each spin.
  ASSERT_EQ(Play(dir / "whole", script, scratch / "whole.jsonl",
                 {"LD_PRELOAD=" + shim, "QUINTARO_COUNT_COMMITS=" + countFile.string()})
                .code,
            0);
  const int commits = std::stoi(ReadFile(countFile));
  std::vector<Totals> after{{300, 0, 0}};
  for (const TraceLine& settle : EventsOf(ReadTrace(scratch / "whole.jsonl"), "settle"))
    after.push_back({settle.Int("credit"), after.back().winAll + settle.Int("win"), after.back().spins + 1});
  ASSERT_EQ(after.size(), 21u);
  ASSERT_EQ(ReadTotals(dir / "whole"), after.back());
  ASSERT_GT(commits, 40) << "a tap and a settlement per spin, and the start-up's";

  std::vector<std::string> faults;
  for (int n = 1; n <= commits; ++n) {
    const fs::path data = dir / ("killed" + std::to_string(n));
    const Outcome killed = Play(data, script, scratch / "killed.jsonl",
                                {"LD_PRELOAD=" + shim, "QUINTARO_KILL_AT_COMMIT=" + std::to_string(n)});
    ASSERT_EQ(killed.signal, SIGKILL) << "commit " << n << " never came";
    const int settled = static_cast<int>(EventsOf(ReadTrace(scratch / "killed.jsonl"), "settle").size());
    ASSERT_EQ(Play(data, "", scratch / "restart.jsonl").code, 0);  // a plain restart
    const Totals t = ReadTotals(data);
    const bool whole = t.spins >= 0 && t.spins < static_cast<int>(after.size()) && after[static_cast<std::size_t>(t.spins)] == t;
    if (!whole || t.spins < settled || t.spins > settled + 1) {
      std::ostringstream why;
      why << "kill before commit " << n << " (" << settled << " settled): " << t;
      faults.push_back(why.str());
    }
    fs::remove_all(data);
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
#endif
}

TEST_F(StoreSurvival, QuittingRightAfterATapPaysThatSpinOnceAtTheNextStart) {
  // Seed 4's first spin wins, so the recovery has a win to pay.
  const fs::path data = dir / "data";
  ASSERT_EQ(Play(data, "tap close\ntap spin\nquit\n", scratch / "tap.jsonl", {}, 4).code, 0);
  const auto spins = EventsOf(ReadTrace(scratch / "tap.jsonl"), "spin");
  ASSERT_EQ(spins.size(), 1u);
  const TraceLine& spin = spins[0];
  const int bet = static_cast<int>(spin.Int("bet")), win = static_cast<int>(spin.Int("win"));
  EXPECT_GT(win, 0);
  EXPECT_EQ(ReadTotals(data), (Totals{300 - bet, 0, 0})) << "the bet is taken at the tap";
  EXPECT_NE(PendingSpinOf(data), "");

  ASSERT_EQ(Play(data, "wait 1\nquit\n", scratch / "restart.jsonl").code, 0);
  const auto trace = ReadTrace(scratch / "restart.jsonl");
  const int recovered = IndexOf(trace, "recovered"), start = IndexOf(trace, "start");
  ASSERT_GE(recovered, 0);
  EXPECT_LT(recovered, start);
  const TraceLine& r = trace[static_cast<std::size_t>(recovered)];
  EXPECT_EQ(r.Ints("stops"), spin.Ints("stops"));
  EXPECT_EQ(r.Int("win"), win);
  EXPECT_EQ(r.Int("bet"), bet);
  EXPECT_EQ(trace[static_cast<std::size_t>(start)].Int("credit"), 300 - bet + win);
  EXPECT_EQ(trace[static_cast<std::size_t>(start)].Ints("reels"), r.Ints("rest")) << "the reels rest where it stopped";
  EXPECT_EQ(ReadTotals(data), (Totals{300 - bet + win, win, 1}));
  EXPECT_EQ(PendingSpinOf(data), "");

  ASSERT_EQ(Play(data, "", scratch / "again.jsonl").code, 0);
  EXPECT_EQ(IndexOf(ReadTrace(scratch / "again.jsonl"), "recovered"), -1);
  EXPECT_EQ(ReadTotals(data), (Totals{300 - bet + win, win, 1})) << "paid once";
}

TEST_F(StoreSurvival, ASecondGameOnTheDirectoryIsRefusedAndChangesNothing) {
  QUINTARO_SKIP_ON_WINDOWS("the first game is a forked child fed through a pipe and a FIFO");
#ifndef _WIN32
  const fs::path data = dir / "data";
  ASSERT_EQ(Play(data, SpinScript(2), scratch / "first.jsonl").code, 0);
  const Totals before = ReadTotals(data);

  // The first game waits on its script from a pipe; its trace comes through a FIFO, so reading
  // "start" there means it holds the directory.
  int script[2];
  ASSERT_EQ(pipe(script), 0);
  const fs::path fifo = scratch / "trace.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t first = fork();
  if (first == 0) {
    close(script[1]);
    dup2(script[0], 0);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(exe.c_str(), exe.c_str(), "--headless", "--data-dir", data.c_str(), "--trace", fifo.c_str(), "--script", "-",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(script[0]);
  FILE* trace = fopen(fifo.c_str(), "r");
  ASSERT_NE(trace, nullptr);
  char line[4096];
  bool started = false;
  while (!started && fgets(line, sizeof line, trace)) started = std::string(line).find("\"start\"") != std::string::npos;
  ASSERT_TRUE(started);

  struct Attempt {
    std::vector<std::string> args;
    int code;
  };
  const Attempt attempts[] = {
      {{"--headless", "--data-dir", data.string(), "--script", "/dev/null"}, 4},
      {{"--data-dir", data.string()}, 4},  // a window: the box cannot show without a display, the line does
      {{"prefs", "--data-dir", data.string(), "set", "Credit", "99999"}, 4},
      {{"prefs", "--data-dir", data.string(), "get", "Credit"}, 0},
      {{"prefs", "--data-dir", data.string(), "keys"}, 0},
      {{"notifications", "--data-dir", data.string()}, 0},
  };
  for (const Attempt& a : attempts) {
    const Outcome r = Exec(exe, a.args, scratch, {"SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(r.code, a.code) << a.args[0] << " " << a.args[a.args.size() - 2] << ": " << r.err;
    if (a.code == 4) {
      EXPECT_EQ(Lines(r.err), 1) << r.err;
      EXPECT_NE(r.err.find("another game is running on data directory " + data.string()), std::string::npos) << r.err;
    }
  }

  close(script[1]);  // end of script: the first game quits
  while (fgets(line, sizeof line, trace)) {
  }
  fclose(trace);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadTotals(data), before);
  // Once it has gone, the directory is free again.
  EXPECT_EQ(Exec(exe, {"prefs", "--data-dir", data.string(), "set", "Bet", "2"}, scratch).code, 0);
#endif
}

// The store's troubles, each in its own mount namespace: what the game says, that it plays on,
// and that nothing already stored is lost.
struct Fault {
  const char* name;
  const char* setUp;    // shell lines run before the game; $D is the data directory
  const char* tearDown;
  const char* reason;   // what the one stderr line says
};
std::ostream& operator<<(std::ostream& os, const Fault& f) { return os << f.name; }

class StoreFault : public StoreSurvival, public ::testing::WithParamInterface<Fault> {};

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFault,
    ::testing::Values(
        Fault{"ReadOnlyFile", "mount --bind $D/prefs.sqlite $D/prefs.sqlite && mount -o remount,bind,ro $D/prefs.sqlite", "",
              "the file is read-only"},
        Fault{"ReadOnlyDirectory", "mount --bind $D $D && mount -o remount,bind,ro $D", "", "is not writable"},
        Fault{"FullDisk",
              // The store moves onto a small tmpfs, which is then filled to the last block.
              "mkdir $D.disk && mount -t tmpfs -o size=400k tmpfs $D.disk && cp -a $D/. $D.disk/ && "
              "mount --bind $D.disk $D && (cat /dev/zero > $D/filler 2>/dev/null; true)",
              "rm $D/filler && cp $D/prefs.sqlite* $D.kept/", "cannot open"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_P(StoreFault, IsToldAndLosesNothingStored) {
  QUINTARO_SKIP_ON_WINDOWS("each fault is set up in a mount namespace of its own");
  const fs::path data = dir / "data";
  ASSERT_EQ(Play(data, SpinScript(3), scratch / "first.jsonl").code, 0);
  const Totals before = ReadTotals(data);
  const std::string bytes = ReadFile(data / "prefs.sqlite");
  fs::create_directory(data.string() + ".kept");

  const std::string script = SpinScript(3);
  WriteFile(scratch / "script.txt", script);
  const std::string run = "D=" + data.string() + "; { " + GetParam().setUp + "; } || exit 99; " + exe +
                          " --headless --seed 5 --data-dir $D --script " + (scratch / "script.txt").string() +
                          " --trace " + (scratch / "fault.jsonl").string() + " 2> " + (scratch / "fault.err").string() +
                          "; code=$?; " + exe + " prefs --data-dir $D get Credit > " + (scratch / "prefs.out").string() +
                          " 2> " + (scratch / "prefs.err").string() + "; echo $? > " + (scratch / "prefs.code").string() +
                          "; " + exe + " prefs --data-dir $D keys > " + (scratch / "keys.out").string() + " 2>&1; echo $? >> " +
                          (scratch / "prefs.code").string() + "; " +
                          (*GetParam().tearDown ? std::string(GetParam().tearDown) + "; " : "") + "exit $code";
  Outcome out;
  if (!InPrivateMounts(run, out)) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(out.code, 0) << out.err;

  const std::string err = ReadFile(scratch / "fault.err");
  EXPECT_EQ(Occurrences(err, "progress cannot be saved"), 1) << err;
  EXPECT_NE(err.find(data.string()), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
  const auto trace = ReadTrace(scratch / "fault.jsonl");
  EXPECT_EQ(EventsOf(trace, "store_error").size(), 1u);
  EXPECT_EQ(EventsOf(trace, "settle").size(), 3u) << "the game plays on";
  ASSERT_GE(IndexOf(trace, "start"), 0);
  EXPECT_EQ(trace[static_cast<std::size_t>(IndexOf(trace, "start"))].Int("credit"), before.credit)
      << "the stored game, not a fresh one";

  // The tools read what the game showed, from a copy as the game does.
  EXPECT_EQ(ReadFile(scratch / "prefs.code"), "0\n0\n") << ReadFile(scratch / "prefs.err") << ReadFile(scratch / "keys.out");
  EXPECT_EQ(ReadFile(scratch / "prefs.out"), std::to_string(before.credit) + "\n");
  EXPECT_NE(ReadFile(scratch / "keys.out").find("Credit         long    " + std::to_string(before.credit)), std::string::npos)
      << ReadFile(scratch / "keys.out");

  if (std::string(GetParam().name) == "FullDisk") {
    // The tmpfs went with the namespace; what was on it when room came back was copied out.
    EXPECT_EQ(ReadTotals(data.string() + ".kept"), before);
  } else {
    EXPECT_EQ(ReadFile(data / "prefs.sqlite"), bytes);
    EXPECT_EQ(ReadTotals(data), before);
  }
}

TEST_F(StoreSurvival, ADataDirectoryThatCannotBeMadePlaysWithoutSavingAndSaysSo) {
  WriteFile(dir / "a-file", "x");
  const fs::path data = dir / "a-file" / "data";
  const Outcome r = Play(data, SpinScript(1), scratch / "nodir.jsonl");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("progress cannot be saved: cannot create data directory " + data.string()), std::string::npos)
      << r.err;
  const auto trace = ReadTrace(scratch / "nodir.jsonl");
  EXPECT_EQ(EventsOf(trace, "store_error").size(), 1u);
  EXPECT_EQ(EventsOf(trace, "settle").size(), 1u);
  EXPECT_EQ(ReadFile(dir / "a-file"), "x");
}

}  // namespace
}  // namespace quintaro
