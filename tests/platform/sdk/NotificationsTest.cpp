/*
 * Tests the notification schedule kept in a database file, the desktop notifier that shows
 * entries, and the command that lists them. Send, Update and Cancel change entries by id, and
 * Poll, given a local time, delivers what is due and marks it delivered. Opening for use repairs:
 * a file that cannot be used is set aside and replaced. The listing only reads, so it reports such
 * a file and leaves the directory alone. The command tests run the real program as a separate
 * process against directories filled here.
 */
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

// The result is not checked before use, so the text must be a valid date and time.
LocalTime Local(const char* text) { return *ParseLocalDateTime(text); }

NotificationContent Content(const char* text, const char* fire) {
  return NotificationContent{"Quintaro", text, "icon_1", "icon_0", Local(fire)};
}

// The service owns its notifier, so the texts go to a vector held by the test, which can read them
// after handing the notifier over.
class RecordingNotifier final : public DesktopNotifier {
 public:
  explicit RecordingNotifier(std::vector<std::string>& shown) : shown_(shown) {}
  void Show(const NotificationContent& c) override { shown_.push_back(c.text); }

 private:
  std::vector<std::string>& shown_;
};

std::unique_ptr<SqliteNotificationService> Open(const std::filesystem::path& dir) {
  std::string error;
  auto s = SqliteNotificationService::Open(dir, &error);
  // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void. The
  // error text is printed on failure.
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

  // One second early delivers nothing; the exact second does. Entry two was due at 11:00 and is
  // delivered by the Poll at midnight, so a late Poll catches up instead of missing it.
  EXPECT_EQ(s->Poll(Local("2026-05-01 09:59:59")), 0);
  EXPECT_EQ(s->Poll(Local("2026-05-01 10:00:00")), 1);
  EXPECT_EQ(s->Status(1), NotificationStatus::Delivered);
  EXPECT_EQ(s->Status(2), NotificationStatus::Scheduled);
  EXPECT_EQ(s->Poll(Local("2026-05-01 10:30:00")), 0);
  EXPECT_EQ(s->Poll(Local("2026-05-02 00:00:00")), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two"}));
  // An id that was never sent is Unknown, which differs from one already delivered.
  EXPECT_EQ(s->Status(3), NotificationStatus::Unknown);
}

TEST(Notifications, UpdateMovesAScheduledOneAndSendReplaces) {
  test::TempDir dir;
  auto s = Open(dir.path());
  s->Send(7, Content("first", "2026-05-01 10:00:00"), "default_channel");
  s->Update(7, Content("moved", "2026-06-01 10:00:00"), "default_channel");
  // Sending with an id already in use replaces the entry, so the list keeps one row with the
  // newest text and time.
  s->Send(7, Content("again", "2026-07-01 10:00:00"), "default_channel");
  const auto list = s->List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].content.text, "again");
  EXPECT_EQ(list[0].content.fire_time, Local("2026-07-01 10:00:00"));
  // The earlier fire times are gone: nothing falls due before the new one.
  EXPECT_EQ(s->Poll(Local("2026-06-15 00:00:00")), 0);

  // Delivers entry 7. Update changes only entries still scheduled, so the "late" text below is
  // ignored, while Cancel also removes a delivered one.
  s->Poll(Local("2026-08-01 00:00:00"));
  s->Update(7, Content("late", "2026-09-01 10:00:00"), "default_channel");  // not scheduled any more
  EXPECT_EQ(s->List()[0].content.text, "again");
  s->Cancel(7);
  EXPECT_TRUE(s->List().empty());
}

TEST(Notifications, ScheduleSurvivesReopening) {
  test::TempDir dir;
  {
    // The block destroys the first service, so what the second one finds must come from the file.
    // The emoji and the double space check that the text is kept exactly.
    auto s = Open(dir.path());
    s->Send(3, Content("Come back to  Quintaro \U0001F534", "2026-05-04 10:00:00"), "default_channel");
  }
  auto s = Open(dir.path());
  ASSERT_EQ(s->List().size(), 1u);
  EXPECT_EQ(s->List()[0].content.text, "Come back to  Quintaro \U0001F534");
  EXPECT_EQ(s->Poll(Local("2026-05-04 10:00:00")), 1) << "the next due time is read back at open";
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
         // Inside a lambda a failed ASSERT leaves just the lambda; the test itself goes on with
         // its next step.
         ASSERT_TRUE(db);
         db->Exec("INSERT INTO notification VALUES (1, 'theirs')");
       },
       "its table notification is of another shape"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const auto file = SqliteNotificationService::FileIn(dir.path());
    c.make(file);
    // Taken before anything opens the file, to prove at the end that the copy kept aside has the
    // same bytes.
    const auto before = testing_support::ReadFile(file);
    if (std::string(c.name) == "not a database") {
      std::string error;
      EXPECT_FALSE(ReadNotificationSchedule(dir.path(), &error)) << "the listing never repairs";
      EXPECT_FALSE(error.empty());
    }
    // The suffix of the kept file comes from this clock: 2026-12-23 10:00:00 becomes
    // 20261223-100000.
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

// The in-memory schedule needs no directory and delivers by the same rules, but nothing of it is
// left after the service is gone.
TEST(Notifications, SessionOnlyScheduleWorksWithoutADataDirectory) {
  auto s = SqliteNotificationService::InMemory();
  ASSERT_TRUE(s);
  s->Send(1, Content("x", "2026-05-01 10:00:00"), "default_channel");
  EXPECT_EQ(s->Poll(Local("2026-05-01 10:00:00")), 1);
}

