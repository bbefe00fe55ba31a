/*
 * Turns the figures of a bet into SVG charts and CSV text. Each chart function writes a gnuplot
 * script, with its data in named blocks at the top, and passes it to RunGnuplot, which returns
 * either the picture or an error message. The return, hit frequency and session charts refuse to
 * draw unless both of their runs are present; the win size chart and the CSV functions leave a
 * missing run out. The CSV functions format their rows directly and need no gnuplot.
 */
#include "app/Charts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <map>

#include <fmt/format.h>

#include "engine/WinEvaluation.h"
#include "platform/system/ChildProcess.h"

namespace quintaro::cli {

namespace {

// The house colours: blue for the exact machine, grey for the bare simulation, red for the
// shaped machine as the game plays it.
constexpr const char* kExactColour = "#1f4e9c";
constexpr const char* kBareColour = "#6b6b6b";
constexpr const char* kShapedColour = "#c8102e";

// Every chart script starts with these settings, so a later line in the script can override one,
// as the charts that move the key do.
std::string Terminal(int width, int height) {
  return fmt::format(
      "set terminal svg size {},{} enhanced font 'sans,11' background rgb 'white'\n"
      "set encoding utf8\nset key top right box opaque\nset grid lc rgb '#dddddd'\n",
      width, height);
}

// The script is fed to the child in pieces no larger than the buffer offered. A script of 10000
// bytes and a buffer of 4096 give 4096, 4096 and 1808 bytes, then 0 once nothing is left.
Chart RunGnuplot(const std::string& script) {
  std::size_t sent = 0;
  const ChildRun run = RunChild({"gnuplot"}, [&](std::span<char> buffer) {
    const std::size_t n = std::min(buffer.size(), script.size() - sent);
    std::memcpy(buffer.data(), script.data() + sent, n);
    sent += n;
    return n;
  });
  Chart chart;
  // An exit code of zero is not enough for success: the output must also hold the closing svg tag,
  // so a picture cut short is reported as an error.
  if (!run.started) {
    chart.error = "cannot run gnuplot (" + run.error + "); it comes with Debian's gnuplot-nox";
  } else if (run.exit_code != 0 || run.out.find("</svg>") == std::string::npos) {
    // Only the first line of the error output is kept; when it has no line break, find gives npos
    // and substr takes the whole text.
    const std::string first = run.err.substr(0, run.err.find('\n'));
    chart.error = fmt::format("gnuplot failed (exit {}){}", run.exit_code, first.empty() ? "" : ": " + first);
  } else {
    chart.svg = run.out;
  }
  return chart;
}

// One datablock: the lines between "$name << EOD" and "EOD".
void Block(std::string& script, const char* name, const std::string& rows) {
  // Rows must end in a line break, because the closing EOD has to stand on a line of its own.
  fmt::format_to(std::back_inserter(script), "${} << EOD\n{}EOD\n", name, rows);
}

// The column order is relied on by number in the plot commands: 1 spins, 2 return, 3 and 4 the
// band's low and high ends, 5 hit frequency.
std::string SeriesRows(const std::vector<SeriesPoint>& series) {
  std::string rows;
  for (const SeriesPoint& p : series) {
    fmt::format_to(std::back_inserter(rows), "{} {} {} {} {}\n", p.spins, p.rtp, p.rtp_ci95_low, p.rtp_ci95_high,
                   p.hit_frequency);
  }
  return rows;
}

// Chance of each distinct amount won per spin (0 for a spin that pays nothing).
std::map<int, double> Distribution(const TypeCounts& counts, int bet) {
  std::int64_t total = 0;
  for (auto c : counts) total += c;
  std::map<int, double> d;
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    // Win types that pay the same amount are added together: with 10 spins counted, slots of 3 and
    // 2 that share an amount give it a chance of 0.5. When nothing was counted, every chance is 0
    // instead of a division by zero.
    d[WinAmount(WIN_TYPES[s], bet)] += total ? static_cast<double>(counts[s]) / static_cast<double>(total) : 0.0;
  }
  return d;
}

// Amount, exact chance, bare and shaped simulated chances (NaN where not simulated or never seen,
// which a logarithmic axis cannot show).
struct WinRow {
  int amount;
  double exact, bare, shaped;
};

std::vector<WinRow> WinRows(const BetFigures& f) {
  // All three distributions use the exact figures' bet, so equal win types land on equal amounts
  // and the rows can be matched by amount.
  const auto exact = Distribution(f.exact.counts, f.exact.bet);
  const auto bare = f.bare ? Distribution(f.bare->tally.counts, f.exact.bet) : std::map<int, double>{};
  const auto shaped = f.shaped ? Distribution(f.shaped->tally.counts, f.exact.bet) : std::map<int, double>{};
  auto at = [](const std::map<int, double>& m, int amount) {
    const auto it = m.find(amount);
    return it == m.end() || it->second <= 0 ? std::numeric_limits<double>::quiet_NaN() : it->second;
  };
  std::vector<WinRow> rows;
  // The exact distribution decides which rows exist, and the map's order makes the amounts ascend.
  for (const auto& [amount, p] : exact) rows.push_back({amount, p, at(bare, amount), at(shaped, amount)});
  return rows;
}

// Spelled out as gnuplot's own NaN, which it treats as an undefined point; fmt would print it in
// lower case.
std::string Number(double v) { return std::isnan(v) ? "NaN" : fmt::format("{}", v); }

}  // namespace

