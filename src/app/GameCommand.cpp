/*
 * Refuses to play: arguments are ignored, stderr gets one line, exit code 2.
 */
#include <cstdio>

#include "app/Cli.h"

namespace quintaro::cli {

int RunGame(const Args&) {
  std::fprintf(stderr, "quintaro: the game is not playable yet; try 'quintaro par' or 'quintaro prefs'\n");
  return 2;
}

}  // namespace quintaro::cli
