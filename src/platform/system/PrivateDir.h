// A directory of this process's own under the system's temporary directory, removed with
// everything in it when it goes: where a store that cannot be opened where it is (a read-only data
// directory, a full disk) is read from a copy. It is locked while it is used, so that the next
// start removes the ones killed processes left behind, and only those (RemoveStale).
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "platform/system/DirLock.h"

namespace quintaro {

class PrivateDir {
 public:
  static constexpr const char* PREFIX = "quintaro-readonly-";

  // Those of killed processes; those a running game or tool holds stay.
  static void RemoveStale() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (!ec) DirLock::RemoveUnheld(base, PREFIX);
  }

  PrivateDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::random_device random;
    // create_directory is false for a name that is taken: another name, a few times over.
    for (int attempt = 0; !ec && attempt < 16 && path_.empty(); ++attempt) {
      const std::filesystem::path p = base / (PREFIX + std::to_string(random()));
      if (std::filesystem::create_directory(p, ec)) {
        std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
        path_ = p;
        lock_ = DirLock::Take(p).lock;
      }
    }
  }
  ~PrivateDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  // Empty when none could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::unique_ptr<DirLock> lock_;
};

}  // namespace quintaro
