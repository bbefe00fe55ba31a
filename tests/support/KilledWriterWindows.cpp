/*
 * Starts the test executable again, filtered to the current test, with the directory in an
 * environment variable. The second process reaches the same call, sees the variable, does the work
 * and ends itself; its exit code tells the first process which WriterEnd to return. Test code
 * ahead of the call therefore runs in both processes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/KilledWriter.h"
#include "support/RunProgram.h"

namespace quintaro::test {

namespace {

constexpr const char* DIR_VARIABLE = "QUINTARO_KILLED_WRITER_DIR";
// Must stay different from 1, which reports work that failed.
constexpr UINT KILLED = 137;

std::string Narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

WriterEnd RunKilledWriter(const std::filesystem::path& dir, const std::function<bool(const std::filesystem::path&)>& work) {
  // This test comes first, or the second process would start a third.
  if (const wchar_t* given = _wgetenv(L"QUINTARO_KILLED_WRITER_DIR"); given && *given) {
    // The writer's own process: the work, then the kill.
    if (!work(std::filesystem::path(given))) TerminateProcess(GetCurrentProcess(), 1);
    TerminateProcess(GetCurrentProcess(), KILLED);
  }
  std::wstring exe(MAX_PATH, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  // There is a current test only while one runs, so call this from a test body.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string only = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // The run's sharding would leave the one test out of the writer's run.
  const ProgramSetting setting{{{DIR_VARIABLE, Narrow(dir.native())},
                                {"GTEST_TOTAL_SHARDS", std::nullopt},
                                {"GTEST_SHARD_INDEX", std::nullopt},
                                {"GTEST_SHARD_STATUS_FILE", std::nullopt}},
                               {}};
  const ProgramResult r = RunProgram(Narrow(exe), {only}, setting);
  if (r.exit_code == static_cast<int>(KILLED)) return WriterEnd::Killed;
  // Other codes, such as the -1 of a program that never started, count as NotStarted.
  return r.exit_code == 1 ? WriterEnd::FailedBeforeTheKill : WriterEnd::NotStarted;
}

}  // namespace quintaro::test
