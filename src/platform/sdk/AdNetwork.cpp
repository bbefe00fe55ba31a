/*
 * Maps advertisement kinds and completion states to fixed lower-case words, returned as views of
 * string literals that stay valid for the whole run.
 */
#include "platform/sdk/AdNetwork.h"

namespace quintaro {

std::string_view AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Video: return "video";
    case AdKind::Rewarded: return "rewarded";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "banner";
}

std::string_view ShowCompletionStateName(ShowCompletionState state) {
  switch (state) {
    case ShowCompletionState::Skipped: return "skipped";
    case ShowCompletionState::Completed: return "completed";
    case ShowCompletionState::Unknown: return "unknown";
  }
  return "unknown";
}

}  // namespace quintaro
