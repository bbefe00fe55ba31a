#include "services/CrossPromotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <ostream>

#include "platform/store/Crypto.h"
#include "platform/system/BuildSettings.h"
#include "support/CaseNames.h"
#include "support/Env.h"
#include "support/HttpDrive.h"
#include "support/LoopbackHttpsServer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace quintaro {
namespace {

using test::LoopbackResponse;

// Opened in binary mode so that picture signatures compare byte for byte. A file that cannot be
// opened gives an empty string, which makes a later starts_with check fail instead of throwing.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The walk is recursive and lists directories as well as files, as paths relative to dir. A
// missing dir sets ec, so the loop never runs and the list is empty. Sorting removes the
// unspecified order of directory iteration.
std::vector<std::string> Files(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it){}; ++it)
    out.push_back(std::filesystem::relative(it->path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// The promotion service and its pictures on a loopback HTTPS server. `answer` is what "/cross/" says;
// "{base}" in it stands for the server's own https address.
class PromoTest : public ::testing::Test {
 protected:
  // Initialisation follows the declaration order of the members, not this list: server_ must exist
  // before Options() asks for its CA file and before HostPort() is read. The three callbacks stand
  // in for the UI: one records a shown banner, one says whether a banner is open, one receives
  // traces.
  PromoTest()
      : server_([this](const std::string& p) { return Route(p); }),
        http_(Options()),
        promo_(http_, pictures_, system_, dir_ / "cache", server_.HostPort(),
               {[this](const BannerPicture& pic, const std::string& link) { shown_.push_back({pic, link}); },
                [this] { return banner_open_; },
                [this](const std::string& e, const TraceFields& f) {
                  // Other trace events are dropped, so reasons_ holds only what the promotion
                  // itself reported.
                  if (e == "promo") reasons_.push_back(Describe(f));
                }}) {}

  // The extra CA file lets the client verify the loopback server's certificate, so the tests go
  // through real certificate checking instead of turning it off.
  HttpOptions Options() const {
    HttpOptions o;
    o.extra_ca_file = server_.CaFile().string();
    return o;
  }

  // Only fields that hold a string are kept, each as "key=value " with a trailing space; fields of
  // other types are skipped. An event without text fields gives an empty string.
  static std::string Describe(const TraceFields& f) {
    std::string s;
    for (const auto& [k, v] : f)
      if (const auto* text = std::get_if<std::string>(&v)) s += k + "=" + *text + " ";
    return s;
  }

  LoopbackResponse Route(const std::string& path) {
    const std::string base = "https://" + server_.HostPort();
    if (path.starts_with("/cross/")) {
      LoopbackResponse r;
      {
        std::lock_guard lock(cross_mutex_);  // the server thread reads what the test set
        r = cross_;
      }
      for (auto at = r.body.find("{base}"); at != std::string::npos; at = r.body.find("{base}"))
        r.body.replace(at, 6, base);
      return r;
    }
    if (path == "/pics/promo.png" || path == "/pics/PROMO.PNG" || path.starts_with("/pics/promo.png?") ||
        path == "/pics/promo%20A.png" || path == "/pics/promo+1.png" || path == "/pics/promo~1.png")
      return {200, {}, test::MakePng(40, 30), 0};
    if (path == "/pics/photo.JPG" || path == "/pics/ab") return {200, {}, test::MakePng(40, 30), 0};
    if (path == "/pics/broken.png") return {200, {}, "this is not a picture", 0};
    if (path == "/pics/wide.png") return {200, {}, test::MakePng(MAX_PICTURE_SIDE + 1, 2), 0};
    if (path == "/pics/scans.jpg") return {200, {}, test::MakeProgressiveJpeg(32, 32, MAX_JPEG_SCANS + 1), 0};
    if (path == "/pics/flood.png") return {200, {}, "", 9 * 1024 * 1024};
    if (path == "/pics/away.png") return {302, {{"Location", "http://" + server_.HostPort() + "/pics/promo.png"}}, "", 0};
    return {404, {}, "", 0};
  }

  // Takes the lock because the server's thread may be copying cross_ at the same moment.
  void SetCross(LoopbackResponse r) {
    std::lock_guard lock(cross_mutex_);
    cross_ = std::move(r);
  }
  void Answer(std::string body, int status = 200) { SetCross({status, {}, std::move(body), 0}); }

  // A timeout is recorded as a fatal failure, but ASSERT_TRUE returns only from this helper: the
  // calling test carries on with its own checks.
  void Check() {
    promo_.WWWBannerInfo();
    ASSERT_TRUE(test::PollUntil(http_, pictures_, [&] { return !promo_.Busy(); }));
  }

  // Adds 1 for each logged request under "/pics/", whatever the reply was. A check served from the
  // cache leaves the count unchanged.
  int PictureRequests() const {
    int n = 0;
    for (const auto& r : server_.Requests()) n += r.starts_with("/pics/");
    return n;
  }

  // The order of these members matters. http_ needs the CA file of server_, and promo_ is built
  // from the members above it; being last, it is destroyed first, while the engine, the worker and
  // the lists its callbacks write to still exist.
  test::TempDir dir_;
  test::LoopbackHttpsServer server_;
  Http http_;
  PictureWorker pictures_;
  RecordingSystem system_;
  std::mutex cross_mutex_;
  LoopbackResponse cross_;
  // What the promotion is told when it asks whether a banner is already open; a test sets it to
  // play the part of the UI.
  bool banner_open_ = false;
  std::vector<std::pair<BannerPicture, std::string>> shown_;
  std::vector<std::string> reasons_;
  CrossPromotion promo_;
};

TEST_F(PromoTest, GoodAnswerShowsTheBannerAndTheNextCheckUsesTheCache) {
  Answer("{base}/pics/promo.png|https://example.com/get|ignored");
  Check();
  ASSERT_EQ(shown_.size(), 1u);
  const auto file = dir_.path() / "cache" / "promo.png";
  EXPECT_EQ(shown_[0].first.file, file);
  EXPECT_EQ(shown_[0].first.width, 40);
  EXPECT_EQ(shown_[0].first.height, 30);
  EXPECT_EQ(shown_[0].second, "https://example.com/get");
  EXPECT_TRUE(Slurp(file).starts_with("\x89PNG"));
  EXPECT_EQ(server_.Requests().front(), "/cross/?title=pelkamo&platform=android&lang=en");
  EXPECT_EQ(PictureRequests(), 1);

  Check();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].first.file, file);
  EXPECT_EQ(PictureRequests(), 1) << "the cached picture is not downloaded again";
  // The first check makes two requests, the answer and the picture; the second makes one, the
  // answer only. The answer is therefore asked for again even when the picture is cached.
  EXPECT_EQ(server_.Requests().size(), 3u);
}

