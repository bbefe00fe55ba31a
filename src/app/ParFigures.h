// One bet's figures as `quintaro par` and the fairness report both give them: the exact sheet,
// the shaped simulation, the bare machine's simulation and players' sessions on each, with their
// JSON, the charts and the CSV files beside them. Everything is computed before anything is
// written, so a failed command leaves nothing half made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Charts.h"
#include "engine/ParSheet.h"
#include "platform/scene/Trace.h"

namespace quintaro::cli {

struct FigureOptions {
  std::int64_t spins = 0;  // 0: the exact sheet alone
  std::uint64_t seed = 1;
  int threads = 1;
  int sessions = 0;  // 0: SessionsFor(spins)
};

// Sessions played by default: one per 200 spins simulated, at least 1,000 and at most 100,000.
int SessionsFor(std::int64_t spins);

struct BetReport {
  ExactPar exact;
  std::optional<SimulationResult> simulation;  // shaped, as the game plays
  std::optional<SimulationResult> bare;
  std::optional<SessionResult> sessions;
  std::optional<SessionResult> bare_sessions;
  BetFigures Figures() const;
};

BetReport ComputeBet(int bet, const FigureOptions& options, const SimulationProgress& progress = {});

// The bet's object: {"bet", "exact", and with a simulation "simulation", "bare", "sessions",
// "bare_sessions"}. The simulation's counts are the ones the fairness report tests. Its speed is left
// out unless asked for: it is the one figure a rerun does not repeat.
void BetJson(JsonWriter& w, const BetReport& b, bool with_speed = false);

// The charts of every bet as SVG files and their data as CSV, into dir; the names of the files
// written, or the one-line reason none could be drawn (then nothing is written).
struct ChartFile {
  std::string name;   // file name inside dir
  std::string title;  // what it shows
  int bet = 0;        // 0: every bet
};
struct ChartFiles {
  std::vector<ChartFile> charts;
  std::vector<ChartFile> data;
  std::string error;
};
ChartFiles WriteCharts(const std::filesystem::path& dir, const std::vector<BetReport>& reports);

// Writes text to a file, replacing it; the one-line reason when it cannot.
std::optional<std::string> WriteFile(const std::filesystem::path& file, const std::string& text);

// Text for HTML: &, <, > and quotes escaped.
std::string HtmlEscape(const std::string& text);

}  // namespace quintaro::cli
