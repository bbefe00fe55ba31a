// `quintaro par` end to end, through the built executable: what an engineer or a script sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <algorithm>
#include <string>
#include <vector>

#include "support/PosixOnly.h"
#include "support/RunProgram.h"

namespace {

// Runs the built executable's `par` command as a child process and checks only what leaves it:
// exit code, stdout, stderr and the files it writes. Each test hands Par() one argument string,
// which is cut into an argument list, and gets back a ParRun. Paths given to the command lie under
// dir_, made before and removed after each test. Results are compared as text, by prefix,
// substring or regex, so key order and spacing in the JSON are part of what is held fixed.
struct ParRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class ParCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture don't share a directory and
    // one TearDown can't remove another's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("quintaro-par-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string Slurp(const std::filesystem::path& p) {
    // A file that can't be opened reads as an empty string, so a missing chart shows up as a
    // failed find in the caller.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // `args` are split at spaces; '...' keeps a path with spaces in one argument.
  ParRun Par(const std::string& args) {
    std::vector<std::string> argv{"par"};
    std::string word;
    // `any` records that a word has begun, even an empty one: '' yields an empty argument, while
    // two spaces in a row yield nothing between them.
    bool quoted = false, any = false;
    for (char c : args) {
      // The quote mark itself is dropped, so --svg '/tmp/a b.svg' becomes two arguments, the
      // second with its space kept.
      if (c == '\'') {
        quoted = !quoted;
        any = true;
      } else if (c == ' ' && !quoted) {
        if (any) argv.push_back(word);
        word.clear();
        any = false;
      } else {
        word += c;
        any = true;
      }
    }
    // No space follows the last word, so it is still pending here.
    if (any) argv.push_back(word);
    const auto run = quintaro::test::RunProgram(QUINTARO_EXE, argv);
    return {run.exit_code, run.out, run.err};
  }

  std::filesystem::path dir_;
};

// Matched as exact text, in this key order and without spaces. The counts add up to 10,648, which
// is 22 cubed, and are the same for all three bets.
constexpr const char* kCounts =
    R"("counts":{"1":1,"2":7,"3":10,"4":16,"5":16,"6":130,"7":35,"8":76,"9":57,"10":37,"11":57,)"
    R"("12":874,"13":21,"14":73,"15":91,"16":113,"17":897,"18":343,"100":7794})";

TEST_F(ParCommand, JsonGivesTheFullCycleCountsForEveryBet) {
  for (int bet = 1; bet <= 3; ++bet) {
    const ParRun r = Par("--json --bet " + std::to_string(bet));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // rfind(text, 0) can match only at position 0, which makes it a prefix test.
    EXPECT_EQ(r.out.rfind("{\"bet\":" + std::to_string(bet) + ",\"exact\":{" + kCounts + ",\"rtp\":", 0), 0u)
        << r.out;
    // No --spins was given, so the exact figures must come without a simulated part.
    EXPECT_EQ(r.out.find("simulation"), std::string::npos);
    EXPECT_EQ(r.out.back(), '\n');
  }
  // Without --bet the three results are wrapped in one "bets" array.
  const ParRun all = Par("--json");
  ASSERT_EQ(all.exit_code, 0);
  EXPECT_EQ(all.out.rfind("{\"bets\":[{\"bet\":1,", 0), 0u);
  EXPECT_NE(all.out.find("{\"bet\":3,"), std::string::npos);
}

