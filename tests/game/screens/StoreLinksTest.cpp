// The review and DOWNLOAD links on a system without the store app: the review page opens in the
// desktop's browser (a stand-in `xdg-open` on PATH records what it is given), a web link opens as it
// is, and a store link with no page says where to find the app instead of doing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <span>
#include <string>
#include <thread>

#include "game/EngagementSession.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "platform/system/BuildSettings.h"
#include "services/CrossPromotion.h"
#include "support/Env.h"
#include "support/Pictures.h"
#include "support/PosixOnly.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

namespace fs = std::filesystem;
using testing::EngagementSession;
using testing::SessionSetup;

constexpr const char* REVIEW_LINK = "market://details?id=com.osterkin.pelkamo";

void ForEachLabelText(Node* n, const std::function<void(const std::string&)>& f) {
  if (!n || !n->ActiveInHierarchy()) return;
  if (auto* l = n->GetComponent<Label>()) f(l->Text());
  for (int i = 0; i < n->ChildCount(); ++i) ForEachLabelText(n->Child(i), f);
}

// What the stand-in browser was given, once it has been given something (waits up to 10 s).
std::string Opened(const fs::path& record) {
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::string url;
  std::getline(in, url);
  return url;
}

TEST(StoreLinks, WriteReviewOpensTheReviewPageInTheDesktopsBrowser) {
  QUINTARO_SKIP_ON_WINDOWS("the desktop's opener is xdg-open");
  testing_support::TempDir bin;
  const fs::path record = bin / "opened.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << record.string() << ".part'\nmv '" << record.string() << ".part' '"
           << record.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  testing_support::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));

  SessionSetup setup;
  setup.desktopSystem = true;
  EngagementSession s(setup);
  s.Run("tap close\ntap settings\ntap review");
  ASSERT_FALSE(settings::ReviewPageUrl().empty());
  EXPECT_EQ(Opened(record), settings::ReviewPageUrl());
  const auto links = s.Events("link");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].Str("url"), REVIEW_LINK);
  EXPECT_EQ(links[0].Str("page"), settings::ReviewPageUrl());
  EXPECT_TRUE(links[0].Bool("opened"));
  EXPECT_EQ(s.prefs.GetString("isReview1.2", "missing"), "missing");  // only accepting the request stores
}

TEST(StoreLinks, DownloadOpensAWebLinkAsItIsAndSaysWhereToFindAStoreApp) {
  const std::string png = test::MakePng(300, 200);
  BannerPicture picture;
  picture.picture = Sprite::Decode(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()), "promo.png");
  ASSERT_TRUE(picture.picture);

  EngagementSession s;
  s.Run("tap close");
  s.game->ShowBanner(picture, "http://example.com/other-game");
  s.Run("tap download");
  EXPECT_EQ(s.system->Opened(), std::vector<std::string>{"http://example.com/other-game"});
  EXPECT_EQ(s.Popups("where", true), 0);

  // A store app with no page for it (the build names no store page template).
  ASSERT_TRUE(settings::StorePageTemplate().empty());
  s.game->ShowBanner(picture, "market://details?id=com.example.other");
  s.Run("tap download");
  EXPECT_EQ(s.system->Opened().size(), 1u);
  EXPECT_EQ(s.Popups("promo", false), 2);
  ASSERT_EQ(s.Popups("where", true), 1);
  bool named = false;
  ForEachLabelText(s.app->GetScene().Find("GameView"), [&](const std::string& t) {
    named = named || t.find("com.example.other") != std::string::npos;
  });
  EXPECT_TRUE(named) << "the popup names the app to look for";
  s.Run("key escape");
  EXPECT_EQ(s.Popups("where", false), 1);
}

}  // namespace
}  // namespace quintaro
