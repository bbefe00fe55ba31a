#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace quintaro {
namespace {

TEST(System, LanguageCodesFollowTheServiceTable) {
  const struct {
    const char* language;
    const char* country;
    const char* code;
  } cases[] = {
      {"ar", "", "ar"},      {"zh", "", "zh"},      {"zh", "CN", "zh"},    {"zh", "TW", "tw"},
      {"zh", "HK", "tw"},    {"zh-Hant", "", "tw"}, {"zh_Hans", "", "zh"}, {"fr", "CA", "fr"},
      {"de", "", "de"},      {"id", "", "id"},      {"it", "", "it"},      {"ja", "", "ja"},
      {"ko", "", "ko"},      {"pt", "BR", "pt"},    {"ru", "", "ru"},      {"es", "MX", "es"},
      {"th", "", "th"},      {"tr", "", "tr"},      {"vi", "", "vi"},      {"EN", "US", "en"},
      {"nl", "", "en"},      {"", "", "en"},        {"sv", "SE", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeFor(c.language, c.country), c.code) << c.language << "/" << c.country;
}

TEST(System, OnlyWebAddressesWithAHostOrStorePagesMayBeOpened) {
  const struct {
    const char* link;
    bool allowed;
  } cases[] = {
      {"https://example.com/app?id=7", true},
      {"HTTPS://Example.com", true},
      {"http://example.com/app", true},
      {"http://example.com:8080/app?ref=a=b&x", true},
      {"market://details?id=com.example.game_2", true},
      {"market://details?id=com.example.app&referrer=utm_source%3Dquintaro", true},
      {"market://details?id=com.example.app&referrer=utm_source=quintaro", true},
      {"market://details?id=com.example.app&referrer=a%3Db&hl=en-GB", true},
      {"market://details?id=com.example.app&", true},
      {"market://details?id=com.example.app&r=a/b", true},
      {"market://details?id=com.example.app&referrer=a%3", false},
      {"market://details?id=com.example.app&referrer=a%zz", false},
      {"market://details?id=com.example.app&r=<b>", false},
      {"market://details?id=com.example.app#frag", false},
      {"https://user:pass@example.com/", false},
      {"https://user@example.com/", false},
      {"https://example.com@evil.example/", false},
      {"https:///path", false},
      {"https://", false},
      {"https:\\\\example.com/", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/x", false},
      {"example.com/app", false},
      {"market://details?id=x;rm -rf", false},
      {"market://details?id=", false},
      {"market://search?q=x", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenableLink(c.link).has_value(), c.allowed) << c.link;
  EXPECT_EQ(OpenableLink("market://details?id=com.example.game"), "market://details?id=com.example.game");
  // What is opened is the parser's own reading of the address, not the text that came in.
  EXPECT_EQ(OpenableLink("HTTP://Example.com"), "http://Example.com/");
}

TEST(System, TheMessagesLocaleFollowsThePosixOrder) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::optional<std::string> locale;
  } cases[] = {
      {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ja_JP"},
      {{{"LC_MESSAGES", "de_DE@euro"}, {"LANG", "en_US.UTF-8"}}, "de_DE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "fr_FR"}}, "zh_TW"},
      {{{"LANG", "ar_EG.UTF-8"}}, "ar_EG"},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = MessagesLocale([&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.locale) << (c.env.empty() ? "(none)" : c.env.begin()->first + "=" + c.env.begin()->second);
  }
  EXPECT_EQ(LanguageCodeFor("ja_JP"), "ja");
  EXPECT_EQ(LanguageCodeFor("zh_TW"), "tw");
}

TEST(System, ADesktopHasNoStoreToOpenAStoreLinkIn) {
  SdlSystem desktop;
  if (desktop.OsName() == "Android") GTEST_SKIP() << "a phone has the store";
  EXPECT_FALSE(desktop.OpenLink("market://details?id=com.example.app"));
}

TEST(System, RecordingSystemOpensOnlyWhatPassesTheCheck) {
  RecordingSystem system;
  EXPECT_FALSE(system.OpenLink("ftp://example.com/x"));
  EXPECT_TRUE(system.OpenLink("https://example.com/x"));
  EXPECT_EQ(system.Opened(), std::vector<std::string>{"https://example.com/x"});
}

}  // namespace
}  // namespace quintaro
