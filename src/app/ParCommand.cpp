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
#include "engine/MachineModel.h"
#include "engine/ParSheet.h"
#include "engine/WinEvaluation.h"
#include "platform/scene/Trace.h"

namespace quintaro::cli {

namespace {

constexpr int kMaxThreads = 1024;
constexpr std::int64_t kMaxSpins = 1'000'000'000'000;  // keeps every running total far from overflow

struct ParOptions {
  std::optional<int> bet;
  std::optional<std::int64_t> spins;
  std::optional<std::uint64_t> seed;
  std::optional<int> threads;
  bool json = false;
  std::optional<std::string> svg;
  bool help = false;
};

struct UsageError {
  std::string message;
};

template <typename T>
T ParseNumber(std::string_view option, std::string_view text, T min, T max) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError{fmt::format("{} wants a whole number from {} to {}, not \"{}\"", option, min, max, text)};
  }
  return value;
}

ParOptions ParseOptions(const Args& args) {
  ParOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string> inline_value;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inline_value = std::string(arg.substr(eq + 1));
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageError{fmt::format("{} needs a value", arg)};
      return args[++i];
    };
    auto once = [&](bool given) {
      if (given) throw UsageError{fmt::format("{} is given more than once", arg)};
    };
    auto flag = [&] {
      if (inline_value) throw UsageError{fmt::format("{} takes no value", arg)};
    };
    if (arg == "--bet") {
      once(o.bet.has_value());
      o.bet = ParseNumber<int>(arg, value(), 1, MAXBET);
    } else if (arg == "--spins") {
      once(o.spins.has_value());
      o.spins = ParseNumber<std::int64_t>(arg, value(), 1, kMaxSpins);
    } else if (arg == "--seed") {
      once(o.seed.has_value());
      o.seed = ParseNumber<std::uint64_t>(arg, value(), 0, UINT64_MAX);
    } else if (arg == "--threads") {
      once(o.threads.has_value());
      o.threads = ParseNumber<int>(arg, value(), 1, kMaxThreads);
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
  if (!o.spins && (o.seed || o.threads)) throw UsageError{"--seed and --threads only apply with --spins"};
  return o;
}

// The command line is for engineers, not players: grouping is fixed, not the locale's.
std::string Grouped(std::int64_t v) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

struct BetReport {
  ExactPar exact;
  std::optional<SimulationResult> simulation;
};

// ---- text -------------------------------------------------------------------------------------

void AppendExactText(std::string& out, const ExactPar& p) {
  fmt::format_to(std::back_inserter(out), "Quintaro PAR sheet at bet {}\n", p.bet);
  fmt::format_to(std::back_inserter(out), "Exact: all {} stop combinations, each reel nudged, no outcome shaping\n\n",
                 Grouped(p.combinations));
  fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11}  {:>9}  {:>12}\n", "type", "win", "count",
                 "probability", "paid", "contribution");
  const double staked = static_cast<double>(p.combinations) * p.bet;
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    const int type = WIN_TYPES[s];
    fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11.8f}  {:>9}  {:>11.4f}%\n", type,
                   WinTypeLabel(type), Grouped(p.counts[s]),
                   static_cast<double>(p.counts[s]) / static_cast<double>(p.combinations), Grouped(p.paid[s]),
                   100.0 * static_cast<double>(p.paid[s]) / staked);
  }
  fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>8}  {:>11.8f}  {:>9}  {:>11.4f}%\n\n", "", "total",
                 Grouped(p.combinations), 1.0, Grouped(p.total_paid), 100.0 * p.rtp);
  fmt::format_to(std::back_inserter(out), "return to player    {:.4f} %\n", 100.0 * p.rtp);
  fmt::format_to(std::back_inserter(out), "hit frequency       {:.4f} %\n", 100.0 * p.hit_frequency);
  fmt::format_to(std::back_inserter(out), "standard deviation  {:.4f} (of the return per spin, in bets)\n", p.stddev);
}

void AppendSimulationText(std::string& out, const ExactPar& exact, const SimulationResult& r, std::uint64_t seed,
                          int threads) {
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
    fmt::format_to(std::back_inserter(out), "{:>4}  {:<20} {:>14}  {:>11.8f}  {:>11.8f}\n", type, WinTypeLabel(type),
                   Grouped(t.counts[s]), static_cast<double>(t.counts[s]) / static_cast<double>(t.spins),
                   static_cast<double>(exact.counts[s]) / static_cast<double>(exact.combinations));
  }
}

// ---- JSON -------------------------------------------------------------------------------------

