/*
 * Turns one bet into numbers and the numbers into JSON, SVG and CSV. ComputeBet runs the engine
 * and fills a BetReport; BetJson and WriteCharts only read that report, so neither computes a
 * simulation again. BetJson nests the small writers above it, which share one JsonWriter and
 * depend on its objects and arrays being opened and closed in matching order. WriteCharts goes
 * through Figures, a view of pointers into the reports, and hands finished text to WriteFile.
 */
#include "app/ParFigures.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/WinEvaluation.h"
#include "platform/system/Paths.h"

namespace quintaro::cli {

// Clamped in 64 bits before the cast, so a huge spin count cannot overflow int: 100,000 spins give
// 500, raised to 1,000, and 30,000,000 give 150,000, cut to 100,000.
int SessionsFor(std::int64_t spins) { return static_cast<int>(std::clamp<std::int64_t>(spins / 200, 1'000, 100'000)); }

// The pointers lead into this report's own optionals, null where one is empty, so the report must
// outlive the figures and stay where it is.
BetFigures BetReport::Figures() const {
  BetFigures f;
  f.exact = exact;
  f.shaped = simulation ? &*simulation : nullptr;
  f.bare = bare ? &*bare : nullptr;
  f.sessions = sessions ? &*sessions : nullptr;
  f.bare_sessions = bare_sessions ? &*bare_sessions : nullptr;
  return f;
}

BetReport ComputeBet(int bet, const FigureOptions& o, const SimulationProgress& progress) {
  BetReport r;
  r.exact = ComputeExactPar(bet);
  // Leaves all four optionals empty, which the JSON and the charts take as the exact sheet alone.
  if (o.spins <= 0) return r;
  const SimulationOptions sim{bet, o.spins, o.seed, o.threads};
  r.simulation = Simulate(sim, progress);
  r.bare = SimulateBare(sim);
  const int sessions = o.sessions > 0 ? o.sessions : SessionsFor(o.spins);
  // Both session runs get the same bet, count and seed; only the last flag differs, so their
  // results can be compared.
  r.sessions = SimulateSessions({bet, sessions, 200, o.seed, true});
  r.bare_sessions = SimulateSessions({bet, sessions, 200, o.seed, false});
  return r;
}

namespace {

void CountsJson(JsonWriter& w, const char* key, const TypeCounts& counts) {
  w.Key(key);
  w.BeginObject();
  // Types with a zero count are written too, so the set of keys is the same in every report. Slot
  // s of counts belongs to WIN_TYPES[s].
  for (std::size_t s = 0; s < static_cast<std::size_t>(WIN_TYPE_COUNT); ++s) {
    w.Key(std::to_string(WIN_TYPES[s]));
    w.Int(counts[s]);
  }
  w.EndObject();
}

// Writes a key and its value, so the caller must have an object open.
void Interval(JsonWriter& w, double low, double high) {
  w.Key("rtp_ci95");
  const double ci[] = {low, high};
  w.DoubleArray(ci);
}

void SeriesJson(JsonWriter& w, const std::vector<SeriesPoint>& series) {
  w.Key("series");
  w.BeginArray();
  for (const SeriesPoint& p : series) {
    w.BeginObject();
    w.Key("spins");
    w.Int(p.spins);
    w.Key("rtp");
    w.Double(p.rtp);
    Interval(w, p.rtp_ci95_low, p.rtp_ci95_high);
    w.Key("hit_frequency");
    w.Double(p.hit_frequency);
    w.EndObject();
  }
  w.EndArray();
}

void SimulationJson(JsonWriter& w, const SimulationResult& r, bool shaped, bool with_speed) {
  w.BeginObject();
  w.Key("spins");
  w.Int(r.tally.spins);
  w.Key("rtp");
  w.Double(r.rtp);
  Interval(w, r.rtp_ci95_low, r.rtp_ci95_high);
  w.Key("hit_frequency");
  w.Double(r.hit_frequency);
  if (shaped) {
    // The first pair fixes the element type, which lets the second be a plain brace list.
    for (const auto& [name, value] : {std::pair{"lucky_share", r.lucky_share}, {"break_share", r.break_share}}) {
      w.Key(name);
      w.Double(value);
    }
  }
  CountsJson(w, "counts", r.tally.counts);
  if (with_speed) {
    w.Key("spins_per_second");
    w.Int(std::llround(r.spins_per_second));
  }
  if (shaped) {
    w.Key("lucky");
    w.Int(r.tally.lucky);
    CountsJson(w, "lucky_counts", r.tally.lucky_counts);
    w.Key("break_chances");
    w.Int(r.tally.break_chances);
    w.Key("broken");
    w.Int(r.tally.broken);
    w.Key("daily_rewards");
    w.Int(r.tally.daily_rewards);
  }
  w.Key("stops");
  w.BeginArray();
  for (const auto& reel : r.tally.stops) w.IntArray(reel);
  w.EndArray();
  SeriesJson(w, r.series);
  w.EndObject();
}

void SessionsJson(JsonWriter& w, const SessionResult& s) {
  w.BeginObject();
  w.Key("sessions");
  w.Int(s.sessions);
  w.Key("credit");
  w.Int(CREDITS);
  w.Key("spins");
  w.Int(s.spins);
  w.Key("bust_share");
  w.Double(s.bust_share());
  w.Key("mean_spins");
  w.Double(s.mean_spins);
  w.Key("mean_final_credit");
  w.Double(s.mean_final_credit);
  w.Key("busted_within");
  w.IntArray(s.busted_within);
  w.Key("final_credit_bin");
  w.Int(SessionResult::CREDIT_BIN);
  w.Key("final_credit");
  w.IntArray(s.final_credit);
  w.EndObject();
}

}  // namespace

void BetJson(JsonWriter& w, const BetReport& b, bool with_speed) {
  const ExactPar& p = b.exact;
  w.BeginObject();
  w.Key("bet");
  w.Int(p.bet);
  w.Key("exact");
  w.BeginObject();
  CountsJson(w, "counts", p.counts);
  w.Key("rtp");
  w.Double(p.rtp);
  w.Key("hit_frequency");
  w.Double(p.hit_frequency);
  w.Key("stddev");
  w.Double(p.stddev);
  w.EndObject();
  if (b.simulation) {
    w.Key("simulation");
    SimulationJson(w, *b.simulation, true, with_speed);
  }
  if (b.bare) {
    w.Key("bare");
    // The bare run never gives its speed, even when with_speed is set.
    SimulationJson(w, *b.bare, false, false);
  }
  if (b.sessions) {
    w.Key("sessions");
    SessionsJson(w, *b.sessions);
  }
  if (b.bare_sessions) {
    w.Key("bare_sessions");
    SessionsJson(w, *b.bare_sessions);
  }
  w.EndObject();
}

std::optional<std::string> WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  // Closing flushes what is still buffered, so a disk that fills up at the last moment is caught
  // by the check below.
  if (out) out.close();
  if (!out) return "cannot write " + PathText(file);
  return std::nullopt;
}

