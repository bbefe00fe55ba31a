/*
 * Keeps a one-player account, its scores and its achievement progress in SQLite, and hands
 * outcomes back through a queue. The sign-in, show and report calls do their database work at once
 * but push the handler call into queue_, which Poll drains, so no handler runs until the owner
 * calls Poll. signed_in_ gates both screens and both reports; a silent sign-in or an accepted
 * prompt sets it. Interactive sign-ins gather in waiting_ until AnswerPrompt settles them
 * together. db_ stays empty if even the in-memory database fails to open, so its users check it
 * first.
 */
#include "platform/sdk/GameServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace quintaro {

std::string_view SignInResultName(SignInResult result) {
  switch (result) {
    case SignInResult::Success: return "success";
    case SignInResult::PromptNeeded: return "prompt_needed";
    case SignInResult::Cancelled: return "cancelled";
    case SignInResult::NetworkFailure: return "network_failure";
    case SignInResult::InternalFailure: return "internal_failure";
  }
  return "internal_failure";
}

std::optional<GamesOverride> ParseGamesOverride(std::string_view text) {
  if (text == "signed-in") return GamesOverride::SignedIn;
  if (text == "signed-out") return GamesOverride::SignedOut;
  if (text == "fail") return GamesOverride::Fail;
  return std::nullopt;
}

// An unset, empty or unrecognised value all end as None, so a mistyped override leaves the normal
// account behaviour in place.
GamesOverride GamesOverrideFromEnvironment() {
  const char* value = std::getenv("QUINTARO_GAMES");
  if (!value || !*value) return GamesOverride::None;
  return ParseGamesOverride(value).value_or(GamesOverride::None);
}

namespace {

// The CHECK allows a single account row, with id 1. A score row exists only once a board has a
// report, and unlocked stays NULL until an achievement reaches 100 percent.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS account(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  name TEXT NOT NULL,
  created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS score(
  board TEXT PRIMARY KEY,
  value INTEGER NOT NULL,
  updated TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS achievement(
  id TEXT PRIMARY KEY,
  progress REAL NOT NULL,
  unlocked TEXT);
)sql";

}  // namespace

std::filesystem::path LocalGameServices::FileIn(const std::filesystem::path& data_dir) { return data_dir / "games.db"; }

LocalGameServices::LocalGameServices(const std::filesystem::path& data_dir, GameServicesConfig config,
                                     const Clock& clock)
    : config_(std::move(config)), clock_(clock) {
  std::string error;
  // No data directory at all (the game is playing without saving): the account is this session's
  // only, rather than a "games.db" in whatever directory the game was started from.
  if (data_dir.empty())
    error = "no data directory";
  else
    db_ = LocalDb::Open(FileIn(data_dir), kSchema, LocalDb::Mode::ReadWrite, &error, &open_note_, &clock_);
  if (!db_) {
    // The reason goes into the note before the second Open, which is handed the same error string.
    open_note_ = error + "; using an account for this session only";
    db_ = LocalDb::Open(":memory:", kSchema, LocalDb::Mode::ReadWrite, &error);
  }
}

bool LocalGameServices::HasAccount() const {
  if (!db_) return false;
  auto s = db_->Prepare("SELECT 1 FROM account WHERE id = 1");
  return s.Step();
}

bool LocalGameServices::MakeAccount() {
  if (!db_) return false;
  // With id fixed at 1, a second insert is ignored, so an existing account keeps its name and
  // creation time even if the configured player name has changed.
  return db_->Prepare("INSERT OR IGNORE INTO account(id, name, created) VALUES (1, ?1, ?2)")
      .Bind(1, config_.player_name)
      .Bind(2, FormatDateTime(clock_.UtcNow()))
      .Run();
}

void LocalGameServices::SignIn(SignInMode mode, SignInHandler done) {
  auto answer = [this](SignInHandler handler, SignInResult r) {
    Later([handler = std::move(handler), r] {
      if (handler) handler(r);
    });
  };
  // This test comes before the signed_in_ one and covers both modes, so under Fail no sign-in
  // reaches the prompt or sets signed_in_.
  if (config_.override == GamesOverride::Fail) return answer(std::move(done), SignInResult::InternalFailure);
  if (signed_in_) return answer(std::move(done), SignInResult::Success);
  if (mode == SignInMode::Silent) {
    // SignedIn creates the account on the spot, SignedOut refuses even when one is stored, and
    // otherwise a stored account decides. The override does not affect the interactive path below.
    const bool can = config_.override == GamesOverride::SignedIn ? MakeAccount()
                     : config_.override == GamesOverride::SignedOut ? false
                                                                     : HasAccount();
    if (can) signed_in_ = true;
    return answer(std::move(done), can ? SignInResult::Success : SignInResult::PromptNeeded);
  }
  // Interactive: one prompt, however many presses are waiting on it.
  const bool opens = waiting_.empty();
  // Whether this call opens the prompt is read before the push. With three presses in a row, the
  // first finds the list empty and queues the prompt; the other two only add their handlers.
  waiting_.push_back(std::move(done));
  if (opens)
    Later([this] {
      // The prompt may have been answered between the request and this Poll; then nothing is
      // waiting and it must not open.
      if (prompt_handler_ && PromptPending()) prompt_handler_();
    });
}

