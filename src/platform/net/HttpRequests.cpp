// The parts of Http that are the same over libcurl (Http.cpp) and the browser's fetch (HttpWeb.cpp).
// Each defines its own Transfer with at least `request`; this file only sees it through them.
#include "platform/net/Http.h"

namespace quintaro {

HttpRequestHandle Http::GetText(std::string url, HttpCallback done) {
  return Start(std::move(url), HttpBody::Text, std::move(done));
}

HttpRequestHandle Http::GetBytes(std::string url, HttpCallback done) {
  return Start(std::move(url), HttpBody::Picture, std::move(done));
}

std::size_t Http::Pending() const { return active_.size() + failed_early_.size() + held_.size(); }

}  // namespace quintaro
