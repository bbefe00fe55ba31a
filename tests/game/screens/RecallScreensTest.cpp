// The pay table and the recall of the last spins on screen: how they open (the glass, P, H) and
// close, and that what they show is the machine's table and the store's recall.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/WinEvaluation.h"
#include "game/StoredRecall.h"
#include "platform/scene/KeyboardFocus.h"
#include "platform/scene/Label.h"
#include "platform/system/NumberFormat.h"
#include "support/GameSession.h"

namespace quintaro {
namespace {

using testing::GameSession;
using testing::WithPrefs;

std::vector<std::string> Texts(Node* n) {
  std::vector<std::string> out;
  if (!n || !n->ActiveInHierarchy()) return out;
  if (auto* l = n->GetComponent<Label>(); l && !l->Text().empty()) out.push_back(l->Text());
  for (int i = 0; i < n->ChildCount(); ++i)
    for (auto& t : Texts(n->Child(i))) out.push_back(std::move(t));
  return out;
}

Node* Newest(GameSession& s) {
  Node* view = s.app->GetScene().Find("GameView");
  return view->Child(view->ChildCount() - 1);
}

void Key(GameSession& s, const char* key) {
  std::string error;
  ASSERT_TRUE(s.driver->Execute(std::string("key ") + key, error)) << error;
}

TEST(PayTableScreen, TheGlassAndPOpenEveryRowWithThePaysOfEachBet) {
  GameSession s;
  s.Tap("close");
  ASSERT_TRUE(s.Tap("paytable"));
  ASSERT_EQ(s.Popups("paytable", true), 1);
  // The pays, row by row in the order the table is tried, one per bet.
  std::vector<std::string> pays;
  for (const std::string& t : Texts(Newest(s)))
    if (t.find_first_not_of("0123456789,") == std::string::npos) pays.push_back(t);
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 13, 17, 18};
  std::vector<std::string> want;
  for (int type : order)
    for (int bet = 1; bet <= MAXBET; ++bet) want.push_back(FormatAmount(WinAmount(type, bet)));
  EXPECT_EQ(pays, want);

  Key(s, "escape");
  EXPECT_EQ(s.Popups("paytable", false), 1);
  // P is the glass's key: Tab passes the glass over, so keyboard tours stop where they did.
  const auto tabStops = s.game->Focus()->Focusable();
  EXPECT_EQ(std::count(tabStops.begin(), tabStops.end(), s.TapNode("paytable")), 0);
  EXPECT_EQ(std::count(tabStops.begin(), tabStops.end(), s.TapNode("spin")), 1);
  Key(s, "p");
  EXPECT_EQ(s.Popups("paytable", true), 2);
  s.Tap("close");
  // Covered by another popup, the glass takes no tap and P does nothing.
  s.Tap("settings");
  Key(s, "p");
  Key(s, "h");
  EXPECT_EQ(s.Popups("paytable", true), 2);
  EXPECT_EQ(s.Popups("history", true), 0);
}

TEST(RecallScreen, HShowsTheStoredSpinsNewestFirstWithTheRecoveredMarked) {
  GameSession s(WithPrefs([](SecurePrefs& p) {
    AddToRecall(p, RecallOf("2026-12-23 09:00:00", 3, {6, 8, 12}, 300, 897, false));
    AddToRecall(p, RecallOf("2026-12-23 09:01:00", 2, {6, 19, 4}, 897, 895, true));
  }));
  s.Tap("close");
  Key(s, "h");
  ASSERT_EQ(s.Popups("history", true), 1);
  const std::vector<std::string> texts = Texts(Newest(s));
  auto at = [&](const std::string& t) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == t) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at("09:01:00"), 0);
  ASSERT_GE(at("09:00:00"), 0);
  EXPECT_LT(at("09:01:00"), at("09:00:00"));
  EXPECT_LT(at("RECOVERED"), at("09:00:00")) << "the newest, recovered spin is marked";
  EXPECT_GE(at("TRIPLE RED 7"), 0);
  EXPECT_GE(at("WON 600"), 0);
  EXPECT_GE(at("300 \u2192 897"), 0);
  EXPECT_GE(at("NO WIN"), 0);
  Key(s, "escape");
  EXPECT_EQ(s.Popups("history", false), 1);
}

TEST(RecallScreen, AfterTwelveSpinsHShowsTheLastTen) {
  GameSession s;
  s.Tap("close");
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(s.Tap("spin"));
    for (int f = 0; f < 60 * 30 && s.game->IsSpinning(); ++f) s.Frames(1);
  }
  ASSERT_EQ(s.Events("settle").size(), 12u);
  Key(s, "h");
  int entries = 0;
  for (const std::string& t : Texts(Newest(s))) entries += t.starts_with("BET ");
  EXPECT_EQ(entries, 10);
}

TEST(OptionsPage, QuickPlayIsSwitchedAndHistoryOpenedThere) {
  GameSession s;
  s.Tap("close");
  s.Tap("settings");
  s.Tap("options");
  ASSERT_TRUE(s.Tap("quickplay"));
  EXPECT_EQ(s.prefs.GetString("isQuickPlay", ""), "True");
  ASSERT_EQ(s.Events("quick_play_switch").size(), 1u);
  EXPECT_TRUE(s.Events("quick_play_switch")[0].Bool("on"));

  // The recall opens over the options page and gives the settings' close button its name back.
  ASSERT_TRUE(s.Tap("history"));
  ASSERT_EQ(s.Popups("history", true), 1);
  ASSERT_TRUE(s.Tap("close"));
  EXPECT_EQ(s.Popups("history", false), 1);
  ASSERT_TRUE(s.Tap("back"));
  ASSERT_TRUE(s.Tap("close"));
  EXPECT_EQ(s.Popups("settings", false), 1);
  s.Wait(2);
  if (s.TapNode("adclose")) s.Tap("adclose");
  s.Wait(1);

  // Switched on, a press while the reels turn hurries them.
  s.Tap("spin");
  s.Wait(0.3);
  s.Tap("spin");
  EXPECT_EQ(s.Events("hurry").size(), 1u);
}

}  // namespace
}  // namespace quintaro