// Uses a promotion of its own with a different system and no callbacks. The empty answer leads to
// no picture request, so the last request in the log is the "/cross/" one. "iOS" must arrive in
// lower case.
TEST_F(PromoTest, RequestCarriesPlatformAndLanguage) {
  RecordingSystem phone("iOS", "tw");
  CrossPromotion promo(http_, pictures_, phone, dir_ / "cache", server_.HostPort(), {});
  Answer("");
  promo.WWWBannerInfo();
  ASSERT_TRUE(test::PollUntil(http_, pictures_, [&] { return !promo.Busy(); }));
  EXPECT_EQ(server_.Requests().back(), "/cross/?title=pelkamo&platform=ios&lang=tw");
}

TEST_F(PromoTest, AnswersAsRealServicesSendThemAreShown) {
  const std::string market = "market://details?id=com.example.app&referrer=utm_source%3Dquintaro";
  const std::string plainMarket = "market://details?id=com.example.app&referrer=utm_source=quintaro";
  const struct {
    const char* name;
    std::string answer;
    std::string link;
    std::string file;  // in the cache
    const char* magic;
  } cases[] = {
      {"trailing LF", "{base}/pics/promo.png|https://example.com/get\n", "https://example.com/get", "promo.png", "\x89PNG"},
      {"trailing CRLF", "{base}/pics/promo.png|https://example.com/get\r\n", "https://example.com/get", "promo.png",
       "\x89PNG"},
      {"padded fields", "{base}/pics/promo.png \t|https://example.com/get |x\r\n", "https://example.com/get",
       "promo.png", "\x89PNG"},
      {"store link with referrer", "{base}/pics/promo.png|" + market + "\n", market, "promo.png", "\x89PNG"},
      {"store link with an unencoded =", "{base}/pics/promo.png|" + plainMarket, plainMarket, "promo.png", "\x89PNG"},
      {"plain http link", "{base}/pics/promo.png|http://example.com/get", "http://example.com/get", "promo.png",
       "\x89PNG"},
      {"escaped space", "{base}/pics/promo%20A.png|https://example.com/get", "https://example.com/get",
       "promo%20A.png", "\x89PNG"},
      {"plus", "{base}/pics/promo+1.png|https://example.com/get", "https://example.com/get", "promo+1.png", "\x89PNG"},
      {"tilde", "{base}/pics/promo~1.png|https://example.com/get", "https://example.com/get", "promo~1.png", "\x89PNG"},
      // The whole last segment names the picture, its query too: a name of ours, and (its last
      // three characters not being "png") a JPEG.
      {"picture query", "{base}/pics/promo.png?v=2|https://example.com/get", "https://example.com/get",
       crypto::Md5Hex("promo.png?v=2"), "\xFF\xD8"},
      {"another query", "{base}/pics/promo.png?v=3|https://example.com/get", "https://example.com/get",
       crypto::Md5Hex("promo.png?v=3"), "\xFF\xD8"},
  };
  for (const auto& c : cases) {
    shown_.clear();
    Answer(c.answer);
    Check();
    ASSERT_EQ(shown_.size(), 1u) << c.name;
    EXPECT_EQ(shown_[0].second, c.link) << c.name;
    EXPECT_EQ(shown_[0].first.file, dir_.path() / "cache" / c.file) << c.name;
    EXPECT_TRUE(Slurp(dir_.path() / "cache" / c.file).starts_with(c.magic)) << c.name;
  }
  // A new name is a new picture; the same one comes from the cache.
  EXPECT_EQ(PictureRequests(), 6);
}

