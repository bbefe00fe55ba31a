// Reminders while the game is closed, through the real program: what a pause arranges, what the
// switch takes down, what a long absence leaves, and a session without a bus. Every run here has no
// reachable session bus (a test never pops anything up on a real desktop), and the XDG homes are the
// test's own (support/TestMain.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/Notifications.h"
#include "platform/sdk/Reminders.h"
#include "platform/system/Clock.h"
#include "support/PosixOnly.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const test::ProgramSetting kNoBus{{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quintaro-test-bus"},
                                   {"DISPLAY", std::nullopt},
                                   {"QUINTARO_ADS", "interstitial=nofill,video=nofill"},
                                   {"QUINTARO_DEBUG_LOG", std::nullopt}},
                                  {}};

test::ProgramResult Quintaro(const std::vector<std::string>& args) { return test::RunProgram(QUINTARO_EXE, args, kNoBus); }

// Runs `check` until it holds, for at most `seconds` of real time (processes of their own are
// being waited for).
bool Eventually(const std::function<bool()>& check, int seconds = 15) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool AgentRuns(const fs::path& data) { return !reminders::AgentLock::Take(data); }

// What shows the reminders while the game is closed is arranged: the autostart entry (Linux, where
// the pause also starts the agent), the scheduled tasks (Windows).
bool Arranged(const fs::path& data) {
#ifdef _WIN32
  return !reminders::ArrangedTasks(data).empty();
#else
  return fs::exists(reminders::AutostartFile(data));
#endif
}

// The agent a pause or `on` starts (Linux; on Windows the tasks start it at each row's time).
bool AgentStarts(const fs::path& data) {
#ifdef _WIN32
  (void)data;
  return true;
#else
  return Eventually([&] { return AgentRuns(data); });
#endif
}

