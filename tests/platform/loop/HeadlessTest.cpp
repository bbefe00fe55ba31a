/*
 * Checks the headless mode from the command line down to the trace file. Options are parsed from
 * argument lists, then a driver plays scripts line by line against an App without a window, moving
 * a virtual clock along with game time. The fixture puts one button in the scene, registered as
 * "spin", and counts its clicks, so a test can tell which script lines took effect. The last test
 * goes through RunHeadless, which builds the App, calls the boot callback and runs the script from
 * a file.
 */
#include "platform/loop/Headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/Button.h"
#include "platform/scene/Trace.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

// One argument list with its expected outcome. errorPart is searched for as a substring, so the
// empty one in the accepted rows matches any message and checks nothing.
struct OptCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* errorPart;
};
void PrintTo(const OptCase& c, std::ostream* os) { *os << c.name; }

class HeadlessOptionsTest : public ::testing::TestWithParam<OptCase> {};

TEST_P(HeadlessOptionsTest, Parses) {
  HeadlessOptions o;
  std::string error;
  EXPECT_EQ(ParseHeadlessOptions(GetParam().args, o, error), GetParam().ok);
  EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// The number rows guard against silent wrapping: 99999999999999999999 does not fit in 64 bits, nor
// 99999999999 in 32, and both must be refused. Trailing characters ("3x") and a leading sign
// ("+640x1136") are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessOptionsTest,
    ::testing::Values(
        OptCase{"all", {"--headless", "--seed", "7", "--now", "2026-12-23T10:00:00Z", "--data-dir", "/tmp/q",
                        "--script", "-", "--trace", "t.jsonl", "--size", "720x1280"}, true, ""},
        OptCase{"unknown", {"--fast"}, false, "unknown argument '--fast'"},
        OptCase{"any order", {"--data-dir", "/tmp/q", "--headless", "--seed=3"}, true, ""},
        OptCase{"value after =", {"--headless", "--data-dir=/tmp/q", "--size=320x568", "--frames=2"}, true, ""},
        OptCase{"empty value after =", {"--data-dir="}, false, "--data-dir wants a directory"},
        OptCase{"a switch given a value", {"--headless=yes"}, false, "--headless takes no value"},
        OptCase{"frames past the range", {"--frames", "99999999999999999999"}, false, "--frames wants"},
        OptCase{"no frames", {"--frames", "0"}, false, "--frames wants"},
        OptCase{"frames not a number", {"--frames", "3x"}, false, "--frames wants"},
        OptCase{"size past the range", {"--size", "99999999999x640"}, false, "--size"},
        OptCase{"size with a sign", {"--size", "+640x1136"}, false, "--size"},
        OptCase{"latency not a number", {"--http-latency", "soon"}, false, "--http-latency"},
        OptCase{"latency negative", {"--http-latency", "-1"}, false, "--http-latency"},
        OptCase{"latency endless", {"--http-latency", "inf"}, false, "--http-latency"},
        OptCase{"fullscreen headless", {"--headless", "--fullscreen"}, false, "--fullscreen is for the window"},
        OptCase{"seed not a number", {"--seed", "x1"}, false, "--seed"},
        OptCase{"negative seed", {"--seed", "-3"}, false, "--seed"},
        OptCase{"bad time", {"--now", "2026-13-01T00:00:00Z"}, false, "--now"},
        OptCase{"bad size", {"--size", "640by1136"}, false, "--size"},
        OptCase{"tiny size", {"--size", "4x4"}, false, "--size"},
        OptCase{"missing value", {"--trace"}, false, "needs a value"}),
    test::CaseName{});

TEST(HeadlessOptionsValues, AreKept) {
  HeadlessOptions o;
  std::string error;
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, so parsing through a signed type
  // would lose it. Without --headless the parse still succeeds, and headlessOnly lists the options
  // that need that mode, in the order given.
  ASSERT_TRUE(ParseHeadlessOptions({"--seed", "18446744073709551615", "--now", "2026-12-23 10:00:00", "--size",
                                    "720x1280"},
                                   o, error));
  EXPECT_EQ(*o.seed, 18446744073709551615ull);
  EXPECT_EQ(FormatDateTime(*o.now), "2026-12-23 10:00:00");
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.httpLatency, HeadlessOptions::DEFAULT_HTTP_LATENCY);
  EXPECT_EQ(o.headlessOnly, (std::vector<std::string>{"--seed", "--now", "--size"}));

  HeadlessOptions later;
  // A value starts after the first '=', so a path may contain more of them.
  ASSERT_TRUE(ParseHeadlessOptions({"--data-dir=/tmp/a=b", "--frames", "3", "--http-latency=20", "--headless"}, later,
                                   error))
      << error;
  EXPECT_TRUE(later.headless);
  EXPECT_EQ(later.dataDir, "/tmp/a=b");
  EXPECT_EQ(later.frames, 3);
  EXPECT_EQ(later.httpLatency, 20);
}

