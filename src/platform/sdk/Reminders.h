// How reminders reach a player while the game is closed. The schedule itself is the notification
// database (Notifications.h); what shows it when no game runs is the system's:
//
// - Linux: the reminder agent, `quintaro reminders --data-dir DIR` (ReminderAgent.h), a process
//   without a window. The game starts it, detached, after every pause; an XDG autostart entry,
//   written while rows are scheduled and removed when none are, starts it again at login.
// - Windows: one Task Scheduler task per scheduled row, each running the game's program with
//   `reminders --data-dir DIR` at the row's time; the tasks of rows no longer scheduled go.
//
// The player's switch (`quintaro notifications off|on`) is a file in the data directory; while it is
// off nothing is arranged and what falls due is marked missed. None of this takes the game's own
// data-directory lock: the agent has a lock file of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/Paths.h"

namespace quintaro::reminders {

inline constexpr const char* OFF_FILE = "notifications-off";
inline constexpr const char* LOCK_FILE = "reminders.lock";

// Whether the player has turned notifications off for this data directory.
bool IsOff(const std::filesystem::path& data_dir);
// Writes or removes the switch. False with one line in `error` when it cannot.
bool SetOff(const std::filesystem::path& data_dir, bool off, std::string* error);

// Where these functions' lines for support go (the debug log; nothing when empty).
using Log = std::function<void(std::string_view line)>;

// A scheduled row, as the system's scheduler needs it.
struct DueRow {
  int id = 0;
  LocalTime fire{};
};

// After the game (or `notifications on`) has scheduled: brings the system's arrangement up to date
// with `rows`, the rows now scheduled (Linux: the autostart entry, and the agent is started when
// there are any; Windows: one task per row, the others removed). False with `error` when part of it
// could not be done; what could be done is.
bool Arrange(const std::filesystem::path& data_dir, const std::vector<DueRow>& rows, std::string* error,
             const Log& log = {});
// Takes every arrangement down (notifications off, uninstall). A running agent sees the switch and
// leaves by itself.
bool Withdraw(const std::filesystem::path& data_dir, std::string* error, const Log& log = {});
// Takes down the arrangements of every data directory (uninstalling: the Windows installer runs
// `quintaro-cli.exe reminders --withdraw-all`; on Linux this user's autostart entries).
bool WithdrawAll(std::string* error, const Log& log = {});

// Whether the agent waits for the next row itself (Linux) or the system starts it for each (Windows).
bool AgentFollowsSchedule();

// --- Windows -----------------------------------------------------------------------------------

// One argument of a Windows command line, as CommandLineToArgvW reads it back: quoted, a quote
// escaped, the backslashes before a quote (or before the closing one) doubled.
std::string CommandLineArgument(const std::string& text);
// The task that shows `row` at its local time: the XML the Task Scheduler registers, running
// `program reminders --data-dir DATA_DIR`; started late when the machine was off at its time (the
// row's grace then decides).
std::string TaskXml(const DueRow& row, const std::filesystem::path& program, const std::filesystem::path& data_dir);

// Windows: the data directory's scheduled tasks, one line each ("reminder-1 at 2026-05-01T10:00:00:
// PROGRAM ARGUMENTS"), sorted; empty elsewhere (tests, support).
std::vector<std::string> ArrangedTasks(const std::filesystem::path& data_dir);

// The digest a data directory's arrangement is named by: 16 hex digits of the MD5 of its absolute path.
std::string DirDigest(const std::filesystem::path& data_dir);

// --- Linux -------------------------------------------------------------------------------------

// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart); empty when neither is an absolute path.
std::filesystem::path AutostartDir(const EnvLookup& env = SystemEnv);
// "quintaro-reminders-<digest>.desktop" in AutostartDir; empty when there is none.
std::filesystem::path AutostartFile(const std::filesystem::path& data_dir, const EnvLookup& env = SystemEnv);
// The entry starting `program reminders --data-dir DATA_DIR`, every argument quoted as desktop entries
// quote them; nothing when a path holds a character no entry can carry (a control character).
std::optional<std::string> AutostartEntry(const std::filesystem::path& program, const std::filesystem::path& data_dir);

// Starts `program ARGS...` detached from this process (a session of its own, no terminal, none of
// our descriptors) and does not wait for it. False with `error` when it could not be started.
bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error);

// --- both ----------------------------------------------------------------------------------------

// The agent's lock on a data directory: a lock on its file reminders.lock, held while the agent
// runs; a killed agent leaves none behind.
class AgentLock {
 public:
  // nullptr when another agent holds it (or the file cannot be made; `error` then says why).
  static std::unique_ptr<AgentLock> Take(const std::filesystem::path& data_dir, std::string* error = nullptr);
  ~AgentLock();
  AgentLock(const AgentLock&) = delete;
  AgentLock& operator=(const AgentLock&) = delete;

 private:
  explicit AgentLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// Starts the game on the data directory (the notification's "Play"), unless a game already runs on
// it. False with `error` when it could not be started.
bool StartGame(const std::filesystem::path& data_dir, std::string* error);

// Waits for the agent: returns at `deadline` on the real clock (nothing: no deadline), or earlier
// when something may have changed: the schedule or the switch was written, the system clock was set
// (a resume from suspend included), or the desktop answered the notifier.
class AgentWaiter {
 public:
  virtual ~AgentWaiter() = default;
  virtual void WaitUntil(std::optional<UtcTime> deadline) = 0;
};
std::unique_ptr<AgentWaiter> MakeAgentWaiter(const std::filesystem::path& data_dir);

}  // namespace quintaro::reminders
