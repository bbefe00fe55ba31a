/*
 * Maps the desktop's locale to one of the game's language codes and decides which links may be
 * opened. Both OpenLink methods ask OpenableLink first, so RecordingSystem refuses the same links
 * as SdlSystem, but keeps the accepted ones in a list instead of opening them.
 */
#include "platform/System.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/UrlParse.h"

namespace quintaro {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// With only letters, digits, dots and underscores allowed, no '&' can add a further parameter to
// the store link.
bool IsPackageName(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
  });
}

}  // namespace

// "zh-Hant", or "zh" with country "HK", gives "tw"; "zh_CN" gives "zh"; "pt-BR" gives "pt"; an
// unlisted "nl" falls back to "en".
std::string LanguageCodeFor(std::string_view language, std::string_view country) {
  // Locales come as "zh", "zh_TW", "zh-Hant", "pt-BR"...: the language is the part before '-' or '_'.
  std::string lang = Lower(language);
  std::string rest;
  if (const auto cut = lang.find_first_of("-_"); cut != std::string::npos) {
    // Taken before the resize, which cuts this part off.
    rest = lang.substr(cut + 1);
    lang.resize(cut);
  }
  const std::string region = Lower(country);
  if (lang == "zh") {
    const bool traditional = rest.starts_with("hant") || rest == "tw" || rest == "hk" || rest == "mo" ||
                             region == "tw" || region == "hk" || region == "mo";
    return traditional ? "tw" : "zh";
  }
  static constexpr std::array<std::string_view, 14> kListed = {"ar", "fr", "de", "id", "it", "ja", "ko",
                                                               "pt", "ru", "es", "th", "tr", "vi", "en"};
  if (std::find(kListed.begin(), kListed.end(), lang) != kListed.end()) return lang;
  return "en";
}

std::optional<std::string> OpenableLink(std::string_view link) {
  if (link.empty() || link.size() > 2048) return std::nullopt;
  // No spaces or control characters: the URL parser would accept some of them in places.
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return std::nullopt;

  static constexpr std::string_view kStore = "market://details?id=";
  // Store links are settled here, since the https rule below would refuse their scheme.
  if (link.starts_with(kStore)) {
    if (!IsPackageName(link.substr(kStore.size()))) return std::nullopt;
    return std::string(link);
  }

  // No default scheme: an address without "https://" is refused, not guessed.
  const auto url = ParseUrl(std::string(link));
  if (!url || Lower(url->scheme) != "https" || url->host.empty()) return std::nullopt;
  return url->whole;
}

std::string SdlSystem::OsName() const { return SDL_GetPlatform(); }

std::string SdlSystem::Language() const {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return "en";
  // Only the first locale, the most preferred, is used. Its strings belong to the block freed
  // below, so the code is worked out before that.
  std::string code = locales[0].language ? LanguageCodeFor(locales[0].language, locales[0].country ? locales[0].country : "")
                                         : "en";
  SDL_free(locales);
  return code;
}

bool SdlSystem::OpenLink(std::string_view link) {
  const auto safe = OpenableLink(link);
  if (!safe) return false;
  return SDL_OpenURL(safe->c_str()) == 0;
}

bool RecordingSystem::OpenLink(std::string_view link) {
  const auto safe = OpenableLink(link);
  if (!safe) return false;
  // Stores the link as OpenableLink returned it, the same form SdlSystem passes to SDL.
  opened_.push_back(*safe);
  return true;
}

}  // namespace quintaro
