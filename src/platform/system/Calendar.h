// Calendar helpers over Clock.h's times: the time-span text of the countdowns and the year
// arithmetic of the notification schedule.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/Clock.h"

namespace quintaro {

// A time span written with a custom pattern: "d"/"dd"... whole days, "h"/"hh" the hours part
// (0..23) when the pattern has a day part, else the whole hours (26 h is "26", not "02", so a
// countdown never shows a false time), "m"/"mm" minutes, "s"/"ss" seconds, "f".."fffffff" fractions (truncated), '\' makes
// the next character literal, '...' or "..." quote literals. Parts are truncated toward zero; a
// negative span is written by its absolute value (the countdowns never show one).
// FormatTimeSpan(Ticks(3h + 4min + 5.9s), "hh\\:mm\\:ss") == "03:04:05".
// An unknown pattern letter is copied as it is.
std::string FormatTimeSpan(Ticks span, std::string_view pattern);

int YearOf(LocalTime t);
int DayOfYear(LocalTime t);  // 1..366
// Same month, day and time of day, `years` later (29 February becomes 28 February).
LocalTime AddYears(LocalTime t, int years);
UtcTime AddYears(UtcTime t, int years);

}  // namespace quintaro