TEST_F(PromoTest, APictureMayComeOverPlainHttp) {
  test::LoopbackHttpsServer plain([](const std::string& path) -> LoopbackResponse {
    if (path == "/promo.png") return {200, {}, test::MakePng(40, 30), 0};
    return {404, {}, "", 0};
  }, std::chrono::seconds(30), test::LoopbackScheme::Http);
  Answer(plain.Url("/promo.png") + "|https://example.com/get");
  Check();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].first.file, dir_.path() / "cache" / "promo.png");
  EXPECT_EQ(plain.Requests(), std::vector<std::string>{"/promo.png"});
}

// One answer that must be refused. A non-zero flood makes the server send that many bytes as the
// body of the "/cross/" reply, while status and answer are passed on as they stand.
struct BadCase {
  const char* name;
  const char* answer;
  int status;
  std::size_t flood;
  const char* reason;  // part of the trace's explanation
};

// Lets GoogleTest print the case's name in its output rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

class PromoRefusal : public PromoTest, public ::testing::WithParamInterface<BadCase> {};

// Checks both the refusal and its cause, so a case cannot pass by being refused for a different
// reason. The file listing is recursive: a partial download left behind would appear as a path
// below "cache" and fail the comparison.
TEST_P(PromoRefusal, ShowsNothingAndWritesNothingOutsideTheCache) {
  const auto& c = GetParam();
  SetCross({c.status, {}, c.answer, c.flood});
  Check();
  EXPECT_TRUE(shown_.empty());
  std::string all;
  for (const auto& r : reasons_) all += r + "\n";
  EXPECT_NE(all.find(c.reason), std::string::npos) << all;
  // Nothing but the cache directory (and at most nothing inside it) exists under the test's folder.
  for (const auto& f : Files(dir_.path())) EXPECT_TRUE(f == "cache") << f;
}

