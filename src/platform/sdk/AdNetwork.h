// The two advertising services the game talks to, as the game sees them: a display service
// (one bottom banner, full-screen interstitials, test devices) and a video service (initialise
// with a game id, load and show placements, completion states).
//
// The contract every implementation keeps, and the game's ad code relies on: no event is ever
// delivered inside the call that caused it. Events arrive later, on the frame loop, so a
// handler may freely call back into the service. An implementation whose vendor reports on
// another thread hands its events to the frame loop first.
//
// Nothing here knows the game; placements and unit ids are plain texts given by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintaro {

// The four kinds of advertisement the game uses; the unit of QA behaviour and of the trace.
enum class AdKind { Banner, Interstitial, Video, Rewarded };
inline constexpr int AD_KIND_COUNT = 4;
std::string_view AdKindName(AdKind kind);  // "banner", "interstitial", "video", "rewarded"

// One line of the ad trace: kind is an AdKindName, or "display" / "none" for what belongs to no
// single advertisement; state is empty when the line has none. The views die with the call.
struct AdTrace {
  std::string_view kind;
  std::string_view what;
  std::string_view state = {};
};
using AdTraceSink = std::function<void(const AdTrace&)>;

// The platform's debug log, as the ad code writes to it. Empty means nothing is written.
using AdDebugLog = std::function<void(std::string_view)>;

// A list of handlers for one event of an ad handle. Emitting works on a copy of the list, so a
// handler may release the handle (which clears the list) while it runs.
template <typename... Args>
class AdEvent {
 public:
  void Subscribe(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
  void Clear() { handlers_.clear(); }
  void Emit(Args... args) const {
    auto handlers = handlers_;
    for (const auto& h : handlers)
      if (h) h(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

// ---------------------------------------------------------------------------------------------
// Display service

enum class AdErrorCode { Internal, InvalidRequest, Network, NoFill, NotReady, AlreadyShowing };

struct AdError {
  AdErrorCode code = AdErrorCode::Internal;
  std::string message;
};

// A default request: the game never adds keywords or extras.
struct AdRequest {};

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

// Banner sizes are in density-independent units (160 per inch), as the services measure them.
struct AdSize {
  int width = 0;
  int height = 0;
};
// Width standing for the whole screen width, whatever the device.
inline constexpr int FULL_WIDTH = -1;

enum class AdPosition { Top, Bottom };

class BannerAd {
 public:
  virtual ~BannerAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  // Puts the banner on screen; a banner not yet loaded appears once it has loaded.
  virtual void Show() = 0;
  virtual float GetHeightInPixels() const = 0;

  AdEvent<> OnAdLoaded;  // also after every later refresh
  AdEvent<const AdError&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
};

// One full-screen interstitial: load once, show once. A released handle is dead: it reports
// not loaded, shows nothing and raises no more events.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  // False from the moment Show is called.
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  AdEvent<> OnAdLoaded;
  AdEvent<const AdError&> OnAdFailedToLoad;
  AdEvent<const AdError&> OnAdFailedToShow;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
};

class DisplayAdSdk {
 public:
  virtual ~DisplayAdSdk() = default;
  virtual void SetRequestConfiguration(const RequestConfiguration& config) = 0;
  // onComplete runs on the frame loop once the service is ready (loads may start before).
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // The adaptive banner size anchored to a screen edge in portrait, for a width (or FULL_WIDTH).
  virtual AdSize AdaptiveBannerSize(int width) const = 0;
  virtual std::shared_ptr<BannerAd> CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) = 0;
};

// ---------------------------------------------------------------------------------------------
// Video service

enum class ShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };
std::string_view ShowCompletionStateName(ShowCompletionState state);  // "skipped", "completed", "unknown"

enum class VideoInitError { Internal, InvalidArgument };
enum class VideoLoadError { InitializeFailed, Internal, InvalidArgument, NoFill };
enum class VideoShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, AlreadyShowing };

class VideoInitializationListener {
 public:
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(VideoInitError error, std::string_view message) = 0;

 protected:
  ~VideoInitializationListener() = default;
};

class VideoLoadListener {
 public:
  virtual void OnAdLoaded(std::string_view placementId) = 0;
  virtual void OnAdFailedToLoad(std::string_view placementId, VideoLoadError error, std::string_view message) = 0;

 protected:
  ~VideoLoadListener() = default;
};

class VideoShowListener {
 public:
  virtual void OnShowFailure(std::string_view placementId, VideoShowError error, std::string_view message) = 0;
  virtual void OnShowStart(std::string_view placementId) = 0;
  virtual void OnShowClick(std::string_view placementId) = 0;
  virtual void OnShowComplete(std::string_view placementId, ShowCompletionState state) = 0;

 protected:
  ~VideoShowListener() = default;
};

class VideoAdSdk {
 public:
  virtual ~VideoAdSdk() = default;
  virtual void Initialize(std::string_view gameId, bool testMode, VideoInitializationListener* listener) = 0;
  virtual void Load(std::string_view placementId, VideoLoadListener* listener) = 0;
  virtual void Show(std::string_view placementId, VideoShowListener* listener) = 0;
  // Drops every event still owed to the object at this address (the complete listener object,
  // whichever of the listener roles it was given in). A listener calls it before it goes away,
  // since the service only holds plain pointers to its listeners.
  virtual void Forget(const void* listener) = 0;
};

}  // namespace quintaro
