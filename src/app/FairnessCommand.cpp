// `quintaro fairness`: the report a testing lab or a player can rerun. The game's own generator
// is fed to Debian's dieharder on a pipe (its raw output, and its bounded draw at a bound of 256),
// the shaped simulation's counts are tested against the exact sheet, and both returns are shown
// side by side. report.json and report.html are the same for the same seed and thread count, but
// for the date line; dieharder's own output, speed figures and all, is kept beside them.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/BuildCommit.h"
#include "app/Cli.h"
#include "app/CliNumbers.h"
#include "app/ParFigures.h"
#include "engine/Fairness.h"
#include "engine/MachineModel.h"
#include "engine/ParSheet.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/Desktop.h"
#include "platform/store/FileDigest.h"
#include "platform/system/Paths.h"
#include "platform/scene/Trace.h"

namespace quintaro::cli {

namespace {

// The usage text in PrintFairnessUsage spells this default out as 2,000,000, so a change here must
// be made there too.
constexpr std::int64_t kDefaultSpins = 2'000'000;
constexpr std::int64_t kMaxSpins = 1'000'000'000'000;
constexpr int kMaxThreads = 1024;
// The same 0.001 is written out in kRule and in the usage text, so the three have to change
// together. Judge does the division by the number of tests.
constexpr double kAlpha = 0.001;  // the family's level, shared out over its tests (Bonferroni)

// ---- the generator tester ---------------------------------------------------------------------

// The quick set: a named subset with small samples that runs in about a minute, for CI. The full
// report runs dieharder's own -a instead.
struct QuickTest {
  // The id goes to dieharder's -d option, and Jobs looks it up against the ids named by the user,
  // so an id should appear once in the table.
  int id;
  // Extra arguments placed after "-d id": -p is the number of p-samples, -t the number of
  // t-samples and -n the ntuple size.
  std::vector<std::string> args;
};
// The table is built on the first call and lives until the program ends, so callers may hold
// references into it.
const std::vector<QuickTest>& QuickTests() {
  static const std::vector<QuickTest> tests = {
      {0, {"-p", "30"}},   {1, {"-p", "30"}},   {2, {"-p", "20"}},  {3, {"-p", "30"}},
      {4, {"-p", "30"}},   {5, {"-p", "30"}},   {6, {"-p", "30"}},  {7, {"-p", "20"}},
      {8, {"-p", "30"}},   {9, {"-p", "30"}},   {10, {"-p", "30"}}, {11, {"-p", "30"}},
      {12, {"-p", "30"}},  {13, {"-p", "30"}},  {15, {"-p", "30"}}, {16, {"-p", "30"}},
      {17, {"-t", "1000000", "-p", "20"}},      {100, {"-p", "30"}}, {101, {"-p", "30"}},
      {102, {"-p", "30"}}, {200, {"-n", "8", "-p", "30"}},           {201, {"-n", "2", "-p", "10"}},
      {202, {"-p", "30"}}, {203, {"-p", "30"}}, {204, {"-p", "30"}},
      {205, {"-t", "2560000", "-p", "20"}},     {206, {"-p", "10"}},
      {209, {"-t", "6500000", "-p", "10"}},
  };
  return tests;
}

enum class Stream { Raw, Bounded };

struct StreamInfo {
  Stream stream;
  const char* key;
  const char* description;
};
// Jobs stores pointers to these elements, and the report code later sorts results into streams by
// comparing addresses. The array therefore has to stay one object with static storage. Its order
// is also the order of the runs and of the report's sections.
constexpr StreamInfo kStreams[] = {
    {Stream::Raw, "raw",
     "the generator's raw 64-bit output, each word as two 32-bit words, the low one first"},
    {Stream::Bounded, "bounded",
     "the game's bounded draw at a bound of 256 (the same code as every rand(min, max) of the game), one byte a draw"},
};

// One line of dieharder's result table, the fields in the order of its columns. The assessment is
// dieharder's own verdict and is not worked out again from p.
struct DieharderRow {
  std::string name;
  int ntup = 0;
  std::int64_t tsamples = 0;
  int psamples = 0;
  double p = 0;
  std::string assessment;
};

struct DieharderJob {
  // Points into kStreams and is not owned.
  const StreamInfo* stream;
  std::vector<std::string> argv;
};

// An error and rows can both be present: a run that printed results and then exited with a
// non-zero code keeps its rows, and still fails the report through its error.
struct DieharderOutcome {
  std::vector<DieharderRow> rows;
  std::string raw;    // dieharder's own output
  std::string error;  // set when it could not run or gave no result
};

// Picks the result rows out of dieharder's output. A line counts only if the whole of it fits the
// pattern, such as "diehard_birthdays| 0| 100| 100|0.5| PASSED", so banners, rules and column
// headings fall away without being named. Output with no such line gives an empty vector, which
// RunDieharder takes as a failed run.
std::vector<DieharderRow> ParseDieharder(const std::string& out) {
  static const std::regex row(R"(^\s*([A-Za-z0-9_]+)\|\s*(\d+)\|\s*(\d+)\|\s*(\d+)\|\s*([0-9.eE+-]+)\|\s*(PASSED|WEAK|FAILED)\s*$)");
  std::vector<DieharderRow> rows;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // A last line without a newline still counts: it ends at the end of the text, and start then
    // passes the size and stops the loop.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    DieharderRow r;
    r.name = m[1];
    r.ntup = std::stoi(m[2]);
    r.tsamples = std::stoll(m[3]);
    r.psamples = std::stoi(m[4]);
    r.p = std::strtod(m[5].str().c_str(), nullptr);
    r.assessment = m[6];
    rows.push_back(std::move(r));
  }
  return rows;
}

// dieharder's output less the line it gives its generator: for piped input its speed and seed
// columns are the pipe's throughput and a seed nothing uses, and they change from run to run.
std::string WithoutGeneratorHeader(const std::string& out) {
  // Works on whole lines with their newlines, so what is kept is byte for byte what dieharder
  // wrote. The heading is known by "rands/second", and exactly one line after it is dropped.
  std::string kept;
  bool skip_next = false;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string_view line(out.data() + start, end - start);
    start = end;
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (line.find("rands/second") != std::string_view::npos) {
      skip_next = true;  // the header and the row under it
      continue;
    }
    kept += line;
  }
  return kept;
}

