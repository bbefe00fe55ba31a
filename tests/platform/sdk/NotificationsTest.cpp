#include "platform/sdk/Notifications.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "platform/store/LocalDb.h"
#include "support/Env.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

using namespace std::chrono;

LocalTime Local(const char* text) { return *ParseLocalDateTime(text); }

NotificationContent Content(const char* text, const char* fire) {
  return NotificationContent{"Quintaro", text, "icon_1", "icon_0", Local(fire)};
}

// Takes every notification at once, or refuses each with `refusal`.
class RecordingNotifier final : public DesktopNotifier {
 public:
  explicit RecordingNotifier(std::vector<std::string>& shown, std::string refusal = {})
      : shown_(shown), refusal_(std::move(refusal)) {}
  void Show(const NotificationContent& c, DeliveryDone done) override {
    if (!refusal_.empty()) return done(DeliveryResult{false, refusal_, 0});
    shown_.push_back(c.text);
    done(DeliveryResult{true, {}, static_cast<std::uint32_t>(shown_.size())});
  }

 private:
  std::vector<std::string>& shown_;
  std::string refusal_;
};

std::vector<int> Delivered(SqliteNotificationService& s, const char* now) { return s.Poll(Local(now)).delivered; }

std::unique_ptr<SqliteNotificationService> Open(const std::filesystem::path& dir) {
  std::string error;
  auto s = SqliteNotificationService::Open(dir, &error);
  EXPECT_TRUE(s) << error;
  return s;
}

TEST(Notifications, DueOnesAreDeliveredOnceAtTheirSecond) {
  test::TempDir dir;
  auto s = Open(dir.path());
  std::vector<std::string> shown;
  s->SetNotifier(std::make_unique<RecordingNotifier>(shown));
  s->Send(1, Content("one", "2026-05-01 10:00:00"), "default_channel");
  s->Send(2, Content("two", "2026-05-01 11:00:00"), "default_channel");

  EXPECT_TRUE(s->Poll(Local("2026-05-01 09:59:59")).Empty());
  EXPECT_EQ(Delivered(*s, "2026-05-01 10:00:00"), std::vector<int>{1});
  EXPECT_EQ(s->Status(1), NotificationStatus::Delivered);
  EXPECT_EQ(s->Status(2), NotificationStatus::Scheduled);
  EXPECT_TRUE(s->Poll(Local("2026-05-01 10:30:00")).Empty());
  EXPECT_EQ(Delivered(*s, "2026-05-02 00:00:00"), std::vector<int>{2});
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(s->Status(3), NotificationStatus::Unknown);
}

TEST(Notifications, UpdateMovesAScheduledOneAndSendReplaces) {
  test::TempDir dir;
  auto s = Open(dir.path());
  s->Send(7, Content("first", "2026-05-01 10:00:00"), "default_channel");
  s->Update(7, Content("moved", "2026-06-01 10:00:00"), "default_channel");
  s->Send(7, Content("again", "2026-07-01 10:00:00"), "default_channel");
  const auto list = s->List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].content.text, "again");
  EXPECT_EQ(list[0].content.fire_time, Local("2026-07-01 10:00:00"));
  // The earlier fire times are gone: nothing falls due before the new one.
  EXPECT_TRUE(s->Poll(Local("2026-06-15 00:00:00")).Empty());

  s->Poll(Local("2026-08-01 00:00:00"));
  s->Update(7, Content("late", "2026-09-01 10:00:00"), "default_channel");  // not scheduled any more
  EXPECT_EQ(s->List()[0].content.text, "again");
  s->Cancel(7);
  EXPECT_TRUE(s->List().empty());
}

TEST(Notifications, ScheduleSurvivesReopening) {
  test::TempDir dir;
  {
    auto s = Open(dir.path());
    s->Send(3, Content("Come back to  Quintaro \U0001F534", "2026-05-04 10:00:00"), "default_channel");
  }
  auto s = Open(dir.path());
  ASSERT_EQ(s->List().size(), 1u);
  EXPECT_EQ(s->List()[0].content.text, "Come back to  Quintaro \U0001F534");
  EXPECT_EQ(Delivered(*s, "2026-05-04 10:00:00"), std::vector<int>{3}) << "the next due time is read back at open";
}

