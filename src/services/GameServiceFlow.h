// What the game does with the game-services client: the silent sign-in at start, the two board
// buttons (sign in first when needed), and the report after a settled spin. The controller's methods
// of the same purpose call these; the button sound and the stored "Authenticated" flag stay with the
// controller, which gets the latter through `on_signed_in`.
// The game keeps no sign-in state: every decision asks the client at that moment.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/sdk/GameServices.h"
#include "services/ServiceTrace.h"

namespace quintaro {

// Silent sign-in; `on_signed_in` runs only on success (no retry, no message otherwise).
void SignInAtStart(GameServices& client, std::function<void()> on_signed_in, TraceHandler trace = {});

enum class BoardScreen { Leaderboard, Achievements };

// The leaderboard or achievements button: show it at once when signed in, otherwise sign in
// interactively and show it only on success.
void ShowBoard(GameServices& client, BoardScreen screen, std::string_view leaderboard_id, TraceHandler trace = {});

// After settlement, with the stored totals already written. A spin without a win asks the client
// nothing at all; signed out, nothing is reported or queued. `total_wins` is the new "WinAll".
void ReportSpinResult(GameServices& client, std::int32_t win, std::int64_t total_wins, std::span<const int> win_types,
                      std::string_view leaderboard_id, const std::array<std::string_view, 11>& achievement_ids,
                      TraceHandler trace = {});

}  // namespace quintaro
