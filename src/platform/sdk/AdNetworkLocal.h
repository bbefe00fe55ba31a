// The desktop's ad network: both ad services served locally, with house ads of our own that
// promote the game's features. It behaves like a network on a phone: loads finish after a short
// delay, the banner refreshes, an interstitial waits for its close button, a video counts down,
// may be skipped after a few seconds when its placement allows it, and ends by itself.
//
// Everything moves on game time given to Update(dt), which the frame loop calls once a frame;
// every event is delivered from there, never inside the call that caused it. Events raised while
// Update delivers (a handler showing or loading again) wait for the next Update.
//
// What a full-screen ad puts on screen is a model (Presentation) for the scene to draw and for
// the headless driver's taps (Close, Skip) to act on; this file draws nothing.
//
// The network must outlive the handles and listeners it was given; handles left over after it
// is gone are inert.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AdNetworkConfig.h"

namespace quintaro {

// A video placement as the network's dashboard knows it.
struct VideoPlacement {
  std::string id;
  AdKind kind = AdKind::Video;  // Video or Rewarded
  bool skippable = true;
};

// One house ad: a picture resource and the line of text shown with it.
struct HouseAd {
  std::string picture;
  std::string caption;
};

// What a full-screen ad shows right now.
struct AdPresentation {
  AdKind kind = AdKind::Interstitial;  // Interstitial, Video or Rewarded
  std::string unitId;                  // the ad unit or placement id it was shown for
  HouseAd ad;
  bool test = false;                    // a test ad (test device or test mode)
  double length = 0;                    // seconds a video plays; 0 for an interstitial
  double elapsed = 0;
  std::optional<double> skippableAfter;  // set for skippable videos only

  bool HasCountdown() const { return length > 0; }
  double Remaining() const { return length > elapsed ? length - elapsed : 0; }
  bool CanClose() const { return kind == AdKind::Interstitial; }
  bool CanSkip() const { return skippableAfter && elapsed + 1e-9 >= *skippableAfter; }
};

// The bottom strip, once a banner that was asked to show has loaded.
struct BannerPresentation {
  HouseAd ad;
  bool test = false;
  AdPosition position = AdPosition::Bottom;
  float heightPixels = 0;
};

struct LocalAdNetworkOptions {
  AdBehaviour behaviour;
  std::vector<VideoPlacement> placements;  // an unknown placement fails to load and to show
  int screenWidthPx = 640;
  int screenHeightPx = 1136;
  float dpi = 160;        // 0 (not reported) counts as 160
  std::string deviceId;   // this device, as matched against the test-device list
  double initDelay = 0.25;
  std::array<double, AD_KIND_COUNT> loadDelay{0.5, 1.0, 0.75, 1.25};  // by AdKind
  double bannerRefresh = 60;
  double videoLength = 15;
  double rewardedLength = 20;
  double skipAfter = 5;
  std::vector<HouseAd> bannerAds;        // empty: the built-in house ads
  std::vector<HouseAd> interstitialAds;
  std::vector<HouseAd> videoAds;
  AdTraceSink trace;
  AdDebugLog log;
};

class LocalAdNetwork final : public DisplayAdSdk, public VideoAdSdk {
 public:
  explicit LocalAdNetwork(LocalAdNetworkOptions options = {});
  ~LocalAdNetwork() override;
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  void SetTrace(AdTraceSink trace) { options_.trace = std::move(trace); }
  void SetLog(AdDebugLog log) { options_.log = std::move(log); }
  void SetScreen(int widthPx, int heightPx, float dpi);
  // Applies to every load that completes and every show asked for from now on; an ad already
  // loaded stays loaded.
  void SetBehaviour(const AdBehaviour& behaviour) { options_.behaviour = behaviour; }

  // Advances game time by dt seconds and delivers what is due.
  void Update(double dt);
  double Now() const { return now_; }

  // The full-screen ad on screen, or null; the pointer holds until the next call into the network.
  const AdPresentation* Presentation() const { return presentation_ ? &presentation_->view : nullptr; }
  std::optional<BannerPresentation> Banner() const;
  // The player's taps on the full-screen ad. Each returns false, changing nothing, when there is
  // nothing it applies to (no ad, a video has no close button, a video not yet skippable).
  bool Close();
  bool Skip();

  // DisplayAdSdk
  void SetRequestConfiguration(const RequestConfiguration& config) override;
  void Initialize(std::function<void()> onComplete) override;
  AdSize AdaptiveBannerSize(int width) const override;
  // The full-width adaptive banner's height in screen pixels: known before any banner loads, so
  // the screens can keep its strip free.
  float AdaptiveBannerPixels() const;
  std::shared_ptr<BannerAd> CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) override;

  // VideoAdSdk
  void Initialize(std::string_view gameId, bool testMode, VideoInitializationListener* listener) override;
  void Load(std::string_view placementId, VideoLoadListener* listener) override;
  void Show(std::string_view placementId, VideoShowListener* listener) override;
  void Forget(const void* listener) override;

 private:
  class Banner_;
  class Interstitial_;
  friend class Banner_;
  friend class Interstitial_;

  struct Timer {
    double due;
    std::uint64_t id;
    const void* owner;       // the video listener it reports to; null for display handles
    bool forgotten = false;  // its listener has gone: the work is still done, nothing is reported
    std::function<void(bool ownerThere)> fire;
  };
  struct Event {
    std::uint64_t seq;
    const void* owner;
    std::function<void()> deliver;
  };
  struct Shown {
    AdPresentation view;
    std::shared_ptr<Interstitial_> interstitial;  // for an interstitial
    VideoShowListener* listener = nullptr;        // for a video
    const void* owner = nullptr;
    bool forgotten = false;
    double startedAt = 0;
    std::uint64_t endTimer = 0;
  };
  struct PlacementState {
    VideoPlacement placement;
    bool loaded = false;
  };

  std::uint64_t After(double delay, const void* owner, std::function<void(bool)> fire);
  void Cancel(std::uint64_t timerId);
  void Post(const void* owner, std::function<void()> deliver);
  void Trace(AdKind kind, std::string_view what, std::string_view state = {}) const;
  void TraceRaw(std::string_view kind, std::string_view what, std::string_view state = {}) const;
  void Log(std::string_view line) const;
  float Density() const;
  const HouseAd& NextHouseAd(AdKind kind);
  PlacementState* FindPlacement(std::string_view id);
  AdKind PlacementKind(std::string_view id);
  bool IsTestDevice() const;
  void EndVideo(ShowCompletionState state);

  LocalAdNetworkOptions options_;
  double now_ = 0;
  std::uint64_t nextId_ = 1;
  std::vector<Timer> timers_;
  std::deque<Event> events_;
  std::optional<Shown> presentation_;
  std::vector<std::string> testDevices_;
  std::vector<std::weak_ptr<Banner_>> banners_;
  std::vector<std::weak_ptr<Interstitial_>> interstitials_;
  std::array<std::size_t, AD_KIND_COUNT> houseAdTurn_{};

  bool videoInitialized_ = false;
  bool videoTestMode_ = false;
  std::optional<double> videoInitDue_;  // when the last initialisation request settles
  std::vector<PlacementState> placements_;
};

}  // namespace quintaro
