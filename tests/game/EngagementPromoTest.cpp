// The cross-promotion in the running game, against a loopback HTTPS service: the check from the
// seventh start, the check on returning to the foreground four hours after the last popup, and the
// popup itself (its picture, its two buttons, the stored "banner" moment).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cmath>
#include <mutex>
#include <string>

#include "game/EngagementSession.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/TraceLines.h"

namespace quintaro {
namespace {

using namespace std::chrono;
using testing::EngagementSession;
using testing::SessionSetup;

// The service answers with the picture named by `picture` (under /pics/) and a store link.
class PromoService {
 public:
  PromoService()
      : server_([this](const std::string& path) { return Route(path); }) {}

  void Answer(std::string picture, int status = 200) {
    std::lock_guard lock(mutex_);  // the server thread reads it
    picture_ = std::move(picture);
    status_ = status;
  }
  int Checks() const { return Count("/cross/"); }
  int Downloads() const { return Count("/pics/"); }
  const test::LoopbackHttpsServer& Server() const { return server_; }
  std::string Link() const { return "https://example.com/store/other-game"; }

 private:
  test::LoopbackResponse Route(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (path.starts_with("/cross/")) {
      if (status_ != 200) return {status_, {}, "", 0};
      return {200, {}, server_.Url("/pics/" + picture_) + "|" + Link(), 0};
    }
    if (path == "/pics/promo.png") return {200, {}, test::MakePng(300, 200), 0};
    if (path == "/pics/wide.jpg") return {200, {}, test::MakeJpeg(1000, 600), 0};
    return {404, {}, "", 0};
  }
  int Count(std::string_view prefix) const {
    int n = 0;
    for (const auto& r : server_.Requests()) n += r.starts_with(prefix);
    return n;
  }

