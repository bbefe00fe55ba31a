// The game-services account as the game uses it: the silent sign-in at start, the reports after
// settled spins, and the two board buttons of the settings popup with the account's own prompt and
// screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PendingSpin.h"
#include "game/EngagementSession.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "services/GameServiceIds.h"

namespace quintaro {
namespace {

using testing::EngagementSession;
using testing::SessionSetup;
using testing::TraceLine;

// Spins until `spins` have settled, then returns every trace line from the first spin on.
std::vector<TraceLine> Play(EngagementSession& s, int spins) {
  // Startup already left lines in the trace, a sign-in among them. Clearing it here lets callers
  // treat whatever comes back as the work of these spins alone, so a caller can even require that
  // no "games" line appears at all.
  s.trace.lines.clear();
  for (int i = 0; i < spins; ++i) {
    s.Run("tap spin");
    // Steps one frame at a time and stops as soon as the spin is over. The bound of 60 * 60 = 3600
    // frames turns a spin that never ends into a failed expectation below instead of a hung test.
    // No frame runs after the last spin ends, so its reports are returned only if they were traced
    // by then.
    for (int f = 0; f < 60 * 60 && s.game->IsSpinning(); ++f) s.driver->RunFrames(1);
    EXPECT_FALSE(s.game->IsSpinning());
  }
  return testing::Parse(s.trace.lines);
}

// Plays two runs of the game over one store and one directory. The first start finds no account,
// so its silent sign-in fails and leaves "Authenticated" unset; the player then makes an account
// by hand, and the second start must find it and record the success.
TEST(EngagementGames, SilentSignInAtStartNeedsAnAccountAndRecordsSuccess) {
  test::TempDir dir;
  MemoryStore store;
  {
    // The inner scope ends this session before the second one opens the same store and directory,
    // as a restart of the game would.
    EngagementSession first({.store = &store, .dir = &dir.path()});
    const auto result = first.Events("games", "sign_in_result");
    ASSERT_EQ(first.Events("games", "sign_in").size(), 1u);
    EXPECT_EQ(first.Events("games", "sign_in")[0].Str("mode"), "silent");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NE(result[0].Str("result"), "success");
    EXPECT_EQ(first.prefs.GetString("Authenticated", ""), "");
    EXPECT_EQ(first.Popups("sign_in", true), 0) << "a silent sign-in never prompts";
    // The player makes the account from the achievements button.
    first.Run("tap close\ntap settings\ntap achievements\nwait 0.1\ntap ok\nwait 0.1");
    EXPECT_EQ(first.Popups("achievements", true), 1);
  }
  EngagementSession second({.store = &store, .dir = &dir.path()});
  const auto result = second.Events("games", "sign_in_result");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].Str("result"), "success");
  EXPECT_EQ(second.prefs.GetString("Authenticated", ""), "True");
}

