// The controller of the whole game: one component on the scene's "Game" node that owns every
// piece of game state, every screen and popup, both sound sources and the links to the services.
// Components (Reel, Number, Timer, Blink, Effect, the ad buttons) know nothing of it; it gives them
// their inputs and handlers.
//
// The class is declared here and defined in src/game/ by subject: the spin in spin/ (the press in
// SpinStart.cpp, the one sequence that runs it in PlaySpin.cpp, the reels' stops and the win in
// StopSequence.cpp, its stored record in Settlement.cpp, the lights in LightEffects.cpp), the
// screens in screens/, the lifecycle in Game.cpp. The state is grouped into small plain structs so
// this header reads as a table of contents.
//
// Lifecycle, driven by the platform: construction; Awake (creation: canvas, frame rate, fixed
// step, sound sources); Start (before the first frame: every stored value loaded with its default,
// the machine model, the screens, the idle light show); Update (every frame). Every stored value
// is written the moment it changes; nothing is written at pause or exit. What must survive
// together commits together: the tap that takes a bet (with the spin it decided), a settlement,
// an award.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/MachineModel.h"
#include "platform/media/Audio.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Sequence.h"
#include "platform/scene/Trace.h"
#include "platform/sdk/AdNetworkConfig.h"
#include "platform/system/Clock.h"
#include "ui/Palette.h"
#include "ui/Resources.h"

namespace quintaro {

class App;
class Blink;
class Button;
class Image;
class Label;
class Number;
class Random;
class Reel;
class SecurePrefs;
class Timer;
struct GameAds;
// Engagement services (services/).
class EngagementServices;
struct AchievementsScreen;
struct BannerPicture;
struct GameEngagement;
struct LeaderboardScreen;

// What the controller is given by whoever builds the scene (the window, the headless driver,
// a test). Everything here outlives the Game.
struct GameHost {
  App& app;
  SecurePrefs& prefs;
  Random& random;
  // The notification schedule, the game-services account and the promotion's web requests; null:
  // the game runs without them (nothing scheduled, reported or promoted).
  EngagementServices* services = nullptr;
  // How the local ad network fills and fails (QUINTARO_ADS, read by the front door).
  AdBehaviour adBehaviour{};
  // The store's commits do not wait for the disk (a headless QA run's --store-sync off): the
  // trace's start line says so, and says nothing when they do.
  bool storeSyncOff = false;
};

class Game : public Component {
 public:
  // The machine's constants, under the names the rest of the game uses.
  static constexpr int CREDITS = quintaro::CREDITS;
  static constexpr int HOURLY_REWARD = quintaro::HOURLY_REWARD;
  static constexpr int DAILY_REWARD = quintaro::DAILY_REWARD;
  static constexpr int AD_REWARD = quintaro::AD_REWARD;
  static constexpr int MACHINE = quintaro::MACHINE;
  static constexpr int REEL_SIZE = quintaro::REEL_SIZE;
  static constexpr int PAYLINES = quintaro::PAYLINES;
  static constexpr int MAXBET = quintaro::MAXBET;
  static constexpr int MULTIPLE = quintaro::MULTIPLE;

  static constexpr const char* COMMON_FONT = res::COMMON_FONT;
  static constexpr const char* NUMBER_FONT = res::NUMBER_FONT;
  // The pale yellow of popup texts.
  static constexpr Color TEXT_COLOR = palette::TEXT;

  explicit Game(GameHost host);
  ~Game() override;

  // --- platform moments ---------------------------------------------------------------------
  void Awake() override;   // creation-time steps
  void Start() override;   // start-up steps, before the first frame
  void Update(float dt) override;

  // --- the spin (spin/) ---------------------------------------------------------------------
  void StartSpin();
  void OnMaxBet();
  void OnBetOne();
  void PlaySound(const AudioClip& clip, float volumn, float delay);
  // The spin from the tap to its end, as one sequence (spin/PlaySpin.cpp).
  Sequence PlaySpin();
  void SpinReels();
  void OnReelBroke(int gap, int machine, int tag);
  void OnReelStopped(int machine, int tag);
  void OnReelAdjusted(int machine, int tag);
  void StopSpin();
  void UpdateResult();
  void OnNumberAnimationEnded();
  Sequence ShowLightEffect(int stage);
  Sequence RunLineEffect(int machine, int payline);
  Sequence DecodeWinPictures();

