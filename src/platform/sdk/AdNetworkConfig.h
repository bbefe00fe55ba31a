// How the local ad network behaves, per kind of advertisement, for QA and tests.
// Set from the environment variable QUINTARO_ADS, a comma list of kind=mode entries such as
// "banner=fill,interstitial=nofill,video=fail-show,rewarded=fill". Kinds: banner, interstitial,
// video, rewarded; modes: fill, nofill, fail-load, fail-show; a kind not named fills.
// A bad entry never stops the game: it is skipped with one line in the debug log.
#pragma once

#include <array>
#include <string_view>

#include "platform/sdk/AdNetwork.h"

namespace quintaro {

enum class AdMode {
  Fill,      // loads after its delay and shows
  NoFill,    // every load ends in failure with "no fill"
  FailLoad,  // every load ends in failure with an error
  FailShow,  // loads, but every show fails (not for the banner, which has no show failure)
};
std::string_view AdModeName(AdMode mode);  // "fill", "nofill", "fail-load", "fail-show"

struct AdBehaviour {
  std::array<AdMode, AD_KIND_COUNT> modes{AdMode::Fill, AdMode::Fill, AdMode::Fill, AdMode::Fill};

  AdMode For(AdKind kind) const { return modes[static_cast<int>(kind)]; }
  void Set(AdKind kind, AdMode mode) { modes[static_cast<int>(kind)] = mode; }
};

inline constexpr const char* AD_BEHAVIOUR_ENV = "QUINTARO_ADS";

// Later entries for the same kind win. Spaces around names are allowed; empty entries are skipped.
AdBehaviour ParseAdBehaviour(std::string_view text, const AdDebugLog& log = {});
// Reads QUINTARO_ADS; unset or empty means every kind fills.
AdBehaviour AdBehaviourFromEnvironment(const AdDebugLog& log = {});

}  // namespace quintaro