void CountsJson(JsonWriter& w, const TypeCounts& counts) {
  w.Key("counts");
  w.BeginObject();
  for (std::size_t s = 0; s < static_cast<std::size_t>(WIN_TYPE_COUNT); ++s) {
    w.Key(std::to_string(WIN_TYPES[s]));
    w.Int(counts[s]);
  }
  w.EndObject();
}

void BetJson(JsonWriter& w, const BetReport& b) {
  const ExactPar& p = b.exact;
  w.BeginObject();
  w.Key("bet");
  w.Int(p.bet);
  w.Key("exact");
  w.BeginObject();
  CountsJson(w, p.counts);
  w.Key("rtp");
  w.Double(p.rtp);
  w.Key("hit_frequency");
  w.Double(p.hit_frequency);
  w.Key("stddev");
  w.Double(p.stddev);
  w.EndObject();
  if (b.simulation) {
    const SimulationResult& r = *b.simulation;
    w.Key("simulation");
    w.BeginObject();
    w.Key("spins");
    w.Int(r.tally.spins);
    w.Key("rtp");
    w.Double(r.rtp);
    w.Key("rtp_ci95");
    const double ci[] = {r.rtp_ci95_low, r.rtp_ci95_high};
    w.DoubleArray(ci);
    for (const auto& [name, value] : {std::pair{"hit_frequency", r.hit_frequency}, {"lucky_share", r.lucky_share},
                                      {"break_share", r.break_share}}) {
      w.Key(name);
      w.Double(value);
    }
    CountsJson(w, r.tally.counts);
    w.Key("spins_per_second");
    w.Int(std::llround(r.spins_per_second));
    w.EndObject();
  }
  w.EndObject();
}

// ---- SVG --------------------------------------------------------------------------------------

// Probability of each distinct amount won per spin (0 for a spin that pays nothing).
std::map<int, double> Distribution(const TypeCounts& counts, int bet) {
  std::int64_t total = 0;
  for (auto c : counts) total += c;
  std::map<int, double> d;
  for (int slot = 0; slot < WIN_TYPE_COUNT; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    d[WinAmount(WIN_TYPES[s], bet)] += total ? static_cast<double>(counts[s]) / static_cast<double>(total) : 0.0;
  }
  return d;
}

std::string Svg(const std::vector<BetReport>& reports) {
  constexpr double kPanelWidth = 900, kPanelHeight = 360, kLeft = 70, kRight = 20, kTop = 40, kBottom = 60;
  const double plot_w = kPanelWidth - kLeft - kRight, plot_h = kPanelHeight - kTop - kBottom;

  // One logarithmic axis for every panel, down to the decade below the rarest outcome shown.
  double smallest = 1;
  for (const auto& b : reports) {
    for (const auto& [amount, p] : Distribution(b.exact.counts, b.exact.bet)) {
      if (p > 0) smallest = std::min(smallest, p);
    }
    if (b.simulation) {
      for (const auto& [amount, p] : Distribution(b.simulation->tally.counts, b.exact.bet)) {
        if (p > 0) smallest = std::min(smallest, p);
      }
    }
  }
  const int decades = std::max(1, static_cast<int>(std::ceil(-std::log10(smallest))));
  auto y_of = [&](double p) { return kTop + plot_h * (-std::log10(p) / decades); };

  std::string out = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" )"
      R"(font-family="sans-serif" font-size="12">)"
      "\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n",
      kPanelWidth, kPanelHeight * static_cast<double>(reports.size()));
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const BetReport& b = reports[i];
    const double oy = kPanelHeight * static_cast<double>(i);
    const auto exact = Distribution(b.exact.counts, b.exact.bet);
    const auto simulated = b.simulation ? Distribution(b.simulation->tally.counts, b.exact.bet)
                                        : std::map<int, double>{};
    fmt::format_to(std::back_inserter(out), "<g transform=\"translate(0,{})\">\n", oy);
    fmt::format_to(std::back_inserter(out),
                   "<text x=\"{}\" y=\"22\" font-size=\"15\">Credits won per spin at bet {}: exact{}</text>\n", kLeft,
                   b.exact.bet,
                   b.simulation ? fmt::format(" beside {} simulated spins", Grouped(b.simulation->tally.spins)) : "");
    for (int d = 0; d <= decades; ++d) {
      const double y = y_of(std::pow(10.0, -d));
      fmt::format_to(std::back_inserter(out),
                     "<line x1=\"{}\" x2=\"{}\" y1=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>"
                     "<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>\n",
                     kLeft, kLeft + plot_w, y, y, kLeft - 6, y + 4, d == 0 ? std::string("1") : fmt::format("1e-{}", d));
    }
    const double slot_w = plot_w / static_cast<double>(exact.size());
    const double bar_w = slot_w * (b.simulation ? 0.38 : 0.7);
    int column = 0;
    for (const auto& entry : exact) {
      const auto amount = entry.first;
      const auto p = entry.second;
      const double x = kLeft + slot_w * column + slot_w * 0.12;
      auto bar = [&](double px, double prob, const char* colour, const char* what) {
        if (prob <= 0) return;
        const double y = y_of(prob);
        fmt::format_to(std::back_inserter(out),
                       "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\">"
                       "<title>{} {}: {:.3g}</title></rect>\n",
                       px, y, bar_w, kTop + plot_h - y, colour, what, amount, prob);
      };
      bar(x, p, "#1f4e9c", "exact");
      if (b.simulation) {
        const auto it = simulated.find(amount);
        bar(x + bar_w, it == simulated.end() ? 0.0 : it->second, "#c8102e", "simulated");
      }
      fmt::format_to(std::back_inserter(out), "<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n",
                     kLeft + slot_w * (column + 0.5), kTop + plot_h + 16, amount);
      ++column;
    }
    fmt::format_to(std::back_inserter(out),
                   "<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">credits won in one spin</text>\n"
                   "<text transform=\"translate(16,{}) rotate(-90)\" text-anchor=\"middle\">probability (log scale)</text>\n",
                   kLeft + plot_w / 2, kTop + plot_h + 36, kTop + plot_h / 2);
    fmt::format_to(std::back_inserter(out),
                   "<rect x=\"{0}\" y=\"{1}\" width=\"10\" height=\"10\" fill=\"#1f4e9c\"/>"
                   "<text x=\"{2}\" y=\"{3}\">exact</text>\n",
                   kLeft + plot_w - 150, kTop - 14, kLeft + plot_w - 136, kTop - 5);
    if (b.simulation) {
      fmt::format_to(std::back_inserter(out),
                     "<rect x=\"{0}\" y=\"{1}\" width=\"10\" height=\"10\" fill=\"#c8102e\"/>"
                     "<text x=\"{2}\" y=\"{3}\">simulated</text>\n",
                     kLeft + plot_w - 80, kTop - 14, kLeft + plot_w - 66, kTop - 5);
    }
    out += "</g>\n";
  }
  return out + "</svg>\n";
}