TEST(RemindersCommand, APauseArrangesTheAgentAndTheSwitchTakesItDown) {
  TempDir dir;
  const fs::path data = dir / "data";
  WriteFile(dir / "script.txt", "tap close\npause\nquit\n");
  // Without --reminders a headless session arranges nothing.
  ASSERT_EQ(Quintaro({"--headless", "--data-dir", data.string(), "--script", (dir / "script.txt").string()}).exit_code, 0);
  EXPECT_FALSE(Arranged(data));
  EXPECT_FALSE(AgentRuns(data));

  ASSERT_EQ(Quintaro({"--headless", "--reminders", "--data-dir", data.string(), "--script",
                      (dir / "script.txt").string()})
                .exit_code,
            0);
  ASSERT_TRUE(Arranged(data));
#ifndef _WIN32
  const fs::path entry = reminders::AutostartFile(data);
  EXPECT_NE(ReadFile(entry).find("Exec=\"" + fs::path(QUINTARO_EXE).string() + "\" \"reminders\" \"--data-dir\" \"" +
                                 data.string() + "\"\n"),
            std::string::npos)
      << ReadFile(entry);
#endif
  ASSERT_TRUE(AgentStarts(data)) << "the pause started the agent";

  const auto off = Quintaro({"notifications", "--data-dir", data.string(), "off"});
  EXPECT_EQ(off.exit_code, 0) << off.err;
  EXPECT_FALSE(Arranged(data));
  EXPECT_TRUE(Eventually([&] { return !AgentRuns(data); })) << "the agent saw the switch and left";
  const auto listed = Quintaro({"notifications", "--data-dir", data.string()});
  EXPECT_EQ(listed.out.rfind("notifications are off", 0), 0u) << listed.out;

  // A game started while off schedules as ever, and arranges nothing.
  ASSERT_EQ(Quintaro({"--headless", "--reminders", "--data-dir", data.string(), "--script",
                      (dir / "script.txt").string()})
                .exit_code,
            0);
  EXPECT_FALSE(Arranged(data));
  EXPECT_NE(Quintaro({"notifications", "--data-dir", data.string()}).out.find("\tscheduled\t"), std::string::npos);

  const auto on = Quintaro({"notifications", "--data-dir", data.string(), "on"});
  EXPECT_EQ(on.exit_code, 0) << on.err;
  EXPECT_TRUE(Arranged(data));
  EXPECT_TRUE(AgentStarts(data));
  ASSERT_EQ(Quintaro({"notifications", "--data-dir", data.string(), "off"}).exit_code, 0);
  EXPECT_TRUE(Eventually([&] { return !AgentRuns(data); }));

  const auto log = ReadFile(data / "debug.log");
  EXPECT_NE(log.find("notifications: turned off by the player"), std::string::npos) << log;
  const auto bad = Quintaro({"notifications", "--data-dir", data.string(), "sideways"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
}

// A row the agent hands to a desktop that is not there: failed, with the reason, in the listing and
// in a dated line of the log; the agent then leaves, as nothing else is scheduled. (Under wine, which
// has no notification area without a desktop, the area refuses it.)
TEST(RemindersCommand, WithoutASessionBusTheRowFailsWithTheReason) {
  // FIXME: under wine the agent's balloon is neither shown nor refused, and the agent waits out its
  // stay for it; the refusal is untested on Windows until that is understood.
  QUINTARO_SKIP_ON_WINDOWS("wine's notification area leaves the agent waiting for its balloon");
  TempDir dir;
  const fs::path data = dir / "data";
  {
    std::string error;
    auto schedule = SqliteNotificationService::Open(data, &error);
    ASSERT_TRUE(schedule) << error;
    NotificationContent c{"Quintaro", "OMG! Free Credits\U0001F381 are now available on Quintaro!!", "icon_1", "icon_0",
                          SystemClock().LocalNow() - std::chrono::seconds(1)};
    c.grace = NotificationGrace::WhileTrue;
    schedule->Send(1, c, "default_channel");
  }
  const auto agent = Quintaro({"reminders", "--data-dir", data.string()});
  EXPECT_EQ(agent.exit_code, 0) << agent.err;
  EXPECT_TRUE(agent.out.empty() && agent.err.empty()) << "the agent says nothing on a terminal";
#ifdef _WIN32
  const std::string reason = "the notification area refused it";
#else
  const std::string reason = "no session bus";
#endif
  const auto listed = Quintaro({"notifications", "--data-dir", data.string()});
  EXPECT_NE(listed.out.find("\tfailed\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(reason), std::string::npos) << listed.out;
  const std::string log = ReadFile(data / "debug.log");
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d{4} \[reminders\] notification 1 failed: )" + reason)))
      << log;
  EXPECT_NE(log.find("run: Quintaro"), std::string::npos) << log;
}

// A player back after 100 days: the start shows only what the grace rules allow (the free credits,
// still there to collect) and lists the rest as missed, with why.
TEST(RemindersCommand, ComingBackAfterAHundredDaysShowsNoFlood) {
  TempDir dir;
  const fs::path data = dir / "data";
  WriteFile(dir / "leave.txt", "tap close\npause\nquit\n");
  WriteFile(dir / "back.txt", "wait 1\nquit\n");
  ASSERT_EQ(Quintaro({"--headless", "--now", "2026-09-25T10:00:00Z", "--data-dir", data.string(), "--script",
                      (dir / "leave.txt").string()})
                .exit_code,
            0);
  const fs::path trace = dir / "back.jsonl";
  ASSERT_EQ(Quintaro({"--headless", "--now", "2027-01-03T10:00:00Z", "--data-dir", data.string(), "--script",
                      (dir / "back.txt").string(), "--trace", trace.string()})
                .exit_code,
            0);
  std::vector<int> delivered, missed;
  std::istringstream lines(ReadFile(trace));
  for (std::string text; std::getline(lines, text);) {
    const testing::TraceLine line{text};
    if (line.Event() != "notification") continue;
    if (line.Str("what") == "delivered") delivered = line.Ints("ids");
    if (line.Str("what") == "missed") missed = line.Ints("ids");
  }
  EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
  std::sort(missed.begin(), missed.end());
  EXPECT_EQ(missed, (std::vector<int>{3, 4, 5, 6, 7, 8, 101, 105, 106, 107}));

  const auto listed = Quintaro({"notifications", "--data-dir", data.string()}).out;
  EXPECT_NE(listed.find("\tmore than a day late\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\tits date has passed\n"), std::string::npos) << listed;
  // Valentine's Day, St. Patrick's Day and the Fourth of July are still ahead.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1 + 15) << listed;
}

}  // namespace
}  // namespace quintaro
