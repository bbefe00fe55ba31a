// The reminder agent: `quintaro reminders [--data-dir DIR]`, the game's program without a window,
// which shows the data directory's notifications while no game does. It sleeps until the next
// scheduled row falls due (or the schedule or the switch changes, or the clock is set), shows what
// is due the way the game would (the same claim, so the game and the agent never both show a row),
// and leaves once nothing is scheduled and its last shown notification has been closed or has
// stood for `linger`, so that the notification's "Play" can still be answered.
//
// Everything it stands on is given to it, so tests run it on a virtual clock with a waiter that moves
// that clock; `quintaro reminders` gives it the real ones (Reminders.h).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/sdk/Notifications.h"
#include "platform/sdk/Reminders.h"

namespace quintaro {

struct ReminderAgentSetup {
  SqliteNotificationService& schedule;  // with the desktop's notifier set
  const Clock& clock;
  reminders::AgentWaiter& waiter;
  std::function<bool()> off;   // the player's switch
  std::function<bool()> gone;  // the data directory or its schedule is no longer there
  // Called with no rows when the agent leaves and nothing is scheduled (the arrangement goes).
  std::function<void(const std::vector<reminders::DueRow>&)> arrange;
  std::function<void(std::string_view line)> log;  // why it leaves, for support
  // False where the system starts the agent for each row (Windows): it shows what is due and leaves.
  bool followSchedule = true;
  Ticks linger = std::chrono::minutes(10);
};

class ReminderAgent {
 public:
  explicit ReminderAgent(ReminderAgentSetup setup) : s_(std::move(setup)) {}

  // Until nothing is left to do.
  void Run();

  // What it did, and how often it waited (tests).
  const NotificationEvents& Done() const { return done_; }
  int Waits() const { return waits_; }

 private:
  ReminderAgentSetup s_;
  NotificationEvents done_;
  int waits_ = 0;
};

}  // namespace quintaro
