/*
 * Runs the notification scheduler against a real SQLite store in a temporary directory, with a
 * virtual clock and scripted random numbers, so that fire times can be checked exactly. Calls pass
 * from the scheduler through a recorder, which logs the changes, into the store; tests read the
 * outcome from the store and the way it was reached from the log or the trace. A test sets the
 * local time first, then pauses, since the fire times are worked out from the clock at the pause.
 * The random draws must be queued before each pause.
 */
#include "services/NotificationScheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "support/TempDir.h"

namespace quintaro {
namespace {

using namespace std::chrono;

// The parse result is dereferenced unchecked, so the text must be a valid date and time in the
// form used below.
LocalTime Local(const char* text) { return *ParseLocalDateTime(text); }

// The real schedule, with every operation the scheduler makes written down.
class Recorder final : public NotificationService {
 public:
  // Keeps only a reference, so the wrapped service must outlive the recorder. Cancel, Update and
  // Send are logged before they are forwarded; lookups and channel registration pass through
  // without an entry.
  explicit Recorder(NotificationService& inner) : inner_(inner) {}
  void RegisterChannel(const NotificationChannel& c) override { inner_.RegisterChannel(c); }
  NotificationStatus Status(int id) override { return inner_.Status(id); }
  std::optional<LocalTime> FireTime(int id) override { return inner_.FireTime(id); }
  void Cancel(int id) override {
    ops.push_back("cancel " + std::to_string(id));
    inner_.Cancel(id);
  }
  void Update(int id, const NotificationContent& c, std::string_view ch) override {
    ops.push_back("update " + std::to_string(id));
    inner_.Update(id, c, ch);
  }
  void Send(int id, const NotificationContent& c, std::string_view ch) override {
    ops.push_back("send " + std::to_string(id));
    inner_.Send(id, c, ch);
  }
  std::vector<std::string> ops;

 private:
  NotificationService& inner_;
};

class SchedulerTest : public ::testing::Test {
 protected:
  // With local time two hours away from UTC, mixing up the two would shift a fire time and fail
  // the exact comparisons.
  SchedulerTest() { clock_.SetLocalOffset(hours(2)); }

  // Throwing stops the fixture from being built, so no test body runs without a store.
  static std::unique_ptr<SqliteNotificationService> OpenStore(const test::TempDir& dir) {
    std::string error;
    auto store = SqliteNotificationService::Open(dir.path(), &error);
    if (!store) throw std::runtime_error(error);
    return store;
  }

  // The clock is set in UTC, so the local text is converted with the offset from the constructor.
  void SetLocalNow(const char* text) { clock_.Set(clock_.ToUtc(Local(text))); }

  // Two draws per calendar row, hour then minute; row i gets 12 + i % 9 hours and (7 i) % 60 minutes.
  void ScriptCalendarDraws() {
    // Queues 34 values for the 17 rows. Row 10, for example, gets 12 + 10 % 9 = 13 hours and 70 %
    // 60 = 10 minutes, so 13:10.
    for (int i = 0; i < 17; ++i) {
      random_.Push(12 + i % 9);
      random_.Push((7 * i) % 60);
    }
  }
  // Must use the same formula as ScriptCalendarDraws, or the expected times no longer match the
  // queued draws.
  static minutes DrawnTimeOfRow(int i) { return hours(12 + i % 9) + minutes((7 * i) % 60); }

  // All 34 draws must be used up, also when some rows end up unscheduled. A value left over would
  // be taken by the next pause and shift the times of its rows.
  void Pause(UtcTime hourly, UtcTime daily) {
    ScriptCalendarDraws();
    scheduler_.ScheduleOnPause(hourly, daily);
    EXPECT_EQ(random_.Remaining(), 0u);
  }
  // One timer ends exactly now and the other ended an hour ago, so neither free-credit
  // notification is scheduled and only calendar rows and reminders remain.
  void PauseWithTimersRunOut() { Pause(clock_.UtcNow(), clock_.UtcNow() - hours(1)); }

  std::map<int, ScheduledNotification> Schedule() const {
    std::map<int, ScheduledNotification> out;
    for (auto& n : store_->List()) out[n.id] = n;
    return out;
  }

