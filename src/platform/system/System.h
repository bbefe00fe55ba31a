// The device facts the game asks for (operating system, system language) and opening a link with
// the desktop's handler. Links can come from the network, so only an https address with a host, or a
// store page address, is ever handed to the system; anything else is ignored.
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

class System {
 public:
  virtual ~System() = default;
  virtual std::string OsName() const = 0;  // "Linux", "iOS", "Android", ...
  virtual std::string Language() const = 0;  // LanguageCodeFor the messages locale, else the first preferred one
  // True when the link passed the check and was handed to the system. A store page ("market://")
  // opens only where the store exists: a desktop has no handler for it and says false.
  virtual bool OpenLink(std::string_view link) = 0;
};

class SdlSystem final : public System {
 public:
  std::string OsName() const override;
  std::string Language() const override;
  bool OpenLink(std::string_view link) override;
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

 private:
  std::string os_;
  std::string language_;
  std::vector<std::string> opened_;
};

}  // namespace quintaro
