// What the game says to a screen reader (the page's live region): the result of every spin at its
// settlement and every reward collected, in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/EngagementSession.h"
#include "game/Game.h"
#include "platform/system/System.h"

namespace quintaro {
namespace {

using testing::EngagementSession;
using testing::SessionSetup;

TEST(Announcements, EverySpinsResultAndEveryRewardIsSaid) {
  SessionSetup setup;
  setup.before = [](SecurePrefs& p) { p.SetString("hourly", "2026-12-23 09:00:00"); };
  EngagementSession s(setup);
  s.Run("tap close");
  std::vector<std::string> said;
  for (int spin = 0; spin < 6; ++spin) {
    s.Run("tap spin\nwait 12");
    const auto settles = s.Events("settle");
    ASSERT_EQ(settles.size(), static_cast<std::size_t>(spin + 1));
    const long long win = settles.back().Int("win");
    said.push_back(win == 0 ? "No win" : "Win " + std::to_string(win) + (win == 1 ? " credit" : " credits"));
  }
  ASSERT_NE(std::count(said.begin(), said.end(), "No win"), 6) << "a win among the spins";
  s.Run("tap free\nwait 0.5\ntap hourly");
  said.push_back("Collected 50 credits");
  EXPECT_EQ(s.system->Announced(), said);
}

}  // namespace
}  // namespace quintaro
