// The members of Http that walk the system half's transfers and do the same over libcurl and over
// the browser's fetch. Each half (Http.cpp, HttpWeb.cpp) defines its own Http::Transfer, with at
// least `request` and `callback`, and includes this file at its end; a build compiles exactly one
// of the halves, so these definitions are made once per program.
#pragma once

#include <memory>
#include <vector>

#include "platform/net/Http.h"

namespace quintaro {

void Http::Cancel(const HttpRequestHandle& request) {
  auto same = [&](const std::unique_ptr<Transfer>& t) { return t->request == request; };
  std::erase_if(active_, same);
  std::erase_if(failed_early_, same);
  std::erase_if(held_, same);
}

void Http::Deliver(std::vector<std::unique_ptr<Transfer>>& finished) {
  for (auto& t : finished) {
    t->request->done_ = true;
    if (t->callback) t->callback(t->request->response_);
  }
}

}  // namespace quintaro
