// The main screen tells the player when progress cannot be saved, and stops telling when it
// can again; the trace records both moments.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/GameScene.h"
#include "app/SecurePrefs.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

using testing::Parse;
using testing::TraceLine;

// Entries in memory, with a problem the test sets as a failing disk would.
class TroubledStore final : public KeyValueStore {
 public:
  std::string GetString(std::string_view key) override { return kept_.GetString(key); }
  bool SetString(std::string_view key, std::string_view value) override { return kept_.SetString(key, value); }
  bool DeleteKey(std::string_view key) override { return kept_.DeleteKey(key); }
  bool DeleteAll() override { return kept_.DeleteAll(); }
  // Saving reports success even while a problem is set, so these tests exercise the notice through
  // Problem() alone.
  bool Save() override { return true; }
  Entries AllEntries() override { return kept_.AllEntries(); }
  std::string Problem() const override { return problem_; }
  void SetProblem(std::string p) {
    // Stored before the notification, so that whoever reacts to it by asking Problem() gets the
    // new text.
    problem_ = std::move(p);
    ProblemChanged();
  }

 private:
  MemoryStore kept_;
  std::string problem_;
};

// A headless game on a virtual clock. Member order matters: prefs is built on store, and the app
// and its driver come last so that they are destroyed before the clock, store and trace they use.
struct Session {
  explicit Session(const std::string& problem) : clock(*ParseDateTime("2026-12-23 10:00:00")), prefs(store) {
    // Set before the app and the scene exist, so a problem given here is one the game starts with.
    store.SetProblem(problem);
    AppOptions options;
    options.headless = true;
    options.clock = &clock;
    app = std::make_unique<App>(options);
    // Attached before the scene is built, so that events recorded during the build are caught.
    app->GetScene().SetTrace(&trace);
    driver = std::make_unique<HeadlessDriver>(*app, clock);
    BuildGameScene(*app, prefs, random);
    driver->RunFrames(1);
  }
  bool NoticeShown() {
    Node* n = app->GetScene().Find("StoreNotice");
    // A missing node fails the test here; the null check below then returns false rather than
    // dereferencing it.
    EXPECT_NE(n, nullptr);
    return n && n->ActiveInHierarchy();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    // Keeps only the start event and those whose name begins with "store_". The reason is appended
    // after a space, so an event without one ends in that space, as in "start ".
    for (const TraceLine& l : Parse(trace.lines))
      if (l.Event().rfind("store_", 0) == 0 || l.Event() == "start") out.push_back(l.Event() + " " + l.Str("reason"));
    return out;
  }

  VirtualClock clock;
  TroubledStore store;
  SecurePrefs prefs;
  GameRandom random;
  MemoryTrace trace;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessDriver> driver;
};

TEST(StoreNotice, ComesWithAProblemAndGoesWithIt) {
  Session s("");
  EXPECT_FALSE(s.NoticeShown());
  s.store.SetProblem("/d/prefs.sqlite: database or disk is full");
  EXPECT_TRUE(s.NoticeShown());
  // The store notifies on each call, even for an unchanged text, yet only one store_error may
  // reach the trace.
  s.store.SetProblem("/d/prefs.sqlite: database or disk is full");  // the same again: said once
  s.store.SetProblem("");
  EXPECT_FALSE(s.NoticeShown());
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"start ", "store_error /d/prefs.sqlite: database or disk is full",
                                                  "store_saved "}));
}

TEST(StoreNotice, AStoreThatCannotSaveFromTheStartShowsItAtOnce) {
  Session s("data directory /d is not writable");
  EXPECT_TRUE(s.NoticeShown());
  // The error comes before the start event here, because the problem is already there while the
  // scene is being built.
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"store_error data directory /d is not writable", "start "}));
}

}  // namespace
}  // namespace quintaro
