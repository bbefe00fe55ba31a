#include "platform/system/BuildSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quintaro::settings {

TEST(BuildSettings, IdsHaveTheirConfiguredForms) {
  EXPECT_EQ(PrefsSaltHex().size(), 16u);
  EXPECT_EQ(PrefsKeyPhrase().size(), 33u);
  EXPECT_EQ(PrefsValuePhrase().size(), 33u);
  EXPECT_EQ(AdTestDeviceId().size(), 32u);
  EXPECT_EQ(VideoAndroidGameId().size(), 7u);
  EXPECT_EQ(LeaderboardId().size(), 18u);
  std::set<std::string_view> distinct;
  for (auto id : AchievementIds()) {
    EXPECT_EQ(id.size(), 18u) << id;
    distinct.insert(id);
  }
  EXPECT_EQ(distinct.size(), 11u);
}

}  // namespace quintaro::settings
