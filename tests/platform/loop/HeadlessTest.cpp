#include "platform/loop/Headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/Button.h"
#include "platform/scene/Trace.h"
#include "support/TempDir.h"
#include "ui/ElementFactory.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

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

INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessOptionsTest,
    ::testing::Values(
        OptCase{"all", {"--headless", "--seed", "7", "--now", "2026-12-23T10:00:00Z", "--data-dir", "/tmp/q",
                        "--script", "-", "--trace", "t.jsonl", "--size", "720x1280"}, true, ""},
        OptCase{"unknown", {"--fast"}, false, "unknown option '--fast'"},
        OptCase{"seed not a number", {"--seed", "x1"}, false, "--seed"},
        OptCase{"negative seed", {"--seed", "-3"}, false, "--seed"},
        OptCase{"bad time", {"--now", "2026-13-01T00:00:00Z"}, false, "--now"},
        OptCase{"bad size", {"--size", "640by1136"}, false, "--size"},
        OptCase{"tiny size", {"--size", "4x4"}, false, "--size"},
        OptCase{"missing value", {"--trace"}, false, "needs a value"}),
    [](const auto& p) {
      std::string s = p.param.name;
      for (auto& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

TEST(HeadlessOptionsValues, AreKept) {
  HeadlessOptions o;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions({"--seed", "18446744073709551615", "--now", "2026-12-23 10:00:00", "--size",
                                    "720x1280"},
                                   o, error));
  EXPECT_EQ(*o.seed, 18446744073709551615ull);
  EXPECT_EQ(FormatDateTime(*o.now), "2026-12-23 10:00:00");
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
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
    app->Frame(0);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
  }
  void TearDown() override {
    driver.reset();
    app.reset();
  }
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
  EXPECT_EQ(app->GetScene().FrameCount(), 1 + 6);
  EXPECT_EQ(app->GetScene().GameTimeNs(), 100'000'000);
  EXPECT_EQ(clock.UtcNow(), *ParseDateTime("2026-12-23 10:00:00") + std::chrono::milliseconds(100));
  EXPECT_EQ(Run("wait 3600\n"), 0);
  EXPECT_EQ(app->GetScene().GameTimeNs(), 3'600'100'000'000);  // no drift after an hour
  EXPECT_EQ(FormatDateTime(clock.UtcNow()), "2026-12-23 11:00:00");
}

TEST_F(DriverTest, TapsByPointAndByName) {
  EXPECT_EQ(Run("tap 200 -300\ntap 0 0\n# a comment\n\ntap spin\n"), 0);
  EXPECT_EQ(clicks, 2);
  button->SetActive(false);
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
  EXPECT_EQ(Run("pause\nwait 1\nresume\nkey escape\nquit\ntap 200 -300\n"), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "key escape"}));
  EXPECT_EQ(clicks, 0);  // nothing after quit
}

struct BadLine {
  const char* script;
  const char* message;
};
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.script; }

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
                                           BadLine{"screenshot /no/such/dir/x.png\ntap 200 -300\n", "cannot write"}));

TEST(RunHeadless, BootsPlaysTheScriptAndWritesTheTrace) {
  const testing_support::TempDir temp;
  const fs::path dir = temp.path();
  const fs::path script = dir / "script.txt", tracePath = dir / "trace.jsonl", shot = dir / "shot.png";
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
  EXPECT_NE(all.find(R"({"t": 0.5, "event": "tap", "name": "go", "hit": true})"), std::string::npos) << all;
  EXPECT_NE(all.find(R"({"t": 0.5, "event": "go", "n": 1})"), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace quintaro
