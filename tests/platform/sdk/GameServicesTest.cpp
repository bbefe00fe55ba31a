#include "platform/sdk/GameServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "platform/store/LocalDb.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

// One board and two achievements are known; reports for other ids are answered with false.
GameServicesConfig Config(GamesOverride o = GamesOverride::None) {
  GameServicesConfig c;
  c.leaderboard_id = "BOARD0000000000001";
  c.achievement_ids = {"ACH000000000000001", "ACH000000000000002"};
  c.override = o;
  return c;
}

class LocalGamesTest : public ::testing::Test {
 protected:
  // Services made in one test share the directory and the clock. In `g = Make()` the new service
  // is built before the old one is destroyed, so both have the same account file for a moment.
  std::unique_ptr<LocalGameServices> Make(GamesOverride o = GamesOverride::None) {
    return std::make_unique<LocalGameServices>(dir_.path(), Config(o), clock_);
  }
  // Signs in and returns the outcome, as the frame loop would deliver it.
  static std::optional<SignInResult> SignIn(LocalGameServices& g, SignInMode mode) {
    // Stays empty when the single Poll brings no result, as with an interactive sign-in that waits
    // for its prompt.
    std::optional<SignInResult> got;
    g.SignIn(mode, [&](SignInResult r) { got = r; });
    EXPECT_FALSE(got) << "results arrive from Poll, not from the call";
    g.Poll();
    return got;
  }

  test::TempDir dir_;
  // A fixed time makes unlock times and the names of files kept aside exact.
  VirtualClock clock_{*ParseDateTime("2026-05-01 10:00:00")};
};

TEST_F(LocalGamesTest, SilentSignInNeedsAnAccountThatTheInteractivePromptMakes) {
  auto g = Make();
  EXPECT_EQ(SignIn(*g, SignInMode::Silent), SignInResult::PromptNeeded);
  EXPECT_FALSE(g->IsSignedIn());

  int prompts = 0;
  g->SetPromptHandler([&] { ++prompts; });
  std::optional<SignInResult> got;
  g->SignIn(SignInMode::Interactive, [&](SignInResult r) { got = r; });
  g->Poll();
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(g->PromptPending());
  EXPECT_FALSE(got) << "waits for the player";
  // Answering the prompt creates the account but still only queues the result; the callback runs
  // in the Poll below.
  g->AnswerPrompt(true);
  EXPECT_FALSE(got);
  g->Poll();
  EXPECT_EQ(got, SignInResult::Success);
  EXPECT_TRUE(g->IsSignedIn());

  // A later start finds the account and signs in silently.
  g = Make();
  // Having an account is not the same as being signed in: each new service starts signed out and
  // must ask again.
  EXPECT_FALSE(g->IsSignedIn());
  EXPECT_EQ(SignIn(*g, SignInMode::Silent), SignInResult::Success);
  EXPECT_TRUE(g->IsSignedIn());
}

TEST_F(LocalGamesTest, CancelledPromptFailsAndTheNextPressPromptsAgain) {
  auto g = Make();
  int prompts = 0;
  g->SetPromptHandler([&] { ++prompts; });
  std::vector<SignInResult> got;
  g->SignIn(SignInMode::Interactive, [&](SignInResult r) { got.push_back(r); });
  g->SignIn(SignInMode::Interactive, [&](SignInResult r) { got.push_back(r); });  // a second press meanwhile
  g->Poll();
  EXPECT_EQ(prompts, 1) << "one prompt for both presses";
  g->AnswerPrompt(false);
  g->Poll();
  // Both presses shared one prompt, yet each callback gets its own answer.
  EXPECT_EQ(got, (std::vector<SignInResult>{SignInResult::Cancelled, SignInResult::Cancelled}));
  EXPECT_FALSE(g->IsSignedIn());
  EXPECT_FALSE(g->HasAccount());

  // An empty callback is accepted. That a prompt opens again shows that the earlier cancel is not
  // remembered.
  g->SignIn(SignInMode::Interactive, {});
  g->Poll();
  EXPECT_EQ(prompts, 2);
  g->AnswerPrompt(false);
  g->Poll();
  g->AnswerPrompt(true);  // no prompt open: ignored
  EXPECT_FALSE(g->IsSignedIn());
}