// Runs one dieharder process and feeds its standard input from a fresh generator. Since the
// generator is made here from stream_seed, each run reads the stream from its start, and the
// result does not depend on which thread takes the job or on what ran before it.
DieharderOutcome RunDieharder(const DieharderJob& job, std::uint64_t stream_seed) {
  GameRandom random(stream_seed);
  std::vector<std::uint8_t> bytes;
  const ChildRun run = RunChild(job.argv, [&](std::span<char> buffer) {
    // The bytes handed over are rounded down to a multiple of 8, one raw word. A buffer of 4100
    // bytes gets 4096, so a raw word is not split between two calls. The generator outlives the
    // calls, so the next one carries on where this one ended.
    bytes.resize(buffer.size() / 8 * 8);
    if (job.stream->stream == Stream::Raw) {
      RawStream(random, bytes);
    } else {
      BoundedStream(random, bytes);
    }
    // The stream functions fill a vector of bytes while the pipe's buffer is of char, hence the
    // copy. The count returned is what was filled, which can be less than the buffer's size.
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return bytes.size();
  });
  DieharderOutcome o;
  // A child that did not start has no output worth parsing, so this case returns early with its
  // own message, apart from a run that started and gave nothing.
  if (!run.started) {
    o.error = "cannot run dieharder (" + run.error + "); it comes with Debian's dieharder package";
    return o;
  }
  o.raw = WithoutGeneratorHeader(run.out) + run.err;
  // The rows are parsed from the full standard output. The shortened text in o.raw is only for the
  // file kept beside the report.
  o.rows = ParseDieharder(run.out);
  // Either sign is enough: a bad exit code even with rows, or a clean exit with no row recognised.
  // Without the second test, a change in dieharder's output format would leave nothing to judge
  // and the report could pass.
  if (run.exit_code != 0 || o.rows.empty()) {
    std::string args;
    // Starts at 1 because argv[0] is the program name, which the message already has.
    for (std::size_t i = 1; i < job.argv.size(); ++i) args += " " + job.argv[i];
    o.error = fmt::format("dieharder{} on the {} stream gave no result (exit {})", args, job.stream->key,
                          run.exit_code);
  }
  return o;
}

// Runs the jobs on `workers` threads; the outcomes come back in the jobs' order.
std::vector<DieharderOutcome> RunJobs(const std::vector<DieharderJob>& jobs, std::uint64_t stream_seed, int workers) {
  // Sized before the threads start and not resized after, so each thread can write its own
  // elements without a lock.
  std::vector<DieharderOutcome> outcomes(jobs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  // There are no more threads than jobs. With 3 jobs and 8 workers, 3 threads start; with no jobs,
  // none do and the result is empty.
  for (int w = 0; w < std::min<int>(workers, static_cast<int>(jobs.size())); ++w) {
    pool.emplace_back([&] {
      // fetch_add hands out each index once, and a thread that finishes early takes the next job.
      // With 3 jobs and 2 workers, the threads begin on 0 and 1, whichever ends first takes 2, and
      // both stop once they draw an index of 3 or more.
      for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) outcomes[i] = RunDieharder(jobs[i], stream_seed);
    });
  }
  for (auto& t : pool) t.join();
  return outcomes;
}

// Reads the version from the banner of the test list. An empty string means that dieharder could
// not be started or that the banner was not found, and RunFairness stops on either before any long
// work begins.
std::string DieharderVersion() {
  const ChildRun run = RunChild({"dieharder", "-l"});
  static const std::regex version(R"(dieharder version ([0-9][0-9.]*))");
  std::smatch m;
  if (run.started && std::regex_search(run.out, m, version)) return m[1];
  return {};
}

// ---- options ----------------------------------------------------------------------------------

struct FairnessOptions {
  std::int64_t spins = kDefaultSpins;
  std::uint64_t seed = 1;
  int threads = 1;
  std::string dieharder = "quick";  // quick, all, or test ids joined by commas
  // Empty for both quick and all. Jobs relies on that: no ids means that the whole quick set is
  // wanted.
  std::vector<int> ids;             // the ids when named
  // Left unset until --out is seen, so that Parse can tell a missing directory from an empty one.
  std::optional<std::string> out;
  bool help = false;
};

