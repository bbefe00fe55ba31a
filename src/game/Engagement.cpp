// The controller's engagement services: what creation sets up (the notification channel, the
// per-frame pump of the backends, the pause handler, the account's prompt and screens), the silent
// sign-in at start, the cross-promotion check, the background and foreground handler, and the report
// after a settled spin.
//
// The backends deliver everything from their Poll, which runs here once a frame before the updates,
// so their results reach the game on the frame loop like any other event.
#include <string>
#include <type_traits>
#include <variant>

#include "game/Game.h"
#include "game/GameEngagement.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/scene/Trace.h"
#include "platform/system/Clock.h"
#include "services/GameServiceFlow.h"
#include "services/GameServiceIds.h"

namespace quintaro {

namespace {

// The services' trace events written into the scene's trace, with their fields in order.
TraceHandler SceneTrace(Scene& scene, std::weak_ptr<int> alive) {
  return [&scene, alive = std::move(alive)](const std::string& event, const TraceFields& fields) {
    if (alive.expired() || !scene.Trace().Enabled()) return;
    TraceEvent line = scene.Trace().Event(event);
    for (const auto& field : fields) {
      const auto& key = field.first;  // a plain name: a lambda cannot capture a structured binding in clang 14
      const auto& value = field.second;
      std::visit(
          [&line, &key](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int64_t>)
              line.Int(key, v);
            else if constexpr (std::is_same_v<V, double>)
              line.Double(key, v);
            else if constexpr (std::is_same_v<V, bool>)
              line.Bool(key, v);
            else
              line.Str(key, v);
          },
          value);
    }
  };
}

}  // namespace

GameEngagement::GameEngagement(EngagementServices& s, Scene& sc, App& a, Random& random, int dailyReward)
    : services(s),
      scene(sc),
      app(a),
      trace(SceneTrace(sc, alive)),
      scheduler(s.Notifications(), sc.GetClock(), random, dailyReward, trace) {}

GameEngagement::~GameEngagement() {
  // While the scene itself is being torn down its hook list may already be gone (the existing key
  // handler is released the same way).
  if (frameHook != 0 && Scene::Current() == &scene) scene.RemoveFrameHook(frameHook);
  app.SetPauseHandler({});
  services.Games().SetPromptHandler({});
  services.Games().SetScreenHandler({});
}

void Game::InitEngagement() {
  if (!host.services) return;
  EngagementServices& services = *host.services;
  engagement = std::make_unique<GameEngagement>(services, GetScene(), host.app, host.random, DAILY_REWARD);
  GameEngagement& e = *engagement;
  for (std::size_t i = 0; i < achievementID.size(); ++i) e.achievementIds[i] = achievementID[i];

  if (services.PromotionAvailable()) {
    CrossPromotion::Handlers handlers;
    // Like the interstitial, the popup never comes over a running spin: it waits for the spin's end.
    handlers.show_banner = [this](const BannerPicture& picture, const std::string& link) {
      if (!spin.isSpinning()) return ShowBanner(picture, link);
      engagement->waitingPromo.emplace(picture, link);
      Trace("promo").Str("what", "waiting").Str("reason", "spin");
    };
    handlers.is_banner = [this] { return flags.isBanner || engagement->waitingPromo.has_value(); };
    handlers.trace = e.trace;
    e.promo.emplace(services.GetHttp(), services.Pictures(), services.GetSystem(), services.CacheDir(),
                    services.PromoHost(), std::move(handlers));
  }

  LocalGameServices& games = services.Games();
  games.SetPromptHandler([this] { ShowSignInPrompt(); });
  games.SetScreenHandler([this](const GameServicesScreen& board) {
    if (const auto* leaderboard = std::get_if<LeaderboardScreen>(&board))
      ShowLeaderboardScreen(*leaderboard);
    else
      ShowAchievementsScreen(std::get<AchievementsScreen>(board));
  });

  e.frameHook = GetScene().AddFrameHook([this] {
    EngagementServices& s = engagement->services;
    s.GetHttp().Poll();
    s.Pictures().Poll();
    if (const int due = s.Notifications().Poll(GetScene().GetClock().LocalNow()); due > 0)
      Trace("notification").Str("what", "delivered").Int("count", due);
    s.Games().Poll();
  });
  host.app.SetPauseHandler([this](bool paused) { OnApplicationPause(paused); });

  e.scheduler.RegisterChannel();
}

void Game::SignInSilently() {
  if (!engagement) return;
  // The store outlives the game; the game itself may be gone by the answer.
  SignInAtStart(
      engagement->services.Games(),
      [this, prefs = &host.prefs, alive = std::weak_ptr<int>(engagement->alive)] {
        prefs->SetString(prefkey::AUTHENTICATED, "True");
        if (!alive.expired()) ReportRecovered();
      },
      engagement->trace);
}

void Game::ReportRecovered() {
  if (!engagement || !recoveredReport) return;
  const RecoveredReport r = *recoveredReport;
  recoveredReport.reset();
  const int types[] = {r.type};
  ReportSpinResult(engagement->services.Games(), r.win, r.totalWins, types, GameServiceIds::leaderboard_total_wins,
                   engagement->achievementIds, engagement->trace);
}

void Game::WWWBannerInfo() {
  if (!engagement) return;
  if (!engagement->promo) {
    Trace("promo").Str("what", "off");
    return;
  }
  engagement->promo->WWWBannerInfo();
}

void Game::OnApplicationPause(bool paused) {
  if (!engagement) return;
  if (paused) {
    // Every notification has its own id, so this replaces what the last pause scheduled.
    engagement->scheduler.ScheduleOnPause(rewards.hourly.due, rewards.daily.due);
    return;
  }
  const std::string stored = host.prefs.GetString(prefkey::BANNER);
  const ResumeDecision d = DecideOnResume(stored, GetScene().GetClock().UtcNow());
  if (d.store_banner) host.prefs.SetString(prefkey::BANNER, *d.store_banner);
  Trace("promo").Str("what", "resume").Str("banner", d.store_banner.value_or(stored)).Bool("check", d.check);
  if (d.check) WWWBannerInfo();
}

void Game::ReportResult(std::int64_t totalWins) {
  if (!engagement) return;
  ReportSpinResult(engagement->services.Games(), money._win, totalWins, machine.win_type[0],
                   GameServiceIds::leaderboard_total_wins, engagement->achievementIds, engagement->trace);
}

}  // namespace quintaro