// Splits the trace into groups, each a settle line with the "games" lines up to the next settle,
// and checks each group against a total kept by the test. With wins of 5, 0 and 2 the scores
// reported would be 5, nothing, then 7.
TEST(EngagementGames, WinsAreReportedWhileSignedInAndLossesAskNothing) {
  EngagementSession s({.seed = 11, .games = GamesOverride::SignedIn});
  s.Run("tap close");
  const auto lines = Play(s, 30);
  const auto ids = GameServiceIds::Achievements();

  std::int64_t total = 0;
  int wins = 0, achievements = 0, losses = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].Event() != "settle") continue;
    // The reports follow their settlement directly.
    std::vector<TraceLine> reports;
    // Only "games" lines are gathered; other events between two settlements are passed over, so
    // the trace may gain other lines without upsetting the counts below.
    for (std::size_t j = i + 1; j < lines.size() && lines[j].Event() != "settle"; ++j)
      if (lines[j].Event() == "games") reports.push_back(lines[j]);
    const int win = static_cast<int>(lines[i].Int("win"));
    const int type = static_cast<int>(lines[i].Int("type"));
    total += win;
    if (win == 0) {
      ++losses;
      EXPECT_TRUE(reports.empty()) << "a losing spin reports nothing";
      continue;
    }
    ++wins;
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(reports[0].Str("what"), "score");
    EXPECT_EQ(reports[0].Str("board"), GameServiceIds::leaderboard_total_wins);
    EXPECT_EQ(reports[0].Int("score"), total) << "the leaderboard gets the running total of wins";
    // Win types count from 1 and the ids from 0, so type 11 is checked against ids[10]. Types from
    // 12 up still pay and still report a score, but have no achievement.
    if (type <= 11) {
      ++achievements;
      ASSERT_EQ(reports.size(), 2u);
      EXPECT_EQ(reports[1].Str("what"), "achievement");
      EXPECT_EQ(reports[1].Str("id"), ids[static_cast<std::size_t>(type - 1)]);
      EXPECT_DOUBLE_EQ(reports[1].Num("progress"), 100.0);
    } else {
      EXPECT_EQ(reports.size(), 1u) << "type " << type << " carries no achievement";
    }
  }
  // The loop checks nothing for a kind of spin that never came up, so these three make sure the
  // seed gave a loss, a win and a win with an achievement.
  ASSERT_GT(wins, 0);
  ASSERT_GT(losses, 0);
  ASSERT_GT(achievements, 0) << "pick a seed whose spins include a combination with an achievement";
  EXPECT_EQ(s.prefs.GetLong("WinAll", 0), total);
  EXPECT_EQ(s.services->Games().Leaderboard(GameServiceIds::leaderboard_total_wins).score, total);
}

TEST(EngagementGames, ASpinRecoveredAtStartIsReportedOnceTheSignInHasAnswered) {
  // Three red sevens, decided at a tap the last run never settled.
  const std::array<int, REEL_SIZE> stops{6, 8, 12};
  // The type and the win are taken from the engine's own result for these stops at bet 3, so the
  // stored spin agrees with what the reels show.
  const MachineModel m = SettledModel({stops, 0, 0, 3});
  const PendingSpin spin{stops, m.win_type[0][0], m.win_machine[0], 3};
  // A type above 11 carries no achievement, and the id looked up at the end would not exist.
  ASSERT_LE(spin.type, 11);
  EngagementSession s({.before = [&](SecurePrefs& p) {
                         p.SetLong("Credit", 497);
                         p.SetLong("WinAll", 100);
                         p.SetString("PendingSpin", FormatPendingSpin(spin));
                       },
                       .games = GamesOverride::SignedIn});
  // No script is run: every line here comes from the start itself, with the stored spin already in
  // the preferences.
  const auto lines = testing::Parse(s.trace.lines);
  std::vector<std::string> order;
  for (const auto& l : lines)
    if (l.Event() == "recovered" || l.Event() == "start" || l.Event() == "games") order.push_back(l.Event() + " " + l.Str("what"));
  // The recovery comes before the sign-in is even asked for, yet its score and achievement must
  // wait for the sign-in result. "recovered " and "start " end in a space because those lines
  // carry no "what" value.
  EXPECT_EQ(order, (std::vector<std::string>{"recovered ", "games sign_in", "start ", "games sign_in_result", "games score",
                                             "games achievement"}));
  const auto score = s.Events("games", "score");
  ASSERT_EQ(score.size(), 1u);
  // The score is the stored total of 100 plus this win, not the win alone.
  EXPECT_EQ(score[0].Int("score"), 100 + spin.win);
  EXPECT_EQ(s.Events("games", "achievement")[0].Str("id"), GameServiceIds::Achievements()[static_cast<std::size_t>(spin.type - 1)]);
  // Only the win is added to the stored 497; the bet of 3 is not taken a second time.
  EXPECT_EQ(s.prefs.GetLong("Credit", 0), 497 + spin.win);
}

