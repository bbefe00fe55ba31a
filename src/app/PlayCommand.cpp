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
#include "platform/Headless.h"
#include "platform/KeyValueStore.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/SqliteStore.h"

namespace quintaro::cli {

namespace {

// What the controller stands on for one run; it outlives the scene.
struct Session {
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<SecurePrefs> prefs;
  GameRandom random;
};

// Opens the player's store. A data directory or store that cannot be used is reported on stderr
// and the run goes on with a store in memory, so the game still starts (nothing is overwritten).
bool OpenStore(Session& s, const std::optional<std::filesystem::path>& dataDir, const Clock& clock, bool strict) {
  const DirResult dir = DataDir(dataDir);
  if (dir) {
    StoreOpenResult opened = SqliteStore::Open(dir.dir, clock);
    if (!opened.note.empty()) std::fprintf(stderr, "quintaro: %s\n", opened.note.c_str());
    if (opened.store) {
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

int RunWindow(const Args& args) {
  std::optional<std::filesystem::path> dataDir;
  bool fullscreen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" && i + 1 < args.size()) {
      dataDir = args[++i];
    } else if (args[i] == "--fullscreen") {
      fullscreen = true;
    } else {
      std::fprintf(stderr, "quintaro: unknown argument '%s' (see quintaro --help)\n", args[i].c_str());
      return 2;
    }
  }
  Session s;
  s.random.Seed(std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32));
  SystemClock clock;
  if (!OpenStore(s, dataDir, clock, false)) return 1;
  AppOptions options;
  options.fullscreen = fullscreen;
  App app(options);
  BuildGameScene(app, *s.prefs, s.random);
  return app.Run();
}

int RunHeadlessSession(const Args& args) {
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(args, options, error)) {
    std::fprintf(stderr, "quintaro: %s\n", error.c_str());
    return 2;
  }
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
    BuildGameScene(app, *s.prefs, s.random);
  });
  return opened ? code : 1;
}

}  // namespace

int RunGame(const Args& args) {
  if (!args.empty() && args[0] == "--headless") return RunHeadlessSession({args.begin() + 1, args.end()});
  return RunWindow(args);
}

}  // namespace quintaro::cli
