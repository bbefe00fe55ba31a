/*
 * Checks where the engagement services keep their data, depending on the directories they are
 * given. With no data directory, account and schedule must work in memory and leave the working
 * directory empty; with one, the test looks at which picture cache folder is chosen.
 */
#include "services/EngagementServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace quintaro {
namespace {

// Runs the body with the working directory somewhere empty, and puts it back.
class InEmptyWorkingDirectory {
 public:
  // The old directory is saved in the initializer list, before the body switches away from it.
  InEmptyWorkingDirectory() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
  // Runs before dir_ is destroyed, so the temporary directory is no longer the working directory
  // by then.
  ~InEmptyWorkingDirectory() { std::filesystem::current_path(previous_); }
  const std::filesystem::path& Path() const { return dir_.path(); }

 private:
  test::TempDir dir_;
  std::filesystem::path previous_;
};

TEST(EngagementServices, WithoutADataDirectoryEverythingIsKeptForTheSessionOnly) {
  // Declared first so that it is destroyed last, after the services have shut down.
  InEmptyWorkingDirectory cwd;
  VirtualClock clock(*ParseDateTime("2026-12-23 10:00:00"));
  EngagementServices services({}, clock, std::make_unique<RecordingSystem>());

  // The account and the schedule still work, in memory.
  bool signedIn = false;
  // The prompt is accepted from within its own handler, so the interactive sign-in needs no user
  // interface.
  services.Games().SetPromptHandler([&] { services.Games().AnswerPrompt(true); });
  services.Games().SignIn(SignInMode::Interactive, [&](SignInResult r) { signedIn = r == SignInResult::Success; });
  for (int i = 0; i < 3; ++i) services.Games().Poll();
  EXPECT_TRUE(signedIn);
  NotificationContent content;
  content.fire_time = clock.LocalNow();
  services.Notifications().Send(3, content, "default_channel");
  EXPECT_EQ(services.Notifications().Status(3), NotificationStatus::Scheduled);

  // Nothing lands in whatever directory the game was started from.
  EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
  EXPECT_FALSE(services.PromotionAvailable());
  ASSERT_EQ(services.Notes().size(), 3u);
  EXPECT_NE(services.Notes()[0].find("session only"), std::string::npos) << services.Notes()[0];
}

TEST(EngagementServices, PicturesGetAFolderOfTheirOwnWhenTheCacheIsTheDataDirectory) {
  test::TempDir dir;
  VirtualClock clock(*ParseDateTime("2026-12-23 10:00:00"));
  EngagementOptions same;
  same.dataDir = dir / "quintaro";
  same.cacheDir = dir / "quintaro";
  // Equal paths get "cache" appended, while a separate cache path is used unchanged.
  EXPECT_EQ(EngagementServices(same, clock, std::make_unique<RecordingSystem>()).CacheDir(), dir / "quintaro" / "cache");
  EngagementOptions apart = same;
  apart.cacheDir = dir / "cache-home";
  EXPECT_EQ(EngagementServices(apart, clock, std::make_unique<RecordingSystem>()).CacheDir(), dir / "cache-home");
}

}  // namespace
}  // namespace quintaro
