// `quintaro notifications [--data-dir DIR] [off|on]`: the notification schedule as the game left it,
// one line per id with what became of it, for QA and support (reads only; a missing schedule is an
// empty one); or the player's switch. "off" stops every reminder (the arrangement that shows them
// while the game is closed goes, and a running agent leaves); "on" allows them again. Either works
// while a game or an agent runs: neither holds a lock the switch needs.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "platform/scene/DebugLog.h"
#include "platform/sdk/Notifications.h"
#include "platform/sdk/Reminders.h"
#include "platform/system/Paths.h"

namespace quintaro::cli {

namespace {

// Keeps each entry on its line even if a text ever held a tab or a line break.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

void ToLog(std::string_view line) { DebugLog(line); }

// Turns the switch and brings the arrangement in line with it.
int Switch(const std::filesystem::path& dir, bool on) {
  const DirResult usable = EnsureDirectory(dir, "data directory");
  if (!usable) {
    std::fprintf(stderr, "quintaro notifications: %s\n", usable.error.c_str());
    return 3;
  }
  // What the switch does is told in the data directory's own log, for support.
  ConfigureDebugLog(dir);
  std::string error;
  if (!reminders::SetOff(dir, !on, &error)) {
    std::fprintf(stderr, "quintaro notifications: %s\n", error.c_str());
    return 3;
  }
  if (!on) {
    // The switch is set: whatever could not be taken down shows nothing any more.
    DebugLog("notifications: turned off by the player");
    if (!reminders::Withdraw(dir, &error, ToLog)) std::fprintf(stderr, "quintaro notifications: %s\n", error.c_str());
    std::puts("notifications are off");
    return 0;
  }
  std::vector<reminders::DueRow> rows;
  if (const auto schedule = ReadNotificationSchedule(dir, &error))
    for (const auto& n : *schedule)
      if (n.state == NotificationState::Scheduled) rows.push_back({n.id, n.content.fire_time});
  DebugLog("notifications: turned on by the player; " + std::to_string(rows.size()) + " scheduled");
  if (!reminders::Arrange(dir, rows, &error, ToLog)) std::fprintf(stderr, "quintaro notifications: %s\n", error.c_str());
  std::puts("notifications are on");
  return 0;
}

int RunNotifications(const Args& args) {
  std::optional<std::filesystem::path> given;
  std::optional<bool> turn;  // on (true) or off
  constexpr const char* usage = "usage: quintaro notifications [--data-dir DIR] [off|on]";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "quintaro notifications: --data-dir needs a directory\n");
        return 2;
      }
      given = PathFromText(args[++i]);
    } else if ((args[i] == "off" || args[i] == "on") && !turn) {
      turn = args[i] == "on";
    } else {
      std::fprintf(stderr, "quintaro notifications: unexpected argument '%s' (%s)\n", args[i].c_str(), usage);
      return 2;
    }
  }
  // The game's own rule; only named, never created, since this command only reads.
  const DirResult data_dir = ResolveDataDir(given);
  if (!data_dir) {
    std::fprintf(stderr, "quintaro notifications: %s\n", data_dir.error.c_str());
    return 2;
  }
  if (turn) return Switch(data_dir.dir, *turn);
  std::string error;
  const auto schedule = ReadNotificationSchedule(data_dir.dir, &error);
  if (!schedule) {
    std::fprintf(stderr, "quintaro notifications: %s\n", error.c_str());
    return 1;
  }
  if (reminders::IsOff(data_dir.dir)) std::puts("notifications are off (quintaro notifications on allows them)");
  std::puts("id\tstatus\tfire (local)\tchannel\ttitle\ttext\treason");
  for (const auto& n : *schedule)
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\n", n.id, std::string(NotificationStateName(n.state)).c_str(),
                FormatLocalDateTime(n.content.fire_time).c_str(), OneLine(n.channel).c_str(),
                OneLine(n.content.title).c_str(), OneLine(n.content.text).c_str(), OneLine(n.reason).c_str());
  return 0;
}

}  // namespace quintaro::cli
