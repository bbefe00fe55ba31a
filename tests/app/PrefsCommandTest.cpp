// `quintaro prefs` run as the real executable on a temporary data directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "game/SecurePrefs.h"
#include "platform/store/SqliteStore.h"
#include "platform/system/Paths.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Runs `quintaro prefs` as a child process on a temporary data directory and compares its exit
// code, stdout and stderr with what the game's own reading code gives. Data crosses between the
// two sides through the store on disk: the tool writes and SecurePrefs reads it in this process,
// or the test plants a value and the tool, and at times the headless game, reads it. Where the
// test opens the store between runs, it does so in an inner block, so its handle is gone before
// the next child starts. The exit codes seen are 0 for success, 1 for no usable value, 2 for bad
// arguments and 3 for an unusable data directory.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Counts newlines, so a last line without one is not counted.
int LineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

class PrefsTool : public testing::Test {
 protected:
  TempDir home;  // HOME and the XDG directories point in here, so nothing reaches the real ones
  // Scripts, traces and the decoy file go here, outside home, so they never show in a listing of
  // the data directory.
  TempDir scratch;
  fs::path dataDir() const { return home / "data"; }

  // Runs `quintaro prefs ARGS...` with --data-dir set to our data directory unless `ownDataDir`.
  Outcome Prefs(std::vector<std::string> args, bool ownDataDir = false) {
    // Put in front of the command: {"get", "Bet"} runs as prefs --data-dir DIR get Bet.
    if (!ownDataDir) args.insert(args.begin(), {"--data-dir", dataDir().string()});
    std::vector<std::string> all{"prefs"};
    all.insert(all.end(), args.begin(), args.end());
    test::ProgramSetting env;
    // The Linux and the Windows variables are both set on every platform, so the tests need no
    // branch here.
    env.env = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / "xdg-data").string()},
               {"XDG_CACHE_HOME", (home / "xdg-cache").string()}, {"APPDATA", (home / "appdata").string()},
               {"LOCALAPPDATA", (home / "localappdata").string()}};
    const auto run = test::RunProgram(QUINTARO_EXE, all, env);
    return {run.exit_code, run.out, run.err};
  }

  // The store as the game would open it, in this process.
  std::unique_ptr<SqliteStore> OpenStore() {
    VirtualClock clock;
    auto r = SqliteStore::Open(dataDir(), clock);
    EXPECT_TRUE(r.store) << r.error;
    EXPECT_EQ(r.note, "");
    return std::move(r.store);
  }

  // A missing directory gives an empty set, and a set makes the comparison independent of the
  // order in which the directory is read.
  std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
};

// One call of the tool with the result expected of it.
struct Exchange {
  std::vector<std::string> args;
  int code;
  std::string out;  // exact stdout
};
std::ostream& operator<<(std::ostream& os, const Exchange& e) {
  for (const auto& a : e.args) os << a << ' ';
  return os;
}

