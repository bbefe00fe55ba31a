// The engagement backends one run of the game stands on: the web requests, the device facts, the
// local game-services account and the notification schedule, with the directories and the promotion
// host they use. Whoever starts a run (the window, the headless session, a test) makes one and hands
// it to the game; it outlives the game, which only borrows it.
//
// Nothing here fails the run: a data directory that cannot be used gives a schedule and an account
// for this session only, and a missing cache directory turns the promotion off. Notes() says what
// happened, for the command line to report.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/PictureWorker.h"
#include "platform/net/Http.h"
#include "platform/sdk/GameServices.h"
#include "platform/sdk/Notifications.h"
#include "platform/system/Clock.h"
#include "platform/system/System.h"

namespace quintaro {

struct EngagementOptions {
  std::filesystem::path dataDir;   // games.db and notifications.db; empty: this session only
  // Promotion pictures; empty: no promotion in this run. When it is the data directory or inside it,
  // the pictures go to a "cache" folder of its own there, never beside the stores.
  std::filesystem::path cacheDir;
  std::string promoHost;           // host[:port] of the promotion service
  GamesOverride games = GamesOverride::None;
  HttpOptions http;
  // Where the promotion's pictures are decoded: on a worker thread, or inside its Poll (a build
  // without threads, or a measurement of the difference).
  PictureWorker::Mode pictures = PictureWorker::DefaultMode();
  // A headless session's: every web answer and decoded picture is handed over this long after it
  // was asked for on the session's clock, however long it really took (FixedLatency).
  std::optional<Ticks> fixedLatency;
  // Where the desktop notifier finds "icon_0.png"; empty: due notifications are only marked
  // delivered, never shown (headless sessions and tests must not pop anything up on the desktop).
  std::filesystem::path notifierIconDir;

  // The player's run: QUINTARO_PROMO_HOST, QUINTARO_GAMES and QUINTARO_CA_FILE from the environment.
  static EngagementOptions FromEnvironment(std::filesystem::path dataDir, std::filesystem::path cacheDir);
};

class EngagementServices {
 public:
  // `system` null: the desktop's own (SdlSystem).
  EngagementServices(EngagementOptions options, const Clock& clock, std::unique_ptr<System> system = nullptr);
  EngagementServices(const EngagementServices&) = delete;
  EngagementServices& operator=(const EngagementServices&) = delete;

  Http& GetHttp() { return http_; }
  // Decodes and stores the promotion's pictures off the frame loop; polled beside the web requests.
  PictureWorker& Pictures() { return pictures_; }
  System& GetSystem() { return *system_; }
  LocalGameServices& Games() { return games_; }
  SqliteNotificationService& Notifications() { return *notifications_; }
  const std::filesystem::path& CacheDir() const { return options_.cacheDir; }
  const std::string& PromoHost() const { return options_.promoHost; }
  bool PromotionAvailable() const { return !options_.cacheDir.empty() && !options_.promoHost.empty(); }

  // One line each about what could not be used; the run goes on without it.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  EngagementOptions options_;
  std::vector<std::string> notes_;
  Http http_;
  PictureWorker pictures_;  // after options_, which it is made from
  std::unique_ptr<System> system_;
  LocalGameServices games_;
  std::unique_ptr<SqliteNotificationService> notifications_;
};

// The device facts of the desktop, but links are only checked, never handed over: a headless
// session must not open a browser. OpenLink says false ("not opened") for every link.
class HeadlessSystem final : public System {
 public:
  std::string OsName() const override { return real_.OsName(); }
  std::string Language() const override { return real_.Language(); }
  bool OpenLink(std::string_view) override { return false; }

 private:
  SdlSystem real_;
};

}  // namespace quintaro
