// The store the game writes through. Every change is kept here until the store under it has
// committed it, so a commit that fails (read-only file, full disk, I/O error, locked) loses
// nothing: reads still see the change, Problem() says why, and the next commit writes every
// change not saved since the last good one again, in one transaction. When that succeeds the
// problem clears. Watchers hear both moments.
//
// Begin/Commit nest; only the outermost Commit reaches the store under it, and a write outside
// any Begin commits on its own.
//
// A store opened with a standing problem (a read-only data directory, no data directory at all)
// never writes to the store under it: the session plays in memory over what was stored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/KeyValueStore.h"

namespace quintaro {

class GuardedStore final : public KeyValueStore {
 public:
  explicit GuardedStore(std::unique_ptr<KeyValueStore> inner, std::string standingProblem = {});

  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;
  bool Save() override;
  Entries AllEntries() override;
  bool Begin() override;
  bool Commit() override;
  // Does nothing: the game never takes a change back, and changes left over from an earlier
  // failed commit must not be lost with it.
  void Rollback() override {}
  std::string Problem() const override { return problem_; }

  // Changes not yet committed to the store under this one.
  std::size_t Unsaved() const { return unsaved_.size(); }

 private:
  bool Flush();
  void SetProblem(std::string problem);

  std::unique_ptr<KeyValueStore> inner_;
  std::string standing_;
  std::string problem_;
  // Key -> its value, or nothing for a deleted key.
  std::map<std::string, std::optional<std::string>, std::less<>> unsaved_;
  int depth_ = 0;
};

}  // namespace quintaro
