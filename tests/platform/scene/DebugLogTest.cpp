/*
 * Checks where debug lines end up and how much room they may take on disk. Each test picks a
 * destination, either directly with SetDebugLogFile or through QUINTARO_DEBUG_LOG and
 * ConfigureDebugLog, writes with DebugLog and reads the result back. The destination outlives a
 * single test, so the fixture resets it afterwards. Nothing is flushed or closed before reading,
 * so a line has to be in the file once DebugLog returns.
 */
#include "platform/scene/DebugLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/Env.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes when the file does not exist.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sets QUINTARO_DEBUG_LOG for one test and puts the log back on stderr afterwards.
class DebugLogTest : public ::testing::Test {
 protected:
  void SetEnv(const char* value) {
    if (value)
      quintaro::testing_support::SetEnv("QUINTARO_DEBUG_LOG", value);
    else
      quintaro::testing_support::UnsetEnv("QUINTARO_DEBUG_LOG");
  }
  void TearDown() override {
    // Runs before dir_ is destroyed, so the log has left the temporary directory by then.
    quintaro::testing_support::UnsetEnv("QUINTARO_DEBUG_LOG");
    SetDebugLogToStderr();
  }
  test::TempDir dir_;
};

TEST_F(DebugLogTest, TheFileStaysUnderItsBoundWithOneOlderFile) {
  const auto file = dir_.path() / "debug.log";
  SetDebugLogFile(file, 200);
  for (int i = 0; i < 12; ++i) DebugLog("line " + std::to_string(i) + " " + std::string(30, 'x'));
  const std::string now = Slurp(file), older = Slurp(dir_.path() / "debug.log.1");
  EXPECT_LE(now.size(), 200u);
  EXPECT_LE(older.size(), 200u);
  EXPECT_FALSE(older.empty());
  EXPECT_NE(now.find("line 11 "), std::string::npos) << "the newest line is in the current file";
  EXPECT_EQ(now.find("line 0 "), std::string::npos);
  EXPECT_EQ(older.find("line 0 "), std::string::npos) << "only one older file is kept";
  // A new log picks up where the file was: the bound holds across runs.
  SetDebugLogFile(file, 200);
  DebugLog("after a restart");
  EXPECT_LE(Slurp(file).size(), 200u);
  EXPECT_NE(Slurp(file).find("after a restart"), std::string::npos);
}

TEST_F(DebugLogTest, ALogThatCannotBeWrittenIsDroppedQuietly) {
  // A directory where the file should be: nothing can be opened, and nothing else breaks.
  std::filesystem::create_directories(dir_.path() / "debug.log");
  SetDebugLogFile(dir_.path() / "debug.log", 100);
  // 400 bytes against a bound of 100: enough to call for a rollover, which must not rename the
  // directory to debug.log.1.
  for (int i = 0; i < 10; ++i) DebugLog(std::string(40, 'x'));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "debug.log"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "debug.log.1"));
}

TEST_F(DebugLogTest, TheDataDirectoryHoldsItUnlessTheEnvironmentSaysOtherwise) {
  const auto data = dir_.path() / "data";
  SetEnv(nullptr);
  ConfigureDebugLog(data);
  DebugLog("to the data directory");
  EXPECT_NE(Slurp(data / "debug.log").find("to the data directory"), std::string::npos);

  const auto chosen = dir_.path() / "elsewhere.log";
  SetEnv(chosen.string().c_str());
  // Changing the variable is followed by a new ConfigureDebugLog call each time, as that call
  // applies it.
  ConfigureDebugLog(data);
  DebugLog("to the chosen file");
  EXPECT_NE(Slurp(chosen).find("to the chosen file"), std::string::npos);
  EXPECT_EQ(Slurp(data / "debug.log").find("to the chosen file"), std::string::npos);

  SetEnv("off");
  ConfigureDebugLog(data);
  DebugLog("nowhere");
  EXPECT_EQ(Slurp(chosen).find("nowhere"), std::string::npos);
  EXPECT_EQ(Slurp(data / "debug.log").find("nowhere"), std::string::npos);

  SetEnv("stderr");
  ConfigureDebugLog(data);
  ::testing::internal::CaptureStderr();
  DebugLog("on the terminal");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("on the terminal"), std::string::npos);
}

}  // namespace
}  // namespace quintaro
