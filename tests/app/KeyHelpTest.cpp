// The list of keys is one list: `quintaro --help`, the manual page and the README say exactly
// what the game's table says (the same keys, in the same order, with the same words).
#include "game/KeyHelp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace quintaro {
namespace {

std::string ReadSource(const char* relative) {
  std::ifstream in(std::string(QUINTARO_SOURCE_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The text a roff line shows: ".B x" and ".BR a ", " b" set their arguments together, "\-" is "-".
std::string RoffText(std::string line) {
  std::string out;
  if (line.rfind(".BR ", 0) == 0 || line.rfind(".B ", 0) == 0) {
    const std::string args = line.substr(line.find(' ') + 1);
    bool quoted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const char c = args[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted && line.rfind(".BR ", 0) == 0) {
        continue;  // .BR runs its arguments together
      } else {
        out += c;
      }
    }
  } else {
    out = line;
  }
  for (std::size_t at; (at = out.find("\\-")) != std::string::npos;) out.replace(at, 2, "-");
  return out;
}

TEST(KeyHelp, TheHelpTheManualPageAndTheReadmeListTheTableOfKeys) {
  std::vector<std::pair<std::string, std::string>> table;
  for (const KeyHelp& k : KEY_HELP) table.emplace_back(std::string(k.keys), std::string(k.action));

  // --help: one line a key, keys in a column of their own.
  const auto help = test::RunProgram(QUINTARO_EXE, {"--help"});
  ASSERT_EQ(help.exit_code, 0);
  std::vector<std::pair<std::string, std::string>> listed;
  bool inKeys = false;
  for (const std::string& line : Lines(help.out)) {
    if (line == "Keys in the window:") {
      inKeys = true;
      continue;
    }
    if (!inKeys) continue;
    if (line.rfind("  ", 0) != 0) break;
    const std::size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    listed.emplace_back(line.substr(2, gap - 2), line.substr(line.find_first_not_of(' ', gap)));
  }
  EXPECT_EQ(listed, table) << "quintaro --help";

  // The manual page's KEYS section: .TP, the keys, the action.
  listed.clear();
  const std::vector<std::string> man = Lines(ReadSource("packaging/quintaro.6.in"));
  std::size_t i = 0;
  while (i < man.size() && man[i] != ".SH KEYS") ++i;
  for (++i; i + 2 < man.size() && man[i] == ".TP"; i += 3) listed.emplace_back(RoffText(man[i + 1]), RoffText(man[i + 2]));
  EXPECT_EQ(listed, table) << "packaging/quintaro.6.in";

  // The README's table of keys.
  listed.clear();
  const std::vector<std::string> readme = Lines(ReadSource("README.md"));
  std::size_t row = 0;
  while (row < readme.size() && readme[row] != "| Keys | |") ++row;
  for (row += 2; row < readme.size() && readme[row].rfind("| ", 0) == 0; ++row) {
    const std::string& line = readme[row];
    const std::size_t bar = line.find(" | ");
    listed.emplace_back(line.substr(2, bar - 2), line.substr(bar + 3, line.size() - bar - 5));
  }
  EXPECT_EQ(listed, table) << "README.md";
}

}  // namespace
}  // namespace quintaro