  // Members are built in this order and destroyed in reverse: the store needs the directory, the
  // recorder needs the store, and the scheduler refers to the recorder, clock and random source.
  // Keep the scheduler last.
  test::TempDir dir_;
  std::unique_ptr<SqliteNotificationService> store_ = OpenStore(dir_);
  Recorder recorder_{*store_};
  VirtualClock clock_;
  ScriptedRandom random_;
  std::vector<std::pair<std::string, TraceFields>> trace_;
  // The 250 is the credit amount that the text of notification 2 has to show.
  NotificationScheduler scheduler_{recorder_, clock_, random_, 250,
                                   [this](const std::string& e, const TraceFields& f) { trace_.push_back({e, f}); }};
};

struct CalendarCase {
  const char* pause_local;
  int id;
  // Midnight of the expected date; the test adds the drawn time of the row.
  const char* expected_day;  // nullptr: nothing scheduled
};

std::ostream& operator<<(std::ostream& os, const CalendarCase& c) {
  return os << "id " << c.id << " paused " << c.pause_local;
}

// SchedulerTest is already a gtest Test, so only the parameter interface is added here.
class CalendarRows : public SchedulerTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(CalendarRows, LandOnTheirNextDateAtTheDrawnTime) {
  const CalendarCase& c = GetParam();
  SetLocalNow(c.pause_local);
  PauseWithTimersRunOut();
  const auto schedule = Schedule();
  const auto it = schedule.find(c.id);
  if (!c.expected_day) {
    EXPECT_EQ(it, schedule.end());
    return;
  }
  ASSERT_NE(it, schedule.end());
  // The drawn time depends on the position in the table, not on the id, so the index is looked up:
  // id 103 is at index 2 and gets 14:14. The search has no end check, so the id of a case must
  // exist in the table.
  int row = 0;
  while (CalendarNotifications()[static_cast<std::size_t>(row)].id != c.id) ++row;
  EXPECT_EQ(it->second.content.fire_time, Local(c.expected_day) + DrawnTimeOfRow(row));
  EXPECT_EQ(it->second.content.text, CalendarNotifications()[static_cast<std::size_t>(row)].text);
  EXPECT_EQ(it->second.status, NotificationStatus::Scheduled);
}

// Ids 101, 103 and 107 return each year, while 231, 232 and 242 have one fixed date. A yearly row
// paused on its own day keeps that day even if the drawn time has passed: 103 paused at 22:30 is
// still expected at 14:14.
INSTANTIATE_TEST_SUITE_P(
    Dates, CalendarRows,
    ::testing::Values(
        CalendarCase{"2026-03-20 10:00:00", 103, "2027-03-17 00:00:00"},  // passed this year: next year
        CalendarCase{"2026-03-17 22:30:00", 103, "2026-03-17 00:00:00"},  // today stays today, even late
        CalendarCase{"2026-03-16 23:59:59", 103, "2026-03-17 00:00:00"},
        CalendarCase{"2026-03-20 10:00:00", 101, "2027-01-01 00:00:00"},
        CalendarCase{"2026-12-31 20:00:00", 101, "2027-01-01 00:00:00"},
        CalendarCase{"2026-01-01 21:30:00", 101, "2026-01-01 00:00:00"},
        CalendarCase{"2026-03-20 10:00:00", 107, "2026-12-25 00:00:00"},
        CalendarCase{"2026-03-20 10:00:00", 242, nullptr},  // fixed dates all in the past
        CalendarCase{"2023-04-01 09:00:00", 232, "2023-04-09 00:00:00"},
        CalendarCase{"2023-04-01 09:00:00", 231, nullptr},
        CalendarCase{"2024-03-31 08:00:00", 242, "2024-03-31 00:00:00"}));  // later that day

// Unlike a yearly row, a fixed date whose drawn time has passed is not kept for today.
TEST_F(SchedulerTest, FixedDateEarlierTheSameDayIsDropped) {
  // Row 242 is the last calendar row (index 16): 12 + 16 % 9 = 19 h, 112 % 60 = 52 min.
  SetLocalNow("2024-03-31 19:53:00");
  PauseWithTimersRunOut();
  EXPECT_EQ(Schedule().count(242), 0u);
  // The clock goes back to one minute before 19:52. The first pause left no entry for 242, so the
  // one found now comes from this pause.
  SetLocalNow("2024-03-31 19:51:00");
  PauseWithTimersRunOut();
  EXPECT_EQ(Schedule().count(242), 1u);
}

TEST_F(SchedulerTest, DrawsSpanNoonToLastMinuteOfEight) {
  SetLocalNow("2026-05-01 10:00:00");
  // The extremes of both draws; ScriptedRandom aborts if a value is outside the range asked for.
  for (int i = 0; i < 17; ++i) {
    random_.Push(i % 2 ? 20 : 12);
    random_.Push(i % 2 ? 59 : 0);
  }
  // Called directly because Pause would queue its own draws on top of these.
  scheduler_.ScheduleOnPause(clock_.UtcNow(), clock_.UtcNow());
  const auto s = Schedule();
  EXPECT_EQ(s.at(101).content.fire_time, Local("2027-01-01 12:00:00"));
  EXPECT_EQ(s.at(102).content.fire_time, Local("2027-02-14 20:59:00"));
}

TEST_F(SchedulerTest, RemindersFollowThePauseAndAreReplacedNotAdded) {
  SetLocalNow("2026-05-01 10:00:00");
  PauseWithTimersRunOut();
  const auto first = Schedule();
  for (const auto& r : ReminderNotifications()) {
    ASSERT_EQ(first.count(r.id), 1u) << r.id;
    EXPECT_EQ(first.at(r.id).content.fire_time, Local("2026-05-01 10:00:00") + seconds(r.delay_seconds)) << r.id;
  }
  EXPECT_EQ(first.at(3).content.fire_time, Local("2026-05-04 10:00:00"));
  // Ninety days after the pause: 30 to 31 May, 30 more to 30 June and 30 more to 30 July.
  EXPECT_EQ(first.at(8).content.fire_time, Local("2026-07-30 10:00:00"));
  // Seven yearly rows and six reminders; the fixed dates are all past by May 2026.
  EXPECT_EQ(first.size(), 7u + 6u);

  // Drops the sends of the first pause, so the checks below see the second one alone.
  recorder_.ops.clear();
  clock_.Advance(hours(5));
  PauseWithTimersRunOut();
  const auto second = Schedule();
  EXPECT_EQ(second.size(), first.size());
  for (const auto& r : ReminderNotifications())
    EXPECT_EQ(second.at(r.id).content.fire_time, first.at(r.id).content.fire_time + hours(5)) << r.id;
  // Everything still scheduled is updated in place; nothing is sent anew.
  for (const auto& op : recorder_.ops) EXPECT_TRUE(op.starts_with("update ")) << op;
  EXPECT_EQ(recorder_.ops.size(), 13u);
}

TEST_F(SchedulerTest, FreeCreditRowsOnlyWhileTheirTimersRun) {
  SetLocalNow("2026-05-01 10:00:00");
  const UtcTime now = clock_.UtcNow();
  // Notification 1 follows the first timer and notification 2 the second: 10:00 plus 20 hours is
  // 06:00 the next day.
  Pause(now + hours(2), now + hours(20));
  auto s = Schedule();
  ASSERT_EQ(s.count(1), 1u);
  ASSERT_EQ(s.count(2), 1u);
  EXPECT_EQ(s.at(1).content.fire_time, Local("2026-05-01 12:00:00"));  // two hours after the pause, local
  EXPECT_EQ(s.at(2).content.fire_time, Local("2026-05-02 06:00:00"));
  EXPECT_EQ(s.at(1).content.text, "OMG! Free Credits\U0001F381 are now available on Quintaro!!");
  EXPECT_EQ(s.at(2).content.text, "Wonderful! 250 Free Credits\U0001F381 are now available on Quintaro!");

  // A timer that has run out by the next pause is not scheduled again (its old entry stays).
  recorder_.ops.clear();
  // It is now 13:00: the first timer ended at 12:00, the second still has 17 hours to run.
  clock_.Advance(hours(3));
  Pause(now + hours(2), now + hours(20));
  EXPECT_EQ(std::count(recorder_.ops.begin(), recorder_.ops.end(), "update 1"), 0);
  EXPECT_EQ(std::count(recorder_.ops.begin(), recorder_.ops.end(), "update 2"), 1);
}

TEST_F(SchedulerTest, TimerEndingExactlyNowIsNotScheduled) {
  SetLocalNow("2026-05-01 10:00:00");
  // The end must lie strictly after now; a single tick is enough.
  Pause(clock_.UtcNow(), clock_.UtcNow() + Ticks(1));
  EXPECT_EQ(Schedule().count(1), 0u);
  EXPECT_EQ(Schedule().count(2), 1u);
}

TEST_F(SchedulerTest, DeliveredNotificationsAreCancelledBeforeRescheduling) {
  SetLocalNow("2023-01-01 09:00:00");
  PauseWithTimersRunOut();
  ASSERT_EQ(Schedule().count(231), 1u);  // 2023-01-22, still ahead

  // Past 22 January and past the 3-day reminder: both fall due.
  SetLocalNow("2023-02-01 09:00:00");
  // A lower bound, because other reminders may have fallen due in the same month.
  EXPECT_GE(store_->Poll(clock_.LocalNow()), 2);
  ASSERT_EQ(store_->Status(231), NotificationStatus::Delivered);
  ASSERT_EQ(store_->Status(3), NotificationStatus::Delivered);

  // The first pause sent both 231 and 3, so without this the checks for those sends would see old
  // entries.
  recorder_.ops.clear();
  PauseWithTimersRunOut();
  auto has = [&](const std::string& op) {
    return std::find(recorder_.ops.begin(), recorder_.ops.end(), op) != recorder_.ops.end();
  };
  // The fixed date is over: removed, not scheduled again.
  EXPECT_TRUE(has("cancel 231"));
  EXPECT_FALSE(has("send 231"));
  EXPECT_EQ(store_->Status(231), NotificationStatus::Unknown);
  // The reminder is removed and sent afresh.
  EXPECT_TRUE(has("cancel 3"));
  EXPECT_TRUE(has("send 3"));
  EXPECT_EQ(store_->Status(3), NotificationStatus::Scheduled);
  // The three days count from the new pause, not from the first one.
  EXPECT_EQ(Schedule().at(3).content.fire_time, Local("2023-02-04 09:00:00"));
}

TEST_F(SchedulerTest, AHolidayGreetingShownTodayWaitsForNextYear) {
  // Christmas Eve (row 106, index 5: 17:35), paused in the evening: the greeting's hour has passed,
  // so it falls due at once, as the schedule always had it for today.
  SetLocalNow("2026-12-24 21:00:00");
  PauseWithTimersRunOut();
  ASSERT_EQ(Schedule().at(106).content.fire_time, Local("2026-12-24 17:35:00"));
  // At 21:00 the fire time of 17:35 is already past, so this poll delivers the greeting.
  ASSERT_GE(store_->Poll(clock_.LocalNow()), 1);
  ASSERT_EQ(store_->Status(106), NotificationStatus::Delivered);

  // Two more pauses that evening: the greeting is not sent again today.
  for (int pause = 0; pause < 2; ++pause) {
    // The pauses fall at 21:30 and 22:00. The first moves the delivered greeting to next year, and
    // the second must leave it there.
    clock_.Advance(minutes(30));
    PauseWithTimersRunOut();
    EXPECT_EQ(store_->Status(106), NotificationStatus::Scheduled);
    EXPECT_EQ(Schedule().at(106).content.fire_time, Local("2027-12-24 17:35:00"));
    EXPECT_EQ(store_->Poll(clock_.LocalNow()), 0) << "nothing else falls due that evening";
  }
}

// Delivered a year ago and never moved on (the game was killed before its next pause): the greeting
// is due again today, not a year later.
TEST_F(SchedulerTest, AGreetingDeliveredLastYearIsDueAgainThisYear) {
  SetLocalNow("2026-03-17 21:00:00");  // St. Patrick's Day (row 103, index 2: 14:14)
  PauseWithTimersRunOut();
  ASSERT_GE(store_->Poll(clock_.LocalNow()), 1);
  ASSERT_EQ(store_->Status(103), NotificationStatus::Delivered);

  // No pause came in between, so the entry is still marked delivered. That delivery was not today,
  // so the greeting keeps today's date at 14:14 instead of moving to 2028.
  SetLocalNow("2027-03-17 09:00:00");
  PauseWithTimersRunOut();
  EXPECT_EQ(store_->Status(103), NotificationStatus::Scheduled);
  EXPECT_EQ(Schedule().at(103).content.fire_time, Local("2027-03-17 14:14:00"));
}

TEST_F(SchedulerTest, ContentAndChannel) {
  // The fixture does not register the channel, so this test does it before reading it back from
  // the store.
  scheduler_.RegisterChannel();
  const auto channel = store_->Channel("default_channel");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->name, "Default Channel");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(channel->importance, 3);
  EXPECT_FALSE(channel->bypass_dnd || channel->show_badge || channel->lights || channel->vibration);
  EXPECT_EQ(channel->lock_screen_visibility, 0);