  // --- screens (screens/) -------------------------------------------------------------------
  void InitGameView();
  // The disabled looks of the spin and bet buttons (and the video button), for the current state.
  void UpdateButtonLooks();
  void OnFreeCredits();
  void InitFreeView();
  void InitInfoView();
  void OnSetting();
  void ShowRules();
  void ShowConfirm(const std::string& title, const std::string& body, const std::string& ok,
                   const std::string& cancel, std::function<void(bool)> callback);
  void ShowReviewAlert(bool condition);
  void OnReview();
  // The full-screen ad between two steps of play; `callback` runs once it is over, or at once.
  void ShowInterstitial(std::function<void()> callback);

  // --- engagement services (Engagement.cpp, screens/CrossPromoPopup.cpp, GameServicesScreens.cpp)
  // The settings popup's two board buttons: the button sound, then the board (signing in first).
  void OnAchievement();
  void OnLeaderBoard();
  // The cross-promotion check: at start from the seventh start on, and on returning to the foreground.
  void WWWBannerInfo();
  // The promotional popup over everything; nothing when one is already open.
  void ShowBanner(const BannerPicture& texture, const std::string& bannerLink);
  // At the end of a spin: the promotion that arrived during it, if any.
  void ShowWaitingPromotion();
  // The app went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);
  bool IsBanner() const { return flags.isBanner; }

  // --- read access for the trace, the headless driver and tests ------------------------------
  std::int64_t Credit() const { return money._credit; }
  int Bet() const { return money._bet; }
  int Win() const { return money._win; }
  bool IsSpinning() const { return spin.isSpinning(); }
  bool IsRunningLightEffect() const { return flags.isRunningLightEffect; }
  const MachineModel& Model() const { return machine; }
  const std::vector<Image*>& LightImages() const { return screen.lightImages; }
  Vec2 Canvas() const { return {canvas.W_WIDTH, canvas.W_HEIGHT}; }
  float BannerHeight() const { return canvas.BANNER_HEIGHT; }
  Reel* ReelAt(int machine, int reel) const;
  Number* CreditCounter() const { return screen.creditNumber_game; }
  bool IsSound() const { return flags.isSound; }
  bool IsReview() const { return flags.isReview; }
  bool IsFreeView() const { return flags.isFreeView; }
  bool IsHourly() const { return rewards.hourly.isDue; }
  bool IsDaily() const { return rewards.daily.isDue; }
  Blink* FreeCreditBlink() const { return screen.freeCreditBlink; }
  Number* FreeCreditCounter() const { return freeScreen.creditNumber_free; }
  Label* HourlyText() const { return rewards.hourly.countdown; }
  Label* DailyText() const { return rewards.daily.countdown; }
  // The advertising objects (for QA behaviour and tests); null only before creation.
  GameAds* Ads() const { return ads.get(); }

  // The lower edge of the main screen's button row: its centre at -400, its pictures 88 high.
  static constexpr float BUTTON_ROW_BOTTOM = -444;
  // The design canvas of a screen of that many pixels, and the banner height its density gives.
  // `bannerPixels` is the height of the banner's strip (known for a width before it loads; 0 when
  // no banner can be shown). Where that strip would reach the button row, the 640 x 1136 design
  // rectangle is fitted into the screen above it instead of into the whole screen: the canvas
  // still fills the screen, BANNER_STRIP design units at its bottom are left to the banner, and
  // the cabinet stands CabinetLift() above the centre. Elsewhere BANNER_STRIP is 0.
  struct CanvasSize {
    float S_WIDTH = 0, S_HEIGHT = 0, W_WIDTH = 0, W_HEIGHT = 0, BANNER_HEIGHT = 100;
    float BANNER_STRIP = 0;
    float CabinetLift() const { return BANNER_STRIP * 0.5f; }
  };
  static CanvasSize ComputeCanvasSize(float screenWidth, float screenHeight, float dpi, float bannerPixels = 0);
  // The banner height in design units after the banner reports its height in pixels.
  static float BannerHeightFromPixels(float wHeight, float reportedPixels, float screenPixels);
  float CabinetLift() const { return canvas.CabinetLift(); }