void LocalGameServices::AnswerPrompt(bool accept) {
  if (waiting_.empty()) return;
  SignInResult result = SignInResult::Cancelled;
  if (accept) {
    if (MakeAccount()) {
      signed_in_ = true;
      result = SignInResult::Success;
    } else {
      result = SignInResult::InternalFailure;
    }
  }
  // The list is emptied first, so PromptPending is already false when the handlers run and a
  // handler may start a new interactive sign-in.
  for (auto& done : std::exchange(waiting_, {}))
    Later([done = std::move(done), result] {
      if (done) done(result);
    });
}

bool LocalGameServices::KnownAchievement(std::string_view id) const {
  return std::find(config_.achievement_ids.begin(), config_.achievement_ids.end(), id) != config_.achievement_ids.end();
}

void LocalGameServices::ShowLeaderboard(std::string_view leaderboard_id) {
  if (!signed_in_ || leaderboard_id != config_.leaderboard_id) return;
  // The screen's data is read now, not at delivery, so a score reported after this call is missing
  // from it.
  Later([this, screen = Leaderboard(leaderboard_id)] {
    if (screen_handler_) screen_handler_(screen);
  });
}

void LocalGameServices::ShowAchievements() {
  if (!signed_in_) return;
  Later([this, screen = Achievements()] {
    if (screen_handler_) screen_handler_(screen);
  });
}

void LocalGameServices::ReportScore(std::int64_t score, std::string_view leaderboard_id, ReportHandler done) {
  // A report that fails one of these tests writes nothing, yet its handler is still called, with
  // false.
  bool accepted = signed_in_ && config_.override != GamesOverride::Fail && db_ &&
                  leaderboard_id == config_.leaderboard_id;
  if (accepted) {
    // A leaderboard keeps the player's best; the game only ever reports a growing total.
    accepted = db_->Prepare(
                       "INSERT INTO score(board, value, updated) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(board) DO UPDATE SET value = excluded.value, updated = excluded.updated "
                       "WHERE excluded.value > score.value")
                   .Bind(1, leaderboard_id)
                   .Bind(2, score)
                   .Bind(3, FormatDateTime(clock_.UtcNow()))
                   .Run();
  }
  Later([done = std::move(done), accepted] {
    if (done) done(accepted);
  });
}

void LocalGameServices::ReportAchievementProgress(std::string_view achievement_id, double percent,
                                                  ReportHandler done) {
  // NaN, infinities and negative values are refused here; values above 100 pass and are capped
  // below.
  bool accepted = signed_in_ && config_.override != GamesOverride::Fail && db_ && KnownAchievement(achievement_id) &&
                  std::isfinite(percent) && percent >= 0.0;
  if (accepted) {
    const double progress = std::min(percent, 100.0);
    // Progress never falls and the first unlock time is kept. Reports of 60, 150 and 40 store 60,
    // then 100 with a time, then still 100 with that same time.
    auto s = db_->Prepare(
        "INSERT INTO achievement(id, progress, unlocked) VALUES (?1, ?2, CASE WHEN ?2 >= 100.0 THEN ?3 END) "
        "ON CONFLICT(id) DO UPDATE SET progress = max(achievement.progress, excluded.progress), "
        "unlocked = coalesce(achievement.unlocked, excluded.unlocked)");
    accepted = s.Bind(1, achievement_id).Bind(2, progress).Bind(3, FormatDateTime(clock_.UtcNow())).Run();
  }
  Later([done = std::move(done), accepted] {
    if (done) done(accepted);
  });
}

void LocalGameServices::Poll() {
  // The queue is swapped out before the loop because an action may queue more; those wait for the
  // next Poll instead of changing the vector being walked.
  auto now = std::exchange(queue_, {});
  for (auto& action : now) action();
}

LeaderboardScreen LocalGameServices::Leaderboard(std::string_view leaderboard_id) const {
  LeaderboardScreen screen;
  screen.leaderboard_id = leaderboard_id;
  screen.player_name = config_.player_name;
  if (!db_) return screen;
  {
    auto s = db_->Prepare("SELECT name FROM account WHERE id = 1");
    if (s.Step()) screen.player_name = s.Text(0);
  }
  // With no row for the board the score stays empty, which tells "none reported" from a score of
  // 0.
  auto s = db_->Prepare("SELECT value FROM score WHERE board = ?1");
  s.Bind(1, leaderboard_id);
  if (s.Step()) screen.score = s.Int(0);
  return screen;
}

AchievementsScreen LocalGameServices::Achievements() const {
  AchievementsScreen screen;
  screen.player_name = config_.player_name;
  if (db_) {
    auto s = db_->Prepare("SELECT name FROM account WHERE id = 1");
    if (s.Step()) screen.player_name = s.Text(0);
  }
  // Walks the configured ids rather than the table, so an achievement without a row still appears,
  // at 0 percent and locked, and stored ids that are no longer configured are left out.
  for (const auto& id : config_.achievement_ids) {
    AchievementEntry e;
    e.id = id;
    if (db_) {
      auto s = db_->Prepare("SELECT progress, unlocked FROM achievement WHERE id = ?1");
      s.Bind(1, id);
      if (s.Step()) {
        e.progress = s.Real(0);
        if (!s.IsNull(1)) e.unlocked = ParseDateTime(s.Text(1));
      }
    }
    screen.entries.push_back(std::move(e));
  }
  return screen;
}

}  // namespace quintaro