// Splits at the commas and checks each piece as a number from 0 to 999. For "0,15" the pieces end
// at 1 and at 4, giving 0 and 15.
std::vector<int> TestIds(const std::string& text) {
  std::vector<int> ids;
  std::size_t start = 0;
  // The test is <= and not <, so that the empty piece after a trailing comma is looked at too. For
  // "0," start becomes 2, equal to the size, and ParseNumber rejects the empty text with a usage
  // error. Empty input is refused in the same way.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    ids.push_back(ParseNumber<int>("--dieharder", std::string_view(text).substr(start, comma - start), 0, 999));
    start = comma + 1;
  }
  return ids;
}

// Goes through the arguments once, throwing UsageError at the first bad one. --help lifts only the
// need for --out; other arguments are still checked when it is given.
FairnessOptions Parse(const Args& args) {
  FairnessOptions o;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CliOption option = SplitOption(args[i]);
    const std::string_view arg = option.name;
    // Call this once for an option that takes a value. It records the name, so a second call would
    // report the option as repeated, and it moves `i` past a value given as a separate argument.
    // An option without a value does not go through it.
    auto value = [&]() -> std::string {
      if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
        throw UsageError{fmt::format("{} is given more than once", arg)};
      }
      seen.emplace_back(arg);
      return OptionValue(option, args, i);
    };
    if (arg == "--spins") {
      o.spins = ParseNumber<std::int64_t>(arg, value(), 1, kMaxSpins);
    } else if (arg == "--seed") {
      o.seed = ParseNumber<std::uint64_t>(arg, value(), 0, UINT64_MAX);
    } else if (arg == "--threads") {
      o.threads = ParseNumber<int>(arg, value(), 1, kMaxThreads);
    } else if (arg == "--dieharder") {
      o.dieharder = value();
      if (o.dieharder != "quick" && o.dieharder != "all") o.ids = TestIds(o.dieharder);
    } else if (arg == "--out") {
      o.out = value();
      if (o.out->empty()) throw UsageError{"--out needs a directory"};
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      throw UsageError{fmt::format("unknown argument \"{}\" (see quintaro fairness --help)", arg)};
    }
  }
  if (!o.help && !o.out) throw UsageError{"--out DIR is needed: the directory the report goes to"};
  return o;
}

void PrintFairnessUsage() {
  std::puts(
      "Usage: quintaro fairness [--spins N] [--seed S] [--threads T] [--dieharder SET] --out DIR\n"
      "  --spins N        shaped and bare spins simulated per bet (default 2,000,000)\n"
      "  --seed S         seed of the simulations and of the streams tested (default 1)\n"
      "  --threads T      simulation threads, as for quintaro par (default 1); the same S and T give\n"
      "                   the same counts as quintaro par --spins N --seed S --threads T\n"
      "  --dieharder SET  quick (default): a named subset with small samples; all: dieharder -a;\n"
      "                   or dieharder test ids joined by commas\n"
      "  --out DIR        where report.html, report.json, the charts and dieharder's output go\n"
      "Exits 0 when every test passes, 1 when the report fails (any dieharder FAILED, or any\n"
      "simulation test below 0.001 after a Bonferroni correction) or cannot be made, 2 on bad arguments.");
}

// ---- the report -------------------------------------------------------------------------------

struct BetTests {
  // The bet is kept beside its tests so that Judge can name it in a failure without going back to
  // the bet's figures.
  int bet;
  std::vector<FairnessTest> tests;
};

// Everything the two report files are written from. RunFairness fills it step by step, then Judge
// sets the threshold and the failures, and the writers only read it. outcomes[i] belongs to
// jobs[i], and tests[i] to bets[i], so each pair must keep the same length and order.
struct Report {
  FairnessOptions options;
  std::string date;
  std::string commit;
  std::string sha256;
  std::string dieharder_version;
  std::string gnuplot_version;
  std::uint64_t stream_seed = 0;
  std::vector<DieharderJob> jobs;
  std::vector<DieharderOutcome> outcomes;
  std::vector<BetReport> bets;
  std::vector<BetTests> tests;
  ChartFiles charts;
  double threshold = 0;
  std::vector<std::string> failures;
  // Has a meaning only after Judge has run, since the list of failures starts out empty.
  bool Passed() const { return failures.empty(); }
};

// The date in UTC, in a fixed form: SOURCE_DATE_EPOCH=0 gives 1970-01-01T00:00:00Z.
std::string ReportDate() {
  // SOURCE_DATE_EPOCH, when set, stands for the clock: the one varying line then varies no more.
  std::time_t t = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(epoch, epoch + std::strlen(epoch), v);
    // The variable counts only when the whole of it is a number of zero or more. An empty value,
    // "12x" or "-1" leaves the clock's time in place without an error.
    if (ec == std::errc() && *end == '\0' && v >= 0) t = static_cast<std::time_t>(v);
  }
  std::tm tm{};
