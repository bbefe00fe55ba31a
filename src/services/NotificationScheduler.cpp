/*
 * Turns a calendar date, a delay or a UTC moment into a local fire time and hands it to the
 * notification service. ScheduleOnPause runs both tables and the two credit timers through the
 * three SendNotification overloads, which share StatusStep to clear what was already delivered and
 * Deliver to update or send. No schedule is kept here: what an earlier pause left is read back
 * from the service by id. A request that is turned down ends in Skip, which only writes a trace
 * entry.
 */
#include "services/NotificationScheduler.h"

#include <chrono>

namespace quintaro {

using namespace std::chrono;

// Ids must stay distinct across both tables and from HOURLY_ID and DAILY_ID: the service is asked
// by id alone, so two rows sharing one would replace each other. A row with a full date is skipped
// once its day is over, while the "xxxx" rows come round again.
const std::array<CalendarNotification, 17>& CalendarNotifications() {
  static const std::array<CalendarNotification, 17> rows{{
      {101, "xxxx-01-01", "Lucky New Year\U0001F389 with Quintaro!"},
      {102, "xxxx-02-14", "Happy Valentine's Day\U0001F49D! Come back & Enjoy Quintaro!!"},
      {103, "xxxx-03-17", "Celebrate St. Patrick's Day\U0001F340! Come & Play Quintaro now!"},
      {104, "xxxx-07-04", "Play Quintaro and celebrate this 4th of July\U0001F389!"},
      {105, "xxxx-10-31", "Quintaro wishes scary BIG win in this Halloween\U0001F383!"},
      {106, "xxxx-12-24", "Merry Christmas\U0001F384!! Let's make a big win with Quintaro!"},
      {107, "xxxx-12-25", "We hope your Christmas\U0001F381 be lucky with Quintaro!"},
      {225, "2022-11-24", "Happy Thanksgiving\U0001F381! Come and play Quintaro!!"},
      {226, "2022-11-25", "Enjoy a successful Black Friday\u2728 shopping with Quintaro!"},
      {231, "2023-01-22", "Happy Lunar New Year\U0001F319 with Quintaro!"},
      {232, "2023-04-09", "Happy Easter\U0001F423! Now open and play Quintaro!"},
      {233, "2023-05-14", "\U0001F490Happy Mother's Day!! Enjoy your lucky day with Quintaro!"},
      {234, "2023-06-18", "\U0001F454Happy Father's Day!! Time to make a BIG WIN in Quintaro! "},
      {235, "2023-11-23", "Happy Thanksgiving\U0001F381! Come and play Quintaro!!"},
      {236, "2023-11-24", "Enjoy a successful Black Friday\u2728 shopping with Quintaro!"},
      {241, "2024-02-10", "Happy Lunar New Year\U0001F319 with Quintaro!"},
      {242, "2024-03-31", "Happy Easter\U0001F423! Now open and play Quintaro!"},
  }};
  return rows;
}

// Delays count from the pause itself, so each new pause pushes them back: 259200 seconds is 3
// days, 7776000 is 90.
const std::array<ReminderNotification, 6>& ReminderNotifications() {
  // The double spaces in 3, 5 and 7 and the variation selectors (U+FE0F) are part of the texts.
  static const std::array<ReminderNotification, 6> rows{{
      {3, 259200, "Come back to  Quintaro and make your \U0001F534\u26AA\uFE0F\U0001F535!!!"},
      {4, 604800, "You're missing FREE CREDITS and a chance of BIG WIN!"},
      {5, 1296000, "Let's enjoy lucky 7\uFE0F\u20E3  of \U0001F534\u26AA\uFE0F\U0001F535 with Quintaro!!!"},
      {6, 2592000, "Quintaro is waiting for your BIG WIN\U0001F4B0\U0001F4B0!!"},
      {7, 5184000, "Just SPIN\U0001F352 and get REWARDS on  Quintaro!!!"},
      {8, 7776000, "Come & check your LEADERBOARD RANK now! \U0001F381FREE CREDITS are ready!"},
  }};
  return rows;
}

namespace {

year_month_day DateOf(LocalTime t) { return year_month_day{floor<days>(t)}; }

// Counts from 1, so 1 January gives 1 and 14 February gives 31 + 14 = 45.
int DayOfYear(LocalTime t) {
  const auto ymd = DateOf(t);
  return static_cast<int>((local_days{ymd} - local_days{ymd.year() / January / 1}).count()) + 1;
}

LocalTime AddOneYear(LocalTime t) {
  const auto day = floor<days>(t);
  auto ymd = year_month_day{day} + years{1};
  // 29 February has no twin next year; the last day of February stands in for it.
  if (!ymd.ok()) ymd = ymd.year() / ymd.month() / last;
  // t - day is the time since midnight, so the hour and minute already drawn survive the change of
  // year.
  return local_days{ymd} + (t - day);
}

std::optional<LocalTime> LocalMidnight(std::string_view date) {
  const auto t = ParseDateTime(std::string(date) + " 00:00:00");
  if (!t) return std::nullopt;
  // Rewraps the parsed count as local time without a zone shift, so "2024-02-10" means midnight on
  // the local clock.
  return LocalTime(t->time_since_epoch());
}

}  // namespace

NotificationScheduler::NotificationScheduler(NotificationService& service, const Clock& clock, Random& random,
                                             int daily_reward, TraceHandler trace)
    : service_(service), clock_(clock), random_(random), daily_reward_(daily_reward), trace_(std::move(trace)) {}

NotificationChannel NotificationScheduler::DefaultChannel() {
  NotificationChannel c;
  c.id = CHANNEL_ID;
  c.name = "Default Channel";
  c.description = "Generic notifications";
  c.importance = 3;
  return c;
}

void NotificationScheduler::RegisterChannel() {
  service_.RegisterChannel(DefaultChannel());
  Trace(trace_, "notification", {{"what", "channel"}, {"channel", std::string(CHANNEL_ID)}});
}

std::string NotificationScheduler::HourlyReadyText() const {
  return "OMG! Free Credits\U0001F381 are now available on Quintaro!!";
}

std::string NotificationScheduler::DailyReadyText() const {
  return "Wonderful! " + std::to_string(daily_reward_) + " Free Credits\U0001F381 are now available on Quintaro!";
}

// Returns the status as it was before the cancel, so a notification just cleared still reads
// Delivered: Deliver then sends it anew instead of updating it, and the calendar overload can tell
// that it was shown.
NotificationStatus NotificationScheduler::StatusStep(int id) {
  const NotificationStatus status = service_.Status(id);
  if (status == NotificationStatus::Delivered) {
    service_.Cancel(id);
    Trace(trace_, "notification", {{"what", "cancel"}, {"id", std::int64_t{id}}});
  }
  return status;
}

void NotificationScheduler::Deliver(int id, NotificationStatus status, LocalTime fire, std::string_view text) {
  NotificationContent content;
  content.title = PROJECT_NAME;
  content.text = text;
  content.small_icon = "icon_1";
  content.large_icon = "icon_0";
  content.fire_time = fire;
  const bool update = status == NotificationStatus::Scheduled;
  if (update)
    service_.Update(id, content, CHANNEL_ID);
  else
    service_.Send(id, content, CHANNEL_ID);
  Trace(trace_, "notification",
        {{"what", update ? "update" : "send"}, {"id", std::int64_t{id}}, {"fire", FormatLocalDateTime(fire)}});
}

void NotificationScheduler::Skip(int id, std::string_view reason) {
  Trace(trace_, "notification", {{"what", "skip"}, {"id", std::int64_t{id}}, {"reason", std::string(reason)}});
}

void NotificationScheduler::SendNotification(int id, std::string_view fire_date, std::string_view text) {
  // The day a delivered greeting fell due goes with it when the status step clears it.
  const std::optional<LocalTime> previous = service_.FireTime(id);
  // Runs before the date checks, so a delivered greeting is cleared even when the new date is then
  // skipped as past.
  const NotificationStatus status = StatusStep(id);
  const LocalTime now = clock_.LocalNow();
  std::string date(fire_date);
  const auto yearly = date.find("xxxx");
  if (yearly != std::string::npos)
    date.replace(yearly, 4, std::to_string(static_cast<int>(DateOf(now).year())));
  const auto midnight = LocalMidnight(date);
  if (!midnight) return Skip(id, "bad date");  // the dates are constants; never expected
  LocalTime fire = *midnight + hours(random_.Rand(12, 21));
  fire += minutes(random_.Rand(0, 60));
  if (yearly != std::string::npos) {
    // Compared by day of the year, so a greeting due today stays today even when its hour has passed,
    // unless today's has been shown already: then it goes to next year, and stays there at later
    // pauses that day (its schedule then lies beyond today), or it would be shown again at once.
    // Shown today means delivered with today's date: one delivered a year ago (the game ended
    // before the next pause could move it on) is due again today.
    bool doneToday = false;
    // On 24 December 2023 at 22:00, row 106 may draw 15:30, and both days are number 358. If it
    // was delivered earlier that day, doneToday moves it to 2024; at the next pause it is
    // Scheduled for a day after today, so it goes to 2024 again.
    if (DayOfYear(fire) == DayOfYear(now) && previous) {
      const auto day = floor<days>(*previous), today = floor<days>(now);
      doneToday = status == NotificationStatus::Delivered ? day == today
                                                          : status == NotificationStatus::Scheduled && day > today;
    }
    // The yearly date was built in the current year, so the day numbers compare directly: on 1
    // March 2024, day 61, the 14 February row is day 45 and moves to 2025.
    if (DayOfYear(fire) < DayOfYear(now) || doneToday) fire = AddOneYear(fire);
  } else if (fire < now) {
    // This also catches a fixed date that is today but whose drawn time has passed; a schedule
    // still pending from an earlier pause stays as it was.
    return Skip(id, "past");
  }
  Deliver(id, status, fire, text);
}

void NotificationScheduler::SendNotification(int id, std::int64_t delay_seconds, std::string_view text) {
  if (delay_seconds <= 0) return Skip(id, "no delay");
  const NotificationStatus status = StatusStep(id);
  Deliver(id, status, clock_.LocalNow() + seconds(delay_seconds), text);
}

void NotificationScheduler::SendNotification(int id, UtcTime date_time, std::string_view text) {
  // Compared in UTC and before the status step, so a moment that is not after now leaves the
  // service untouched.
  if (date_time <= clock_.UtcNow()) return Skip(id, "past");
  const NotificationStatus status = StatusStep(id);
  Deliver(id, status, clock_.ToLocal(date_time), text);
}

void NotificationScheduler::ScheduleOnPause(UtcTime hourly, UtcTime daily) {
  for (const auto& row : CalendarNotifications()) SendNotification(row.id, row.date, row.text);
  for (const auto& row : ReminderNotifications()) SendNotification(row.id, row.delay_seconds, row.text);
  const UtcTime now = clock_.UtcNow();
  // A timer that has run out is passed over without a trace entry, and whatever the service holds
  // under its id stays.
  if (hourly > now) SendNotification(HOURLY_ID, hourly, HourlyReadyText());
  if (daily > now) SendNotification(DAILY_ID, daily, DailyReadyText());
}

}  // namespace quintaro