// A file that is not a schedule, whether no database at all or one whose table has another shape,
// is kept aside as the preference store's are, with one line saying so, and a fresh schedule starts.
TEST(Notifications, DamagedFileIsKeptAsideAndAFreshScheduleStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"not a database", [](const std::filesystem::path& f) { std::ofstream(f) << std::string(4096, 'Q'); },
       "file is not a database"},
      {"a table of another shape",
       [](const std::filesystem::path& f) {
         auto db = LocalDb::Open(f, "CREATE TABLE notification(id INTEGER PRIMARY KEY, body TEXT);",
                                 LocalDb::Mode::ReadWrite, nullptr);
         ASSERT_TRUE(db);
         db->Exec("INSERT INTO notification VALUES (1, 'theirs')");
       },
       "its table notification is of another shape"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const auto file = SqliteNotificationService::FileIn(dir.path());
    c.make(file);
    const auto before = testing_support::ReadFile(file);
    if (std::string(c.name) == "not a database") {
      std::string error;
      EXPECT_FALSE(ReadNotificationSchedule(dir.path(), &error)) << "the listing never repairs";
      EXPECT_FALSE(error.empty());
    }
    const VirtualClock clock(*ParseDateTime("2026-12-23 10:00:00"));
    std::string error, note;
    auto s = SqliteNotificationService::Open(dir.path(), &error, &note, &clock);
    ASSERT_TRUE(s) << c.name << ": " << error;
    EXPECT_EQ(note, file.string() + " could not be used (" + c.reason +
                        "); kept it as notifications.db.broken-20261223-100000 and started a fresh one")
        << c.name;
    s->Send(1, Content("x", "2026-05-01 10:00:00"), "default_channel");
    EXPECT_EQ(s->List().size(), 1u) << c.name << ": the schedule is kept in the file, not in memory";
    EXPECT_EQ(testing_support::ReadFile(dir / "notifications.db.broken-20261223-100000"), before) << c.name;
  }
}

TEST(Notifications, SessionOnlyScheduleWorksWithoutADataDirectory) {
  auto s = SqliteNotificationService::InMemory();
  ASSERT_TRUE(s);
  s->Send(1, Content("x", "2026-05-01 10:00:00"), "default_channel");
  EXPECT_EQ(Delivered(*s, "2026-05-01 10:00:00"), std::vector<int>{1});
}

