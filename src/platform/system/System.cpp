#include "platform/system/System.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/net/UrlParse.h"

namespace quintaro {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsPackageName(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
  });
}

// What may follow "?" in an address (RFC 3986): unreserved and sub-delimiter characters, ':', '@',
// '/', '?', and well-formed percent escapes. Spaces and control characters are refused before.
bool IsQuery(std::string_view query) {
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  for (std::size_t i = 0; i < query.size(); ++i) {
    const auto c = static_cast<unsigned char>(query[i]);
    if (c == '%') {
      if (i + 2 >= query.size() || !std::isxdigit(static_cast<unsigned char>(query[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(query[i + 2])))
        return false;
      i += 2;
    } else if (!std::isalnum(c) && kAllowed.find(static_cast<char>(c)) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// "com.example.app", optionally followed by "&" and any query ("&referrer=utm_source=quintaro").
bool IsStoreQuery(std::string_view rest) {
  const auto amp = rest.find('&');
  if (!IsPackageName(rest.substr(0, amp))) return false;
  return amp == std::string_view::npos || IsQuery(rest.substr(amp + 1));
}

// The authority of "scheme://authority/...": it must name a host and nothing else of the user.
bool HasPlainHost(std::string_view link) {
  const auto start = link.find("://");
  if (start == std::string_view::npos) return false;
  const std::string_view rest = link.substr(start + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  return !authority.empty() && authority.find('@') == std::string_view::npos;
}

}  // namespace

std::string LanguageCodeFor(std::string_view language, std::string_view country) {
  // Locales come as "zh", "zh_TW", "zh-Hant", "pt-BR"...: the language is the part before '-' or '_'.
  std::string lang = Lower(language);
  std::string rest;
  if (const auto cut = lang.find_first_of("-_"); cut != std::string::npos) {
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
  if (link.starts_with(kStore)) {
    if (!IsStoreQuery(link.substr(kStore.size()))) return std::nullopt;
    return std::string(link);
  }

  // No default scheme: an address without "http://" or "https://" is refused, not guessed, and so
  // is one whose host is missing (the parser would take the path for it) or comes with a user.
  if (!HasPlainHost(link)) return std::nullopt;
  const auto url = ParseUrl(std::string(link));
  if (!url) return std::nullopt;
  const std::string scheme = Lower(url->scheme);
  if ((scheme != "https" && scheme != "http") || url->host.empty()) return std::nullopt;
  return url->whole;
}

std::string SdlSystem::OsName() const { return SDL_GetPlatform(); }

std::optional<std::string> MessagesLocale(const std::function<const char*(const char*)>& getenv) {
  // The POSIX order for the messages category: LC_ALL over LC_MESSAGES over LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(name);
    if (!v || !*v) continue;
    std::string locale(v);
    locale.resize(std::min(locale.find_first_of(".@"), locale.size()));
    if (locale == "C" || locale == "POSIX") return std::string();
    return locale;
  }
  return std::nullopt;
}

std::string SdlSystem::Language() const {
  if (const auto locale = MessagesLocale([](const char* n) { return std::getenv(n); })) return LanguageCodeFor(*locale);
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return "en";
  std::string code = locales[0].language ? LanguageCodeFor(locales[0].language, locales[0].country ? locales[0].country : "")
                                         : "en";
  SDL_free(locales);
  return code;
}

bool SdlSystem::OpenLink(std::string_view link) {
  const auto safe = OpenableLink(link);
  if (!safe) return false;
  // The desktop's opener would take a store link and fail quietly: only a phone has the store.
  if (safe->starts_with("market://") && OsName() != "Android") return false;
  return SDL_OpenURL(safe->c_str()) == 0;
}

bool RecordingSystem::OpenLink(std::string_view link) {
  const auto safe = OpenableLink(link);
  if (!safe) return false;
  opened_.push_back(*safe);
  return true;
}

}  // namespace quintaro
