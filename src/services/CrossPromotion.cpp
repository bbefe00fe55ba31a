/*
 * Turns one question to the promotion service into at most one banner. WWWBannerInfo sends the
 * request; OnInfo checks the answer and either has the worker load a cached file (OnCached) or
 * downloads the picture (WWWBannerImage, OnImage, OnStored), and both branches end in Show.
 * Address, link and file travel inside the callbacks, so the changing members are just the open
 * requests, the job count and the alive_ token. A failure ends the chain with a traced reason,
 * except an unusable cache file, which leads to a download. The free functions do the text checks
 * those steps rely on.
 */
#include "services/CrossPromotion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/store/Crypto.h"
#include "platform/system/BuildSettings.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {

// Services end their answer with a line break (LF or CRLF) and sometimes pad a field.
std::string_view TrimTrailingSpace(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

}  // namespace

// For example, "a.png |go|x" with a line break gives picture "a.png" and link "go". "a.png|" is
// accepted with an empty link; judging the link is left to OnInfo.
std::optional<CrossAnswer> ParseCrossAnswer(std::string_view body) {
  body = TrimTrailingSpace(body);
  std::vector<std::string_view> fields;
  // The end is tested after the push, so the piece behind the last bar is kept even when empty. A
  // body without a bar yields one field, which the size check below turns away.
  for (std::size_t start = 0;;) {
    const auto bar = body.find('|', start);
    fields.push_back(TrimTrailingSpace(body.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (fields.size() < 2 || fields[0].empty()) return std::nullopt;
  return CrossAnswer{std::string(fields[0]), std::string(fields[1])};
}

std::string PlatformQuery(std::string_view os_name) { return os_name == "iOS" ? "ios" : "android"; }

std::string CrossRequestUrl(std::string_view host, std::string_view platform, std::string_view language) {
  std::string url = "https://";
  url += host;
  url += "/cross/?title=";
  url += CrossPromotion::PROJECT_ID;
  url += "&platform=";
  url += platform;
  url += "&lang=";
  url += language;
  return url;
}

std::string_view PictureName(std::string_view picture_url) {
  const auto slash = picture_url.rfind('/');
  return slash == std::string_view::npos ? picture_url : picture_url.substr(slash + 1);
}

// The result becomes one path component under the cache directory, so it must never hold a
// separator or name a directory. "my pic.png" contains a space and becomes 32 hex digits plus
// ".png". "pic.png?v=2" is hashed too, but its extension would be "png?v=2", which is not
// alphanumeric, so the hash stands alone.
std::optional<std::string> SafeCacheFileName(std::string_view picture_url) {
  const std::string_view name = PictureName(picture_url);
  if (name.empty()) return std::nullopt;
  const bool plain = name.size() <= MAX_CACHE_NAME && name != "." && name != ".." &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       // The cast matters: isalnum is undefined for negative values, which bytes
                       // above 127 are where char is signed.
                       return std::isalnum(static_cast<unsigned char>(c)) ||
                              std::string_view("._%+~-").find(c) != std::string_view::npos;
                     });
  if (plain) return std::string(name);
  // Any other name (a query, a space, a slash-free path of the service's own) gets a name of ours
  // that keeps the extension, so the file still says what it holds.
  std::string out = crypto::Md5Hex(name);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    if (!ext.empty() && ext.size() <= 8 &&
        std::all_of(ext.begin(), ext.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      out += "." + std::string(ext);
  }
  return out;
}

PictureFormat CacheFormatFor(std::string_view file_name) {
  // Without this test size() - 3 would wrap around for a shorter name and substr would throw.
  if (file_name.size() < 3) return PictureFormat::Jpeg;
  std::string ext(file_name.substr(file_name.size() - 3));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "png" ? PictureFormat::Png : PictureFormat::Jpeg;
}

std::optional<std::string> ValidPromoHost(std::string_view text) {
  const auto colon = text.find(':');
  // Without a colon the count is npos, so the whole text is the host.
  const std::string_view host = text.substr(0, colon);
  if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.') return std::nullopt;
  if (!std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
      }))
    return std::nullopt;
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer must be compared:
    // "80a" parses as 80 but leaves "a". "99999" fits an int and fails on the range, and "000080"
    // fails on length. The empty test comes first because front() needs a character.
    if (port.empty() || port.size() > 5 || ec != std::errc{} || end != port.data() + port.size() || value < 1 ||
        value > 65535 || !std::isdigit(static_cast<unsigned char>(port.front())))
      return std::nullopt;
  }
  return std::string(text);
}