// Uses the same seed and number of spins as the signed-in test. The total must be above zero, or
// the run would hold no win that could have been reported.
TEST(EngagementGames, NothingIsReportedWhileSignedOutButTheTotalStillGrows) {
  EngagementSession s({.seed = 11, .games = GamesOverride::SignedOut});
  s.Run("tap close");
  const auto lines = Play(s, 30);
  std::int64_t total = 0;
  for (const auto& l : lines) {
    EXPECT_NE(l.Event(), "games") << l.text;
    if (l.Event() == "settle") total += l.Int("win");
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(s.prefs.GetLong("WinAll", 0), total);
}

// The prompt lies over the settings popup, and a key press must be used up by the prompt alone;
// passed on, it would close the settings as well.
TEST(EngagementGames, EscapeCancelsTheSignInPrompt) {
  EngagementSession s;
  s.Run("tap close\ntap settings\ntap leaderboard\nwait 0.1");
  ASSERT_EQ(s.Popups("sign_in", true), 1);
  s.Run("key escape\nwait 0.1");
  EXPECT_EQ(s.Popups("sign_in", false), 1);
  EXPECT_FALSE(s.services->Games().IsSignedIn());
  EXPECT_EQ(s.Popups("settings", false), 0) << "one press, one answer";
}

// The popup counts run from the start of the session, so a second prompt makes the count 2, and a
// count still at 2 at the end shows that no third one opened.
TEST(EngagementGames, BoardButtonsPromptWhenSignedOutAndShowTheBoardOnlyAfterAcceptance) {
  EngagementSession s;
  s.Run("tap close\ntap settings");
  // Counted after the settings popup is open, so the difference is the sound of the board button
  // alone.
  const auto sounds = s.Events("sound").size();
  s.Run("tap leaderboard\nwait 0.1");
  EXPECT_EQ(s.Events("sound").size(), sounds + 1) << "the button sound";
  EXPECT_EQ(s.Popups("sign_in", true), 1);

  // Cancelled: nothing shows, and the next press asks again.
  s.Run("tap cancel\nwait 0.1");
  EXPECT_EQ(s.Popups("sign_in", false), 1);
  EXPECT_EQ(s.Popups("leaderboard", true), 0);
  EXPECT_FALSE(s.services->Games().IsSignedIn());
  s.Run("tap leaderboard\nwait 0.1");
  EXPECT_EQ(s.Popups("sign_in", true), 2);

  // Accepted: the local account is made and the board opens over the settings popup.
  s.Run("tap ok\nwait 0.1");
  EXPECT_TRUE(s.services->Games().IsSignedIn());
  ASSERT_EQ(s.Popups("leaderboard", true), 1);
  const auto screen = s.Events("games", "screen");
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].Int("score"), -1) << "no score reported yet";

  // Its close goes, then "close" is the settings popup's again.
  s.Run("tap close");
  EXPECT_EQ(s.Popups("leaderboard", false), 1);
  EXPECT_EQ(s.Popups("settings", false), 0);
  s.Run("tap close");
  EXPECT_EQ(s.Popups("settings", false), 1);

  // Signed in now: the achievements come straight up, no prompt.
  s.Run("wait 1\ntap settings\ntap achievements\nwait 0.1");
  EXPECT_EQ(s.Popups("sign_in", true), 2);
  EXPECT_EQ(s.Popups("achievements", true), 1);
  EXPECT_EQ(s.Events("games", "screen").back().Int("unlocked"), 0);
}

// Every text of a popup, in drawing order.
void Texts(Node* root, std::vector<std::string>& out) {
  // A node's own text comes before its children's, and children follow in index order. Empty
  // labels are left out, so they need no place in the expected lists.
  if (auto* l = root->GetComponent<Label>(); l && !l->Text().empty()) out.push_back(l->Text());
  for (int i = 0; i < root->ChildCount(); ++i) Texts(root->Child(i), out);
}
// Takes the last child of the layer as the newest popup. The layer must have a child, so callers
// first assert that the popup they want has opened.
std::vector<std::string> NewestPopupTexts(EngagementSession& s) {
  Node* layer = s.app->GetScene().Find("BannerView");
  std::vector<std::string> out;
  Texts(layer->Child(layer->ChildCount() - 1), out);
  return out;
}

