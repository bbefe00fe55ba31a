// The desktop notifier of a Linux desktop: notify-send from PATH.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/sdk/Notifications.h"

// Find searches PATH for an executable notify-send and builds the notifier around its full path.
// Show turns a notification into an argument list, starts the program and keeps its pid in
// children_ without waiting for it. Reap drops the pids of children that have ended, and runs at
// each Show and at destruction.
extern char** environ;

namespace quintaro {

std::unique_ptr<SpawnDesktopNotifier> SpawnDesktopNotifier::Find(std::filesystem::path icon_dir) {
  const char* path = std::getenv("PATH");
  if (!path) return nullptr;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // Without a further colon the rest becomes empty and ends the loop: "/a:/b" yields "/a", then
    // "/b".
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty or relative entry would mean the current directory: never run a program from there.
    if (dir.empty() || dir.front() != '/') continue;
    std::filesystem::path candidate = std::filesystem::path(dir) / "notify-send";
    if (::access(candidate.c_str(), X_OK) == 0)
      return std::unique_ptr<SpawnDesktopNotifier>(new SpawnDesktopNotifier(std::move(candidate), std::move(icon_dir)));
  }
  return nullptr;
}

SpawnDesktopNotifier::~SpawnDesktopNotifier() { Reap(); }

void SpawnDesktopNotifier::Reap() {
  // With WNOHANG, waitpid returns 0 only while the child still runs; its pid (ended) or -1 (error)
  // removes the entry.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

void SpawnDesktopNotifier::Show(const NotificationContent& content) {
  Reap();
  std::vector<std::string> args{program_.string()};
  std::error_code ec;
  const auto icon = icon_dir_ / (content.large_icon + ".png");
  if (!content.large_icon.empty() && std::filesystem::is_regular_file(icon, ec))
    args.push_back("--icon=" + std::filesystem::absolute(icon, ec).string());
  // "--" ends the options, so a title or text starting with '-' is shown, not parsed.
  args.push_back("--");
  args.push_back(content.title);
  args.push_back(content.text);
  // argv points into the strings of args, so args must stay unchanged until posix_spawn returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn returns an error number on failure, and then there is no child to record.
  if (posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ) == 0) children_.push_back(pid);
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace quintaro
