// The popups on the real game: the rules of the first starts, the free credits popup and its
// three rewards, the settings popup's sound switch and the store review request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "game/Game.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "support/GameSession.h"
#include "support/GlyphContrast.h"
#include "ui/Blink.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"

namespace quintaro {
namespace {

using testing::GameSession;
using testing::WithPrefs;
using testing::WithStore;

constexpr const char* REVIEW_LINK = "market://details?id=com.osterkin.pelkamo";

// Both timed rewards already due when the game starts.
void BothRewardsDue(SecurePrefs& p) {
  p.SetString("hourly", "2026-12-23 09:00:00");
  p.SetString("daily", "2026-12-22 10:00:00");
}

bool Usable(GameSession& s, const char* tap) {
  Node* n = s.TapNode(tap);
  return n && n->GetComponent<Button>()->IsInteractable();
}

std::string Text(Label* label) { return label ? label->Text() : "<none>"; }

Label* FindLabel(Node* root, const std::string& text) {
  if (!root) return nullptr;
  if (auto* l = root->GetComponent<Label>(); l && l->Text() == text) return l;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (Label* found = FindLabel(root->Child(i), text)) return found;
  return nullptr;
}

bool Blinking(const GameSession& s) {
  const Blink* b = s.game->FreeCreditBlink();
  return b->IsBlinking() && !b->IsPaused();
}

TEST(RulesPopup, GreetsTheFirstSixStartsOnly) {
  MemoryStore kept;
  for (int start = 1; start <= 8; ++start) {
    GameSession s(WithStore(&kept));
    EXPECT_EQ(s.Popups("rules", true), start <= 6 ? 1 : 0) << "start " << start;
    EXPECT_EQ(s.prefs.GetInt("OpenCount", -1), start);
    if (start > 6) continue;
    // Its close removes the whole popup, silently, and the machine can be used again.
    s.ClearTrace();
    EXPECT_FALSE(s.Tap("spin"));
    EXPECT_TRUE(s.Tap("close"));
    s.Frames(1);
    EXPECT_EQ(s.Popups("rules", false), 1);
    EXPECT_TRUE(s.Events("sound").empty());
    EXPECT_EQ(s.TapNode("close"), nullptr);  // destroyed with the popup
    EXPECT_TRUE(s.Tap("spin"));
  }
}

TEST(RulesPopup, TheRulesAreaOpensItAgain) {
  GameSession s;
  s.Tap("close");
  EXPECT_TRUE(s.Tap("rules"));
  EXPECT_EQ(s.Popups("rules", true), 2);
  EXPECT_FALSE(s.Tap("rules"));  // the open popup covers the area
}

TEST(FreeCredits, FreshInstallCountsDownToTheFirstRewards) {
  GameSession s;
  s.Tap("close");
  s.Tap("free");
  EXPECT_TRUE(s.game->IsFreeView());
  // The first frame has begun when the game starts, so the parts of a second already gone are
  // dropped from the remaining time.
  EXPECT_EQ(Text(s.game->HourlyText()), "00:09:59");
  EXPECT_EQ(Text(s.game->DailyText()), "00:59:59");
  EXPECT_FALSE(Usable(s, "hourly"));
  EXPECT_FALSE(Usable(s, "daily"));
  // The label turns at each whole second of the clock, and the due times are whole seconds.
  s.Wait(1);
  EXPECT_EQ(Text(s.game->HourlyText()), "00:09:59");
  s.Wait(1);
  EXPECT_EQ(Text(s.game->HourlyText()), "00:09:58");
  EXPECT_EQ(Text(s.game->DailyText()), "00:59:58");
  // The 4-hour reward falls due ten minutes after the first start, while the popup is open.
  s.Wait(597);
  EXPECT_FALSE(s.game->IsHourly());
  EXPECT_EQ(Text(s.game->HourlyText()), "00:00:01");
  s.Wait(1);
  EXPECT_TRUE(s.game->IsHourly());
  EXPECT_TRUE(Usable(s, "hourly"));
  EXPECT_FALSE(s.game->HourlyText()->GetNode().ActiveSelf());
  EXPECT_FALSE(s.game->IsDaily());
  EXPECT_EQ(s.Events("reward_due").size(), 1u);
}

TEST(FreeCredits, BothDueAreOfferedAtOnceAndTheFreeButtonBlinks) {
  GameSession s(WithPrefs(BothRewardsDue));
  s.Tap("close");
  s.Frames(2);
  // Before the popup has been opened in this run, nothing is due and the button stays still.
  EXPECT_FALSE(Blinking(s));
  s.Tap("free");
  EXPECT_TRUE(s.game->IsHourly());
  EXPECT_TRUE(s.game->IsDaily());
  EXPECT_TRUE(Usable(s, "hourly"));
  EXPECT_TRUE(Usable(s, "daily"));
  EXPECT_EQ(Text(s.TapNode("hourly")->GetComponentInChildren<Label>()), "Get 50 Credits");
  EXPECT_EQ(Text(s.TapNode("daily")->GetComponentInChildren<Label>()), "Get 250 Credits");
  s.Frames(3);
  EXPECT_TRUE(Blinking(s));

  // With both taken, the blinking stops from the next frame on.
  s.Tap("hourly");
  s.Frames(1);
  EXPECT_TRUE(Blinking(s));
  s.Tap("daily");
  s.Frames(1);
  EXPECT_FALSE(Blinking(s));
}

TEST(FreeCredits, TakingTheFourHourRewardPaysAndStoresAtOnce) {
  GameSession s(WithPrefs(BothRewardsDue));
  s.Tap("close");
  s.Tap("free");
  s.ClearTrace();
  const UtcTime pressed = s.Now();
  s.Tap("hourly");

  // The main meter shows the new total at once; the popup's counter counts up to it.
  EXPECT_EQ(s.game->Credit(), 350);
  EXPECT_EQ(s.game->CreditCounter()->Current(), 350);
  EXPECT_EQ(s.game->FreeCreditCounter()->Current(), 300);
  EXPECT_EQ(s.prefs.GetLong("Credit", 0), 350);
  EXPECT_EQ(s.prefs.GetString("hourly", ""), FormatDateTime(pressed + std::chrono::hours(4)));
  EXPECT_FALSE(s.game->IsHourly());
  EXPECT_FALSE(Usable(s, "hourly"));

  s.Wait(1);
  EXPECT_EQ(Text(s.game->HourlyText()), "03:59:59");
  s.Wait(5);
  const auto counts = s.Events("count");
  ASSERT_FALSE(counts.empty());
  for (const auto& c : counts) EXPECT_EQ(c.Str("counter"), "free");
  EXPECT_EQ(counts.front().Int("value"), 301);
  EXPECT_EQ(counts.back().Int("value"), 350);
  EXPECT_EQ(counts.size(), 50u);  // fifty steps of one
  EXPECT_EQ(s.game->FreeCreditCounter()->Current(), 350);

  // The clock and the sound: credit sound delayed 0.1 s, then the click.
  const auto sounds = s.Events("sound");
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].Str("clip"), "creditSound");
  EXPECT_NEAR(sounds[0].Num("delay"), 0.1, 1e-6);
  EXPECT_EQ(sounds[1].Str("clip"), "buttonSound");

