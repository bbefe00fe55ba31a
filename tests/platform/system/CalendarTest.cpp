#include "platform/system/Calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/system/NumberFormat.h"
#include "support/CaseNames.h"
#include "support/Env.h"

namespace quintaro {
namespace {

using namespace std::chrono;

struct SpanCase {
  const char* name;
  Ticks span;
  const char* pattern;
  const char* text;
};
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class TimeSpanText : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TimeSpanText, Formats) { EXPECT_EQ(FormatTimeSpan(GetParam().span, GetParam().pattern), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Calendar, TimeSpanText,
    ::testing::Values(
        SpanCase{"countdown", hours(3) + minutes(4) + seconds(5) + milliseconds(999), "hh\\:mm\\:ss", "03:04:05"},
        SpanCase{"ten minutes", minutes(10), "hh\\:mm\\:ss", "00:10:00"},
        SpanCase{"without a day part the hours carry the days", hours(26), "hh\\:mm\\:ss", "26:00:00"},
        SpanCase{"a whole day", hours(24), "hh\\:mm\\:ss", "24:00:00"},
        SpanCase{"a quoted d is no day part", hours(26), "hh'd'", "26d"},
        SpanCase{"just under a day", hours(24) - seconds(1), "hh\\:mm\\:ss", "23:59:59"},
        SpanCase{"a part of a second", milliseconds(400), "hh\\:mm\\:ss", "00:00:00"},
        SpanCase{"days when asked", hours(50), "d\\.hh", "2.02"},
        SpanCase{"single letters", minutes(65) + seconds(7), "h:m:s", "1:5:7"},
        SpanCase{"fractions truncate", milliseconds(1234), "s\\.fff", "1.234"},
        SpanCase{"quoted literal", minutes(2), "mm' min'", "02 min"},
        SpanCase{"negative by its size", -minutes(1), "hh\\:mm\\:ss", "00:01:00"}),
    test::CaseName{});

TEST(Calendar, YearsAndDaysOfYear) {
  const auto t = LocalTime(local_days{2024y / December / 31} + hours(13));
  EXPECT_EQ(YearOf(t), 2024);
  EXPECT_EQ(DayOfYear(t), 366);
  EXPECT_EQ(DayOfYear(LocalTime(local_days{2025y / January / 1})), 1);
  const auto leap = LocalTime(local_days{2024y / February / 29} + hours(8));
  EXPECT_EQ(AddYears(leap, 1), LocalTime(local_days{2025y / February / 28} + hours(8)));
  EXPECT_EQ(AddYears(leap, 4), leap + days(366 + 365 + 365 + 365));
  const UtcTime u = *ParseDateTime("2026-03-17 12:30:00");
  EXPECT_EQ(FormatDateTime(AddYears(u, 1)), "2027-03-17 12:30:00");
}

struct AmountCase {
  const char* locale;
  std::int64_t value;
  const char* text;
};
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.locale << " " << c.value; }

class Amounts : public ::testing::TestWithParam<AmountCase> {
 protected:
  void TearDown() override { SetNumberLocale(""); }
};

TEST_P(Amounts, GroupInThreesWithTheLocaleSeparator) {
  SetNumberLocale(GetParam().locale);
  EXPECT_EQ(FormatAmount(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Calendar, Amounts,
                         ::testing::Values(AmountCase{"en_US", 0, "0"}, AmountCase{"en_US", 999, "999"},
                                           AmountCase{"en_US", 1500, "1,500"},
                                           AmountCase{"en_US", 888888888, "888,888,888"},
                                           AmountCase{"en_US", -1234, "-1,234"},
                                           AmountCase{"en_US", 9007199254740993, "9,007,199,254,740,993"},
                                           AmountCase{"en_US", INT64_MIN, "-9,223,372,036,854,775,808"},
                                           AmountCase{"de_DE", 1234567, "1.234.567"},
                                           // Latin digits, also where the locale's own are others.
                                           AmountCase{"ar_EG", 0, "0"}, AmountCase{"ar_EG", 999, "999"},
                                           AmountCase{"ar_EG", 1234567, "1,234,567"},
                                           AmountCase{"fa_IR", 1500, "1,500"},
                                           AmountCase{"hi_IN@numbers=deva", 1234, "1,234"},
                                           // Spanish groups four-digit numbers only with a custom pattern.
                                           AmountCase{"es_ES", 1500, "1.500"}));

TEST(Calendar, CAndPosixLocalesFormatAsEnglish) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  for (const char* loc : {"C", "POSIX", "C.UTF-8"}) {
    quintaro::testing_support::SetEnv("LC_ALL", loc);
    EXPECT_EQ(FormatAmount(1234567), "1,234,567") << loc;
  }
  quintaro::testing_support::SetEnv("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(FormatAmount(1500), "1.500");
  if (old)
    quintaro::testing_support::SetEnv("LC_ALL", saved.c_str());
  else
    quintaro::testing_support::UnsetEnv("LC_ALL");
}

}  // namespace
}  // namespace quintaro