// A malformed environment value is passed over without a message and the build's default is used.
std::string PromoHost() {
  if (const char* env = std::getenv("QUINTARO_PROMO_HOST"); env && *env)
    if (auto host = ValidPromoHost(env)) return *host;
  return std::string(settings::PromoHostDefault());
}

ResumeDecision DecideOnResume(std::string_view stored_banner, UtcTime now) {
  ResumeDecision d;
  auto moment = stored_banner.empty() ? std::nullopt : ParseDateTime(stored_banner);
  if (!moment) {
    // Nothing recorded yet (or nothing readable): start counting from now.
    d.store_banner = FormatDateTime(now);
    // Reading back the text just written gives the moment as it will be stored, at the precision
    // of that format, and the comparison below needs a value to work on.
    moment = ParseDateTime(*d.store_banner);
  }
  // The comparison is strict: with 10:00:00 stored, 14:00:00 gives no check and 14:00:01 does. A
  // stored moment in the future also gives none until four hours past it.
  d.check = *moment + CrossPromotion::RECHECK_AFTER < now;
  return d;
}

namespace {

std::string KindName(HttpBody kind) { return kind == HttpBody::Text ? "text" : "picture"; }

// The cache name of a picture address, never one of the data directory's own file names.
std::optional<std::string> CacheName(std::string_view picture_url) {
  auto name = SafeCacheFileName(picture_url);
  if (name && IsDataFileName(*name)) return std::nullopt;
  return name;
}

}  // namespace

CrossPromotion::CrossPromotion(Http& http, PictureWorker& pictures, const System& system,
                               std::filesystem::path cache_dir, std::string host, Handlers handlers)
    : http_(http),
      pictures_(pictures),
      system_(system),
      cache_dir_(std::move(cache_dir)),
      host_(std::move(host)),
      handlers_(std::move(handlers)) {}

// Request handlers capture a bare this, so they have to be cancelled while http_ still exists.
// Picture jobs are not cancelled here; their callbacks test the token instead.
CrossPromotion::~CrossPromotion() {
  for (const auto& r : requests_) http_.Cancel(r);
  alive_.reset();  // a picture still on the worker is dropped when it comes back
}

// The count rises when the callback is made, not when the job runs, so Busy() has no gap. Each
// callback must therefore reach the worker and be run once, or Busy() stays true.
PictureDone CrossPromotion::WhenDone(std::function<void(LoadedPicture)> then) {
  ++pictureJobs_;
  return [this, alive = std::weak_ptr<bool>(alive_), then = std::move(then)](LoadedPicture result) {
    // This must come before any use of this, which may already be destroyed.
    if (alive.expired()) return;
    --pictureJobs_;
    then(std::move(result));
  };
}

std::vector<HttpRequestHandle> CrossPromotion::Pending() const { return requests_; }

void CrossPromotion::Note(const std::string& what, TraceFields fields) {
  fields.insert(fields.begin(), {"what", what});
  Trace(handlers_.trace, "promo", fields);
}

HttpRequestHandle CrossPromotion::Get(const std::string& url, HttpBody kind,
                                      std::function<void(const HttpResponse&)> then) {
  Trace(handlers_.trace, "http", {{"what", "get"}, {"kind", KindName(kind)}, {"url", url}});
  auto handler = [this, url, then = std::move(then)](const HttpResponse& r) {
    Trace(handlers_.trace, "http",
          {{"what", "done"}, {"url", url}, {"status", std::int64_t{r.status}}, {"error", r.error}});
    // The request is released here, whatever the answer; the handle left in requests_ is done.
    std::erase_if(requests_, [](const HttpRequestHandle& h) { return h->done(); });
    then(r);
  };
  auto request = kind == HttpBody::Text ? http_.GetText(url, std::move(handler)) : http_.GetBytes(url, std::move(handler));
  requests_.push_back(request);
  return request;
}

void CrossPromotion::WWWBannerInfo() {
  const std::string url = CrossRequestUrl(host_, PlatformQuery(system_.OsName()), system_.Language());
  Note("check", {{"url", url}});
  Get(url, HttpBody::Text, [this](const HttpResponse& r) { OnInfo(r); });
}

