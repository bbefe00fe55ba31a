// The debug log as support reads it: a full session through the real program (a store kept aside,
// the promotion refused, videos that do not load, a refused rewarded press, an interstitial that
// fails to show, a sign-in and a reported score, and a second start whose store cannot be saved)
// leaves one dated line for each event, and nothing secret: no pass phrase, no salt, no entry name
// and no stored value as it is kept in the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "platform/system/BuildSettings.h"
#include "platform/system/Clock.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

#ifndef _WIN32
test::ProgramSetting Setting() {
  return {{{"QUINTARO_DEBUG_LOG", std::nullopt},
           // Nothing listens there: the promotion's request is refused.
           {"QUINTARO_PROMO_HOST", "127.0.0.1:22017"},
           {"QUINTARO_ADS", "interstitial=fail-show,video=fail-load,rewarded=nofill"},
           {"QUINTARO_GAMES", "signed-in"},
           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quintaro-test-bus"}},
          {}};
}

bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }
#endif

TEST(SupportLog, AFullSessionLeavesADatedLineForEachEventAndNoSecret) {
#ifdef _WIN32
  GTEST_SKIP() << "the unsaved start runs in a mount namespace of its own";
#else
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  WriteFile(data / "prefs.sqlite", std::string(3000, 'x'));  // not a database: kept aside at start
  const std::string exe = QUINTARO_EXE;
  WriteFile(dir / "brief.txt", "wait 1\nquit\n");
  ASSERT_EQ(test::RunProgram(exe, {"--headless", "--data-dir", data.string(), "--script", (dir / "brief.txt").string()},
                             Setting())
                .exit_code,
            0);
  // From the seventh start on the promotion is checked at start, in place of the rules.
  ASSERT_EQ(test::RunProgram(exe, {"prefs", "--data-dir", data.string(), "set", "OpenCount", "7"}, Setting()).exit_code, 0);
  // Seed 4's first spin wins: a score to report.
  WriteFile(dir / "session.txt", "wait 3\ntap spin\nwait 10\ntap free\ntap video\ntap close\nwait 3\npause\nquit\n");
  const auto played = test::RunProgram(exe,
                                       {"--headless", "--seed", "4", "--data-dir", data.string(), "--script",
                                        (dir / "session.txt").string()},
                                       Setting());
  ASSERT_EQ(played.exit_code, 0) << played.err;

  // The second start cannot save: its store file is read-only (a bind mount of its own).
  bool unsaved = false;
  if (::geteuid() == 0 && fs::exists("/usr/bin/unshare")) {
    WriteFile(dir / "short.txt", "tap spin\nwait 8\nquit\n");
    const std::string run = "D=" + data.string() +
                            "; { mount --bind $D/prefs.sqlite $D/prefs.sqlite && mount -o remount,bind,ro "
                            "$D/prefs.sqlite; } 2>/dev/null || exit 99; " +
                            exe + " --headless --seed 5 --data-dir $D --script " + (dir / "short.txt").string();
    const auto r = test::RunProgram("/usr/bin/unshare", {"-m", "sh", "-c", run}, Setting());
    unsaved = r.exit_code != 99;
    EXPECT_TRUE(!unsaved || r.exit_code == 0) << r.err;
  }

  const std::string log = ReadFile(data / "debug.log");
  std::istringstream lines(log);
  const std::regex dated(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d{4} \[quintaro( [0-9.]+)?\] .+)");
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_match(line, dated)) << line;
  EXPECT_GT(count, 10);

  EXPECT_TRUE(Has(log, "run: Quintaro " QUINTARO_VERSION " headless session; system ")) << log;
  EXPECT_TRUE(Has(log, "data dir " + data.string() + "; store opened")) << log;
  EXPECT_TRUE(Has(log, "could not be used (file is not a database); kept it as prefs.sqlite.broken-"))
      << "the broken store kept aside, in the run's first line";
  EXPECT_TRUE(Has(log, "promotion: not shown: ")) << log;
  EXPECT_TRUE(Has(log, "ad: video Android_Interstitial failed to load: the ad server could not be reached")) << log;
  EXPECT_TRUE(Has(log, "ad: rewarded Android_Rewarded failed to load: no fill")) << log;
  EXPECT_TRUE(Has(log, "ad: rewarded press refused: no video is loaded")) << log;
  EXPECT_TRUE(Has(log, "ad: interstitial ")) << log;
  EXPECT_TRUE(Has(log, " failed to show: the interstitial could not be shown")) << log;
  EXPECT_TRUE(Has(log, "game services: silent sign-in: success")) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(game services: score \d+ for \S+ reported)"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(notifications scheduled at pause: (\d+ )+.*1 2; not scheduled)")))
      << log;
  if (unsaved) {
    EXPECT_TRUE(Has(log, "store: progress cannot be saved: ")) << log;
  }

  // Nothing secret: the store's phrases and salt, and every entry as the file keeps it.
  for (const std::string_view secret :
       {settings::PrefsKeyPhrase(), settings::PrefsValuePhrase(), settings::PrefsSaltHex()})
    EXPECT_FALSE(Has(log, std::string(secret))) << "a store secret is in the log";
  auto store = SqliteStore::OpenInUse(data);
  ASSERT_TRUE(store.store) << store.error;
  const auto entries = store.store->AllEntries();
  EXPECT_GT(entries.size(), 5u);
  for (const auto& [name, value] : entries) {
    EXPECT_FALSE(Has(log, name)) << "an entry name is in the log: " << name;
    EXPECT_FALSE(Has(log, value)) << "a stored value is in the log: " << value;
  }
#endif
}

}  // namespace
}  // namespace quintaro
