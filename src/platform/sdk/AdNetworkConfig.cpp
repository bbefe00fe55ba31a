/*
 * Turns a comma list of kind=mode entries into a table that gives one mode per advertisement kind.
 * Parsing starts from a table in which every kind fills, so a bad entry leaves its kind as the
 * earlier entries set it. Names are matched through the same functions that print them, which
 * keeps reading and printing in step. Rejected entries go to the caller's log function, if there
 * is one, and parsing carries on.
 */
#include "platform/sdk/AdNetworkConfig.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace quintaro {

namespace {

constexpr std::array<AdKind, AD_KIND_COUNT> ALL_KINDS{AdKind::Banner, AdKind::Interstitial, AdKind::Video,
                                                      AdKind::Rewarded};
// ModeNamed searches this list, so a mode left out of it cannot be set from text.
constexpr std::array<AdMode, 4> ALL_MODES{AdMode::Fill, AdMode::NoFill, AdMode::FailLoad, AdMode::FailShow};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<AdKind> KindNamed(std::string_view name) {
  for (AdKind k : ALL_KINDS)
    if (AdKindName(k) == name) return k;
  return std::nullopt;
}

std::optional<AdMode> ModeNamed(std::string_view name) {
  for (AdMode m : ALL_MODES)
    if (AdModeName(m) == name) return m;
  return std::nullopt;
}

// The entry as it stands, but with control characters written as \xNN, so the log line stays one line.
std::string Shown(std::string_view entry) {
  std::string out;
  for (const char ch : entry) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      static constexpr char HEX[] = "0123456789abcdef";
      // Two hex digits, high half first: a tab (0x09) becomes \x09.
      out += {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
    } else {
      out += ch;
    }
  }
  return out;
}

void Ignore(const AdDebugLog& log, std::string_view entry, std::string_view why) {
  if (!log) return;
  std::string line =
      std::string(AD_BEHAVIOUR_ENV) + ": ignoring \"" + Shown(entry) + "\" (" + std::string(why) + ")";
  log(line);
}

}  // namespace

std::string_view AdModeName(AdMode mode) {
  switch (mode) {
    case AdMode::Fill: return "fill";
    case AdMode::NoFill: return "nofill";
    case AdMode::FailLoad: return "fail-load";
    case AdMode::FailShow: return "fail-show";
  }
  return "fill";
}

AdBehaviour ParseAdBehaviour(std::string_view text, const AdDebugLog& log) {
  AdBehaviour behaviour;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view entry = Trim(text.substr(0, comma));
    // Without the npos test, comma + 1 would wrap to 0, substr would return the whole text again
    // and the loop would not end.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (entry.empty()) continue;

    auto eq = entry.find('=');
    if (eq == std::string_view::npos) {
      Ignore(log, entry, "expected kind=mode");
      continue;
    }
    // Both sides are trimmed again, so "video = nofill" is accepted.
    auto kind = KindNamed(Trim(entry.substr(0, eq)));
    auto mode = ModeNamed(Trim(entry.substr(eq + 1)));
    if (!kind) {
      Ignore(log, entry, "kinds are banner, interstitial, video, rewarded");
    } else if (!mode) {
      Ignore(log, entry, "modes are fill, nofill, fail-load, fail-show");
    } else if (*kind == AdKind::Banner && *mode == AdMode::FailShow) {
      Ignore(log, entry, "a banner has no show to fail");
    } else {
      behaviour.Set(*kind, *mode);
    }
  }
  return behaviour;
}

AdBehaviour AdBehaviourFromEnvironment(const AdDebugLog& log) {
  const char* value = std::getenv(AD_BEHAVIOUR_ENV);
  // getenv returns null for an unset variable, and a string_view must not be built from null.
  return ParseAdBehaviour(value ? std::string_view(value) : std::string_view{}, log);
}

}  // namespace quintaro