std::string GnuplotVersion() {
  const ChildRun run = RunChild({"gnuplot", "--version"});
  if (!run.started || run.exit_code != 0) return {};
  return run.out.substr(0, run.out.find('\n'));
}

Chart ReturnChart(const BetFigures& f) {
  if (!f.shaped || !f.bare) return {{}, "the return chart needs both simulations"};
  std::string s = Terminal(900, 420);
  Block(s, "shaped", SeriesRows(f.shaped->series));
  Block(s, "bare", SeriesRows(f.bare->series));
  // Spins are divided by a million for the axis, so 2500000 is drawn at 2.5. Argument 2, the exact
  // return, is used twice: as the constant being plotted and, to four decimals, in the title. For
  // each machine the band comes before its line, since later plots are drawn on top.
  fmt::format_to(std::back_inserter(s),
                 "set title 'Return to player at bet {0}: running value with its 95 % band'\nset key center right\n"
                 "set xlabel 'spins (millions)'\nset ylabel 'return (paid / staked)'\n"
                 "set style fill transparent solid 0.25 noborder\n"
                 "plot $bare using ($1/1e6):3:4 with filledcurves lc rgb '{1}' title 'bare machine, 95 % band', \\\n"
                 "  $bare using ($1/1e6):2 with lines lw 1.5 lc rgb '{1}' title 'bare machine, simulated', \\\n"
                 "  {2} with lines dt 2 lw 1.5 lc rgb '{3}' title 'bare machine, exact ({2:.4f})', \\\n"
                 "  $shaped using ($1/1e6):3:4 with filledcurves lc rgb '{4}' title 'as the game plays, 95 % band', \\\n"
                 "  $shaped using ($1/1e6):2 with lines lw 1.5 lc rgb '{4}' title 'as the game plays, simulated'\n",
                 f.exact.bet, kBareColour, f.exact.rtp, kExactColour, kShapedColour);
  return RunGnuplot(s);
}

Chart HitFrequencyChart(const BetFigures& f) {
  if (!f.shaped || !f.bare) return {{}, "the hit frequency chart needs both simulations"};
  std::string s = Terminal(900, 360);
  Block(s, "shaped", SeriesRows(f.shaped->series));
  Block(s, "bare", SeriesRows(f.bare->series));
  fmt::format_to(std::back_inserter(s),
                 "set title 'Hit frequency at bet {0}: share of spins that pay anything'\n"
                 "set xlabel 'spins (millions)'\nset ylabel 'hit frequency'\n"
                 "plot $bare using ($1/1e6):5 with lines lw 1.5 lc rgb '{1}' title 'bare machine, simulated', \\\n"
                 "  {2} with lines dt 2 lw 1.5 lc rgb '{3}' title 'bare machine, exact ({2:.4f})', \\\n"
                 "  $shaped using ($1/1e6):5 with lines lw 1.5 lc rgb '{4}' title 'as the game plays, simulated'\n",
                 f.exact.bet, kBareColour, f.exact.hit_frequency, kExactColour, kShapedColour);
  return RunGnuplot(s);
}