INSTANTIATE_TEST_SUITE_P(
    BadAnswers, PromoRefusal,
    ::testing::Values(
        BadCase{"one field", "{base}/pics/promo.png", 200, 0, "malformed answer"},
        BadCase{"empty first field", "|https://example.com/get", 200, 0, "malformed answer"},
        BadCase{"empty answer", "", 200, 0, "malformed answer"},
        BadCase{"service 404", "{base}/pics/promo.png|https://example.com/get", 404, 0, "HTTP status 404"},
        BadCase{"answer flood", "", 200, 1024 * 1024, "larger than 65536"},
        BadCase{"picture flood", "{base}/pics/flood.png|https://example.com/get", 200, 0, "larger than 8388608"},
        BadCase{"picture 404", "{base}/pics/gone.png|https://example.com/get", 200, 0, "HTTP status 404"},
        BadCase{"picture over http nobody serves", "http://127.0.0.1:1/pics/promo.png|https://example.com/get", 200,
                0, "onnect"},
        BadCase{"the store's name", "{base}/pics/prefs.sqlite|https://example.com/get", 200, 0, "unsafe picture name"},
        BadCase{"a store journal's name", "{base}/pics/Games.db-wal|https://example.com/get", 200, 0,
                "unsafe picture name"},
        BadCase{"empty name", "{base}/pics/|https://example.com/get", 200, 0, "unsafe picture name"},
        BadCase{"undecodable picture", "{base}/pics/broken.png|https://example.com/get", 200, 0,
                "not a PNG or JPEG"},
        BadCase{"picture too wide", "{base}/pics/wide.png|https://example.com/get", 200, 0, "out of range"},
        BadCase{"jpeg of too many scans", "{base}/pics/scans.jpg|https://example.com/get", 200, 0,
                "more than 16 scans"},
        BadCase{"script link", "{base}/pics/promo.png|javascript:alert(1)", 200, 0, "unsafe link"},
        BadCase{"link with a user", "{base}/pics/promo.png|https://user:pass@example.com/", 200, 0, "unsafe link"},
        BadCase{"link without a host", "{base}/pics/promo.png|https:///path", 200, 0, "unsafe link"},
        BadCase{"ftp link", "{base}/pics/promo.png|ftp://example.com/get", 200, 0, "unsafe link"},
        BadCase{"empty link", "{base}/pics/promo.png|", 200, 0, "unsafe link"},
        BadCase{"store link with a fragment", "{base}/pics/promo.png|market://details?id=a.b#x", 200, 0,
                "unsafe link"},
        BadCase{"line break inside the link", "{base}/pics/promo.png|https://example.com/\nget", 200, 0,
                "unsafe link"}),
    test::CaseName{});

// The cache directory is made by hand because no check has run yet. A file under the right name is
// not enough to count as cached: it must decode, otherwise the picture is requested once more and
// the file replaced.
TEST_F(PromoTest, DamagedCacheFileIsFetchedAgain) {
  std::filesystem::create_directories(dir_.path() / "cache");
  std::ofstream(dir_.path() / "cache" / "promo.png") << "half a picture";
  Answer("{base}/pics/promo.png|https://example.com/get");
  Check();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(PictureRequests(), 1);
  EXPECT_TRUE(Slurp(dir_.path() / "cache" / "promo.png").starts_with("\x89PNG"));
}