 private:
  struct Money {
    std::int64_t _credit = 0;
    int _bet = 0;
    int _win = 0;
    int spin_count = 0;
    int lucky_timer = 0;
  };
  // Where the spin is. Only PlaySpin moves it on; everything else reads it.
  enum class SpinPhase {
    Idle,     // no spin: the buttons act
    Reels,    // from the tap that took the bet until the last reel rests
    Nudges,   // the marked symbols move onto the payline, left to right, up to the settlement
    CountUp,  // a settled win is counted up on the credit meter while its cells glow
  };
  struct Spin {
    SpinPhase phase = SpinPhase::Idle;
    // What the reels and the credit meter report, awaited by PlaySpin.
    std::array<Signal, REEL_SIZE> reelStopped, reelAdjusted;
    Signal countedUp;
    // The flags the rest of the game knows the spin by, read from the phase.
    bool isSpinning() const { return phase != SpinPhase::Idle; }
    bool isRunLineEffect() const { return phase == SpinPhase::CountUp; }
  };
  struct Flags {
    bool isRunningLightEffect = false;
    bool isSound = false;
    bool isFreeView = false;
    bool isReview = false;
    bool isAdShown = false;
    bool isBanner = false;  // the promotional popup is on screen
    bool isInterstitialWaiting = false;  // a popup closed during a spin: its interstitial comes at the spin's end
  };
  // One of the two timed rewards of the free credits popup: when it falls due, whether it is on
  // offer, and its part of the popup (made the first time the popup opens).
  struct TimedReward {
    UtcTime due{};
    bool isDue = false;
    Label* countdown = nullptr;
    Label* offer = nullptr;
    Button* button = nullptr;
    Timer* timer = nullptr;
  };
  struct Rewards {
    TimedReward hourly, daily;
    UtcTime ad{};
    TimedReward& Of(bool isDaily) { return isDaily ? daily : hourly; }
  };
  struct Views {
    Node* gameView = nullptr;
    Node* freeView = nullptr;
    Node* infoView = nullptr;
    Node* bannerView = nullptr;
  };
  // Links into the main screen that the spin and the lights drive.
  struct MainScreen {
    std::vector<std::vector<Image*>> paylineImages;
    std::vector<Image*> lightImages;
    Label* betNumber = nullptr;
    Label* winNumber = nullptr;
    Number* creditNumber_game = nullptr;
    Blink* freeCreditBlink = nullptr;
    // Over the cabinet and under every popup: the result picture pops here.
    Node* effectLayer = nullptr;
    // The buttons that look disabled while they do nothing.
    Node* spinButton = nullptr;
    Node* betMaxButton = nullptr;
    Node* betOneButton = nullptr;
  };
  // The free credits popup's links, made the first time it opens.
  struct FreeScreen {
    Number* creditNumber_free = nullptr;
    Node* closeButton = nullptr;
    Node* videoButton = nullptr;
    Label* videoCaption = nullptr;
    int videoNotices = 0;  // the newest "no video" notice; an older one's end leaves it alone
  };
  // The settings popup's links, made at start-up.
  struct InfoScreen {
    Image* soundImage = nullptr;
    Label* soundLabel = nullptr;
    Node* closeButton = nullptr;
    Node* leaderboardButton = nullptr;
    Ref<Node> mainLeaderboard;  // the main screen's button of the same tap name
  };
  struct Sounds {
    AudioClip buttonSound, stopSound, winSound, adjustSound, creditSound;
    std::vector<AudioClip> reelSound;
    std::unique_ptr<SoundSource> audioSource;
    std::unique_ptr<SoundSource> reelSource;
  };

  // Trace helpers (cheap when no trace is written).
  TraceEvent Trace(std::string_view event);
  void TraceSound(std::string_view clip, float volume, float delay);
  void TraceCount(std::string_view counter, std::int64_t value);
  std::string SoundName(const AudioClip& clip) const;
  void RegisterTap(std::string name, Node* node);

  void LoadSounds();
  void InstallKeys();

