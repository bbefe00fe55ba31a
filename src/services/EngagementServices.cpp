/*
 * Builds the backends of a run in the order their inputs require. SeparateCache first settles the
 * directories and the latency in options_, and the HTTP client, picture worker and account are
 * then made from that copy. The constructor body opens the notification store last; a failure
 * there leaves a note and an in-memory store, so the run continues.
 */
#include "services/EngagementServices.h"

#include "platform/media/PictureFiles.h"
#include "platform/system/Paths.h"
#include "services/CrossPromotion.h"
#include "services/GameServiceIds.h"

namespace quintaro {

namespace {

GameServicesConfig GamesConfig(GamesOverride override) {
  GameServicesConfig config;
  config.leaderboard_id = std::string(GameServiceIds::leaderboard_total_wins);
  for (const std::string_view id : GameServiceIds::Achievements()) config.achievement_ids.emplace_back(id);
  config.override = override;
  return config;
}

// The session's clock, in its ticks.
FixedLatency Latency(Ticks after, const Clock& clock) {
  // The clock is held by reference and read at each call, so it must outlive the HTTP client and
  // the picture worker.
  return FixedLatency{[&clock] { return clock.UtcNow().time_since_epoch().count(); }, after.count()};
}

std::optional<FixedLatency> Latency(const EngagementOptions& o, const Clock& clock) {
  if (!o.fixedLatency) return std::nullopt;
  return Latency(*o.fixedLatency, clock);
}

EngagementOptions SeparateCache(EngagementOptions o, const Clock& clock) {
  // An empty cache directory has to stay empty, because that is what turns the promotion off.
  if (!o.cacheDir.empty() && !o.dataDir.empty()) o.cacheDir = CacheDirApartFrom(o.cacheDir, o.dataDir);
  if (o.fixedLatency) o.http.fixed_latency = Latency(*o.fixedLatency, clock);
  return o;
}

}  // namespace

EngagementOptions EngagementOptions::FromEnvironment(std::filesystem::path dataDir, std::filesystem::path cacheDir) {
  EngagementOptions o;
  o.dataDir = std::move(dataDir);
  o.cacheDir = std::move(cacheDir);
  o.promoHost = quintaro::PromoHost();
  o.games = GamesOverrideFromEnvironment();
  o.http = HttpOptions::FromEnvironment();
  return o;
}

// Members initialise in declaration order, options_ first, so the others must read options_ and
// not the parameter, which has been moved from.
EngagementServices::EngagementServices(EngagementOptions options, const Clock& clock, std::unique_ptr<System> system)
    : options_(SeparateCache(std::move(options), clock)),
      http_(options_.http),
      pictures_(options_.pictures, Latency(options_, clock)),
      system_(system ? std::move(system) : std::make_unique<SdlSystem>()),
      games_(options_.dataDir, GamesConfig(options_.games), clock) {
  if (!games_.OpenNote().empty()) notes_.push_back("game services: " + games_.OpenNote());

  // The preset text is the reason reported when there is no data directory and Open is never
  // called.
  std::string error = "no data directory", note;
  if (!options_.dataDir.empty()) notifications_ = SqliteNotificationService::Open(options_.dataDir, &error, &note, &clock);
  if (!note.empty()) notes_.push_back("notifications: " + note);
  if (!notifications_) {
    notes_.push_back("notifications: " + error + "; keeping them for this session only");
    notifications_ = SqliteNotificationService::InMemory();
  }
  // The store is non-null by now, whichever way it was made.
  if (!options_.notifierIconDir.empty()) notifications_->SetNotifier(SpawnDesktopNotifier::Find(options_.notifierIconDir));

  if (options_.cacheDir.empty()) notes_.push_back("cross-promotion: no cache directory; no promotion in this run");
  // Pictures a killed game was writing when it ended are never finished: they go now.
  else RemoveStalePictureParts(options_.cacheDir);
}

}  // namespace quintaro