  // An unusable reward button changes nothing.
  s.Tap("hourly");
  EXPECT_EQ(s.game->Credit(), 350);
}

TEST(FreeCredits, TheDailyRewardCountsDownADayLess) {
  GameSession s(WithPrefs(BothRewardsDue));
  s.Tap("close");
  s.Tap("free");
  const UtcTime pressed = s.Now();
  s.Tap("daily");
  EXPECT_EQ(s.game->Credit(), 550);
  EXPECT_EQ(s.prefs.GetLong("Credit", 0), 550);
  EXPECT_EQ(s.prefs.GetString("daily", ""), FormatDateTime(pressed + std::chrono::hours(24)));
  s.Wait(1);
  EXPECT_EQ(Text(s.game->DailyText()), "23:59:59");
  EXPECT_TRUE(s.game->IsHourly());  // the other reward is still on offer
}

// Takes both timed rewards in a session of its own.
void CollectBoth(GameSession& s) {
  s.Tap("close");
  s.Tap("free");
  s.Tap("hourly");
  s.Tap("daily");
}

// Moves the UTC clock by `by` and runs one frame, so the countdowns look at it.
void ClockJump(GameSession& s, std::chrono::seconds by) {
  s.driver->MoveClock(by);
  s.Frames(1);
}

// Rewards taken while the clock was wrong (far ahead, even past the last four-digit year) wait one
// period from the next start at the right time, never longer, and the countdowns say so.
TEST(FreeCredits, AClockThatWasAheadCostsAtMostOnePeriod) {
  using namespace std::chrono;
  const struct {
    const char* collected;
    const char* stored_hourly;
  } cases[] = {
      {"9999-12-31 23:00:00", "9999-12-31 23:59:59"},  // both due moments fall in the year 10000
      {"2027-01-03 12:00:00", "2027-01-03 16:00:00"},  // ten days ahead of the restart below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collected);
    MemoryStore kept;
    {
      auto o = WithStore(&kept).Before(BothRewardsDue);
      o.now = c.collected;
      GameSession ahead(o);
      CollectBoth(ahead);
      EXPECT_EQ(ahead.prefs.GetString("hourly", ""), c.stored_hourly);
    }
    auto o = WithStore(&kept);
    o.now = "2026-12-24 12:00:00";
    GameSession s(o);
    EXPECT_EQ(s.prefs.GetString("hourly", ""), "2026-12-24 16:00:00");
    EXPECT_EQ(s.prefs.GetString("daily", ""), "2026-12-25 12:00:00");
    s.Tap("close");
    s.Tap("free");
    EXPECT_FALSE(s.game->IsHourly());
    EXPECT_FALSE(s.game->IsDaily());
    EXPECT_EQ(Text(s.game->HourlyText()), "04:00:00");
    EXPECT_EQ(Text(s.game->DailyText()), "24:00:00");

    ClockJump(s, hours(4) - seconds(2));
    EXPECT_FALSE(s.game->IsHourly());
    EXPECT_EQ(Text(s.game->HourlyText()), "00:00:01");
    ClockJump(s, seconds(2));
    EXPECT_TRUE(s.game->IsHourly());
    EXPECT_FALSE(s.game->IsDaily());
    ClockJump(s, hours(20) - seconds(1));
    EXPECT_FALSE(s.game->IsDaily());
    ClockJump(s, seconds(2));
    EXPECT_TRUE(s.game->IsDaily());
  }
}