#ifdef _WIN32
  // The Windows function takes its arguments in the opposite order to the POSIX one below.
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Puts in the options that decide the results, defaults included, so the command still holds if a
// default changes later. DIR is written as it stands, which keeps the report from varying with the
// directory it was made in.
std::string ReproduceCommand(const FairnessOptions& o) {
  return fmt::format("quintaro fairness --spins {} --seed {} --threads {} --dieharder {} --out DIR", o.spins, o.seed,
                     o.threads, o.dieharder);
}

// This text and the ones below go into the HTML without escaping, so they must stay free of "<"
// and "&".
constexpr const char* kGenerator =
    "xoshiro256** (64-bit output, 256 bits of state), its state filled from one 64-bit seed by splitmix64";
// An example of the rule: for a range of 6, 2^64 mod 6 is 4, so the words 0 to 3 are drawn again
// and the number of words left is a multiple of 6. For the tested bound of 256 the remainder is 0,
// and no word is drawn again.
constexpr const char* kBoundedDraw =
    "rand(min, max) is min + r mod (max - min) for a raw word r, drawing again while r is below "
    "2^64 mod (max - min), so every value in [min, max) is exactly as likely as any other";
// This describes what the code does with seeds, so it has to follow any change to the StreamSeed
// calls. The one for dieharder is in RunFairness.
constexpr const char* kSeeding =
    "the simulation's thread t plays its own stream seeded with StreamSeed(S, t); the bare machine's thread t "
    "StreamSeed(S, T + t); players' sessions StreamSeed(S, -1) and StreamSeed(S, -2); dieharder reads "
    "StreamSeed(S, 0), the very stream of the simulation's first thread, from its start for each run";
constexpr const char* kOddsSentence =
    "Lucky mode and the big-win break change the odds: the bare machine's return is not what a player meets, "
    "the shaped return is.";
constexpr const char* kRule =
    "The report fails if dieharder assesses any test FAILED (WEAK passes), if any dieharder run gives no "
    "result, or if any test of the simulated spins has a p-value below 0.001 divided by the number of those "
    "tests (Bonferroni).";

// Turns the chosen set into command lines, the streams one after the other. "all" gives one run
// per stream and quick one run per table entry and stream. For "1,14", test 1 is in the table and
// runs as "-d 1 -p 30", while 14 is not and runs as plain "-d 14", which makes four jobs over the
// two streams.
std::vector<DieharderJob> Jobs(const FairnessOptions& o) {
  std::vector<DieharderJob> jobs;
  // The loop variable must be a reference, since the address of `s` is stored in the jobs. A copy
  // would leave them pointing at a dead local.
  for (const StreamInfo& s : kStreams) {
    // Generator 200 is dieharder's raw binary input from standard input, the end of the pipe that
    // RunDieharder fills.
    const std::vector<std::string> base = {"dieharder", "-g", "200"};
    if (o.dieharder == "all") {
      auto argv = base;
      argv.push_back("-a");
      jobs.push_back({&s, argv});
      continue;
    }
    for (const QuickTest& t : QuickTests()) {
      // Named ids only filter the table here, so a test in the quick set keeps its small samples
      // even when asked for by number.
      if (!o.ids.empty() && std::find(o.ids.begin(), o.ids.end(), t.id) == o.ids.end()) continue;
      auto argv = base;
      argv.push_back("-d");
      argv.push_back(std::to_string(t.id));
      argv.insert(argv.end(), t.args.begin(), t.args.end());
      jobs.push_back({&s, argv});
    }
    for (int id : o.ids) {  // an id outside the quick set runs with dieharder's own samples
      if (std::none_of(QuickTests().begin(), QuickTests().end(), [&](const QuickTest& t) { return t.id == id; })) {
        auto argv = base;
        argv.push_back("-d");
        argv.push_back(std::to_string(id));
        jobs.push_back({&s, argv});
      }
    }
  }
  return jobs;
}

// Works out the threshold first and then gathers the failures, which decide the verdict and the
// exit code. The correction covers only the tests of the simulated spins: with 20 of them the
// threshold is 0.001 / 20 = 0.00005. dieharder's rows are judged by its own assessment, and WEAK
// adds nothing to the list.
void Judge(Report& r) {
  std::size_t count = 0;
  for (const BetTests& b : r.tests) count += b.tests.size();
  // The lower limit of 1 avoids dividing by zero when there are no tests.
  r.threshold = kAlpha / static_cast<double>(std::max<std::size_t>(1, count));
  for (std::size_t i = 0; i < r.outcomes.size(); ++i) {
    const DieharderOutcome& o = r.outcomes[i];
    if (!o.error.empty()) r.failures.push_back(o.error);
    for (const DieharderRow& row : o.rows) {
      if (row.assessment == "FAILED") {
        r.failures.push_back(fmt::format("dieharder {} (ntup {}) FAILED on the {} stream, p = {}", row.name, row.ntup,
                                         r.jobs[i].stream->key, row.p));
      }
    }
  }
  for (const BetTests& b : r.tests) {
    for (const FairnessTest& t : b.tests) {
      // Written as "not at least" so that a p-value that is not a number fails as well; a plain p
      // < threshold would be false for it and let it through.
      if (!(t.p >= r.threshold)) {
        r.failures.push_back(
            fmt::format("bet {}: {} p = {:.3g} is below {:.3g}", b.bet, t.name, t.p, r.threshold));
      }
    }
  }
}