TEST_F(ParCommand, SimulationIsReproducibleAndWritesThePlot) {
  QUINTARO_SKIP_ON_WINDOWS("the chart is drawn by gnuplot, run as a child program on Linux only");
  // Two threads on purpose: the same seed must give the same figures however the threads are
  // scheduled.
  const std::string args = "--bet 2 --spins 20000 --seed 7 --threads 2 --json --svg '" + (dir_ / "p.svg").string() + "'";
  const ParRun a = Par(args);
  const ParRun b = Par(args);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(a.err, "");  // no progress bar when stderr is not a terminal
  // [^}]* can't leave the counts object, so the "100" entry has to be found inside it.
  const std::regex fields(
      R"re("simulation":\{"spins":20000,"rtp":[-0-9.e]+,"rtp_ci95":\[[-0-9.e]+,[-0-9.e]+\],"hit_frequency":[-0-9.e]+,)re"
      R"re("lucky_share":[-0-9.e]+,"break_share":[-0-9.e]+,"counts":\{"1":\d+,[^}]*"100":\d+\},"spins_per_second":\d+,)re");
  EXPECT_TRUE(std::regex_search(a.out, fields)) << a.out.substr(0, 600);
  for (const char* key : {"\"bare\":{\"spins\":20000,", "\"sessions\":{\"sessions\":1000,\"credit\":300,\"spins\":200,",
                          "\"bare_sessions\":{", "\"series\":[{\"spins\":200,"}) {
    EXPECT_NE(a.out.find(key), std::string::npos) << key;
  }
  // Everything but the speed is the same from run to run.
  const std::regex speed(R"("spins_per_second":\d+)");
  // Speed depends on the clock, so it is cut from both outputs before they are compared.
  EXPECT_EQ(std::regex_replace(a.out, speed, ""), std::regex_replace(b.out, speed, ""));

  // Drawn by gnuplot, every bar titled.
  const std::string svg = Slurp(dir_ / "p.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Produced by GNUPLOT"), std::string::npos);
  EXPECT_NE(svg.find("as the game plays, 20000 spins"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// The last row of a machine's running series in return-betN.csv: spins, rtp, low, high.
std::vector<double> LastRow(const std::string& csv, const std::string& machine) {
  // Stays empty if the machine has no row; callers check the size or index only after that holds.
  std::vector<double> row;
  // The leading newline ties the name to the start of a line, and searching from the end finds the
  // last such row.
  std::size_t at = csv.rfind("\n" + machine + ",");
  if (at == std::string::npos) return row;
  // Skips the newline, the name and the comma: for "bare" that is 4 + 2 = 6 characters. Without a
  // closing newline, substr simply stops at the end of the text.
  std::string line = csv.substr(at + machine.size() + 2, csv.find('\n', at + 1) - at - machine.size() - 2);
  // For "200,0.5" (size 7) start goes 0, 4, 8: after the last field comma is the size, and start
  // steps past it to end the loop. Every field must be a number, or stod throws.
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    row.push_back(std::stod(line.substr(start, comma - start)));
    start = comma + 1;
  }
  return row;
}

TEST_F(ParCommand, HtmlWritesTheChartsAndTheBareBandHoldsTheExactReturn) {
  QUINTARO_SKIP_ON_WINDOWS("the charts are drawn by gnuplot, run as a child program on Linux only");
  const std::string html = (dir_ / "charts").string();
  const ParRun r = Par("--spins 1000000 --threads 2 --html '" + html + "'");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = Slurp(dir_ / "charts" / "index.html");
  const ParRun exact = Par("--json");
  for (int bet = 1; bet <= 3; ++bet) {
    for (const char* chart : {"return", "hits", "sessions"}) {
      const std::string name = std::string(chart) + "-bet" + std::to_string(bet) + ".svg";
      EXPECT_NE(page.find("<img src=\"" + name + "\""), std::string::npos) << name;
      EXPECT_NE(Slurp(dir_ / "charts" / name).find("</svg>"), std::string::npos) << name;
    }
    // With the default seed, the bare machine's 95 % band at the last block holds its exact return.
    const std::string csv = Slurp(dir_ / "charts" / ("return-bet" + std::to_string(bet) + ".csv"));
    // Fixes the column order that the indices below rely on: after the machine's name, 0 is spins,
    // 2 the low bound, 3 the high bound.
    ASSERT_EQ(csv.rfind("machine,spins,rtp,rtp_ci95_low,rtp_ci95_high,hit_frequency\n", 0), 0u);
    const std::vector<double> bare = LastRow(csv, "bare");
    ASSERT_EQ(bare.size(), 5u) << csv.substr(csv.size() - 200);
    EXPECT_EQ(bare[0], 1'000'000);
    const std::size_t at = exact.out.find("{\"bet\":" + std::to_string(bet) + ",");
    std::smatch m;
    // Cut at this bet's entry, so the first "rtp" found is its own. It needs a name because the
    // match points into it.
    const std::string from = exact.out.substr(at);
    ASSERT_TRUE(std::regex_search(from, m, std::regex(R"("rtp":([0-9.e+-]+))")));
    const double rtp = std::stod(m[1]);
    EXPECT_LE(bare[2], rtp) << "bet " << bet;
    EXPECT_GE(bare[3], rtp) << "bet " << bet;
    // The shaped machine's band is far below it: the shaping is what a player meets.
    EXPECT_LT(LastRow(csv, "shaped")[3], rtp);
  }
  EXPECT_NE(page.find("<img src=\"wins.svg\""), std::string::npos);
  EXPECT_NE(page.find("Lucky mode and the big-win break change the odds"), std::string::npos);
}

TEST_F(ParCommand, TextTableNamesEveryType) {
  const ParRun r = Par("--bet 1");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("triple wild"), std::string::npos);
  // The same 7794 as the last entry of kCounts, here with a thousands separator.
  EXPECT_NE(r.out.find("7,794"), std::string::npos);
  EXPECT_NE(r.out.find("return to player    300.4414 %"), std::string::npos);
}

TEST_F(ParCommand, BadArgumentsGiveOneLineAndNoOutput) {
  const std::string svg = (dir_ / "never.svg").string();
  // Besides bad values, the list has options that need --spins (--seed, --sessions), options
  // without their value and a repeated one. The last pairs a bad value with a valid --svg, to show
  // that no chart is written.
  const std::vector<std::string> bad = {"--bet 4", "--bet x", "--spins 0", "--spins 10 --threads 0", "--seed 3",
                                 "--frobnicate", "--bet", "--json=1", "--bet 1 --bet 2",
                                 "--sessions 10", "--spins 10 --sessions 0", "--html",
                                 "--spins -5 --svg '" + svg + "'"};
  for (const std::string& args : bad) {
    const ParRun r = Par(args);
    EXPECT_NE(r.exit_code, 0) << args;
    EXPECT_EQ(r.out, "") << args;
    // Must come before the next check: on empty text both find() and size() - 1 are npos and would
    // compare equal.
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("quintaro par: ", 0), 0u) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(svg));

  // These arguments are valid and only the chart's directory is missing; the table still must not
  // reach stdout.
  const ParRun unwritable = Par("--bet 1 --svg '" + (dir_ / "missing" / "p.svg").string() + "'");
  EXPECT_NE(unwritable.exit_code, 0);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err.find('\n'), unwritable.err.size() - 1);
}

}  // namespace
