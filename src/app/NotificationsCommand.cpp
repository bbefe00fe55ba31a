// `quintaro notifications [--data-dir DIR]`: the notification schedule as the game left it, one
// line per id, for QA. Reads only; a missing schedule is an empty one.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Cli.h"
#include "platform/sdk/Notifications.h"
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

int RunNotifications(const Args& args) {
  std::optional<std::filesystem::path> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "quintaro notifications: --data-dir needs a directory\n");
        return 2;
      }
      given = PathFromText(args[++i]);
    } else {
      std::fprintf(stderr, "quintaro notifications: unexpected argument '%s' (usage: quintaro notifications [--data-dir DIR])\n",
                   args[i].c_str());
      return 2;
    }
  }
  // The game's own rule; only named, never created, since this command only reads.
  const DirResult data_dir = ResolveDataDir(given);
  if (!data_dir) {
    std::fprintf(stderr, "quintaro notifications: %s\n", data_dir.error.c_str());
    return 2;
  }
  std::string error;
  const auto schedule = ReadNotificationSchedule(data_dir.dir, &error);
  if (!schedule) {
    std::fprintf(stderr, "quintaro notifications: %s\n", error.c_str());
    return 1;
  }
  std::puts("id\tstatus\tfire (local)\tchannel\ttitle\ttext");
  for (const auto& n : *schedule)
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", n.id, std::string(NotificationStatusName(n.status)).c_str(),
                FormatLocalDateTime(n.content.fire_time).c_str(), OneLine(n.channel).c_str(),
                OneLine(n.content.title).c_str(), OneLine(n.content.text).c_str());
  return 0;
}

}  // namespace quintaro::cli