Chart WinSizeChart(const std::vector<BetFigures>& bets) {
  const int panel = 360;
  // Each bet has a panel 360 pixels high, so three bets make a picture of 900 by 1080.
  std::string s = Terminal(900, panel * static_cast<int>(std::max<std::size_t>(1, bets.size())));
  for (std::size_t i = 0; i < bets.size(); ++i) {
    std::string rows;
    for (const WinRow& r : WinRows(bets[i])) {
      fmt::format_to(std::back_inserter(rows), "{} {} {} {}\n", r.amount, Number(r.exact), Number(r.bare),
                     Number(r.shaped));
    }
    // The block's number ties it to its panel: the second loop plots wins0 for the first bet,
    // wins1 for the next.
    Block(s, fmt::format("wins{}", i).c_str(), rows);
  }
  // The doubled braces are fmt's escape; gnuplot receives 10^{%L} and labels 0.001 as ten to the
  // power of -3.
  fmt::format_to(std::back_inserter(s),
                 "set multiplot layout {},1\nset logscale y\nset format y '10^{{%L}}'\n"
                 "set style data histograms\nset style histogram clustered gap 1\nset style fill solid 0.9 noborder\n"
                 "set xlabel 'credits won in one spin'\nset ylabel 'chance (log scale)'\nset xtics nomirror\n",
                 std::max<std::size_t>(1, bets.size()));
  for (std::size_t i = 0; i < bets.size(); ++i) {
    const BetFigures& f = bets[i];
    // Column 1 serves as the label of each cluster, not as its position, so the amounts stand
    // evenly spaced however far apart they are. The empty name in the added series means the same
    // data block again.
    std::string plot = fmt::format("$wins{0} using 2:xtic(1) lc rgb '{1}' title 'exact'", i, kExactColour);
    if (f.bare) {
      plot += fmt::format(", '' using 3 lc rgb '{}' title 'bare machine, {} spins'", kBareColour, f.bare->tally.spins);
    }
    if (f.shaped) {
      plot += fmt::format(", '' using 4 lc rgb '{}' title 'as the game plays, {} spins'", kShapedColour,
                          f.shaped->tally.spins);
    }
    fmt::format_to(std::back_inserter(s), "set title 'Credits won per spin at bet {}'\nplot {}\n", f.exact.bet, plot);
  }
  s += "unset multiplot\n";
  return RunGnuplot(s);
}