struct OverrideCase {
  GamesOverride mode;
  bool account_before;
  SignInResult silent;
  bool signed_in_after;
};

std::ostream& operator<<(std::ostream& os, const OverrideCase& c) {
  return os << "override " << static_cast<int>(c.mode) << (c.account_before ? " with account" : " without account");
}

class GamesOverrides : public LocalGamesTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(GamesOverrides, DecideTheSilentSignIn) {
  const auto& c = GetParam();
  // Makes the account with a service that has no override. Poll is never called, so the account
  // must be stored by AnswerPrompt itself.
  if (c.account_before) {
    auto g = Make();
    g->SignIn(SignInMode::Interactive, {});
    g->AnswerPrompt(true);
  }
  auto g = Make(c.mode);
  EXPECT_EQ(SignIn(*g, SignInMode::Silent), c.silent);
  EXPECT_EQ(g->IsSignedIn(), c.signed_in_after);
}

// The overrides win over the file in both directions: signed-in succeeds without an account, while
// signed-out and fail hold even when one exists.
INSTANTIATE_TEST_SUITE_P(
    Qa, GamesOverrides,
    ::testing::Values(OverrideCase{GamesOverride::None, false, SignInResult::PromptNeeded, false},
                      OverrideCase{GamesOverride::None, true, SignInResult::Success, true},
                      OverrideCase{GamesOverride::SignedIn, false, SignInResult::Success, true},
                      OverrideCase{GamesOverride::SignedOut, true, SignInResult::PromptNeeded, false},
                      OverrideCase{GamesOverride::Fail, true, SignInResult::InternalFailure, false}));

// The match is exact, including case. Unknown or empty text gives no value rather than
// GamesOverride::None, so a caller can tell a mistake from a choice.
TEST(GamesOverrideText, ParsesTheThreeValuesOnly) {
  EXPECT_EQ(ParseGamesOverride("signed-in"), GamesOverride::SignedIn);
  EXPECT_EQ(ParseGamesOverride("signed-out"), GamesOverride::SignedOut);
  EXPECT_EQ(ParseGamesOverride("fail"), GamesOverride::Fail);
  EXPECT_FALSE(ParseGamesOverride("Signed-In"));
  EXPECT_FALSE(ParseGamesOverride(""));
}

TEST_F(LocalGamesTest, FailModeRefusesTheInteractivePromptToo) {
  auto g = Make(GamesOverride::Fail);
  int prompts = 0;
  g->SetPromptHandler([&] { ++prompts; });
  EXPECT_EQ(SignIn(*g, SignInMode::Interactive), SignInResult::InternalFailure);
  EXPECT_EQ(prompts, 0);
}

TEST_F(LocalGamesTest, ReportsAreRecordedOnlyWhileSignedIn) {
  auto g = Make();
  std::vector<bool> results;
  auto note = [&](bool ok) { results.push_back(ok); };
  g->ReportScore(500, "BOARD0000000000001", note);
  g->Poll();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(g->Leaderboard("BOARD0000000000001").score);

  g->SignIn(SignInMode::Interactive, {});
  g->AnswerPrompt(true);
  g->Poll();
  results.clear();
  g->ReportScore(500, "BOARD0000000000001", note);
  g->ReportScore(300, "BOARD0000000000001", note);  // the board keeps the best
  g->ReportScore(900, "NOT-A-BOARD-000000", note);
  g->ReportAchievementProgress("ACH000000000000002", 100.0, note);
  g->ReportAchievementProgress("ACH000000000000002", 40.0, note);  // never goes back
  g->ReportAchievementProgress("ACH000000000000009", 100.0, note);
  g->Poll();
  // In call order: 500 is taken, 300 is accepted without lowering the best, the unknown board
  // fails, 100 is taken, 40 is accepted while progress stays at 100, and the unknown achievement
  // fails. True means the report was accepted, not that a value changed.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, false}));
  EXPECT_EQ(g->Leaderboard("BOARD0000000000001").score, 500);

  // Kept across restarts, as a platform account would be.
  g = Make();
  const auto a = g->Achievements();
  ASSERT_EQ(a.entries.size(), 2u);
  // Both configured achievements are listed in their configured order, including the one with no
  // progress, which has no unlock time.
  EXPECT_EQ(a.entries[0].progress, 0.0);
  EXPECT_FALSE(a.entries[0].unlocked);
  EXPECT_EQ(a.entries[1].progress, 100.0);
  EXPECT_EQ(a.entries[1].unlocked, clock_.UtcNow());
  EXPECT_EQ(g->Leaderboard("BOARD0000000000001").score, 500);
}

