// The game as a web page: the same scene as the window, over the store the page keeps in the
// browser's IndexedDB. main() builds it and hands the frames to the browser; everything it builds
// lives as long as the page.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/PageWeb.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/system/Paths.h"
#include "services/EngagementServices.h"

namespace {

using namespace quintaro;

struct Page {
  std::unique_ptr<Clock> clock;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<SecurePrefs> prefs;
  GameRandom random;
  std::unique_ptr<EngagementServices> services;
  std::unique_ptr<web::RingTrace> trace;
  std::unique_ptr<App> app;
};

// The store in the page's data directory, or one in memory (said on the page) when the browser
// keeps nothing for this page.
std::filesystem::path OpenStore(Page& p, std::vector<std::string>& notices) {
  if (web::StoreMounted()) {
    web::SyncStoreAfterCommits();
    const DirResult dir = DataDir(std::nullopt);
    if (dir) {
      StoreOpenResult opened = SqliteStore::Open(dir.dir, *p.clock);
      if (!opened.note.empty()) notices.push_back(opened.note);
      if (opened.store) {
        p.store = std::move(opened.store);
        p.prefs = std::make_unique<SecurePrefs>(*p.store);
        return dir.dir;
      }
      notices.push_back(opened.error);
    } else {
      notices.push_back(dir.error);
    }
  }
  notices.push_back("This browser keeps nothing for this page (a private window?): the game plays without saving.");
  p.store = std::make_unique<MemoryStore>();
  p.prefs = std::make_unique<SecurePrefs>(*p.store);
  return {};
}

}  // namespace

int main() {
  static Page p;
  std::vector<std::string> notices;
  const web::PageOptions options = web::ReadPageOptions(notices);
  if (options.now)
    p.clock = std::make_unique<web::PageClock>(*options.now);
  else
    p.clock = std::make_unique<SystemClock>();
  p.random.Seed(options.seed.value_or(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32)));
  const std::filesystem::path dataDir = OpenStore(p, notices);

  const DirResult cache = CacheDir();
  // No notifier: a page cannot show anything once it is closed, so due reminders are only marked.
  p.services = std::make_unique<EngagementServices>(EngagementOptions::FromEnvironment(dataDir, cache.dir), *p.clock);
  for (const std::string& note : p.services->Notes()) std::fprintf(stderr, "quintaro: %s\n", note.c_str());

  AppOptions ao;
  ao.clock = p.clock.get();
  try {
    p.app = std::make_unique<App>(ao);
  } catch (const std::exception& e) {
    web::ShowNotice(std::string("The game cannot start here: ") + e.what());
    return 1;
  }
  if (options.trace) {
    p.trace = std::make_unique<web::RingTrace>();
    p.app->GetScene().SetTrace(p.trace.get());
    p.app->GetAudio().SetTrace(p.trace.get());
  }
  BuildGameScene(*p.app, *p.prefs, p.random, p.services.get());
  web::InstallTestHook(*p.app, p.trace.get(), [](const std::string& key) { return p.prefs->GetString(key, ""); });
  for (const std::string& n : notices) web::ShowNotice(n);
  return web::RunInPage(*p.app);
}
