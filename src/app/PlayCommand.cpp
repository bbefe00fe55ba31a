// `quintaro` and `quintaro --headless`: builds the game's one scene (the four view layers and the
// controller's node) on a window or on the headless driver, over the player's store.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/Cli.h"
#include "engine/Random.h"
#include "game/GameScene.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/loop/Headless.h"
#include "platform/scene/DebugLog.h"
#include "platform/scene/ResourceCache.h"
#include "platform/sdk/AdNetworkConfig.h"
#include "platform/store/GuardedStore.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Desktop.h"
#include "platform/system/DirLock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/system/PrivateDir.h"
#include "services/EngagementServices.h"
#include "ui/Resources.h"

namespace quintaro::cli {

namespace {

// Beside the store in the data directory: the window's size, place and fullscreen state.
constexpr const char* WINDOW_PLACEMENT_FILE = "window.conf";

namespace fs = std::filesystem;

constexpr int EXIT_IN_USE = 4;  // another game holds the data directory

void Say(const std::string& line) { std::fprintf(stderr, "quintaro: %s\n", line.c_str()); }

// What the controller stands on for one run; it outlives the scene. The lock is taken first
// and let go last.
struct Session {
  std::unique_ptr<DirLock> lock;
  std::unique_ptr<PrivateDir> privateCopy;  // a read-only data directory's store, copied
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<SecurePrefs> prefs;
  GameRandom random;
  std::filesystem::path dataDir;  // empty when nothing can be kept in it
  std::unique_ptr<EngagementServices> services;
};

// Every time saving stops working (or works again) the player hears it once on stderr.
void TellStoreProblems(KeyValueStore& store) {
  auto tell = [&store, told = std::string()]() mutable {
    const std::string problem = store.Problem();
    if (problem == told) return;
    if (!problem.empty()) Say("progress cannot be saved: " + problem);
    else if (!told.empty()) Say("progress is saved again");
    told = problem;
  };
  tell();
  store.Watch(tell);
}

// Opens the player's store and holds the data directory for this game. A second game on the same
// directory is refused (EXIT_IN_USE) before anything is read or written. Any other trouble lets the
// game play on: a read-only directory shows what it holds, a directory that cannot be used at all
// gives a store in memory; either way the game is told it cannot save. Returns 0 or an exit code.
int OpenStore(Session& s, const std::optional<std::filesystem::path>& dataDir, const Clock& clock,
              StoreSync sync = StoreSync::Full) {
  PrivateDir::RemoveStale();
  const DirResult dir = DataDir(dataDir);
  std::string standing;  // why nothing of this session can be saved
  StoreOpenResult opened;
  if (!dir && !dir.readOnly) {
    standing = dir.error;
  } else {
    DirLock::Result locked = DirLock::Take(dir.dir);
    if (locked.heldElsewhere) {
      Say(locked.error);
      return EXIT_IN_USE;
    }
    if (!locked.lock) Say(locked.error);
    s.lock = std::move(locked.lock);
    if (dir.readOnly) {
      standing = dir.error;
    } else {
      opened = SqliteStore::Open(dir.dir, clock, sync);
      if (!opened.note.empty()) Say(opened.note);
      if (opened.store) s.dataDir = dir.dir;
      else standing = opened.error;
    }
    // A store that cannot be opened where it is (a read-only directory, a full disk) is still the
    // player's game: it is shown from a private copy, and nothing of this session is saved.
    std::error_code ec;
    if (!opened.store && fs::exists(dir.dir / SqliteStore::FILE_NAME, ec)) {
      s.privateCopy = std::make_unique<PrivateDir>();
      if (!s.privateCopy->path().empty()) opened = SqliteStore::OpenCopy(dir.dir, s.privateCopy->path(), clock);
      if (!opened.note.empty()) Say(opened.note);
    }
  }
  std::unique_ptr<KeyValueStore> inner;
  if (opened.store) inner = std::move(opened.store);
  else inner = std::make_unique<MemoryStore>();
  s.store = std::make_unique<GuardedStore>(std::move(inner), standing);
  // The debug log goes beside the store it belongs to; without a usable data directory, to stderr.
  ConfigureDebugLog(s.dataDir);
  s.prefs = std::make_unique<SecurePrefs>(*s.store);
  TellStoreProblems(*s.store);
  return 0;
}

// Notifications, the game-services account and the promotion, beside the store (kept for this
// session only when the store is). What cannot be used is said on stderr and left out. The window
// shows due notifications on the desktop; a headless session neither shows them nor opens links.
void OpenServices(Session& s, const Clock& clock, bool headless, double httpLatency = 0) {
  const DirResult cache = CacheDir();
  if (!cache) std::fprintf(stderr, "quintaro: %s\n", cache.error.c_str());
  EngagementOptions options = EngagementOptions::FromEnvironment(s.dataDir, cache.dir);
  // A headless session's answers come on its virtual clock, whatever the network does.
  if (headless) options.fixedLatency = std::chrono::round<Ticks>(std::chrono::duration<double>(httpLatency));
  if (!headless) options.notifierIconDir = ResourceCache::Root();
  std::unique_ptr<System> system;
  if (headless) system = std::make_unique<HeadlessSystem>();
  s.services = std::make_unique<EngagementServices>(std::move(options), clock, std::move(system));
  for (const std::string& note : s.services->Notes()) std::fprintf(stderr, "quintaro: %s\n", note.c_str());
}

// QUINTARO_ADS; a bad entry goes to the debug log, like the ads' own lines.
AdBehaviour AdsFromEnvironment() {
  return AdBehaviourFromEnvironment([](std::string_view line) { DebugLog(line); });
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

// Quits `app` once `frames` frames have run (0: never).
void QuitAfterFrames(App& app, long frames) {
  if (frames > 0) app.GetScene().AddFrameHook([&app, left = frames]() mutable {
    if (--left == 0) app.Quit();
  });
}

int RunWindow(const HeadlessOptions& flags) {
  if (!flags.headlessOnly.empty()) {
    std::fprintf(stderr, "quintaro: %s is for --headless sessions (see quintaro --help)\n", flags.headlessOnly[0].c_str());
    return 2;
  }
  std::optional<std::filesystem::path> dataDir;
  if (!flags.dataDir.empty()) dataDir = PathFromText(flags.dataDir);
  const bool fullscreen = flags.fullscreen;
  if (const std::optional<std::string> error = OpenDisplay()) {
    std::fprintf(stderr, "quintaro: %s\n", error->c_str());
    return 1;
  }
  if (!CheckResourceTree(true)) return 1;
  SystemClock clock;  // before the session: the services read it
  Session s;
  s.random.Seed(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32));
  if (const int refused = OpenStore(s, dataDir, clock)) {
    ShowMessageBox("Quintaro", "Quintaro is already running on this data directory.");
    return refused;
  }
  OpenServices(s, clock, false);
  AppOptions options;
  options.fullscreen = fullscreen;
  options.icon = res::APP_ICON;
  if (!s.dataDir.empty()) options.placementFile = s.dataDir / WINDOW_PLACEMENT_FILE;
  App app(options);
  const AdBehaviour ads = AdsFromEnvironment();
  BuildGameScene(app, *s.prefs, s.random, s.services.get(), &ads);
  // Timing runs (start-up to the first presented frame) quit once the last frame is presented.
  QuitAfterFrames(app, flags.frames);
  return app.Run();
}

int RunHeadlessSession(const HeadlessOptions& options) {
  if (!CheckResourceTree(false)) return 1;
  Session s;
  s.random.Seed(options.seed.value_or(std::random_device{}()));
  int refused = 0;
  const int code = RunHeadless(options, [&](App& app, const HeadlessOptions& o) {
    std::optional<std::filesystem::path> dir;
    if (!o.dataDir.empty()) dir = PathFromText(o.dataDir);
    refused = OpenStore(s, dir, app.GetClock(), o.storeSyncOff ? StoreSync::Off : StoreSync::Full);
    if (refused) {
      app.Quit(refused);
      return;
    }
    // The services outlive the app (the game cancels its requests when it goes); they read the
    // session's virtual clock only while the game runs.
    OpenServices(s, app.GetClock(), true, o.httpLatency);
    const AdBehaviour ads = AdsFromEnvironment();
    BuildGameScene(app, *s.prefs, s.random, s.services.get(), &ads, o.storeSyncOff);
    QuitAfterFrames(app, o.frames);
  });
  return refused ? refused : code;
}

}  // namespace

int RunGame(const Args& args) {
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(args, options, error)) {
    std::fprintf(stderr, "quintaro: %s (see quintaro --help)\n", error.c_str());
    return 2;
  }
  return options.headless ? RunHeadlessSession(options) : RunWindow(options);
}

}  // namespace quintaro::cli
