/*
 * Drives an Http engine against an HTTPS server on the loopback, and checks what a request may
 * fetch, when its answer is delivered and how failure is reported. Route decides the server's
 * reply from the path; the fixture owns the server and builds engines that accept its certificate.
 * Nothing completes until the test calls Poll, so the tests start requests, poll, and then look at
 * the response or at what the callbacks recorded. Tests of timing replace the clock with a counter
 * they advance by hand.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/Env.h"
#include "support/HttpDrive.h"
#include "support/LoopbackHttpsServer.h"

namespace quintaro {
namespace {

using test::LoopbackHttpsServer;
using test::LoopbackResponse;

LoopbackResponse Route(const std::string& path, const LoopbackHttpsServer* self) {
  auto moved = [](std::string to) { return LoopbackResponse{302, {{"Location", std::move(to)}}, "", 0}; };
  const std::string base = "https://" + self->HostPort();
  if (path == "/text") return {200, {{"Content-Type", "text/plain"}}, "hello|world", 0};
  if (path == "/missing") return {404, {}, "no such thing", 0};
  if (path == "/to-http") return moved("http://" + self->HostPort() + "/text");
  if (path == "/to-https") return moved(base + "/text");
  if (path.starts_with("/hop")) {  // /hop4 -> /hop3 -> ... -> /hop0 -> /text
    // Reads the number after "/hop". A path with n costs n + 1 redirects: /hop2 goes to /hop1,
    // /hop0 and /text, three in all, and /hop3 makes four, one more than the table below accepts.
    const int n = std::stoi(path.substr(4));
    return moved(n == 0 ? base + "/text" : base + "/hop" + std::to_string(n - 1));
  }
  // The sizes lie on either side of the limits expected below, 65536 bytes for text and 8388608
  // for pictures: 1048576 and 71680 are too much for text, 307200 fits a picture, 9437184 does
  // not.
  if (path == "/flood") return {200, {}, "", 1024 * 1024};
  if (path == "/big-flood") return {200, {}, "", 9 * 1024 * 1024};
  if (path == "/declared-big") return {200, {}, std::string(70 * 1024, 'y'), 0};
  if (path == "/bytes") return {200, {}, std::string(300 * 1024, 'z'), 0};
  return {404, {}, "", 0};
}

class HttpTest : public ::testing::Test {
 protected:
  // The handler points back at the server it is given to, because redirect targets need that
  // server's own host and port.
  HttpTest() : server_([this](const std::string& p) { return Route(p, &server_); }) {}

  // Without the extra CA file the server's certificate is refused, as
  // UntrustedCertificateIsRefused shows.
  Http MakeHttp() {
    HttpOptions o;
    o.extra_ca_file = server_.CaFile().string();
    return Http(o);
  }

  // Polls until the request is done, then returns a copy of its response. A timeout is an EXPECT
  // because ASSERT cannot be used in a function that returns a value; the test then goes on with
  // whatever the response holds.
  HttpResponse Fetch(Http& http, const std::string& path, HttpBody kind) {
    const auto url = server_.Url(path);
    auto req = kind == HttpBody::Text ? http.GetText(url) : http.GetBytes(url);
    EXPECT_TRUE(test::PollUntil(http, [&] { return req->done(); })) << path;
    return req->response();
  }

  // GoogleTest builds a new fixture for each test, so the request log starts empty every time and
  // can be compared with exact counts.
  LoopbackHttpsServer server_;
};

struct FetchCase {
  const char* path;
  HttpBody kind;
  bool ok;
  long status;            // expected status of the last answer (0: none)
  const char* error_has;  // part of the error text, when it fails
};

// GoogleTest prints a failing case's parameter through this. It is found by argument lookup, so it
// must stay in the namespace of FetchCase.
std::ostream& operator<<(std::ostream& os, const FetchCase& c) {
  return os << c.path << (c.kind == HttpBody::Text ? " as text" : " as bytes");
}

// HttpTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class HttpFetch : public HttpTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(HttpFetch, AnswersAndRefusals) {
  const FetchCase& c = GetParam();
  Http http = MakeHttp();
  const HttpResponse r = Fetch(http, c.path, c.kind);
  EXPECT_EQ(r.Succeeded(), c.ok) << r.error;
  // A status of 0 in the table skips this check, so those cases say nothing about r.status.
  if (c.status) {
    EXPECT_EQ(r.status, c.status);
  }
  if (!c.ok) {
    EXPECT_NE(r.error.find(c.error_has), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty()) << "a failed request hands on no body";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, HttpFetch,
    ::testing::Values(FetchCase{"/text", HttpBody::Text, true, 200, ""},
                      FetchCase{"/missing", HttpBody::Text, false, 404, "HTTP status 404"},
                      FetchCase{"/to-https", HttpBody::Text, true, 200, ""},
                      FetchCase{"/hop2", HttpBody::Text, true, 200, ""},   // three redirects
                      FetchCase{"/hop3", HttpBody::Text, false, 0, "redirects"},  // four
                      FetchCase{"/to-http", HttpBody::Text, false, 0, "\"http\" not supported"},
                      FetchCase{"/flood", HttpBody::Text, false, 0, "larger than 65536"},
                      FetchCase{"/declared-big", HttpBody::Text, false, 0, "larger than 65536"},
                      FetchCase{"/bytes", HttpBody::Picture, true, 200, ""},
                      FetchCase{"/big-flood", HttpBody::Picture, false, 0, "larger than 8388608"}));

// /bytes is asked for as a picture because its 307200 bytes would exceed the text limit.
TEST_F(HttpTest, TextBodyArrivesWhole) {
  Http http = MakeHttp();
  EXPECT_EQ(Fetch(http, "/text", HttpBody::Text).body, "hello|world");
  EXPECT_EQ(Fetch(http, "/bytes", HttpBody::Picture).body.size(), 300u * 1024u);
}

TEST_F(HttpTest, CompletionComesFromPollNeverFromTheCall) {
  Http http = MakeHttp();
  int calls = 0;
  // Refused before any connection (not https): still reported from the next Poll only.
  auto plain = http.GetText("http://" + server_.HostPort() + "/text", [&](const HttpResponse& r) {
    ++calls;
    EXPECT_FALSE(r.Succeeded());
  });
  auto good = http.GetText(server_.Url("/text"), [&](const HttpResponse& r) {
    ++calls;
    EXPECT_TRUE(r.Succeeded()) << r.error;
  });
  EXPECT_EQ(calls, 0);
  // No Poll has run yet, so even the request that can be refused at once must not look finished.
  EXPECT_FALSE(plain->done());
  ASSERT_TRUE(test::PollIdle(http));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(plain->done() && good->done());
}

TEST_F(HttpTest, RequestStartedFromACallbackIsDeliveredLater) {
  Http http = MakeHttp();
  std::vector<std::string> order;
  http.GetText(server_.Url("/text"), [&](const HttpResponse&) {
    order.push_back("first");
    // The scheme is refused without a connection, the case most likely to call back on the spot.
    // The size check after it would then see two entries instead of one.
    http.GetText("ftp://example.invalid/x", [&](const HttpResponse&) { order.push_back("second"); });
    EXPECT_EQ(order.size(), 1u);
  });
  ASSERT_TRUE(test::PollIdle(http));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
  Http http = MakeHttp();
  bool called = false;
  auto req = http.GetText(server_.Url("/text"), [&](const HttpResponse&) { called = true; });
  http.Cancel(req);
  EXPECT_EQ(http.Pending(), 0u);
  // A request made after it, to the same server, has its answer: the cancelled one had every
  // chance to call back by now.
  auto later = http.GetText(server_.Url("/text"));
  ASSERT_TRUE(test::PollUntil(http, [&] { return later->done(); }));
  EXPECT_FALSE(called);
  // A cancelled request never becomes done, so a loop waiting for done() on it would not end.
  EXPECT_FALSE(req->done());
}

// With a fixed latency an answer comes from the first Poll at its request's time plus the latency,
// never before however soon it arrived, and in the order asked; a Poll at that time waits for it.
TEST_F(HttpTest, AFixedLatencyDeliversEachAnswerAtItsTimeInTheOrderAsked) {
  // Time moves only through Advance. The engine's options hold a reference to this clock, so it is
  // declared before http and outlives it.
  struct {
    std::int64_t now = 0;  // in ticks of 100 ns
    void Advance(std::int64_t ticks) { now += ticks; }
  } clock;
  HttpOptions o;
  o.extra_ca_file = server_.CaFile().string();
  o.fixed_latency = FixedLatency{[&clock] { return clock.now; }, 2'500'000};  // 0.25 s
  Http http(o);
  std::vector<std::string> answered;
  // The large body is asked for first, so delivery by arrival could put the short text ahead of
  // it. On success r.error is empty and the entry is just "bytes ".
  http.GetBytes(server_.Url("/bytes"), [&](const HttpResponse& r) { answered.push_back("bytes " + r.error); });
  http.GetText(server_.Url("/text"), [&](const HttpResponse& r) { answered.push_back(r.body); });
  clock.Advance(1'000'000);
  // Asked at tick 1'000'000, so due at 3'500'000, while the first two are due at 2'500'000.
  http.GetText(server_.Url("/missing"), [&](const HttpResponse& r) { answered.push_back(r.error); });
  // All three answered long before their time, in real time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end && server_.Requests().size() < 3) http.Poll(std::chrono::milliseconds(20));
  // Three requests seen by the server does not mean three answers received; these polls give them
  // time to come in.
  for (int i = 0; i < 20; ++i) http.Poll(std::chrono::milliseconds(5));
  EXPECT_TRUE(answered.empty());
  EXPECT_EQ(http.Pending(), 3u);
  clock.Advance(1'500'000);  // 0.25 s after the first two
  http.Poll();
  EXPECT_EQ(answered, (std::vector<std::string>{"bytes ", "hello|world"}));
  clock.Advance(1'000'000);
  http.Poll();
  EXPECT_EQ(answered.back(), "HTTP status 404");
  EXPECT_EQ(http.Pending(), 0u);

  // An answer not yet in when its time comes is waited for, in that Poll.
  http.GetText(server_.Url("/text"), [&](const HttpResponse& r) { answered.push_back("late " + r.body); });
  // No Poll comes between the request and its due time, so the next one has to wait for the answer
  // itself.
  clock.Advance(2'500'000);
  http.Poll();
  EXPECT_EQ(answered.back(), "late hello|world");
}

TEST_F(HttpTest, UntrustedCertificateIsRefused) {
  Http http{HttpOptions{}};  // the system's certificates only
  auto req = http.GetText(server_.Url("/text"));
  ASSERT_TRUE(test::PollUntil(http, [&] { return req->done(); }));
  EXPECT_FALSE(req->response().Succeeded());
  EXPECT_EQ(req->response().status, 0);
  EXPECT_NE(req->response().error.find("certificate"), std::string::npos) << req->response().error;
}

TEST_F(HttpTest, ExtraCertificateComesFromTheEnvironment) {
  quintaro::testing_support::SetEnv("QUINTARO_CA_FILE", server_.CaFile().string());
  const HttpOptions o = HttpOptions::FromEnvironment();
  // The options already hold their own copy of the path; unsetting the variable here keeps it from
  // reaching later tests.
  quintaro::testing_support::UnsetEnv("QUINTARO_CA_FILE");
  EXPECT_EQ(o.extra_ca_file, server_.CaFile().string());
  Http http(o);
  EXPECT_TRUE(Fetch(http, "/text", HttpBody::Text).Succeeded());

  HttpOptions missing;
  missing.extra_ca_file = (server_.CaFile().parent_path() / "absent.pem").string();
  Http broken(missing);
  const auto r = Fetch(broken, "/text", HttpBody::Text);
  EXPECT_NE(r.error.find("extra CA file"), std::string::npos) << r.error;
  // The one request counted is the successful fetch above. The bad CA path is still reported
  // through the response, like other failures.
  EXPECT_TRUE(server_.Requests().size() == 1) << "the misconfigured engine never connects";
}

}  // namespace
}  // namespace quintaro