// The server sends PNG data for all three names, so the JPEG signature on photo.JPG and ab shows
// that the picture was encoded again for storage. The ending is compared without regard to case,
// and a name without one is stored as JPEG.
TEST_F(PromoTest, StoredFormatFollowsTheNameOfThePicture) {
  const struct {
    const char* name;
    const char* magic;
  } cases[] = {{"PROMO.PNG", "\x89PNG"}, {"photo.JPG", "\xFF\xD8"}, {"ab", "\xFF\xD8"}};
  for (const auto& c : cases) {
    Answer(std::string("{base}/pics/") + c.name + "|https://example.com/get");
    Check();
    EXPECT_TRUE(Slurp(dir_.path() / "cache" / c.name).starts_with(c.magic)) << c.name;
  }
  EXPECT_EQ(shown_.size(), 3u);
}

// An open banner holds back only the showing, not the download. The same promotion then shows the
// cached picture on the third check, once the flag is cleared.
TEST_F(PromoTest, OpenBannerIsNotShownTwiceButThePictureIsStillCached) {
  banner_open_ = true;
  Answer("{base}/pics/promo.png|https://example.com/get");
  Check();
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "cache" / "promo.png"));
  Check();  // from the cache, still open
  EXPECT_TRUE(shown_.empty());
  banner_open_ = false;
  Check();
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(PromoTest, TwoChecksAtOnceShowOnlyWhileNothingIsOpen) {
  Answer("{base}/pics/promo.png|https://example.com/get");
  // Like the UI's ShowBanner, the handler opens the popup; the second check to finish finds it open.
  bool open = false;
  int shows = 0;
  CrossPromotion promo(http_, pictures_, system_, dir_ / "cache", server_.HostPort(),
                       {[&](const BannerPicture&, const std::string&) {
                          ++shows;
                          open = true;
                        },
                        [&] { return open; }, {}});
  // Both checks start before anything is polled, so neither has finished when the other begins.
  // The open state must therefore be asked when a check finishes, not only when it starts.
  promo.WWWBannerInfo();
  promo.WWWBannerInfo();
  ASSERT_TRUE(test::PollUntil(http_, pictures_, [&] { return !promo.Busy(); }));
  EXPECT_EQ(shows, 1);
}

TEST_F(PromoTest, DestroyedPromotionNeverCallsBack) {
  Answer("{base}/pics/promo.png|https://example.com/get");
  {
    CrossPromotion promo(http_, pictures_, system_, dir_ / "cache", server_.HostPort(),
                         {[](const BannerPicture&, const std::string&) { FAIL() << "shown after its owner died"; }, {}, {}});
    promo.WWWBannerInfo();
  }
  // Destroying the promotion withdraws its request from the shared engine. The fixture's own
  // promo_ has started no check here, so nothing else could be pending.
  EXPECT_EQ(http_.Pending(), 0u);
  // A check made after it, on the same engine and server, has its answer: the dead one had every
  // chance to call back by now.
  int shows = 0;
  // The empty second callback counts as no banner being open, which is why this check is expected
  // to show its picture.
  CrossPromotion later(http_, pictures_, system_, dir_ / "cache", server_.HostPort(),
                       {[&](const BannerPicture&, const std::string&) { ++shows; }, {}, {}});
  later.WWWBannerInfo();
  ASSERT_TRUE(test::PollUntil(http_, pictures_, [&] { return !later.Busy(); }));
  EXPECT_EQ(shows, 1);
}

TEST_F(PromoTest, PromotionDestroyedWhileItsPictureIsDecodedNeverCallsBack) {
  Answer("{base}/pics/promo.png|https://example.com/get");
  {
    CrossPromotion promo(http_, pictures_, system_, dir_ / "cache", server_.HostPort(),
                         {[](const BannerPicture&, const std::string&) { FAIL() << "shown after its owner died"; }, {}, {}});
    promo.WWWBannerInfo();
    // Polls with the HTTP engine alone, leaving the picture worker's result uncollected, so the
    // scope ends while the decoding job is still pending.
    ASSERT_TRUE(test::PollUntil(http_, [&] { return pictures_.Pending() > 0; }));
  }
  // Now the worker is polled as well until its job is gone. This is the point where a callback
  // into the destroyed promotion would happen.
  ASSERT_TRUE(test::PollUntil(http_, pictures_, [&] { return pictures_.Pending() == 0; }));
}

