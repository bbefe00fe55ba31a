// `quintaro` and `quintaro --headless`: builds the game's one scene (the four view layers and the
// controller's node) on a window or on the headless driver, over the player's store.
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/Cli.h"
#include "app/GameScene.h"
#include "app/SecurePrefs.h"
#include "platform/App.h"
#include "platform/AssetFiles.h"
#include "platform/Desktop.h"
#include "platform/Headless.h"
#include "platform/KeyValueStore.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/ResourceCache.h"
#include "platform/SqliteStore.h"
#include "services/EngagementServices.h"
#include "ui/Resources.h"

namespace quintaro::cli {

namespace {

// Beside the store in the data directory: the window's size, place and fullscreen state.
constexpr const char* WINDOW_PLACEMENT_FILE = "window.conf";

// What the controller stands on for one run; it outlives the scene.
struct Session {
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<SecurePrefs> prefs;
  GameRandom random;
  std::filesystem::path dataDir;  // empty when the store is in memory
  std::unique_ptr<EngagementServices> services;
};

// Opens the player's store. A data directory or store that cannot be used is reported on stderr
// and the run goes on with a store in memory, so the game still starts (nothing is overwritten).
bool OpenStore(Session& s, const std::optional<std::filesystem::path>& dataDir, const Clock& clock, bool strict) {
  const DirResult dir = DataDir(dataDir);
  if (dir) {
    StoreOpenResult opened = SqliteStore::Open(dir.dir, clock);
    if (!opened.note.empty()) std::fprintf(stderr, "quintaro: %s\n", opened.note.c_str());
    if (opened.store) {
      s.dataDir = dir.dir;
      s.store = std::move(opened.store);
      s.prefs = std::make_unique<SecurePrefs>(*s.store);
      return true;
    }
    std::fprintf(stderr, "quintaro: %s\n", opened.error.c_str());
  } else {
    std::fprintf(stderr, "quintaro: %s\n", dir.error.c_str());
  }
  if (strict) return false;
  std::fprintf(stderr, "quintaro: playing without saving this session\n");
  s.store = std::make_unique<MemoryStore>();
  s.prefs = std::make_unique<SecurePrefs>(*s.store);
  return true;
}

// Notifications, the game-services account and the promotion, beside the store (kept for this
// session only when the store is). What cannot be used is said on stderr and left out. The window
// shows due notifications on the desktop; a headless session neither shows them nor opens links.
void OpenServices(Session& s, const Clock& clock, bool headless) {
  const DirResult cache = CacheDir();
  if (!cache) std::fprintf(stderr, "quintaro: %s\n", cache.error.c_str());
  EngagementOptions options = EngagementOptions::FromEnvironment(s.dataDir, cache.dir);
  if (!headless) options.notifierIconDir = ResourceCache::Root();
  std::unique_ptr<System> system;
  if (headless) system = std::make_unique<HeadlessSystem>();
  s.services = std::make_unique<EngagementServices>(std::move(options), clock, std::move(system));
  for (const std::string& note : s.services->Notes()) std::fprintf(stderr, "quintaro: %s\n", note.c_str());
}

// Every picture, font and sound the game names must be in the runtime tree: without them it would
// start with empty boxes and no text. One line on stderr, and for a player who started the game
// from a menu (and sees no terminal) the same words in a box.
bool CheckResourceTree(bool window) {
  const std::filesystem::path root = ResourceCache::Root();
  const std::vector<std::string> wanted = res::AllResources();
  std::string error;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    error = "the game's resource tree " + root.string() + " does not exist";
  } else if (const auto missing = FirstMissingResource(root, wanted)) {
    error = "the game's resource tree " + root.string() + " is incomplete: " + *missing + " is missing";
  } else {
    return true;
  }
  const std::string remedy = "reinstall the game, or set QUINTARO_ASSETS to a complete tree";
  std::fprintf(stderr, "quintaro: %s (%s)\n", error.c_str(), remedy.c_str());
  if (window) ShowErrorBox("Quintaro cannot start", "Quintaro cannot start:\n" + error + ".\n\nTo play, " + remedy + ".");
  return false;
}

int RunWindow(const Args& args) {
  std::optional<std::filesystem::path> dataDir;
  bool fullscreen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "quintaro: --data-dir needs a directory (see quintaro --help)\n");
        return 2;
      }
      dataDir = args[++i];
    } else if (args[i] == "--fullscreen") {
      fullscreen = true;
    } else {
      std::fprintf(stderr, "quintaro: unknown argument '%s' (see quintaro --help)\n", args[i].c_str());
      return 2;
    }
  }
  if (const std::optional<std::string> error = OpenDisplay()) {
    std::fprintf(stderr, "quintaro: %s\n", error->c_str());
    return 1;
  }
  if (!CheckResourceTree(true)) return 1;
  SystemClock clock;  // before the session: the services read it
  Session s;
  s.random.Seed(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32));
  if (!OpenStore(s, dataDir, clock, false)) return 1;
  OpenServices(s, clock, false);
  AppOptions options;
  options.fullscreen = fullscreen;
  options.icon = res::APP_ICON;
  if (!s.dataDir.empty()) options.placementFile = s.dataDir / WINDOW_PLACEMENT_FILE;
  App app(options);
  BuildGameScene(app, *s.prefs, s.random, s.services.get());
  return app.Run();
}

int RunHeadlessSession(const Args& args) {
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(args, options, error)) {
    std::fprintf(stderr, "quintaro: %s\n", error.c_str());
    return 2;
  }
  if (!CheckResourceTree(false)) return 1;
  Session s;
  s.random.Seed(options.seed.value_or(std::random_device{}()));
  bool opened = true;
  const int code = RunHeadless(options, [&](App& app, const HeadlessOptions& o) {
    std::optional<std::filesystem::path> dir;
    if (!o.dataDir.empty()) dir = o.dataDir;
    opened = OpenStore(s, dir, app.GetClock(), true);
    if (!opened) {
      app.Quit(1);
      return;
    }
    // The services outlive the app (the game cancels its requests when it goes); they read the
    // session's virtual clock only while the game runs.
    OpenServices(s, app.GetClock(), true);
    BuildGameScene(app, *s.prefs, s.random, s.services.get());
  });
  return opened ? code : 1;
}

}  // namespace

int RunGame(const Args& args) {
  if (!args.empty() && args[0] == "--headless") return RunHeadlessSession({args.begin() + 1, args.end()});
  return RunWindow(args);
}

}  // namespace quintaro::cli
