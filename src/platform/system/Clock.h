// Clock and calendar. Game code never reads the wall clock itself: it asks a Clock, and the
// headless driver and tests hand it a VirtualClock they step exactly.
// Times are 100 ns ticks (the resolution the countdowns are written for).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintaro {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using UtcTime = std::chrono::sys_time<Ticks>;
using LocalTime = std::chrono::local_time<Ticks>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual UtcTime UtcNow() const = 0;
  // Local wall-clock time for a UTC moment (the system time zone, or a fixed offset).
  virtual LocalTime ToLocal(UtcTime t) const = 0;
  virtual UtcTime ToUtc(LocalTime t) const = 0;
  LocalTime LocalNow() const { return ToLocal(UtcNow()); }
};

class SystemClock final : public Clock {
 public:
  UtcTime UtcNow() const override;
  LocalTime ToLocal(UtcTime t) const override;
  UtcTime ToUtc(LocalTime t) const override;
};

// Settable "now"; local time is UTC plus a fixed offset (0 unless set).
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(UtcTime now = {}) : now_(now) {}
  UtcTime UtcNow() const override { return now_; }
  LocalTime ToLocal(UtcTime t) const override;
  UtcTime ToUtc(LocalTime t) const override;
  void Set(UtcTime now) { now_ = now; }
  void Advance(Ticks d) { now_ += d; }
  void AdvanceSeconds(double s) { now_ += Ticks(static_cast<std::int64_t>(s * 10'000'000.0 + (s >= 0 ? 0.5 : -0.5))); }
  void SetLocalOffset(std::chrono::seconds offset) { offset_ = offset; }

 private:
  UtcTime now_;
  std::chrono::seconds offset_{0};
};

// The stored date-time text form: "yyyy-MM-dd HH:mm:ss" (whole seconds, no zone mark). Years have
// four digits, so a moment before the first or after the last of them is written as that first or
// last second: every text written here reads back.
std::string FormatDateTime(UtcTime t);
UtcTime EarliestStoredMoment();  // 0000-01-01 00:00:00
UtcTime LatestStoredMoment();    // 9999-12-31 23:59:59
// Parses the form above (also accepts a 'T' separator and a trailing 'Z' from the command line).
std::optional<UtcTime> ParseDateTime(std::string_view text);

}  // namespace quintaro
