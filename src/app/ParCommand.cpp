// `quintaro par`: the PAR sheet of the bare machine and, with --spins, the shaped machine as the
// game plays it. Everything is computed before anything is written, so a failed command (bad
// arguments, an SVG file that cannot be written) prints its one error line and nothing else.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/Cli.h"
#include "app/CliNumbers.h"
#include "app/ParFigures.h"
#include "engine/MachineModel.h"
#include "engine/ParSheet.h"
#include "engine/WinEvaluation.h"
#include "platform/system/Paths.h"
#include "platform/scene/Trace.h"

namespace quintaro::cli {

namespace {

// Computes the odds of the machine for one bet or for each bet in turn and renders them as text,
// JSON, an SVG chart or an HTML page. ParseOptions turns the arguments into a ParOptions or throws
// UsageError, which RunPar catches. RunPar then collects one BetReport per bet from ComputeBet,
// and every output is drawn from those same reports. The text and page builders only append to
// strings. Files are written first and stdout last, so a file that fails leaves stdout empty; only
// the progress bar and the errors use stderr.
constexpr int kMaxThreads = 1024;
// At a bet of 3 this many spins stake 3 * 10^12 credits, while a std::int64_t holds about 9.2 *
// 10^18.
constexpr std::int64_t kMaxSpins = 1'000'000'000'000;  // keeps every running total far from overflow
constexpr int kMaxSessions = 100'000'000;

// The optionals keep "not given" apart from any real value. The parser needs that to reject
// repeats and to see options that lack --spins, and the defaults are filled in only where the
// values are used. The two bools may be repeated without harm.
struct ParOptions {
  std::optional<int> bet;
  std::optional<std::int64_t> spins;
  std::optional<std::uint64_t> seed;
  std::optional<int> threads;
  std::optional<int> sessions;
  bool json = false;
  std::optional<std::string> svg;
  std::optional<std::string> html;
  bool help = false;
};

// Reads the whole line before anything acts on it, --help included, so a bad argument after --help
// still throws instead of showing the usage. Numbers are range-checked as they are read, which
// lets the rest of the file use them unchecked.
ParOptions ParseOptions(const Args& args) {
  ParOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CliOption option = SplitOption(args[i]);
    const std::string_view arg = option.name;
    auto value = [&] { return OptionValue(option, args, i); };
    // Makes a repeated option an error rather than letting the last one win. It is called before
    // value(), so a second --bet is reported as a repeat whatever follows it.
    auto once = [&](bool given) {
      if (given) throw UsageError{fmt::format("{} is given more than once", arg)};
    };
    // A switch that arrives with a value attached is refused, because silently dropping the value
    // would hide a mistake.
    auto flag = [&] {
      if (option.inline_value) throw UsageError{fmt::format("{} takes no value", arg)};
    };
    if (arg == "--bet") {
      once(o.bet.has_value());
      o.bet = ParseNumber<int>(arg, value(), 1, MAXBET);
    } else if (arg == "--spins") {
      once(o.spins.has_value());
      // The lower bound of 1 matters beyond the check: RunPar passes 0 to ComputeBet when --spins
      // was not given, so 0 must not be a value the user can enter.
      o.spins = ParseNumber<std::int64_t>(arg, value(), 1, kMaxSpins);
    } else if (arg == "--seed") {
      once(o.seed.has_value());
      o.seed = ParseNumber<std::uint64_t>(arg, value(), 0, UINT64_MAX);
    } else if (arg == "--threads") {
      once(o.threads.has_value());
      o.threads = ParseNumber<int>(arg, value(), 1, kMaxThreads);
    } else if (arg == "--sessions") {
      once(o.sessions.has_value());
      o.sessions = ParseNumber<int>(arg, value(), 1, kMaxSessions);
    } else if (arg == "--html") {
      once(o.html.has_value());
      o.html = value();
      if (o.html->empty()) throw UsageError{"--html needs a directory"};
    } else if (arg == "--json") {
      flag();
      o.json = true;
    } else if (arg == "--svg") {
      once(o.svg.has_value());
      o.svg = value();
      if (o.svg->empty()) throw UsageError{"--svg needs a file name"};
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      throw UsageError{fmt::format("unknown argument \"{}\" (see quintaro par --help)", arg)};
    }
  }
  // Tests whether the options are present, not what they hold, so --seed 0 without --spins is
  // caught as well.
  if (!o.spins && (o.seed || o.threads || o.sessions)) {
    throw UsageError{"--seed, --threads and --sessions only apply with --spins"};
  }
  return o;
}

// The command line is for engineers, not players: grouping is fixed, not the locale's.
std::string Grouped(std::int64_t v) {
  // The sign is taken off first and put back at the end, so that it does not count as a digit when
  // the commas are placed.
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  // A comma goes in wherever a multiple of three digits remains. For 1234567 that is at i = 1 with
  // six left and at i = 4 with three left, giving 1,234,567. The i > 0 test keeps 123 from
  // becoming ,123.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

// ---- text -------------------------------------------------------------------------------------

void AppendExactText(std::string& out, const ExactPar& p) {
  fmt::format_to(std::back_inserter(out), "Quintaro PAR sheet at bet {}\n", p.bet);
  fmt::format_to(std::back_inserter(out), "Exact: all {} stop combinations, each reel nudged, no outcome shaping\n\n",
                 Grouped(p.combinations));
  fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11}  {:>9}  {:>12}\n", "type", "win", "count",
                 "probability", "paid", "contribution");
  // Credits staked when each combination is played once, the base of the contribution column. With
  // 1,000 combinations at bet 2, a win type that paid 500 in all contributes 100 * 500 / 2,000 =
  // 25 %. It is a double so that the division keeps its fraction.
  const double staked = static_cast<double>(p.combinations) * p.bet;
  // Counts and payouts are indexed by slot, the position in WIN_TYPES, and not by the win type's
  // own number. The type is looked up only to print it and its label.
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    const int type = WIN_TYPES[s];
    fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11.8f}  {:>9}  {:>11.4f}%\n", type,
                   WinTypeLabel(type), Grouped(p.counts[s]),
                   static_cast<double>(p.counts[s]) / static_cast<double>(p.combinations), Grouped(p.paid[s]),
                   100.0 * static_cast<double>(p.paid[s]) / staked);
  }
  // The total row is filled from the report's own totals and not summed from the rows above; 1.0
  // is simply all combinations over all combinations.
  fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11.8f}  {:>9}  {:>11.4f}%\n\n", "", "total",
                 Grouped(p.combinations), 1.0, Grouped(p.total_paid), 100.0 * p.rtp);
  fmt::format_to(std::back_inserter(out), "return to player    {:.4f} %\n", 100.0 * p.rtp);
  fmt::format_to(std::back_inserter(out), "hit frequency       {:.4f} %\n", 100.0 * p.hit_frequency);
  fmt::format_to(std::back_inserter(out), "standard deviation  {:.4f} (of the return per spin, in bets)\n", p.stddev);
}

