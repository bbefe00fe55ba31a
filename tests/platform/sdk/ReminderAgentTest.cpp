// The reminder agent on a virtual clock: its waiter moves the clock to each deadline (or past it, as
// a suspend does), so a week of waiting runs in a moment and every wake is counted.
#include "platform/sdk/ReminderAgent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quintaro {
namespace {

using namespace std::chrono;

LocalTime Local(const char* text) { return *ParseLocalDateTime(text); }

NotificationContent Row(const char* text, const char* fire, NotificationGrace grace) {
  NotificationContent c{"Quintaro", text, "icon_1", "icon_0", Local(fire)};
  c.grace = grace;
  return c;
}

// Shows at once; a shown notification stays open until `closeAfterWaits` more waits have passed.
class Desktop final : public DesktopNotifier {
 public:
  void Show(const NotificationContent& c, DeliveryDone done) override {
    shown.push_back(c.text);
    ++open;
    done(DeliveryResult{true, {}, static_cast<std::uint32_t>(shown.size())});
  }
  int Open() const override { return open; }
  std::vector<std::string> shown;
  int open = 0;
};

// Each wait moves the virtual clock to its deadline, unless `interrupt` says what happens instead
// (a suspend that jumps further, the game claiming a row, the switch turned off).
class VirtualWaiter final : public reminders::AgentWaiter {
 public:
  explicit VirtualWaiter(VirtualClock& clock) : clock_(clock) {}
  void WaitUntil(std::optional<UtcTime> deadline) override {
    waits.push_back(deadline);
    ASSERT_LT(waits.size(), 100u) << "the agent never leaves";
    if (interrupt && interrupt(waits.size())) return;
    ASSERT_TRUE(deadline) << "a wait without a deadline, with nothing under way";
    if (*deadline > clock_.UtcNow()) clock_.Set(*deadline);
  }
  std::vector<std::optional<UtcTime>> waits;
  std::function<bool(std::size_t wait)> interrupt;  // true: the wait ended early, as the test arranged