TEST(Notifications, ListingAMissingScheduleCreatesNothing) {
  test::TempDir dir;
  std::string error;
  const auto list = ReadNotificationSchedule(dir.path() / "nowhere", &error);
  ASSERT_TRUE(list) << error;
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

NotificationContent Graced(const char* text, const char* fire, NotificationGrace grace) {
  NotificationContent c = Content(text, fire);
  c.grace = grace;
  return c;
}

// A row that fell due while nothing could show it (the machine off, no session) is shown late only
// within its grace; past it, it is missed with the reason, and nothing is shown.
TEST(Notifications, LateRowsAreShownWithinTheirGraceAndMissedBeyondIt) {
  struct Case {
    const char* name;
    NotificationGrace grace;
    const char* fire;
    bool stillTrue;
    const char* reason;  // nullptr: shown
  };
  const char* now = "2026-05-10 18:00:00";
  const Case cases[] = {
      {"a day late is within a day", NotificationGrace::Day, "2026-05-09 18:00:01", true, nullptr},
      {"more than a day late", NotificationGrace::Day, "2026-05-09 18:00:00", true, "more than a day late"},
      {"greeting later on its own date", NotificationGrace::OwnDate, "2026-05-10 00:00:00", true, nullptr},
      {"greeting a day late", NotificationGrace::OwnDate, "2026-05-09 23:59:59", true, "its date has passed"},
      {"free credits 100 days late, still there", NotificationGrace::WhileTrue, "2026-01-30 18:00:00", true, nullptr},
      {"free credits collected meanwhile", NotificationGrace::WhileTrue, "2026-05-10 17:00:00", false, "no longer true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto s = Open(dir.path());
    std::vector<std::string> shown;
    s->SetNotifier(std::make_unique<RecordingNotifier>(shown));
    s->SetStillTrue([&c](int) { return c.stillTrue; });
    s->Send(5, Graced("late", c.fire, c.grace), "default_channel");
    const NotificationEvents events = s->Poll(Local(now));
    const auto row = s->List().at(0);
    if (!c.reason) {
      EXPECT_EQ(events.delivered, std::vector<int>{5});
      EXPECT_EQ(shown, std::vector<std::string>{"late"});
      EXPECT_EQ(row.state, NotificationState::Delivered);
    } else {
      EXPECT_EQ(events.missed, std::vector<int>{5});
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(row.state, NotificationState::Missed);
      EXPECT_EQ(row.reason, c.reason);
      EXPECT_EQ(row.status, NotificationStatus::Unknown) << "the next pause sends it afresh";
    }
  }
}

// The game and the reminder agent each have the schedule open; whichever claims a due row first shows
// it, and the other never does, whatever the order of their looks.
TEST(Notifications, OfTwoProcessesOnTheScheduleOnlyOneShowsARow) {
  test::TempDir dir;
  auto game = Open(dir.path());
  auto agent = Open(dir.path());
  std::vector<std::string> byGame, byAgent;
  game->SetNotifier(std::make_unique<RecordingNotifier>(byGame));
  agent->SetNotifier(std::make_unique<RecordingNotifier>(byAgent));
  game->Send(1, Content("one", "2026-05-01 10:00:00"), "default_channel");
  game->Send(2, Content("two", "2026-05-01 11:00:00"), "default_channel");
  agent->Refresh();

  EXPECT_EQ(Delivered(*agent, "2026-05-01 10:00:00"), std::vector<int>{1});
  EXPECT_TRUE(game->Poll(Local("2026-05-01 10:00:00")).Empty()) << "the game saw it due but lost the claim";
  EXPECT_EQ(Delivered(*game, "2026-05-01 11:00:00"), std::vector<int>{2});
  EXPECT_TRUE(agent->Poll(Local("2026-05-01 11:00:00")).Empty());
  EXPECT_EQ(byGame, std::vector<std::string>{"two"});
  EXPECT_EQ(byAgent, std::vector<std::string>{"one"});
}

// A desktop that refuses (or cannot be reached) leaves the row failed with the reason, told in the
// debug log with its id; with notifications off nothing is handed to the desktop at all.
TEST(Notifications, RefusedDeliveriesAreFailedAndOffMissesWhatFallsDue) {
  test::TempDir dir;
  auto s = Open(dir.path());
  std::string log;
  s->SetLog([&log](std::string_view line) { log += std::string(line) + "\n"; }, "the game");
  std::vector<std::string> shown;
  s->SetNotifier(std::make_unique<RecordingNotifier>(shown, "no session bus: Could not connect"));
  s->Send(1, Content("one", "2026-05-01 10:00:00"), "default_channel");
  EXPECT_EQ(s->Poll(Local("2026-05-01 10:00:00")).failed, std::vector<int>{1});
  EXPECT_EQ(s->List().at(0).state, NotificationState::Failed);
  EXPECT_EQ(s->List().at(0).reason, "no session bus: Could not connect");

  bool off = true;
  s->SetOffSwitch([&off] { return off; });
  s->Send(2, Content("two", "2026-05-01 11:00:00"), "default_channel");
  EXPECT_EQ(s->Poll(Local("2026-05-01 11:00:00")).missed, std::vector<int>{2});
  EXPECT_EQ(s->List().at(1).reason, "notifications are off");
  EXPECT_NE(log.find("notification 1 failed: no session bus: Could not connect"), std::string::npos) << log;
  EXPECT_NE(log.find("notification 2 missed: notifications are off"), std::string::npos) << log;
  EXPECT_TRUE(shown.empty());
}

// A schedule written before rows had states and graces is moved over when it is opened, and listed as
// it is before that.
TEST(Notifications, AScheduleOfTheEarlierLayoutIsReadAndMovedOver) {
  test::TempDir dir;
  {
    auto db = LocalDb::Open(SqliteNotificationService::FileIn(dir.path()),
                            "CREATE TABLE notification(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, title TEXT NOT NULL, "
                            "text TEXT NOT NULL, small_icon TEXT NOT NULL, large_icon TEXT NOT NULL, fire_local TEXT NOT "
                            "NULL, status INTEGER NOT NULL CHECK (status IN (1, 2)));"
                            "CREATE INDEX notification_due ON notification(status, fire_local);"
                            "INSERT INTO notification VALUES (3, 'default_channel', 'Quintaro', 'Come back', 'icon_1', "
                            "'icon_0', '2026-05-04 10:00:00', 1), (101, 'default_channel', 'Quintaro', 'New Year', "
                            "'icon_1', 'icon_0', '2026-01-01 14:00:00', 2);",
                            LocalDb::Mode::ReadWrite, nullptr);
    ASSERT_TRUE(db);
  }
  std::string error;
  const auto before = ReadNotificationSchedule(dir.path(), &error);
  ASSERT_TRUE(before) << error;
  ASSERT_EQ(before->size(), 2u);
  EXPECT_EQ((*before)[0].state, NotificationState::Delivered);
  EXPECT_EQ((*before)[1].state, NotificationState::Scheduled);

  auto s = Open(dir.path());
  ASSERT_TRUE(s);
  const auto after = s->List();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].id, 3);
  EXPECT_EQ(after[1].state, NotificationState::Scheduled);
  EXPECT_EQ(after[1].content.text, "Come back");
  EXPECT_EQ(Delivered(*s, "2026-05-04 10:00:00"), std::vector<int>{3});
}

