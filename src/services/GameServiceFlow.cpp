/*
 * Drives a GameServices client through a quiet sign-in, the opening of a board and the report of a
 * winning spin. No state is kept between calls: what a later callback needs is copied into it,
 * except the client, which ShowBoard's callback holds by reference. Sign-in results go to both the
 * debug log and the trace, while the answers to reports go to the log alone.
 */
#include "services/GameServiceFlow.h"

#include <string>
#include <vector>

#include "platform/scene/DebugLog.h"

namespace quintaro {

// Any result but Success is recorded and goes no further: there is no retry, and on_signed_in is
// not called. An empty on_signed_in is allowed.
void SignInAtStart(GameServices& client, std::function<void()> on_signed_in, TraceHandler trace) {
  Trace(trace, "games", {{"what", "sign_in"}, {"mode", "silent"}});
  client.SignIn(SignInMode::Silent, [on_signed_in = std::move(on_signed_in), trace](SignInResult r) {
    DebugLog("game services: silent sign-in: " + std::string(SignInResultName(r)));
    Trace(trace, "games", {{"what", "sign_in_result"}, {"mode", "silent"}, {"result", std::string(SignInResultName(r))}});
    if (r == SignInResult::Success && on_signed_in) on_signed_in();
  });
}

void ShowBoard(GameServices& client, BoardScreen screen, std::string_view leaderboard_id, TraceHandler trace) {
  const char* name = screen == BoardScreen::Leaderboard ? "leaderboard" : "achievements";
  // Used at once or after a sign-in, so the board id is copied from its view, and the client must
  // live until the sign-in answers.
  auto show = [&client, screen, board = std::string(leaderboard_id), trace, name] {
    Trace(trace, "games", {{"what", "show"}, {"screen", name}});
    if (screen == BoardScreen::Leaderboard)
      client.ShowLeaderboard(board);
    else
      client.ShowAchievements();
  };
  if (client.IsSignedIn()) return show();
  Trace(trace, "games", {{"what", "sign_in"}, {"mode", "interactive"}, {"screen", name}});
  client.SignIn(SignInMode::Interactive, [show, trace, name](SignInResult r) {
    DebugLog("game services: sign-in for the " + std::string(name) + ": " + std::string(SignInResultName(r)));
    Trace(trace, "games",
          {{"what", "sign_in_result"}, {"mode", "interactive"}, {"result", std::string(SignInResultName(r))}});
    if (r == SignInResult::Success) show();
  });
}

// Win types count from 1: with types 3, 0 and 11, the ids at positions 2 and 10 are reported and 0
// is skipped. A type listed twice is reported twice.
void ReportSpinResult(GameServices& client, std::int32_t win, std::int64_t total_wins, std::span<const int> win_types,
                      std::string_view leaderboard_id, const std::array<std::string_view, 11>& achievement_ids,
                      TraceHandler trace) {
  // A spin without a win reports nothing, not even the unchanged total.
  if (win <= 0) return;
  std::vector<std::string_view> achievements;
  for (const int t : win_types)
    if (t >= 1 && t <= static_cast<int>(achievement_ids.size()))
      achievements.push_back(achievement_ids[static_cast<std::size_t>(t - 1)]);
  // Nothing is queued for a later sign-in; the list gathered above serves only this log line.
  if (!client.IsSignedIn()) {
    std::string ids;
    for (const std::string_view id : achievements) ids += " " + std::string(id);
    DebugLog("game services: not signed in: score " + std::to_string(total_wins) + " and achievements" +
             (ids.empty() ? std::string(" (none)") : ids) + " not reported");
    return;
  }
  Trace(trace, "games", {{"what", "score"}, {"board", std::string(leaderboard_id)}, {"score", total_wins}});
  // The score sent is the running total, not this spin's win.
  client.ReportScore(total_wins, leaderboard_id, [total_wins, board = std::string(leaderboard_id)](bool accepted) {
    DebugLog("game services: score " + std::to_string(total_wins) + " for " + board +
             (accepted ? " reported" : " refused"));
  });
  for (const int t : win_types) {
    if (t < 1 || t > static_cast<int>(achievement_ids.size())) continue;
    const std::string_view id = achievement_ids[static_cast<std::size_t>(t - 1)];
    Trace(trace, "games", {{"what", "achievement"}, {"id", std::string(id)}, {"type", std::int64_t{t}}, {"progress", 100.0}});
    // The id is copied because the answer may come after the caller's text has gone.
    client.ReportAchievementProgress(id, 100.0, [id = std::string(id)](bool accepted) {
      DebugLog("game services: achievement " + id + (accepted ? " reported" : " refused"));
    });
  }
}

}  // namespace quintaro
