// The commit the program was built from (cmake/BuildCommit.cmake writes it at every build).
#pragma once

namespace quintaro::cli {

// The commit's full hash, or "unknown" when the source tree was no git work tree.
const char* BuildCommit();
// Whether tracked files differed from that commit when the program was built.
bool BuildCommitHadChanges();

}  // namespace quintaro::cli