 private:
  VirtualClock& clock_;
};

struct AgentWorld {
  AgentWorld() : clock(*ParseDateTime("2026-05-01 09:00:00")), waiter(clock) {
    std::string error;
    schedule = SqliteNotificationService::Open(dir.path(), &error);
    auto owned = std::make_unique<Desktop>();
    desktop = owned.get();
    schedule->SetNotifier(std::move(owned));
  }
  void Run() {
    ReminderAgent agent({.schedule = *schedule,
                         .clock = clock,
                         .waiter = waiter,
                         .off = [this] { return off; },
                         .gone = {},
                         .arrange = [this](const std::vector<reminders::DueRow>& rows) { arranged.push_back(rows.size()); },
                         .log = [this](std::string_view line) { said = line; }});
    agent.Run();
    done = agent.Done();
  }
  test::TempDir dir;
  VirtualClock clock;  // local time is UTC here
  VirtualWaiter waiter;
  std::unique_ptr<SqliteNotificationService> schedule;
  Desktop* desktop = nullptr;
  bool off = false;
  std::vector<std::size_t> arranged;
  std::string said;
  NotificationEvents done;
};

TEST(ReminderAgent, SleepsUntilEachRowShowsItAndLeavesOnceTheLastHasBeenClosed) {
  AgentWorld w;
  w.schedule->Send(1, Row("free credits", "2026-05-01 13:00:00", NotificationGrace::WhileTrue), "default_channel");
  w.schedule->Send(3, Row("come back", "2026-05-04 09:00:00", NotificationGrace::Day), "default_channel");
  // The player closes each notification while the agent waits with it open: the desktop's word of it
  // ends that wait.
  w.waiter.interrupt = [&w](std::size_t) {
    if (w.desktop->open == 0) return false;
    w.desktop->open = 0;
    return true;
  };
  w.Run();

  EXPECT_EQ(w.desktop->shown, (std::vector<std::string>{"free credits", "come back"}));
  EXPECT_EQ(w.done.delivered, (std::vector<int>{1, 3}));
  // One wait per row, each to the row's own second, and one with each shown notification open (at
  // most ten minutes, ended by its close): no polling in between.
  ASSERT_EQ(w.waiter.waits.size(), 4u);
  EXPECT_EQ(w.waiter.waits[0], ParseDateTime("2026-05-01 13:00:00"));
  EXPECT_EQ(w.waiter.waits[1], ParseDateTime("2026-05-01 13:10:00"));
  EXPECT_EQ(w.waiter.waits[2], ParseDateTime("2026-05-04 09:00:00"));
  EXPECT_EQ(w.waiter.waits[3], ParseDateTime("2026-05-04 09:10:00"));
  EXPECT_EQ(w.arranged, std::vector<std::size_t>{0}) << "nothing left: the autostart entry goes";
  EXPECT_EQ(w.said, "reminder agent: leaving: nothing left to show");
}

TEST(ReminderAgent, StaysTenMinutesForANotificationNobodyCloses) {
  AgentWorld w;
  w.schedule->Send(1, Row("free credits", "2026-05-01 13:00:00", NotificationGrace::WhileTrue), "default_channel");
  w.Run();
  ASSERT_EQ(w.waiter.waits.size(), 2u);
  EXPECT_EQ(w.waiter.waits[1], ParseDateTime("2026-05-01 13:10:00")) << "so that Play can still be chosen";
  EXPECT_EQ(w.clock.UtcNow(), *ParseDateTime("2026-05-01 13:10:00"));
}

// A machine suspended before the first row and woken two days later: the clock jumps, the timer that
// follows the real clock wakes the agent, and each row is judged by its own grace.
TEST(ReminderAgent, AfterASuspendShowsOnlyWhatItsGraceAllows) {
  AgentWorld w;
  w.schedule->Send(1, Row("free credits", "2026-05-01 13:00:00", NotificationGrace::WhileTrue), "default_channel");
  w.schedule->Send(3, Row("come back", "2026-05-01 14:00:00", NotificationGrace::Day), "default_channel");
  w.schedule->Send(105, Row("halloween", "2026-05-01 15:00:00", NotificationGrace::OwnDate), "default_channel");
  w.schedule->Send(4, Row("still ahead", "2026-05-03 20:00:00", NotificationGrace::Day), "default_channel");
  w.waiter.interrupt = [&w](std::size_t wait) {
    w.desktop->open = 0;
    if (wait != 1) return false;
    w.clock.Set(*ParseDateTime("2026-05-03 09:00:00"));
    return true;
  };
  w.Run();
  EXPECT_EQ(w.done.delivered, (std::vector<int>{1, 4}));
  EXPECT_EQ(w.done.missed, (std::vector<int>{3, 105}));
  const auto list = w.schedule->List();
  for (const auto& n : list) {
    if (n.id == 3) {
      EXPECT_EQ(n.reason, "more than a day late");
    }
    if (n.id == 105) {
      EXPECT_EQ(n.reason, "its date has passed");
    }
  }
}

// The game runs beside the agent and wins the claim on a row: the agent shows nothing twice.
TEST(ReminderAgent, ARowTheGameShowedFirstIsNotShownAgain) {
  AgentWorld w;
  w.schedule->Send(1, Row("free credits", "2026-05-01 13:00:00", NotificationGrace::WhileTrue), "default_channel");
  std::string error;
  auto game = SqliteNotificationService::Open(w.dir.path(), &error);
  w.waiter.interrupt = [&](std::size_t wait) {
    if (wait == 1) {
      w.clock.Set(*ParseDateTime("2026-05-01 13:00:00"));
      EXPECT_EQ(game->Poll(w.clock.LocalNow()).delivered, std::vector<int>{1});
      return true;
    }
    return false;
  };
  w.Run();
  EXPECT_TRUE(w.desktop->shown.empty());
  EXPECT_TRUE(w.done.delivered.empty());
}

// The game reschedules while the agent sleeps (every pause does); the agent wakes on the change and
// sleeps until the new time, and leaves when the switch is turned off.
TEST(ReminderAgent, FollowsTheScheduleAsItChangesAndLeavesWhenTurnedOff) {
  AgentWorld w;
  w.schedule->Send(3, Row("come back", "2026-05-04 09:00:00", NotificationGrace::Day), "default_channel");
  std::string error;
  auto game = SqliteNotificationService::Open(w.dir.path(), &error);
  w.waiter.interrupt = [&](std::size_t wait) {
    if (wait == 1) {
      w.clock.Set(*ParseDateTime("2026-05-02 09:00:00"));
      game->Send(3, Row("come back", "2026-05-05 09:00:00", NotificationGrace::Day), "default_channel");
      return true;  // the schedule was written: the watch ends the wait
    }
    w.off = true;
    return true;
  };
  w.Run();
  ASSERT_EQ(w.waiter.waits.size(), 2u);
  EXPECT_EQ(w.waiter.waits[1], ParseDateTime("2026-05-05 09:00:00"));
  EXPECT_TRUE(w.desktop->shown.empty());
  EXPECT_EQ(w.said, "reminder agent: leaving: notifications are off");
  EXPECT_TRUE(w.arranged.empty()) << "the switch took the arrangement down already";
}

}  // namespace
}  // namespace quintaro
