// An HTTPS server (or a plain HTTP one) on 127.0.0.1 for the tests of the web requests: one thread, an ephemeral port,
// a certificate made at start with OpenSSL and written to a temporary PEM file (pass it through
// QUINTARO_CA_FILE). Answers come from a route function. It stops when destroyed, and on its own
// after `lifetime`, so a broken test can never leave it running.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace quintaro::test {

struct LoopbackResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::size_t flood_bytes = 0;  // when set: this many bytes of 'x', chunked, with no declared length
};

using LoopbackRoute = std::function<LoopbackResponse(const std::string& path)>;

enum class LoopbackScheme { Https, Http };

class LoopbackHttpsServer {
 public:
  explicit LoopbackHttpsServer(LoopbackRoute route, std::chrono::seconds lifetime = std::chrono::seconds(30),
                               LoopbackScheme scheme = LoopbackScheme::Https);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const {
    return (scheme_ == LoopbackScheme::Https ? "https://" : "http://") + HostPort() + path;
  }
  const std::filesystem::path& CaFile() const { return ca_file_; }

  // Request targets (path and query) in the order they arrived.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Handle(int fd);

  LoopbackRoute route_;
  LoopbackScheme scheme_;
  std::chrono::steady_clock::time_point deadline_;
  std::unique_ptr<testing_support::TempDir> dir_;
  std::filesystem::path ca_file_;
  void* ctx_ = nullptr;  // SSL_CTX*
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace quintaro::test
