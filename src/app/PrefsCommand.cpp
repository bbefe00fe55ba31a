#include <cstdio>

#include "app/Cli.h"

namespace quintaro::cli {

int RunPrefs(const Args&) {
  std::fprintf(stderr, "quintaro: not built yet\n");
  return 2;
}

}  // namespace quintaro::cli
