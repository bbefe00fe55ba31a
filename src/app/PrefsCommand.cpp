// `quintaro prefs`: the store by logical key, for support and QA. Every read and write goes
// through SecurePrefs exactly as the game makes it, so what this prints is what the game reads.
//
// Everything the user typed is checked before the data directory is even looked at, so a bad
// command line never creates, moves or writes a file. Exit codes: 0 done, 1 no value to print
// (get without --default), 2 bad arguments, 3 the data directory or store cannot be used, 4 a
// game is running on the data directory (set only; reading beside a game is fine).
#include <fmt/core.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "app/Cli.h"
#include "game/PrefKeys.h"
#include "game/SecurePrefs.h"
#include "platform/store/Crypto.h"
#include "platform/store/SqliteStore.h"
#include "platform/system/Clock.h"
#include "platform/system/DirLock.h"
#include "platform/system/Paths.h"
#include "platform/system/PrivateDir.h"

namespace quintaro::cli {

namespace {

constexpr int EXIT_NO_VALUE = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_STORE = 3;
constexpr int EXIT_IN_USE = 4;

void Error(const std::string& line) { std::fprintf(stderr, "quintaro prefs: %s\n", line.c_str()); }

void PrintPrefsUsage() {
  std::puts(
      "Usage:\n"
      "  quintaro prefs [--data-dir DIR] get KEY [--type int|long|float|string] [--default D]\n"
      "  quintaro prefs [--data-dir DIR] set KEY VALUE [--type int|long|float|string]\n"
      "  quintaro prefs [--data-dir DIR] keys\n"
      "The type defaults to the one the game reads KEY with (string for keys it does not keep).");
}

struct Command {
  std::string verb;
  std::string key;
  std::string value;
  PrefType type = PrefType::String;
  std::optional<std::string> defaultText;
  std::optional<std::string> dataDir;
};

// A typed value that has passed its parse; what gets written or given as the default.
using Typed = std::variant<std::int32_t, std::int64_t, float, std::string>;

std::optional<Typed> ParseTyped(PrefType type, const std::string& text) {
  switch (type) {
    case PrefType::Int:
      if (auto v = preftext::ParseInt(text)) return Typed(*v);
      return std::nullopt;
    case PrefType::Long:
      if (auto v = preftext::ParseLong(text)) return Typed(*v);
      return std::nullopt;
    case PrefType::Float:
      if (auto v = preftext::ParseFloat(text)) return Typed(*v);
      return std::nullopt;
    case PrefType::String:
      return Typed(text);
  }
  return std::nullopt;
}

std::optional<PrefType> ParseType(const std::string& name) {
  for (PrefType t : {PrefType::Int, PrefType::Long, PrefType::Float, PrefType::String})
    if (PrefTypeName(t) == name) return t;
  return std::nullopt;
}

const char* Article(PrefType type) { return type == PrefType::Int ? "an" : "a"; }

// Returns the parsed command or the one line saying what is wrong with it.
std::variant<Command, std::string> ParseArgs(const Args& args) {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Single-dash words stay positional so negative numbers can be written.
    if (onlyPositional || a.rfind("--", 0) != 0) {
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = a.substr(2), value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else {
      if (name != "data-dir" && name != "type" && name != "default") return "unknown option " + a;
      if (i + 1 >= args.size()) return "option --" + name + " needs a value";
      value = args[++i];
    }
    if (name != "data-dir" && name != "type" && name != "default") return "unknown option --" + name;
    if (!options.emplace(name, value).second) return "option --" + name + " given twice";
  }

  Command c;
  if (positional.empty()) return "missing command (get, set or keys)";
  c.verb = positional[0];
  const std::size_t wanted = c.verb == "get" ? 2 : c.verb == "set" ? 3 : c.verb == "keys" ? 1 : 0;
  if (wanted == 0) return "unknown command \"" + c.verb + "\" (get, set or keys)";
  if (positional.size() < wanted) return c.verb == "set" ? "set needs KEY and VALUE" : "get needs KEY";
  if (positional.size() > wanted) return "unexpected argument \"" + positional[wanted] + "\"";
  if (c.verb == "keys" && (options.count("type") || options.count("default")))
    return "keys takes no --type or --default";
  if (c.verb == "set" && options.count("default")) return "set takes no --default";

  if (auto it = options.find("data-dir"); it != options.end()) {
    if (it->second.empty()) return "--data-dir needs a directory";
    c.dataDir = it->second;
  }
  if (c.verb == "keys") return c;

  c.key = positional[1];
  if (c.key.empty()) return "KEY is empty";
  if (!crypto::IsUtf8(c.key)) return "KEY is not valid UTF-8";
  const PrefKey* known = FindGamePrefKey(c.key);
  c.type = known ? known->type : PrefType::String;
  if (auto it = options.find("type"); it != options.end()) {
    auto t = ParseType(it->second);
    if (!t) return "unknown type \"" + it->second + "\" (int, long, float or string)";
    c.type = *t;
  }
  if (c.verb == "set") {
    c.value = positional[2];
    if (!crypto::IsUtf8(c.value)) return "VALUE is not valid UTF-8";
    if (!ParseTyped(c.type, c.value))
      return "\"" + c.value + "\" is not " + Article(c.type) + " " + std::string(PrefTypeName(c.type));
  }
  if (auto it = options.find("default"); it != options.end()) {
    if (!crypto::IsUtf8(it->second)) return "--default is not valid UTF-8";
    if (!ParseTyped(c.type, it->second))
      return "--default \"" + it->second + "\" is not " + Article(c.type) + " " + std::string(PrefTypeName(c.type));
    c.defaultText = it->second;
  }
  return c;
}

std::string TypedText(const Typed& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return preftext::FromInt(*i);
  if (auto* l = std::get_if<std::int64_t>(&v)) return preftext::FromInt(*l);
  if (auto* f = std::get_if<float>(&v)) return preftext::FromFloat(*f);
  return std::get<std::string>(v);
}

// Whether the game accepts the value for the key: a number of a ranged key must lie in its range.
bool Accepted(const PrefKey* key, const Typed& v) {
  if (!key) return true;
  if (auto* i = std::get_if<std::int32_t>(&v)) return key->Accepts(*i);
  if (auto* l = std::get_if<std::int64_t>(&v)) return key->Accepts(*l);
  return true;
}

int Get(SecurePrefs& prefs, const Command& c) {
  if (c.defaultText) {
    // The game's own typed read with the given default.
    const Typed d = *ParseTyped(c.type, *c.defaultText);
    Typed read;
    switch (c.type) {
      case PrefType::Int: read = prefs.GetInt(c.key, std::get<std::int32_t>(d)); break;
      case PrefType::Long: read = prefs.GetLong(c.key, std::get<std::int64_t>(d)); break;
      case PrefType::Float: read = prefs.GetFloat(c.key, std::get<float>(d)); break;
      case PrefType::String: read = prefs.GetString(c.key, std::get<std::string>(d)); break;
    }
    std::printf("%s\n", TypedText(Accepted(FindGamePrefKey(c.key), read) ? read : d).c_str());
    return 0;
  }
  const SecurePrefs::Entry e = prefs.LookUp(c.key);
  if (e.status == SecurePrefs::Status::Rejected) {
    Error(c.key + " is rejected: its stored entry fails its check");
    return EXIT_NO_VALUE;
  }
  if (e.status == SecurePrefs::Status::Missing || e.value.empty()) {
    Error(c.key + " is missing");
    return EXIT_NO_VALUE;
  }
  const auto typed = ParseTyped(c.type, e.value);
  if (!typed) {
    Error(c.key + " holds \"" + e.value + "\", which is not " + Article(c.type) + " " +
          std::string(PrefTypeName(c.type)));
    return EXIT_NO_VALUE;
  }
  if (const PrefKey* known = FindGamePrefKey(c.key); !Accepted(known, *typed)) {
    const std::string range = known->high == PrefKey::ANY_HIGH ? fmt::format("{} and above", known->low)
                                                                : fmt::format("{} to {}", known->low, known->high);
    Error(fmt::format("{} is rejected: the game accepts {}, not {}", c.key, range, TypedText(*typed)));
    return EXIT_NO_VALUE;
  }
  std::printf("%s\n", TypedText(*typed).c_str());
  return 0;
}

int Set(SecurePrefs& prefs, const Command& c) {
  const Typed v = *ParseTyped(c.type, c.value);
  bool ok = false;
  if (auto* i = std::get_if<std::int32_t>(&v)) ok = prefs.SetInt(c.key, *i);
  else if (auto* l = std::get_if<std::int64_t>(&v)) ok = prefs.SetLong(c.key, *l);
  else if (auto* f = std::get_if<float>(&v)) ok = prefs.SetFloat(c.key, *f);
  else ok = prefs.SetString(c.key, std::get<std::string>(v));
  if (!ok) {
    const std::string why = prefs.Store().Problem();  // names the file
    Error("cannot write " + c.key + (why.empty() ? std::string() : ": " + why));
    return EXIT_STORE;
  }
  return 0;
}

int Keys(SecurePrefs& prefs) {
  for (const PrefKey& k : GamePrefKeys()) {
    const SecurePrefs::Entry e = prefs.LookUp(k.name);
    std::string shown;
    bool readsDefault = true;
    if (e.status == SecurePrefs::Status::Missing) {
      shown = "missing";
    } else if (e.status == SecurePrefs::Status::Rejected) {
      shown = "rejected";
    } else if (e.value.empty()) {
      shown = "(empty)";
    } else if (auto typed = ParseTyped(k.type, e.value)) {
      // There and checked; a number must also be one the game accepts for the key.
      const bool accepted = Accepted(&k, *typed);
      shown = accepted ? TypedText(*typed) : "rejected";
      readsDefault = !accepted;
    } else {
      shown = "rejected";  // there, and checked, but not a number of the type the game reads
    }
    std::string line = fmt::format("{:<15}{:<8}{}", k.name, PrefTypeName(k.type), shown);
    if (readsDefault) line += fmt::format("  (reads as {})", DefaultReading(k));
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace

int RunPrefs(const Args& args) {
  for (const auto& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      PrintPrefsUsage();
      return 0;
    }
  }
  auto parsed = ParseArgs(args);
  if (auto* err = std::get_if<std::string>(&parsed)) {
    Error(*err + " (see quintaro prefs --help)");
    return EXIT_USAGE;
  }
  const Command& c = std::get<Command>(parsed);

  const bool reading = c.verb != "set";
  const DirResult dir = DataDir(c.dataDir ? std::optional<std::filesystem::path>(PathFromText(*c.dataDir)) : std::nullopt);
  // A directory that can be read but not written still holds the player's game: it is read.
  if (!dir && !(dir.readOnly && reading)) {
    Error(dir.error);
    return EXIT_STORE;
  }
  // A running game owns its store: reading beside it is fine, writing under it is not.
  DirLock::Result locked = DirLock::Take(dir.dir);
  if (locked.heldElsewhere && !reading) {
    Error(locked.error + "; quit it before setting " + c.key);
    return EXIT_IN_USE;
  }
  // Reading holds nothing: a game may start meanwhile.
  if (reading) locked.lock.reset();
  SystemClock clock;
  StoreOpenResult opened;
  if (locked.heldElsewhere) opened = SqliteStore::OpenInUse(dir.dir);
  else if (dir) opened = SqliteStore::Open(dir.dir, clock);
  // A store that cannot be opened where it is (a read-only directory, a full disk) is read from a
  // private copy, as the game shows it; nothing is written back.
  std::unique_ptr<PrivateDir> copy;
  std::error_code ec;
  if (!opened.store && reading && std::filesystem::exists(dir.dir / SqliteStore::FILE_NAME, ec)) {
    copy = std::make_unique<PrivateDir>();
    if (!copy->path().empty()) opened = SqliteStore::OpenCopy(dir.dir, copy->path(), clock);
  } else if (!opened.store && !dir) {
    Error(dir.error);
    return EXIT_STORE;
  }
  if (!opened.store) {
    Error(opened.error);
    return EXIT_STORE;
  }
  if (!opened.note.empty()) Error(opened.note);

  SecurePrefs prefs(*opened.store);
  if (c.verb == "get") return Get(prefs, c);
  if (c.verb == "set") return Set(prefs, c);
  return Keys(prefs);
}

}  // namespace quintaro::cli