// Every check on the answer is made before the disk is touched or a second request goes out, so a
// picture whose link could not be opened is never fetched.
void CrossPromotion::OnInfo(const HttpResponse& response) {
  if (!response.Succeeded()) return Note("failed", {{"reason", response.error}});
  const auto answer = ParseCrossAnswer(response.body);
  if (!answer) return Note("failed", {{"reason", "malformed answer"}});
  const auto link = OpenableLink(answer->link);
  if (!link) return Note("failed", {{"reason", "unsafe link"}});
  const auto name = CacheName(answer->picture_url);
  if (!name) return Note("failed", {{"reason", "unsafe picture name"}});

  const std::filesystem::path file = cache_dir_ / *name;
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link with a missing target counts as present
  // and goes to the worker, whose failure then leads to a download. The error_code form keeps a
  // file system error from throwing.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
    return WWWBannerImage(answer->picture_url, *link);
  // Our own re-encoding can be larger than the download was (a JPEG stored as PNG), so the bound on
  // reading is the largest picture we accept, uncompressed, with room to spare.
  constexpr std::size_t kCacheReadLimit = std::size_t{MAX_PICTURE_SIDE} * MAX_PICTURE_SIDE * 5;
  pictures_.Load(file, kCacheReadLimit,
                 WhenDone([this, url = answer->picture_url, link = *link, file](LoadedPicture loaded) {
                   OnCached(url, link, file, std::move(loaded));
                 }));
}

// The fallback cannot loop: the download path ends in OnStored, which shows the picture or stops
// and never returns to the cache.
void CrossPromotion::OnCached(const std::string& image_url, const std::string& link, const std::filesystem::path& file,
                              LoadedPicture loaded) {
  if (loaded.Ok()) {
    Note("cached", {{"file", file.string()}});
    return Show({file, loaded.size.width, loaded.size.height, std::move(loaded.picture)}, link);
  }
  // A damaged cache file would show as an empty picture: fetch it again instead.
  Note("cache_unusable", {{"file", file.string()}, {"reason", loaded.error}});
  WWWBannerImage(image_url, link);
}

void CrossPromotion::WWWBannerImage(std::string image_url, std::string banner_link) {
  // This method is public and can be called without OnInfo, so the name is checked again before
  // anything is requested.
  if (!CacheName(image_url)) return Note("failed", {{"reason", "unsafe picture name"}});
  Note("download", {{"url", image_url}});
  Get(image_url, HttpBody::Picture,
      [this, image_url, banner_link](const HttpResponse& r) { OnImage(image_url, banner_link, r); });
}

void CrossPromotion::OnImage(const std::string& image_url, const std::string& link, const HttpResponse& response) {
  if (!response.Succeeded()) return Note("failed", {{"reason", response.error}});
  const auto name = CacheName(image_url);
  if (!name) return Note("failed", {{"reason", "unsafe picture name"}});
  std::error_code ec;
  // A directory that already exists is not an error here, so this runs before every store.
  std::filesystem::create_directories(cache_dir_, ec);
  if (ec) return Note("failed", {{"reason", "cache directory: " + ec.message()}});
  const std::filesystem::path file = cache_dir_ / *name;
  // The format is taken from the address's name because a hashed cache name can lose the ending:
  // "my png" is cached as bare hex digits but still stored as PNG.
  const PictureFormat format = CacheFormatFor(PictureName(image_url));
  pictures_.Store(response.body, format, file, WhenDone([this, link, file, format](LoadedPicture stored) {
                    OnStored(link, file, format, std::move(stored));
                  }));
}

// The worker hands back the pixels along with the result, so the new file is not read again before
// it is shown.
void CrossPromotion::OnStored(const std::string& link, const std::filesystem::path& file, PictureFormat format,
                              LoadedPicture stored) {
  if (!stored.Ok()) return Note("failed", {{"reason", stored.error}});
  Note("stored", {{"file", file.string()}, {"format", format == PictureFormat::Png ? "png" : "jpeg"}});
  Show({file, stored.size.width, stored.size.height, std::move(stored.picture)}, link);
}

void CrossPromotion::Show(const BannerPicture& picture, const std::string& link) {
  // Asked here and not at the start, since a banner can open while the picture is loading. A
  // skipped picture stays in the cache for a later check. Without an is_banner handler no banner
  // is assumed to be open.
  if (handlers_.is_banner && handlers_.is_banner()) return Note("skipped", {{"reason", "banner open"}});
  Note("show", {{"file", picture.file.string()}, {"link", link}, {"width", std::int64_t{picture.width}},
                {"height", std::int64_t{picture.height}}});
  if (handlers_.show_banner) handlers_.show_banner(picture, link);
}

}  // namespace quintaro
