// HTTPS GET for the few web requests the game makes, on libcurl's multi interface. Nothing blocks:
// the frame loop calls Poll() once per frame and completions are delivered from there, never inside
// the call that started the request, so a waiting sequence resumes on the frame loop like any other.
//
// The answers come from the network, so the transfer is locked down: certificate and host checks on,
// https only for text (also for redirects, at most three; a picture may come over http too), connect
// and total time-outs, and a size cap enforced while the body arrives (a cap on the declared size
// alone would not stop a chunked or compressed flood).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "platform/net/FixedLatency.h"

namespace quintaro {

struct HttpResponse {
  long status = 0;     // HTTP status of the last answer; 0 when none arrived
  std::string body;    // text, or the bytes of a picture
  std::string error;   // empty when the request succeeded (a 2xx answer, whole body, under the cap)
  bool Succeeded() const { return error.empty(); }
};

enum class HttpBody { Text, Picture };

// Shared state of one request: a sequence holds it and waits for done().
class HttpRequest {
 public:
  bool done() const { return done_; }
  const HttpResponse& response() const { return response_; }
  const std::string& url() const { return url_; }
  HttpBody kind() const { return kind_; }

 private:
  friend class Http;
  std::string url_;
  HttpBody kind_ = HttpBody::Text;
  bool done_ = false;
  HttpResponse response_;
};

using HttpRequestHandle = std::shared_ptr<const HttpRequest>;
using HttpCallback = std::function<void(const HttpResponse& response)>;

struct HttpOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
  std::size_t text_limit = 64 * 1024;
  std::size_t picture_limit = 8 * 1024 * 1024;
  long max_redirects = 3;
  std::string extra_ca_file;  // trusted in addition to the system's certificates
  // Set: every answer is delivered from the first Poll at or after its request's time plus the
  // latency, in the order the requests were made, and a Poll past that time waits (in real time,
  // at most the request's own time-outs) for one that has not finished.
  std::optional<FixedLatency> fixed_latency;

  // Defaults, with QUINTARO_CA_FILE as the extra certificate file when it is set.
  static HttpOptions FromEnvironment();
};

class Http {
 public:
  explicit Http(HttpOptions options = HttpOptions::FromEnvironment());
  ~Http();  // abandons unfinished requests without calling their callbacks
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  HttpRequestHandle GetText(std::string url, HttpCallback done = {});
  HttpRequestHandle GetBytes(std::string url, HttpCallback done = {});

  // Stops a request; its callback is never called and done() stays false.
  void Cancel(const HttpRequestHandle& request);

  // Moves the transfers on and delivers what finished. `wait` lets a caller without a frame loop
  // (tests, tools) sleep on the sockets instead of spinning; the frame loop passes zero.
  void Poll(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  std::size_t Pending() const;

 private:
  struct Transfer;
  HttpRequestHandle Start(std::string url, HttpBody kind, HttpCallback done);
  void Finish(std::unique_ptr<Transfer> transfer, std::vector<std::unique_ptr<Transfer>>& finished);

  // With a fixed latency: moves transfers on until none that is due is still running.
  void AwaitDue(std::vector<std::unique_ptr<Transfer>>& finished);
  void Collect(std::vector<std::unique_ptr<Transfer>>& finished);
  // Marks what finished as done and calls its callbacks, in the order given.
  void Deliver(std::vector<std::unique_ptr<Transfer>>& finished);

  HttpOptions options_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> active_;
  std::vector<std::unique_ptr<Transfer>> failed_early_;  // refused before reaching curl
  std::vector<std::unique_ptr<Transfer>> held_;  // finished, waiting for their time (fixed latency)
  std::uint64_t started_ = 0;
};

}  // namespace quintaro
