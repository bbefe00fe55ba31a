#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "support/Env.h"

namespace quintaro {

TEST(Clock, DateTimeTextRoundTripsToWholeSeconds) {
  auto t = ParseDateTime("2026-12-23T10:00:00Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(FormatDateTime(*t), "2026-12-23 10:00:00");
  EXPECT_EQ(ParseDateTime(FormatDateTime(*t + Ticks(12'345'678))), *t + std::chrono::seconds(1));
  for (const char* bad : {"", "2026-13-01 00:00:00", "2026-02-30 00:00:00", "2026-12-23 24:00:00", "tomorrow",
                          "2026-12-23 10:00"})
    EXPECT_FALSE(ParseDateTime(bad)) << bad;
  // Past either end of the four-digit years, the text is that end, which still reads back.
  const UtcTime late = *ParseDateTime("9999-12-31 12:00:00") + std::chrono::days(2);
  const UtcTime early = *ParseDateTime("0000-01-01 00:00:00") - std::chrono::seconds(1);
  EXPECT_EQ(FormatDateTime(late), "9999-12-31 23:59:59");
  EXPECT_EQ(FormatDateTime(early), "0000-01-01 00:00:00");
  EXPECT_TRUE(ParseDateTime(FormatDateTime(late)));
}

// The system clock follows the system time zone, daylight saving included, both ways. TZ names
// a fixed zone the same way to the C libraries of Linux and Windows.
TEST(Clock, SystemClockFollowsTheTimeZoneAndItsDaylightSaving) {
  const auto zone = [](const std::optional<std::string>& tz) {
    if (tz) testing_support::SetEnv("TZ", *tz);
    else testing_support::UnsetEnv("TZ");
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
  };
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    const char* tz;
    const char* utc;
    int offset_hours;
  };
  const Case cases[] = {
    {"XYZ-3", "2026-01-15T12:00:00Z", 3},
    {"XYZ+5", "2026-07-15T12:00:00Z", -5},
#ifndef _WIN32  // Windows C runtimes differ on TZ's daylight-saving dates (wine's applies none)
    {"EST5EDT", "2026-01-15T12:00:00Z", -5},
    {"EST5EDT", "2026-07-15T12:00:00Z", -4},
#endif
  };
  SystemClock clock;
  for (const Case& c : cases) {
    zone(c.tz);
    const UtcTime t = *ParseDateTime(c.utc);
    EXPECT_EQ(clock.ToLocal(t).time_since_epoch() - t.time_since_epoch(), std::chrono::hours(c.offset_hours))
        << c.tz << " " << c.utc;
    EXPECT_EQ(clock.ToUtc(clock.ToLocal(t)), t) << c.tz << " " << c.utc;
  }
  zone(before);
}

TEST(Clock, EveryWrittenMomentReadsBackWithinTheFourDigitYears) {
  using namespace std::chrono;
  const UtcTime last = *ParseDateTime("9999-12-31 23:59:59");
  const UtcTime first = *ParseDateTime("0000-01-01 00:00:00");
  const struct {
    UtcTime moment;
    UtcTime reads;
  } cases[] = {
      {last, last},
      {last + hours(4), last},  // collected late on the last day of 9999: year 10000
      {last + days(400 * 365), last},
      {first, first},
      {first - seconds(1), first},
      {first - days(3000), first},
  };
  for (const auto& c : cases) {
    const std::string text = FormatDateTime(c.moment);
    EXPECT_EQ(text.size(), 19u) << text;
    EXPECT_EQ(ParseDateTime(text), c.reads) << text;
  }
  EXPECT_EQ(LatestStoredMoment(), last);
  EXPECT_EQ(EarliestStoredMoment(), first);
}

}  // namespace quintaro
