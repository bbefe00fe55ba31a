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

#include "ads/GameAds.h"
#include "app/Game.h"
#include "app/PrefKeys.h"
#include "app/SecurePrefs.h"
#include "engine/Saturating.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "ui/Blink.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"
#include "ui/RewardPeriods.h"
#include "ui/Timer.h"

namespace quintaro {

namespace {

constexpr Color WHITE{1, 1, 1, 1};
constexpr Color BLACK{0, 0, 0, 1};
constexpr Color COUNTER_RED{1, 0, 0, 1};
constexpr Color COUNTER_OUTLINE{0.5882353f, 0, 0, 1};
constexpr Color COUNTDOWN_OUTLINE{0.39215687f, 0.3529412f, 0.3529412f, 0.3f};
constexpr const char* COUNTDOWN_FORMAT = "hh\\:mm\\:ss";
const std::string VIDEO_CAPTION = fmt::format("WATCH AD & GET {0}", Game::AD_REWARD);
constexpr const char* NO_VIDEO_CAPTION = "NO VIDEO AVAILABLE";
constexpr double NO_VIDEO_SECONDS = 2;


Label* LabelOf(Node* node) { return node->GetComponent<Label>(); }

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

  // The backdrop takes every touch, so the main screen cannot be used while the popup is open.
  Node* backdrop = Attach(CreateImage("", {W_WIDTH, W_HEIGHT}, Color{0, 0, 0, 0.5f}), views.freeView, {0, 0});
  Node* panel = Attach(CreateImage("Images/popup_empty", {540, 780}, WHITE), backdrop, {0, 0});
  Attach(CreateImage("Images/txt_free_credits", {}, WHITE), panel, {0, 390});
  freeScreen.closeButton = Attach(CreateButton("Images/bt_close", {}, [this] { OnFreeClose(); }), panel, {270, 390});

  Node* plate = Attach(CreateImage("Images/number_bg", {252, 56}, WHITE), panel, {0, 260});
  Node* counter = Attach(CreateLabel(NUMBER_FONT, "", 45, COUNTER_RED, Vec2{210, 100}, 5), plate, {0, 5});
  LabelOf(counter)->SetOutline(COUNTER_OUTLINE);
  freeScreen.creditNumber_free = counter->AddComponent<Number>();
  freeScreen.creditNumber_free->SetNumber(money._credit);
  freeScreen.creditNumber_free->SetAudio([this] {
    PlaySound(sounds.creditSound, 0.5f, 0);
    TraceCount("free", freeScreen.creditNumber_free->Current());
  });
  // One line above the plate: wrapped, its second line would run onto the digits.
  Attach(CreateLabel(COMMON_FONT, "CURRENT CREDITS", 25, TEXT_COLOR, Vec2{200, 100}, 4), plate, {0, 42})
      ->GetComponent<Label>()
      ->SetMaxLines(1);

  // The two timed rewards: a line, a button offering the reward or counting down to it.
  auto timedReward = [&](bool daily) {
    const int amount = daily ? DAILY_REWARD : HOURLY_REWARD;
    const float lineY = daily ? -30.0f : 150.0f;
    const std::string line = daily ? fmt::format("Collect free {0} CREDITS every day!", amount)
                                   : fmt::format("Collect free {0} CREDITS every 4 hours!", amount);
    Attach(CreateLabel(COMMON_FONT, line, 30, TEXT_COLOR, Vec2{500, 100}, 4), panel, {0, lineY});

    const bool due = daily ? flags.isDaily : flags.isHourly;
    Node* buttonNode = CreateButton("Images/bt_blue", {316, 60});
    buttonNode->SetName(daily ? "DailyObject" : "HourlyObject");
    Attach(buttonNode, panel, {0, lineY - 80});
    auto* button = buttonNode->GetComponent<Button>();
    button->SetInteractable(due);

    Node* offer = Attach(CreateButtonCaption(COMMON_FONT, fmt::format("Get {0} Credits", amount), 35, WHITE,
                                             {316, 60}, BLACK),
                         buttonNode, {0, 0});
    offer->SetActive(due);

    Node* countdown = Attach(CreateLabel(NUMBER_FONT, "", 40, TEXT_COLOR, Vec2{400, 100}, 4), buttonNode, {0, 5});
    LabelOf(countdown)->SetOutline(COUNTDOWN_OUTLINE);
    LabelOf(countdown)->SetMaxLines(1);
    countdown->SetActive(!due);

    (daily ? freeScreen.dailyButton : freeScreen.hourlyButton) = button;
    (daily ? freeScreen.dailyGetText : freeScreen.hourlyGetText) = LabelOf(offer);
    (daily ? freeScreen.dailyText : freeScreen.hourlyText) = LabelOf(countdown);
    auto* timer = countdown->AddComponent<Timer>();
    (daily ? freeScreen.dailyTimer : freeScreen.hourlyTimer) = timer;
    // A reward already due is offered at once: the timer calls the due handler from here.
    timer->SetTimer(daily ? times.daily : times.hourly, LabelOf(countdown), [this, daily] { OnRewardDue(daily); }, "",
                    COUNTDOWN_FORMAT);
    button->AddClickHandler([this, daily] { OnCollectReward(daily); });
    RegisterTap(daily ? "daily" : "hourly", buttonNode);
  };
  timedReward(false);
  timedReward(true);