  SetLocalNow("2026-05-01 10:00:00");
  // The explicit std::int64_t picks the form that takes a delay; a UtcTime would pick the one that
  // takes a moment.
  scheduler_.SendNotification(5, std::int64_t{60}, "hello");
  const auto n = Schedule().at(5);
  EXPECT_EQ(n.channel, "default_channel");
  EXPECT_EQ(n.content.title, "Quintaro");
  EXPECT_EQ(n.content.small_icon, "icon_1");
  EXPECT_EQ(n.content.large_icon, "icon_0");
}

TEST_F(SchedulerTest, DelayAndMomentFormsSkipBeforeTouchingTheService) {
  SetLocalNow("2026-05-01 10:00:00");
  // Sent straight to the store, past the recorder, and dated a month back so that the poll
  // delivers it. A delivered entry is the kind that rescheduling would cancel, so a status step
  // run too early would show up in the log.
  store_->Send(4, NotificationContent{"t", "x", "", "", Local("2026-04-01 10:00:00")}, "default_channel");
  store_->Poll(clock_.LocalNow());
  ASSERT_EQ(store_->Status(4), NotificationStatus::Delivered);
  recorder_.ops.clear();
  // A delay of zero and a moment equal to now are both skipped.
  scheduler_.SendNotification(4, std::int64_t{0}, "x");
  scheduler_.SendNotification(4, clock_.UtcNow(), "x");
  EXPECT_TRUE(recorder_.ops.empty()) << "the skip test comes before the status step";
  EXPECT_EQ(store_->Status(4), NotificationStatus::Delivered);
}

// The searched pieces include double spaces and a trailing space, so tidying up the texts breaks
// this test.
TEST_F(SchedulerTest, TextsKeepTheirExactSpacing) {
  const auto& r = ReminderNotifications();
  EXPECT_NE(std::string(r[0].text).find("to  Quintaro"), std::string::npos);
  EXPECT_NE(std::string(r[2].text).find("\u20E3  of"), std::string::npos);
  EXPECT_NE(std::string(r[4].text).find("on  Quintaro"), std::string::npos);
  EXPECT_TRUE(std::string(CalendarNotifications()[12].text).ends_with("Quintaro! "));
  EXPECT_EQ(CalendarNotifications()[12].id, 234);
}

TEST_F(SchedulerTest, TraceNamesEachDecision) {
  SetLocalNow("2026-03-20 10:00:00");
  PauseWithTimersRunOut();
  int sends = 0, skips = 0;
  for (const auto& [event, fields] : trace_) {
    ASSERT_EQ(event, "notification");
    const auto& what = std::get<std::string>(fields.at(0).second);
    // Each comparison adds 0 or 1. The totals cover 23 decisions: 17 calendar rows and 6
    // reminders.
    sends += what == "send";
    skips += what == "skip";
  }
  EXPECT_EQ(sends, 13);      // seven yearly rows and six reminders
  EXPECT_EQ(skips, 10);      // the ten fixed dates, all past; run-out timers are not even tried
}

}  // namespace
}  // namespace quintaro
