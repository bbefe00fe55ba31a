#include "platform/sdk/ReminderAgent.h"


namespace quintaro {

namespace {

void Say(const ReminderAgentSetup& s, std::string_view line) {
  if (s.log) s.log(line);
}

void Append(std::vector<int>& to, const std::vector<int>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

void ReminderAgent::Run() {
  std::optional<UtcTime> lingerUntil;  // when the last notification shown has stood long enough
  for (;;) {
    if (s_.gone && s_.gone()) return Say(s_, "reminder agent: leaving: the data directory is gone");
    if (s_.off && s_.off()) return Say(s_, "reminder agent: leaving: notifications are off");
    // The game may have rescheduled since the last look.
    s_.schedule.Refresh();
    const UtcTime now = s_.clock.UtcNow();
    const NotificationEvents events = s_.schedule.Poll(s_.clock.ToLocal(now));
    Append(done_.delivered, events.delivered);
    Append(done_.missed, events.missed);
    Append(done_.failed, events.failed);
    if (!events.delivered.empty()) lingerUntil = now + s_.linger;
    const DesktopNotifier* notifier = s_.schedule.Notifier();
    if (lingerUntil && (now >= *lingerUntil || !notifier || notifier->Open() == 0)) lingerUntil.reset();

    const std::optional<LocalTime> due = s_.schedule.NextDue();
    std::optional<UtcTime> deadline;
    if (due && s_.followSchedule) deadline = s_.clock.ToUtc(*due);
    if (lingerUntil && (!deadline || *lingerUntil < *deadline)) deadline = lingerUntil;
    if (!deadline && s_.schedule.Showing() == 0) {
      if (!due && s_.arrange) s_.arrange({});
      return Say(s_, due ? "reminder agent: leaving: the system starts it again for the next reminder"
                          : "reminder agent: leaving: nothing left to show");
    }
    // A row that stays due after Poll (its claim failed: a store that cannot be written) is tried
    // again a minute on, not at once.
    if (deadline && *deadline <= now) deadline = now + std::chrono::minutes(1);
    ++waits_;
    s_.waiter.WaitUntil(deadline);
  }
}

}  // namespace quintaro