ChartFiles WriteCharts(const std::filesystem::path& dir, const std::vector<BetReport>& reports) {
  ChartFiles files;
  std::vector<std::pair<ChartFile, std::string>> charts, data;
  auto add = [&](ChartFile file, const Chart& chart) {
    if (!chart) {
      // The first failure is kept; later ones do not replace it.
      if (files.error.empty()) files.error = chart.error;
      return;
    }
    charts.emplace_back(std::move(file), chart.svg);
  };
  std::vector<BetFigures> all;
  // These point into reports, which the caller keeps alive for the whole call.
  for (const BetReport& r : reports) all.push_back(r.Figures());
  add({"wins.svg", "Credits won per spin", 0}, WinSizeChart(all));
  for (const BetFigures& f : all) {
    const int bet = f.exact.bet;
    data.emplace_back(ChartFile{fmt::format("wins-bet{}.csv", bet), "credits won per spin", bet}, WinSizeCsv(f));
    // Without a simulation a bet gets its wins CSV and nothing more.
    if (!f.shaped) continue;
    add({fmt::format("return-bet{}.svg", bet), "Return to player", bet}, ReturnChart(f));
    add({fmt::format("hits-bet{}.svg", bet), "Hit frequency", bet}, HitFrequencyChart(f));
    add({fmt::format("sessions-bet{}.svg", bet), "Players' sessions", bet}, SessionChart(f));
    data.emplace_back(ChartFile{fmt::format("return-bet{}.csv", bet), "running return and hit frequency", bet},
                      ReturnCsv(f));
    data.emplace_back(ChartFile{fmt::format("sessions-bet{}.csv", bet), "sessions gone bust", bet}, SessionCsv(f));
  }
  // Up to here all output is text in memory, so a chart that cannot be drawn stops the call before
  // the first file is written.
  if (!files.error.empty()) return files;
  // Charts go first, then data. A name is listed only once its file is written, so after a failed
  // write the lists hold just the files finished before it.
  for (auto* list : {&charts, &data}) {
    for (const auto& [file, text] : *list) {
      if (auto error = WriteFile(dir / file.name, text)) {
        files.error = *error;
        return files;
      }
      (list == &charts ? files.charts : files.data).push_back(file);
    }
  }
  return files;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  // One pass over the input, never over the output, so the ampersand that starts an entity is not
  // escaped again. Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace quintaro::cli
