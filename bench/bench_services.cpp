// The per-frame cost of the engagement services when nothing is happening: the frame loop polls
// the notification schedule, the HTTP engine and the game-services client every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/net/Http.h"
#include "platform/sdk/GameServices.h"
#include "platform/sdk/Notifications.h"

namespace {

using namespace quintaro;

struct Dir {
  Dir() {
    std::string p = (std::filesystem::temp_directory_path() / "quintaro-bench-XXXXXX").string();
    if (::mkdtemp(p.data())) path = p;
  }
  ~Dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

void BM_NotificationPollNothingDue(benchmark::State& state) {
  Dir dir;
  std::string error;
  auto s = SqliteNotificationService::Open(dir.path, &error);
  const LocalTime fire = *ParseLocalDateTime("2030-01-01 12:00:00");
  for (int id = 1; id <= 25; ++id) s->Send(id, NotificationContent{"Quintaro", "text", "icon_1", "icon_0", fire}, "default_channel");
  const LocalTime now = *ParseLocalDateTime("2026-05-01 12:00:00");
  for (auto _ : state) benchmark::DoNotOptimize(s->Poll(now));
}
BENCHMARK(BM_NotificationPollNothingDue);

void BM_HttpPollIdle(benchmark::State& state) {
  Http http{HttpOptions{}};
  for (auto _ : state) http.Poll();
}
BENCHMARK(BM_HttpPollIdle);

void BM_GameServicesPollIdle(benchmark::State& state) {
  Dir dir;
  VirtualClock clock;
  LocalGameServices g(dir.path, GameServicesConfig{}, clock);
  for (auto _ : state) g.Poll();
}
BENCHMARK(BM_GameServicesPollIdle);

// A full pause's worth of schedule writes (25 rows), the work done when the app goes to the background.
void BM_NotificationReplaceSchedule(benchmark::State& state) {
  Dir dir;
  std::string error;
  auto s = SqliteNotificationService::Open(dir.path, &error);
  LocalTime fire = *ParseLocalDateTime("2030-01-01 12:00:00");
  for (auto _ : state) {
    fire += std::chrono::seconds(1);
    for (int id = 1; id <= 25; ++id) {
      const NotificationContent c{"Quintaro", "text", "icon_1", "icon_0", fire};
      if (s->Status(id) == NotificationStatus::Scheduled)
        s->Update(id, c, "default_channel");
      else
        s->Send(id, c, "default_channel");
    }
  }
}
BENCHMARK(BM_NotificationReplaceSchedule)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