TEST_F(LocalGamesTest, ScreensAreHandedToTheUiOnlyWhenSignedIn) {
  auto g = Make(GamesOverride::SignedIn);
  std::vector<GameServicesScreen> screens;
  g->SetScreenHandler([&](const GameServicesScreen& s) { screens.push_back(s); });
  g->ShowLeaderboard("BOARD0000000000001");
  g->Poll();
  // The request made while signed out is dropped, not kept: after signing in, exactly the two new
  // screens arrive.
  EXPECT_TRUE(screens.empty()) << "not signed in yet";

  SignIn(*g, SignInMode::Silent);
  g->ReportScore(1234, "BOARD0000000000001", {});
  g->ShowLeaderboard("BOARD0000000000001");
  g->ShowAchievements();
  EXPECT_TRUE(screens.empty());
  g->Poll();
  ASSERT_EQ(screens.size(), 2u);
  const auto& board = std::get<LeaderboardScreen>(screens[0]);
  EXPECT_EQ(board.leaderboard_id, "BOARD0000000000001");
  // The score was reported just before the screen was asked for, with no Poll between, and is
  // already on it.
  EXPECT_EQ(board.score, 1234);
  EXPECT_EQ(board.player_name, "Player");
  EXPECT_EQ(std::get<AchievementsScreen>(screens[1]).entries.size(), 2u);
}

// An account file holding a table of ours in another shape is kept aside as the preference store's
// are, with one line saying so, and a fresh account file starts.
TEST_F(LocalGamesTest, AnAccountFileOfAnotherShapeIsKeptAside) {
  const auto file = LocalGameServices::FileIn(dir_.path());
  {
    // The table has the name the service uses but other columns. The block closes the database
    // before the service opens the same file.
    auto db = LocalDb::Open(file, "CREATE TABLE account(name TEXT);", LocalDb::Mode::ReadWrite, nullptr);
    ASSERT_TRUE(db);
  }
  auto g = Make(GamesOverride::SignedIn);
  EXPECT_EQ(g->OpenNote(), file.string() +
                               " could not be used (its table account is of another shape); kept it as "
                               "games.db.broken-20260501-100000 and started a fresh one");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "games.db.broken-20260501-100000"));
  EXPECT_EQ(SignIn(*g, SignInMode::Silent), SignInResult::Success);
  EXPECT_TRUE(g->HasAccount()) << "kept in the file";
}

TEST_F(LocalGamesTest, UnusableAccountFileFallsBackToThisSessionOnly) {
  // The data directory is a file: nothing can be created there.
  const auto blocked = dir_ / "blocked";
  std::ofstream(blocked) << "x";
  LocalGameServices g(blocked, Config(GamesOverride::SignedIn), clock_);
  EXPECT_FALSE(g.OpenNote().empty());
  std::optional<SignInResult> got;
  g.SignIn(SignInMode::Silent, [&](SignInResult r) { got = r; });
  g.Poll();
  EXPECT_EQ(got, SignInResult::Success);
  // The service must work from memory and leave the blocking file as it was, with its single byte.
  EXPECT_EQ(std::filesystem::file_size(blocked), 1u);
}

}  // namespace
}  // namespace quintaro
