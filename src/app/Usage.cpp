/*
 * Prints the two fixed texts of the command line, the version and the help, to standard output.
 * Neither function reads arguments or returns a status: main() picks one from the first argument
 * and exits with 0 after it. The help is written out by hand, so a flag, key or script command
 * that changes elsewhere has to be changed here too.
 */
#include <cstdio>

#include "app/Cli.h"

namespace quintaro::cli {

// The version goes in as the argument of %s, so it must be a C string, and a percent sign in it
// would print as it stands.
void PrintVersion() { std::printf("quintaro %s\n", QUINTARO_VERSION); }

void PrintUsage() {
  // The adjacent literals join into one string, so each carries its own newline and a missing one
  // would run two lines together. puts adds the last newline itself, which is why the final
  // literal has none. It does no formatting, so a percent sign needs no doubling.
  std::puts(
      "Usage:\n"
      "  quintaro [--data-dir DIR] [--fullscreen] [--frames N]\n"
      "                                 play in a window (--frames: quit after N frames)\n"
      "  quintaro --headless [--seed N] [--now ISO-UTC] [--data-dir DIR]\n"
      "           [--script FILE|-] [--trace FILE] [--size WxH] [--frames N]\n"
      "           [--http-latency SECONDS] [--store-sync off]\n"
      "                                 scripted session on a virtual clock (web answers\n"
      "                                 arrive SECONDS after their request, default 0.25;\n"
      "                                 --store-sync off: the store does not wait for the\n"
      "                                 disk, for QA runs)\n"
      "  Flags go in any order, as --flag VALUE or --flag=VALUE.\n"
      "  quintaro par [--bet B] [--spins N] [--seed S] [--threads T] [--sessions P] [--json]\n"
      "               [--svg FILE] [--html DIR]\n"
      "                                 the machine's PAR sheet, simulations and charts\n"
      "  quintaro fairness [--spins N] [--seed S] [--threads T] [--dieharder SET] --out DIR\n"
      "                                 the fairness report: the generator through dieharder,\n"
      "                                 the shaped spins tested against the exact sheet\n"
      "  quintaro prefs [--data-dir DIR] get KEY [--type T] [--default D]\n"
      "  quintaro prefs [--data-dir DIR] set KEY VALUE [--type T]\n"
      "  quintaro prefs [--data-dir DIR] keys\n"
      "                                 the stored values by logical key\n"
      "  quintaro notifications [--data-dir DIR]\n"
      "                                 the scheduled and delivered notifications\n"
      "  quintaro --version             the game's version\n"
      "\n"
      "Keys in the window:\n"
      "  Space, Enter     spin\n"
      "  B                bet one\n"
      "  M                bet max\n"
      "  F                free credits\n"
      "  S                settings\n"
      "  Esc              answer a dialog as its refusal, or close the topmost popup\n"
      "  F11              fullscreen on or off\n"
      "  Ctrl+Q, Ctrl+W   quit\n"
      "The mouse or a touch screen presses the buttons.\n"
      "\n"
      "Script lines (--headless --script), one a line:\n"
      "  tap NAME | tap X Y | key KEY | wait SECONDS | pause | resume | screenshot FILE.png | quit\n"
      "  (KEY in any case: Escape, space, Return, ...; lines up to 4096 bytes)\n"
      "\n"
      "One game at a time per data directory: a second one, or prefs set, exits with code 4.");
}

}  // namespace quintaro::cli