TEST(Notifications, ListingAMissingScheduleCreatesNothing) {
  test::TempDir dir;
  std::string error;
  const auto list = ReadNotificationSchedule(dir.path() / "nowhere", &error);
  // A missing schedule counts as an empty one and not as an error, so the result holds a list with
  // no entries.
  ASSERT_TRUE(list) << error;
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

// A stand-in notifier that writes its arguments, one per line, to a file.
TEST(Notifications, DesktopNotifierPassesTextAsArgumentsNotThroughAShell) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no notifier program; the stand-in is a shell script";
#else
  test::TempDir dir;
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  // The stand-in writes into a pipe: reading it to its end is waiting for the notifier to finish.
  const auto log = dir / "args.fifo";
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  {
    // The block closes the script before it is run, since Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream script(bin / "notify-send");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string() << "'\n";
  }
  std::filesystem::permissions(bin / "notify-send", std::filesystem::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // A relative and an empty entry come first, and the search must get past both to the absolute
  // one. PATH is put back before Show, so the notifier has to start the program by what Find
  // found.
  quintaro::testing_support::SetEnv("PATH", ("relative/dir::" + bin.string()).c_str());
  auto notifier = SpawnDesktopNotifier::Find(dir.path() / "icons");
  quintaro::testing_support::SetEnv("PATH", old_path.c_str());
  ASSERT_TRUE(notifier);

  const std::string marker = (dir / "pwned").string();
  notifier->Show(Content(("-x $(touch " + marker + "); touch " + marker).c_str(), "2026-05-01 10:00:00"));
  // Opening the pipe for reading blocks until the script opens it for writing, so no sleep is
  // needed.
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  notifier.reset();
  // The leading "--" ends the options, so a text that begins with "-x" is not taken as one. The
  // title and text each arrive as a single argument with the shell characters untouched, and the
  // missing marker file shows that no command in them ran.
  EXPECT_EQ(text, "--\nQuintaro\n-x $(touch " + marker + "); touch " + marker + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
#endif
}

TEST(Notifications, NoNotifierWhenNoneIsOnThePath) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no notifier program to look for";
#endif
  test::TempDir dir;
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The directory is empty, so no notifier can be found whatever the machine has installed.
  quintaro::testing_support::SetEnv("PATH", dir.path().string());
  EXPECT_FALSE(SpawnDesktopNotifier::Find(dir.path()));
  quintaro::testing_support::SetEnv("PATH", old_path.c_str());
}

TEST(NotificationsCommand, ListsTheScheduleAndRejectsBadArguments) {
  test::TempDir dir;
  {
    auto s = Open(dir.path());
    s->Send(101, Content("Lucky New Year\U0001F389 with Quintaro!", "2027-01-01 14:05:00"), "default_channel");
    s->Send(3, Content("Come back", "2026-05-04 10:00:00"), "default_channel");
    // Past the time of entry 3 and before that of 101, so the listing shows one of each status.
    // Entry 3 is printed first although it was sent second, and stays listed after delivery.
    s->Poll(Local("2026-05-05 00:00:00"));
  }
  const auto r = test::RunProgram(QUINTARO_EXE, {"notifications", "--data-dir", dir.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "id\tstatus\tfire (local)\tchannel\ttitle\ttext\n"
            "3\tdelivered\t2026-05-04 10:00:00\tdefault_channel\tQuintaro\tCome back\n"
            "101\tscheduled\t2027-01-01 14:05:00\tdefault_channel\tQuintaro\tLucky New Year\U0001F389 with Quintaro!\n");

  const auto bad = test::RunProgram(QUINTARO_EXE, {"notifications", "--bogus"});
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_TRUE(bad.out.empty());
  // One line break means one line of error text, with nothing on standard output for a caller to
  // mistake for a listing.
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;

  test::TempDir broken;
  std::ofstream(SqliteNotificationService::FileIn(broken.path())) << "not a database at all, not at all....";
  const auto damaged = test::RunProgram(QUINTARO_EXE, {"notifications", "--data-dir", broken.path().string()});
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 1) << damaged.err;
  // The damaged file is still the sole entry in its directory: the command made no kept-aside copy
  // and no fresh schedule.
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
  // HOME points to a directory without a schedule, so finding the entry proves that XDG_DATA_HOME
  // is preferred.
  const test::ProgramSetting usual{{{"HOME", (home / "unused").string()}, {"XDG_DATA_HOME", (home / "xdg").string()}}, {}};
  const test::ProgramSetting relative{{{"HOME", "relative/home"}, {"XDG_DATA_HOME", "also/relative"}}, {}};
#endif
  {
    // The data directory does not exist yet under the temporary home, so Open has to create it.
    auto s = Open(data_dir);
    s->Send(7, Content("From the usual directory", "2027-01-01 14:05:00"), "default_channel");
  }
  const auto found = test::RunProgram(QUINTARO_EXE, {"notifications"}, usual);
  EXPECT_EQ(found.exit_code, 0) << found.err;
  EXPECT_NE(found.out.find("From the usual directory"), std::string::npos) << found.out;

  // A relative HOME (APPDATA on Windows) names no directory (as for the game and `prefs`): nothing is
  // read relative to wherever the command was started.
  const auto refused = test::RunProgram(QUINTARO_EXE, {"notifications"}, relative);
  // Code 2 marks a setting that names no directory, as distinct from 1 for a schedule that cannot
  // be read.
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.out.empty()) << refused.out;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

}  // namespace
}  // namespace quintaro
