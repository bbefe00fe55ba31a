// `quintaro history [--data-dir DIR] [--json]`: the last ten settled spins and the lifetime meters,
// for support. Reads only, and takes no lock: it works beside a running game, whose commits it sees
// as they are made, and it creates, moves or writes nothing. A data directory without a store is
// one where nothing has been played yet.
//
// Exit codes: 0 done, 2 bad arguments, 3 the store cannot be read.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "engine/WinEvaluation.h"
#include "game/StoredRecall.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Paths.h"
#include "platform/store/SqliteStore.h"

namespace quintaro::cli {

namespace {

// Prints a player's stored figures as a table or as one JSON object. RunHistory parses the
// arguments and picks the store, either the SQLite file or an empty MemoryStore, and Read copies
// what is needed through SecurePrefs into a Reading. PrintText and PrintJson work from that
// Reading alone, so both forms show the same figures. Each error return comes before the first
// output, so stdout stays empty when one is taken.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_STORE = 3;

void Error(const std::string& line) { std::fprintf(stderr, "quintaro history: %s\n", line.c_str()); }

struct Reading {
  std::vector<RecalledSpin> recall;
  Meters meters;
  std::int64_t credit = 0;
};

// The credit must be read before the baseline is settled, because Rebase takes it as the starting
// point when none is stored. Rebase changes only the local copy in r, so the store itself stays as
// it was.
Reading Read(SecurePrefs& prefs) {
  Reading r;
  r.recall = ReadRecall(prefs);
  r.credit = prefs.GetLong(prefkey::CREDIT);
  const StoredMeters stored = ReadMeters(prefs);
  r.meters = stored.meters;
  // As the game's next start will: a store from before the meters counts from its credit.
  if (!stored.hasBaseline) r.meters.Rebase(r.credit);
  return r;
}

// Keeps the direction and drops the size: 1 gives "up", -1 gives "down" and 0 gives "-".
std::string Nudge(int n) { return n > 0 ? "up" : n < 0 ? "down" : "-"; }

void PrintText(const Reading& r) {
  if (r.recall.empty()) {
    std::puts("No settled spins recalled yet.");
  } else {
    std::printf("The last %zu settled spins, newest first (times in UTC):\n", r.recall.size());
    // These widths and those of the row format below must stay equal, or the columns drift apart.
    // They are minimum widths: fmt pads a short value but does not cut a long one. The nudges
    // column is 14 wide, which just fits "down down down".
    std::puts(fmt::format("{:>2}  {:<19}  {:>3}  {:<8}  {:<8}  {:<14}  {:<28}  {:<18}  {:>6}  {:>13}  {:>13}", "#",
                          "settled", "bet", "stops", "rest", "nudges", "symbols", "win", "won", "before", "after")
                  .c_str());
    // Numbers the rows in the order ReadRecall returned them. Nothing is sorted here, so "newest
    // first" in the heading rests on that order.
    int n = 0;
    for (const RecalledSpin& s : r.recall) {
      std::vector<std::string> nudges, symbols;
      for (int v : s.nudges) nudges.push_back(Nudge(v));
      for (int v : s.Symbols()) symbols.emplace_back(SymbolName(v));
      std::string line = fmt::format("{:>2}  {:<19}  {:>3}  {:<8}  {:<8}  {:<14}  {:<28}  {:<18}  {:>6}  {:>13}  {:>13}",
                                     ++n, s.time, s.bet, fmt::format("{}", fmt::join(s.stops, " ")),
                                     fmt::format("{}", fmt::join(s.Rest(), " ")), fmt::format("{}", fmt::join(nudges, " ")),
                                     fmt::format("{}", fmt::join(symbols, ", ")), WinTypeLabel(s.type), s.win, s.before,
                                     s.after);
      if (s.recovered) line += "  recovered";
      std::puts(line.c_str());
    }
  }
  const Meters& m = r.meters;
  std::puts("");
  std::puts("Meters:");
  std::printf("  spins          %lld\n", static_cast<long long>(m.spins));
  std::printf("  credits bet    %lld\n", static_cast<long long>(m.bet));
  std::printf("  credits won    %lld\n", static_cast<long long>(m.won));
  std::printf("  free credits   %lld (4-hour %lld, daily %lld, video %lld)\n", static_cast<long long>(m.Free()),
              static_cast<long long>(m.hourly), static_cast<long long>(m.daily), static_cast<long long>(m.video));
  std::printf("  biggest win    %lld\n", static_cast<long long>(m.biggest));
  // An empty result means there is no ratio to show. Otherwise it is scaled here, so 0.9 prints as
  // 90.00 %.
  if (const auto seen = m.SeenReturn()) std::printf("  seen return    %.2f %% (won / bet)\n", *seen * 100);
  else std::puts("  seen return    - (nothing bet yet)");
  // Checks the books: with baseline 300, free 100, won 40 and bet 60 the credit should be 380. A
  // stored 380 prints "holds", any other value "differs".
  std::printf("  credit         %lld (baseline %lld + free + won - bet = %lld: %s)\n", static_cast<long long>(r.credit),
              static_cast<long long>(m.baseline), static_cast<long long>(m.ExpectedCredit()),
              m.ExpectedCredit() == r.credit ? "holds" : "differs");
}

void PrintJson(const Reading& r) {
  std::string out = "{\"recall\": [";
  // The comma goes before each entry except the first, so an empty recall still gives a valid
  // empty array.
  bool first = true;
  for (const RecalledSpin& s : r.recall) {
    out += first ? "" : ", ";
    first = false;
    out += fmt::format(
        "{{\"time\": \"{}\", \"bet\": {}, \"stops\": [{}], \"nudges\": [{}], \"rest\": [{}], \"symbols\": [{}], "
        "\"type\": {}, \"label\": \"{}\", \"win\": {}, \"before\": {}, \"after\": {}, \"recovered\": {}}}",
        s.time, s.bet, fmt::join(s.stops, ", "), fmt::join(s.nudges, ", "), fmt::join(s.Rest(), ", "),
        fmt::join(s.Symbols(), ", "), s.type, WinTypeLabel(s.type), s.win, s.before, s.after, s.recovered);
  }
  const Meters& m = r.meters;
  const auto seen = m.SeenReturn();
  // seen_return is passed as ready text because it is either a number or the bare word null. It
  // stays a ratio here, not a percentage.
  out += fmt::format(
      "], \"meters\": {{\"spins\": {}, \"bet\": {}, \"won\": {}, \"free\": {{\"hourly\": {}, \"daily\": {}, \"video\": {}}}, "
      "\"biggest_win\": {}, \"seen_return\": {}, \"baseline\": {}}}, \"credit\": {}, \"expected_credit\": {}}}",
      m.spins, m.bet, m.won, m.hourly, m.daily, m.video, m.biggest, seen ? fmt::format("{}", *seen) : "null",
      m.baseline, r.credit, m.ExpectedCredit());
  std::puts(out.c_str());
}

}  // namespace

int RunHistory(const Args& args) {
  std::optional<std::filesystem::path> given;
  bool json = false;
  // The first argument that ends the run decides: --help ahead of a bad argument returns 0, behind
  // it EXIT_USAGE has already been returned. A repeated --data-dir replaces the earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::puts("Usage: quintaro history [--data-dir DIR] [--json]\n"
                "The last ten settled spins and the lifetime meters. Reads only; works while a game runs.");
      return 0;
    }
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        Error("--data-dir needs a directory (see quintaro history --help)");
        return EXIT_USAGE;
      }
      given = PathFromText(args[++i]);
    } else {
      Error("unexpected argument '" + args[i] + "' (see quintaro history --help)");
      return EXIT_USAGE;
    }
  }
  // The game's own rule; only named, never created.
  const DirResult dir = ResolveDataDir(given);
  if (!dir) {
    Error(dir.error);
    return EXIT_STORE;
  }
  std::error_code ec;
  MemoryStore nothingPlayed;
  // Owns the store that the raw pointer below refers to. Declared inside the if, it would be
  // destroyed before SecurePrefs used that pointer.
  StoreOpenResult opened;
  KeyValueStore* store = &nothingPlayed;
  // Tested before opening, so that a missing file leads to the empty store and exit code 0, while
  // a file that is there but does not open is an error.
  if (std::filesystem::exists(dir.dir / SqliteStore::FILE_NAME, ec)) {
    opened = SqliteStore::OpenForReading(dir.dir);
    if (!opened.store) {
      Error(opened.error);
      return EXIT_STORE;
    }
    store = opened.store.get();
  }
  SecurePrefs prefs(*store);
  const Reading r = Read(prefs);
  if (json) PrintJson(r);
  else PrintText(r);
  return 0;
}

}  // namespace quintaro::cli