// The clock set back while the game runs, with the popup open: the next frame brings both
// countdowns back within their periods and stores the moments they now count to.
TEST(FreeCredits, AClockSetBackWhileRunningCostsAtMostOnePeriod) {
  using namespace std::chrono;
  GameSession s(WithPrefs(BothRewardsDue));
  CollectBoth(s);
  ClockJump(s, -days(3));
  EXPECT_EQ(Text(s.game->HourlyText()), "04:00:00");
  EXPECT_EQ(Text(s.game->DailyText()), "24:00:00");
  EXPECT_EQ(s.prefs.GetString("hourly", ""), FormatDateTime(s.Now() + hours(4)));
  EXPECT_EQ(s.prefs.GetString("daily", ""), FormatDateTime(s.Now() + hours(24)));
  ClockJump(s, hours(4) + seconds(1));
  EXPECT_TRUE(s.game->IsHourly());
}

TEST(FreeCredits, CountdownsStandStillWhileThePopupIsHidden) {
  GameSession s;
  s.Tap("close");
  s.Tap("free");
  s.Tap("close");
  s.Wait(11 * 60);  // the 4-hour reward fell due meanwhile
  EXPECT_FALSE(s.game->IsHourly());
  EXPECT_EQ(Text(s.game->HourlyText()), "00:09:59");
  s.Tap("free");
  s.Frames(1);
  EXPECT_TRUE(s.game->IsHourly());
  EXPECT_TRUE(Usable(s, "hourly"));
}

TEST(FreeCredits, ACompletedVideoPaysThirtyAndSkipsTheNextInterstitial) {
  GameSession s;
  s.Tap("close");
  s.Tap("free");
  s.SettleAds();
  s.Tap("video");
  EXPECT_EQ(s.AdCount("rewarded show"), 1);
  s.Wait(21);  // a rewarded video plays 20 s and cannot be skipped
  EXPECT_EQ(s.AdCount("rewarded result true"), 1);
  EXPECT_EQ(s.game->Credit(), 330);
  EXPECT_EQ(s.prefs.GetLong("Credit", 0), 330);

  // A second video in the same opening pays again.
  s.SettleAds();
  s.Tap("video");
  s.Wait(21);
  EXPECT_EQ(s.game->Credit(), 360);

  s.ClearTrace();
  s.Tap("close");
  s.Frames(1);
  EXPECT_FALSE(s.game->IsFreeView());
  EXPECT_EQ(s.Popups("free", false), 1);
  EXPECT_EQ(s.Popups("wait", true), 0);
  EXPECT_EQ(s.AdCount("interstitial show"), 0);

  // The next close without a new video shows the interstitial again.
  s.Tap("free");
  s.Tap("close");
  EXPECT_EQ(s.Popups("wait", true), 1);
  EXPECT_EQ(s.AdCount("interstitial show"), 1);
}

