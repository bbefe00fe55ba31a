/*
 * Simulates a display ad service and a video ad service on a game clock that Update moves forward.
 * Requests set timers through After; a timer that fires changes state and queues events through
 * Post, and Update then delivers those events. Timers and events draw their numbers from one
 * counter, which settles ties and separates events posted before delivery began from those posted
 * by handlers. Interstitials and videos share the single presentation_ slot, so one full-screen ad
 * shows at a time. Display handles belong to the caller and the network keeps weak references to
 * them, while video listeners are raw pointers that must be withdrawn with Forget.
 */
#include "platform/sdk/AdNetworkLocal.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quintaro {

namespace {

// Timers due within this much of "now" count as due, so frame steps such as 1/60 s that do not
// add up exactly in binary still reach a delay they should reach.
constexpr double TIME_EPSILON = 1e-9;

// The lists are function statics, so the returned reference stays valid after the call. Video and
// Rewarded share one list.
const std::vector<HouseAd>& BuiltInHouseAds(AdKind kind) {
  static const std::vector<HouseAd> banner{
      {"Images/housead_banner_0", "FREE CREDITS EVERY 4 HOURS"},
      {"Images/housead_banner_1", "A DAILY BONUS OF 250 CREDITS"},
  };
  static const std::vector<HouseAd> full{
      {"Images/housead_full_0", "COME BACK EVERY DAY FOR 250 FREE CREDITS!"},
      {"Images/housead_full_1", "MARKED BARS NUDGE ONTO THE PAYLINE!"},
      {"Images/housead_full_2", "LINE UP RED, WHITE AND BLUE SEVENS!"},
  };
  static const std::vector<HouseAd> video{
      {"Images/housead_video_0", "THREE WILDS PAY THE TOP PRIZE!"},
      {"Images/housead_video_1", "BET MAX FOR THE BIGGEST PAYS!"},
  };
  switch (kind) {
    case AdKind::Banner: return banner;
    case AdKind::Interstitial: return full;
    case AdKind::Video:
    case AdKind::Rewarded: return video;
  }
  return full;
}

// The cast to unsigned char matters: isdigit is undefined for negative char values.
bool IsGameId(std::string_view id) {
  return id.size() == 7 &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Casting to const void* with dynamic_cast gives the address of the complete object. An object
// that implements several listener interfaces therefore has one identity, whichever interface it
// was passed through, and one Forget call covers them all.
template <typename T>
const void* Identity(const T* listener) {
  return listener ? dynamic_cast<const void*>(listener) : nullptr;
}

struct LoadOutcome {
  bool ok = false;
  AdError error;
};

// The unit id is checked before the mode, so an empty id fails even when the mode is Fill.
// FailShow counts as a successful load because its failure comes at show time.
LoadOutcome DisplayLoadOutcome(std::string_view unitId, AdMode mode) {
  if (unitId.empty()) return {false, {AdErrorCode::InvalidRequest, "missing ad unit id"}};
  switch (mode) {
    case AdMode::NoFill: return {false, {AdErrorCode::NoFill, "no fill"}};
    case AdMode::FailLoad: return {false, {AdErrorCode::Network, "the ad server could not be reached"}};
    case AdMode::Fill:
    case AdMode::FailShow: break;
  }
  return {true, {}};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display handles

class LocalAdNetwork::Banner_ final : public BannerAd, public std::enable_shared_from_this<Banner_> {
 public:
  Banner_(LocalAdNetwork* net, std::string unitId, AdSize size, AdPosition position)
      : net_(net), unitId_(std::move(unitId)), size_(size), position_(position) {}

  void LoadAd(const AdRequest&) override {
    if (!net_) return;
    net_->Trace(AdKind::Banner, "request");
    // A new request starts over; the refresh cycle continues from its result.
    net_->Cancel(timer_);
    // The first result uses the load delay; later ones use bannerRefresh, set at the end of
    // Finish.
    ScheduleResult(net_->options_.loadDelay[static_cast<int>(AdKind::Banner)]);
  }

  void Show() override {
    if (!net_) return;
    net_->Trace(AdKind::Banner, "show");
    // Show may come before the load has finished: the flag is kept, and View starts returning the
    // banner once an ad has loaded.
    shown_ = true;
  }

  float GetHeightInPixels() const override {
    return net_ ? static_cast<float>(size_.height) * net_->Density() : 0.0f;
  }

  std::optional<BannerPresentation> View() const {
    if (!net_ || !shown_ || !loaded_) return std::nullopt;
    return BannerPresentation{ad_, net_->IsTestDevice(), position_, GetHeightInPixels()};
  }

  // Called from the network's destructor. With net_ null, the public methods return early instead
  // of reaching into a destroyed network.
  void Orphan() {
    net_ = nullptr;
    timer_ = 0;
  }

 private:
  void ScheduleResult(double delay) {
    // The timer holds a weak pointer. Since each refresh sets the next one, a strong pointer would
    // keep a banner alive after its owner had let it go.
    std::weak_ptr<Banner_> weak = weak_from_this();
    timer_ = net_->After(delay, nullptr, [weak](bool) {
      if (auto self = weak.lock()) self->Finish();
    });
  }

  // One load (the first, or a refresh) has come back. A failed refresh keeps the ad on screen.
  void Finish() {
    LocalAdNetwork* net = net_;
    auto outcome = DisplayLoadOutcome(unitId_, net->options_.behaviour.For(AdKind::Banner));
    auto self = shared_from_this();
    if (outcome.ok) {
      loaded_ = true;
      // The new ad is in place at once, so View can return it before the loaded event is
      // delivered.
      ad_ = net->NextHouseAd(AdKind::Banner);
      // The event holds the handle strongly, so it stays alive until delivery even if the caller
      // drops it meanwhile.
      net->Post(nullptr, [net, self] {
        net->Trace(AdKind::Banner, "loaded");
        self->OnAdLoaded.Emit();
      });
    } else {
      net->Post(nullptr, [net, self, error = outcome.error] {
        net->Trace(AdKind::Banner, "failed_load");
        self->OnAdFailedToLoad.Emit(error);
      });
    }
    // Set after success and failure alike, so a failed load is tried again. The clock stands at
    // this timer's due time here: with a load delay of 0.5 and a refresh of 60, results come at
    // 0.5, 60.5, 120.5 and so on.
    ScheduleResult(net->options_.bannerRefresh);
  }

  LocalAdNetwork* net_;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  bool shown_ = false;
  bool loaded_ = false;
  HouseAd ad_;
  std::uint64_t timer_ = 0;
};

class LocalAdNetwork::Interstitial_ final : public InterstitialAd,
                                            public std::enable_shared_from_this<Interstitial_> {
 public:
  enum class State { New, Loading, Loaded, Failed, Shown, Released };

  Interstitial_(LocalAdNetwork* net, std::string unitId) : net_(net), unitId_(std::move(unitId)) {}

  void LoadAd(const AdRequest&) override {
    if (!net_) return;
    net_->Trace(AdKind::Interstitial, "request");
    if (state_ != State::New && state_ != State::Failed) {
      // One handle holds one ad; the caller makes a new handle for the next one.
      net_->Log("ad network: load of an interstitial that is loading, loaded, shown or released ignored");
      return;
    }
    state_ = State::Loading;
    std::weak_ptr<Interstitial_> weak = weak_from_this();
    timer_ = net_->After(net_->options_.loadDelay[static_cast<int>(AdKind::Interstitial)], nullptr, [weak](bool) {
      if (auto self = weak.lock()) self->FinishLoad();
    });
  }

  bool IsLoaded() const override { return state_ == State::Loaded; }

  void Show() override {
    if (!net_) return;
    net_->Trace(AdKind::Interstitial, "show");
    if (state_ == State::Released) {
      net_->Log("ad network: show of a released interstitial ignored");
      return;
    }
    // The state is left alone, so showing too early does not disturb a load in progress.
    if (state_ != State::Loaded) return PostFailedShow({AdErrorCode::NotReady, "the interstitial is not loaded"});
    // The handle stays Loaded here and can be shown once the other ad has gone.
    if (net_->presentation_) return PostFailedShow({AdErrorCode::AlreadyShowing, "another ad is showing"});
    if (net_->options_.behaviour.For(AdKind::Interstitial) == AdMode::FailShow) {
      // Failed lets the same handle load again, whereas Loaded would make LoadAd ignore the
      // request.
      state_ = State::Failed;
      return PostFailedShow({AdErrorCode::Internal, "the interstitial could not be shown"});
    }
    state_ = State::Shown;
    Shown shown;
    shown.view.kind = AdKind::Interstitial;
    shown.view.unitId = unitId_;
    shown.view.ad = net_->NextHouseAd(AdKind::Interstitial);
    shown.view.test = net_->IsTestDevice();
    // A length of 0 means no countdown, so Update leaves elapsed alone and the ad stays until it
    // is closed or released.
    shown.view.length = 0;
    // The slot owns a reference, so the handle lives while its ad is on screen even if the caller
    // drops it.
    shown.interstitial = shared_from_this();
    shown.startedAt = net_->now_;
    net_->presentation_ = std::move(shown);
    // The event is queued, so the slot is already filled when OnAdOpening handlers run.
    PostEvent("opened", [](Interstitial_& self) { self.OnAdOpening.Emit(); });
  }

  // May be called more than once, and also after the network has gone; in that case it still
  // clears the handlers and skips the work on the network.
  void Destroy() override {
    if (state_ == State::Released) return;
    if (net_) net_->Trace(AdKind::Interstitial, "release");
    state_ = State::Released;
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdFailedToShow.Clear();
    OnAdOpening.Clear();
    OnAdClosed.Clear();
    if (!net_) return;
    net_->Cancel(timer_);
    // Releasing the ad on screen takes it off without a closed event.
    if (net_->presentation_ && net_->presentation_->interstitial.get() == this) net_->presentation_.reset();
  }

  // The close button was tapped (the network has already taken the ad off the screen).
  void Closed() {
    PostEvent("closed", [](Interstitial_& self) { self.OnAdClosed.Emit(); });
  }

  void Orphan() {
    net_ = nullptr;
    timer_ = 0;
  }

 private:
  void FinishLoad() {
    // Acts just on a load still in progress, so a handle released meanwhile is not brought back to
    // Loaded or Failed.
    if (state_ != State::Loading) return;
    auto outcome = DisplayLoadOutcome(unitId_, net_->options_.behaviour.For(AdKind::Interstitial));
    if (outcome.ok) {
      state_ = State::Loaded;
      PostEvent("loaded", [](Interstitial_& self) { self.OnAdLoaded.Emit(); });
    } else {
      state_ = State::Failed;
      PostEvent("failed_load", [error = outcome.error](Interstitial_& self) { self.OnAdFailedToLoad.Emit(error); });
    }
  }

  void PostFailedShow(AdError error) {
    PostEvent("failed_show", [error = std::move(error)](Interstitial_& self) { self.OnAdFailedToShow.Emit(error); });
  }

  // A released handle raises nothing, even for what happened before it was released.
  template <typename Emit>
  void PostEvent(std::string_view what, Emit emit) {
    // net_ must not be null here: Show checks it first, and Closed and FinishLoad are reached from
    // calls on the live network. The text passed as what is captured as a view, so it must outlive
    // the event; the callers pass string literals.
    LocalAdNetwork* net = net_;
    net->Post(nullptr, [net, what, emit = std::move(emit), self = shared_from_this()] {
      // Tested at delivery rather than when posting, since an earlier handler in the same Update
      // may have released the handle.
      if (self->state_ == State::Released || !self->net_) return;
      net->Trace(AdKind::Interstitial, what);
      emit(*self);
    });
  }

  LocalAdNetwork* net_;
  std::string unitId_;
  State state_ = State::New;
  std::uint64_t timer_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The network

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkOptions options) : options_(std::move(options)) {
  // placements_ is filled here and not resized afterwards, so pointers returned by FindPlacement
  // stay valid while the network lives.
  for (const auto& p : options_.placements) placements_.push_back({p, false});
}

// Handles the caller still holds have a raw pointer to this network, which must be cut before the
// members go.
LocalAdNetwork::~LocalAdNetwork() {
  for (auto& weak : banners_)
    if (auto b = weak.lock()) b->Orphan();
  for (auto& weak : interstitials_)
    if (auto i = weak.lock()) i->Orphan();
}

void LocalAdNetwork::SetScreen(int widthPx, int heightPx, float dpi) {
  options_.screenWidthPx = widthPx;
  options_.screenHeightPx = heightPx;
  options_.dpi = dpi;
}

void LocalAdNetwork::Update(double dt) {
  // A negative dt counts as 0, so game time does not run backwards.
  const double target = now_ + std::max(0.0, dt);

  // Fire what is due, earliest first (ties in the order they were set), each at its own time,
  // so that what it sets going (a banner refresh) counts from then even in one long step.
  for (;;) {
    // The search starts afresh after each timer, because firing one may add or cancel others and
    // invalidate iterators.
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->due > target + TIME_EPSILON) continue;
      if (due == timers_.end() || it->due < due->due || (it->due == due->due && it->id < due->id)) due = it;
    }
    if (due == timers_.end()) break;
    // Moved out and erased before firing, since the callback may itself change timers_.
    Timer timer = std::move(*due);
    timers_.erase(due);
    // The clock stops at the timer's due time. In one step from 0 to 1, a timer due at 0.25 runs
    // with now_ at 0.25, and a delay of 0.5 set from it is due at 0.75, still within the step. The
    // min keeps a timer accepted through the epsilon from pushing the clock past target.
    now_ = std::max(now_, std::min(timer.due, target));
    // The callback gets false if its listener was forgotten: it then updates state but reports
    // nothing.
    timer.fire(!timer.forgotten);
  }
  now_ = target;
  // A video whose end timer fired above has already left the slot, so this touches one that is
  // still playing.
  if (presentation_ && presentation_->view.HasCountdown())
    presentation_->view.elapsed = std::min(presentation_->view.length, now_ - presentation_->startedAt);

  // Deliver only what was posted before this point: handlers that post again wait a frame.
  const std::uint64_t boundary = nextId_;
  // Events posted by the timers above have numbers below the boundary and go out in this same
  // Update; those posted by handlers get higher numbers and wait.
  while (!events_.empty() && events_.front().seq < boundary) {
    Event event = std::move(events_.front());
    // Removed before delivery, because a handler may call Forget, which erases from events_.
    events_.pop_front();
    event.deliver();
  }
}

// Searches from the newest banner back, so the latest one that is both shown and loaded wins.
std::optional<BannerPresentation> LocalAdNetwork::Banner() const {
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if (auto b = it->lock())
      if (auto view = b->View()) return view;
  return std::nullopt;
}

bool LocalAdNetwork::Close() {
  if (!presentation_ || !presentation_->view.CanClose()) return false;
  // Taken out before the reset, because the slot may hold the last reference and Closed still has
  // to run on the handle.
  auto interstitial = std::move(presentation_->interstitial);
  presentation_.reset();
  if (interstitial) interstitial->Closed();
  return true;
}

// CanSkip compares the elapsed time that Update last stored, so a video becomes skippable in an
// Update, not between two.
bool LocalAdNetwork::Skip() {
  if (!presentation_ || presentation_->view.kind == AdKind::Interstitial || !presentation_->view.CanSkip())
    return false;
  EndVideo(ShowCompletionState::Skipped);
  return true;
}

void LocalAdNetwork::SetRequestConfiguration(const RequestConfiguration& config) {
  TraceRaw("display", "configure");
  // Replaces the whole list. A banner's test flag is worked out at each View, so it follows the
  // change; an ad already on screen keeps the flag it was shown with.
  testDevices_ = config.testDeviceIds;
}

void LocalAdNetwork::Initialize(std::function<void()> onComplete) {
  TraceRaw("display", "init");
  // Completion is just reported: display loads do not check for it and run on their own delays.
  After(options_.initDelay, nullptr, [this, onComplete = std::move(onComplete)](bool) {
    Post(nullptr, [this, onComplete] {
      TraceRaw("display", "initialized");
      if (onComplete) onComplete();
    });
  });
}

// Sizes are in density-independent units. A 640 by 1136 pixel screen at 160 dpi gives a width of
// 640; 15 % is 96, clamped to 90, and the cap of 170 does not bite, so the result is 640 by 90. At
// 1334 by 750 pixels and 320 dpi the width is 667, but the cap is 15 % of 375, rounded down to 56,
// giving 667 by 56.
AdSize LocalAdNetwork::AdaptiveBannerSize(int width) const {
  const float density = Density();
  const int w = width == FULL_WIDTH ? static_cast<int>(std::lround(options_.screenWidthPx / density)) : width;
  if (w <= 0) return {0, 0};
  // Phones get a strip of about 15 % of the width, never under 50 or over 90 units, and never
  // more than 15 % of a short (landscape-ish) screen's height.
  int h = std::clamp(static_cast<int>(std::lround(w * 0.15)), 50, 90);
  const int cap = static_cast<int>(std::floor(options_.screenHeightPx / density * 0.15));
  // The cap does not drop below 32, so a tiny or zero screen height still yields a usable strip.
  h = std::min(h, std::max(32, cap));
  return {w, h};
}

float LocalAdNetwork::AdaptiveBannerPixels() const {
  return static_cast<float>(AdaptiveBannerSize(FULL_WIDTH).height) * Density();
}

std::shared_ptr<BannerAd> LocalAdNetwork::CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<Banner_>(this, std::string(adUnitId), size, position);
  // Appended at the back, the order Banner relies on to find the newest.
  banners_.push_back(banner);
  return banner;
}