// The banner must carry a decoded picture as well as a file path, both after a download and after
// a cache hit. 40 by 30 is the size Route serves for promo.png.
TEST_F(PromoTest, ThePictureShownIsTheOneDecodedOffTheFrameLoop) {
  Answer("{base}/pics/promo.png|https://example.com/get");
  Check();
  Check();  // the second from the cache
  ASSERT_EQ(shown_.size(), 2u);
  for (const auto& [picture, link] : shown_) {
    ASSERT_TRUE(picture.picture);
    EXPECT_EQ(picture.picture.Width(), 40);
    EXPECT_EQ(picture.picture.Height(), 30);
  }
}

// Parsing fails only when there is no bar or the first field is empty after trimming. Fields after
// the second are ignored.
TEST(CrossPromotionRules, AnswerFieldsAreSplitAtEveryBar) {
  EXPECT_FALSE(ParseCrossAnswer("only"));
  EXPECT_FALSE(ParseCrossAnswer("|link"));
  EXPECT_EQ(ParseCrossAnswer("pic|link\r\n")->link, "link");
  EXPECT_EQ(ParseCrossAnswer("pic \t|link")->picture_url, "pic");
  EXPECT_FALSE(ParseCrossAnswer(" \r\n|link")) << "a picture address of white space is empty";
  // An empty link still parses; it is turned down later as an unsafe link, as the "empty link"
  // refusal case shows.
  const auto a = ParseCrossAnswer("pic||more");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->picture_url, "pic");
  EXPECT_EQ(a->link, "");
  EXPECT_EQ(ParseCrossAnswer("p|l|x|y")->link, "l");
}

