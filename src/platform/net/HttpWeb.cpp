// The web requests of the page go through the browser's fetch. The browser checks certificates
// and follows redirects itself; here the address must be https (and so must the last answer's),
// the body is read piece by piece and abandoned past the cap, and the whole request is abandoned
// at the total time-out. A service the page asks must allow the page's origin (CORS).
//
// fetch answers in later turns of the browser's event loop; the answers wait in a table until the
// frame loop's Poll() hands them on, so completions arrive there as on the desktop.
#include <emscripten.h>

#include <algorithm>
#include <map>

#include "platform/net/Http.h"

namespace {

struct Answer {
  long status = 0;
  std::string body;
  std::string error;
};

std::map<int, Answer>& Answers() {
  static std::map<int, Answer> answers;
  return answers;
}
int g_nextId = 1;

EM_JS(void, quintaro_fetch_start, (int id, const char* url, int limit, int timeoutMs), {
  const address = UTF8ToString(url);
  const abort = new AbortController();
  Module.quintaroFetches = Module.quintaroFetches || {};
  Module.quintaroFetches[id] = abort;
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  const deliver = (status, bytes, error) => {
    clearTimeout(timer);
    if (!Module.quintaroFetches[id]) return;  // cancelled
    delete Module.quintaroFetches[id];
    const body = bytes ? _malloc(bytes.length || 1) : 0;
    if (bytes) HEAPU8.set(bytes, body);
    const size = lengthBytesUTF8(error) + 1;
    const text = _malloc(size);
    stringToUTF8(error, text, size);
    _quintaro_http_done(id, status, body, bytes ? bytes.length : 0, text);
    if (body) _free(body);
    _free(text);
  };
  (async () => {
    const answer = await fetch(address, {signal: abort.signal, credentials: "omit", redirect: "follow"});
    if (!answer.url.startsWith("https:")) return deliver(answer.status, null, "redirected away from https");
    if (!answer.ok) return deliver(answer.status, null, "HTTP status " + answer.status);
    const reader = answer.body.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        abort.abort();
        return deliver(answer.status, null, "answer larger than " + limit + " bytes");
      }
      parts.push(value);
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    deliver(answer.status, all, "");
  })().catch(e => deliver(0, null, abort.signal.aborted ? "timed out" : String(e && e.message || e)));
});

EM_JS(void, quintaro_fetch_cancel, (int id), {
  const abort = Module.quintaroFetches && Module.quintaroFetches[id];
  if (abort) {
    delete Module.quintaroFetches[id];
    abort.abort();
  }
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void quintaro_http_done(int id, int status, const char* body, int length,
                                                        const char* error) {
  Answer& a = Answers()[id];
  a.status = status;
  if (length > 0) a.body.assign(body, static_cast<std::size_t>(length));
  a.error = error ? error : "";
}

namespace quintaro {

HttpOptions HttpOptions::FromEnvironment() { return HttpOptions{}; }

struct Http::Transfer {
  int id = 0;
  std::shared_ptr<HttpRequest> request;
  HttpCallback callback;
  ~Transfer() {
    if (id) {
      quintaro_fetch_cancel(id);
      Answers().erase(id);
    }
  }
};

Http::Http(HttpOptions options) : options_(std::move(options)) {}

Http::~Http() {
  active_.clear();
  failed_early_.clear();
}

HttpRequestHandle Http::Start(std::string url, HttpBody kind, HttpCallback done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::make_shared<HttpRequest>();
  t->request->url_ = std::move(url);
  t->request->kind_ = kind;
  t->callback = std::move(done);
  HttpRequestHandle handle = t->request;
  const std::string& u = t->request->url_;
  if (u.size() < 8 || !std::equal(u.begin(), u.begin() + 8, "https://", [](char a, char b) {
        return (a | 0x20) == b || a == b;
      })) {
    t->request->response_.error = "only https addresses are fetched";
    failed_early_.push_back(std::move(t));
    return handle;
  }
  t->id = g_nextId++;
  const std::size_t limit = kind == HttpBody::Text ? options_.text_limit : options_.picture_limit;
  quintaro_fetch_start(t->id, u.c_str(), static_cast<int>(limit), static_cast<int>(options_.total_timeout.count()));
  active_.push_back(std::move(t));
  return handle;
}

void Http::Finish(std::unique_ptr<Transfer> t, std::vector<std::unique_ptr<Transfer>>& finished) {
  auto it = Answers().find(t->id);
  HttpResponse& r = t->request->response_;
  r.status = it->second.status;
  r.error = std::move(it->second.error);
  if (r.error.empty()) r.body = std::move(it->second.body);
  Answers().erase(it);
  t->id = 0;
  finished.push_back(std::move(t));
}

void Http::Poll(std::chrono::milliseconds) {
  // Only what had arrived before this call is delivered now; anything a callback starts waits.
  std::vector<std::unique_ptr<Transfer>> finished = std::move(failed_early_);
  failed_early_.clear();
  for (auto it = active_.begin(); it != active_.end();) {
    if (Answers().count((*it)->id)) {
      std::unique_ptr<Transfer> t = std::move(*it);
      it = active_.erase(it);
      Finish(std::move(t), finished);
    } else {
      ++it;
    }
  }
  Deliver(finished);
}

}  // namespace quintaro

// The members that are the same over both halves, made over this half's Transfer.
#include "platform/net/HttpTransfers.h"