  Attach(CreateLabel(COMMON_FONT, fmt::format("Watch a Video ad\nand get free {0} CREDITS!", AD_REWARD), 30, TEXT_COLOR,
                     Vec2{400, 100}, 4),
         panel, {0, -220});
  Node* video = Attach(CreateButton("Images/bt_green", {316, 60}, [this] { OnVideoPressed(); }), panel, {0, -310});
  freeScreen.videoCaption =
      Attach(CreateButtonCaption(COMMON_FONT, VIDEO_CAPTION, 33, WHITE, {316, 60}, BLACK), video, {0, 0})
          ->GetComponent<Label>();
  RegisterTap("video", video);
  freeScreen.videoButton = video;
  // Subscribed after the sound handler, so a click is heard before the video is asked for.
  AttachRewardedVideo(video);

  views.freeView->SetActive(false);
  flags.isFreeView = false;
}

void Game::OnRewardDue(bool daily) {
  (daily ? flags.isDaily : flags.isHourly) = true;
  (daily ? freeScreen.dailyText : freeScreen.hourlyText)->GetNode().SetActive(false);
  (daily ? freeScreen.dailyGetText : freeScreen.hourlyGetText)->GetNode().SetActive(true);
  (daily ? freeScreen.dailyButton : freeScreen.hourlyButton)->SetInteractable(true);
  // The main screen's free button blinks again (the controller's frame step stops pausing it).
  if (screen.freeCreditBlink) screen.freeCreditBlink->ResumeBlink();
  Trace("reward_due").Str("reward", daily ? "daily" : "hourly");
}

void Game::KeepRewardsWithinPeriod() {
  const UtcTime now = GetScene().GetClock().UtcNow();
  auto keep = [&](UtcTime& due, Ticks period, std::string_view key, Timer* timer) {
    const UtcTime kept = DueWithinPeriod(due, now, period);
    if (kept == due) return;
    due = kept;
    host.prefs.SetString(key, FormatDateTime(due));
    if (timer) timer->Reset(due);
  };
  keep(times.hourly, HOURLY_PERIOD, prefkey::HOURLY, freeScreen.hourlyTimer);
  keep(times.daily, DAILY_PERIOD, prefkey::DAILY, freeScreen.dailyTimer);
}

void Game::OnCollectReward(bool daily) {
  bool& due = daily ? flags.isDaily : flags.isHourly;
  if (!due) return;
  PlaySound(sounds.creditSound, 1, 0.1f);
  PlaySound(sounds.buttonSound, 1, 0);

  UtcTime& target = daily ? times.daily : times.hourly;
  const Ticks wait = daily ? DAILY_PERIOD : HOURLY_PERIOD;
  target = GetScene().GetClock().UtcNow() + wait;
  const int amount = daily ? DAILY_REWARD : HOURLY_REWARD;
  {
    // The award and its next due time together: never the credits without the wait, or the
    // wait without the credits.
    auto batch = host.prefs.Transaction();
    host.prefs.SetString(daily ? prefkey::DAILY : prefkey::HOURLY, FormatDateTime(target));
    AddFreeCredits(amount);
  }
  Trace("reward").Str("reward", daily ? "daily" : "hourly").Int("amount", amount).Int("credit", money._credit);

  due = false;
  Label* countdown = daily ? freeScreen.dailyText : freeScreen.hourlyText;
  countdown->GetNode().SetActive(true);
  (daily ? freeScreen.dailyGetText : freeScreen.hourlyGetText)->GetNode().SetActive(false);
  (daily ? freeScreen.dailyButton : freeScreen.hourlyButton)->SetInteractable(false);
  (daily ? freeScreen.dailyTimer : freeScreen.hourlyTimer)->Reset(target);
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
    const bool settled = flags.isSpinning && flags.isRunLineEffect;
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
  if (flags.isSpinning) {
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
  Node* cover = Attach(CreateImage("", {canvas.W_WIDTH, canvas.W_HEIGHT}, Color{0, 0, 0, 0.3f}, 1), views.gameView, {0, 0});
  // A dark plate keeps the words readable over the light reels.
  Node* plate = Attach(CreateImage("", {300, 84}, Color{0, 0, 0, 0.8f}, 1), cover, {0, 0});
  auto* wait = Attach(CreateLabel(COMMON_FONT, "PLEASE WAIT...", 40, WHITE, Vec2{280, 80}, 4), plate, {0, 0})
                   ->GetComponent<Label>();
  wait->SetMaxLines(1);
  wait->SetOutline(BLACK);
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
