/*
 * Checks how ad behaviour text turns into one mode per ad kind. A table of cases runs through the
 * parser with a callback that collects its log lines, and a separate test reads the same syntax
 * from an environment variable. Bad entries are logged and passed over, so good ones beside them
 * still count.
 */
#include "platform/sdk/AdNetworkConfig.h"
#include "support/Env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace quintaro {
namespace {

struct ParseCase {
  const char* text;
  std::array<AdMode, AD_KIND_COUNT> modes;  // banner, interstitial, video, rewarded
  int ignored;                              // debug-log lines expected
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

constexpr auto F = AdMode::Fill;
constexpr auto N = AdMode::NoFill;
constexpr auto L = AdMode::FailLoad;
constexpr auto S = AdMode::FailShow;

class ParseAdBehaviourTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAdBehaviourTest, SetsNamedKindsAndLogsEachBadEntry) {
  const ParseCase& c = GetParam();
  std::vector<std::string> log;
  AdBehaviour b = ParseAdBehaviour(c.text, [&](std::string_view line) { log.emplace_back(line); });
  EXPECT_EQ(b.modes, c.modes);
  EXPECT_EQ(static_cast<int>(log.size()), c.ignored);
  // Cases such as "video=no\nfill\r" hold line breaks, so this proves that an entry quoted in the
  // log cannot split its line in two.
  for (const auto& line : log) {
    EXPECT_EQ(line.rfind("QUINTARO_ADS: ignoring ", 0), 0u) << line;
    EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << line;
  }
}

// Unnamed kinds stay at fill and a later entry for the same kind wins. For a banner, fail-show is
// refused: the last-but-one case logs that entry and still takes fail-load.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParseAdBehaviourTest,
    ::testing::Values(ParseCase{"", {F, F, F, F}, 0},
                      ParseCase{"banner=fill,interstitial=nofill,video=fail-show,rewarded=fill", {F, N, S, F}, 0},
                      ParseCase{" video = fail-load , rewarded=nofill ", {F, F, L, N}, 0},
                      ParseCase{"interstitial=nofill,interstitial=fail-show", {F, S, F, F}, 0},
                      ParseCase{",,banner=nofill,", {N, F, F, F}, 0},
                      ParseCase{"popup=nofill,video=nofill", {F, F, N, F}, 1},
                      ParseCase{"video=sometimes", {F, F, F, F}, 1},
                      ParseCase{"VIDEO=nofill", {F, F, F, F}, 1},
                      ParseCase{"rewarded", {F, F, F, F}, 1},
                      ParseCase{"banner=fail-show,banner=fail-load", {L, F, F, F}, 1},
                      ParseCase{"video=no\nfill\r,banner=nofill", {N, F, F, F}, 1}));

TEST(AdBehaviourFromEnvironment, ReadsQuintaroAdsAndFillsWhenUnset) {
  const char* saved = std::getenv(AD_BEHAVIOUR_ENV);
  // Copied because the pointer from getenv may stop being valid once the variable changes. If it
  // was unset before, the UnsetEnv below already leaves it so.
  std::string savedValue = saved ? saved : "";

  quintaro::testing_support::SetEnv(AD_BEHAVIOUR_ENV, "interstitial=fail-load,rewarded=fail-show");
  EXPECT_EQ(AdBehaviourFromEnvironment().modes, (std::array<AdMode, AD_KIND_COUNT>{F, L, F, S}));
  quintaro::testing_support::UnsetEnv(AD_BEHAVIOUR_ENV);
  EXPECT_EQ(AdBehaviourFromEnvironment().modes, (std::array<AdMode, AD_KIND_COUNT>{F, F, F, F}));

  if (saved) quintaro::testing_support::SetEnv(AD_BEHAVIOUR_ENV, savedValue.c_str());
}

}  // namespace
}  // namespace quintaro