std::shared_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitial(std::string_view adUnitId) {
  // Drops entries for handles that are gone, so the list does not grow with each ad shown.
  std::erase_if(interstitials_, [](const auto& weak) { return weak.expired(); });
  auto interstitial = std::make_shared<Interstitial_>(this, std::string(adUnitId));
  interstitials_.push_back(interstitial);
  return interstitial;
}

void LocalAdNetwork::Initialize(std::string_view gameId, bool testMode, VideoInitializationListener* listener) {
  TraceRaw("video", "init");
  videoTestMode_ = testMode;
  const bool valid = IsGameId(gameId);
  // Set even for an invalid id. Loads then wait for this time and fail when their timer sees that
  // videoInitialized_ is still false.
  videoInitDue_ = now_ + options_.initDelay;
  const void* owner = Identity(listener);
  After(options_.initDelay, owner, [this, valid, owner, listener](bool there) {
    // Done before the listener test, so the service starts even if the listener was forgotten
    // while waiting.
    if (valid) videoInitialized_ = true;
    if (!there) return;
    Post(owner, [this, valid, listener] {
      TraceRaw("video", valid ? "initialized" : "init_failed");
      if (!listener) return;
      if (valid)
        listener->OnInitializationComplete();
      else
        listener->OnInitializationFailed(VideoInitError::InvalidArgument, "the game id is not 7 digits");
    });
  });
}

