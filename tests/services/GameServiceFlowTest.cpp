/*
 * Checks the game-service flows against a scripted client that logs each call and holds sign-in
 * handlers until the test answers them. A test runs a flow and compares the log, in some cases
 * answering the sign-in in between, so both the calls and their order are pinned. Spin reports are
 * driven by a table of cases, and a last test ties the order of the real achievement ids to the
 * win types.
 */
#include "services/GameServiceFlow.h"

#include <gtest/gtest.h>

#include <ostream>

#include "services/GameServiceIds.h"
#include "support/CaseNames.h"

namespace quintaro {
namespace {

// Writes down every call; sign-in answers are given by the test.
class ScriptedClient final : public GameServices {
 public:
  // The handler is parked rather than run, so a test can look at the log between the request and
  // its answer.
  void SignIn(SignInMode mode, SignInHandler done) override {
    calls.push_back(mode == SignInMode::Silent ? "sign_in silent" : "sign_in interactive");
    pending.push_back(std::move(done));
  }
  // The query is logged as well, which lets a test prove that a flow did not even ask; calls is
  // mutable because this method is const.
  bool IsSignedIn() const override {
    calls.push_back("is_signed_in");
    return signed_in;
  }
  void ShowLeaderboard(std::string_view id) override { calls.push_back("show_leaderboard " + std::string(id)); }
  void ShowAchievements() override { calls.push_back("show_achievements"); }
  void ReportScore(std::int64_t score, std::string_view id, ReportHandler) override {
    calls.push_back("score " + std::to_string(score) + " " + std::string(id));
  }
  // std::to_string writes a double with six decimals, which is why the table expects 100.000000.
  void ReportAchievementProgress(std::string_view id, double percent, ReportHandler) override {
    calls.push_back("achievement " + std::string(id) + " " + std::to_string(percent));
  }
  // signed_in changes before the handlers run, so a handler that queries the client sees the new
  // state. The list is swapped out first: a handler that signs in again adds to a fresh list,
  // which waits for the next Answer, and does not disturb the loop.
  void Answer(SignInResult r) {
    if (r == SignInResult::Success) signed_in = true;
    for (auto& done : std::exchange(pending, {}))
      if (done) done(r);
  }

  mutable std::vector<std::string> calls;
  std::vector<SignInHandler> pending;
  bool signed_in = false;
};

TEST(GameServiceFlow, StartUpSignInStoresTheFlagOnlyOnSuccess) {
  for (const SignInResult r : {SignInResult::Success, SignInResult::PromptNeeded, SignInResult::NetworkFailure}) {
    ScriptedClient client;
    int stored = 0;
    std::vector<std::string> events;
    SignInAtStart(client, [&] { ++stored; },
                  [&](const std::string&, const TraceFields& f) { events.push_back(std::get<std::string>(f[0].second)); });
    EXPECT_EQ(client.calls, std::vector<std::string>{"sign_in silent"});
    client.Answer(r);
    EXPECT_EQ(stored, r == SignInResult::Success ? 1 : 0) << SignInResultName(r);
    EXPECT_EQ(events, (std::vector<std::string>{"sign_in", "sign_in_result"}));
    EXPECT_EQ(client.calls.size(), 1u) << "no retry";
  }
}

TEST(GameServiceFlow, BoardButtonShowsAtOnceWhenSignedIn) {
  ScriptedClient client;
  client.signed_in = true;
  ShowBoard(client, BoardScreen::Leaderboard, "LB");
  ShowBoard(client, BoardScreen::Achievements, "LB");
  EXPECT_EQ(client.calls, (std::vector<std::string>{"is_signed_in", "show_leaderboard LB", "is_signed_in",
                                                     "show_achievements"}));
}

TEST(GameServiceFlow, BoardButtonSignsInFirstAndShowsOnlyOnSuccess) {
  ScriptedClient client;
  ShowBoard(client, BoardScreen::Leaderboard, "LB");
  client.Answer(SignInResult::Cancelled);
  EXPECT_EQ(client.calls, (std::vector<std::string>{"is_signed_in", "sign_in interactive"}));

  client.calls.clear();
  ShowBoard(client, BoardScreen::Leaderboard, "LB");  // pressed again: prompts again
  client.Answer(SignInResult::Success);
  // There is no second is_signed_in in the log: the successful answer leads straight to the board.
  EXPECT_EQ(client.calls, (std::vector<std::string>{"is_signed_in", "sign_in interactive", "show_leaderboard LB"}));
}

struct ReportCase {
  const char* name;
  int win;
  std::vector<int> types;
  bool signed_in;
  // The complete expected log, in order; an empty list means the client was not touched.
  std::vector<std::string> calls;
};

std::ostream& operator<<(std::ostream& os, const ReportCase& c) { return os << c.name; }

class SpinReports : public ::testing::TestWithParam<ReportCase> {};

// Win type n belongs to index n - 1: type 10 gives A10 at index 9, while type 12 lies past the end
// and gets no achievement.
const std::array<std::string_view, 11> kIds = {"A01", "A02", "A03", "A04", "A05", "A06",
                                               "A07", "A08", "A09", "A10", "A11"};

TEST_P(SpinReports, FollowTheWinAndTheSignIn) {
  const auto& c = GetParam();
  ScriptedClient client;
  client.signed_in = c.signed_in;
  // The value 1000 is what gets reported; the win only decides whether anything is.
  ReportSpinResult(client, c.win, 1000, c.types, "LB", kIds);
  EXPECT_EQ(client.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Settlement, SpinReports,
    ::testing::Values(
        ReportCase{"loss asks nothing", 0, {100}, true, {}},
        ReportCase{"negative win asks nothing", -5, {1}, true, {}},
        ReportCase{"win signed out", 50, {1}, false, {"is_signed_in"}},
        ReportCase{"type 1", 50, {1}, true, {"is_signed_in", "score 1000 LB", "achievement A01 100.000000"}},
        ReportCase{"type 10", 50, {10}, true, {"is_signed_in", "score 1000 LB", "achievement A10 100.000000"}},
        ReportCase{"type 11", 50, {11}, true, {"is_signed_in", "score 1000 LB", "achievement A11 100.000000"}},
        ReportCase{"type 12 scores only", 5, {12}, true, {"is_signed_in", "score 1000 LB"}},
        ReportCase{"type 18 scores only", 2, {18}, true, {"is_signed_in", "score 1000 LB"}}),
    test::CaseName{});

TEST(GameServiceIds, AchievementsAreInWinTypeOrder) {
  // Same rule as in kIds: index 0 is win type 1 and index 10 is win type 11.
  const auto ids = GameServiceIds::Achievements();
  EXPECT_EQ(ids[0], GameServiceIds::achievement_triple_wild);
  EXPECT_EQ(ids[1], GameServiceIds::achievement_red_white_blue_7);
  EXPECT_EQ(ids[5], GameServiceIds::achievement_triple_7);
  EXPECT_EQ(ids[9], GameServiceIds::achievement_red_white_blue);
  EXPECT_EQ(ids[10], GameServiceIds::achievement_triple_red_bar);
  EXPECT_EQ(GameServiceIds::leaderboard_total_wins.size(), 18u);
}

}  // namespace
}  // namespace quintaro