// JSON with one top-level member a line, so the date is a line of its own.
std::string ReportJson(const Report& r) {
  std::string out = "{\n";
  // `json` has to be a finished JSON value, because it is pasted in as it is. `last` leaves out
  // the comma, which JSON does not allow after the final member, so a new member goes before
  // "passed".
  auto member = [&](const char* key, const std::string& json, bool last = false) {
    fmt::format_to(std::back_inserter(out), "\"{}\":{}{}\n", key, json, last ? "" : ",");
  };
  auto text = [](const std::string& s) {
    JsonWriter w(true);
    w.String(s);
    return w.Str();
  };
  member("report", text("quintaro fairness"));
  member("date", text(r.date));
  member("version", text(QUINTARO_VERSION));
  member("commit", text(r.commit));
  member("commit_had_changes", BuildCommitHadChanges() ? "true" : "false");
  member("program_sha256", text(r.sha256));
  member("reproduce", text(ReproduceCommand(r.options)));
  {
    JsonWriter w(true);
    w.BeginObject();
    // The first pair is spelled out because it gives the list its element type; the bare braces
    // after it take theirs from it.
    for (const auto& [k, v] : {std::pair{"algorithm", kGenerator}, {"bounded_draw", kBoundedDraw}, {"seeding", kSeeding}}) {
      w.Key(k);
      w.String(v);
    }
    w.Key("seed");
    // A string and not a number: many JSON readers hold numbers as doubles, which lose whole
    // numbers above 2^53, and the seed may be any 64-bit value.
    w.String(std::to_string(r.options.seed));
    w.Key("threads");
    w.Int(r.options.threads);
    w.Key("dieharder_stream_seed");
    // The width of 18 counts the "0x", so there are always 16 digits: 255 would be written
    // 0x00000000000000ff.
    w.String(fmt::format("{:#018x}", r.stream_seed));
    w.EndObject();
    member("generator", w.Str());
  }
  {
    JsonWriter w(true);
    w.BeginObject();
    w.Key("dieharder");
    w.String(r.dieharder_version);
    w.Key("gnuplot");
    w.String(r.gnuplot_version);
    w.EndObject();
    member("tools", w.Str());
  }
  {
    JsonWriter w(true);
    w.BeginObject();
    w.Key("set");
    w.String(r.options.dieharder);
    w.Key("runs");
    w.BeginArray();
    for (std::size_t i = 0; i < r.jobs.size(); ++i) {
      w.BeginObject();
      w.Key("stream");
      w.String(r.jobs[i].stream->key);
      w.Key("command");
      std::string command;
      // The space is added only once something is there, so the command has none at its start.
      for (const auto& a : r.jobs[i].argv) command += (command.empty() ? "" : " ") + a;
      w.String(command);
      if (!r.outcomes[i].error.empty()) {
        w.Key("error");
        w.String(r.outcomes[i].error);
      }
      w.Key("results");
      w.BeginArray();
      for (const DieharderRow& row : r.outcomes[i].rows) {
        w.BeginObject();
        w.Key("test");
        w.String(row.name);
        w.Key("ntup");
        w.Int(row.ntup);
        w.Key("tsamples");
        w.Int(row.tsamples);
        w.Key("psamples");
        w.Int(row.psamples);
        w.Key("p");
        w.Double(row.p);
        w.Key("assessment");
        w.String(row.assessment);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    member("dieharder", w.Str());
  }
  {
    JsonWriter w(true);
    w.BeginArray();
    for (std::size_t i = 0; i < r.bets.size(); ++i) {
      w.BeginObject();
      w.Key("bet");
      w.Int(r.bets[i].exact.bet);
      w.Key("figures");
      BetJson(w, r.bets[i]);
      w.Key("tests");
      w.BeginArray();
      for (const FairnessTest& t : r.tests[i].tests) {
        w.BeginObject();
        w.Key("name");
        w.String(t.name);
        w.Key("against");
        w.String(t.against);
        w.Key("kind");
        w.String(t.kind);
        w.Key("statistic");
        w.Double(t.statistic);
        // A binomial test has no degrees of freedom, so the member is left out for it. HtmlBet
        // makes the same choice by testing for "binomial", so a third kind would need both places
        // looked at.
        if (t.kind == "chi-square") {
          w.Key("df");
          w.Int(t.df);
        }
        w.Key("p");
        w.Double(t.p);
        w.Key("sample");
        w.Int(t.sample);
        w.Key("passed");
        // The same comparison as in Judge and HtmlBet; the three have to agree, or a test could be
        // shown as passed and listed as a failure.
        w.Bool(t.p >= r.threshold);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    member("bets", w.Str());
  }
  member("odds", text(kOddsSentence));
  member("rule", text(kRule));
  {
    JsonWriter w(true);
    w.Double(r.threshold);
    member("threshold", w.Str());
  }
  {
    JsonWriter w(true);
    w.BeginArray();
    for (const auto& f : r.failures) w.String(f);
    w.EndArray();
    member("failures", w.Str());
  }
  member("passed", r.Passed() ? "true" : "false", true);
  return out + "}\n";
}

// Takes a fraction and not a percentage: 0.95 becomes "95.0000 %".
std::string Pct(double v) { return fmt::format("{:.4f} %", 100 * v); }

// Appends one table per stream. The rows are built first, in a string of their own, because the
// counts of passed, weak and failed results stand above the table and are known only once the rows
// have been gone through.
void HtmlDieharder(std::string& h, const Report& r) {
  fmt::format_to(std::back_inserter(h),
                 "<h2>The generator through dieharder</h2>\n<p>dieharder {} read each stream from the game's own "
                 "generator code on a pipe ({} run{}, set \"{}\"). Its output is kept in dieharder-raw.txt and "
                 "dieharder-bounded.txt, less its generator line (the pipe's speed and an unused seed).</p>\n",
                 HtmlEscape(r.dieharder_version), r.jobs.size(), r.jobs.size() == 1 ? "" : "s",
                 HtmlEscape(r.options.dieharder));
  for (const StreamInfo& s : kStreams) {
    int passed = 0, weak = 0, failed = 0;
    std::string rows;
    for (std::size_t i = 0; i < r.jobs.size(); ++i) {
      // Compares addresses, which works because the jobs point at these very elements of kStreams.
      if (r.jobs[i].stream != &s) continue;
      if (!r.outcomes[i].error.empty()) {
        // The 6 is the number of columns in the table's heading below.
        rows += fmt::format("<tr class=\"fail\"><td colspan=\"6\">{}</td></tr>\n", HtmlEscape(r.outcomes[i].error));
      }
      for (const DieharderRow& row : r.outcomes[i].rows) {
        // Each comparison adds 0 or 1, so a row raises exactly one of the three counters; the
        // parser lets no other assessment in.
        passed += row.assessment == "PASSED";
        weak += row.assessment == "WEAK";
        failed += row.assessment == "FAILED";
        rows += fmt::format(
            "<tr{}><td class=\"l\">{}</td><td>{}</td><td>{}</td><td>{}</td><td>{:.8f}</td><td>{}</td></tr>\n",
            row.assessment == "FAILED" ? " class=\"fail\"" : "", HtmlEscape(row.name), row.ntup, row.tsamples,
            row.psamples, row.p, row.assessment);
      }
    }
    fmt::format_to(std::back_inserter(h),
                   "<h3>The {} stream</h3>\n<p>{}: {} passed, {} weak, {} failed.</p>\n<table>\n"
                   "<tr><th class=\"l\">test</th><th>ntup</th><th>tsamples</th><th>psamples</th><th>p-value</th>"
                   "<th>assessment</th></tr>\n{}</table>\n",
                   s.key, HtmlEscape(s.description), passed, weak, failed, rows);
  }
}

// Appends the section for bets[i] with tests[i]. Both simulations must be there, as they are
// dereferenced straight away; Parse sees to it that at least one spin is asked for.
void HtmlBet(std::string& h, const Report& r, std::size_t i) {
  const BetReport& b = r.bets[i];
  const SimulationResult& shaped = *b.simulation;
  const SimulationResult& bare = *b.bare;
  // The places are numbered, so they follow the order of the arguments: 1 to 3 are the exact
  // sheet, 4 to 8 the bare simulation, 9 to 13 the shaped one, and 14 to 16 the sentence under the
  // table. An argument put in the middle shifts the numbers after it.
  fmt::format_to(std::back_inserter(h),
                 "<h2>Bet {0}</h2>\n<table>\n<tr><th class=\"l\"></th><th>return</th><th>95 % interval</th>"
                 "<th>hit frequency</th><th>spins</th></tr>\n"
                 "<tr><td class=\"l\">bare machine, exact over its full cycle</td><td>{1}</td><td></td><td>{2}</td>"
                 "<td>{3}</td></tr>\n"
                 "<tr><td class=\"l\">bare machine, simulated</td><td>{4}</td><td>{5} to {6}</td><td>{7}</td>"
                 "<td>{8}</td></tr>\n"
                 "<tr><td class=\"l\">as the game plays (lucky mode and the break), simulated</td><td>{9}</td>"
                 "<td>{10} to {11}</td><td>{12}</td><td>{13}</td></tr>\n</table>\n"
                 "<p>{14} Lucky spins: {15} of the shaped spins; the break acted on {16} of them.</p>\n",
                 b.exact.bet, Pct(b.exact.rtp), Pct(b.exact.hit_frequency), b.exact.combinations, Pct(bare.rtp),
                 Pct(bare.rtp_ci95_low), Pct(bare.rtp_ci95_high), Pct(bare.hit_frequency), bare.tally.spins,
                 Pct(shaped.rtp), Pct(shaped.rtp_ci95_low), Pct(shaped.rtp_ci95_high), Pct(shaped.hit_frequency),
                 shaped.tally.spins, kOddsSentence, shaped.tally.lucky, shaped.tally.broken);
  h += "<table>\n<tr><th class=\"l\">test</th><th class=\"l\">against</th><th>statistic</th><th>df</th>"
       "<th>sample</th><th>p-value</th><th>verdict</th></tr>\n";
  for (const FairnessTest& t : r.tests[i].tests) {
    const bool ok = t.p >= r.threshold;
    fmt::format_to(std::back_inserter(h),
                   "<tr{}><td class=\"l\">{}</td><td class=\"l\">{}</td><td>{} {:.4f}</td><td>{}</td><td>{}</td>"
                   "<td>{:.6g}</td><td>{}</td></tr>\n",
                   ok ? "" : " class=\"fail\"", HtmlEscape(t.name), HtmlEscape(t.against),
                   t.kind == "binomial" ? "z" : "&chi;&sup2;", t.statistic,
                   t.kind == "binomial" ? std::string() : std::to_string(t.df), t.sample, t.p, ok ? "pass" : "FAIL");
  }
  h += "</table>\n";
  for (const ChartFile& c : r.charts.charts) {
    // Only this bet's return charts are shown here. ReportHtml links the bet's other charts under
    // Data.
    if (c.bet == b.exact.bet && c.name.starts_with("return")) {
      fmt::format_to(std::back_inserter(h), "<p><img src=\"{}\" alt=\"{}\"></p>\n", c.name, HtmlEscape(c.title));
    }
  }
}

// Builds the page from top to bottom, verdict first. Like ReportJson it only reads the report, so
// it has to come after Judge, and also after WriteCharts, whose file names it uses for images and
// links.
std::string ReportHtml(const Report& r) {
  const FairnessOptions& o = r.options;
  // This part is a plain string, so the style rules have single braces. Moved into one of the
  // format calls below, they would have to be doubled.
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Quintaro fairness report</title>\n"
      "<style>body{font-family:sans-serif;max-width:1000px;margin:2em auto;color:#222}"
      "table{border-collapse:collapse;margin:0.5em 0}td,th{padding:2px 8px;text-align:right;"
      "border-bottom:1px solid #ddd}.l{text-align:left}.fail{background:#fbe3e6}img{max-width:100%}"
      "code{background:#f4f4f4;padding:1px 4px}</style>\n</head>\n<body>\n<h1>Quintaro fairness report</h1>\n";
  fmt::format_to(std::back_inserter(h), "<p class=\"date\">Made {}</p>\n", r.date);
  fmt::format_to(std::back_inserter(h), "<p><strong>{}</strong>{}</p>\n", r.Passed() ? "PASSED" : "FAILED",
                 r.Passed() ? ": every test below passed." : ":");
  if (!r.Passed()) {
    h += "<ul>\n";
    for (const auto& f : r.failures) h += "<li>" + HtmlEscape(f) + "</li>\n";
    h += "</ul>\n";
  }
  fmt::format_to(std::back_inserter(h), "<p>{} The threshold is {:.3g}.</p>\n<p>{}</p>\n", kRule, r.threshold,
                 kOddsSentence);
  // The places here are not numbered, so the arguments must stay in the order of the rows. The
  // spins appear twice since the shaped and the bare machine play the same number, and sessions
  // are given as 0 when there are none to read.
  fmt::format_to(std::back_inserter(h),
                 "<h2>What was tested</h2>\n<table>\n"
                 "<tr><td class=\"l\">program</td><td class=\"l\">quintaro {} built from commit <code>{}</code>{}</td></tr>\n"
                 "<tr><td class=\"l\">program SHA-256</td><td class=\"l\"><code>{}</code></td></tr>\n"
                 "<tr><td class=\"l\">generator</td><td class=\"l\">{}</td></tr>\n"
                 "<tr><td class=\"l\">bounded draw</td><td class=\"l\">{}</td></tr>\n"
                 "<tr><td class=\"l\">seeding</td><td class=\"l\">seed S = {}, T = {} thread(s): {} "
                 "(StreamSeed(S, 0) = <code>{:#018x}</code>)</td></tr>\n"
                 "<tr><td class=\"l\">samples</td><td class=\"l\">{} shaped and {} bare spins per bet, "
                 "{} sessions per bet and machine</td></tr>\n"
                 "<tr><td class=\"l\">tools</td><td class=\"l\">dieharder {}; {}</td></tr>\n"
                 "<tr><td class=\"l\">reproduce</td><td class=\"l\"><code>{}</code></td></tr>\n</table>\n",
                 QUINTARO_VERSION, HtmlEscape(r.commit), BuildCommitHadChanges() ? " (with uncommitted changes)" : "",
                 r.sha256.empty() ? "unknown" : r.sha256, kGenerator, kBoundedDraw, o.seed, o.threads, kSeeding,
                 r.stream_seed, o.spins, o.spins, r.bets.empty() || !r.bets[0].sessions ? 0 : r.bets[0].sessions->sessions,
                 HtmlEscape(r.dieharder_version), HtmlEscape(r.gnuplot_version), HtmlEscape(ReproduceCommand(o)));
  HtmlDieharder(h, r);
  h += "<h2>The simulated spins against the exact sheet</h2>\n<p>Given whether a spin is lucky, its stops are "
       "three fresh draws: each reel's drawn stops are tested against the uniform draw, the lucky spins' win types "
       "against the bare machine's full cycle (the break never acts on them), the other spins' win types against "
       "the full cycle reshaped exactly by the break, and the break's rate against its binomial among the spins "
       "its draw was made for. Win types expected fewer than 5 times are pooled.</p>\n";
  for (std::size_t i = 0; i < r.bets.size(); ++i) HtmlBet(h, r, i);
  for (const ChartFile& c : r.charts.charts) {
    // A bet of 0 marks a chart that belongs to no single bet; the game's bets start at 1.
    if (c.bet == 0) {
      fmt::format_to(std::back_inserter(h), "<h2>{}</h2>\n<p><img src=\"{}\" alt=\"{}\"></p>\n", HtmlEscape(c.title),
                     c.name, HtmlEscape(c.title));
    }
  }
  h += "<h2>Data</h2>\n<p>report.json holds every figure above;";
  for (const ChartFile& c : r.charts.charts) {
    // What is left after the two kinds already shown as images: charts of a single bet that are
    // not return charts. They are linked, not shown.
    if (!c.name.starts_with("return") && c.bet != 0) {
      h += fmt::format(" <a href=\"{}\">{} at bet {}</a>", c.name, HtmlEscape(c.title), c.bet);
    }
  }
  for (const ChartFile& c : r.charts.data) h += fmt::format(" <a href=\"{}\">{}</a>", c.name, c.name);
  return h + ".</p>\n</body>\n</html>\n";
}

// For a report that cannot be made. The code is 1, the same as for a report that fails its tests,
// while bad arguments give 2.
int Fail(const std::string& why) {
  std::fprintf(stderr, "quintaro fairness: %s\n", why.c_str());
  return 1;
}

}  // namespace

// Checks the arguments and both tools first, so that a missing program is reported at once and not
// after the long runs. Then it runs the tests, judges them and writes the files. The report
// directory is not touched until testing is over.
int RunFairness(const Args& args) {
  Report r;
  try {
    r.options = Parse(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "quintaro fairness: %s\n", e.message.c_str());
    return 2;
  }
  if (r.options.help) {
    PrintFairnessUsage();
    return 0;
  }
  const FairnessOptions& o = r.options;
  const std::filesystem::path dir = PathFromText(*o.out);

  r.dieharder_version = DieharderVersion();
  if (r.dieharder_version.empty()) return Fail("cannot run dieharder; it comes with Debian's dieharder package");
  r.gnuplot_version = GnuplotVersion();
  if (r.gnuplot_version.empty()) return Fail("cannot run gnuplot; it comes with Debian's gnuplot-nox package");
  r.date = ReportDate();
  r.commit = BuildCommit();
  r.sha256 = FileSha256Hex(ExecutablePath());
  // The same seed that kSeeding states and that the simulation's first thread uses, so dieharder
  // tests numbers the simulation really plays with.
  r.stream_seed = StreamSeed(o.seed, 0);

  // dieharder's runs take the longest; the simulations run beside them.
  r.jobs = Jobs(o);
  // This thread writes only r.outcomes while the loop below writes only r.bets and r.tests, so
  // they share the report without a lock. At least 2 workers are asked for, even with --threads 1;
  // that does not alter results, because each run starts its own stream.
  std::thread testers([&] { r.outcomes = RunJobs(r.jobs, r.stream_seed, std::max(2, o.threads)); });
  for (int bet = 1; bet <= MAXBET; ++bet) {
    r.bets.push_back(ComputeBet(bet, {o.spins, o.seed, o.threads, 0}));
    // One entry is added to each list per turn, which is what keeps tests[i] beside bets[i].
    r.tests.push_back({bet, ShapedSpinTests(r.bets.back().simulation->tally, bet)});
  }
  // The outcomes may not be read before this point, and Judge goes through them.
  testers.join();
  Judge(r);

  if (const DirResult d = EnsureDirectory(dir, "the report directory"); !d) return Fail(d.error);
  r.charts = WriteCharts(dir, r.bets);
  if (!r.charts.error.empty()) return Fail(r.charts.error);
  for (const StreamInfo& s : kStreams) {
    std::string raw;
    for (std::size_t i = 0; i < r.jobs.size(); ++i) {
      // Taken in the order of the jobs and not in the order they finished, so the file is laid out
      // the same however the threads were scheduled.
      if (r.jobs[i].stream == &s) raw += r.outcomes[i].raw;
    }
    if (auto error = WriteFile(dir / fmt::format("dieharder-{}.txt", s.key), raw)) return Fail(*error);
  }
  if (auto error = WriteFile(dir / "report.json", ReportJson(r))) return Fail(*error);
  if (auto error = WriteFile(dir / "report.html", ReportHtml(r))) return Fail(*error);

  std::size_t dieharder_results = 0, simulation_tests = 0;
  for (const auto& out : r.outcomes) dieharder_results += out.rows.size();
  for (const auto& b : r.tests) simulation_tests += b.tests.size();
  // The summary goes to standard output whether the report passed or failed, and the reasons for a
  // failure follow on standard error, one a line.
  std::printf("quintaro fairness: %s: %zu dieharder results, %zu tests of the simulated spins; %s\n",
              r.Passed() ? "PASSED" : "FAILED", dieharder_results, simulation_tests,
              PathText(dir / "report.html").c_str());
  for (const auto& f : r.failures) std::fprintf(stderr, "quintaro fairness: %s\n", f.c_str());
  return r.Passed() ? 0 : 1;
}

}  // namespace quintaro::cli