void LocalAdNetwork::Load(std::string_view placementId, VideoLoadListener* listener) {
  const AdKind kind = PlacementKind(placementId);
  Trace(kind, "request");
  const void* owner = Identity(listener);
  // Copied, because the caller's view may be gone by the time the timer and event run.
  std::string id(placementId);
  // Queues the result instead of calling the listener, so even an immediate failure arrives from
  // Update. The event carries the listener's identity, so Forget can still remove it.
  auto report = [this, kind, owner, listener, id](bool ok, VideoLoadError error, std::string message) {
    Post(owner, [this, kind, listener, id, ok, error, message = std::move(message)] {
      Trace(kind, ok ? "loaded" : "failed_load");
      if (!listener) return;
      if (ok)
        listener->OnAdLoaded(id);
      else
        listener->OnAdFailedToLoad(id, error, message);
    });
  };
  if (!videoInitDue_) return report(false, VideoLoadError::InitializeFailed, "the service is not initialized");

  // A load asked for while the service is still starting begins once it has started.
  const double delay = std::max(now_, *videoInitDue_) - now_ + options_.loadDelay[static_cast<int>(kind)];
  After(delay, owner, [this, id, report](bool there) {
    PlacementState* p = FindPlacement(id);
    bool ok = false;
    VideoLoadError error = VideoLoadError::Internal;
    std::string message;
    if (!videoInitialized_) {
      error = VideoLoadError::InitializeFailed;
      message = "the service failed to initialize";
    } else if (!p) {
      error = VideoLoadError::InvalidArgument;
      message = "unknown placement";
    } else {
      // The mode is read when the load settles, not when it was requested.
      switch (options_.behaviour.For(p->placement.kind)) {
        case AdMode::Fill:
        case AdMode::FailShow:
          // Set whether or not the listener is still there, so another listener can show this
          // placement.
          p->loaded = true;
          ok = true;
          break;
        case AdMode::NoFill:
          error = VideoLoadError::NoFill;
          message = "no fill";
          break;
        case AdMode::FailLoad:
          error = VideoLoadError::Internal;
          message = "the ad server could not be reached";
          break;
      }
    }
    // For a forgotten listener nothing is posted, as its pointer may no longer be valid.
    if (there) report(ok, error, std::move(message));
  });
}