// The first spin ever is lucky (one draw for its length) and never broken; these stops rest
// without a nudge on white bars, (60, 62, 60): triple white bar, 75 credits at bet 3, which the
// main meter counts up for almost six seconds.
void ScriptTripleWhiteBar(testing::QueuedRandom& random) {
  for (int v : {7, 8, 10, 2}) random.Push(v);
}

// Runs frames until the spin has settled (bounded).
void UntilSettled(GameSession& s) {
  for (int i = 0; i < 60 * 10 && s.Events("settle").empty(); ++i) s.Frames(1);
  ASSERT_EQ(s.Events("settle").size(), 1u);
}

TEST(FreeCredits, ClosingThePopupBeforeItsCountEndsStillEndsTheSpin) {
  // A reward taken while a win is counted up cuts the main meter's count short, so the popup's
  // own count has to end the spin. Closed before that count is over, the popup is hidden and its
  // counter stands still: the spin must end all the same, or no spin can ever start again.
  GameSession s(WithPrefs(BothRewardsDue).Ads("interstitial=nofill,video=nofill"));
  ScriptTripleWhiteBar(s.random);
  s.Tap("close");
  ASSERT_TRUE(s.Tap("spin"));
  UntilSettled(s);
  ASSERT_EQ(s.Events("settle")[0].Int("win"), 75);
  ASSERT_TRUE(s.game->IsSpinning());

  s.Tap("free");
  s.Tap("hourly");
  s.Wait(0.5);
  s.Tap("close");
  s.Wait(10);
  EXPECT_FALSE(s.game->IsSpinning());
  EXPECT_EQ(s.Events("spin_end").size(), 1u);
  EXPECT_EQ(s.game->Credit(), 300 - 3 + 75 + 50);
  // Reopened later, the popup shows the total at once, and the machine plays on.
  s.Tap("free");
  EXPECT_EQ(s.game->FreeCreditCounter()->Current(), 422);
  s.Tap("close");
  EXPECT_TRUE(s.Tap("spin"));
  EXPECT_EQ(s.Events("spin").size(), 2u);
}

TEST(FreeCredits, ClosingThePopupBeforeTheSpinSettlesLeavesTheEndToTheSpin) {
  // Taken while the reels still turn, the reward's count is cut by the close; the spin is not
  // over then, and it ends when the main meter has counted its own win up.
  GameSession s(WithPrefs(BothRewardsDue).Ads("interstitial=nofill,video=nofill"));
  ScriptTripleWhiteBar(s.random);
  s.Tap("close");
  ASSERT_TRUE(s.Tap("spin"));
  s.Tap("free");
  s.Tap("hourly");
  s.Tap("close");
  EXPECT_TRUE(s.game->IsSpinning());
  UntilSettled(s);
  EXPECT_TRUE(s.game->IsSpinning());
  s.Wait(4);
  EXPECT_TRUE(s.game->IsSpinning());  // still counting the 75 up
  s.Wait(3);
  EXPECT_FALSE(s.game->IsSpinning());
  EXPECT_EQ(s.game->CreditCounter()->Current(), 300 - 3 + 50 + 75);
  EXPECT_EQ(s.Events("spin_end").size(), 1u);
}

TEST(FreeCredits, TooFewCreditsOpenThePopupOnce) {
  GameSession s(WithPrefs([](SecurePrefs& p) { p.SetLong("Credit", 0); }));
  EXPECT_EQ(s.game->Credit(), 0);
  s.Tap("close");
  EXPECT_TRUE(s.Tap("spin"));
  EXPECT_TRUE(s.game->IsFreeView());
  EXPECT_FALSE(s.game->IsSpinning());
  // A second request while it is open (a key, or the bet button under the backdrop) opens nothing.
  s.game->StartSpin();
  s.game->OnMaxBet();
  EXPECT_EQ(s.Popups("free", true), 1);
  EXPECT_EQ(s.game->Credit(), 0);
}

