#include "game/Game.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "engine/Random.h"
#include "engine/Saturating.h"
#include "game/GameAds.h"
#include "game/GameEngagement.h"
#include "game/PrefKeys.h"
#include "game/RewardPeriods.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/system/BuildSettings.h"
#include "reels/Reel.h"
#include "ui/Blink.h"
#include "ui/Resources.h"

namespace quintaro {

namespace {

constexpr float CANVAS_RATIO = 0.5633803f;  // 640 / 1136 as a float

// "True"/"False", read without regard to case; anything else is not a truth value.
bool ParseTruth(std::string_view text, bool fallback) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string t = lower(text);
  if (t == "true") return true;
  if (t == "false") return false;
  return fallback;
}

}  // namespace

Game::Game(GameHost h) : host(h) {
  const auto& ids = settings::AchievementIds();
  for (std::size_t i = 0; i < achievementID.size(); ++i) achievementID[i] = std::string(ids[i]);
}

Game::~Game() {
  if (keyHandler != 0 && Scene::Current()) Scene::Current()->RemoveKeyHandler(keyHandler);
  if (storeHealth.watch != 0) host.prefs.Store().Unwatch(storeHealth.watch);
}

Game::CanvasSize Game::ComputeCanvasSize(float screenWidth, float screenHeight, float dpi, float bannerPixels) {
  CanvasSize c;
  c.S_WIDTH = screenWidth;
  c.S_HEIGHT = screenHeight;
  // The design rectangle fills the screen: 1136 units high on a screen relatively wider than
  // 640 : 1136, else 640 units wide.
  auto fit = [&](float height) {
    const float unitsPerPixel = screenWidth / height > CANVAS_RATIO ? 1136.0f / height : 640.0f / screenWidth;
    c.W_WIDTH = screenWidth * unitsPerPixel;
    c.W_HEIGHT = screenHeight * unitsPerPixel;
    return unitsPerPixel;
  };
  fit(screenHeight);
  // Where the banner's strip would reach the buttons (a short or wide window), the design
  // rectangle is fitted into the screen above the strip instead, and the cabinet stands
  // CabinetLift() above the centre. Elsewhere the banner covers only the cabinet's foot.
  const float strip = std::clamp(bannerPixels, 0.0f, screenHeight * 0.5f);
  if (strip > 0 && -c.W_HEIGHT / 2 + strip * c.W_HEIGHT / screenHeight > BUTTON_ROW_BOTTOM)
    c.BANNER_STRIP = strip * fit(screenHeight - strip);
  // A 90-density-independent-pixel strip in design units, kept between 100 and 15 % of the canvas.
  const float h = c.W_HEIGHT * (dpi * 90.0f / 160.0f) / screenHeight;
  c.BANNER_HEIGHT = std::max(100.0f, std::min(h, 0.15f * c.W_HEIGHT));
  return c;
}

float Game::BannerHeightFromPixels(float wHeight, float reportedPixels, float screenPixels) {
  return wHeight * (reportedPixels / screenPixels) + 5.0f;
}

void Game::Awake() {
  // There is no physics to configure; the canvas, the frame rate and the fixed step are ours.
  const Vec2 screenPx = host.app.ScreenSize();
  CreateAds();
  // Decided once: a banner that can never load keeps no strip free.
  const AdMode banner = host.adBehaviour.For(AdKind::Banner);
  const bool bannerCanShow = banner != AdMode::NoFill && banner != AdMode::FailLoad;
  canvas = ComputeCanvasSize(screenPx.x, screenPx.y, host.app.ScreenDpi(),
                             bannerCanShow ? ads->network.AdaptiveBannerPixels() : 0.0f);
  host.app.SetCanvas({canvas.W_WIDTH, canvas.W_HEIGHT});  // the camera shows the whole canvas
  host.app.SetTargetFrameRate(60);
  GetScene().SetFixedStep(0.005);
  InitAds();  // the banner and the interstitial; the banner's height comes back to the canvas

  // Another locale's group separator may be missing from the digital face: draw it from the fallback.
  Label::SetFallbackFont(res::FALLBACK_FONT);
  // The controller writes the sound events itself, naming each clip by its role ("stopSound").
  host.app.GetAudio().SetTrace(nullptr);
  LoadSounds();
  sounds.audioSource = host.app.GetAudio().CreateSource();
  sounds.reelSource = host.app.GetAudio().CreateSource();
  sounds.reelSource->SetVolume(1);
  sounds.reelSource->SetLoop(true);
  if (!sounds.reelSound.empty()) sounds.reelSource->SetClip(sounds.reelSound[0]);

  // The notification channel, and the engagement services' per-frame pump and pause handler.
  InitEngagement();
}