// Each refusal is queued as a failure event and leaves both the placement and the screen
// unchanged. The order of the checks decides which error is reported: before start-up, even an
// unknown placement gives NotInitialized.
void LocalAdNetwork::Show(std::string_view placementId, VideoShowListener* listener) {
  const AdKind kind = PlacementKind(placementId);
  Trace(kind, "show");
  const void* owner = Identity(listener);
  std::string id(placementId);
  // Captures by reference, which is fine because it runs within this call; the event it posts has
  // its own copies.
  auto fail = [&](VideoShowError error, std::string message) {
    Post(owner, [this, kind, listener, id, error, message = std::move(message)] {
      Trace(kind, "failed_show");
      if (listener) listener->OnShowFailure(id, error, message);
    });
  };
  PlacementState* p = FindPlacement(id);
  if (!videoInitialized_) return fail(VideoShowError::NotInitialized, "the service is not initialized");
  if (!p) return fail(VideoShowError::InvalidArgument, "unknown placement");
  if (!p->loaded) return fail(VideoShowError::NotReady, "the placement is not loaded");
  if (presentation_) return fail(VideoShowError::AlreadyShowing, "another ad is showing");
  // A failed playback leaves the ad loaded: the next show tries again.
  if (options_.behaviour.For(kind) == AdMode::FailShow)
    return fail(VideoShowError::VideoPlayerError, "the video could not be played");

  // One load pays for one show; the placement must be loaded again before the next.
  p->loaded = false;
  Shown shown;
  shown.view.kind = kind;
  shown.view.unitId = id;
  shown.view.ad = NextHouseAd(kind);
  shown.view.test = videoTestMode_;
  shown.view.length = kind == AdKind::Rewarded ? options_.rewardedLength : options_.videoLength;
  // Left unset for other placements, which makes CanSkip false for their whole length.
  if (p->placement.skippable) shown.view.skippableAfter = options_.skipAfter;
  shown.listener = listener;
  shown.owner = owner;
  shown.startedAt = now_;
  // Has no owner, so Forget does not mark it and the video still ends and frees the slot. After
  // does not fire at once, so presentation_ is filled before EndVideo can run.
  shown.endTimer = After(shown.view.length, nullptr, [this](bool) { EndVideo(ShowCompletionState::Completed); });
  presentation_ = std::move(shown);
  Post(owner, [this, kind, listener, id] {
    Trace(kind, "opened");
    if (listener) listener->OnShowStart(id);
  });
}

