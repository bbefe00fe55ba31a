/*
 * Answers HTTP requests on a loopback port from one background thread, over TLS with a certificate
 * made on the spot or in plain text. The constructor writes that certificate to a file, builds the
 * TLS context, opens the listening socket and only then starts the thread. Serve accepts
 * connections one after another, and Handle reads one request on each, records its target, asks
 * the route for the answer and writes it. The list of targets is shared with callers under a
 * mutex, and the stop flag ends the loop when the object is destroyed.
 */
#include "support/LoopbackHttpsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "support/Socket.h"
#include "support/TempDir.h"

namespace quintaro::test {

namespace {

SSL_CTX* Ctx(void* p) { return static_cast<SSL_CTX*>(p); }

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("loopback server: ") + what);
}

// The certificate is its own issuer, so it fills both roles in the context. The "hash" value is
// computed from the public key, which must be set before this is called.
void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
  Check(ext != nullptr, "certificate extension");
  // Adds a copy at the end of the list, so the extension is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed P-256 certificate for 127.0.0.1, valid from an hour ago for a day.
std::pair<EVP_PKEY*, X509*> MakeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr, "key generation");
  X509* cert = X509_new();
  // X.509 versions count from zero: 2 means v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert, NID_subject_key_identifier, "hash");
  // Clients that connect by address match it against an IP entry here, not against a DNS name.
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  // The signature covers all the fields above, so it comes last. The caller owns both returned
  // objects.
  Check(X509_sign(cert, key, EVP_sha256()) > 0, "signing");
  return {key, cert};
}

// One connection, over TLS or plain.
struct Connection {
  SSL* ssl = nullptr;  // null: plain
  int fd = -1;
  int Read(char* buf, int size) { return ssl ? SSL_read(ssl, buf, size) : static_cast<int>(::recv(fd, buf, size, 0)); }
  int Write(const char* data, int size) {
    return ssl ? SSL_write(ssl, data, size) : static_cast<int>(::send(fd, data, size, 0));
  }
};

// A write may take only part of the data, so the rest is offered again until all is gone.
bool WriteAll(Connection& c, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const int n = c.Write(data.data() + done, static_cast<int>(data.size() - done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(LoopbackRoute route, std::chrono::seconds lifetime, LoopbackScheme scheme)
    : route_(std::move(route)), scheme_(scheme), deadline_(std::chrono::steady_clock::now() + lifetime) {
  dir_ = std::make_unique<testing_support::TempDir>("quintaro-tls");
  ca_file_ = dir_->path() / "ca.pem";

  auto [key, cert] = MakeCertificate();
  FILE* f = std::fopen(ca_file_.string().c_str(), "wb");
  Check(f != nullptr, "writing the certificate");
  PEM_write_X509(f, cert);
  std::fclose(f);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  Check(ctx != nullptr, "TLS context");
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // The context takes its own references, so both objects can be freed right after.
  Check(SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1, "TLS identity");
  X509_free(cert);
  EVP_PKEY_free(key);
  ctx_ = ctx;

  listen_fd_ = ListenOnLoopback(&port_);
  Check(listen_fd_ >= 0, "listening socket");
  // Started last, because Serve uses the socket and the context at once.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  stop_ = true;
  // The thread must be finished before the socket and context it uses are released.
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) CloseSocket(listen_fd_);
  SSL_CTX_free(Ctx(ctx_));
}

std::vector<std::string> LoopbackHttpsServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpsServer::Serve() {
  // On POSIX, writing to a connection the client has closed raises SIGPIPE, which by default ends
  // the process.
  IgnoreBrokenPipesOnThisThread();
  while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
    const int fd = AcceptWithin(listen_fd_, 20, 2);
    if (fd < 0) continue;
    Handle(fd);
    CloseSocket(fd);
  }
}

void LoopbackHttpsServer::Handle(int fd) {
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, &SSL_free);
  if (scheme_ == LoopbackScheme::Https) {
    ssl.reset(SSL_new(Ctx(ctx_)));
    if (!ssl) return;
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) {
      // OpenSSL's error queue belongs to the thread, so leftovers would be seen by the next
      // connection.
      ERR_clear_error();
      return;
    }
  }
  Connection conn{ssl.get(), fd};
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    const int n = conn.Read(buf, sizeof buf);
    if (n <= 0) return;
    request.append(buf, static_cast<std::size_t>(n));
  }
  // "GET <target> HTTP/1.1"
  const auto sp1 = request.find(' ');
  // With no first space, npos + 1 wraps to 0 and this search finds nothing either. For "GET /a
  // HTTP/1.1" the spaces are at 3 and 6, giving "/a".
  const auto sp2 = request.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  const std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
  {
    // Recorded before the answer goes out, so a client holding its response finds the target
    // listed. The lock is released before the route runs.
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
  }
  const LoopbackResponse r = route_(target);
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\nConnection: close\r\n";
  for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
  if (r.flood_bytes > 0) {
    head += "Transfer-Encoding: chunked\r\n\r\n";
    if (!WriteAll(conn, head)) return;
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
    // Whole chunks of 0x4000 (16384) bytes are sent, so the size is rounded up: 20000 gives two
    // chunks, 32768 bytes.
    for (std::size_t sent = 0; sent < r.flood_bytes && !stop_; sent += 0x4000)
      if (!WriteAll(conn, chunk)) return;
    WriteAll(conn, "0\r\n\r\n");
  } else {
    head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
    if (!WriteAll(conn, head + r.body)) return;
  }
  if (ssl) SSL_shutdown(ssl.get());
  ERR_clear_error();
}

}  // namespace quintaro::test