  mutable std::mutex mutex_;
  std::string picture_ = "promo.png";
  int status_ = 200;
  test::LoopbackHttpsServer server_;
};

Node* Banner(EngagementSession& s) { return s.app->GetScene().Find("Banner"); }

// One headless session of the real game against the service, from an empty data directory (whose
// open count says the promotion is checked at start) and an empty cache; its trace.
std::string HeadlessTrace(const PromoService& service, const test::TempDir& dir, const std::string& script,
                          std::vector<std::string> flags = {}) {
  const std::filesystem::path data = dir / "data", cache = dir / "cache";
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(cache);
  EXPECT_EQ(test::RunProgram(QUINTARO_EXE, {"prefs", "--data-dir", data.string(), "set", "OpenCount", "6"}).exit_code, 0);
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> args{"--headless", "--seed", "5", "--now", "2026-12-23T10:00:00Z", "--data-dir", data.string(),
                                "--script", (dir / "script.txt").string(), "--trace", (dir / "trace.jsonl").string()};
  args.insert(args.end(), flags.begin(), flags.end());
  const auto r = test::RunProgram(QUINTARO_EXE, args,
                                  {{{"QUINTARO_PROMO_HOST", service.Server().HostPort()},
                                    {"QUINTARO_CA_FILE", service.Server().CaFile().string()},
                                    {"XDG_CACHE_HOME", cache.string()},
                                    {"LOCALAPPDATA", cache.string()},  // the cache's home on Windows
                                    {"QUINTARO_ADS", "interstitial=nofill,video=nofill"}},
                                   {}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::ifstream in(dir / "trace.jsonl", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The trace's lines of one event ("promo" what "show", "popup" name "promo"...), with their time.
std::vector<testing::TraceLine> Lines(const std::string& trace, std::string_view event) {
  std::vector<std::string> raw;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) raw.push_back(line);
  std::vector<testing::TraceLine> out;
  for (auto& l : testing::Parse(raw))
    if (l.Event() == event) out.push_back(l);
  return out;
}

// However the network and the decoding are timed, the same seed, start time, script and answers
// give the same trace, byte for byte: each answer and each decoded picture comes 0.25 s of game
// time after it was asked for.
TEST(EngagementPromo, HeadlessSessionsWithThePromotionReplayByteForByte) {
  PromoService service;
  test::TempDir dir;
  const std::string script = "wait 1\ntap download\ntap spin\nwait 6\nquit\n";
  const std::string first = HeadlessTrace(service, dir, script);
  for (int run = 1; run < 5; ++run) EXPECT_EQ(HeadlessTrace(service, dir, script), first) << "run " << run + 1;
  EXPECT_EQ(service.Checks(), 5);
  // The check at 0, its answer at 0.25, the picture at 0.5, stored and decoded at 0.75.
  const auto http = Lines(first, "http");
  ASSERT_EQ(http.size(), 4u) << first;
  EXPECT_DOUBLE_EQ(http[1].Num("t"), 15.0 / 60);
  EXPECT_DOUBLE_EQ(http[3].Num("t"), 30.0 / 60);
  const auto popups = Lines(first, "popup");
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups[0].Str("name"), "promo");
  EXPECT_DOUBLE_EQ(popups[0].Num("t"), 45.0 / 60);
}

// An answer that comes while the reels turn waits for the spin's end, as the interstitial does.
TEST(EngagementPromo, ALateAnswerShowsAfterTheSpin) {
  PromoService service;
  test::TempDir dir;
  // Answers 1 s after each request: the popup is ready at 3 s, the spin pressed at 2.5 s.
  const std::string trace = HeadlessTrace(service, dir, "wait 2.5\ntap spin\nwait 8\nquit\n", {"--http-latency", "1"});
  const auto spinEnd = Lines(trace, "spin_end");
  const auto popups = Lines(trace, "popup");
  ASSERT_EQ(spinEnd.size(), 1u) << trace;
  ASSERT_FALSE(popups.empty()) << trace;
  EXPECT_EQ(popups[0].Str("name"), "promo");
  EXPECT_GE(popups[0].Num("t"), spinEnd[0].Num("t"));
  const auto promo = Lines(trace, "promo");
  ASSERT_FALSE(promo.empty());
  bool waited = false;
  for (const auto& l : promo) waited |= l.Str("what") == "waiting" && l.Num("t") > 2.5 && l.Num("t") < spinEnd[0].Num("t");
  EXPECT_TRUE(waited) << trace;
}

TEST(EngagementPromo, TheSeventhStartShowsThePromotionInsteadOfTheRules) {
  PromoService service;
  test::TempDir dir;
  MemoryStore store;
  {
    EngagementSession sixth({.store = &store, .dir = &dir.path(), .before = [](SecurePrefs& p) { p.SetInt("OpenCount", 5); },
                             .promo = &service.Server()});
    sixth.SettleHttp();
    EXPECT_EQ(sixth.Popups("rules", true), 1);
    EXPECT_EQ(service.Checks(), 0);
  }
  EngagementSession s({.store = &store, .dir = &dir.path(), .promo = &service.Server()});
  s.SettleHttp();
  EXPECT_EQ(s.prefs.GetInt("OpenCount", 0), 7);
  EXPECT_EQ(s.Popups("rules", true), 0);
  ASSERT_EQ(s.Popups("promo", true), 1);
  EXPECT_TRUE(s.game->IsBanner());
  ASSERT_EQ(service.Checks(), 1);
  EXPECT_EQ(service.Server().Requests()[0], "/cross/?title=pelkamo&platform=android&lang=en");
  // Stored when the popup opened, to the second.
  EXPECT_LE(*ParseDateTime(s.prefs.GetString("banner", "")), s.UtcNow());
  EXPECT_GE(*ParseDateTime(s.prefs.GetString("banner", "")), s.UtcNow() - seconds(2));

  // The picture at its native size, lifted by half the banner height, inside the dimmed cover.
  Node* banner = Banner(s);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->Size().x, 300);
  EXPECT_EQ(banner->Size().y, 200);
  EXPECT_FLOAT_EQ(banner->LocalPosition().y, s.game->BannerHeight() * 0.5f);
  EXPECT_EQ(banner->LocalScale().x, 1);
  EXPECT_EQ(banner->Parent()->Parent(), s.app->GetScene().Find("BannerView"));
  Node* close = s.app->GetScene().Taps().Find("close");
  Node* download = s.app->GetScene().Taps().Find("download");
  ASSERT_TRUE(close && download);
  EXPECT_EQ(close->Parent(), banner);
  EXPECT_EQ(close->LocalPosition(), (Vec2{140, 90}));
  EXPECT_EQ(download->LocalPosition(), (Vec2{0, -20}));
  EXPECT_EQ(download->Size(), (Vec2{270, 80}));
  // Its caption in a 200 x 60 box, white with a black outline, drawn smaller to fit if need be.
  Label* caption = download->GetComponentInChildren<Label>();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->Text(), "DOWNLOAD");
  EXPECT_EQ(caption->GetNode().Size(), (Vec2{200, 60}));
  EXPECT_EQ(caption->GetColor(), Color::White());
  EXPECT_EQ(caption->OutlineColor(), (Color{0, 0, 0, 1}));
  EXPECT_GE(caption->InkBounds().x, -100);
  EXPECT_LE(caption->InkBounds().Right(), 100);

  // DOWNLOAD opens the link and takes the popup down; the picture stays cached.
  const auto sounds = s.Events("sound").size();
  s.Run("tap download\nwait 0.1");
  EXPECT_EQ(s.Events("sound").size(), sounds + 1);
  ASSERT_EQ(s.system->Opened().size(), 1u);
  EXPECT_EQ(s.system->Opened()[0], service.Link());
  EXPECT_EQ(s.Popups("promo", false), 1);
  EXPECT_FALSE(s.game->IsBanner());
  EXPECT_FALSE(Banner(s));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "cache" / "promo.png"));
  EXPECT_EQ(service.Downloads(), 1);
}