TEST(SettingsPopup, TheSoundSwitchStoresItsStateAndSilencesTheReels) {
  GameSession s;
  s.Tap("close");
  s.Tap("spin");
  ASSERT_TRUE(s.game->IsSpinning());
  s.Tap("settings");
  EXPECT_EQ(s.Popups("settings", true), 1);
  Label* label = s.TapNode("sound")->GetComponentInChildren<Label>();
  EXPECT_EQ(Text(label), "SOUND ON");

  s.ClearTrace();
  s.Tap("sound");
  EXPECT_FALSE(s.game->IsSound());
  EXPECT_EQ(s.prefs.GetString("isSound", ""), "False");
  EXPECT_EQ(Text(label), "SOUND OFF");
  EXPECT_EQ(label->GetColor(), (Color{1, 1, 0.7f, 1}));
  // The running reel sound stops at once, and the click is not heard.
  const auto stops = s.SoundStops();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].rfind("Sounds/reelSound", 0), 0u) << stops[0];
  EXPECT_EQ(s.Events("sound").size(), 0u);

  s.Tap("sound");
  EXPECT_TRUE(s.game->IsSound());
  EXPECT_EQ(s.prefs.GetString("isSound", ""), "True");
  EXPECT_EQ(Text(label), "SOUND ON");
  ASSERT_EQ(s.Events("sound").size(), 1u);
  EXPECT_EQ(s.Events("sound")[0].Str("clip"), "buttonSound");
}

TEST(SettingsPopup, StartsSilentWhenStoredOff) {
  GameSession s(WithPrefs([](SecurePrefs& p) { p.SetString("isSound", "False"); }));
  Node* sound = s.TapNode("sound");
  Label* label = sound->GetComponentInChildren<Label>();
  EXPECT_EQ(Text(label), "SOUND OFF");
  EXPECT_EQ(label->GetColor(), (Color{1, 1, 0.7f, 1}));
  EXPECT_EQ(sound->GetComponent<Image>()->GetSprite(), Sprite::Load("Images/bt_gray"));
  s.Tap("close");
  s.Tap("spin");
  s.Wait(3);
  EXPECT_TRUE(s.Events("sound").empty());
}

// Screenshots of the switch before and after a tap: "SOUND OFF" pale yellow on the grey button,
// "SOUND ON" white on the green one, each in a 400 x 80 box with a black outline at 0.7, and each
// standing out at least 4.5 : 1 from what is drawn right around its letters.
TEST(SettingsPopup, TheSoundSwitchShowsItsWordsInTheirColours) {
  GameSession s(WithPrefs([](SecurePrefs& p) { p.SetString("isSound", "False"); }));
  s.Tap("close");
  s.Tap("settings");
  Node* sound = s.TapNode("sound");
  Label* label = sound->GetComponentInChildren<Label>();
  struct State {
    const char* text;
    Color color;
    const char* sprite;
  };
  const State states[] = {{"SOUND OFF", Color{1, 1, 0.7f, 1}, "Images/bt_gray"},
                          {"SOUND ON", Color::White(), "Images/bt_green"},
                          {"SOUND OFF", Color{1, 1, 0.7f, 1}, "Images/bt_gray"}};
  for (std::size_t i = 0; i < std::size(states); ++i) {
    if (i > 0) s.Tap("sound");
    const State& want = states[i];
    EXPECT_EQ(Text(label), want.text);
    EXPECT_EQ(label->GetColor(), want.color) << want.text;
    EXPECT_EQ(label->OutlineColor(), (Color{0, 0, 0, 0.7f})) << want.text;
    EXPECT_EQ(label->GetNode().Size(), (Vec2{400, 80})) << want.text;
    EXPECT_EQ(sound->GetComponent<Image>()->GetSprite(), Sprite::Load(want.sprite)) << want.text;
    s.app->Draw();
    const Sprite shot = s.app->Capture();
    ASSERT_TRUE(shot);
    const testing::GlyphLook look = testing::LookOnScreen(shot, s.app->PixelsPerUnit(), s.game->Canvas(), *label);
    EXPECT_GT(look.fill, 100) << want.text << ": its letters are drawn in its colour";
    EXPECT_GE(look.contrast, 4.5) << want.text;
  }
}