TEST(CrossPromotionRules, CacheNamesAreTheLastSegmentWhenItIsPlainAndADigestOtherwise) {
  auto digest = [](std::string_view name, std::string_view ext) { return crypto::Md5Hex(name) + std::string(ext); };
  const struct {
    std::string url;
    std::optional<std::string> name;  // nullopt: refused
  } cases[] = {
      {"https://h/a/b/promo_1-x.png", "promo_1-x.png"},
      {"https://h/a/b/PROMO.PNG", "PROMO.PNG"},
      {"promo.png", "promo.png"},
      {"https://h/a/promo%20A.png", "promo%20A.png"},
      {"https://h/a/promo+1.png", "promo+1.png"},
      {"https://h/a/promo~1.png", "promo~1.png"},
      {"https://h/a/.hidden", ".hidden"},
      {"https://h/a/x..png", "x..png"},
      {"https://h/a/..%2F..%2Fevil.png", "..%2F..%2Fevil.png"},  // never decoded: one plain file name
      {"https://h/a/..", digest("..", "")},
      {"https://h/a/.", digest(".", "")},
      {"https://h/a/", std::nullopt},
      {"https://h/a/p.png?v=2", digest("p.png?v=2", "")},
      {"https://h/a/p?v=2.jpg", digest("p?v=2.jpg", ".jpg")},
      {"https://h/a/p.png#top", digest("p.png#top", "")},
      {"https://h/a/p q.png", digest("p q.png", ".png")},
      {"https://h/a/p\\q.png", digest("p\\q.png", ".png")},
      {"https://h/a/\xC3\xA9.png", digest("\xC3\xA9.png", ".png")},
      {"https://h/a/p q.pngpngpng1", digest("p q.pngpngpng1", "")},  // not an extension: too long
      {"https://h/" + std::string(MAX_CACHE_NAME, 'a'), std::string(MAX_CACHE_NAME, 'a')},
      {"https://h/" + std::string(MAX_CACHE_NAME, 'a') + ".png",
       digest(std::string(MAX_CACHE_NAME, 'a') + ".png", ".png")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeCacheFileName(c.url), c.name) << c.url;
  // The format still follows the picture's own name.
  EXPECT_EQ(CacheFormatFor(PictureName("https://h/a/p q.png")), PictureFormat::Png);
  EXPECT_EQ(CacheFormatFor(PictureName("https://h/a/p.png?v=2")), PictureFormat::Jpeg);
}

// Only the closing letters count, in either case, and no dot is needed: "apng" is PNG, while "ng"
// is too short to match and falls to JPEG like other endings.
TEST(CrossPromotionRules, PngOnlyForAPngEnding) {
  EXPECT_EQ(CacheFormatFor("a.png"), PictureFormat::Png);
  EXPECT_EQ(CacheFormatFor("a.PnG"), PictureFormat::Png);
  EXPECT_EQ(CacheFormatFor("apng"), PictureFormat::Png);
  EXPECT_EQ(CacheFormatFor("a.jpg"), PictureFormat::Jpeg);
  EXPECT_EQ(CacheFormatFor("a.webp"), PictureFormat::Jpeg);
  EXPECT_EQ(CacheFormatFor("ng"), PictureFormat::Jpeg);
}

// The port stays in the address. A platform such as "Linux", for which there is no query value of
// its own, is sent as android.
TEST(CrossPromotionRules, RequestAddress) {
  EXPECT_EQ(CrossRequestUrl("promo.example:8443", PlatformQuery("Android"), "en"),
            "https://promo.example:8443/cross/?title=pelkamo&platform=android&lang=en");
  EXPECT_EQ(PlatformQuery("iOS"), "ios");
  EXPECT_EQ(PlatformQuery("Linux"), "android");
}

// A malformed value falls back to the built-in host as a whole; no part of it is used. The list
// covers a path, ports 0 and 99999, an empty port, a leading hyphen, a space and letters after the
// port digits. EXPECT failures do not end the test, so the variable is still removed before the
// last comparison.
TEST(CrossPromotionRules, HostComesFromTheEnvironmentWhenWellFormed) {
  quintaro::testing_support::SetEnv("QUINTARO_PROMO_HOST", "127.0.0.1:4443");
  EXPECT_EQ(PromoHost(), "127.0.0.1:4443");
  for (const char* bad : {"evil.com/path?x=", "host:0", "host:99999", "host:", "-host", "a b", "host:12ab"}) {
    quintaro::testing_support::SetEnv("QUINTARO_PROMO_HOST", bad);
    EXPECT_EQ(PromoHost(), settings::PromoHostDefault()) << bad;
  }
  quintaro::testing_support::UnsetEnv("QUINTARO_PROMO_HOST");
  EXPECT_EQ(PromoHost(), settings::PromoHostDefault());
}

// A check is due only when strictly more than four hours have passed: at 12:00:00, a stored
// 08:00:00 is 14400 seconds old and waits, while 07:59:59 is 14401 and checks. The current time is
// stored only when the old value is empty or unreadable; a time in the future is neither checked
// nor replaced.
TEST(CrossPromotionRules, ResumeChecksFourHoursAfterTheLastBanner) {
  const UtcTime now = *ParseDateTime("2026-05-01 12:00:00");
  const struct {
    const char* stored;
    bool check;
    bool stores_now;
  } cases[] = {
      {"", false, true},                     // first return: only records the time
      {"not a date", false, true},
      {"2026-05-01 08:00:00", false, false},  // exactly four hours: not yet
      {"2026-05-01 07:59:59", true, false},
      {"2026-04-01 00:00:00", true, false},
      {"2026-05-01 13:00:00", false, false},  // a clock set back
  };
  for (const auto& c : cases) {
    const auto d = DecideOnResume(c.stored, now);
    EXPECT_EQ(d.check, c.check) << c.stored;
    EXPECT_EQ(d.store_banner.has_value(), c.stores_now) << c.stored;
    if (d.store_banner) {
      EXPECT_EQ(*d.store_banner, "2026-05-01 12:00:00");
    }
  }
}

}  // namespace
}  // namespace quintaro