TEST(NotificationsCommand, ListsTheScheduleAndRejectsBadArguments) {
  test::TempDir dir;
  {
    auto s = Open(dir.path());
    s->Send(101, Content("Lucky New Year\U0001F389 with Quintaro!", "2027-01-01 14:05:00"), "default_channel");
    s->Send(3, Content("Come back", "2026-05-04 10:00:00"), "default_channel");
    s->Send(4, Content("Missing", "2026-05-01 10:00:00"), "default_channel");
    s->Poll(Local("2026-05-05 00:00:00"));
  }
  const auto r = test::RunProgram(QUINTARO_EXE, {"notifications", "--data-dir", dir.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "id\tstatus\tfire (local)\tchannel\ttitle\ttext\treason\n"
            "4\tmissed\t2026-05-01 10:00:00\tdefault_channel\tQuintaro\tMissing\tmore than a day late\n"
            "3\tdelivered\t2026-05-04 10:00:00\tdefault_channel\tQuintaro\tCome back\t\n"
            "101\tscheduled\t2027-01-01 14:05:00\tdefault_channel\tQuintaro\tLucky New Year\U0001F389 with Quintaro!\t\n");

  const auto bad = test::RunProgram(QUINTARO_EXE, {"notifications", "--bogus"});
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_TRUE(bad.out.empty());
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;

  test::TempDir broken;
  std::ofstream(SqliteNotificationService::FileIn(broken.path())) << "not a database at all, not at all....";
  const auto damaged = test::RunProgram(QUINTARO_EXE, {"notifications", "--data-dir", broken.path().string()});
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 1) << damaged.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(broken.path()), {}), 1) << "nothing written";
}

TEST(NotificationsCommand, FollowsTheGamesDataDirectoryRule) {
  test::TempDir home;
#ifdef _WIN32
  const auto data_dir = home / "roaming" / "Quintaro";
  const test::ProgramSetting usual{{{"APPDATA", (home / "roaming").string()}}, {}};
  const test::ProgramSetting relative{{{"APPDATA", "relative\\roaming"}}, {}};
#else
  const auto data_dir = home / "xdg" / "quintaro";
  const test::ProgramSetting usual{{{"HOME", (home / "unused").string()}, {"XDG_DATA_HOME", (home / "xdg").string()}}, {}};
  const test::ProgramSetting relative{{{"HOME", "relative/home"}, {"XDG_DATA_HOME", "also/relative"}}, {}};
#endif
  {
    auto s = Open(data_dir);
    s->Send(7, Content("From the usual directory", "2027-01-01 14:05:00"), "default_channel");
  }
  const auto found = test::RunProgram(QUINTARO_EXE, {"notifications"}, usual);
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_NE(found.out.find("From the usual directory"), std::string::npos) << found.out;

  // A relative HOME (APPDATA on Windows) names no directory (as for the game and `prefs`): nothing is
  // read relative to wherever the command was started.
  const auto refused = test::RunProgram(QUINTARO_EXE, {"notifications"}, relative);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.out.empty()) << refused.out;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

}  // namespace
}  // namespace quintaro