TEST_F(PrefsTool, WritesAndReadsEachTypeAsTheGameDoes) {
  // The steps share one store and run in order, so a get sees what earlier sets left. 5000000000
  // is above the int limit of 2147483647, hence no value when it is read as int. An empty text
  // counts as no value, which is why banner falls back to its default.
  const Exchange steps[] = {
      {{"get", "Credit"}, 1, ""},
      {{"get", "Credit", "--default", "300"}, 0, "300\n"},
      {{"set", "Credit", "5000000000"}, 0, ""},
      {{"get", "Credit"}, 0, "5000000000\n"},
      // The game's GetInt of a 64-bit credit: no value, so the default.
      {{"get", "Credit", "--type", "int"}, 1, ""},
      {{"get", "Credit", "--type=int", "--default", "300"}, 0, "300\n"},
      {{"set", "SpinCount", " 42"}, 0, ""},
      {{"get", "SpinCount"}, 0, "42\n"},
      {{"set", "Bet", "-1"}, 0, ""},
      // An int, but not a bet the machine takes: the game reads its default.
      {{"get", "Bet"}, 1, ""},
      {{"get", "Bet", "--default", "2"}, 0, "2\n"},
      {{"set", "isSound", "False"}, 0, ""},
      {{"get", "isSound"}, 0, "False\n"},
      {{"set", "Reel1", "6|16|4"}, 0, ""},
      {{"set", "volume", "0.25", "--type", "float"}, 0, ""},
      {{"get", "volume", "--type", "float"}, 0, "0.25\n"},
      {{"set", "note", "\xf0\x9f\x98\x80 caf\xc3\xa9"}, 0, ""},
      {{"get", "note"}, 0, "\xf0\x9f\x98\x80 caf\xc3\xa9\n"},
      {{"set", "banner", ""}, 0, ""},
      {{"get", "banner", "--default", "never"}, 0, "never\n"},
  };
  for (const auto& s : steps) {
    const Outcome r = Prefs(s.args);
    EXPECT_EQ(r.code, s.code) << s << r.err;
    EXPECT_EQ(r.out, s.out) << s;
    // A call that finds no value says so in one line on stderr; a successful one is silent there.
    EXPECT_EQ(LineCount(r.err), s.code == 0 ? 0 : 1) << s << r.err;
  }

  // Opened only after the last tool run, to show that the game's classes read what the tool wrote.
  auto store = OpenStore();
  SecurePrefs prefs(*store);
  EXPECT_EQ(prefs.GetLong("Credit", 0), 5'000'000'000);
  EXPECT_EQ(prefs.GetInt("SpinCount", 0), 42);
  EXPECT_EQ(prefs.GetString("Reel1", "6|16|4"), "6|16|4");
  EXPECT_EQ(prefs.GetFloat("volume", 1.f), 0.25f);
  // Neither side may be stored as plain text: keys are 32 lowercase hex digits, values are Base64.
  for (const auto& [key, value] : store->AllEntries()) {
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_TRUE(crypto::Base64Decode(value)) << value;
  }
}

TEST_F(PrefsTool, KeysListsEveryGameKeyWithItsValueOrWhyNot) {
  ASSERT_EQ(Prefs({"set", "Credit", "1234"}).code, 0);
  ASSERT_EQ(Prefs({"set", "isSound", "False"}).code, 0);
  // OpenCount is an int key; --type string gets the text past the check that `set` makes against
  // the key's own type.
  ASSERT_EQ(Prefs({"set", "OpenCount", "not a number", "--type", "string"}).code, 0);
  ASSERT_EQ(Prefs({"set", "Bet", "7"}).code, 0);  // an int, but no bet the machine takes
  {
    auto store = OpenStore();
    // Written straight to the store under the right key, without the encoding SecurePrefs adds, so
    // it is refused for its form rather than its content.
    store->SetString(SecurePrefs::StoreKey("WinAll"), "edited by hand");
  }
  const Outcome r = Prefs({"keys"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::map<std::string, std::string> lines;
  std::istringstream in(r.out);
  // Indexed by the first word of the line. A key listed twice takes one entry, so the size check
  // below also catches a duplicate that hides an absent key.
  for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find(' '))] = line;
  EXPECT_EQ(lines.size(), GamePrefKeys().size()) << r.out;
  // The type is padded to eight columns, so these texts also pin the alignment.
  const std::pair<const char*, const char*> expect[] = {
      {"Credit", "long    1234"},          {"isSound", "string  False"},
      {"Bet", "int     rejected"},         {"OpenCount", "int     rejected"},
      {"SpinCount", "int     missing"},    {"hourly", "string  missing"},
      {"isReview1.2", "string  missing"},  {"Authenticated", "string  missing"},
      {"WinAll", "long    rejected"},      {"PendingSpin", "string  missing"},
  };
  for (const auto& [key, text] : expect) EXPECT_NE(lines[key].find(text), std::string::npos) << lines[key];
  EXPECT_NE(lines["Bet"].find("(reads as 3)"), std::string::npos) << lines["Bet"];
  EXPECT_NE(lines["hourly"].find("(reads as current UTC time plus 10 minutes)"), std::string::npos);
  EXPECT_NE(lines["PendingSpin"].find("(reads as empty text)"), std::string::npos) << lines["PendingSpin"];
  // Without --default a rejected value is a failure, and the message names the range and the value
  // found.
  const Outcome bet = Prefs({"get", "Bet"});
  EXPECT_EQ(bet.code, 1);
  EXPECT_EQ(bet.err, "quintaro prefs: Bet is rejected: the game accepts 1 to 3, not 7\n");

  EXPECT_EQ(lines["Credit"].find("reads as"), std::string::npos) << lines["Credit"];
}

// A stored value the game would never have written: what it reads as, and whether the game takes
// it as it is (the tool then shows it) or reads the key's default instead.
struct Hostile {
  const char* key;
  const char* stored;
  const char* reads;
  // Rows that leave this out are the refused ones, where `reads` is the key's default.
  bool accepted = false;
};
std::ostream& operator<<(std::ostream& os, const Hostile& h) { return os << h.key << " = \"" << h.stored << '"'; }

// The value of `field` in the trace's "start" event.
std::string StartField(const std::string& trace, const std::string& field) {
  const auto start = trace.find("\"event\": \"start\"");
  // The returned text names what was absent, so a failed comparison explains itself.
  if (start == std::string::npos) return "no start";
  const auto at = trace.find("\"" + field + "\": ", start);
  if (at == std::string::npos) return "no " + field;
  // The 4 stands for two quotes, the colon and the space: for credit the value begins 6 + 4 = 10
  // characters on.
  const auto from = at + field.size() + 4;
  // Ends at the first comma or brace, which suits plain numbers but not texts or nested objects.
  return trace.substr(from, trace.find_first_of(",}", from) - from);
}

TEST_F(PrefsTool, KeysAndDefaultReadsAgreeWithTheGameOnEveryHostileValue) {
  // The rows sit on both sides of each limit: 2147483647 is taken as SpinCount and 2147483648 is
  // not, 0 is a credit but not a bet, and 99999999999999999999 fits no 64-bit integer. Each row
  // overwrites what the key held before.
  const Hostile cases[] = {
      {"Credit", "-5", "300"},
      {"Credit", "-9223372036854775808", "300"},
      {"Credit", "99999999999999999999", "300"},
      {"Credit", "plenty", "300"},
      {"Credit", "0", "0", true},
      {"Credit", "5000000000", "5000000000", true},
      {"SpinCount", "-7", "0"},
      {"SpinCount", "2147483648", "0"},
      {"SpinCount", "2147483647", "2147483647", true},
      {"Bet", "0", "3"},
      {"Bet", "4", "3"},
      {"Bet", "-1", "3"},
      {"Bet", "three", "3"},
      {"Bet", "99999999999", "3"},
      {"Bet", "2", "2", true},
      {"OpenCount", "-3", "0"},
      {"WinAll", "-7", "0"},
      {"WinAll", "5000000000", "5000000000", true},
  };
  // The game quits at once, so the trace's start event shows the stored value before any play.
  WriteFile(scratch / "quit.txt", "quit\n");
  fs::create_directories(dataDir());
  for (const Hostile& h : cases) {
    // Dereferenced unchecked, so each key in the table above must be one the game knows.
    const PrefKey& key = *FindGamePrefKey(h.key);
    {
      auto store = OpenStore();
      SecurePrefs prefs(*store);
      // Goes through SecurePrefs, so the entry is properly encoded and only its content can be the
      // reason to refuse it.
      prefs.SetString(key.name, h.stored);
      // What the game reads: the table's keyed read, and nothing after it.
      const std::string read = key.type == PrefType::Int ? std::to_string(prefs.GetInt(key))
                                                         : std::to_string(prefs.GetLong(key));
      EXPECT_EQ(read, h.reads) << h;
    }
    std::string line;
    for (std::istringstream in(Prefs({"keys"}).out); std::getline(in, line);)
      if (line.rfind(std::string(h.key) + " ", 0) == 0) break;
    ASSERT_GT(line.size(), 23u) << h;  // the name in 15 columns, the type in 8, then the value
    const std::string shown = line.substr(23);
    EXPECT_EQ(shown, h.accepted ? std::string(h.reads) : "rejected  (reads as " + std::string(h.reads) + ")") << h;
    // Given the key's own default, the tool must print what the game reads, whether or not the
    // value is accepted: 3 for a stored bet of 4, 2 for a stored 2.
    EXPECT_EQ(Prefs({"get", h.key, "--default", DefaultReading(key)}).out, std::string(h.reads) + "\n") << h;
    const Outcome get = Prefs({"get", h.key});
    EXPECT_EQ(get.code, h.accepted ? 0 : 1) << h;
    EXPECT_EQ(get.out, h.accepted ? std::string(h.reads) + "\n" : "") << h;

    // The game itself, where its start shows the value.
    const std::map<std::string, std::string> shownAtStart{{"Credit", "credit"}, {"Bet", "bet"}};
    if (const auto f = shownAtStart.find(h.key); f != shownAtStart.end()) {
      const fs::path trace = scratch / "trace.jsonl";
      const auto run = test::RunProgram(QUINTARO_EXE, {"--headless", "--data-dir", dataDir().string(), "--script",
                                                       (scratch / "quit.txt").string(), "--trace", trace.string()});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(StartField(ReadFile(trace), f->second), h.reads) << h;
    }
  }
}

TEST_F(PrefsTool, BadArgumentsSayOneLineAndTouchNothing) {
  // A valid store has to exist first, so that there is something the bad calls could have changed.
  ASSERT_EQ(Prefs({"set", "Bet", "2"}).code, 0);
  const std::string before = ReadFile(dataDir() / SqliteStore::FILE_NAME);
  const auto filesBefore = Listing(dataDir());
  const fs::path notADir = scratch / "a-file";
  WriteFile(notADir, "x");
  const fs::path fresh = home / "never-created";

  // `set` checks a value against the key's type, not its range: abc and 99999999999 are no int and
  // fail here, while a bet of 7 is stored in the test above. --default belongs to get alone, and
  // keys takes no --type.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"get"}, 2},
      {{"get", "a", "b"}, 2},
      {{"set", "Bet"}, 2},
      {{"set", "Bet", "abc"}, 2},
      {{"set", "Bet", "99999999999"}, 2},
      {{"set", "Credit", "1.5"}, 2},
      {{"set", "k", "1.5", "--type", "int"}, 2},
      {{"set", "k", "v", "--type", "double"}, 2},
      {{"set", "k", "v", "--default", "x"}, 2},
      {{"set", "", "v"}, 2},
#ifndef _WIN32  // a Windows command line is UTF-16: bytes that are not UTF-8 cannot be passed
      {{"set", "k", "\xff\xfe"}, 2},
#endif
      {{"set", "Bet", "3", "--colour", "red"}, 2},
      {{"get", "Bet", "--default", "three"}, 2},
      {{"get", "Bet", "--type"}, 2},
      {{"get", "Bet", "--type", "int", "--type", "long"}, 2},
      {{"keys", "--type", "int"}, 2},
      {{"keys", "extra"}, 2},
  };
  for (const auto& [args, code] : cases) {
    // Each call is tried on an existing store and on a directory that doesn't exist, which must
    // not be created just to report an error.
    for (const fs::path& dir : {dataDir(), fresh}) {
      std::vector<std::string> full = {"--data-dir", dir.string()};
      full.insert(full.end(), args.begin(), args.end());
      const Outcome r = Prefs(full, true);
      std::string shown;
      for (const auto& a : args) shown += a + " ";
      EXPECT_EQ(r.code, code) << shown << r.err;
      EXPECT_EQ(LineCount(r.err), 1) << shown << r.err;
      EXPECT_EQ(r.out, "") << shown;
    }
  }
  // Unusable data directories.
  for (const fs::path& dir : {notADir, notADir / "below"}) {
    const Outcome r = Prefs({"--data-dir", dir.string(), "set", "Bet", "1"}, true);
    EXPECT_EQ(r.code, 3) << dir;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
  }
  EXPECT_EQ(ReadFile(notADir), "x");
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Listing(dataDir()), filesBefore);
  // Compares bytes, which is stricter than reading the value back. The get below opens the store
  // again, so it has to come after this.
  EXPECT_EQ(ReadFile(dataDir() / SqliteStore::FILE_NAME), before);
  EXPECT_EQ(Prefs({"get", "Bet"}).out, "2\n");
}

