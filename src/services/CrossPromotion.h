// The cross-promotion check: ask the promotion service which picture to show, fetch the picture
// once into the cache directory, and hand it with its "DOWNLOAD" link to the show-banner handler
// that the UI implements. Driven by HTTP completions and by the picture worker's results (reading,
// decoding and storing happen there, off the frame loop), both on the frame loop; knows nothing of
// the scene.
//
// Everything here comes from the network, so every failure ends the same way: nothing shown,
// nothing written outside the cache directory, nothing said to the player; the trace says why.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/PictureCodec.h"
#include "platform/media/PictureWorker.h"
#include "platform/net/Http.h"
#include "platform/scene/Sprite.h"
#include "platform/system/Clock.h"
#include "platform/system/System.h"
#include "services/ServiceTrace.h"

namespace quintaro {

struct CrossAnswer {
  std::string picture_url;
  std::string link;
};

// "|"-separated fields, empty ones kept: picture address, link, anything further ignored. Trailing
// white space of the answer and of each field (the line break a service ends with) is not part of
// it. nullopt for fewer than two fields or an empty picture address.
std::optional<CrossAnswer> ParseCrossAnswer(std::string_view body);

// "ios" on an iPhone, "android" everywhere else.
std::string PlatformQuery(std::string_view os_name);

// https://<host>/cross/?title=<project>&platform=<platform>&lang=<language>
std::string CrossRequestUrl(std::string_view host, std::string_view platform, std::string_view language);

// The picture's name: everything after the last "/" of its address, query and all.
std::string_view PictureName(std::string_view picture_url);

// The cache file name for a picture address: its name kept byte for byte when it is 1 to
// MAX_CACHE_NAME characters of letters, digits and "._%+~-" (and not "." or ".."), otherwise the
// MD5 of the name in hex followed by the name's extension (a "." and 1 to 8 letters or digits),
// if it has one. nullopt for an address that ends in "/": it names nothing.
inline constexpr std::size_t MAX_CACHE_NAME = 100;
std::optional<std::string> SafeCacheFileName(std::string_view picture_url);

// PNG when the last three characters, lower-cased, are "png"; JPEG otherwise (also for short names).
// Given the picture's name (PictureName), not the cache file's.
PictureFormat CacheFormatFor(std::string_view file_name);

// host[:port] as the build setting allows it; nullopt otherwise.
std::optional<std::string> ValidPromoHost(std::string_view text);
// QUINTARO_PROMO_HOST when set and well formed, otherwise the build's default host.
std::string PromoHost();

// What a return to the foreground does with the stored "banner" moment: when it is empty (or not a
// date-time) the current time is stored and nothing is checked; a check runs once that moment plus
// four hours is earlier than now.
struct ResumeDecision {
  bool check = false;
  std::optional<std::string> store_banner;  // text to store under "banner", if any
};
ResumeDecision DecideOnResume(std::string_view stored_banner, UtcTime now);

struct BannerPicture {
  std::filesystem::path file;  // the decodable cached picture
  int width = 0;
  int height = 0;
  Sprite picture;  // its pixels, decoded off the frame loop
};

using ShowBannerHandler = std::function<void(const BannerPicture& picture, const std::string& link)>;

class CrossPromotion {
 public:
  static constexpr std::string_view PROJECT_ID = "pelkamo";
  static constexpr std::chrono::hours RECHECK_AFTER{4};

  struct Handlers {
    ShowBannerHandler show_banner;   // the UI's ShowBanner; it stores "banner" when it opens
    std::function<bool()> is_banner;  // true while the promotional popup is on screen
    TraceHandler trace;
  };

  // Pictures are read, decoded and stored by `pictures`, off the frame loop.
  CrossPromotion(Http& http, PictureWorker& pictures, const System& system, std::filesystem::path cache_dir,
                 std::string host, Handlers handlers);
  ~CrossPromotion();  // cancels its requests: no handler runs after this
  CrossPromotion(const CrossPromotion&) = delete;
  CrossPromotion& operator=(const CrossPromotion&) = delete;

  // Ask the service; then show from the cache or start WWWBannerImage.
  void WWWBannerInfo();
  // Fetch the picture, store it re-encoded in the cache, then show it.
  void WWWBannerImage(std::string image_url, std::string banner_link);

  // Requests of this promotion still under way (what a sequence would be waiting on).
  std::vector<HttpRequestHandle> Pending() const;
  // Requests under way, or pictures still being read, decoded or stored.
  bool Busy() const { return !Pending().empty() || pictureJobs_ > 0; }

 private:
  void OnInfo(const HttpResponse& response);
  void OnImage(const std::string& image_url, const std::string& link, const HttpResponse& response);
  void OnCached(const std::string& image_url, const std::string& link, const std::filesystem::path& file,
                LoadedPicture loaded);
  void OnStored(const std::string& link, const std::filesystem::path& file, PictureFormat format, LoadedPicture stored);
  // Hands a job's result to `then` on the frame loop, unless this promotion has gone meanwhile.
  PictureDone WhenDone(std::function<void(LoadedPicture)> then);
  void Show(const BannerPicture& picture, const std::string& link);
  void Note(const std::string& what, TraceFields fields = {});
  HttpRequestHandle Get(const std::string& url, HttpBody kind, std::function<void(const HttpResponse&)> then);

  Http& http_;
  PictureWorker& pictures_;
  const System& system_;
  std::filesystem::path cache_dir_;
  std::string host_;
  Handlers handlers_;
  std::vector<HttpRequestHandle> requests_;
  int pictureJobs_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the pictures' results check it
};

}  // namespace quintaro
