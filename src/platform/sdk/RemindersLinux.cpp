// Reminders on a Linux desktop: the autostart entry, the detached agent, its lock and its wait on
// the real clock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/Desktop.h"
#include "platform/sdk/DesktopBus.h"
#include "platform/system/PathsSystem.h"
#include "platform/sdk/Reminders.h"

extern char** environ;

namespace quintaro::reminders {

namespace fs = std::filesystem;

std::vector<std::string> ArrangedTasks(const std::filesystem::path&) { return {}; }

bool AgentFollowsSchedule() { return true; }

fs::path AutostartDir(const EnvLookup& env) {
  const auto base = XdgBase(env, "XDG_CONFIG_HOME", ".config");
  return base ? *base / "autostart" : fs::path();
}

fs::path AutostartFile(const fs::path& data_dir, const EnvLookup& env) {
  const fs::path dir = AutostartDir(env);
  if (dir.empty()) return {};
  return dir / ("quintaro-reminders-" + DirDigest(data_dir) + ".desktop");
}

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAutostart(const fs::path& data_dir, std::string* error, const Log& log) {
  auto fail = [error](std::string why) {
    if (error) *error = "autostart entry: " + std::move(why);
    return false;
  };
  const fs::path file = AutostartFile(data_dir);
  if (file.empty()) return fail("neither XDG_CONFIG_HOME nor HOME is set to an absolute path");
  const fs::path program = ExecutablePath();
  if (program.empty()) return fail("the game's program cannot be found");
  std::error_code ec;
  const auto entry = AutostartEntry(program, fs::absolute(data_dir, ec).lexically_normal());
  if (!entry) return fail("a path holds a character an autostart entry cannot carry");
  if (fs::exists(file, ec) && ReadAll(file) == *entry) return true;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail(PathText(file.parent_path()) + ": " + ec.message());
  // Written beside it and renamed, so a session starting meanwhile never reads half an entry.
  fs::path partial = file;
  partial += ".partial-" + std::to_string(::getpid());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << *entry;
    out.close();
    if (!out) {
      fs::remove(partial, ec);
      return fail("cannot write " + PathText(partial));
    }
  }
  fs::rename(partial, file, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail("cannot write " + PathText(file) + ": " + ec.message());
  }
  if (log) log("reminders: autostart entry written: " + PathText(file));
  return true;
}

bool RemoveAutostart(const fs::path& data_dir, std::string* error, const Log& log) {
  const fs::path file = AutostartFile(data_dir);
  std::error_code ec;
  if (file.empty() || !fs::exists(fs::symlink_status(file, ec))) return true;
  fs::remove(file, ec);
  if (ec) {
    if (error) *error = "autostart entry: cannot remove " + PathText(file) + ": " + ec.message();
    return false;
  }
  if (log) log("reminders: autostart entry removed: " + PathText(file));
  return true;
}

void CloseFrom(int first) {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
  const long max = ::sysconf(_SC_OPEN_MAX);
  for (int fd = first; fd < (max > 0 && max < INT_MAX ? static_cast<int>(max) : 65536); ++fd) ::close(fd);
}

}  // namespace

bool Arrange(const fs::path& data_dir, const std::vector<DueRow>& rows, std::string* error, const Log& log) {
  if (rows.empty()) return RemoveAutostart(data_dir, error, log);
  bool ok = WriteAutostart(data_dir, error, log);
  // Started every time: an agent already there holds the lock, and the newcomer leaves at once.
  std::string why;
  const fs::path program = ExecutablePath();
  if (program.empty() || !StartDetached(program, {"reminders", "--data-dir", PathText(data_dir)}, &why)) {
    if (error) *error += (error->empty() ? "" : "; ") + std::string("reminder agent: ") +
                         (program.empty() ? "the game's program cannot be found" : why);
    ok = false;
  }
  return ok;
}

bool Withdraw(const fs::path& data_dir, std::string* error, const Log& log) {
  return RemoveAutostart(data_dir, error, log);
}

bool WithdrawAll(std::string* error, const Log& log) {
  const fs::path dir = AutostartDir();
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return true;
  bool ok = true;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with("quintaro-reminders-") || !name.ends_with(".desktop")) continue;
    fs::remove(e.path(), ec);
    if (ec) {
      if (error) *error = "autostart entry: cannot remove " + PathText(e.path()) + ": " + ec.message();
      ok = false;
    } else if (log) {
      log("reminders: autostart entry removed: " + PathText(e.path()));
    }
  }
  return ok;
}