TEST(SettingsPopup, ClosingAlwaysGoesThroughTheInterstitial) {
  GameSession s;
  s.Tap("close");
  s.SettleAds();
  // Both the settings button and the main screen's leaderboard button open it.
  for (const char* opener : {"settings", "leaderboard"}) {
    s.ClearTrace();
    ASSERT_TRUE(s.Tap(opener)) << opener;
    EXPECT_EQ(s.Popups("settings", true), 1);
    EXPECT_TRUE(s.Tap("close"));
    EXPECT_EQ(s.Popups("settings", false), 1);
    EXPECT_EQ(s.Popups("wait", true), 1);
    EXPECT_EQ(s.AdCount("interstitial show"), 1);
    // The cover's words in their 200 x 80 box, drawn smaller to fit it on one line.
    Label* wait = FindLabel(s.app->GetScene().Find("GameView"), "PLEASE WAIT...");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->GetNode().Size(), (Vec2{200, 80}));
    EXPECT_EQ(wait->GetColor(), Color::White());
    const Rect ink = wait->InkBounds();
    EXPECT_GE(ink.x, -100);
    EXPECT_LE(ink.Right(), 100);
    EXPECT_LE(wait->DrawnFontSize(), 40);
    s.Frames(2);
    EXPECT_EQ(s.Popups("wait", false), 0);  // waiting for the ad
    EXPECT_TRUE(s.Tap("adclose"));
    s.Frames(2);
    EXPECT_EQ(s.Popups("wait", false), 1);
    s.SettleAds();
  }
}

TEST(SettingsPopup, ClosedDuringASpinItsInterstitialWaitsForTheSpinsEnd) {
  GameSession s;
  s.Tap("close");
  s.SettleAds();
  s.ClearTrace();
  ASSERT_TRUE(s.Tap("spin"));
  s.Tap("settings");
  s.Tap("close");
  // The popup goes at once; nothing covers the reels while they turn.
  EXPECT_EQ(s.Popups("settings", false), 1);
  EXPECT_EQ(s.Popups("wait", true), 0);
  EXPECT_EQ(s.AdCount("interstitial show"), 0);
  for (int i = 0; i < 60 * 60 && s.game->IsSpinning(); ++i) s.Frames(1);
  ASSERT_FALSE(s.game->IsSpinning());
  // Then the cover and the ad, after the spin's end; the continuation runs as ever.
  ASSERT_EQ(s.Popups("wait", true), 1);
  EXPECT_EQ(s.AdCount("interstitial show"), 1);
  const auto lines = s.Events("popup");
  EXPECT_GE(lines.back().Num("t"), s.Events("spin_end").at(0).Num("t"));
  EXPECT_TRUE(s.Tap("adclose"));
  s.Frames(2);
  EXPECT_EQ(s.Popups("wait", false), 1);
  // Only once: the next spin brings no ad of its own.
  s.ClearTrace();
  ASSERT_TRUE(s.Tap("spin"));
  for (int i = 0; i < 60 * 60 && s.game->IsSpinning(); ++i) s.Frames(1);
  EXPECT_EQ(s.Popups("wait", true), 0);
}

// How a button is drawn: the means over its pixels of their luminance (0..255) and of how far green
// stands out of them (green less the larger of red and blue): a green button reads as "go".
struct ButtonLook {
  double luminance = 0, green = 0;
};
ButtonLook LookOf(GameSession& s, Node* button) {
  s.app->Draw();
  const Sprite shot = s.app->Capture();
  const float ppu = s.app->PixelsPerUnit();
  const Vec2 canvas = s.game->Canvas(), at = button->WorldPosition(), size = button->Size();
  const int x0 = static_cast<int>((at.x - size.x / 2 + canvas.x / 2) * ppu), x1 = static_cast<int>((at.x + size.x / 2 + canvas.x / 2) * ppu);
  const int y0 = static_cast<int>((canvas.y / 2 - at.y - size.y / 2) * ppu), y1 = static_cast<int>((canvas.y / 2 - at.y + size.y / 2) * ppu);
  ButtonLook look;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = shot.PixelRgba(x, y);
      const int r = p >> 24 & 255, g = p >> 16 & 255, b = p >> 8 & 255;
      look.luminance += 0.2126 * r + 0.7152 * g + 0.0722 * b;
      look.green += g - std::max(r, b);
      ++n;
    }
  if (n) look.luminance /= n, look.green /= n;
  return look;
}

