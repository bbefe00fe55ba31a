// The device facts the game asks for (operating system, system language) and opening a link with
// the desktop's handler, and whether the player has asked the system for less motion. Links can
// come from the network, so only an http(s) address with a host, or a store page address, is ever
// handed to the system; anything else is ignored.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

// The two-letter language code the promotion service expects for a system locale ("zh" + "TW" is
// "tw"); "en" for anything unlisted or nothing at all.
std::string LanguageCodeFor(std::string_view language, std::string_view country = {});

// The locale the environment names for messages ("ja_JP" from LC_ALL=ja_JP.UTF-8): LC_ALL, then
// LC_MESSAGES, then LANG, the first one set; "" for C or POSIX; nullopt when none is set (the
// desktop's own preference is asked then).
std::optional<std::string> MessagesLocale(const std::function<const char*(const char*)>& getenv);

// The link in the form it may be opened in, or nullopt when it must not be opened: an http or https
// address with a host and no user information (normalised by the URL parser), or
// "market://details?id=<package>" followed by any well-formed query ("&referrer=a=b").
std::optional<std::string> OpenableLink(std::string_view link);

// The app id of a store page link that passes OpenableLink ("com.example.app"); nullopt for any
// other link.
std::optional<std::string> StoreLinkAppId(std::string_view link);
// `pageTemplate` with "{id}" replaced by that app id: the web page of a store link where there is no
// store app. Nullopt for a link that is no store link, and for an empty template.
std::optional<std::string> StorePageFor(std::string_view link, std::string_view pageTemplate);

class System {
 public:
  virtual ~System() = default;
  virtual std::string OsName() const = 0;  // "Linux", "iOS", "Android", ...
  virtual std::string Language() const = 0;  // LanguageCodeFor the messages locale, else the first preferred one
  // True when the link passed the check and was handed to the system. A store page ("market://")
  // opens only where the store exists: a desktop has no handler for it and says false.
  virtual bool OpenLink(std::string_view link) = 0;
  // Whether store page links open the store app here (Android); elsewhere the game opens the app's
  // web page instead.
  virtual bool HasStore() const { return OsName() == "Android"; }
  // The system's reduced-motion setting: true when the player has asked for less motion, nullopt
  // where there is none to read.
  virtual std::optional<bool> PrefersReducedMotion() const { return std::nullopt; }
  // Says a short text to the player's screen reader, where the system has a way (the page's live
  // region); elsewhere nothing happens.
  virtual void Announce(std::string_view text) { (void)text; }
};

// The system's own answer (AccessibilityLinux.cpp, AccessibilityWindows.cpp, AccessibilityWeb.cpp):
// GNOME's enable-animations through GSettings, Windows' client-area animation, the page's
// prefers-reduced-motion.
std::optional<bool> SystemPrefersReducedMotion();
void SystemAnnounce(std::string_view text);

class SdlSystem final : public System {
 public:
  std::string OsName() const override;
  std::string Language() const override;
  bool OpenLink(std::string_view link) override;
  std::optional<bool> PrefersReducedMotion() const override { return SystemPrefersReducedMotion(); }
  void Announce(std::string_view text) override { SystemAnnounce(text); }
};

// Fixed answers, and the links that would have been opened.
class RecordingSystem final : public System {
 public:
  explicit RecordingSystem(std::string os = "Linux", std::string language = "en")
      : os_(std::move(os)), language_(std::move(language)) {}
  std::string OsName() const override { return os_; }
  std::string Language() const override { return language_; }
  bool OpenLink(std::string_view link) override;
  const std::vector<std::string>& Opened() const { return opened_; }
  std::optional<bool> PrefersReducedMotion() const override { return reducedMotion_; }
  void SetReducedMotion(std::optional<bool> reduced) { reducedMotion_ = reduced; }
  void Announce(std::string_view text) override { announced_.emplace_back(text); }
  const std::vector<std::string>& Announced() const { return announced_; }

 private:
  std::vector<std::string> announced_;
  std::optional<bool> reducedMotion_;
  std::string os_;
  std::string language_;
  std::vector<std::string> opened_;
};

}  // namespace quintaro
