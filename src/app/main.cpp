/*
 * Picks what to run from the first argument alone and returns its exit code; anything unrecognised
 * there goes to the game.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "app/Cli.h"

int main(int argc, char** argv) {
  quintaro::cli::Args args(argv + 1, argv + argc);
  try {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
      quintaro::cli::PrintUsage();
      return 0;
    }
    if (!args.empty() && args[0] == "--version") {
      quintaro::cli::PrintVersion();
      return 0;
    }
    // The command's own name is dropped, so it sees only its arguments; RunGame below gets the
    // whole list.
    if (!args.empty() && args[0] == "par") return quintaro::cli::RunPar({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "fairness") return quintaro::cli::RunFairness({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "prefs") return quintaro::cli::RunPrefs({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "notifications")
      return quintaro::cli::RunNotifications({args.begin() + 1, args.end()});
    return quintaro::cli::RunGame(args);
  } catch (const std::exception& e) {
    // Standard exceptions that escape a command end here as exit code 1.
    std::fprintf(stderr, "quintaro: %s\n", e.what());
    return 1;
  }
}