TEST(FreeCredits, WithNoVideoLoadedTheVideoButtonLooksDisabledAndSaysSo) {
  // The bets, usable and greyed while a spin runs.
  GameSession spinning;
  spinning.Tap("close");
  const ButtonLook bet = LookOf(spinning, spinning.TapNode("betone"));
  spinning.Tap("spin");
  spinning.Frames(1);
  ASSERT_TRUE(LooksDisabled(spinning.TapNode("betone")));
  const ButtonLook greyedBet = LookOf(spinning, spinning.TapNode("betone"));

  GameSession s(testing::WithAds("rewarded=nofill"));
  s.Tap("close");
  s.Tap("free");
  s.SettleAds();
  Node* video = s.TapNode("video");
  EXPECT_TRUE(LooksDisabled(video));
  // It reads as unavailable as the greyed bets do: no longer green, and dimmed as far as they are.
  const ButtonLook none = LookOf(s, video);
  EXPECT_LT(none.green, 3);
  Label* caption = video->GetComponentInChildren<Label>();
  const std::string usual = Text(caption);
  s.ClearTrace();
  s.Tap("video");
  EXPECT_EQ(Text(caption), "NO VIDEO AVAILABLE");
  EXPECT_EQ(s.Events("notice").size(), 1u);
  EXPECT_EQ(s.AdCount("rewarded show"), 0);
  s.Wait(1.5);
  s.Tap("video");  // a second press starts the moment again
  s.Wait(1.5);
  EXPECT_EQ(Text(caption), "NO VIDEO AVAILABLE");
  s.Wait(0.6);
  EXPECT_EQ(Text(caption), usual);

  // Loaded, it looks usable and a press plays the video.
  GameSession loaded;
  loaded.Tap("close");
  loaded.Tap("free");
  loaded.SettleAds();
  EXPECT_FALSE(LooksDisabled(loaded.TapNode("video")));
  const ButtonLook available = LookOf(loaded, loaded.TapNode("video"));
  EXPECT_GT(available.green, 20) << "green, as usual";
  // Dimmed about as far as the bets are (they keep half their light).
  EXPECT_NEAR(none.luminance / available.luminance, greyedBet.luminance / bet.luminance, 0.15);
  loaded.Tap("video");
  EXPECT_TRUE(loaded.Events("notice").empty());
  EXPECT_EQ(loaded.AdCount("rewarded show"), 1);
}

TEST(ReviewRequest, EscapeAnswersLater) {
  GameSession s;
  s.Tap("close");
  s.game->ShowReviewAlert(true);
  ASSERT_EQ(s.Popups("confirm", true), 1);
  std::string error;
  ASSERT_TRUE(s.driver->Execute("key escape", error)) << error;
  EXPECT_EQ(s.Popups("confirm", false), 1);
  EXPECT_EQ(s.prefs.GetString("isReview1.2", "missing"), "missing");
  EXPECT_TRUE(s.Events("link").empty());
  // With the dialog gone, Esc closes the popup on top again.
  s.Tap("settings");
  ASSERT_TRUE(s.driver->Execute("key escape", error)) << error;
  EXPECT_EQ(s.Popups("settings", false), 1);
}

TEST(ReviewRequest, AcceptedOnceItNeverComesAgainAlsoAfterARestart) {
  MemoryStore kept;
  auto many = [](SecurePrefs& p) { p.SetInt("SpinCount", 60); };
  {
    GameSession s(WithStore(&kept).Before(many));
    s.Tap("close");
    // Declined: nothing stored, it may come again.
    s.Tap("settings");
    s.random.Push(4);
    s.Tap("close");  // nothing loaded yet: the review check follows at once
    EXPECT_EQ(s.Popups("confirm", true), 1);
    s.Tap("cancel");
    EXPECT_EQ(s.Popups("confirm", false), 1);
    EXPECT_EQ(s.prefs.GetString("isReview1.2", "missing"), "missing");
    EXPECT_TRUE(s.Events("link").empty());

    s.Tap("settings");
    s.random.Push(0);
    s.Tap("close");
    EXPECT_EQ(s.Popups("confirm", true), 2);
    s.ClearTrace();
    s.Tap("ok");
    EXPECT_EQ(s.prefs.GetString("isReview1.2", ""), "True");
    EXPECT_TRUE(s.game->IsReview());
    ASSERT_EQ(s.Events("link").size(), 1u);
    EXPECT_EQ(s.Events("link")[0].Str("url"), REVIEW_LINK);
    EXPECT_FALSE(s.Events("link")[0].Bool("opened"));  // a headless run hands nothing to the desktop
    ASSERT_EQ(s.Events("sound").size(), 1u);           // the click of the store link

    s.Tap("settings");
    s.random.Push(0);
    s.Tap("close");
    EXPECT_EQ(s.Popups("confirm", true), 0);
  }
  GameSession again(WithStore(&kept));
  EXPECT_TRUE(again.game->IsReview());
  again.Tap("close");
  again.Tap("settings");
  again.random.Push(0);
  again.Tap("close");
  EXPECT_EQ(again.Popups("confirm", true), 0);
}

