/*
 * Checks the platform helpers with tables of input and expected result: the mapping from language
 * and country to a service code, and the filter that decides which links may be opened. The last
 * test shows that the recording system applies the same kind of filter before it notes a link.
 */
#include "platform/System.h"

#include <gtest/gtest.h>

namespace quintaro {
namespace {

// The country matters in the Chinese rows: zh with TW or HK gives "tw", with CN or none "zh", and
// a Hant or Hans tag decides without a country. Case is ignored, and a language without a code of
// its own, or an empty one, falls back to "en".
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

TEST(System, OnlyHttpsAddressesWithAHostOrStorePagesMayBeOpened) {
  const struct {
    const char* link;
    bool allowed;
  } cases[] = {
      {"https://example.com/app?id=7", true},
      {"HTTPS://Example.com", true},
      {"market://details?id=com.example.game_2", true},
      {"http://example.com/app", false},
      {"https://", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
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
  EXPECT_EQ(OpenableLink("https:///nohost"), "https://nohost/");
}

// A refused link returns false and leaves no record, so Opened() holds the second address alone.
TEST(System, RecordingSystemOpensOnlyWhatPassesTheCheck) {
  RecordingSystem system;
  EXPECT_FALSE(system.OpenLink("ftp://example.com/x"));
  EXPECT_TRUE(system.OpenLink("https://example.com/x"));
  EXPECT_EQ(system.Opened(), std::vector<std::string>{"https://example.com/x"});
}

}  // namespace
}  // namespace quintaro