// Needs b.simulation to be set, as it is dereferenced without a test; RunPar checks it before
// calling. The bare run and the sessions are tested here and left out when absent. The seed and
// thread count are only printed, so they must be the ones ComputeBet was given.
void AppendSimulationText(std::string& out, const BetReport& b, std::uint64_t seed, int threads) {
  const ExactPar& exact = b.exact;
  const SimulationResult& r = *b.simulation;
  const auto& t = r.tally;
  fmt::format_to(std::back_inserter(out), "\nShaped machine: {} spins at bet {}, seed {}, {} thread{}\n",
                 Grouped(t.spins), exact.bet, seed, threads, threads == 1 ? "" : "s");
  fmt::format_to(std::back_inserter(out),
                 "each thread a new player with {} credits, collecting the daily {} whenever the credit is short\n\n",
                 CREDITS, DAILY_REWARD);
  fmt::format_to(std::back_inserter(out), "return to player    {:.4f} %  (95 % CI {:.4f} to {:.4f} %)\n", 100.0 * r.rtp,
                 100.0 * r.rtp_ci95_low, 100.0 * r.rtp_ci95_high);
  fmt::format_to(std::back_inserter(out), "hit frequency       {:.4f} %\n", 100.0 * r.hit_frequency);
  fmt::format_to(std::back_inserter(out), "lucky spins         {:.4f} %\n", 100.0 * r.lucky_share);
  fmt::format_to(std::back_inserter(out), "broken big wins     {:.4f} % of spins\n", 100.0 * r.break_share);
  fmt::format_to(std::back_inserter(out), "daily rewards       {}\n", Grouped(t.daily_rewards));
  fmt::format_to(std::back_inserter(out), "spins per second    {}\n\n",
                 Grouped(static_cast<std::int64_t>(std::llround(r.spins_per_second))));
  fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>14}  {:>11}  {:>11}\n", "type", "win", "count", "share",
                 "exact");
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    const int type = WIN_TYPES[s];
    // The same slot indexes both tallies, but each has its own divisor: spins for the simulated
    // share, combinations for the exact one. The exact column describes the bare machine, so a gap
    // between the two is not just chance.
    fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>14}  {:>11.8f}  {:>11.8f}\n", type, WinTypeLabel(type),
                   Grouped(t.counts[s]), static_cast<double>(t.counts[s]) / static_cast<double>(t.spins),
                   static_cast<double>(exact.counts[s]) / static_cast<double>(exact.combinations));
  }
  // This run and the exact figure describe the same machine, so the exact return is expected to
  // fall within the interval in about 95 of 100 runs. That makes it a check on the simulation
  // itself.
  if (b.bare) {
    fmt::format_to(std::back_inserter(out),
                   "\nBare machine: {} spins, no outcome shaping (lucky mode and the break change the odds)\n"
                   "return to player    {:.4f} %  (95 % CI {:.4f} to {:.4f} %; exact {:.4f} %)\n",
                   Grouped(b.bare->tally.spins), 100.0 * b.bare->rtp, 100.0 * b.bare->rtp_ci95_low,
                   100.0 * b.bare->rtp_ci95_high, 100.0 * exact.rtp);
  }
  // Both sets are required because each line sets one machine against the other.
  if (b.sessions && b.bare_sessions) {
    fmt::format_to(std::back_inserter(out),
                   "\nSessions: {} new players of {} credits, no rewards, spinning until the credit is short of the "
                   "bet, at most {} spins\n"
                   "gone bust           {:.4f} % as the game plays, {:.4f} % on the bare machine\n"
                   "final credit        {:.1f} on average as the game plays, {:.1f} on the bare machine\n",
                   Grouped(b.sessions->sessions), CREDITS, b.sessions->spins, 100.0 * b.sessions->bust_share(),
                   100.0 * b.bare_sessions->bust_share(), b.sessions->mean_final_credit,
                   b.bare_sessions->mean_final_credit);
  }
}

