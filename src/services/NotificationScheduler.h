// The game's notifications: greetings on calendar dates, reminders after days of absence, and
// "free credits ready" for the two free-credit timers. Every notification has a fixed id, so each
// pause replaces what the previous pause scheduled instead of adding to it.
// Knows nothing of the scene: it is given the clock, the random source and the service, and the
// controller calls it at creation (the channel) and when the app goes to the background.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Random.h"
#include "platform/sdk/Notifications.h"
#include "platform/system/Clock.h"
#include "services/ServiceTrace.h"

namespace quintaro {

struct CalendarNotification {
  int id;
  std::string_view date;  // "yyyy-MM-dd"; "xxxx" for the year of a yearly date
  std::string_view text;
};

struct ReminderNotification {
  int id;
  std::int64_t delay_seconds;
  std::string_view text;
};

const std::array<CalendarNotification, 17>& CalendarNotifications();
const std::array<ReminderNotification, 6>& ReminderNotifications();

class NotificationScheduler {
 public:
  static constexpr std::string_view CHANNEL_ID = "default_channel";
  static constexpr std::string_view PROJECT_NAME = "Quintaro";
  static constexpr int HOURLY_ID = 1;
  static constexpr int DAILY_ID = 2;

  NotificationScheduler(NotificationService& service, const Clock& clock, Random& random, int daily_reward,
                        TraceHandler trace = {});

  static NotificationChannel DefaultChannel();
  void RegisterChannel();

  // Yearly ("xxxx-MM-dd") or fixed date: a random time between 12:00 and 20:59 local that day. A
  // yearly date already past this year, or today's greeting once it has been shown, goes to next year.
  void SendNotification(int id, std::string_view fire_date, std::string_view text);
  // Now (local) plus the delay; nothing for a delay of zero or less.
  void SendNotification(int id, std::int64_t delay_seconds, std::string_view text);
  // A UTC moment, shown at its local time; nothing unless it is after now.
  void SendNotification(int id, UtcTime date_time, std::string_view text);

  // The background handler: the calendar rows, the reminders, and ids 1 and 2 while their timers run.
  void ScheduleOnPause(UtcTime hourly, UtcTime daily);

  std::string HourlyReadyText() const;
  std::string DailyReadyText() const;

 private:
  NotificationStatus StatusStep(int id);
  void Deliver(int id, NotificationStatus status, LocalTime fire, std::string_view text);
  void Skip(int id, std::string_view reason);

  NotificationService& service_;
  const Clock& clock_;
  Random& random_;
  int daily_reward_;
  TraceHandler trace_;
};

}  // namespace quintaro
