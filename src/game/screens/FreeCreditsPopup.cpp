// The free credits popup: the 4-hour reward, the daily reward and the rewarded video, the
// popup's own credit counter and the way out through an interstitial. It is built the first time
// it opens and only hidden and shown after that, so its countdowns and its counter stand still
// while it is hidden (hidden nodes get no updates); a reward that fell due meanwhile turns due on
// the first frame it is shown again.
//
// Every award is stored the moment it is made: the new due time and the new credit total.
#include <chrono>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/Random.h"
#include "engine/Saturating.h"
#include "game/Game.h"
#include "game/GameAds.h"
#include "game/PrefKeys.h"
#include "game/RewardPeriods.h"
#include "game/SecurePrefs.h"
#include "platform/scene/Button.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "ui/Blink.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/Timer.h"

namespace quintaro {

namespace {

constexpr const char* COUNTDOWN_FORMAT = "hh\\:mm\\:ss";
const std::string VIDEO_CAPTION = fmt::format("WATCH AD & GET {0}", Game::AD_REWARD);
constexpr const char* NO_VIDEO_CAPTION = "NO VIDEO AVAILABLE";
constexpr double NO_VIDEO_SECONDS = 2;


Label* LabelOf(Node* node) { return node->GetComponent<Label>(); }

// What each timed reward gives and how it is shown: the hourly one every four hours, the daily
// one every day.
struct RewardTerms {
  bool daily;
  const char* name;        // tap name and trace name
  const char* objectName;  // the button's node
  int amount;
  Ticks period;
  const PrefKey& key;
  float lineY;
  const char* line;
};
const RewardTerms REWARDS[] = {
    {false, "hourly", "HourlyObject", Game::HOURLY_REWARD, HOURLY_PERIOD, prefkey::HOURLY, 150.0f,
     "Collect free {0} CREDITS every 4 hours!"},
    {true, "daily", "DailyObject", Game::DAILY_REWARD, DAILY_PERIOD, prefkey::DAILY, -30.0f,
     "Collect free {0} CREDITS every day!"},
};
const RewardTerms& Terms(bool daily) { return REWARDS[daily ? 1 : 0]; }

}  // namespace

void Game::OnFreeCredits() {
  PlaySound(sounds.buttonSound, 1, 0);
  if (views.freeView->ChildCount() == 0) InitFreeView();
  freeScreen.creditNumber_free->SetNumber(money._credit);
  flags.isFreeView = true;
  views.freeView->SetActive(true);
  RegisterTap("close", freeScreen.closeButton);
  TracePopup("free", true);
}

void Game::InitFreeView() {
  flags.isAdShown = false;
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;

  // The shade takes every touch, so the main screen cannot be used while the popup is open.
  Node* panel = CreatePopup(views.freeView, {W_WIDTH, W_HEIGHT}, {540, 780}).panel;
  Attach(CreateImage("Images/txt_free_credits", {}, palette::WHITE), panel, {0, 390});
  freeScreen.closeButton = Attach(CreateButton("Images/bt_close", {}, [this] { OnFreeClose(); }), panel, {270, 390});

  Node* plate = Attach(CreateImage("Images/number_bg", {252, 56}, palette::WHITE), panel, {0, 260});
  Node* counter = Attach(CreateLabel(NUMBER_FONT, "", 45, palette::METER_RED, Vec2{210, 100}, 5), plate, {0, 5});
  LabelOf(counter)->SetOutline(palette::METER_OUTLINE);
  freeScreen.creditNumber_free = counter->AddComponent<Number>();
  freeScreen.creditNumber_free->SetNumber(money._credit);
  freeScreen.creditNumber_free->SetAudio([this] {
    PlaySound(sounds.creditSound, 0.5f, 0);
    TraceCount("free", freeScreen.creditNumber_free->Current());
  });
  freeScreen.creditNumber_free->SetOnJump([this] { TraceCount("free", freeScreen.creditNumber_free->Current()); });
  // One line above the plate: wrapped, its second line would run onto the digits.
  Attach(CreateLabel(COMMON_FONT, "CURRENT CREDITS", 25, TEXT_COLOR, Vec2{200, 100}, 4), plate, {0, 42})
      ->GetComponent<Label>()
      ->SetMaxLines(1);

  // The two timed rewards: a line, a button offering the reward or counting down to it.
  for (const RewardTerms& terms : REWARDS) {
    TimedReward& reward = rewards.Of(terms.daily);
    Attach(CreateLabel(COMMON_FONT, fmt::format(fmt::runtime(terms.line), terms.amount), 30, TEXT_COLOR, Vec2{500, 100}, 4),
           panel, {0, terms.lineY});

    Node* buttonNode = CreateButton("Images/bt_blue", {316, 60});
    buttonNode->SetName(terms.objectName);
    Attach(buttonNode, panel, {0, terms.lineY - 80});
    reward.button = buttonNode->GetComponent<Button>();
    reward.button->SetInteractable(reward.isDue);

    Node* offer = Attach(CreateButtonCaption(COMMON_FONT, fmt::format("Get {0} Credits", terms.amount), 35,
                                             palette::WHITE, {316, 60}, palette::BLACK),
                         buttonNode, {0, 0});
    offer->SetActive(reward.isDue);
    reward.offer = LabelOf(offer);

    Node* countdown = Attach(CreateLabel(NUMBER_FONT, "", 40, TEXT_COLOR, Vec2{400, 100}, 4), buttonNode, {0, 5});
    reward.countdown = LabelOf(countdown);
    reward.countdown->SetOutline(palette::COUNTDOWN_OUTLINE);
    reward.countdown->SetMaxLines(1);
    countdown->SetActive(!reward.isDue);

    const bool daily = terms.daily;
    reward.timer = countdown->AddComponent<Timer>();
    // A reward already due is offered at once: the timer calls the due handler from here.
    reward.timer->SetTimer(reward.due, reward.countdown, [this, daily] { OnRewardDue(daily); }, "", COUNTDOWN_FORMAT);
    reward.button->AddClickHandler([this, daily] { OnCollectReward(daily); });
    RegisterTap(terms.name, buttonNode);
  }

  Attach(CreateLabel(COMMON_FONT, fmt::format("Watch a Video ad\nand get free {0} CREDITS!", AD_REWARD), 30, TEXT_COLOR,
                     Vec2{400, 100}, 4),
         panel, {0, -220});
  Node* video = Attach(CreateButton("Images/bt_green", {316, 60}, [this] { OnVideoPressed(); }), panel, {0, -310});
  freeScreen.videoCaption =
      Attach(CreateButtonCaption(COMMON_FONT, VIDEO_CAPTION, 33, palette::WHITE, {316, 60}, palette::BLACK), video, {0, 0})
          ->GetComponent<Label>();
  RegisterTap("video", video);
  freeScreen.videoButton = video;
  // Subscribed after the sound handler, so a click is heard before the video is asked for.
  AttachRewardedVideo(video);

  views.freeView->SetActive(false);
  flags.isFreeView = false;
}

void Game::OnRewardDue(bool daily) {
  TimedReward& reward = rewards.Of(daily);
  reward.isDue = true;
  reward.countdown->GetNode().SetActive(false);
  reward.offer->GetNode().SetActive(true);
  reward.button->SetInteractable(true);
  // The main screen's free button blinks again (the controller's frame step stops pausing it).
  if (screen.freeCreditBlink) screen.freeCreditBlink->ResumeBlink();
  Trace("reward_due").Str("reward", Terms(daily).name);
}

void Game::KeepRewardsWithinPeriod() {
  const UtcTime now = GetScene().GetClock().UtcNow();
  for (const RewardTerms& terms : REWARDS) {
    TimedReward& reward = rewards.Of(terms.daily);
    const UtcTime kept = DueWithinPeriod(reward.due, now, terms.period);
    if (kept == reward.due) continue;
    reward.due = kept;
    host.prefs.SetString(terms.key, FormatDateTime(reward.due));
    if (reward.timer) reward.timer->Reset(reward.due);
  }
}

void Game::OnCollectReward(bool daily) {
  TimedReward& reward = rewards.Of(daily);
  if (!reward.isDue) return;
  const RewardTerms& terms = Terms(daily);
  PlaySound(sounds.creditSound, 1, 0.1f);
  PlaySound(sounds.buttonSound, 1, 0);

  reward.due = GetScene().GetClock().UtcNow() + terms.period;
  {
    // The award and its next due time together: never the credits without the wait, or the
    // wait without the credits.
    auto batch = host.prefs.Transaction();
    host.prefs.SetString(terms.key, FormatDateTime(reward.due));
    AddFreeCredits(terms.amount);
  }
  Trace("reward").Str("reward", terms.name).Int("amount", terms.amount).Int("credit", money._credit);

  reward.isDue = false;
  reward.countdown->GetNode().SetActive(true);
  reward.offer->GetNode().SetActive(false);
  reward.button->SetInteractable(false);
  reward.timer->Reset(reward.due);
}

void Game::OnVideoResult(bool watched) {
  if (!watched) return;
  PlaySound(sounds.creditSound, 1, 0.1f);
  AddFreeCredits(AD_REWARD);
  Trace("reward").Str("reward", "video").Int("amount", AD_REWARD).Int("credit", money._credit);
  flags.isAdShown = true;
}

void Game::OnVideoPressed() {
  PlaySound(sounds.buttonSound, 1, 0);
  if (ads->rewarded && ads->rewarded->IsLoaded()) return;
  StartSequence(ShowNoVideoNotice(++freeScreen.videoNotices));
}

Sequence Game::ShowNoVideoNotice(int notice) {
  freeScreen.videoCaption->SetText(NO_VIDEO_CAPTION);
  Trace("notice").Str("text", NO_VIDEO_CAPTION);
  co_await Wait(NO_VIDEO_SECONDS);
  if (notice == freeScreen.videoNotices) freeScreen.videoCaption->SetText(VIDEO_CAPTION);
}

void Game::AddFreeCredits(int amount) {
  money._credit = AddSaturating<std::int64_t>(money._credit, amount);
  // The main screen shows the new total at once; the popup counts up to it. The popup's count
  // also ends a spin whose own count-up this jump has cut short.
  screen.creditNumber_game->SetNumber(money._credit);
  freeScreen.creditNumber_free->SetNumberWithAnimation(money._credit, [this] { OnNumberAnimationEnded(); });
  host.prefs.SetLong(prefkey::CREDIT, money._credit);
}

void Game::OnFreeClose() {
  PlaySound(sounds.buttonSound, 1, 0);
  // Hidden, the popup's counter stands still, so a count it has not finished would never end the
  // spin waiting for it: a reward taken while a win was counted up cut the main meter's count
  // short, and only this count was left to end the spin. The count is dropped here, and the spin
  // ends now when it is settled and nothing else is counting. A spin not yet settled is left
  // alone: its settlement gives the main meter a count of its own.
  Number* popupCount = freeScreen.creditNumber_free;
  if (popupCount->Current() < popupCount->Target()) {
    popupCount->SetNumber(popupCount->Target());
    const Number* mainCount = screen.creditNumber_game;
    const bool settled = spin.isRunLineEffect();
    if (settled && mainCount->Current() >= mainCount->Target()) OnNumberAnimationEnded();
  }
  if (!flags.isAdShown) {
    flags.isFreeView = false;
    CloseThroughInterstitial(views.freeView, "free");
    return;
  }
  // The player has just watched a video for us: no interstitial this time.
  ReviewCheck();
  flags.isFreeView = false;
  views.freeView->SetActive(false);
  flags.isAdShown = false;
  TracePopup("free", false);
}

void Game::CloseThroughInterstitial(Node* view, std::string_view popup) {
  // An ad over a running spin would hide its stops, its win and its count: the popup just closes,
  // and the interstitial comes when the spin has ended.
  if (spin.isSpinning()) {
    view->SetActive(false);
    TracePopup(popup, false);
    flags.isInterstitialWaiting = true;
    return;
  }
  Node* cover = ShowWaitCover();
  view->SetActive(false);
  TracePopup(popup, false);
  ShowInterstitialBehind(cover);
}

Node* Game::ShowWaitCover() {
  Node* cover = CreateShade(views.gameView, {canvas.W_WIDTH, canvas.W_HEIGHT}, palette::WAIT_SHADE);
  // A dark plate keeps the words readable over the light reels.
  Node* plate = Attach(CreateImage("", {300, 84}, palette::WAIT_PLATE, 1), cover, {0, 0});
  auto* wait = Attach(CreateLabel(COMMON_FONT, "PLEASE WAIT...", 40, palette::WHITE, Vec2{200, 80}, 4), plate, {0, 0})
                   ->GetComponent<Label>();
  wait->SetMaxLines(1);
  wait->SetOutline(palette::BLACK);
  TracePopup("wait", true);
  return cover;
}

void Game::ShowInterstitialBehind(Node* cover) {
  // With nothing to show the continuation runs inside this call and the cover goes in the same
  // step; otherwise it stays until the ad is over or has failed to show.
  ShowInterstitial([this, cover = Ref<Node>(cover)] {
    if (Node* c = cover.Get(); c && !c->IsDestroyed()) {
      c->Destroy();
      TracePopup("wait", false);
    }
    ReviewCheck();
  });
}

void Game::ShowWaitingInterstitial() {
  if (!flags.isInterstitialWaiting) return;
  flags.isInterstitialWaiting = false;
  ShowInterstitialBehind(ShowWaitCover());
}

void Game::ReviewCheck() {
  // Drawn on every check, whatever the other two inputs say.
  const int r = host.random.Rand(0, 100);
  ShowReviewAlert(r <= 4 && !flags.isReview && money.spin_count > 50);
}

void Game::TracePopup(std::string_view name, bool open) { Trace("popup").Str("name", name).Bool("open", open); }

}  // namespace quintaro
