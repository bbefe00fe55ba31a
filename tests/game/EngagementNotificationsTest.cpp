// The game going to the background: what it leaves in the notification schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "game/EngagementSession.h"
#include "services/NotificationScheduler.h"

namespace quintaro {
namespace {

using namespace std::chrono;
using testing::EngagementSession;
using testing::SessionSetup;

LocalTime Local(const char* text) { return *ParseLocalDateTime(text); }

std::set<int> Ids(const std::vector<ScheduledNotification>& list) {
  std::set<int> ids;
  for (const auto& n : list) ids.insert(n.id);
  return ids;
}

// A greeting lands on its day, between 12:00 and 20:59 local time.
void ExpectGreeting(const EngagementSession& s, int id, const char* day) {
  const auto n = s.Notification(id);
  ASSERT_TRUE(n) << id;
  const LocalTime midnight = Local((std::string(day) + " 00:00:00").c_str());
  EXPECT_GE(n->content.fire_time, midnight + hours(12)) << id;
  EXPECT_LT(n->content.fire_time, midnight + hours(21)) << id;
}

TEST(EngagementPause, SchedulesGreetingsRemindersAndTheRunningTimers) {
  // An hour east of UTC: the free-credit moments are UTC and must show at their local time.
  EngagementSession s({.now = "2026-12-23 10:00:00", .localOffset = hours(1)});
  EXPECT_EQ(s.Events("notification", "channel").size(), 1u);
  s.Run("tap close\npause");

  // Only the yearly greetings are ahead in December 2026; the dated ones are all past.
  const std::set<int> expected{101, 102, 103, 104, 105, 106, 107, 3, 4, 5, 6, 7, 8, 1, 2};
  EXPECT_EQ(Ids(s.Scheduled()), expected);
  ExpectGreeting(s, 106, "2026-12-24");  // still ahead this year
  ExpectGreeting(s, 101, "2027-01-01");  // gone this year: next year
  ExpectGreeting(s, 103, "2027-03-17");
  EXPECT_EQ(s.Events("notification", "skip").size(), 10u);

  const std::map<int, std::int64_t> reminders{{3, 259200}, {4, 604800}, {5, 1296000}, {6, 2592000}, {7, 5184000}, {8, 7776000}};
  // The schedule keeps whole seconds.
  for (const auto& [id, delay] : reminders)
    EXPECT_EQ(s.Notification(id)->content.fire_time, floor<seconds>(s.LocalNow()) + seconds(delay)) << id;

  // First start: the 4-hour reward is due 10 minutes on, the daily one after an hour.
  EXPECT_EQ(s.Notification(1)->content.fire_time, Local("2026-12-23 11:10:00"));
  EXPECT_EQ(s.Notification(2)->content.fire_time, Local("2026-12-23 12:00:00"));
  EXPECT_EQ(s.Notification(2)->content.text, "Wonderful! 250 Free Credits\U0001F381 are now available on Quintaro!");
  for (const auto& n : s.Scheduled()) {
    EXPECT_EQ(n.channel, "default_channel");
    EXPECT_EQ(n.content.title, "Quintaro");
    EXPECT_EQ(n.content.small_icon, "icon_1");
    EXPECT_EQ(n.content.large_icon, "icon_0");
  }
  const auto channel = s.services->Notifications().Channel("default_channel");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->name, "Default Channel");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(channel->importance, 3);

  // A second pause a minute later moves every row instead of adding one.
  s.trace.lines.clear();
  s.Run("resume\nwait 60\npause");
  EXPECT_EQ(Ids(s.Scheduled()), expected);
  EXPECT_EQ(s.services->Notifications().List().size(), expected.size());
  EXPECT_TRUE(s.Events("notification", "send").empty());
  EXPECT_EQ(s.Events("notification", "update").size(), expected.size());
  EXPECT_EQ(s.Notification(3)->content.fire_time, floor<seconds>(s.LocalNow()) + seconds(259200));
}

TEST(EngagementPause, DatedGreetingsAheadAreScheduledAndADeliveredPastOneIsRemoved) {
  // In spring 2023 the Mother's Day greeting and later ones are ahead; Lunar New Year (231) has
  // passed and was shown in January.
  EngagementSession s({.now = "2023-04-01 09:00:00", .beforeServices = [](EngagementServices& services) {
                         NotificationContent shown;
                         shown.title = "Quintaro";
                         shown.text = "Happy Lunar New Year\U0001F319 with Quintaro!";
                         shown.fire_time = Local("2023-01-22 15:00:00");
                         services.Notifications().Send(231, shown, "default_channel");
                         services.Notifications().Poll(Local("2023-04-01 09:00:00"));
                       }});
  ASSERT_EQ(s.Notification(231)->status, NotificationStatus::Delivered);
  s.Run("tap close\npause");

  EXPECT_FALSE(s.Notification(231)) << "a shown greeting whose date has passed is removed";
  ASSERT_EQ(s.Events("notification", "cancel").size(), 1u);
  EXPECT_EQ(s.Events("notification", "cancel")[0].Int("id"), 231);
  for (int id : {225, 226, 231}) EXPECT_FALSE(s.Notification(id)) << id;
  ExpectGreeting(s, 232, "2023-04-09");
  ExpectGreeting(s, 233, "2023-05-14");
  ExpectGreeting(s, 242, "2024-03-31");
  ExpectGreeting(s, 101, "2024-01-01");
  ExpectGreeting(s, 103, "2024-03-17");
  ExpectGreeting(s, 104, "2023-07-04");
  EXPECT_EQ(s.Scheduled().size(), 7u + 7u + 6u + 2u);  // yearly, dated ahead, reminders, timers
}

TEST(EngagementPause, AFreeCreditTimerThatHasRunOutIsNotScheduled) {
  EngagementSession s({.now = "2026-12-23 10:00:00", .before = [](SecurePrefs& p) {
                         p.SetString("hourly", "2026-12-23 09:59:00");  // ready a minute ago
                         p.SetString("daily", "2026-12-23 12:00:00");   // two hours to go
                       }});
  s.Run("tap close\npause");
  EXPECT_FALSE(s.Notification(1));
  ASSERT_TRUE(s.Notification(2));
  EXPECT_EQ(s.Notification(2)->content.fire_time, Local("2026-12-23 12:00:00"));
  // Nothing is written to the store on pause.
  EXPECT_EQ(s.prefs.GetString("hourly", ""), "2026-12-23 09:59:00");
}

}  // namespace
}  // namespace quintaro
