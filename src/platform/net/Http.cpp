#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

namespace quintaro {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

std::string LimitText(std::size_t limit) { return "answer larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

HttpOptions HttpOptions::FromEnvironment() {
  HttpOptions o;
  if (const char* ca = std::getenv("QUINTARO_CA_FILE"); ca && *ca) o.extra_ca_file = ca;
  return o;
}

struct Http::Transfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;  // set while added to the multi handle
  std::shared_ptr<HttpRequest> request;
  HttpCallback callback;
  std::size_t limit = 0;
  bool over_limit = false;
  std::uint64_t order = 0;  // when it was asked for, among the others
  std::int64_t due = 0;     // with a fixed latency: when it is delivered
  CURLcode result = CURLE_OK;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (multi) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->request->response_.body;
    if (body.size() + n > t->limit) {
      t->over_limit = true;
      return 0;  // anything but n aborts the transfer
    }
    body.append(data, n);
    return n;
  }
};

Http::Http(HttpOptions options) : options_(std::move(options)) {
  GlobalInit();
  multi_ = curl_multi_init();
}

Http::~Http() {
  active_.clear();  // each transfer leaves the multi handle before it is freed
  failed_early_.clear();
  held_.clear();
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpRequestHandle Http::Start(std::string url, HttpBody kind, HttpCallback done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::make_shared<HttpRequest>();
  t->request->url_ = std::move(url);
  t->request->kind_ = kind;
  t->callback = std::move(done);
  t->limit = kind == HttpBody::Text ? options_.text_limit : options_.picture_limit;
  t->order = started_++;
  if (options_.fixed_latency) t->due = options_.fixed_latency->Due();
  HttpRequestHandle handle = t->request;

  auto refuse = [&](std::string why) {
    t->request->response_.error = std::move(why);
    failed_early_.push_back(std::move(t));
    return handle;
  };
  if (!multi_) return refuse("no HTTP engine");
  t->easy = curl_easy_init();
  if (!t->easy) return refuse("no HTTP engine");

  std::string ca_blob;
  if (!options_.extra_ca_file.empty()) {
    std::ifstream in(options_.extra_ca_file, std::ios::binary);
    ca_blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return refuse("cannot read the extra CA file " + options_.extra_ca_file);
    if (ca_blob.empty()) return refuse("cannot read the extra CA file " + options_.extra_ca_file);
  }

  CURL* e = t->easy;
  bool ok = true;
  auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, t->request->url_.c_str()));
  // The service is asked over https only; the picture it names may be at any web address.
  const char* protocols = t->request->kind_ == HttpBody::Picture ? "http,https" : "https";
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, protocols));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, options_.max_redirects));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
#ifdef _WIN32
  // Windows keeps its trusted roots in the system certificate store, not in a bundle file.
  set(curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA)));
#endif
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count())));
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count())));
  // CURLOPT_NOSIGNAL stays off: names resolve on curl's own thread (no alarm), and with it off curl
  // keeps SIGPIPE away from the game while it writes to a socket the server has closed.
  // Decoded bodies count against the cap, so a compressed answer cannot expand past it.
  set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit)));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, "Quintaro/" QUINTARO_VERSION));
  if (!ca_blob.empty()) {
    // A blob is trusted in addition to the default bundle and directory, not instead of them.
    curl_blob blob{ca_blob.data(), ca_blob.size(), CURL_BLOB_COPY};
    set(curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob));
  }
  if (!ok) return refuse(t->error_buffer[0] ? t->error_buffer : "request refused");
  if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) return refuse("request refused");
  t->multi = Multi(multi_);
  active_.push_back(std::move(t));
  return handle;
}

void Http::Finish(std::unique_ptr<Transfer> t, std::vector<std::unique_ptr<Transfer>>& finished) {
  HttpResponse& r = t->request->response_;
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  if (t->over_limit || t->result == CURLE_FILESIZE_EXCEEDED) {
    r.error = LimitText(t->limit);
  } else if (t->result != CURLE_OK) {
    r.error = t->error_buffer[0] ? t->error_buffer : curl_easy_strerror(t->result);
  } else if (status < 200 || status > 299) {
    r.error = "HTTP status " + std::to_string(status);
  }
  if (!r.error.empty()) r.body.clear();  // a partial or error body is never handed on
  finished.push_back(std::move(t));
}

void Http::Collect(std::vector<std::unique_ptr<Transfer>>& finished) {
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& t) { return t->easy == msg->easy_handle; });
    if (it == active_.end()) continue;
    std::unique_ptr<Transfer> t = std::move(*it);
    active_.erase(it);
    t->result = msg->data.result;
    curl_multi_remove_handle(t->multi, t->easy);
    t->multi = nullptr;
    Finish(std::move(t), finished);
  }
}

void Http::AwaitDue(std::vector<std::unique_ptr<Transfer>>& finished) {
  const std::int64_t now = options_.fixed_latency->now();
  auto dueRunning = [&] {
    return std::any_of(active_.begin(), active_.end(), [&](const auto& t) { return t->due <= now; });
  };
  // curl ends every transfer by its own time-outs; this bound only guards against one that does not.
  const auto giveUp = std::chrono::steady_clock::now() + options_.connect_timeout + options_.total_timeout +
                      std::chrono::seconds(5);
  while (multi_ && dueRunning() && std::chrono::steady_clock::now() < giveUp) {
    curl_multi_poll(Multi(multi_), nullptr, 0, 50, nullptr);
    Collect(finished);
  }
  for (auto it = active_.begin(); it != active_.end();) {
    if ((*it)->due > now) {
      ++it;
      continue;
    }
    std::unique_ptr<Transfer> t = std::move(*it);
    it = active_.erase(it);
    t->result = CURLE_OPERATION_TIMEDOUT;
    Finish(std::move(t), finished);
  }
}

void Http::Poll(std::chrono::milliseconds wait) {
  // Only what was refused before this call is delivered now; anything a callback starts waits.
  std::vector<std::unique_ptr<Transfer>> finished = std::move(failed_early_);
  failed_early_.clear();
  if (multi_ && !active_.empty()) {
    if (wait.count() > 0 && finished.empty() && held_.empty())
      curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(wait.count()), nullptr);
    Collect(finished);
  }
  if (options_.fixed_latency) {
    // What finished waits for its time; what is due is waited for. Then everything due goes, in
    // the order it was asked for, so the same requests always answer in the same frames.
    AwaitDue(finished);
    for (auto& t : finished) held_.push_back(std::move(t));
    finished.clear();
    const std::int64_t now = options_.fixed_latency->now();
    std::stable_sort(held_.begin(), held_.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    for (auto it = held_.begin(); it != held_.end();) {
      if ((*it)->due <= now) {
        finished.push_back(std::move(*it));
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  }
  Deliver(finished);
}

}  // namespace quintaro

// The members that are the same over both halves, made over this half's Transfer.
#include "platform/net/HttpTransfers.h"