TEST(ReviewRequest, NeedsMoreThanFiftySpinsAndOneChanceInTwenty) {
  struct Case {
    int spins;
    int draw;
    bool asks;
  };
  const Case cases[] = {{51, 4, true}, {51, 5, false}, {50, 0, false}, {200, 0, true}};
  for (const auto& c : cases) {
    GameSession s(WithPrefs([&](SecurePrefs& p) { p.SetInt("SpinCount", c.spins); }));
    s.Tap("close");
    s.Tap("free");
    s.random.Push(c.draw);
    s.Tap("close");
    EXPECT_EQ(s.Popups("confirm", true), c.asks ? 1 : 0) << c.spins << " spins, draw " << c.draw;
    EXPECT_EQ(s.random.Queued(), 0u) << "the draw is made on every check";
  }
}

TEST(ReviewRequest, AWinsCountUpMayAskAndAnAcceptedRequestStopsTheAsking) {
  GameSession s(WithPrefs([](SecurePrefs& p) {
    p.SetInt("SpinCount", 40);
    p.SetLong("Credit", 100000);
  }));
  s.Tap("close");
  auto spinToTheEnd = [&] {
    ASSERT_TRUE(s.Tap("spin"));
    for (int i = 0; i < 60 * 60 && s.game->IsSpinning(); ++i) s.Frames(1);
    ASSERT_FALSE(s.game->IsSpinning());
  };
  int spins = 0;
  while (s.Popups("confirm", true) == 0 && spins < 200) {
    s.ClearTrace();
    spinToTheEnd();
    ++spins;
  }
  ASSERT_EQ(s.Popups("confirm", true), 1) << "no request in " << spins << " spins";
  // It comes with the end of a win's count-up.
  ASSERT_EQ(s.Events("spin_end").size(), 1u);
  EXPECT_GT(s.Events("settle")[0].Int("win"), 0);
  EXPECT_DOUBLE_EQ(s.Events("popup").back().Num("t"), s.Events("spin_end")[0].Num("t"));
  s.Tap("ok");
  EXPECT_EQ(s.prefs.GetString("isReview1.2", ""), "True");
  for (int n = 0; n < 40; ++n) spinToTheEnd();
  EXPECT_EQ(s.Popups("confirm", true), 1);
}

TEST(ReviewRequest, WriteReviewInTheSettingsOpensTheStoreLink) {
  GameSession s;
  s.Tap("close");
  s.Tap("settings");
  s.Tap("review");
  ASSERT_EQ(s.Events("link").size(), 1u);
  EXPECT_EQ(s.Events("link")[0].Str("url"), REVIEW_LINK);
  EXPECT_EQ(s.prefs.GetString("isReview1.2", "missing"), "missing");  // only accepting the request stores
}

TEST(ScriptedSession, PopupButtonsAnswerToTheirTapNames) {
  GameSession s(WithPrefs(BothRewardsDue));
  std::istringstream script(
      "tap close\n"
      "tap free\n"
      "tap hourly\n"
      "tap daily\n"
      "wait 1\n"
      "tap close\n"   // the interstitial loaded meanwhile and covers the game
      "wait 1\n"
      "tap adclose\n"
      "wait 2\n"
      "tap settings\n"
      "tap sound\n"
      "tap achievements\n"
      "tap leaderboard\n"
      "tap close\n"
      "wait 1\n"
      "tap adclose\n"
      "wait 1\n");
  ASSERT_EQ(s.driver->RunScript(script, "popups"), 0);
  EXPECT_EQ(s.game->Credit(), 600);
  EXPECT_EQ(s.prefs.GetString("isSound", ""), "False");
  EXPECT_EQ(s.Popups("free", true), 1);
  EXPECT_EQ(s.Popups("settings", false), 1);
  EXPECT_EQ(s.AdCount("interstitial closed"), 2);
  EXPECT_EQ(s.Popups("wait", false), 2);
  for (const auto& t : s.Events("tap")) EXPECT_TRUE(t.Bool("hit")) << t.text;
  // After the settings popup the main screen's button answers to "leaderboard" again.
  s.ClearTrace();
  s.Tap("leaderboard");
  EXPECT_EQ(s.Popups("settings", true), 1);
}

}  // namespace
}  // namespace quintaro