class DriverTest : public ::testing::Test {
 protected:
  VirtualClock clock{*ParseDateTime("2026-12-23 10:00:00")};
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
  MemoryTrace trace;
  int clicks = 0;
  Node* button = nullptr;

  void SetUp() override {
    AppOptions o;
    o.headless = true;
    o.clock = &clock;
    app = std::make_unique<App>(o);
    app->GetScene().SetTrace(&trace);
    button = CreateButton("", {100, 100}, [this] { ++clicks; });
    button->SetParent(&app->GetScene().Root());
    button->SetLocalPosition(200, -300);
    app->GetScene().Taps().Register("spin", button);
    // This frame counts but adds no time: tests start at frame count 1 and game time 0.
    app->Frame(0);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
  }
  // The driver refers to the App, so it goes first. The App must go before the members are
  // destroyed, since the scene points at the trace, which is declared later and would otherwise
  // die before it.
  void TearDown() override {
    driver.reset();
    app.reset();
  }
  // Plays a script given as text and returns the exit code. "session.txt" is the name that
  // messages carry; stderr is captured on every run and handed out if the caller asks.
  int Run(const std::string& script, std::string* err = nullptr) {
    std::istringstream in(script);
    ::testing::internal::CaptureStderr();
    const int code = driver->RunScript(in, "session.txt");
    const std::string e = ::testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return code;
  }
};

TEST_F(DriverTest, WaitSteps60thsExactlyAndTheClockFollows) {
  EXPECT_EQ(Run("wait 0.1\n"), 0);
  // 0.1 s at 60 frames a second is 6 frames, on top of the one from SetUp.
  EXPECT_EQ(app->GetScene().FrameCount(), 1 + 6);
  EXPECT_EQ(app->GetScene().GameTimeNs(), 100'000'000);
  EXPECT_EQ(clock.UtcNow(), *ParseDateTime("2026-12-23 10:00:00") + std::chrono::milliseconds(100));
  EXPECT_EQ(Run("wait 3600\n"), 0);
  // A 60th of a second is no whole number of nanoseconds. Steps of 16,666,667 ns would be 72,000
  // ns too long after the 216,000 frames of an hour, so the driver must spread the remainder.
  EXPECT_EQ(app->GetScene().GameTimeNs(), 3'600'100'000'000);  // no drift after an hour
  EXPECT_EQ(FormatDateTime(clock.UtcNow()), "2026-12-23 11:00:00");
}

TEST_F(DriverTest, TapsByPointAndByName) {
  EXPECT_EQ(Run("tap 200 -300\ntap 0 0\n# a comment\n\ntap spin\n"), 0);
  EXPECT_EQ(clicks, 2);
  button->SetActive(false);
  // A tap on a registered but inactive button is no script error: the run returns 0 and the trace
  // records the miss.
  EXPECT_EQ(Run("tap spin\n"), 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(trace.lines.back(), R"({"t": 0, "event": "tap", "name": "spin", "hit": false})");
  button->SetActive(true);
  // Covered by a later full-screen image: not hit.
  Node* cover = CreateImage("", {640, 1136}, Color{0, 0, 0, 0.5f});
  cover->SetParent(&app->GetScene().Root());
  EXPECT_EQ(Run("tap spin\n"), 0);
  EXPECT_EQ(clicks, 2);
}

TEST_F(DriverTest, PauseResumeKeyAndQuit) {
  std::vector<std::string> seen;
  app->SetPauseHandler([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
  app->GetScene().AddKeyHandler([&](const KeyEvent& k) { seen.push_back("key " + k.name); });
  // "Keypad Enter" contains a space, so the key command takes the rest of the line as the name.
  EXPECT_EQ(Run("pause\nwait 1\nresume\nkey escape\nkey Escape\nkey RETURN\nkey Keypad Enter\nquit\ntap 200 -300\n"), 0);
  // Key names in any case reach the game as the window names them.
  EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "key escape", "key escape", "key return",
                                            "key keypad enter"}));
  EXPECT_EQ(clicks, 0);  // nothing after quit
}