// The pointer is compared with what Identity returned, so it must be the address of the complete
// listener object. Afterwards no queued event, pending timer or running video reports to it.
void LocalAdNetwork::Forget(const void* listener) {
  if (!listener) return;
  std::erase_if(events_, [listener](const Event& e) { return e.owner == listener; });
  // Timers are marked rather than erased, because they also finish start-up and mark placements as
  // loaded.
  for (auto& t : timers_)
    if (t.owner == listener) t.forgotten = true;
  if (presentation_ && presentation_->owner == listener) {
    presentation_->forgotten = true;
    presentation_->listener = nullptr;
  }
}

// Needs a video in the slot. Skip checks for one, and the end timer is cancelled when a skip ends
// the video first, so completion is reported at most once per show.
void LocalAdNetwork::EndVideo(ShowCompletionState state) {
  Shown shown = std::move(*presentation_);
  presentation_.reset();
  // Does nothing when the end timer itself led here, as Update has already erased it.
  Cancel(shown.endTimer);
  if (shown.forgotten) return;
  Post(shown.owner, [this, state, kind = shown.view.kind, id = shown.view.unitId, listener = shown.listener] {
    Trace(kind, "complete", ShowCompletionStateName(state));
    if (listener) listener->OnShowComplete(id, state);
  });
}

