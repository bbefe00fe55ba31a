#include <cstdio>

#include "app/Cli.h"
#include "game/KeyHelp.h"

namespace quintaro::cli {

void PrintVersion() { std::printf("quintaro %s\n", QUINTARO_VERSION); }

void PrintUsage() {
  std::fputs(
      "Usage:\n"
      "  quintaro [--data-dir DIR] [--fullscreen] [--frames N] [--trace FILE]\n"
      "                                 play in a window (--frames: quit after N frames)\n"
      "  quintaro --headless [--seed N] [--now ISO-UTC] [--data-dir DIR]\n"
      "           [--script FILE|-] [--trace FILE] [--size WxH] [--frames N]\n"
      "           [--http-latency SECONDS] [--store-sync off] [--reminders]\n"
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
      "  quintaro notifications [--data-dir DIR] [off|on]\n"
      "                                 the notifications and what became of them;\n"
      "                                 off stops every reminder, on allows them\n"
      "  quintaro reminders [--data-dir DIR]\n"
      "                                 show the reminders while the game is closed\n"
      "                                 (the game starts it; no window)\n"
      "  quintaro history [--data-dir DIR] [--json]\n"
      "                                 the last ten spins and the lifetime meters\n"
      "  quintaro --version             the game's version\n"
      "\n",
      stdout);
  std::puts("Keys in the window:");
  for (const KeyHelp& key : KEY_HELP)
    std::printf("  %-16.*s %.*s\n", static_cast<int>(key.keys.size()), key.keys.data(),
                static_cast<int>(key.action.size()), key.action.data());
  std::puts(
      "The mouse or a touch screen presses the buttons.\n"
      "\n"
      "Script lines (--headless --script), one a line:\n"
      "  tap NAME | tap X Y | key KEY | wait SECONDS | pause | resume | screenshot FILE.png | quit\n"
      "  (KEY in any case: Escape, space, Return, tab, shift+tab, up, f1, -, keypad +, ctrl+q, ...;\n"
      "   lines up to 4096 bytes)\n"
      "\n"
      "One game at a time per data directory: a second one, or prefs set, exits with code 4.");
}

}  // namespace quintaro::cli
