// Faults some tests inject through POSIX-only means: a forked writer killed at a chosen point, a
// mount namespace of its own, a preloaded library. On Windows those tests are skipped, saying so.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define QUINTARO_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "POSIX only: " << why
#else
#define QUINTARO_SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif
