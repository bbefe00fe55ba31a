// `quintaro fairness` end to end: the real dieharder on one quick test, stand-ins that answer as
// dieharder does (passing or failing) where only the verdict matters, and the negative control
// built with a biased draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/PosixOnly.h"
#include "support/RunProgram.h"

// Built beside the tests on Linux only (tests/CMakeLists.txt).
#ifndef QUINTARO_BIASED_EXE
#define QUINTARO_BIASED_EXE ""
#endif

namespace {

namespace fs = std::filesystem;
using quintaro::test::ProgramResult;
using quintaro::test::ProgramSetting;
using quintaro::test::RunProgram;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The simulation's type counts of one bet in a JSON text (par --json, or report.json's figures).
std::string SimulationCounts(const std::string& json, int bet) {
  const std::size_t at = json.find("{\"bet\":" + std::to_string(bet) + ",\"exact\"");
  if (at == std::string::npos) return {};
  const std::size_t sim = json.find("\"simulation\":", at);
  const std::size_t counts = json.find("\"counts\":{", sim);
  if (sim == std::string::npos || counts == std::string::npos) return {};
  return json.substr(counts, json.find('}', counts) - counts + 1);
}

class FairnessCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    QUINTARO_SKIP_ON_WINDOWS("dieharder and gnuplot run as child programs on Linux only");
    dir_ = fs::temp_directory_path() /
           ("quintaro-fairness-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // A dieharder on PATH that reads a little of its input and gives one result with this verdict.
  void StandIn(const std::string& verdict) {
    const fs::path script = dir_ / "bin" / "dieharder";
    std::ofstream(script) << "#!/bin/sh\n"
                             "case \" $* \" in *\" -l \"*) echo '#   dieharder version 3.31.1 Copyright'; exit 0;; esac\n"
                             "head -c 100000 >/dev/null\n"
                             "echo '        test_name   |ntup| tsamples |psamples|  p-value |Assessment'\n"
                             "echo '         sts_monobit|   1|    100000|      30|0.00000001|  "
                          << verdict << "  '\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // PATH with the stand-ins first (when `stand_in`), SOURCE_DATE_EPOCH fixed.
  ProgramResult Run(const std::string& exe, std::vector<std::string> args, bool stand_in,
                    std::optional<std::string> path = std::nullopt) {
    ProgramSetting setting;
    const char* old = std::getenv("PATH");
    if (!path) path = (stand_in ? (dir_ / "bin").string() + ":" : std::string()) + (old ? old : "");
    setting.env = {{"PATH", *path}, {"SOURCE_DATE_EPOCH", "1800000000"}};
    return RunProgram(exe, args, setting);
  }

  fs::path dir_;
};

TEST_F(FairnessCommand, ARealRunPassesRepeatsItselfAndCountsAsParDoes) {
  const std::vector<std::string> args = {"fairness", "--spins", "30000", "--seed", "9", "--threads", "2",
                                         "--dieharder", "100", "--out", (dir_ / "a").string()};
  const ProgramResult a = Run(QUINTARO_EXE, args, false);
  ASSERT_EQ(a.exit_code, 0) << a.out << a.err;
  EXPECT_NE(a.out.find("PASSED"), std::string::npos);
  const std::string json = Slurp(dir_ / "a" / "report.json");
  EXPECT_NE(json.find("\"passed\":true\n"), std::string::npos);
  EXPECT_NE(json.find("\"date\":\"2027-01-15T08:00:00Z\""), std::string::npos);
  EXPECT_NE(json.find("\"test\":\"sts_monobit\""), std::string::npos);
  EXPECT_NE(json.find("\"program_sha256\":\""), std::string::npos);
  EXPECT_NE(json.find("\"reproduce\":\"quintaro fairness --spins 30000 --seed 9 --threads 2 --dieharder 100 --out DIR\""),
            std::string::npos);
  const std::string html = Slurp(dir_ / "a" / "report.html");
  for (const char* text : {"Lucky mode and the big-win break change the odds", "reel 3 stops",
                           "win types of the other spins", "big-win break rate", "<img src=\"return-bet2.svg\"",
                           "sts_monobit"}) {
    EXPECT_NE(html.find(text), std::string::npos) << text;
  }

  // The same seed and threads: the very same files.
  std::vector<std::string> again = args;
  again.back() = (dir_ / "b").string();
  ASSERT_EQ(Run(QUINTARO_EXE, again, false).exit_code, 0);
  for (const auto& entry : fs::directory_iterator(dir_ / "a")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(Slurp(entry.path()), Slurp(dir_ / "b" / name)) << name;
  }

  // The counts are par's for the same seed and threads.
  const ProgramResult par = Run(QUINTARO_EXE, {"par", "--spins", "30000", "--seed", "9", "--threads", "2", "--json"},
                                false);
  for (int bet = 1; bet <= 3; ++bet) {
    const std::string counts = SimulationCounts(par.out, bet);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(SimulationCounts(json, bet), counts) << "bet " << bet;
  }
}

TEST_F(FairnessCommand, ADieharderFailureFailsTheReport) {
  StandIn("FAILED");
  const ProgramResult r =
      Run(QUINTARO_EXE, {"fairness", "--spins", "20000", "--dieharder", "100", "--out", (dir_ / "r").string()}, true);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("sts_monobit (ntup 1) FAILED on the raw stream"), std::string::npos) << r.err;
  EXPECT_NE(Slurp(dir_ / "r" / "report.json").find("\"passed\":false\n"), std::string::npos);
  EXPECT_NE(Slurp(dir_ / "r" / "report.html").find("<strong>FAILED</strong>"), std::string::npos);

  StandIn("WEAK");  // weak is not a failure
  EXPECT_EQ(Run(QUINTARO_EXE, {"fairness", "--spins", "20000", "--dieharder", "100", "--out", (dir_ / "w").string()},
                true)
                .exit_code,
            0);
}

