// A video service that only writes down what it was asked; tests deliver its events by calling
// the listener themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/sdk/AdNetwork.h"

namespace quintaro::testing {

struct FakeVideoSdk final : VideoAdSdk {
  std::vector<std::string> calls;
  void Initialize(std::string_view gameId, bool testMode, VideoInitializationListener*) override {
    calls.push_back("init " + std::string(gameId) + (testMode ? " test" : ""));
  }
  void Load(std::string_view placementId, VideoLoadListener*) override { calls.push_back("load " + std::string(placementId)); }
  void Show(std::string_view placementId, VideoShowListener*) override { calls.push_back("show " + std::string(placementId)); }
  void Forget(const void*) override { calls.push_back("forget"); }
};

}  // namespace quintaro::testing