TEST_F(DriverTest, ScriptLinesAreReadAsTheyComeAndBoundedInLength) {
  // Lines of up to 4 KiB (a long comment) and any number of them.
  std::string script = "# " + std::string(HeadlessDriver::MAX_LINE - 2, 'x') + "\n";
  for (int i = 0; i < 20000; ++i) script += "tap 200 -300\n";
  EXPECT_EQ(Run(script), 0);
  EXPECT_EQ(clicks, 20000);

  // One byte more is a bad line, found without reading the rest of an endless input.
  struct Endless : std::streambuf {
    std::size_t served = 0;
    // Returns 0, a valid character and not end-of-file, so the stream never ends. Each call
    // supplies 256 more bytes and counts them in served.
    int_type underflow() override {
      static char zeros[256] = {};
      served += sizeof zeros;
      setg(zeros, zeros, zeros + sizeof zeros);
      return 0;
    }
  } endless;
  std::istream in(&endless);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(driver->RunScript(in, "zeros"), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("zeros:1: line longer than 4096 bytes"), std::string::npos);
  // Finding byte 4097 takes 17 blocks, 4352 bytes. The bound leaves room for some read-ahead but
  // fails if the driver keeps reading.
  EXPECT_LT(endless.served, 8192u);
  std::string err;
  EXPECT_EQ(Run("# " + std::string(HeadlessDriver::MAX_LINE - 1, 'x') + "\n", &err), 2);
  EXPECT_NE(err.find("session.txt:1: line longer than 4096 bytes"), std::string::npos) << err;
}

struct BadLine {
  const char* script;
  const char* message;
};
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.script; }

// DriverTest is not parameterized, so the parameter comes in through WithParamInterface and the
// fixture is shared.
class BadScripts : public DriverTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(BadScripts, StopWithTheLineNumber) {
  std::string err;
  EXPECT_EQ(Run(GetParam().script, &err), 2);
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  EXPECT_EQ(clicks, 0);  // the line after the bad one never runs
}

INSTANTIATE_TEST_SUITE_P(Headless, BadScripts,
                         ::testing::Values(BadLine{"wait 0\nfly away\ntap 200 -300\n", "session.txt:2: unknown command 'fly'"},
                                           BadLine{"wait soon\ntap 200 -300\n", "session.txt:1: wait wants seconds"},
                                           BadLine{"wait -1\ntap 200 -300\n", "session.txt:1:"},
                                           BadLine{"\n\ntap 1 two\ntap 200 -300\n", "session.txt:3: tap X Y wants two numbers"},
                                           BadLine{"tap nothere\ntap 200 -300\n", "no button named 'nothere' (known: spin)"},
                                           BadLine{"quit now\ntap 200 -300\n", "session.txt:1: quit takes 0 arguments"},
                                           BadLine{"screenshot\ntap 200 -300\n", "screenshot takes 1 argument"},
                                           BadLine{"screenshot /no/such/dir/x.png\ntap 200 -300\n", "cannot write"},
                                           BadLine{"key Escapee\ntap 200 -300\n", "session.txt:1: unknown key 'Escapee'"},
                                           BadLine{"key\ntap 200 -300\n", "session.txt:1: key wants a key name"}));

TEST(RunHeadless, BootsPlaysTheScriptAndWritesTheTrace) {
  const testing_support::TempDir temp;
  const fs::path dir = temp.path();
  const fs::path script = dir / "script.txt", tracePath = dir / "trace.jsonl", shot = dir / "shot.png";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before RunHeadless opens it.
  std::ofstream(script) << "wait 0.5\ntap go\nscreenshot " << shot.string() << "\nquit\n";
  HeadlessOptions o;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions({"--now", "2026-12-23T10:00:00Z", "--seed", "5", "--script", script.string(),
                                    "--trace", tracePath.string(), "--size", "320x568"},
                                   o, error))
      << error;
  int booted = 0;
  const int code = RunHeadless(o, [&](App& app, const HeadlessOptions& opts) {
    ++booted;
    EXPECT_EQ(*opts.seed, 5u);
    EXPECT_EQ(FormatDateTime(app.GetClock().UtcNow()), "2026-12-23 10:00:00");
    Node* b = CreateButton("", {100, 100}, [&app] { app.GetScene().Trace().Event("go").Int("n", 1); });
    b->SetParent(&app.GetScene().Root());
    app.GetScene().Taps().Register("go", b);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(booted, 1);
  std::ifstream in(tracePath);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // Both events carry t 0.5 because the tap follows "wait 0.5" and takes no game time itself. The
  // second comes from the button's own handler, so the click went through the scene.
  EXPECT_NE(all.find(R"({"t": 0.5, "event": "tap", "name": "go", "hit": true})"), std::string::npos) << all;
  EXPECT_NE(all.find(R"({"t": 0.5, "event": "go", "n": 1})"), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace quintaro