// ---- progress ---------------------------------------------------------------------------------

SimulationProgress ProgressBar(int bet) {
  // Without a terminal the callback is left empty, which keeps carriage returns and escape codes
  // out of a redirected log.
  if (!isatty(STDERR_FILENO)) return {};
  // The bet is captured by value because the callback outlives this call.
  return [bet](std::int64_t done, std::int64_t total) {
    constexpr int kWidth = 40;
    // A total of 0 counts as finished, which avoids a division by zero.
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    // Rounds down, so 1 of 3 gives 13 marks and 27 spaces. The caller must keep done at or below
    // total, or the count of spaces below would turn negative before its cast to an unsigned size.
    const int filled = static_cast<int>(share * kWidth);
    std::fputs(fmt::format("\rbet {} [{}{}] {:3.0f} %", bet, std::string(static_cast<std::size_t>(filled), '#'),
                           std::string(static_cast<std::size_t>(kWidth - filled), ' '), 100.0 * share)
                   .c_str(),
               stderr);
    // Returns to the line start and erases to its end, so a finished bar leaves nothing behind and
    // the next bet's bar starts on a clean line.
    if (done >= total) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

// The bet range and the 300 credits are typed out in this text, while the code takes them from
// MAXBET and CREDITS, so a change to either constant has to be repeated here.
void PrintParUsage() {
  std::puts(
      "Usage: quintaro par [--bet B] [--spins N [--seed S] [--threads T] [--sessions P]] [--json]\n"
      "                    [--svg FILE] [--html DIR]\n"
      "  --bet B        bet 1 to 3 (default: each bet in turn)\n"
      "  --spins N      also simulate N spins of the shaped machine as the game plays it, N of the\n"
      "                 bare machine, and players' sessions on both\n"
      "  --seed S       seed of the simulations (default 1); the same S and T give the same figures\n"
      "  --threads T    simulate on T threads, each its own new player (default 1)\n"
      "  --sessions P   sessions of a new player with 300 credits and no rewards, at most 200 spins\n"
      "                 each (default N / 200, at least 1,000 and at most 100,000)\n"
      "  --json         one JSON object on stdout instead of the tables, with every series\n"
      "  --svg FILE     also write a chart of the credits won per spin, exact beside simulated\n"
      "  --html DIR     also write the charts (gnuplot SVG), their data as CSV and index.html into DIR");
}

// Builds the page as one string and writes nothing. It needs the result of WriteCharts, whose file
// names it uses as relative links, so the page belongs in the same directory as the charts.
std::string ParPage(const std::vector<BetReport>& reports, const ChartFiles& files, const ParOptions& o) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Quintaro PAR sheet</title>\n"
      "<style>body{font-family:sans-serif;max-width:960px;margin:2em auto;color:#222}"
      "table{border-collapse:collapse}td,th{padding:2px 10px;text-align:right;border-bottom:1px solid #ddd}"
      "img{max-width:100%}</style>\n</head>\n<body>\n<h1>Quintaro PAR sheet</h1>\n";
  // The raw options arrive here, not the resolved values, so the fallbacks of 1 must match those
  // in RunPar or the page would name a seed that was not used.
  if (o.spins) {
    fmt::format_to(std::back_inserter(page),
                   "<p>Simulated: {} spins per bet of the machine as the game plays it (lucky mode and the big-win "
                   "break) and of the bare machine, seed {}, {} thread(s). Lucky mode and the big-win break change "
                   "the odds: the bare machine's figures are not the odds a player meets.</p>\n",
                   Grouped(*o.spins), o.seed.value_or(1), o.threads.value_or(1));
  }
  for (const BetReport& r : reports) {
    // Return and hit frequency are shown as plain ratios, 0.9500 where the text report prints
    // 95.0000 %.
    fmt::format_to(std::back_inserter(page),
                   "<h2>Bet {0}</h2>\n<table>\n<tr><th></th><th>return</th><th>95 % interval</th>"
                   "<th>hit frequency</th></tr>\n<tr><td>bare machine, exact</td><td>{1:.4f}</td><td></td>"
                   "<td>{2:.4f}</td></tr>\n",
                   r.exact.bet, r.exact.rtp, r.exact.hit_frequency);
    // Walks over pointers to the two optionals, so both rows share one format and no result is
    // copied. *sim is the optional and **sim the result in it; without simulations the table keeps
    // just its exact row.
    for (const auto& [name, sim] : {std::pair{"bare machine, simulated", &r.bare},
                                    std::pair{"as the game plays, simulated", &r.simulation}}) {
      if (!*sim) continue;
      const SimulationResult& x = **sim;
      fmt::format_to(std::back_inserter(page),
                     "<tr><td>{}</td><td>{:.4f}</td><td>{:.4f} to {:.4f}</td><td>{:.4f}</td></tr>\n", name, x.rtp,
                     x.rtp_ci95_low, x.rtp_ci95_high, x.hit_frequency);
    }
    page += "</table>\n";
    if (r.sessions && r.bare_sessions) {
      fmt::format_to(std::back_inserter(page),
                     "<p>Sessions of {} spins at most, {} players of {} credits with no rewards: gone bust "
                     "{:.4f} % as the game plays, {:.4f} % on the bare machine.</p>\n",
                     r.sessions->spins, Grouped(r.sessions->sessions), CREDITS, 100 * r.sessions->bust_share(),
                     100 * r.bare_sessions->bust_share());
    }
    for (const ChartFile& c : files.charts) {
      if (c.bet == r.exact.bet) {
        fmt::format_to(std::back_inserter(page), "<p><img src=\"{}\" alt=\"{}\"></p>\n", c.name, HtmlEscape(c.title));
      }
    }
    // The links are gathered first so that the "Data:" paragraph appears only when this bet has
    // data files.
    std::string links;
    for (const ChartFile& c : files.data) {
      if (c.bet == r.exact.bet) links += fmt::format(" <a href=\"{}\">{}</a>", c.name, HtmlEscape(c.title));
    }
    if (!links.empty()) page += "<p>Data:" + links + "</p>\n";
  }
  // Charts with bet 0 match no bet section above, since bets start at 1, so they get their own
  // headings at the end.
  for (const ChartFile& c : files.charts) {
    if (c.bet == 0) {
      fmt::format_to(std::back_inserter(page), "<h2>{}</h2>\n<p><img src=\"{}\" alt=\"{}\"></p>\n",
                     HtmlEscape(c.title), c.name, HtmlEscape(c.title));
    }
  }
  return page + "</body>\n</html>\n";
}

}  // namespace