TEST_F(PrefsTool, ABrokenStoreIsKeptAsideAndSaidSoInOneLine) {
  fs::create_directories(dataDir());
  // No SQLite file begins like this, so the store can't be opened as it is.
  WriteFile(dataDir() / SqliteStore::FILE_NAME, std::string(6000, '#'));
  const Outcome r = Prefs({"keys"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(LineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("kept it as prefs.sqlite.broken-"), std::string::npos) << r.err;
  // The listing is still complete, with a line for every key, although nothing could be read from
  // the old file.
  EXPECT_EQ(LineCount(r.out), static_cast<int>(GamePrefKeys().size()));
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dataDir()))
    if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  // The damaged file is moved, not rewritten: its 6000 bytes are all still there.
  EXPECT_EQ(ReadFile(aside[0]), std::string(6000, '#'));

  // A second run without a message shows that the broken file was really replaced and isn't found
  // again.
  const Outcome again = Prefs({"set", "Bet", "1"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.err, "") << "the fresh store is sound";
}

// A data directory named beyond ASCII is the one named, also where paths are UTF-16 underneath.
TEST_F(PrefsTool, ADataDirectoryNamedBeyondAsciiIsTheOneUsed) {
  // The UTF-8 bytes spell an accented letter, a space and the euro sign. PathFromText and PathText
  // convert both ways, where path.string() on Windows would go through the local code page.
  const fs::path named = home / PathFromText("dat\xc3\xa9 \xe2\x82\xac");
  ASSERT_EQ(Prefs({"--data-dir", PathText(named), "set", "Bet", "2"}, true).code, 0);
  EXPECT_TRUE(fs::exists(named / SqliteStore::FILE_NAME));
  EXPECT_EQ(Prefs({"--data-dir", PathText(named), "get", "Bet"}, true).out, "2\n");
}

TEST_F(PrefsTool, DefaultsToTheSystemDataDirectory) {
  // With `true` no --data-dir is passed, so the tool picks the directory itself from the variables
  // set in Prefs.
  ASSERT_EQ(Prefs({"set", "Bet", "1"}, true).code, 0);
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(home / "appdata" / "Quintaro" / SqliteStore::FILE_NAME));
#else
  EXPECT_TRUE(fs::exists(home / "xdg-data" / "quintaro" / SqliteStore::FILE_NAME));
#endif
  // The get is left to find the directory by itself too, so reading and writing must settle on the
  // same one.
  EXPECT_EQ(Prefs({"get", "Bet"}, true).out, "1\n");
}

}  // namespace
}  // namespace quintaro
