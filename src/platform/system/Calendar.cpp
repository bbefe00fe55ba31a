/*
 * Formats time spans by a pattern and does calendar arithmetic on whole days. FormatTimeSpan
 * splits the span into units, asking ShowsDays whether the hours must absorb the days, then walks
 * the pattern one run of equal characters at a time. The date functions round a time down to its
 * day and work on that day's calendar fields.
 */
#include "platform/system/Calendar.h"

#include <cstdint>
#include <cstdio>

namespace quintaro {

using namespace std::chrono;

namespace {
void AppendNumber(std::string& out, std::int64_t v, int minDigits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", minDigits, static_cast<long long>(v));
  out += buf;
}

// Whether the pattern writes whole days anywhere (a 'd' that is not escaped or quoted).
bool ShowsDays(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = pattern.find(c, i + 1);
      // FormatTimeSpan takes everything after an unclosed quote as literal text, so no 'd' in it
      // counts; the two scans must agree.
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == 'd') {
      return true;
    }
  }
  return false;
}
}  // namespace

std::string FormatTimeSpan(Ticks span, std::string_view pattern) {
  std::int64_t t = span.count();
  // The sign is dropped. INT64_MIN has no positive counterpart, so it becomes INT64_MAX, one tick
  // short.
  if (t < 0) t = t == INT64_MIN ? INT64_MAX : -t;
  constexpr std::int64_t TPS = 10'000'000;
  // For 1 day 2 hours, "d hh" gives "1 02" but "hh:mm" gives "26:00".
  const std::int64_t days = t / (TPS * 86400);
  // Without a day part the hours carry the whole days: a countdown never shows a day less than it means.
  const std::int64_t hours = ShowsDays(pattern) ? (t / (TPS * 3600)) % 24 : t / (TPS * 3600);
  const std::int64_t mins = (t / (TPS * 60)) % 60;
  const std::int64_t secs = (t / TPS) % 60;
  const std::int64_t frac = t % TPS;  // 7 digits

  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'd': AppendNumber(out, days, static_cast<int>(run)); break;
      case 'h': AppendNumber(out, hours, run >= 2 ? 2 : 1); break;
      case 'm': AppendNumber(out, mins, run >= 2 ? 2 : 1); break;
      case 's': AppendNumber(out, secs, run >= 2 ? 2 : 1); break;
      case 'f': {
        const int n = static_cast<int>(std::min<std::size_t>(run, 7));
        std::int64_t f = frac;
        // Cuts digits instead of rounding: with 1234567 ticks, "fff" divides four times and prints
        // 123. Zero padding keeps 50000 ticks as 005.
        for (int k = 7; k > n; --k) f /= 10;
        AppendNumber(out, f, n);
        break;
      }
      case '\\':
        if (i + 1 < pattern.size()) out += pattern[i + 1];
        i += 2;
        continue;
      case '\'':
      case '"': {
        const std::size_t end = pattern.find(c, i + 1);
        const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
        out.append(pattern.substr(i + 1, stop - i - 1));
        i = stop + 1;
        continue;
      }
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

// floor, unlike a truncating cast, keeps times before 1970 on their own day.
int YearOf(LocalTime t) { return static_cast<int>(year_month_day{floor<days>(t)}.year()); }

int DayOfYear(LocalTime t) {
  const auto d = floor<days>(t);
  const year_month_day ymd{d};
  return static_cast<int>((d - local_days{ymd.year() / January / 1}).count()) + 1;
}

LocalTime AddYears(LocalTime t, int years) {
  const auto d = floor<days>(t);
  const auto tod = t - d;
  year_month_day ymd{d};
  ymd += std::chrono::years{years};
  if (!ymd.ok()) ymd = ymd.year() / ymd.month() / last;  // 29 February in a common year
  return LocalTime(local_days{ymd} + tod);
}

UtcTime AddYears(UtcTime t, int years) {
  // Relabels the UTC count as local time without any zone shift, so both overloads share one
  // calendar rule.
  return UtcTime(AddYears(LocalTime(t.time_since_epoch()), years).time_since_epoch());
}

}  // namespace quintaro
