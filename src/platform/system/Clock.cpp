/*
 * Converts between UTC, local time and the stored date-time text. The system clock derives its
 * zone offset afresh for each moment, while the virtual clock adds or subtracts one fixed offset.
 * Formatting clamps to the range that four-digit years can hold, and parsing accepts only real
 * calendar dates and times.
 */
#include "platform/system/Clock.h"
#include "platform/system/ClockSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <ctime>

namespace quintaro {

using namespace std::chrono;

UtcTime SystemClock::UtcNow() const { return time_point_cast<Ticks>(system_clock::now()); }

namespace {
seconds SystemOffsetAt(UtcTime t) {
  const std::time_t tt = system_clock::to_time_t(time_point_cast<system_clock::duration>(t));
  std::tm local{};
  std::tm utc{};
  // With no breakdown available the offset is zero, so local time equals UTC.
  if (!LocalAndUtcOf(tt, &local, &utc)) return seconds(0);
  // Both broken-down forms read back as UTC give the offset including daylight saving.
  return seconds(UtcCalendarToTime(&local) - UtcCalendarToTime(&utc));
}
}  // namespace

LocalTime SystemClock::ToLocal(UtcTime t) const {
  return LocalTime(t.time_since_epoch() + SystemOffsetAt(t));
}

UtcTime SystemClock::ToUtc(LocalTime t) const {
  // Two passes settle the offset across a daylight-saving change.
  UtcTime guess(t.time_since_epoch());
  // Say the offset goes from +1 h to +2 h at 01:00 UTC and the local time is 01:30. Reading it as
  // UTC finds +2 h and gives 23:30 the day before; the offset there is +1 h, so the second pass
  // gives the right 00:30.
  guess = UtcTime(t.time_since_epoch() - SystemOffsetAt(guess));
  return UtcTime(t.time_since_epoch() - SystemOffsetAt(guess));
}

LocalTime VirtualClock::ToLocal(UtcTime t) const { return LocalTime(t.time_since_epoch() + offset_); }
UtcTime VirtualClock::ToUtc(LocalTime t) const { return UtcTime(t.time_since_epoch() - offset_); }

UtcTime EarliestStoredMoment() { return UtcTime(sys_days{year{0} / January / 1}); }
UtcTime LatestStoredMoment() {
  return UtcTime(sys_days{year{9999} / December / 31} + hours{23} + minutes{59} + seconds{59});
}

std::string FormatDateTime(UtcTime t) {
  // The text has four digits for the year: a moment outside them is written as the nearest one
  // that reads back, never as a text the parser refuses.
  t = std::clamp(t, EarliestStoredMoment(), LatestStoredMoment());
  // floor rounds toward the past, also before 1970: half a second before the epoch is written as
  // 23:59:59 of 31 December 1969, and the time of day never goes negative.
  const auto secs = floor<seconds>(t);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(hms.hours().count()), static_cast<long long>(hms.minutes().count()),
                static_cast<long long>(hms.seconds().count()));
  return buf;
}

std::optional<UtcTime> ParseDateTime(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // The mark goes before the length check, which wants exactly 19 characters. The fixed positions
  // read below depend on that check.
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto num = [&](std::size_t pos, std::size_t len, int& out) {
    // from_chars alone would take a minus sign or stop early at a non-digit, so each character is
    // checked first.
    for (std::size_t i = pos; i < pos + len; ++i)
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return std::from_chars(text.data() + pos, text.data() + pos + len, out).ec == std::errc{};
  };
  int y, mo, d, h, mi, s;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, s))
    return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses dates such as 30 February. The digit check already rules out negative values, so
  // only upper bounds are tested; a leap second written as 60 is refused.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return UtcTime(sys_days{ymd} + hours{h} + minutes{mi} + seconds{s});
}

}  // namespace quintaro