void Game::Start() {
  SecurePrefs& prefs = host.prefs;
  const UtcTime now = GetScene().GetClock().UtcNow();
  RecoverPendingSpin();

  flags.isSound = ParseTruth(prefs.GetString(prefkey::IS_SOUND), true);
  flags.isReview = ParseTruth(prefs.GetString(prefkey::IS_REVIEW), false);

  // A stored time that does not parse falls back the same way a missing one does.
  auto readTime = [&](const PrefKey& key) {
    const UtcTime fallback = now + std::chrono::seconds(key.nowPlusSeconds);
    const std::string text = prefs.GetString(key, FormatDateTime(fallback));
    return ParseDateTime(text).value_or(std::chrono::floor<std::chrono::seconds>(fallback));
  };
  // A due moment further ahead than its period (the clock was wrong when it was taken) waits one period.
  rewards.hourly.due = DueWithinPeriod(readTime(prefkey::HOURLY), now, HOURLY_PERIOD);
  rewards.daily.due = DueWithinPeriod(readTime(prefkey::DAILY), now, DAILY_PERIOD);
  rewards.ad = readTime(prefkey::AD);
  {
    auto batch = prefs.Transaction();
    prefs.SetString(prefkey::HOURLY, FormatDateTime(rewards.hourly.due));
    prefs.SetString(prefkey::DAILY, FormatDateTime(rewards.daily.due));
    prefs.SetString(prefkey::AD, FormatDateTime(rewards.ad));
  }

  // A stored number outside what play could have made reads as its default (PrefKeys.h).
  money.spin_count = prefs.GetInt(prefkey::SPIN_COUNT);
  money._credit = prefs.GetLong(prefkey::CREDIT);
  money._bet = prefs.GetInt(prefkey::BET);
  money._win = 0;
  money.lucky_timer = 0;
  spin.phase = SpinPhase::Idle;

  // Reel positions "a|b|c"; the game itself always wrote them, so three integers in 0..21. A part
  // that is missing or out of range (an old or foreign store) keeps that reel's default.
  std::array<int, REEL_SIZE> positions{6, 16, 4};
  {
    const std::string text = prefs.GetString(prefkey::REEL1);
    std::string_view rest = text;
    for (int r = 0; r < REEL_SIZE && !rest.empty(); ++r) {
      const auto bar = rest.find('|');
      const std::string_view part = rest.substr(0, bar);
      int v = 0;
      const auto res = std::from_chars(part.data(), part.data() + part.size(), v);
      if (res.ec == std::errc{} && res.ptr == part.data() + part.size() && v >= 0 && v < StripLength(r))
        positions[static_cast<std::size_t>(r)] = v;
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
  }
  machine = MakeMachineModel(positions);

  Scene& scene = GetScene();
  views.gameView = scene.Find("GameView");
  views.freeView = scene.Find("FreeView");
  views.infoView = scene.Find("InfoView");
  views.bannerView = scene.Find("BannerView");

  InitVideoAds();
  InitGameView();
  InitStoreNotice();
  InitInfoView();
  InstallKeys();

  // The rules greet the first six starts.
  const int openCount = prefs.GetInt(prefkey::OPEN_COUNT);
  if (openCount >= 6) {
    WWWBannerInfo();
  } else {
    ShowRules();
  }
  prefs.SetInt(prefkey::OPEN_COUNT, AddSaturating(openCount, 1));
  SignInSilently();

  {
    TraceEvent start = Trace("start");
    start.Int("credit", money._credit)
        .Int("bet", money._bet)
        .Ints("reels", machine.reel_index[0])
        .Int("open_count", AddSaturating(openCount, 1));
    if (host.storeSyncOff) start.Str("store_sync", "off");
  }

  flags.isRunningLightEffect = true;
  StartSequence(ShowLightEffect(168));
  StartSequence(DecodeWinPictures());
}

void Game::Update(float) {
  UpdateAds();
  UpdateButtonLooks();
  // A clock set back while the game runs: no reward waits more than its period from now.
  KeepRewardsWithinPeriod();
  // The free button blinks only while a reward is due.
  if (!rewards.hourly.isDue && !rewards.daily.isDue && screen.freeCreditBlink) screen.freeCreditBlink->PauseBlink();
}

Reel* Game::ReelAt(int m, int r) const {
  if (m < 0 || m >= static_cast<int>(reels.size())) return nullptr;
  const auto& row = reels[static_cast<std::size_t>(m)];
  if (r < 0 || r >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<std::size_t>(r)];
}

// --- sounds ---------------------------------------------------------------------------------

void Game::LoadSounds() {
  Audio& audio = host.app.GetAudio();
  sounds.buttonSound = audio.LoadClip(res::BUTTON_SOUND);
  sounds.stopSound = audio.LoadClip(res::STOP_SOUND);
  sounds.winSound = audio.LoadClip(res::WIN_SOUND);
  sounds.adjustSound = audio.LoadClip(res::ADJUST_SOUND);
  sounds.creditSound = audio.LoadClip(res::CREDIT_SOUND);
  for (const char* path : res::REEL_SOUNDS)
    sounds.reelSound.push_back(audio.LoadClip(path));
}

std::string Game::SoundName(const AudioClip& clip) const {
  if (clip == sounds.buttonSound) return "buttonSound";
  if (clip == sounds.stopSound) return "stopSound";
  if (clip == sounds.winSound) return "winSound";
  if (clip == sounds.adjustSound) return "adjustSound";
  if (clip == sounds.creditSound) return "creditSound";
  for (const auto& c : sounds.reelSound)
    if (clip == c) return "reelSound";
  return clip ? clip.Name() : std::string();
}

// --- trace ------------------------------------------------------------------------------------

TraceEvent Game::Trace(std::string_view event) { return GetScene().Trace().Event(event); }

void Game::TraceSound(std::string_view clip, float volume, float delay) {
  Trace("sound").Str("clip", clip).Double("volume", volume).Double("delay", delay);
}

void Game::TraceCount(std::string_view counter, std::int64_t value) {
  Trace("count").Str("counter", counter).Int("value", value);
}

void Game::RegisterTap(std::string name, Node* node) { GetScene().Taps().Register(std::move(name), node); }

// --- keys -------------------------------------------------------------------------------------

void Game::InstallKeys() {
  keyHandler = GetScene().AddKeyHandler([this](const KeyEvent& e) {
    // Keys act like a tap on the button they name, so a popup that covers the button (and takes
    // its taps) also stops its key.
    auto press = [this](const char* tap) {
      Node* n = GetScene().Taps().Find(tap);
      if (!n || !n->ActiveInHierarchy()) return false;
      const Vec2 p = n->WorldPosition();
      if (GetScene().HitTest(p) != n) return false;
      GetScene().PointerDown({0, p});
      GetScene().PointerUp({0, p});
      return true;
    };
    if (e.name == "space" || e.name == "return" || e.name == "keypad enter") press("spin");
    else if (e.name == "b") press("betone");
    else if (e.name == "m") press("betmax");
    else if (e.name == "f") press("free");
    else if (e.name == "s") press("settings");
    // Back answers a dialog on top as its refusal ("LATER", "CANCEL"), otherwise closes the popup on top.
    else if (e.name == "escape" || e.name == "ac back") press("cancel") || press("close");
  });
}

}  // namespace quintaro