  // The spin's steps that PlaySpin runs (spin/SpinStart.cpp, spin/PlaySpin.cpp).
  void TakeBet();
  void EndSpin();
  // A settlement's record, written in one transaction: the balance, the total of wins, the bet,
  // the count of settled spins, the resting positions, and the pending spin cleared. The live
  // spin and the recovery at start both write it here (spin/Settlement.cpp). Returns the new
  // total of wins.
  struct Settled {
    std::int64_t credit = 0;
    int win = 0;
    int bet = 0;
    std::array<int, REEL_SIZE> rest{};
  };
  std::int64_t WriteSettlement(const Settled& spin);
  // A spin that was taken but never settled (the game ended in between) is settled at start,
  // before anything else, exactly as its settlement would have been (spin/Settlement.cpp).
  void RecoverPendingSpin();
  // Its score and achievements wait for the start-up sign-in (Engagement.cpp).
  void ReportRecovered();
  // The main screen's notice while progress cannot be saved (screens/StoreNotice.cpp).
  void InitStoreNotice();
  void OnStoreProblem();

  // The free credits popup (screens/FreeCreditsPopup.cpp). `daily` picks the daily reward, else the 4-hour one.
  void OnRewardDue(bool daily);
  // Brings a due moment that lies more than its period ahead (the clock went back) to now plus the
  // period, storing it and restarting its countdown. Runs every frame: a clock reading and two
  // comparisons when nothing has to move.
  void KeepRewardsWithinPeriod();
  void OnCollectReward(bool daily);
  void OnVideoResult(bool watched);
  // The watch-ad button pressed: with no video loaded, its caption says so for a moment.
  void OnVideoPressed();
  Sequence ShowNoVideoNotice(int notice);
  void AddFreeCredits(int amount);
  void OnFreeClose();
  void ReviewCheck();
  // Hides the popup, then the dimmed "PLEASE WAIT..." cover over the game while an interstitial is
  // pending; the interstitial's continuation takes it down and runs the review check. During a
  // spin the interstitial (and its cover) wait for the spin's end.
  void CloseThroughInterstitial(Node* view, std::string_view popup);
  Node* ShowWaitCover();
  void ShowInterstitialBehind(Node* cover);
  // At the end of a spin: the interstitial that a popup closed during it asked for, if any.
  void ShowWaitingInterstitial();
  void TracePopup(std::string_view name, bool open);
  // The settings popup (screens/SettingsPopup.cpp).
  void OnSoundSwitch();
  void OnInfoClose();
  // Advertising (GameAds.cpp): creation, start-up and the per-frame pump.
  void CreateAds();  // the network and the ad components, before the canvas (it needs the banner's height)
  void InitAds();
  void InitVideoAds();
  void UpdateAds();
  void PresentAds();
  // Puts the rewarded video on the popup's watch-ad button; its results go to OnVideoResult.
  void AttachRewardedVideo(Node* button);
  // Engagement services (Engagement.cpp and GameServicesHooks.cpp).
  void InitEngagement();                      // creation: the channel, the per-frame pump, pause
  void SignInSilently();                      // start-up: the silent game-services sign-in
  void ReportResult(std::int64_t totalWins);  // settlement: score and achievements after a win
  void ShowSignInPrompt();
  void ShowLeaderboardScreen(const LeaderboardScreen& board);
  void ShowAchievementsScreen(const AchievementsScreen& board);
  void CloseBanner();
  void CloseBoardScreen();

  GameHost host;
  std::array<std::string, 11> achievementID;
  CanvasSize canvas;
  Money money;
  Spin spin;
  Flags flags;
  Rewards rewards;
  MachineModel machine;
  std::vector<std::vector<Reel*>> reels;
  Views views;
  MainScreen screen;
  FreeScreen freeScreen;
  InfoScreen infoScreen;
  Sounds sounds;
  int keyHandler = 0;
  struct RecoveredReport {
    int win = 0;
    int type = 0;
    std::int64_t totalWins = 0;
  };
  std::optional<RecoveredReport> recoveredReport;
  struct StoreHealth {
    Node* notice = nullptr;
    std::string problem;  // as last told
    int watch = 0;
  };
  StoreHealth storeHealth;
  // Null when the host gave no services.
  std::unique_ptr<GameEngagement> engagement;
  // Declared last so it is destroyed first: no ad event can reach the rest of the controller
  // while it is being taken apart.
  std::unique_ptr<GameAds> ads;
};

}  // namespace quintaro
