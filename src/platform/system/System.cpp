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

// One "key=value" of a store link: a plain key, and a value of unreserved or percent-encoded characters.
bool IsStoreParameter(std::string_view kv) {
  const auto eq = kv.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  const std::string_view key = kv.substr(0, eq), value = kv.substr(eq + 1);
  const bool keyOk = std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
  if (!keyOk) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '%') {
      if (i + 2 >= value.size() || !std::isxdigit(static_cast<unsigned char>(value[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(value[i + 2])))
        return false;
      i += 2;
    } else if (!std::isalnum(c) && c != '_' && c != '.' && c != '-' && c != '~') {
      return false;
    }
  }
  return true;
}

// "com.example.app", optionally followed by "&key=value" parameters ("&referrer=utm_source%3Dx").
bool IsStoreQuery(std::string_view rest) {
  auto amp = rest.find('&');
  if (!IsPackageName(rest.substr(0, amp))) return false;
  while (amp != std::string_view::npos) {
    rest = rest.substr(amp + 1);
    amp = rest.find('&');
    if (!IsStoreParameter(rest.substr(0, amp))) return false;
  }
  return true;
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

  // No default scheme: an address without "https://" is refused, not guessed.
  const auto url = ParseUrl(std::string(link));
  if (!url || Lower(url->scheme) != "https" || url->host.empty()) return std::nullopt;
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
