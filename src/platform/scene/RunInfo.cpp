/*
 * Joins the program version, the run's name, the system description, the data directory and the
 * store state into one line for DebugLog; an empty directory is written as "none".
 */
#include "platform/scene/RunInfo.h"

#include <string>

#include "platform/scene/DebugLog.h"
#include "platform/system/Desktop.h"
#include "platform/system/Paths.h"

namespace quintaro {

void LogRunStart(std::string_view what, const std::filesystem::path& dataDir, std::string_view store) {
  std::string line = "run: Quintaro " QUINTARO_VERSION " ";
  line += what;
  line += "; system " + SystemDescription();
  line += "; data dir " + (dataDir.empty() ? std::string("none (nothing is kept)") : PathText(dataDir));
  line += "; store ";
  line += store;
  DebugLog(line);
}

}  // namespace quintaro