// Returns 0 when done or when help was asked for, 1 when a chart or file fails, and 2 for bad
// arguments.
int RunPar(const Args& args) {
  ParOptions o;
  try {
    o = ParseOptions(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quintaro par: %s\n", e.message.c_str());
    return 2;
  }
  if (o.help) {
    PrintParUsage();
    return 0;
  }

  const std::uint64_t seed = o.seed.value_or(1);
  const int threads = o.threads.value_or(1);
  std::vector<int> bets;
  if (o.bet) {
    bets.push_back(*o.bet);
  } else {
    for (int b = 1; b <= MAXBET; ++b) bets.push_back(b);
  }

  std::vector<BetReport> reports;
  for (int bet : bets) {
    reports.push_back(ComputeBet(bet, {o.spins.value_or(0), seed, threads, o.sessions.value_or(0)}, ProgressBar(bet)));
  }

  // Returns the exit code as well as printing, so that each failure below is a single return
  // statement.
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "quintaro par: %s\n", why.c_str());
    return 1;
  };
  // The chart is drawn here but written further down, so a drawing error ends the run before any
  // file or directory has been touched.
  std::optional<Chart> svg;
  if (o.svg) {
    std::vector<BetFigures> figures;
    for (const BetReport& r : reports) figures.push_back(r.Figures());
    svg = WinSizeChart(figures);
    if (!*svg) return fail(svg->error);
  }
  // The order matters: the directory must exist before the charts go in, and index.html comes last
  // because it links to them. If the charts fail, no index is written.
  if (o.html) {
    const std::filesystem::path dir = PathFromText(*o.html);
    if (const DirResult d = EnsureDirectory(dir, "the chart directory"); !d) return fail(d.error);
    const ChartFiles files = WriteCharts(dir, reports);
    if (!files.error.empty()) return fail(files.error);
    if (auto error = WriteFile(dir / "index.html", ParPage(reports, files, o))) return fail(*error);
  }
  // svg is filled only when --svg was given, so *o.svg has a value here.
  if (svg) {
    if (auto error = WriteFile(PathFromText(*o.svg), svg->svg)) return fail(*error);
  }

  std::string out;
  if (o.json) {
    JsonWriter w(true);
    // The JSON shape depends on the number of reports: one bet gives that bet's object itself,
    // several give an object with a "bets" array. Whatever reads the output has to accept both.
    if (reports.size() == 1) {
      BetJson(w, reports[0], true);
    } else {
      w.BeginObject();
      w.Key("bets");
      w.BeginArray();
      for (const BetReport& r : reports) BetJson(w, r, true);
      w.EndArray();
      w.EndObject();
    }
    out = w.Str();
    out += '\n';
  } else {
    // Each report already ends with a line break, so the two added here leave two blank lines
    // between bets.
    for (std::size_t i = 0; i < reports.size(); ++i) {
      if (i) out += "\n\n";
      AppendExactText(out, reports[i].exact);
      if (reports[i].simulation) AppendSimulationText(out, reports[i], seed, threads);
    }
  }
  // Written by length in one call and not used as a format string, since the text is full of
  // percent signs.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace quintaro::cli