// Returns an id for Cancel. Ids start at 1, so 0 can stand for no timer, and a negative delay
// counts as 0.
std::uint64_t LocalAdNetwork::After(double delay, const void* owner, std::function<void(bool)> fire) {
  const std::uint64_t id = nextId_++;
  timers_.push_back({now_ + std::max(0.0, delay), id, owner, false, std::move(fire)});
  return id;
}

void LocalAdNetwork::Cancel(std::uint64_t timerId) {
  if (timerId == 0) return;
  std::erase_if(timers_, [timerId](const Timer& t) { return t.id == timerId; });
}

void LocalAdNetwork::Post(const void* owner, std::function<void()> deliver) {
  events_.push_back({nextId_++, owner, std::move(deliver)});
}

void LocalAdNetwork::Trace(AdKind kind, std::string_view what, std::string_view state) const {
  TraceRaw(AdKindName(kind), what, state);
}

void LocalAdNetwork::TraceRaw(std::string_view kind, std::string_view what, std::string_view state) const {
  if (options_.trace) options_.trace({kind, what, state});
}

void LocalAdNetwork::Log(std::string_view line) const {
  if (options_.log) options_.log(line);
}

// Pixels per unit, with 160 dpi as 1: 320 dpi gives 2.
float LocalAdNetwork::Density() const { return options_.dpi > 0 ? options_.dpi / 160.0f : 1.0f; }