// ---- progress ---------------------------------------------------------------------------------

SimulationProgress ProgressBar(int bet) {
  if (!isatty(STDERR_FILENO)) return {};
  return [bet](std::int64_t done, std::int64_t total) {
    constexpr int kWidth = 40;
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kWidth);
    std::fputs(fmt::format("\rbet {} [{}{}] {:3.0f} %", bet, std::string(static_cast<std::size_t>(filled), '#'),
                           std::string(static_cast<std::size_t>(kWidth - filled), ' '), 100.0 * share)
                   .c_str(),
               stderr);
    if (done >= total) std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  };
}

void PrintParUsage() {
  std::puts(
      "Usage: quintaro par [--bet B] [--spins N [--seed S] [--threads T]] [--json] [--svg FILE]\n"
      "  --bet B       bet 1 to 3 (default: each bet in turn)\n"
      "  --spins N     also simulate N spins of the shaped machine as the game plays it\n"
      "  --seed S      seed of the simulation (default 1); the same S and T give the same figures\n"
      "  --threads T   simulate on T threads, each its own new player (default 1)\n"
      "  --json        one JSON object on stdout instead of the tables\n"
      "  --svg FILE    also write a plot of the credits won per spin, exact beside simulated");
}

}  // namespace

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
    BetReport r{ComputeExactPar(bet), std::nullopt};
    if (o.spins) r.simulation = Simulate({bet, *o.spins, seed, threads}, ProgressBar(bet));
    reports.push_back(std::move(r));
  }

  if (o.svg) {
    std::ofstream file(*o.svg, std::ios::binary | std::ios::trunc);
    if (file) file << Svg(reports);
    if (file) file.close();
    if (!file) {
      std::fprintf(stderr, "quintaro par: cannot write %s\n", o.svg->c_str());
      return 1;
    }
  }

  std::string out;
  if (o.json) {
    JsonWriter w(true);
    if (reports.size() == 1) {
      BetJson(w, reports[0]);
    } else {
      w.BeginObject();
      w.Key("bets");
      w.BeginArray();
      for (const BetReport& r : reports) BetJson(w, r);
      w.EndArray();
      w.EndObject();
    }
    out = w.Str();
    out += '\n';
  } else {
    for (std::size_t i = 0; i < reports.size(); ++i) {
      if (i) out += "\n\n";
      AppendExactText(out, reports[i].exact);
      if (reports[i].simulation) AppendSimulationText(out, reports[i].exact, *reports[i].simulation, seed, threads);
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace quintaro::cli