Chart SessionChart(const BetFigures& f) {
  if (!f.sessions || !f.bare_sessions) return {{}, "the session chart needs both session runs"};
  std::string s = Terminal(900, 720);
  auto bust_rows = [](const SessionResult& r) {
    std::string rows;
    for (std::size_t n = 0; n < r.busted_within.size(); ++n) {
      // Index 0 is the first spin, hence n + 1. With 200 sessions, a count of 50 is written as
      // 0.25; the lower limit of 1 avoids dividing by zero when no session was run.
      fmt::format_to(std::back_inserter(rows), "{} {}\n", n + 1,
                     static_cast<double>(r.busted_within[n]) / std::max(1, r.sessions));
    }
    return rows;
  };
  std::string credit_rows;
  for (int b = 0; b < SessionResult::CREDIT_BINS; ++b) {
    const auto i = static_cast<std::size_t>(b);
    // Columns are the bin's lower edge, then the shaped machine's share, then the bare machine's;
    // the plot below therefore takes column 3 for bare and column 2 for shaped.
    fmt::format_to(std::back_inserter(credit_rows), "{} {} {}\n", b * SessionResult::CREDIT_BIN,
                   static_cast<double>(f.sessions->final_credit[i]) / std::max(1, f.sessions->sessions),
                   static_cast<double>(f.bare_sessions->final_credit[i]) / std::max(1, f.bare_sessions->sessions));
  }
  Block(s, "bust", bust_rows(*f.sessions));
  Block(s, "barebust", bust_rows(*f.bare_sessions));
  Block(s, "credit", credit_rows);
  // The two boxes of a bin sit side by side: each is 0.4 of a bin wide, centred at 0.3 and 0.7.
  // For a bin of 100 starting at 200 they would cover 210 to 250 and 250 to 290, leaving a gap
  // before the next bin. The second panel sets its own x range, because the spin range of the
  // first would otherwise carry over.
  fmt::format_to(
      std::back_inserter(s),
      "set multiplot layout 2,1\n"
      "set title 'Sessions at bet {0}: {1} players of {2} credits, no rewards, at most {3} spins each'\n"
      "set xlabel 'spins played'\nset ylabel 'chance of having gone bust'\nset key top left\n"
      "set xrange [0:{3}]\nset yrange [0:*]\n"
      "plot $barebust using 1:2 with steps lw 1.5 lc rgb '{4}' title 'bare machine ({5:.4f} at the end)', \\\n"
      "  $bust using 1:2 with steps lw 1.5 lc rgb '{6}' title 'as the game plays ({7:.4f} at the end)'\n"
      "set title 'Credit at the end of the session (bins of {8}; the last holds {9} or more)'\n"
      "set xlabel 'credit'\nset ylabel 'share of sessions'\nset key top right\nset xrange [0:{13}]\n"
      "set style fill solid 0.6 noborder\nset boxwidth {10} absolute\n"
      "plot $credit using ($1+{11}):3 with boxes lc rgb '{4}' title 'bare machine', \\\n"
      "  $credit using ($1+{12}):2 with boxes lc rgb '{6}' title 'as the game plays'\n"
      "unset multiplot\n",
      f.exact.bet, f.sessions->sessions, CREDITS, f.sessions->spins, kBareColour, f.bare_sessions->bust_share(),
      kShapedColour, f.sessions->bust_share(), SessionResult::CREDIT_BIN,
      SessionResult::CREDIT_BIN * (SessionResult::CREDIT_BINS - 1), SessionResult::CREDIT_BIN * 0.4,
      SessionResult::CREDIT_BIN * 0.3, SessionResult::CREDIT_BIN * 0.7,
      SessionResult::CREDIT_BIN * SessionResult::CREDIT_BINS);
  return RunGnuplot(s);
}

std::string ReturnCsv(const BetFigures& f) {
  std::string csv = "machine,spins,rtp,rtp_ci95_low,rtp_ci95_high,hit_frequency\n";
  // A run that is absent adds no rows, so the header alone remains when both are; the name in the
  // first column keeps the two machines apart in one table.
  auto rows = [&](const char* name, const SimulationResult* r) {
    if (!r) return;
    for (const SeriesPoint& p : r->series) {
      fmt::format_to(std::back_inserter(csv), "{},{},{},{},{},{}\n", name, p.spins, p.rtp, p.rtp_ci95_low,
                     p.rtp_ci95_high, p.hit_frequency);
    }
  };
  rows("bare", f.bare);
  rows("shaped", f.shaped);
  return csv;
}

std::string WinSizeCsv(const BetFigures& f) {
  std::string csv = "credits_won,exact,bare,shaped\n";
  for (const WinRow& r : WinRows(f)) {
    // A chance that is NaN in the row becomes an empty cell here, where the chart's data needs the
    // word NaN.
    auto cell = [](double v) { return std::isnan(v) ? std::string() : fmt::format("{}", v); };
    fmt::format_to(std::back_inserter(csv), "{},{},{},{}\n", r.amount, cell(r.exact), cell(r.bare), cell(r.shaped));
  }
  return csv;
}

std::string SessionCsv(const BetFigures& f) {
  std::string csv = "machine,spins,busted_within\n";
  auto rows = [&](const char* name, const SessionResult* r) {
    if (!r) return;
    for (std::size_t n = 0; n < r->busted_within.size(); ++n) {
      // Writes the raw count of sessions, where the session chart divides by their number; the
      // spin is counted from 1 in both.
      fmt::format_to(std::back_inserter(csv), "{},{},{}\n", name, n + 1, r->busted_within[n]);
    }
  };
  rows("bare", f.bare_sessions);
  rows("shaped", f.sessions);
  return csv;
}

}  // namespace quintaro::cli