// Takes turns through the pool: with two ads the turns 0, 1, 2 pick the first, the second, then
// the first again. Video and Rewarded draw on the same pool but count their turns separately.
const HouseAd& LocalAdNetwork::NextHouseAd(AdKind kind) {
  const std::vector<HouseAd>* pool = nullptr;
  switch (kind) {
    case AdKind::Banner: pool = &options_.bannerAds; break;
    case AdKind::Interstitial: pool = &options_.interstitialAds; break;
    case AdKind::Video:
    case AdKind::Rewarded: pool = &options_.videoAds; break;
  }
  // Also keeps the modulo below from dividing by zero.
  if (pool->empty()) pool = &BuiltInHouseAds(kind);
  std::size_t& turn = houseAdTurn_[static_cast<int>(kind)];
  return (*pool)[turn++ % pool->size()];
}

LocalAdNetwork::PlacementState* LocalAdNetwork::FindPlacement(std::string_view id) {
  for (auto& p : placements_)
    if (p.placement.id == id) return &p;
  return nullptr;
}

// An unknown id counts as Video, which gives its trace lines a kind and its load a delay before
// the failure is reported.
AdKind LocalAdNetwork::PlacementKind(std::string_view id) {
  const PlacementState* p = FindPlacement(id);
  return p ? p->placement.kind : AdKind::Video;
}

bool LocalAdNetwork::IsTestDevice() const {
  // An empty device id does not match, even if the list holds an empty entry.
  return !options_.deviceId.empty() &&
         std::find(testDevices_.begin(), testDevices_.end(), options_.deviceId) != testDevices_.end();
}

}  // namespace quintaro