bool StartDetached(const fs::path& program, const std::vector<std::string>& args, std::string* error) {
  // Everything the children need is made before the fork: after it they only make system calls.
  std::vector<std::string> text{PathText(program)};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    if (error) *error = std::string("cannot start ") + text[0] + ": " + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    // A session of its own, and a grandchild that init adopts: nothing is left for us to reap, and
    // closing our terminal or our process group leaves it running.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    CloseFrom(3);  // the game's lock and files are none of its business
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = "cannot start " + text[0] + ": fork failed";
    return false;
  }
  return true;
}

std::unique_ptr<AgentLock> AgentLock::Take(const fs::path& data_dir, std::string* error) {
  const fs::path file = data_dir / LOCK_FILE;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + PathText(file) + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (error) *error = err == EWOULDBLOCK ? "another reminder agent runs on " + PathText(data_dir)
                                           : "cannot lock " + PathText(file) + ": " + std::strerror(err);
    return nullptr;
  }
  return std::unique_ptr<AgentLock>(new AgentLock(fd));
}

AgentLock::~AgentLock() { ::close(static_cast<int>(handle_)); }

namespace {

// The files of the data directory whose change the agent must look at.
bool Matters(std::string_view name) {
  return name == "notifications.db" || name == "notifications.db-wal" || name == OFF_FILE;
}

class PosixWaiter final : public AgentWaiter {
 public:
  explicit PosixWaiter(const fs::path& dir)
      : timer_(::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
        watch_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (watch_ >= 0)
      ::inotify_add_watch(watch_, dir.c_str(),
                          IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                              IN_DELETE_SELF | IN_MOVE_SELF);
  }
  ~PosixWaiter() override {
    for (const int fd : {timer_, watch_}) {
      if (fd < 0) continue;
      desktopbus::Unwatch(fd);
      ::close(fd);
    }
  }
  PosixWaiter(const PosixWaiter&) = delete;
  PosixWaiter& operator=(const PosixWaiter&) = delete;

  void WaitUntil(std::optional<UtcTime> deadline) override {
    // Never longer than an hour: a new time zone moves the local fire times without setting the clock.
    const UtcTime cap = SystemClock().UtcNow() + std::chrono::hours(1);
    const UtcTime until = deadline ? std::min(*deadline, cap) : cap;
    const auto since = until.time_since_epoch();
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(since).count());
    spec.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - std::chrono::floor<std::chrono::seconds>(since))
            .count());
    if (spec.it_value.tv_sec <= 0 && spec.it_value.tv_nsec <= 0) spec.it_value.tv_nsec = 1;
    // The timer follows the real clock: it fires at that moment after a suspend as well, and a clock
    // that is set (by hand, or by the network time after a resume) cancels it, which wakes us.
    if (timer_ < 0 || ::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
      // No timer: wake once a minute at most.
      ::sleep(60);
      return;
    }
    for (;;) {
      const int fds[] = {timer_, watch_};
      const bool answered = desktopbus::WaitWith(std::span<const int>(fds, watch_ >= 0 ? 2 : 1));
      std::uint64_t expirations = 0;
      const ssize_t got = ::read(timer_, &expirations, sizeof expirations);
      if (got == static_cast<ssize_t>(sizeof expirations) || (got < 0 && errno == ECANCELED)) return;
      // Only the files the agent reads count; the debug log and the stores change all the time.
      if (DrainWatch() || answered) return;
    }
  }

 private:
  // Reads every queued change; true when one of the agent's files changed or the directory itself
  // went (moved or removed).
  bool DrainWatch() {
    if (watch_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool matters = false;
    for (;;) {
      const ssize_t n = ::read(watch_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) || (e->len > 0 && Matters(e->name))) matters = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return matters;
  }

  int timer_;
  int watch_;
};

}  // namespace

std::unique_ptr<AgentWaiter> MakeAgentWaiter(const fs::path& data_dir) { return std::make_unique<PosixWaiter>(data_dir); }

}  // namespace quintaro::reminders