TEST_F(FairnessCommand, TheBiasedDrawFailsTheReport) {
  // The stand-in passes everything: the simulated spins alone must give the bias away. (The biased
  // program is the fairness command alone: its arguments come without the command's name.)
  StandIn("PASSED");
  const ProgramResult r =
      Run(QUINTARO_BIASED_EXE, {"--spins", "200000", "--dieharder", "100", "--out", (dir_ / "r").string()},
          true);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  for (int bet = 1; bet <= 3; ++bet) {
    EXPECT_NE(r.err.find("bet " + std::to_string(bet) + ": reel 1 stops p = "), std::string::npos) << r.err;
  }
  EXPECT_NE(Slurp(dir_ / "r" / "report.json").find("\"passed\":false\n"), std::string::npos);

  // The same program with the game's own draw passes.
  EXPECT_EQ(Run(QUINTARO_EXE, {"fairness", "--spins", "200000", "--dieharder", "100", "--out", (dir_ / "g").string()},
                true)
                .exit_code,
            0);
}

TEST_F(FairnessCommand, BadArgumentsAndMissingToolsGiveOneLine) {
  const std::string out = (dir_ / "never").string();
  const std::vector<std::vector<std::string>> bad = {
      {"fairness"},
      {"fairness", "--spins", "0", "--out", out},
      {"fairness", "--out", out, "--seed", "x"},
      {"fairness", "--out", out, "--dieharder", "1,,2"},
      {"fairness", "--out", out, "--dieharder", "some"},
      {"fairness", "--out", out, "--threads", "2", "--threads", "3"},
      {"fairness", "--out", out, "--frobnicate"},
  };
  for (const auto& args : bad) {
    const ProgramResult r = Run(QUINTARO_EXE, args, false);
    EXPECT_EQ(r.exit_code, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("quintaro fairness: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // No dieharder on PATH: one line, nothing written.
  const ProgramResult none = Run(QUINTARO_EXE, {"fairness", "--out", out}, false, (dir_ / "bin").string());
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find("dieharder"), std::string::npos);
  EXPECT_EQ(none.err.find('\n'), none.err.size() - 1) << none.err;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
