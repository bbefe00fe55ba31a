// The game-services client: sign-in, the signed-in query, the leaderboard and achievements screens,
// and score and achievement-progress reports. On the desktop there is no platform account, so
// LocalGameServices keeps a local account and its boards in an SQLite file in the data directory;
// its sign-in prompt and its two screens are drawn by the game's UI from the data exposed here.
// Every result arrives later, from Poll() on the frame loop, never inside the call that asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store/LocalDb.h"
#include "platform/system/Clock.h"

namespace quintaro {

enum class SignInMode { Silent, Interactive };
enum class SignInResult { Success, PromptNeeded, Cancelled, NetworkFailure, InternalFailure };
std::string_view SignInResultName(SignInResult result);

using SignInHandler = std::function<void(SignInResult result)>;
using ReportHandler = std::function<void(bool accepted)>;

struct LeaderboardScreen {
  std::string leaderboard_id;
  std::string player_name;
  std::optional<std::int64_t> score;  // none reported yet
};

struct AchievementEntry {
  std::string id;
  double progress = 0.0;  // percent
  std::optional<UtcTime> unlocked;
};

struct AchievementsScreen {
  std::string player_name;
  std::vector<AchievementEntry> entries;  // in the configured order
};

using GameServicesScreen = std::variant<LeaderboardScreen, AchievementsScreen>;

class GameServices {
 public:
  virtual ~GameServices() = default;
  // The handler is called once with the outcome. Silent never prompts.
  virtual void SignIn(SignInMode mode, SignInHandler done) = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void ShowLeaderboard(std::string_view leaderboard_id) = 0;
  virtual void ShowAchievements() = 0;
  virtual void ReportScore(std::int64_t score, std::string_view leaderboard_id, ReportHandler done) = 0;
  virtual void ReportAchievementProgress(std::string_view achievement_id, double percent, ReportHandler done) = 0;
};

// QA override of the account state (QUINTARO_GAMES): signed-in (the silent sign-in always succeeds,
// making the account if needed), signed-out (the silent sign-in always asks for the prompt), fail
// (every sign-in and report fails).
enum class GamesOverride { None, SignedIn, SignedOut, Fail };
std::optional<GamesOverride> ParseGamesOverride(std::string_view text);
// QUINTARO_GAMES, or None when it is unset or not one of the three values.
GamesOverride GamesOverrideFromEnvironment();

struct GameServicesConfig {
  std::string leaderboard_id;
  std::vector<std::string> achievement_ids;
  GamesOverride override = GamesOverride::None;
  std::string player_name = "Player";
};

class LocalGameServices final : public GameServices {
 public:
  // The account file is `data_dir`/games.db. When it cannot be used, or `data_dir` is empty, the
  // service runs on an in-memory account for this session (OpenNote() says why); a damaged file is
  // kept aside.
  LocalGameServices(const std::filesystem::path& data_dir, GameServicesConfig config, const Clock& clock);
  static std::filesystem::path FileIn(const std::filesystem::path& data_dir);

  void SignIn(SignInMode mode, SignInHandler done) override;
  bool IsSignedIn() const override { return signed_in_; }
  void ShowLeaderboard(std::string_view leaderboard_id) override;
  void ShowAchievements() override;
  void ReportScore(std::int64_t score, std::string_view leaderboard_id, ReportHandler done) override;
  void ReportAchievementProgress(std::string_view achievement_id, double percent, ReportHandler done) override;

  // Delivers the results, prompt openings and screen requests queued before this call.
  void Poll();

  // The interactive sign-in prompt. The prompt handler is called (from Poll) when it opens; the UI
  // answers with AnswerPrompt: accept makes the local account and signs in, refuse cancels.
  void SetPromptHandler(std::function<void()> handler) { prompt_handler_ = std::move(handler); }
  bool PromptPending() const { return !waiting_.empty(); }
  void AnswerPrompt(bool accept);

  // Called (from Poll) when the game asks for one of the two screens; the data is a snapshot.
  void SetScreenHandler(std::function<void(const GameServicesScreen&)> handler) { screen_handler_ = std::move(handler); }
  LeaderboardScreen Leaderboard(std::string_view leaderboard_id) const;
  AchievementsScreen Achievements() const;

  bool HasAccount() const;
  const std::string& OpenNote() const { return open_note_; }

 private:
  void Later(std::function<void()> action) { queue_.push_back(std::move(action)); }
  bool KnownAchievement(std::string_view id) const;
  bool MakeAccount();

  GameServicesConfig config_;
  const Clock& clock_;
  std::string open_note_;
  std::optional<LocalDb> db_;
  bool signed_in_ = false;
  std::vector<SignInHandler> waiting_;  // interactive sign-ins waiting for the prompt's answer
  std::vector<std::function<void()>> queue_;
  std::function<void()> prompt_handler_;
  std::function<void(const GameServicesScreen&)> screen_handler_;
};

}  // namespace quintaro