TEST(EngagementPromo, TheNextCheckShowsTheCachedPictureAndCloseOpensNothing) {
  PromoService service;
  test::TempDir dir;
  MemoryStore store;
  for (int start = 0; start < 2; ++start) {
    EngagementSession s({.store = &store, .dir = &dir.path(), .before = [](SecurePrefs& p) { p.SetInt("OpenCount", 9); },
                         .promo = &service.Server()});
    s.SettleHttp();
    ASSERT_EQ(s.Popups("promo", true), 1) << "start " << start;
    s.Run("tap close\nwait 0.1");
    EXPECT_EQ(s.Popups("promo", false), 1);
    EXPECT_TRUE(s.system->Opened().empty());
    EXPECT_EQ(s.Events("promo", "cached").size(), start == 0 ? 0u : 1u);
  }
  EXPECT_EQ(service.Checks(), 2);
  EXPECT_EQ(service.Downloads(), 1) << "the picture is fetched once";
}

TEST(EngagementPromo, ALargePictureIsShrunkToFitTheCanvas) {
  PromoService service;
  service.Answer("wide.jpg");
  EngagementSession s({.before = [](SecurePrefs& p) { p.SetInt("OpenCount", 6); }, .promo = &service.Server()});
  s.SettleHttp();
  Node* banner = Banner(s);
  ASSERT_TRUE(banner);
  // 1000 x 600 on the canvas: 1 / max(1200 / W_WIDTH, 720 / W_HEIGHT).
  const Vec2 canvas = s.game->Canvas();
  const double scale = 1 / std::max(1200.0 / canvas.x, 720.0 / canvas.y);
  EXPECT_NEAR(banner->LocalScale().x, scale, 1e-5);
  EXPECT_NEAR(banner->LocalScale().y, scale, 1e-5);
  EXPECT_EQ(s.app->GetScene().Taps().Find("close")->LocalPosition(), (Vec2{490, 290}));
  EXPECT_EQ(s.app->GetScene().Taps().Find("download")->LocalPosition(), (Vec2{0, -220}));
}

TEST(EngagementPromo, ReturningChecksOnlyFourHoursAfterTheLastPopup) {
  PromoService service;
  {
    // Never shown: the first return only starts the count.
    EngagementSession s({.promo = &service.Server()});
    s.Run("tap close\npause\nresume");
    s.SettleHttp();
    EXPECT_EQ(s.prefs.GetString("banner", ""), "2026-12-23 10:00:00");
    EXPECT_EQ(service.Checks(), 0);
  }
  // The last popup came 4 hours less one second before this start.
  EngagementSession s({.before = [](SecurePrefs& p) { p.SetString("banner", "2026-12-23 06:00:01"); },
                       .promo = &service.Server()});
  s.Run("tap close\npause\nresume");
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 0);
  EXPECT_EQ(s.prefs.GetString("banner", ""), "2026-12-23 06:00:01");

  s.Run("pause\nwait 1.5\nresume");  // now more than four hours
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 1);
  ASSERT_EQ(s.Popups("promo", true), 1);
  const std::string shown = s.prefs.GetString("banner", "");
  EXPECT_GT(*ParseDateTime(shown), *ParseDateTime("2026-12-23 10:00:00"));

  // The popup just recorded its moment: coming back again soon checks nothing.
  s.Run("tap close\npause\nwait 5\nresume");
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 1);
  EXPECT_EQ(s.prefs.GetString("banner", ""), shown);
}

TEST(EngagementPromo, AFailedCheckShowsNothingAndTheNextReturnChecksAgain) {
  PromoService service;
  service.Answer("promo.png", 404);
  EngagementSession s({.before = [](SecurePrefs& p) { p.SetString("banner", "2026-12-23 05:00:00"); },
                       .promo = &service.Server()});
  s.Run("tap close\npause\nresume");
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 1);
  EXPECT_EQ(s.Popups("promo", true), 0);
  EXPECT_EQ(s.Events("promo", "failed").size(), 1u);
  EXPECT_EQ(s.prefs.GetString("banner", ""), "2026-12-23 05:00:00");

  service.Answer("promo.png");
  s.Run("pause\nresume");
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 2);
  EXPECT_EQ(s.Popups("promo", true), 1);
}

TEST(EngagementPromo, ASecondCheckWhileThePopupIsOpenShowsNothing) {
  PromoService service;
  EngagementSession s({.before = [](SecurePrefs& p) { p.SetInt("OpenCount", 6); }, .promo = &service.Server()});
  s.SettleHttp();
  ASSERT_EQ(s.Popups("promo", true), 1);
  s.game->WWWBannerInfo();
  s.SettleHttp();
  EXPECT_EQ(service.Checks(), 2);
  EXPECT_EQ(s.Popups("promo", true), 1);
  EXPECT_EQ(s.Events("promo", "skipped").size(), 1u);
  // One close takes it all down.
  s.Run("tap close\nwait 0.1");
  EXPECT_FALSE(Banner(s));
  EXPECT_FALSE(s.game->IsBanner());
}

}  // namespace
}  // namespace quintaro
