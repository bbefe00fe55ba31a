/*
 * Turns settled spins into one stored text and back, trusting only the time, the bet, the stops
 * and the balances of what it reads. RecallOf runs the machine at the given stops and takes
 * nudges, type and win from it. Reading a record goes through the same function, then compares the
 * stored results with the recomputed ones and drops the record on a difference. The writer and the
 * reader share one field order, so they have to change together.
 */
#include "engine/SpinRecall.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/PendingSpin.h"
#include "engine/WinEvaluation.h"

namespace quintaro {

namespace {

// The time, the bet, three stops, three nudges, type, win, before, after and recovered: 1 + 1 + 3
// + 3 + 5.
constexpr std::size_t FIELDS = 13;

// The store's date-time text, "2026-12-23 10:00:05": digits in its places and nothing that could
// split a record.
bool IsTimeText(std::string_view t) {
  constexpr std::string_view shape = "0000-00-00 00:00:00";
  if (t.size() != shape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (shape[i] == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != shape[i]) return false;
  return true;
}

template <typename T>
std::optional<T> Number(std::string_view part) {
  T v{};
  const auto res = std::from_chars(part.data(), part.data() + part.size(), v);
  // The whole part has to be a number: "12x" stops early at the x, an empty part has no digits and
  // a value too large for T sets ec. A minus sign is accepted, which the nudges need.
  if (part.empty() || res.ec != std::errc{} || res.ptr != part.data() + part.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  // The <= keeps an empty last part: "a|" gives "a" and "", so a missing final field still counts
  // as a field and fails later on its content.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t at = std::min(text.find(by, from), text.size());
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return parts;
}

std::optional<RecalledSpin> ParseRecord(std::string_view record) {
  const std::vector<std::string_view> f = Split(record, '|');
  if (f.size() != FIELDS || !IsTimeText(f[0])) return std::nullopt;
  // small[i] comes from f[i + 1]: 0 is the bet, 1 to 3 the stops, 4 to 6 the nudges, 7 the type
  // and 8 the win.
  std::array<int, 9> small{};  // bet, the stops, the nudges, type and win
  for (std::size_t i = 0; i < small.size(); ++i) {
    const auto v = Number<int>(f[i + 1]);
    if (!v) return std::nullopt;
    small[i] = *v;
  }
  const auto before = Number<std::int64_t>(f[10]);
  const auto after = Number<std::int64_t>(f[11]);
  if (!before || !after || *before < 0 || *after < 0 || (f[12] != "0" && f[12] != "1")) return std::nullopt;
  const int bet = small[0];
  if (bet < 1 || bet > MAXBET) return std::nullopt;
  std::array<int, REEL_SIZE> stops{};
  for (int r = 0; r < REEL_SIZE; ++r) {
    stops[static_cast<std::size_t>(r)] = small[static_cast<std::size_t>(1 + r)];
    // The stops are used as strip indices once RecallOf runs, so the range has to be checked
    // before that call.
    if (stops[static_cast<std::size_t>(r)] < 0 || stops[static_cast<std::size_t>(r)] >= StripLength(r)) return std::nullopt;
  }
  RecalledSpin spin = RecallOf(std::string(f[0]), bet, stops, *before, *after, f[12] == "1");
  // The stops decide the rest: a record that says otherwise is not a spin this machine played.
  for (std::size_t r = 0; r < REEL_SIZE; ++r)
    if (spin.nudges[r] != small[4 + r]) return std::nullopt;
  // Type 3 at bet 2 pays 400, so a record giving those stops a win of 200 is dropped.
  if (spin.type != small[7] || spin.win != small[8]) return std::nullopt;
  return spin;
}

}  // namespace

std::string_view SymbolName(int code) {
  switch (code) {
    case BLANK: return "blank";
    case WILD: return "wild";
    case 2: return "red 7";
    case 3: return "white 7";
    case 4: return "blue 7";
    default: break;
  }
  // The units digit is the nudge mark, so 50 and 52 both read as a blue bar.
  if (code >= 50 && code <= 59) return "blue bar";
  if (code >= 60 && code <= 69) return "white bar";
  if (code >= 70 && code <= 79) return "red bar";
  return "?";
}

std::array<int, REEL_SIZE> RecalledSpin::Rest() const {
  std::array<int, REEL_SIZE> rest{};
  // The difference is not wrapped round the strip: stop 0 with a nudge of +1 rests at -1.
  for (std::size_t r = 0; r < rest.size(); ++r) rest[r] = stops[r] - nudges[r];
  return rest;
}

std::array<int, REEL_SIZE> RecalledSpin::Symbols() const {
  std::array<int, REEL_SIZE> symbols{};
  for (int r = 0; r < REEL_SIZE; ++r) {
    const ReelView view = ViewAt(r, stops[static_cast<std::size_t>(r)]);
    // Subtracting the nudge picks the row that has moved onto the payline, the same shift
    // EvaluateViews makes, so these are the symbols the win was judged on.
    symbols[static_cast<std::size_t>(r)] = view.rows[static_cast<std::size_t>(paylines[0][static_cast<std::size_t>(r)] - view.adjust)];
  }
  return symbols;
}

RecalledSpin RecallOf(std::string time, int bet, const std::array<int, REEL_SIZE>& stops, std::int64_t before,
                      std::int64_t after, bool recovered) {
  // The zeros fill the type and win, which are read back from the evaluated model below.
  const MachineModel m = SettledModel({stops, 0, 0, bet});
  RecalledSpin spin;
  spin.time = std::move(time);
  spin.bet = bet;
  spin.stops = stops;
  for (std::size_t r = 0; r < REEL_SIZE; ++r) spin.nudges[r] = m.reel_adjust[0][r];
  spin.type = m.win_type[0][0];
  spin.win = m.win_machine[0];
  spin.before = before;
  spin.after = after;
  spin.recovered = recovered;
  return spin;
}

std::string FormatRecall(const std::vector<RecalledSpin>& spins) {
  std::string text;
  for (const RecalledSpin& s : spins) {
    if (!text.empty()) text += ';';
    text += s.time + '|' + std::to_string(s.bet);
    for (int v : s.stops) text += '|' + std::to_string(v);
    for (int v : s.nudges) text += '|' + std::to_string(v);
    text += '|' + std::to_string(s.type) + '|' + std::to_string(s.win) + '|' + std::to_string(s.before) + '|' +
            std::to_string(s.after) + '|' + (s.recovered ? '1' : '0');
  }
  return text;
}

std::vector<RecalledSpin> ParseRecall(std::string_view text) {
  std::vector<RecalledSpin> spins;
  if (text.empty()) return spins;
  for (std::string_view record : Split(text, ';')) {
    // Only accepted records count towards the limit, so a damaged one does not use up a place.
    if (spins.size() == static_cast<std::size_t>(RECALL_LENGTH)) break;
    if (auto spin = ParseRecord(record)) spins.push_back(std::move(*spin));
  }
  return spins;
}

std::vector<RecalledSpin> WithNewest(std::vector<RecalledSpin> spins, RecalledSpin newest) {
  spins.insert(spins.begin(), std::move(newest));
  // The newest is at the front, so cutting the end drops the oldest.
  if (spins.size() > static_cast<std::size_t>(RECALL_LENGTH)) spins.resize(RECALL_LENGTH);
  return spins;
}

}  // namespace quintaro
