// A test program run through the launcher by the ForkServer checks (tests/CMakeLists.txt): the
// test runs with the launcher's environment, directory and streams, and its failure or crash is
// the launcher's. The DISABLED_ tests are run only by those checks, which expect them to fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST(ForkServerProbe, SeesTheLaunchersEnvironmentDirectoryAndStreams) {
  const char* probe = std::getenv("QUINTARO_FORK_PROBE");
  ASSERT_NE(probe, nullptr);
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), probe);
  std::printf("probe output reaches the launcher's stdout\n");
}

TEST(ForkServerProbe, DISABLED_Fails) { FAIL() << "as the check expects"; }

TEST(ForkServerProbe, DISABLED_Crashes) { std::abort(); }
