// The main screen tells the player when progress cannot be saved, and stops telling when it
// can again; the trace records both moments.
#include <gtest/gtest.h>

#include "platform/store/KeyValueStore.h"
#include "support/GameSession.h"

namespace quintaro {
namespace {

using testing::GameSession;
using testing::GameSessionOptions;
using testing::Parse;
using testing::TraceLine;
using testing::WithStore;

// Entries in memory, with a problem the test sets as a failing disk would.
class TroubledStore final : public KeyValueStore {
 public:
  std::string GetString(std::string_view key) override { return kept_.GetString(key); }
  bool SetString(std::string_view key, std::string_view value) override { return kept_.SetString(key, value); }
  bool DeleteKey(std::string_view key) override { return kept_.DeleteKey(key); }
  bool DeleteAll() override { return kept_.DeleteAll(); }
  bool Save() override { return true; }
  Entries AllEntries() override { return kept_.AllEntries(); }
  std::string Problem() const override { return problem_; }
  void SetProblem(std::string p) {
    problem_ = std::move(p);
    ProblemChanged();
  }

 private:
  MemoryStore kept_;
  std::string problem_;
};

// The game over that store, and what it showed and traced of the store's health.
struct Session {
  explicit Session(const std::string& problem) : game(Setup(store, problem)) {}
  static GameSessionOptions Setup(TroubledStore& store, const std::string& problem) {
    store.SetProblem(problem);
    return WithStore(&store);
  }
  bool NoticeShown() {
    Node* n = game.app->GetScene().Find("StoreNotice");
    EXPECT_NE(n, nullptr);
    return n && n->ActiveInHierarchy();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const TraceLine& l : Parse(game.trace.lines))
      if (l.Event().rfind("store_", 0) == 0 || l.Event() == "start") out.push_back(l.Event() + " " + l.Str("reason"));
    return out;
  }

  TroubledStore store;
  GameSession game;
};

TEST(StoreNotice, ComesWithAProblemAndGoesWithIt) {
  Session s("");
  EXPECT_FALSE(s.NoticeShown());
  s.store.SetProblem("/d/prefs.sqlite: database or disk is full");
  EXPECT_TRUE(s.NoticeShown());
  s.store.SetProblem("/d/prefs.sqlite: database or disk is full");  // the same again: said once
  s.store.SetProblem("");
  EXPECT_FALSE(s.NoticeShown());
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"start ", "store_error /d/prefs.sqlite: database or disk is full",
                                                  "store_saved "}));
}

TEST(StoreNotice, AStoreThatCannotSaveFromTheStartShowsItAtOnce) {
  Session s("data directory /d is not writable");
  EXPECT_TRUE(s.NoticeShown());
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"store_error data directory /d is not writable", "start "}));
}

}  // namespace
}  // namespace quintaro