// Nothing of the settings popup under a board screen shows: the screen looks the same with the
// popup taken away.
TEST(EngagementGames, TheBoardScreensHideThePopupUnderThem) {
  EngagementSession s({.games = GamesOverride::SignedIn});
  Node* settings = s.app->GetScene().Find("InfoView");
  // Counts the pixels that change when the settings popup is switched off. No frame is run between
  // the two captures, so the popup is the only thing changed between them. It is switched on again
  // because the taps that follow need it.
  auto differing = [&] {
    s.app->Draw();
    const Sprite over = s.app->Capture();
    settings->SetActive(false);
    s.app->Draw();
    const Sprite alone = s.app->Capture();
    settings->SetActive(true);
    int n = 0;
    for (int y = 0; y < over.Height(); ++y)
      for (int x = 0; x < over.Width(); ++x) n += over.PixelRgba(x, y) != alone.PixelRgba(x, y);
    return n;
  };
  s.Run("tap close\nwait 0.1\ntap settings");
  // With no board open the popup must make a visible difference; otherwise the zero expected below
  // would prove nothing.
  ASSERT_GT(differing(), 1000) << "the popup is drawn";
  for (const char* board : {"leaderboard", "achievements"}) {
    s.Run(std::string("tap ") + board + "\nwait 0.1");
    ASSERT_EQ(s.Popups(board, true), 1);
    EXPECT_EQ(differing(), 0) << board;
    // Closes the board so that the next round can reach the other button on the settings popup.
    s.Run("tap close");
  }
}

// Compares whole lists of texts, so an extra, missing or reordered label fails too. The first
// session covers a new account without a score, the second an account with a score and two
// achievements.
TEST(EngagementGames, TheAccountsScreensSayWhatTheyShow) {
  {
    EngagementSession s;
    s.Run("tap close\ntap settings\ntap leaderboard\nwait 0.1");
    ASSERT_EQ(s.Popups("sign_in", true), 1);
    EXPECT_EQ(NewestPopupTexts(s),
              (std::vector<std::string>{"Sign in",
                                        "Keep your Total Wins and Achievements in a player account on this computer?",
                                        "SIGN IN", "CANCEL"}));
    s.Run("tap ok\nwait 0.1");
    ASSERT_EQ(s.Popups("leaderboard", true), 1);
    EXPECT_EQ(NewestPopupTexts(s),
              (std::vector<std::string>{"LEADERBOARD", "Total Wins", "1.  Player", "Win to put your total here!"}));
  }
  EngagementSession s({.games = GamesOverride::SignedIn});
  LocalGameServices& games = s.services->Games();
  const auto ids = GameServiceIds::Achievements();
  // Reports straight to the account instead of spinning, which gives a score long enough to need
  // its thousands separators: 1234567 is shown as 1,234,567.
  games.ReportScore(1234567, GameServiceIds::leaderboard_total_wins, {});
  games.ReportAchievementProgress(ids[0], 100.0, {});
  // Unlocking the first and the last of the eleven shows up a list that is shifted or reversed in
  // part, since only rows 0 and 10 may read "UNLOCKED".
  games.ReportAchievementProgress(ids[10], 100.0, {});
  s.Run("tap close\nwait 0.1\ntap settings\ntap leaderboard\nwait 0.1");
  ASSERT_EQ(s.Popups("leaderboard", true), 1);
  EXPECT_EQ(NewestPopupTexts(s), (std::vector<std::string>{"LEADERBOARD", "Total Wins", "1.  Player", "1,234,567",
                                                            "Your best total on this computer."}));
  s.Run("tap close\ntap achievements\nwait 0.1");
  ASSERT_EQ(s.Popups("achievements", true), 1);
  std::vector<std::string> rows{"ACHIEVEMENTS"};
  const char* titles[] = {"Triple Wild",      "Red, White & Blue 7s", "Triple Red 7",          "Triple White 7",
                          "Triple Blue 7",    "Any Triple 7",         "Red, White & Blue Bars", "Triple Blue Bar",
                          "Triple White Bar", "Red, White & Blue",    "Triple Red Bar"};
  // Each achievement gives two texts, its title and then its state, so with the heading the list
  // holds 1 + 2 * 11 = 23. The titles stand in the order of the ids, which is also that of win
  // types 1 to 11.
  for (int t = 0; t < 11; ++t) {
    rows.push_back(titles[t]);
    rows.push_back(t == 0 || t == 10 ? "UNLOCKED" : "LOCKED");
  }
  EXPECT_EQ(NewestPopupTexts(s), rows);
}

}  // namespace
}  // namespace quintaro
