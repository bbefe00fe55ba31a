// `quintaro reminders [--data-dir DIR]`: the reminder agent (platform/ReminderAgent.h), started by
// the game after it schedules, by the desktop's autostart at login, or on Windows by the task of a
// due row. It shows nothing and says nothing on a terminal; what it does goes to the debug log.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/Cli.h"
#include "platform/system/Clock.h"
#include "platform/scene/DebugLog.h"
#include "platform/sdk/Notifications.h"
#include "platform/system/Paths.h"
#include "platform/sdk/ReminderAgent.h"
#include "platform/sdk/Reminders.h"
#include "platform/scene/ResourceCache.h"
#include "platform/scene/RunInfo.h"

namespace quintaro::cli {

int RunReminders(const Args& args) {
  std::optional<std::filesystem::path> given;
  if (args.size() == 1 && args[0] == "--withdraw-all") {
    // Uninstalling: nothing is to start the program any more.
    std::string error;
    if (reminders::WithdrawAll(&error)) return 0;
    std::fprintf(stderr, "quintaro reminders: %s\n", error.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" && i + 1 < args.size()) {
      given = PathFromText(args[++i]);
    } else {
      std::fprintf(stderr, "quintaro reminders: unexpected argument '%s' (usage: quintaro reminders [--data-dir DIR])\n",
                   args[i].c_str());
      return 2;
    }
  }
  const DirResult dir = ResolveDataDir(given);
  if (!dir) {
    std::fprintf(stderr, "quintaro reminders: %s\n", dir.error.c_str());
    return 2;
  }
  const std::filesystem::path data = dir.dir;
  const std::filesystem::path file = SqliteNotificationService::FileIn(data);
  std::error_code ec;
  // Nothing was ever scheduled here (or the directory went): nothing to do, and nothing is created.
  if (!std::filesystem::exists(file, ec)) return 0;
  if (reminders::IsOff(data)) return 0;
  // One agent per data directory; a second one leaves at once. The game's own lock is not touched.
  const auto lock = reminders::AgentLock::Take(data);
  if (!lock) return 0;

  SetDebugLogSource("reminders");
  ConfigureDebugLog(data);
  std::string error;
  std::string kept;
  auto schedule = SqliteNotificationService::Open(data, &error, &kept);
  if (!schedule) {
    LogRunStart("reminder agent", data, "not used");
    DebugLog("reminder agent: leaving: the schedule cannot be used: " + error);
    return 1;
  }
  LogRunStart("reminder agent", data, "not used (the agent reads only the notification schedule)");
  if (!kept.empty()) DebugLog("notifications: " + kept);
  const auto log = [](std::string_view line) { DebugLog(line); };
  DesktopNotifierOptions notifierOptions;
  notifierOptions.icon_dir = ResourceCache::Root();
  notifierOptions.on_play = [data] {
    std::string why;
    if (reminders::StartGame(data, &why)) DebugLog("reminder agent: \"Play\" chosen: the game is started");
    else DebugLog("reminder agent: \"Play\" chosen: " + why);
  };
  schedule->SetNotifier(MakeDesktopNotifier(std::move(notifierOptions)));
  schedule->SetOffSwitch([data] { return reminders::IsOff(data); });
  schedule->SetLog(log, "the reminder agent");

  SystemClock clock;
  const auto waiter = reminders::MakeAgentWaiter(data);
  ReminderAgent agent({.schedule = *schedule,
                       .clock = clock,
                       .waiter = *waiter,
                       .off = [data] { return reminders::IsOff(data); },
                       .gone = [file] {
                         std::error_code e;
                         return !std::filesystem::exists(file, e);
                       },
                       .arrange =
                           [data, log](const std::vector<reminders::DueRow>& rows) {
                             std::string why;
                             if (!reminders::Arrange(data, rows, &why, log)) DebugLog("reminders: " + why);
                           },
                       .log = log,
                       .followSchedule = reminders::AgentFollowsSchedule()});
  agent.Run();
  return 0;
}

}  // namespace quintaro::cli
