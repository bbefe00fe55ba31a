// The machine's charts, drawn by gnuplot's SVG terminal (Debian's gnuplot-nox) run as a child.
//
// Each chart is one gnuplot script with its data inline (datablocks), read by gnuplot from its
// standard input, and the SVG comes back on its standard output: no file name or other outside
// text ever reaches a script, only numbers and the titles written here. The same data go out as
// CSV beside the charts (par --html, the fairness report) so anyone can draw them again.
#pragma once

#include <string>
#include <vector>

#include "engine/ParSheet.h"

namespace quintaro::cli {

// The SVG of a chart, or the one-line reason there is none.
struct Chart {
  std::string svg;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// "gnuplot 5.4 patchlevel 4", or empty when gnuplot cannot be run.
std::string GnuplotVersion();

// What one bet's charts are drawn from: the exact sheet, and the simulations when there were any.
struct BetFigures {
  ExactPar exact;
  const SimulationResult* shaped = nullptr;
  const SimulationResult* bare = nullptr;
  const SessionResult* sessions = nullptr;       // shaped machine
  const SessionResult* bare_sessions = nullptr;  // bare machine
};

// The running return of both simulations with their 95 % bands, and the bare machine's exact
// return. Needs both simulations.
Chart ReturnChart(const BetFigures& f);
// The running hit frequency of both simulations against the exact one.
Chart HitFrequencyChart(const BetFigures& f);
// The chance of each amount won per spin, exact beside the simulations (log scale), one panel
// per bet: what `par --svg` draws.
Chart WinSizeChart(const std::vector<BetFigures>& bets);
// Players' sessions: the chance of having gone bust within n spins, and where the credit ends.
Chart SessionChart(const BetFigures& f);

// The same data as CSV, one table per chart (a header line, then one row per point).
std::string ReturnCsv(const BetFigures& f);
std::string WinSizeCsv(const BetFigures& f);
std::string SessionCsv(const BetFigures& f);

}  // namespace quintaro::cli
