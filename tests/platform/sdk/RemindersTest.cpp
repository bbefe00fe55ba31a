// What shows reminders while the game is closed, on the desktop's side: the autostart entry (read back
// by GLib's own launcher, so its quoting is what the desktop understands), its name and place, and
// the agent's lock beside the game's.
#include "platform/sdk/Reminders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/sdk/Notifications.h"
#include "platform/system/DirLock.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Reminders, TheAutostartEntryStartsTheAgentWithAnyPathExactly) {
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "GLib's gio tool is not installed";
  test::TempDir dir;
  // A program and a data directory whose names hold every character an Exec line treats specially.
  // (No "%" in the program's own path: GLib looks the program up before it reads the "%%" back.)
  const fs::path bin = dir / "my bin $HOME `x` 'q'";
  fs::create_directories(bin);
  const fs::path program = bin / "record args";
  const fs::path out = dir / "args.txt";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  const fs::path data = dir / "data \"dir\" $(touch pwned) ; & | \\ back %u ünï";

  const auto entry = reminders::AutostartEntry(program, data);
  ASSERT_TRUE(entry);
  const fs::path file = dir / "entry.desktop";
  std::ofstream(file) << *entry;
  if (fs::exists("/usr/bin/desktop-file-validate")) {
    const auto valid = test::RunProgram("/usr/bin/desktop-file-validate", {file.string()});
    EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  }
  const auto launched = test::RunProgram("/usr/bin/gio", {"launch", file.string()});
  ASSERT_EQ(launched.exit_code, 0) << launched.err;
  // gio returns once the program has started; its arguments are in the file when it has finished.
  for (int i = 0; i < 200 && Lines(testing_support::ReadFile(out)).size() < 3; ++i) ::usleep(20000);
  EXPECT_EQ(Lines(testing_support::ReadFile(out)),
            (std::vector<std::string>{"reminders", "--data-dir", data.string()}));
  EXPECT_FALSE(fs::exists(dir / "pwned"));

  EXPECT_FALSE(reminders::AutostartEntry(program, dir / "line\nbreak")) << "no entry can carry a line break";
}

TEST(Reminders, EachDataDirectoryHasItsOwnEntryUnderTheConfigHome) {
  const std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/p"}};
  auto lookup = [&env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  const fs::path a = reminders::AutostartFile("/data/one", lookup);
  EXPECT_EQ(a.parent_path(), fs::path("/cfg/autostart"));
  EXPECT_EQ(a.filename().string().size(), std::string("quintaro-reminders-.desktop").size() + 16) << a;
  EXPECT_EQ(a, reminders::AutostartFile("/data/one/", lookup)) << "the same directory, the same entry";
  EXPECT_NE(a, reminders::AutostartFile("/data/two", lookup));

  const std::map<std::string, std::string> relative{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/p"}};
  EXPECT_EQ(reminders::AutostartDir([&relative](const char* n) -> std::optional<std::string> {
              const auto it = relative.find(n);
              return it == relative.end() ? std::nullopt : std::optional<std::string>(it->second);
            }),
            fs::path("/home/p/.config/autostart"))
      << "a relative XDG_CONFIG_HOME is ignored";
  EXPECT_TRUE(reminders::AutostartDir([](const char*) { return std::optional<std::string>(); }).empty());
}
#endif

// The task a Windows row becomes: its local start time, the program with the data directory as one
// argument however it is spelled, and everything XML would misread escaped.
TEST(Reminders, AWindowsTaskRunsTheAgentAtTheRowsLocalTime) {
  const std::string xml = reminders::TaskXml({3, *ParseLocalDateTime("2030-05-04 09:30:00")},
                                             "C:\\Program Files\\Quintaro\\quintaro.exe",
                                             "C:\\Users\\P & Q\\say \"hi\" <now>\\");
  EXPECT_NE(xml.find("<StartBoundary>2030-05-04T09:30:00</StartBoundary>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Command>C:\\Program Files\\Quintaro\\quintaro.exe</Command>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Arguments>reminders --data-dir &quot;C:\\Users\\P &amp; Q\\say \\&quot;hi\\&quot; "
                     "&lt;now&gt;\\\\&quot;</Arguments>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<StartWhenAvailable>true</StartWhenAvailable>"), std::string::npos);
  EXPECT_EQ(reminders::CommandLineArgument("a\\\\b\\"), "\"a\\\\b\\\\\"");
}

// Windows: each scheduled row is a task of the Task Scheduler, in the data directory's own folder; a
// new arrangement replaces the old one and the switch takes them all down. Under wine the tasks are
// registered and listed, but wine keeps neither their trigger nor their action, and runs nothing.
TEST(Reminders, OnWindowsEachScheduledRowIsATaskOfItsOwn) {
#ifndef _WIN32
  GTEST_SKIP() << "the Task Scheduler is Windows's; Linux has the autostart entry";
#else
  test::TempDir dir;
  const fs::path data = dir / "data dir";
  fs::create_directories(data);
  const auto at = [](const char* text) { return *ParseLocalDateTime(text); };
  auto names = [&data] {
    std::vector<std::string> out;
    for (const std::string& task : reminders::ArrangedTasks(data)) out.push_back(task.substr(0, task.find(" at ")));
    return out;
  };
  std::string error;
  ASSERT_TRUE(reminders::Arrange(data, {{1, at("2030-05-01 10:00:00")}, {3, at("2030-05-04 09:30:00")}}, &error)) << error;
  EXPECT_EQ(names(), (std::vector<std::string>{"reminder-1", "reminder-3"}));
  for (const std::string& task : reminders::ArrangedTasks(data))
    if (task.find(" at 20") != std::string::npos) {  // a scheduler that keeps the trigger (not wine's)
      EXPECT_NE(task.find(".exe reminders --data-dir \"" + fs::absolute(data).string() + "\""), std::string::npos) << task;
    }

  // The next pause: row 1 is no longer scheduled, row 3 moved.
  ASSERT_TRUE(reminders::Arrange(data, {{3, at("2030-05-05 09:30:00")}}, &error)) << error;
  EXPECT_EQ(names(), std::vector<std::string>{"reminder-3"});

  ASSERT_TRUE(reminders::Withdraw(data, &error)) << error;
  EXPECT_TRUE(reminders::ArrangedTasks(data).empty());
#endif
}

TEST(Reminders, TheAgentsLockIsItsOwnAndOneAgentHoldsIt) {
  test::TempDir dir;
  // A game holding the data directory does not keep an agent out, nor the other way round.
  DirLock::Result game = DirLock::Take(dir.path());
  ASSERT_TRUE(game.lock) << game.error;
  auto agent = reminders::AgentLock::Take(dir.path());
  ASSERT_TRUE(agent);
  std::string error;
  EXPECT_FALSE(reminders::AgentLock::Take(dir.path(), &error)) << "a second agent leaves";
  EXPECT_FALSE(error.empty());
  agent.reset();
  EXPECT_TRUE(reminders::AgentLock::Take(dir.path()));
}

TEST(Reminders, TheSwitchIsAFileInTheDataDirectory) {
  test::TempDir dir;
  EXPECT_FALSE(reminders::IsOff(dir.path()));
  std::string error;
  ASSERT_TRUE(reminders::SetOff(dir.path(), true, &error)) << error;
  EXPECT_TRUE(reminders::IsOff(dir.path()));
  EXPECT_TRUE(fs::exists(dir / reminders::OFF_FILE));
  ASSERT_TRUE(reminders::SetOff(dir.path(), false, &error)) << error;
  EXPECT_FALSE(reminders::IsOff(dir.path()));
}

}  // namespace
}  // namespace quintaro
